/*
 * Provides the pieces the demonstration generator is built from. It splits gross prices into their
 * two-rate HT and VAT parts and moves those parts between Parts, TMontantsTVA and positional value
 * lists. It computes Easter dates and a seasonal occupancy rate. It also has two guards that relax
 * file-database settings while the generation runs and put them back when they are destroyed. The
 * file also defines how ParametresDemo turns a reference day and a number of years into the
 * covered date range.
 */
#include "outils/ElementsDemo.h"

#include "outils/DonneesDemo.h"

#include "catalogue/CalculsSejour.h"
#include "store/BaseDonnees.h"
#include "store/DMCommun.h"

#include <algorithm>

namespace velorin::demo {

Parts depuisTTC(double ttc1, double ttc2, double t1, double t2)
{
    Parts p;
    p.TTC1 = ttc1;
    p.HT1 = montantHT(ttc1, t1);
    // The VAT is not computed from the rate but taken as the gross minus the HT, rounded to two
    // decimals.
    p.TVA1 = round2(ttc1 - p.HT1);
    p.TTC2 = ttc2;
    p.HT2 = montantHT(ttc2, t2);
    p.TVA2 = round2(ttc2 - p.HT2);
    return p;
}

TMontantsTVA montants(const Parts& p, double total)
{
    return {p.HT1, p.HT2, p.TVA1, p.TVA2, p.TTC1, p.TTC2, total};
}

Parts parts(const TMontantsTVA& m)
{
    return {m.HT1, m.HT2, m.TVA1, m.TVA2, m.TTC1, m.TTC2};
}

QVariantList valeursParts(const Parts& p, double t1, double t2)
{
    // The list is positional: the two rates sit between the HT and the VAT parts.
    return {p.HT1, p.HT2, t1, t2, p.TVA1, p.TVA2, p.TTC1, p.TTC2};
}

QDate paques(int annee)
{
    // Worked for 2024: a=10, b=20, c=24, h=4, l=5, m=0, which gives month 123/31=3 and day
    // 123%31+1=31, so Easter falls on 31 March.
    const int a = annee % 19, b = annee / 100, c = annee % 100, d = b / 4, e = b % 4;
    const int f = (b + 8) / 25, g = (b - f + 1) / 3, h = (19 * a + b - d - g + 15) % 30;
    const int i = c / 4, k = c % 4, l = (32 + 2 * e + 2 * i - h - k) % 7;
    const int m = (a + 11 * h + 22 * l) / 451;
    const int mois = (h + l - 7 * m + 114) / 31;
    const int jour = (h + l - 7 * m + 114) % 31 + 1;
    return {annee, mois, jour};
}

double occupationSaison(const QDate& jour)
{
    double taux = 0.25;
    switch (jour.month()) {
    case 7:
    case 8: taux = 0.85; break;
    case 6:
    case 9: taux = 0.6; break;
    case 4:
    case 5:
    case 10: taux = 0.45; break;
    default: break;
    }
    // Friday, Saturday and Sunday add 0.1; for example, a Saturday in August gives 0.85+0.1=0.95.
    if (jour.dayOfWeek() >= Qt::Friday) taux += 0.1;
    return std::min(taux, 0.95);
}

SansSynchro::SansSynchro(DMCommun& commun)
{
    // The main base and the archive base are both handled, each only when it is open.
    for (BaseDonnees* base : {&commun.base(), &commun.baseArchives()}) {
        // A file's setting: the server keeps its own files.
        if (!base->estOuverte() || base->surServeur()) continue;
        // The previous value is kept so the destructor can restore it.
        avant_.append({base, base->valeur(u"PRAGMA synchronous"_qs)});
        base->executer(u"PRAGMA synchronous = OFF"_qs);
    }
}

SansSynchro::~SansSynchro()
{
    for (const auto& [base, valeur] : avant_) {
        try {
            // If the previous value could not be read, 2 is written instead. Errors are swallowed
            // so the destructor never throws.
            base->executer(u"PRAGMA synchronous = "_qs + QString::number(valeur.isValid() ? valeur.toInt() : 2));
        } catch (const std::exception&) {
        }
    }
}

CachePendant::CachePendant(BaseDonnees& base)
    : base_(base)
    , avant_(base.surServeur() ? QVariant() : base.valeur(u"PRAGMA cache_size"_qs))
{
    // A file's setting: the server has its own cache.
    if (base_.surServeur()) return;
    // In SQLite a negative cache_size counts kibibytes, so 262144 KiB is 256 MiB.
    base_.executer(u"PRAGMA cache_size = -262144"_qs);
}

CachePendant::~CachePendant()
{
    try {
        if (avant_.isValid()) base_.executer(u"PRAGMA cache_size = "_qs + QString::number(avant_.toLongLong()));
    } catch (const std::exception&) {
    }
}

} // namespace velorin::demo

namespace velorin {

// ---------------------------------------------------------------- parameters

ParametresDemo ParametresDemo::grand(const QDate& reference)
{
    ParametresDemo p;
    p.nbHebergements = 60;
    p.nbAnnees = 20;
    p.reference = reference;
    return p;
}

QDate ParametresDemo::debut() const
{
    // Fewer than two years counts as two. With a 2025 reference and 5 years this gives 1 January
    // 2022, and fin() gives 31 December 2026, so the last year is the year after the reference.
    return QDate(reference.year() + 2 - std::max(nbAnnees, 2), 1, 1);
}

QDate ParametresDemo::fin() const
{
    return QDate(debut().year() + std::max(nbAnnees, 2) - 1, 12, 31);
}

} // namespace velorin
