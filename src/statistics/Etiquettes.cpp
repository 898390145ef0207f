/*
 * Lays out guest addresses either on A4 sheets of labels or one per envelope, and packs the
 * addresses into matching data rows. Each address yields six texts, and every field and column is
 * named E<label>_<text>, which ties the layout to the data. On sheets a single detail band carries
 * nbL labels across, so donnees puts nbL addresses in each row. Envelopes take one address per
 * row. verifier rejects the zero or negative counts and sizes that would otherwise give empty
 * layouts.
 */
#include "statistics/Etiquettes.h"

#include <algorithm>
#include <array>

namespace velorin::etiquettes {

namespace {

// The six texts of an address: civility, name, two address lines, town, country.
constexpr int kTextes = 6;
// Line heights in mm for the six texts. They add up to 23.6 mm, or 20.2 mm without the country
// line.
constexpr std::array<double, kTextes> kHauteurs{4, 4, 4, 4.2, 4, 3.4};
constexpr double kDecalage = 3; // mm from the label's left and top, and between texts

// colonne(2, 4) gives "E2_4", the town line of the third label across.
QString colonne(int etiquette, int texte)
{
    return QStringLiteral("E%1_%2").arg(etiquette).arg(texte);
}

std::array<QString, kTextes> textes(const AdresseEtiquette& a, bool pays)
{
    // An empty first name or postal code leaves no stray space. The country stays blank unless
    // pays is set.
    return {a.Civilite, (a.Prenom.isEmpty() ? QString() : a.Prenom + QLatin1Char(' ')) + a.Nom, a.Adr1, a.Adr2,
        (a.CodPost.isEmpty() ? QString() : a.CodPost + QLatin1Char(' ')) + a.Ville, pays ? a.Pays : QString()};
}

Place champ(int etiquette, int texte, const QRectF& cadre)
{
    Place p;
    p.type = TypePlace::Champ;
    p.nom = colonne(etiquette, texte);
    p.champ = p.nom;
    p.cadre = cadre;
    p.police = QStringLiteral("Arial");
    p.taille = 10;
    p.alignement = Qt::AlignLeft | Qt::AlignVCenter;
    return p;
}

} // namespace

// Integer division: 3 across gives 70 mm and 4 gives 52 (210 / 4 = 52.5, truncated). A count of
// zero or below gives 0.
int largeurEtiquette(int nbL)
{
    return nbL > 0 ? 210 / nbL : 0;
}
int hauteurEtiquette(int nbH)
{
    // 7 down gives 42 mm and 10 gives 29 (297 / 10 = 29.7).
    return nbH > 0 ? 297 / nbH : 0;
}
int largeurTexteEnveloppe(int dimL)
{
    // A 220 mm envelope gives 85 mm. Below 50 mm the result is negative, and etat then raises it
    // to 10.
    return dimL / 2 - 25;
}
int gaucheTexteEnveloppe(int dimL)
{
    // A 220 mm envelope puts the block at 220 − 85 − 20 = 115 mm from the left.
    return dimL - largeurTexteEnveloppe(dimL) - 20;
}

QString verifier(const TParamEtiquettes& param)
{
    // Envelopes are checked on their sizes only, sheets on their counts only. The height of a
    // label on a sheet is not checked here.
    if (param.enveloppes) {
        if (param.dimL <= 0 || param.dimH <= 0)
            return u"Vous devez indiquer les dimensions en hauteur et largeur des enveloppes."_qs;
    } else if (param.nbL <= 0 || param.nbH <= 0) {
        return u"Vous devez indiquer le nombre d'étiquettes par page, en largeur et en hauteur."_qs;
    }
    return {};
}

Etat etat(const TParamEtiquettes& param)
{
    Etat e;
    e.nom = QStringLiteral("Adresses");
    e.marge = 0;
    if (param.enveloppes) {
        e.papier = QSizeF(param.dimL, param.dimH);
        Bande& detail = e.ajouter(TypeBande::Detail, param.dimH, QStringLiteral("Detail"));
        // The block sits above the envelope's bottom right corner; a small envelope keeps it inside.
        const double largeur = std::max(10, largeurTexteEnveloppe(param.dimL));
        // The left edge is kept between 0 and dimL − largeur. For 220 mm, min(115, 135) gives 115.
        const double gauche = std::max(0.0, std::min<double>(gaucheTexteEnveloppe(param.dimL), param.dimL - largeur));
        // The block begins 20 mm plus six 7 mm slots above the bottom edge: for a 110 mm envelope,
        // 110 − 20 − 42 = 48 mm.
        double y = std::max(0.0, param.dimH - 20 - kTextes * (4 + kDecalage));
        for (int t = 0; t < kTextes; ++t) {
            detail.ajouter(champ(0, t, QRectF(gauche, y, largeur, kHauteurs[static_cast<size_t>(t)])));
            y += kHauteurs[static_cast<size_t>(t)] + kDecalage;
        }
        return e;
    }
    const int largeur = largeurEtiquette(param.nbL);
    // A positive dimH overrides the height computed from nbH, and dimH defaults to 42.
    const int hauteur = param.dimH > 0 ? param.dimH : hauteurEtiquette(param.nbH);
    Bande& detail = e.ajouter(TypeBande::Detail, hauteur, QStringLiteral("Detail"));
    // Small labels (4 x 10: 29 mm) close the gaps between lines so that an address stays on its label.
    const int lignes = param.pays ? kTextes : kTextes - 1;
    double hautLignes = 0;
    for (int t = 0; t < lignes; ++t) hautLignes += kHauteurs[static_cast<size_t>(t)];
    // The gap between lines is kept between 0 and 3 mm; max(1, …) avoids dividing by zero. For 29
    // mm labels without the country line: (29 − 3 − 20.2) / 4 = 1.45 mm. For 42 mm labels the
    // result, 4.7, is cut to 3.
    const double ecart = std::clamp((hauteur - kDecalage - hautLignes) / std::max(1, lignes - 1), 0.0, kDecalage);
    for (int c = 0; c < param.nbL; ++c) {
        double y = kDecalage;
        for (int t = 0; t < lignes; ++t) {
            // Label c starts at c × largeur plus 3 mm, and its fields are 6 mm narrower than the
            // label.
            detail.ajouter(champ(
                c, t, QRectF(c * largeur + kDecalage, y, largeur - 2 * kDecalage, kHauteurs[static_cast<size_t>(t)])));
            y += kHauteurs[static_cast<size_t>(t)] + ecart;
        }
    }
    return e;
}

DonneesEtat donnees(const QList<AdresseEtiquette>& adresses, const TParamEtiquettes& param)
{
    DonneesEtat d;
    // At least one address per row, so the loop below moves forward even when nbL is zero.
    const int parLigne = param.enveloppes ? 1 : std::max(1, param.nbL);
    for (int c = 0; c < parLigne; ++c)
        for (int t = 0; t < kTextes; ++t) d.colonnes.append(colonne(c, t));
    // The last row is padded with empty texts, so every row carries parLigne × 6 values to match
    // the columns, country included even when it is not printed.
    for (qsizetype i = 0; i < adresses.size(); i += parLigne) {
        QVariantList ligne;
        for (int c = 0; c < parLigne; ++c) {
            if (i + c < adresses.size())
                for (const QString& t : textes(adresses[i + c], param.pays)) ligne.append(t);
            else
                for (int t = 0; t < kTextes; ++t) ligne.append(QString());
        }
        d.lignes.push_back(ligne);
    }
    return d;
}

} // namespace velorin::etiquettes
