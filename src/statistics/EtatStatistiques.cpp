/*
 * Describes the printed form used for every statistic and turns a statistic's lines into the rows
 * that form reads. etatStatistiques places every caption and field in millimetres: a page header,
 * a section heading keyed on Ident1, a detail line of thirteen values and a footer.
 * donneesStatistique lists its columns under the same names as the fields. renduStatistique then
 * writes the texts that vary (title, subtitle, month captions, print time) into the form before
 * building the Rendu from both.
 */
#include "statistics/EtatStatistiques.h"

#include "base/DatesFr.h"
#include "editions/Rendu.h"

namespace velorin {

namespace {

// kRubrique is the width of the caption column, kMois the width of each month column and kLigne
// the height of a detail line, all in mm.
constexpr double kMarge = 6.35; // mm
constexpr double kRubrique = 62;
constexpr double kMois = 17;
constexpr double kLigne = 4.6;
// Number format of the value fields: two decimals, with its own section for negative numbers.
const QString kFormat = QStringLiteral("#,0.00;-#,0.00");

const auto texte = placeTexte;

// The place name doubles as the data column it reads, so each name here must match a column listed
// in donneesStatistique.
Place champ(const QString& nom, const QRectF& cadre, double taille, int alignement, const QString& format = {})
{
    Place p = texte(nom, cadre, {}, taille, alignement);
    p.type = TypePlace::Champ;
    p.champ = nom;
    p.format = format;
    return p;
}

// A horizontal rule of zero height, drawn across largeur at height y.
Place trait(const QString& nom, double y, double largeur)
{
    Place p;
    p.type = TypePlace::Ligne;
    p.nom = nom;
    p.cadre = QRectF(0, y, largeur, 0);
    return p;
}

// The left edge of month column k (1 to 12); 13 is the total.
double gauche(int k)
{
    // k = 1 gives 62 mm, k = 12 gives 62 + 11 × 17 = 249 mm, and k = 13 gives 266 mm, where the
    // total column begins.
    return kRubrique + (k - 1) * kMois;
}

} // namespace

Etat etatStatistiques()
{
    Etat etat;
    etat.nom = QStringLiteral("Statistiques");
    etat.paysage = true;
    etat.marge = kMarge;
    const double largeur = etat.largeurUtile();
    // The total column takes whatever usable width is left after the 266 mm of caption and month
    // columns.
    const double largeurTotal = largeur - gauche(13);
    const int centre = Qt::AlignCenter;
    const int droite = Qt::AlignRight | Qt::AlignVCenter;
    const int gaucheV = Qt::AlignLeft | Qt::AlignVCenter;

    // The 26 mm header stacks the title at y 0, the subtitle at 9, the column captions at 18 and a
    // rule at 25.
    Bande& entete = etat.ajouter(TypeBande::EntetePage, 26, QStringLiteral("EntetePage"));
    Place titre
        = texte(QStringLiteral("Titre"), QRectF(0, 0, largeur, 8), u"Taux d'occupation des chambres"_qs, 14, centre);
    titre.gras = true;
    titre.souligne = true;
    entete.ajouter(titre);
    // The subtitle and the month captions are created empty; renduStatistique fills them by name
    // through definirTexte.
    entete.ajouter(texte(QStringLiteral("SousTitre"), QRectF(0, 9, largeur, 6), {}, 10, centre));
    const double y = 18;
    Place rubrique = texte(QStringLiteral("Rubrique"), QRectF(0, y, kRubrique, 6), u"Rubrique"_qs, 9, gaucheV);
    rubrique.gras = true;
    entete.ajouter(rubrique);
    for (int k = 1; k <= 12; ++k) {
        Place mois = texte(QStringLiteral("Mois%1").arg(k), QRectF(gauche(k), y, kMois, 6), {}, 9, centre);
        mois.gras = true;
        entete.ajouter(mois);
    }
    Place total = texte(QStringLiteral("Total"), QRectF(gauche(13), y, largeurTotal, 6), u"Total"_qs, 9, centre);
    total.gras = true;
    entete.ajouter(total);
    entete.ajouter(trait(QStringLiteral("LigneEntete"), y + 7, largeur));

    // This heading is keyed on column Ident1. It shows Intitule1 in bold on the left and Intitule3
    // in italics on the right.
    Bande& groupe = etat.ajouter(TypeBande::EnteteGroupe, kLigne + 3, QStringLiteral("EnteteGroupe"));
    groupe.champGroupe = QStringLiteral("Ident1");
    Place intitule1 = champ(QStringLiteral("Intitule1"), QRectF(0, 2, largeur / 2, kLigne), 10, gaucheV);
    intitule1.gras = true;
    groupe.ajouter(intitule1);
    Place intitule3 = champ(QStringLiteral("Intitule3"), QRectF(largeur / 2, 2, largeur / 2, kLigne), 9, droite);
    intitule3.italique = true;
    groupe.ajouter(intitule3);

    Bande& detail = etat.ajouter(TypeBande::Detail, kLigne, QStringLiteral("Detail"));
    detail.ajouter(champ(QStringLiteral("Intitule2"), QRectF(2, 0, kRubrique - 2, kLigne), 9, gaucheV));
    for (int k = 1; k <= 12; ++k)
        detail.ajouter(
            champ(QStringLiteral("Valeur%1").arg(k), QRectF(gauche(k), 0, kMois - 0.5, kLigne), 9, droite, kFormat));
    Place valeur13
        = champ(QStringLiteral("Valeur13"), QRectF(gauche(13), 0, largeurTotal, kLigne), 10, droite, kFormat);
    valeur13.gras = true;
    detail.ajouter(valeur13);

    Bande& pied = etat.ajouter(TypeBande::PiedPage, 8, QStringLiteral("PiedPage"));
    pied.ajouter(trait(QStringLiteral("LignePied"), 1, largeur));
    pied.ajouter(texte(QStringLiteral("EditeLe"), QRectF(0, 2.5, 120, 5), u"Edité le"_qs, 8, gaucheV));
    // The NumeroPage type marks this place for page numbering, with %1 and %2 in its text for the
    // page and the page count.
    Place page = texte(QStringLiteral("NumeroPage"), QRectF(largeur - 60, 2.5, 60, 5), u"Page %1 sur %2"_qs, 8, droite);
    page.type = TypePlace::NumeroPage;
    pied.ajouter(page);
    return etat;
}

DonneesEtat donneesStatistique(const TStatistique& statistique)
{
    DonneesEtat donnees;
    // These column names follow the order in which values are appended below: the two identifiers
    // and three captions, then Valeur1 to Valeur13.
    donnees.colonnes << QStringLiteral("Ident1") << QStringLiteral("Ident2") << QStringLiteral("Intitule1")
                     << QStringLiteral("Intitule2") << QStringLiteral("Intitule3");
    for (int k = 1; k <= 13; ++k) donnees.colonnes << QStringLiteral("Valeur%1").arg(k);
    donnees.lignes.reserve(static_cast<size_t>(statistique.lignes.size()));
    for (const TLigneEdition& l : statistique.lignes) {
        QVariantList ligne{l.Ident1, l.Ident2, l.Intitule1, l.Intitule2, l.Intitule3};
        // Every entry of Valeurs is appended, so a row matches the eighteen columns only when
        // Valeurs holds thirteen values.
        for (double v : l.Valeurs) ligne.append(v);
        donnees.lignes.push_back(std::move(ligne));
    }
    return donnees;
}

std::unique_ptr<Rendu> renduStatistique(const TStatistique& statistique, const QDateTime& edite)
{
    Etat etat = etatStatistiques();
    etat.definirTexte(QStringLiteral("Titre"), statistique.Titre);
    etat.definirTexte(QStringLiteral("SousTitre"), statistique.SousTitre);
    // QList::value returns an empty string for an index it lacks, so a missing month name leaves
    // its caption blank.
    for (int k = 1; k <= 12; ++k) etat.definirTexte(QStringLiteral("Mois%1").arg(k), statistique.Mois.value(k - 1));
    etat.definirTexte(
        QStringLiteral("EditeLe"), u"Edité le "_qs + dates::formater(u"dd/mm/yyyy' à 'h:nn:ss"_qs, edite));
    // The form and the data are both built here and handed together to the Rendu.
    return std::make_unique<Rendu>(etat, donneesStatistique(statistique));
}

} // namespace velorin
