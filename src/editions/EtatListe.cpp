/*
 * Builds, from a grouped listing, the three parts the band renderer needs: a layout in
 * millimetres, a flat data table and the handlers that tie them together. The layout's places read
 * cells through field names ("C0", "C1"…, "_Groupe", "_Entete", "_Pied"), and donneesListe writes
 * its rows under exactly those names, so the two must stay in step. Column frames come from the
 * columns' relative widths spread over the usable width. renduListe hands the layout, the rows and
 * two band handlers to a Rendu, which paginates at once.
 */
#include "editions/EtatListe.h"

#include "editions/ListeGroupee.h"
#include "editions/Rendu.h"

namespace velorin {

namespace {

// Columns of the listing's data: one per column of the listing, then the group's number,
// heading and footer label.
QString colonne(size_t i)
{
    // Field name of a listing column by its index: 0 gives "C0", 1 gives "C1". The layout's places
    // and the data's columns both use it, so a cell is found by this name and never by position.
    return QStringLiteral("C%1").arg(i);
}
// Group-break field: every row carries its group's number here, so the renderer closes and opens
// group bands whenever the number changes.
const QString kGroupe = QStringLiteral("_Groupe");
const QString kEntete = QStringLiteral("_Entete");
const QString kPied = QStringLiteral("_Pied");

constexpr double kLigne = 4.6; // mm, one row of 8-point text
constexpr double kTaille = 8;

// Builds a plain text place; the defaults give 8-point, regular, left-aligned text centred
// vertically in its frame.
Place texte(const QString& nom, const QRectF& cadre, const QString& valeur, double taille = kTaille, bool gras = false,
    int alignement = Qt::AlignLeft | Qt::AlignVCenter)
{
    Place p;
    p.nom = nom;
    p.cadre = cadre;
    p.texte = valeur;
    p.taille = taille;
    p.gras = gras;
    p.alignement = alignement;
    return p;
}

// A horizontal rule across the given width: a frame of zero height from x 0 to largeur at height
// y.
Place ligne(const QString& nom, double y, double largeur, double epaisseur = 0.5)
{
    Place p;
    p.type = TypePlace::Ligne;
    p.nom = nom;
    p.cadre = QRectF(0, y, largeur, 0);
    p.epaisseur = epaisseur;
    return p;
}

} // namespace

Etat etatListe(const ListeGroupee& liste)
{
    Etat etat;
    etat.nom = QStringLiteral("Liste");
    etat.paysage = liste.paysage;
    const double largeur = etat.largeurUtile();

    // Widths of zero or less weigh as 1. Example: weights 2, 1, 1 over a usable width of 180 mm
    // give frames 90, 45 and 45 mm wide at x 0, 90 and 135.
    double totalLargeurs = 0;
    for (const ColonneListe& c : liste.colonnes) totalLargeurs += c.largeur > 0 ? c.largeur : 1;
    std::vector<QRectF> colonnes;
    double x = 0;
    for (const ColonneListe& c : liste.colonnes) {
        const double w = largeur * (c.largeur > 0 ? c.largeur : 1) / (totalLargeurs > 0 ? totalLargeurs : 1);
        colonnes.emplace_back(x, 0, w, kLigne);
        x += w;
    }
    // Keeps only the column's horizontal alignment bits and always centres vertically, whatever
    // vertical flag the column carries.
    const auto alignement
        = [](const ColonneListe& c) { return ((c.alignement & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter).toInt(); };

    // Page header: title, subtitle lines, column headings.
    Bande& entete = etat.ajouter(TypeBande::EntetePage, 0, QStringLiteral("Entete"));
    // Runs down the page header in mm: 8 for the title, 5.5 per subtitle line, a 2 mm gap, then
    // the headings row. Example: a title and one subtitle line put the headings at 15.5, the rule
    // at 21.1 and make the band 22.1 mm tall.
    double y = 0;
    if (!liste.titre.isEmpty()) {
        entete.ajouter(
            texte(QStringLiteral("Titre"), QRectF(0, y, largeur, 8), liste.titre, 14, true, Qt::AlignCenter));
        y += 8;
    }
    // An empty subtitle gives no line at all, where splitting the empty string would give one
    // blank line.
    const QStringList sousTitre = liste.sousTitre.isEmpty() ? QStringList() : liste.sousTitre.split(QLatin1Char('\n'));
    for (int i = 0; i < sousTitre.size(); ++i) {
        // The first subtitle line is named "SousTitre", the next ones "SousTitre2", "SousTitre3"
        // and so on.
        entete.ajouter(texte(i == 0 ? QStringLiteral("SousTitre") : QStringLiteral("SousTitre%1").arg(i + 1),
            QRectF(0, y, largeur, 5.5), sousTitre[i], 10, false, Qt::AlignCenter));
        y += 5.5;
    }
    y += 2;
    for (size_t i = 0; i < liste.colonnes.size(); ++i) {
        // A heading cell uses its column's frame moved down to y and made 1 mm taller than a data
        // row, on a light grey background.
        Place titre = texte(QStringLiteral("Entete%1").arg(i), colonnes[i].translated(0, y).adjusted(0, 0, 0, 1),
            liste.colonnes[i].titre, kTaille, true, alignement(liste.colonnes[i]));
        titre.fond = QColor(0xE0, 0xE0, 0xE0);
        entete.ajouter(titre);
    }
    y += kLigne + 1;
    entete.ajouter(ligne(QStringLiteral("LigneEntete"), y, largeur));
    entete.hauteur = y + 1;

    // The group heading and footer bands exist only when at least one group has that label; the
    // band handlers then hide them for groups whose label is empty.
    bool avecEntetes = false;
    bool avecPieds = false;
    for (const GroupeListe& g : liste.groupes) {
        avecEntetes = avecEntetes || !g.entete.isEmpty();
        avecPieds = avecPieds || !g.pied.isEmpty();
    }
    if (avecEntetes) {
        // The heading band breaks on the group number and shows the group's own heading, read from
        // its row, 1 mm larger than the data.
        Bande& b = etat.ajouter(TypeBande::EnteteGroupe, kLigne + 1.5, QStringLiteral("EnteteGroupe"));
        b.champGroupe = kGroupe;
        b.avantImpression = QStringLiteral("EnteteGroupeBeforePrint");
        Place p = texte(QStringLiteral("EnteteGroupe"), QRectF(0, 1.5, largeur, kLigne), {}, kTaille + 1, true);
        p.type = TypePlace::Champ;
        p.champ = kEntete;
        b.ajouter(p);
    }

    // One field per column, in the same frames as the headings, so cells line up under their
    // titles.
    Bande& detail = etat.ajouter(TypeBande::Detail, kLigne, QStringLiteral("Detail"));
    for (size_t i = 0; i < liste.colonnes.size(); ++i) {
        Place p = texte(colonne(i), colonnes[i], {}, kTaille, false, alignement(liste.colonnes[i]));
        p.type = TypePlace::Champ;
        p.champ = colonne(i);
        p.format = liste.colonnes[i].format;
        detail.ajouter(p);
    }

    // Footer and final lines: the label across the columns up to the first summed one.
    const auto lignesTotal = [&](Bande& b, const QString& nom, double taille) {
        // Index of the first summed column, or the column count when none is summed, which lets
        // the label run across the whole width.
        size_t premiere = liste.colonnes.size();
        for (size_t i = 0; i < liste.colonnes.size(); ++i)
            if (liste.colonnes[i].totalisee) {
                premiere = i;
                break;
            }
        // The rule must be added first and the label second: the pointer returned below is
        // places[1], and the final total thickens places.front().
        b.ajouter(ligne(QStringLiteral("Ligne") + nom, 0.5, largeur, 0.25));
        // The label ends at the left edge of the first summed column, but is never narrower than
        // 20 mm. Example: summed columns starting at x 90 give a 90 mm label.
        const double finLibelle = premiere < colonnes.size() ? colonnes[premiere].x() : largeur;
        Place libelle = texte(
            QStringLiteral("Libelle") + nom, QRectF(0, 1, std::max(finLibelle, 20.0), kLigne), {}, taille, true);
        b.ajouter(libelle);
        for (size_t i = 0; i < liste.colonnes.size(); ++i) {
            if (!liste.colonnes[i].totalisee) continue;
            Place p = texte(
                nom + colonne(i), colonnes[i].translated(0, 1), {}, taille, true, alignement(liste.colonnes[i]));
            // A sum place: the renderer adds up this column over the rows of the group, or over
            // every row for the final total.
            p.type = TypePlace::Calcul;
            p.champ = colonne(i);
            p.format = liste.colonnes[i].format;
            b.ajouter(p);
        }
        return &b.places[1];
    };
    // The footer's label becomes a field, so each group shows its own footer text read from its
    // rows.
    if (avecPieds) {
        Bande& b = etat.ajouter(TypeBande::PiedGroupe, kLigne + 3, QStringLiteral("PiedGroupe"));
        b.champGroupe = kGroupe;
        b.avantImpression = QStringLiteral("PiedGroupeBeforePrint");
        Place* libelle = lignesTotal(b, QStringLiteral("SousTotal"), kTaille);
        libelle->type = TypePlace::Champ;
        libelle->champ = kPied;
    }
    if (!liste.libelleTotal.isEmpty()) {
        // The final total is a summary band placed once after the last row, with a fixed label and
        // a thicker rule (0.75).
        Bande& b = etat.ajouter(TypeBande::Resume, kLigne + 4, QStringLiteral("Total"));
        Place* libelle = lignesTotal(b, QStringLiteral("Total"), kTaille + 1);
        libelle->texte = liste.libelleTotal;
        b.places.front().epaisseur = 0.75;
    }

    // Page number at the right edge in the footer band; "%1" and "%2" are filled with the page's
    // number and the page count when the page is painted.
    Bande& pied = etat.ajouter(TypeBande::PiedPage, 8, QStringLiteral("PiedPage"));
    Place page = texte(QStringLiteral("NumeroPage"), QRectF(largeur - 60, 3, 60, 5), QStringLiteral("Page %1 sur %2"),
        kTaille, false, Qt::AlignRight | Qt::AlignVCenter);
    page.type = TypePlace::NumeroPage;
    pied.ajouter(page);
    return etat;
}

DonneesEtat donneesListe(const ListeGroupee& liste)
{
    DonneesEtat donnees;
    // Column order: C0 … Cn-1, then _Groupe, _Entete, _Pied, which must match the order in which
    // each row's values are appended below.
    for (size_t i = 0; i < liste.colonnes.size(); ++i) donnees.colonnes.append(colonne(i));
    donnees.colonnes << kGroupe << kEntete << kPied;
    donnees.lignes.reserve(static_cast<size_t>(liste.nombreLignes()));
    // Counts groups, not rows: every row of a group gets the same number, and it is raised after
    // each group, empty ones included.
    int numero = 0;
    for (const GroupeListe& g : liste.groupes) {
        for (const QVariantList& valeurs : g.lignes) {
            // Cells as the listing writes them; summed columns keep their numbers for the sums.
            QVariantList ligne;
            for (size_t i = 0; i < liste.colonnes.size(); ++i) {
                const int c = static_cast<int>(i);
                const QVariant valeur = valeurs.value(c);
                // Summed columns keep their raw value so the sum places can add them as numbers;
                // every other cell is already formatted text, as in the rich-text document. A row
                // shorter than the column count gives null values for the missing cells.
                ligne.append(liste.colonnes[i].totalisee ? valeur : QVariant(liste.texte(c, valeur)));
            }
            ligne << numero << g.entete << g.pied;
            donnees.lignes.push_back(std::move(ligne));
        }
        ++numero;
    }
    return donnees;
}

std::unique_ptr<Rendu> renduListe(const ListeGroupee& liste)
{
    // Groups without heading or footer label print no heading or total line.
    Gestionnaires gestionnaires;
    // Runs before each placement of the heading band and sets its visibility afresh for the
    // current row, on the copy of the layout the renderer works with.
    gestionnaires.bandes[QStringLiteral("EnteteGroupeBeforePrint")] = [](Etat& etat, const LigneEtat& ligne) {
        if (Bande* b = etat.bande(QStringLiteral("EnteteGroupe")))
            b->visible = !ligne.valeur(kEntete).toString().isEmpty();
    };
    gestionnaires.bandes[QStringLiteral("PiedGroupeBeforePrint")] = [](Etat& etat, const LigneEtat& ligne) {
        if (Bande* b = etat.bande(QStringLiteral("PiedGroupe"))) b->visible = !ligne.valeur(kPied).toString().isEmpty();
    };
    // The renderer paginates in its constructor, so the returned object already holds every page.
    return std::make_unique<Rendu>(etatListe(liste), donneesListe(liste), gestionnaires);
}

} // namespace velorin
