/*
 * Rounds to the cent from the exact binary value of a double, splits amounts over VAT rates, and
 * keeps the eight VAT columns and the price of a row consistent. arrondir and round2Produit turn
 * doubles into an integer mantissa and a shift, then round the scaled integer half-to-even.
 * calculerDepuisHT and calculerDepuisTTC read the columns of part 1 or 2 and refresh Prix or
 * PrixUnit; SaisieTVA forwards to them only when its entry side matches the field typed.
 * sommeLignes adds quantity times each part over stay lines.
 */
#include "catalogue/MontantsTVA.h"

#include "base/Erreur.h"

#include <QString>

#include <cmath>
#include <cstdint>

namespace velorin {

double round2Produit(double a, double b)
{
    const double approche = a * b;
    if (!std::isfinite(approche)) return approche;
    if (a == 0 || b == 0) return 0.0;
    // |a × b| = ma × mb / 2^decalage exactly, with ma, mb < 2^53; × 100 stays below 2^113.
    __extension__ using Entier128 = unsigned __int128;
    int ea = 0;
    int eb = 0;
    const auto ma = static_cast<std::uint64_t>(std::ldexp(std::frexp(std::fabs(a), &ea), 53));
    const auto mb = static_cast<std::uint64_t>(std::ldexp(std::frexp(std::fabs(b), &eb), 53));
    // frexp gives a fraction in [0.5, 1), so ma = |a| × 2^(53 − ea) is an integer below 2^53, and
    // the product is ma × mb / 2^(106 − ea − eb).
    const int decalage = 106 - ea - eb;
    if (decalage <= 0) return approche; // a whole number already
    const Entier128 produit = Entier128(ma) * mb * 100u;
    Entier128 entier = 0;
    // From a shift of 128 on, the product (below 2^113) is under half a unit, so entier stays 0
    // and the result is +0.
    if (decalage < 128) {
        entier = produit >> decalage;
        const Entier128 reste = produit & ((Entier128(1) << decalage) - 1);
        const Entier128 moitie = Entier128(1) << (decalage - 1);
        // Rounds to nearest; a remainder of exactly half goes to the even integer.
        if (reste > moitie || (reste == moitie && (entier & 1) != 0)) ++entier;
    }
    if (entier == 0) return 0.0;
    const double resultat = static_cast<double>(entier) / 100.0;
    return (a < 0) != (b < 0) ? -resultat : resultat;
}

double arrondir(double valeur, int decimales)
{
    // Mantissa × 10^decimales must stay below 2^64: 2^53 × 1000 < 2^63.
    static constexpr std::uint64_t puissances[] = {1, 10, 100, 1000};
    if (decimales < 0 || decimales > 3) throw Erreur(u"Arrondi à %1 décimales non pris en charge."_qs.arg(decimales));
    if (!std::isfinite(valeur)) return valeur;
    if (valeur == 0) return 0.0;

    // |valeur| = mantisse / 2^decalage exactly, with mantisse < 2^53.
    int exposant = 0;
    const double fraction = std::frexp(std::fabs(valeur), &exposant);
    const auto mantisse = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
    const int decalage = 53 - exposant;
    if (decalage <= 0) return valeur; // a whole number already

    // |valeur| × 10^decimales = produit / 2^decalage, still exact.
    const std::uint64_t produit = mantisse * puissances[decimales];
    std::uint64_t entier = 0;
    // For 2.5 at 0 decimals: fraction 0.625, exposant 2, mantisse 5 × 2^50, decalage 51; entier is
    // 2 and reste equals moitie, so the even 2 stays. For 3.5, mantisse 7 × 2^50 gives entier 3,
    // which is odd and is raised to 4.
    if (decalage < 64) {
        entier = produit >> decalage;
        const std::uint64_t reste = produit & ((std::uint64_t{1} << decalage) - 1);
        const std::uint64_t moitie = std::uint64_t{1} << (decalage - 1);
        if (reste > moitie || (reste == moitie && (entier & 1) != 0)) ++entier;
    }
    // else: produit < 2^63 <= half of 2^decalage, so it rounds to 0.
    if (entier == 0) return 0.0;

    // Dividing (rather than multiplying by 0.01) gives the double nearest to the decimal result,
    // the one a literal such as 2.67 denotes. Beyond 2^53 cents the cent is not representable.
    const double resultat = static_cast<double>(entier) / static_cast<double>(puissances[decimales]);
    return valeur < 0 ? -resultat : resultat;
}

double montantTVA(double ht, double taux)
{
    return round2(ht * (taux / 100));
}

double montantHT(double ttc, double taux)
{
    // For 12 at 20 %: 12 / 1.2 gives 10. A rate of 0 divides by 1 and only rounds the gross
    // amount.
    return round2(ttc / (taux / 100 + 1));
}

TMontantsTVA& TMontantsTVA::operator+=(const TMontantsTVA& autre)
{
    HT1 += autre.HT1;
    HT2 += autre.HT2;
    TVA1 += autre.TVA1;
    TVA2 += autre.TVA2;
    TTC1 += autre.TTC1;
    TTC2 += autre.TTC2;
    Total += autre.Total;
    return *this;
}

namespace {

struct ColonnesPartie {
    QString ht, taux, tva, ttc;
};

ColonnesPartie colonnes(int partie)
{
    if (partie == 1) return {u"HT1"_qs, u"Taux1"_qs, u"TVA1"_qs, u"TTC1"_qs};
    if (partie == 2) return {u"HT2"_qs, u"Taux2"_qs, u"TVA2"_qs, u"TTC2"_qs};
    // colonnes is evaluated before any field is written, so a wrong part leaves the row untouched.
    throw Erreur(u"Partie de TVA inconnue : %1."_qs.arg(partie));
}

// A null column reads as 0.
double nombre(const QSqlRecord& ligne, const QString& colonne)
{
    return ligne.value(colonne).toDouble();
}

void majPrix(QSqlRecord& ligne)
{
    const double total = nombre(ligne, u"TTC1"_qs) + nombre(ligne, u"TTC2"_qs);
    if (ligne.contains(u"Prix"_qs)) ligne.setValue(u"Prix"_qs, total);
    if (ligne.contains(u"PrixUnit"_qs)) ligne.setValue(u"PrixUnit"_qs, total);
}

TMontantsTVA sommeLignes(const QList<QSqlRecord>& lignes, const QString& colonneQuantite, bool prestations)
{
    TMontantsTVA somme;
    for (const QSqlRecord& ligne : lignes) {
        // For stays only lines of kind 1 that are not free count; meals pass false and count every
        // line.
        if (prestations && (ligne.value(u"TypePrest"_qs).toInt() != 1 || ligne.value(u"Offert"_qs).toBool())) continue;
        const double q = nombre(ligne, colonneQuantite);
        somme.HT1 += q * nombre(ligne, u"HT1"_qs);
        somme.HT2 += q * nombre(ligne, u"HT2"_qs);
        somme.TVA1 += q * nombre(ligne, u"TVA1"_qs);
        somme.TVA2 += q * nombre(ligne, u"TVA2"_qs);
        somme.TTC1 += q * nombre(ligne, u"TTC1"_qs);
        somme.TTC2 += q * nombre(ligne, u"TTC2"_qs);
    }
    // The parts keep the unrounded sums of the products; only the total goes to the cent.
    somme.Total = round2(somme.TTC1 + somme.TTC2);
    return somme;
}

} // namespace

void calculerDepuisHT(QSqlRecord& ligne, int partie)
{
    const ColonnesPartie c = colonnes(partie);
    const double ht = nombre(ligne, c.ht);
    // TVA is computed before TTC so that TTC equals HT + TVA to the cent: HT 100 at 20 % gives TVA
    // 20 and TTC 120, and Prix becomes 120 plus the other part's TTC.
    const double tva = montantTVA(ht, nombre(ligne, c.taux));
    ligne.setValue(c.tva, tva);
    ligne.setValue(c.ttc, round2(ht + tva));
    majPrix(ligne);
}

void calculerDepuisTTC(QSqlRecord& ligne, int partie)
{
    const ColonnesPartie c = colonnes(partie);
    const double ttc = nombre(ligne, c.ttc);
    const double ht = montantHT(ttc, nombre(ligne, c.taux));
    ligne.setValue(c.ht, ht);
    // TVA is taken as the difference, so the three columns add up exactly: TTC 10 at 5.5 % gives
    // 10 / 1.055 ≈ 9.4787, rounded to HT 9.48, and TVA 0.52.
    ligne.setValue(c.tva, round2(ttc - ht));
    majPrix(ligne);
}

void SaisieTVA::setTauxActuels(double taux1, double taux2)
{
    // The new rates reach only rows whose rates are null when AvecTVAAfterEdit runs.
    taux1_ = taux1;
    taux2_ = taux2;
}

bool SaisieTVA::HTChange(QSqlRecord& ligne, int partie) const
{
    // On the gross side the row is left unchanged, so typing HT there does not overwrite TTC.
    if (cote_ != CoteSaisie::HT) return false;
    calculerDepuisHT(ligne, partie);
    return true;
}

bool SaisieTVA::TTCChange(QSqlRecord& ligne, int partie) const
{
    if (cote_ != CoteSaisie::TTC) return false;
    calculerDepuisTTC(ligne, partie);
    return true;
}

bool SaisieTVA::saisirHT(QSqlRecord& ligne, int partie, const QVariant& valeur) const
{
    ligne.setValue(colonnes(partie).ht, valeur);
    return HTChange(ligne, partie);
}

bool SaisieTVA::saisirTTC(QSqlRecord& ligne, int partie, const QVariant& valeur) const
{
    ligne.setValue(colonnes(partie).ttc, valeur);
    return TTCChange(ligne, partie);
}

void SaisieTVA::AvecTVAAfterEdit(QSqlRecord& ligne) const
{
    // SansTVA is read only when the row has it, so other tables always go on to fill rates; net
    // and gross amounts are left as they are.
    if (ligne.contains(u"SansTVA"_qs) && ligne.value(u"SansTVA"_qs).toBool()) {
        for (const QString& colonne : {u"Taux1"_qs, u"Taux2"_qs, u"TVA1"_qs, u"TVA2"_qs}) ligne.setValue(colonne, 0.0);
        return;
    }
    // Only a null rate is filled; a stored 0 counts as a rate and is kept.
    if (ligne.isNull(u"Taux1"_qs)) ligne.setValue(u"Taux1"_qs, taux1_);
    if (ligne.isNull(u"Taux2"_qs)) ligne.setValue(u"Taux2"_qs, taux2_);
}

TMontantsTVA SommePrestations(const QList<QSqlRecord>& lignes)
{
    return sommeLignes(lignes, u"Qte"_qs, true);
}

TMontantsTVA SommeRepas(const QList<QSqlRecord>& lignes)
{
    return sommeLignes(lignes, u"Nombre"_qs, false);
}

} // namespace velorin
