/*
 * Builds the reservation planning printout from the period table's rows. The layout has a page
 * header, a part header that starts a new page for each NumPartie, a month header grouped on
 * NomMois, and a detail band with one row per part and day. Each data row holds four fixed values,
 * then three values per column, in the same order as DonneesEtat::colonnes. The detail band names
 * the handler "CouleursPlanning", which is registered in gestionnaires under the same name and
 * shades every cell of a row before that row prints.
 */
#include "planning/EditionPlanning.h"

#include "base/DatesFr.h"
#include "planning/Calendrier.h"
#include "planning/DonneesPlanning.h"
#include "store/DMCommun.h"

#include <QDir>

#include <algorithm>

namespace velorin {

namespace editionPlanning {

namespace {

// The layout's numbers are in screen pixels (96 per inch), as the owner's habits know them.
constexpr double kPx = 25.4 / 96;

// Text places start at size 8; the title and subtitle change it afterwards through taille.
Place texte(const QString& nom, const QRectF& cadre, int alignement, const QString& valeur = {})
{
    return placeTexte(nom, cadre, valeur, 8, alignement);
}

// A white region with a 0.75 border; the detail backgrounds pass true for hauteurBande.
Place cadreBlanc(const QString& nom, const QRectF& cadre, bool hauteurBande = false)
{
    Place p;
    p.type = TypePlace::Region;
    p.nom = nom;
    p.cadre = cadre;
    p.fond = Qt::white;
    p.bordure = true;
    p.epaisseur = 0.75;
    p.hauteurBande = hauteurBande;
    return p;
}

// Day kinds 1, 2 and 3 take entries 7, 8 and 9 of the colour table; 0 and any other value print
// white.
QColor couleurJour(int type, const TCouleurs& couleurs)
{
    switch (type) {
    case 1: return couleurs::versQColor(couleurs.at(7));
    case 2: return couleurs::versQColor(couleurs.at(8));
    case 3: return couleurs::versQColor(couleurs.at(9));
    default: return Qt::white;
    }
}

} // namespace

QString objet(const QString& sousTitre)
{
    return u"Planning des réservations "_qs + sousTitre;
}
QString corps()
{
    return u"Veuillez trouver ci-joint le planning des réservations"_qs;
}

// Both dates use ddMMyyyy, so a period gives Planning_<start>_<end>.PDF inside dossierDonnees.
QString fichierPdf(const QString& dossierDonnees, const QDate& debut, const QDate& fin)
{
    return QDir(dossierDonnees)
        .filePath(u"Planning_"_qs + debut.toString(u"ddMMyyyy"_qs) + QLatin1Char('_') + fin.toString(u"ddMMyyyy"_qs)
            + u".PDF"_qs);
}

TEditionPlanning construire(const TOptionsPlanning& options, int nbChambres, const TTableEdPlan& lignes,
    const QList<int>& typesJour, const TCouleurs& couleurs)
{
    TEditionPlanning r;
    // A count of zero or less, or one above nbChambres, puts every accommodation in a single part.
    // With remarks enabled, that single part gets one extra column. For example, 6 accommodations,
    // NbChambresParPartie 0 and Observations give 7 columns.
    int s = options.NbChambresParPartie;
    if (s <= 0 || s > nbChambres) s = nbChambres;
    if (options.Observations && s == nbChambres) ++s;
    r.colonnes = s;
    r.sousTitre = u"Du "_qs + dates::courte(options.DateDeb) + u" au "_qs + dates::courte(options.DateFin);

    Etat& e = r.etat;
    e.nom = QStringLiteral("EditionPlanning");
    e.paysage = !options.Portrait;
    e.marge = 6.35;
    // The layout is in millimetres, and kPx turns pixels into millimetres (36 px is about 9.5 mm).
    const double largeur = e.largeurUtile();

    Bande& page = e.ajouter(TypeBande::EntetePage, 16, QStringLiteral("EntetePage"));
    Place titre
        = texte(QStringLiteral("Titre"), QRectF(0, 0, largeur, 8), Qt::AlignCenter, u"Planning des réservations"_qs);
    titre.taille = 14;
    titre.gras = true;
    page.ajouter(titre);
    Place sous = texte(QStringLiteral("SousTitre"), QRectF(0, 8, largeur, 6), Qt::AlignCenter, r.sousTitre);
    sous.taille = 11;
    page.ajouter(sous);

    // Part header (column titles), month header, detail; a narrow day column, equal columns after.
    const double hautEntete = 36 * kPx;
    e.ajouter(TypeBande::EnteteGroupe, hautEntete, QStringLiteral("EntetePartie"));
    e.ajouter(TypeBande::EnteteGroupe, 5, QStringLiteral("EnteteMois"));
    e.ajouter(TypeBande::Detail, 5, QStringLiteral("Detail"));
    // Taken once every band is added: adding moves them.
    Bande& partie = *e.bande(QStringLiteral("EntetePartie"));
    partie.champGroupe = QStringLiteral("NumPartie");
    partie.nouvellePage = true;
    Bande& mois = *e.bande(QStringLiteral("EnteteMois"));
    mois.champGroupe = QStringLiteral("NomMois");
    Bande& detail = *e.bande(QStringLiteral("Detail"));
    detail.avantImpression = QStringLiteral("CouleursPlanning");

    const double largeurJour = 60 * kPx;
    // Each accommodation cell shares the width left after 72 px, less 8 px of padding (1 + 5 + 2
    // px, as in fin). For example, a usable width of 280 and 7 columns give (280 − 19.05) / 7 −
    // 2.12 ≈ 35.2, with a floor of 5. When s is 0, only the day column is laid out.
    const double w = s > 0 ? std::max(5.0, (largeur - 72 * kPx) / s - 8 * kPx) : 0;
    double x = 0;
    // Column 0 is the narrow day column and columns 1..s hold the accommodations. Each column ends
    // at fin, but the last one stretches to the full width; the max keeps a frame from getting a
    // negative width when the columns overrun.
    for (int c = 0; c <= s; ++c) {
        const double cellule = c == 0 ? largeurJour : w;
        const double fin = x + 1 * kPx + 5 * kPx + cellule + 2 * kPx;
        const QRectF fond(x, 0, std::max(0.0, (c == s ? largeur : fin) - x), 5);
        detail.ajouter(cadreBlanc(QStringLiteral("Fond%1").arg(c), fond, true));
        const double xt = x + 5 * kPx;
        if (c == 0) {
            Place jour = texte(QStringLiteral("Jour"), QRectF(xt, 2 * kPx, cellule, 4), Qt::AlignLeft | Qt::AlignTop);
            jour.type = TypePlace::Champ;
            jour.champ = QStringLiteral("JourTexte");
            detail.ajouter(jour);
            Place nomMois
                = texte(QStringLiteral("NomMois"), QRectF(xt, 0.5, largeur - xt, 4), Qt::AlignLeft | Qt::AlignVCenter);
            nomMois.type = TypePlace::Champ;
            nomMois.champ = QStringLiteral("NomMois");
            nomMois.gras = true;
            mois.ajouter(cadreBlanc(QStringLiteral("FondMois"), QRectF(0, 0, largeur, 5)));
            mois.ajouter(nomMois);
        } else {
            Place t = texte(QStringLiteral("NomChambre%1").arg(c), QRectF(xt, 2 * kPx, cellule, 24 * kPx),
                Qt::AlignCenter | Qt::TextWordWrap);
            t.type = TypePlace::Champ;
            t.champ = t.nom;
            t.gras = true;
            partie.ajouter(t);
            Place cel = texte(
                QStringLiteral("Chambre%1").arg(c), QRectF(xt, 2 * kPx, cellule, 4), Qt::AlignLeft | Qt::AlignTop);
            cel.type = TypePlace::Champ;
            cel.champ = cel.nom;
            cel.etirable = true;
            detail.ajouter(cel);
        }
        Place separation = cadreBlanc(QStringLiteral("Colonne%1").arg(c), QRectF(x, 0, fond.width(), hautEntete));
        separation.fond = QColor();
        partie.places.insert(partie.places.begin(), separation);
        x = fin;
    }
    partie.places.insert(
        partie.places.begin(), cadreBlanc(QStringLiteral("FondPartie"), QRectF(0, 0, largeur, hautEntete)));

    // Data: one row per part and day.
    DonneesEtat& d = r.donnees;
    // The row values below are pushed in this exact order; a value added out of step would shift
    // every later column.
    d.colonnes = {u"NumPartie"_qs, u"NomMois"_qs, u"JourTexte"_qs, u"Type0"_qs};
    for (int c = 1; c <= s; ++c)
        d.colonnes << QStringLiteral("NomChambre%1").arg(c) << QStringLiteral("Chambre%1").arg(c)
                   << QStringLiteral("CoulJour%1").arg(c);
    const QDate debut = options.DateDeb;
    for (const TLigneEdPlan& l : lignes) {
        // The day's offset from DateDeb indexes typesJour; a day outside the period counts as
        // ordinary (0).
        const qint64 j = debut.daysTo(l.Jour);
        QVariantList v{l.NumPartie, dates::formater(u"mmmm yyyy"_qs, l.Jour),
            dates::jourCourt(l.Jour.dayOfWeek()) + l.Jour.toString(u" dd"_qs),
            j >= 0 && j < typesJour.size() ? typesJour.at(j) : 0};
        for (int c = 0; c < s; ++c) {
            // Rows with fewer cells than columns are padded with an empty cell and colour 0, so
            // every row has 4 + 3·s values.
            const TCelluleEdPlan cellule = c < int(l.Cellules.size()) ? l.Cellules.at(c) : TCelluleEdPlan{};
            v << cellule.NomChambre << cellule.Texte.toString() << (c < int(l.Cellules.size()) ? cellule.CoulJour : 0);
        }
        d.lignes.push_back(v);
        // parties ends as the highest part number seen, or 0 when there are no rows.
        r.parties = std::max(r.parties, l.NumPartie);
    }

    // Shading chosen per row as it prints.
    r.gestionnaires.bandes[QStringLiteral("CouleursPlanning")] = [s, couleurs](Etat& etat, const LigneEtat& ligne) {
        // The lambda runs for each detail row and recolours Fond0 from Type0 and each FondN from
        // CoulJourN. It holds its own copies of s and couleurs, so it does not depend on this
        // function's locals.
        if (Place* p = etat.trouver(QStringLiteral("Fond0")))
            p->fond = couleurJour(ligne.valeur(u"Type0"_qs).toInt(), couleurs);
        for (int c = 1; c <= s; ++c)
            if (Place* p = etat.trouver(QStringLiteral("Fond%1").arg(c)))
                p->fond = couleurJour(ligne.valeur(QStringLiteral("CoulJour%1").arg(c)).toInt(), couleurs);
    };
    return r;
}

} // namespace editionPlanning

std::optional<TEditionPlanning> PreparerEditionPlanning(
    DMCommun& commun, AccesDonnees& acces, GestionOptions& gestionOptions, TOptionsPlanning options)
{
    if (options.DateDeb > options.DateFin) std::swap(options.DateDeb, options.DateFin);
    DonneesPlanning planning(commun, acces, gestionOptions);
    TListeChambres liste;
    TTableEdPlan lignes;
    // The table builder has already reported its failure, so the caller only gets an empty result.
    if (!planning.CreerTableEditionPlanning(options, liste, &lignes)) return std::nullopt;
    const calendrier::JoursFeries feries(commun.base(), options.DateDeb, options.DateFin);
    QList<int> types;
    for (QDate jour = options.DateDeb; jour <= options.DateFin; jour = jour.addDays(1))
        types.append(feries.typeDeJour(jour));
    return editionPlanning::construire(options, static_cast<int>(liste.size()), lignes, types, commun.couleurs());
}

} // namespace velorin
