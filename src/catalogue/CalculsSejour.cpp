/*
 * Price arithmetic for a stay that reads no table: prorating a tariff row, spreading a price over
 * nights, applying a discount and recovering its parts, commissions and the deposit. Amounts
 * travel as TMontantsTVA, two VAT rates each with HT, TVA and TTC parts plus a Total.
 * appliquerRemise scales every part and then calls equilibrerParts so the gross parts add up to
 * Total again. The functions keep no state.
 */
#include "catalogue/CalculsSejour.h"

#include <algorithm>
#include <cmath>

namespace velorin::calculs {

namespace {

// The six parts of every amount, for the rules that treat them alike.
constexpr double TMontantsTVA::*parties[] = {&TMontantsTVA::HT1, &TMontantsTVA::HT2, &TMontantsTVA::TVA1,
    &TMontantsTVA::TVA2, &TMontantsTVA::TTC1, &TMontantsTVA::TTC2};

} // namespace

TMontantsTVA prixProrata(const TMontantsTVA& tarif, int nbJours, int nuits, bool sansTVA)
{
    const int jours = std::max(nbJours, 1);
    TMontantsTVA r;
    if (sansTVA) {
        r.HT1 = round2(tarif.Total / jours * nuits);
        r.TTC1 = r.HT1;
        r.Total = r.HT1;
        return r;
    }
    // Each part is divided before it is multiplied and then rounded on its own: HT1 100 over 3
    // days for 2 nights gives round2(66.666…) = 66.67.
    r.HT1 = round2(nuits * (tarif.HT1 / jours));
    r.HT2 = round2(nuits * (tarif.HT2 / jours));
    r.TVA1 = round2(nuits * (tarif.TVA1 / jours));
    r.TVA2 = round2(nuits * (tarif.TVA2 / jours));
    // Gross parts are built from the rounded parts, so TTCn = HTn + TVAn holds exactly.
    r.TTC1 = r.HT1 + r.TVA1;
    r.TTC2 = r.HT2 + r.TVA2;
    r.Total = r.TTC1 + r.TTC2;
    return r;
}

TNuitee nuitee(int idTarif, const TMontantsTVA& prix, int nuits)
{
    TNuitee n;
    n.IdTarif = idTarif;
    // Fewer than one night returns zero prices with only the tariff set, avoiding a division by
    // zero.
    if (nuits < 1) return n;
    n.PrixUnit = prix.Total / nuits;
    for (const auto partie : parties) n.parts.*partie = prix.*partie / nuits;
    return n;
}

void equilibrerParts(TMontantsTVA& m)
{
    // The larger gross part absorbs the rounding gap: Total 100 with TTC1 66.67 and TTC2 33.34
    // gives TTC1 = 66.66.
    if (std::fabs(m.TTC1) >= std::fabs(m.TTC2))
        m.TTC1 = round2(m.Total - m.TTC2);
    else
        m.TTC2 = round2(m.Total - m.TTC1);
    m.TVA1 = round2(m.TTC1 - m.HT1);
    m.TVA2 = round2(m.TTC2 - m.HT2);
}

TMontantsTVA appliquerRemise(const TMontantsTVA& avant, double valeur, int typeRemise)
{
    TMontantsTVA t = avant;
    if (typeRemise == remise::Pourcentage)
        t.Total = round2((1 - std::min(valeur, 100.0) / 100) * t.Total);
    else
        t.Total = t.Total - valeur;
    const double brut = t.TTC1 + t.TTC2;
    // A zero gross total cannot be scaled, so every part becomes 0 while the new Total is kept.
    if (brut == 0) {
        for (const auto partie : parties) t.*partie = 0.0;
        return t;
    }
    // For example, TTC1 150 and TTC2 100 with a new Total of 225 are scaled by 0.9, giving 135 and
    // 90.
    for (const auto partie : parties) t.*partie = round2(t.*partie * t.Total / brut);
    equilibrerParts(t);
    return t;
}

TMontantsTVA repartirRemise(const TMontantsTVA& total, const TMontantsTVA& avantRemise)
{
    TMontantsTVA d;
    d.HT1 = round2(avantRemise.HT1 - total.HT1);
    d.HT2 = round2(avantRemise.HT2 - total.HT2);
    d.TTC1 = round2(avantRemise.TTC1 - total.TTC1);
    d.TTC2 = round2(avantRemise.TTC2 - total.TTC2);
    d.TVA1 = round2(d.TTC1 - d.HT1);
    d.TVA2 = round2(d.TTC2 - d.HT2);
    d.Total = d.TTC1 + d.TTC2;
    return d;
}

double commissionHebergement(
    const TCommission& commission, std::optional<double> montantSaisi, int nuits, double totalHebergements)
{
    switch (commission.ModeCalc) {
    case 0: return montantSaisi ? *montantSaisi : commission.ValeurCalc;
    case 1: return nuits * commission.ValeurCalc;
    case 2: return commission.ValeurCalc;
    case 3: return round2(commission.ValeurCalc * totalHebergements / 100);
    default: return 0;
    }
}

double commissionSurTotal(const TCommission& commission, double totalRemise)
{
    return round2(totalRemise * commission.ValeurCalc / 100);
}

double calculerAcompte(const ReglesAcompte& regles, bool avecAcompte, double total)
{
    if (!avecAcompte) return 0;
    if (regles.montantFixe) return regles.ArrhesDefaut;
    const double x = regles.PourcentAcompte * total / 100;
    switch (regles.ArrondiAcompte) {
    case 0: return round2(x);
    case 1:
        // Cut to the euro, past the noise of the computation only: 30.00 computed as
        // 29.999999... stays 30, while 29.997 gives 29.
        return std::trunc(x + (x >= 0 ? 1e-9 : -1e-9)) + 0.0;
    case 2: return arrondir(x, 0);
    default: return x;
    }
}

} // namespace velorin::calculs
