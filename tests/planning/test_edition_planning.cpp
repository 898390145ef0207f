/*
 * Tests the printed reservation planning. PreparerEditionPlanning turns a period and its options
 * into an edition (print state, data and band handlers), Rendu lays that out into pages of named
 * places, and ecrirePdf writes the file that the poppler tools read back. The helpers build the
 * period options, collect the texts of one place name on a page, and run the colour band for one
 * row to read a cell's background. The tests cover the split into parts and columns, anonymous
 * cells, holiday, weekend and meal shading both in the layout and in the rasterised page, and the
 * mail subject, body and attachment name.
 */
#include "PlanningTest.h"

#include "editions/OutilsPdf.h"
#include "editions/Rendu.h"
#include "planning/EditionPlanning.h"

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace velorin;
using namespace velorin::test;

namespace {

// Dates are ISO texts. The end may come before the start: the first test passes 3 then 1 March and
// expects the subtitle to read from the 1st to the 3rd.
TOptionsPlanning periode(
    const char* debut, const char* fin, int parPartie, bool observations = false, bool anonyme = false)
{
    TOptionsPlanning o;
    o.DateDeb = jour(debut);
    o.DateFin = jour(fin);
    o.NbChambresParPartie = parPartie;
    o.Observations = observations;
    o.Anonyme = anonyme;
    return o;
}

// The texts of the places of that name on a page, in order.
QStringList textes(const Rendu& rendu, int page, const QString& nom)
{
    QStringList resultat;
    for (const Rendu::Element& e : rendu.pages().at(static_cast<size_t>(page)))
        if (e.place.nom == nom) resultat.append(e.texte);
    return resultat;
}

// The background chosen for a cell of a row as it prints.
QColor fond(TEditionPlanning& edition, int ligne, int colonne)
{
    // Running the CouleursPlanning band for one row fills the state's places, then FondN gives the
    // background of column N; column 0 is the day column.
    edition.gestionnaires.bandes.at("CouleursPlanning")(edition.etat, LigneEtat{&edition.donnees, ligne});
    return edition.etat.trouver(QStringLiteral("Fond%1").arg(colonne))->fond;
}

} // namespace

// Parts and columns: one part per page, the remarks column last, empty columns left blank.
TEST(EditionPlanning, PartsEachOnTheirOwnPage)
{
    // 7 rooms by 3 give three parts, the last holding only Chambre 7 and two blank titles; 4 rooms
    // with remarks fit in one part of 5 columns, Observations last; 2 rooms by 1 give two
    // one-column parts.
    const struct {
        int hebergements, parPartie;
        bool observations;
        int parties, colonnes;
        QStringList titresDernierePartie;
    } cas[] = {
        {7, 3, false, 3, 3, {"Chambre 7", "", ""}},
        {4, 10, true, 1, 5, {"Chambre 1", "Chambre 2", "Chambre 3", "Chambre 4", "Observations"}},
        {2, 1, false, 2, 1, {"Chambre 2"}},
    };
    for (const auto& k : cas) {
        SCOPED_TRACE(testing::Message() << k.hebergements << " par " << k.parPartie);
        Pension p;
        for (int i = 1; i <= k.hebergements; ++i) p.hebergement(QStringLiteral("Chambre %1").arg(i), i);
        const int client = p.contact("Dupont", "Jean");
        // One stay on 2 and 3 March for the accommodation id k.hebergements, plus a remark on the
        // 2nd, which only the Observations column shows.
        p.reservation({client, jour("2025-03-02"), jour("2025-03-03"), 3, {k.hebergements}});
        p.planning.EnregistrerRemarque(jour("2025-03-02"), u"Marché"_qs);
        auto edition = PreparerEditionPlanning(p.velorin.commun(), p.velorin.acces(), p.velorin.options(),
            periode("2025-03-03", "2025-03-01", k.parPartie, k.observations));
        ASSERT_TRUE(edition);
        EXPECT_EQ(edition->parties, k.parties);
        EXPECT_EQ(edition->colonnes, k.colonnes);
        EXPECT_EQ(edition->sousTitre, "Du 01/03/2025 au 03/03/2025");
        EXPECT_TRUE(edition->etat.paysage);
        const Rendu rendu(edition->etat, edition->donnees, edition->gestionnaires);
        ASSERT_EQ(rendu.nombrePages(), k.parties);
        QStringList titres;
        for (int c = 1; c <= k.colonnes; ++c)
            titres.append(textes(rendu, k.parties - 1, QStringLiteral("NomChambre%1").arg(c)).value(0));
        EXPECT_EQ(titres, k.titresDernierePartie);
        // The last accommodation holds the guest on the 2nd and 3rd, the day column "ddd dd".
        const int c = (k.hebergements - 1) % k.colonnes + 1;
        EXPECT_EQ(textes(rendu, k.parties - 1, QStringLiteral("Chambre%1").arg(c)),
            QStringList({"", "Dupont Jean", "Dupont Jean"}));
        EXPECT_EQ(textes(rendu, 0, "Jour"), QStringList({"sam 01", "dim 02", "lun 03"}));
        EXPECT_EQ(textes(rendu, 0, "NomMois"), QStringList({"mars 2025"}));
        if (k.observations) {
            // Column 5 is Observations in the second case; row 1 is 2 March, the day of the
            // remark.
            EXPECT_EQ(textes(rendu, 0, "Chambre5").value(1), "Marché");
        }

        // Printed: one part per page, titles and subtitle on each.
        QTemporaryDir dossier;
        const QString pdf = dossier.filePath("planning.pdf");
        ASSERT_TRUE(rendu.ecrirePdf(pdf, "Planning des réservations"));
        const QStringList pages = pagesTexte(pdf);
        ASSERT_EQ(pages.size(), k.parties);
        for (int i = 0; i < pages.size(); ++i) {
            EXPECT_TRUE(pages[i].contains("Planning des réservations"));
            EXPECT_TRUE(pages[i].contains("Du 01/03/2025 au 03/03/2025"));
            // Page i begins with room i × columns + 1: the second page of the 7-room case begins
            // with Chambre 4.
            EXPECT_TRUE(pages[i].contains(QStringLiteral("Chambre %1").arg(i * k.colonnes + 1))) << i;
        }
        // pdfinfo must report landscape A4, which matches etat.paysage above.
        EXPECT_TRUE(poppler("pdfinfo", {pdf}).contains("842 x 595 pts (A4)"));
    }
}

TEST(EditionPlanning, AnonymousCellsTellOnlyTheState)
{
    Pension p;
    const int bleue = p.hebergement("Bleue", 1);
    const int client = p.contact("Dupont", "Jean");
    // Three one-day bookings, in states 3, 2 and 0, followed by a free 4 March.
    p.reservation({client, jour("2025-03-01"), jour("2025-03-01"), 3, {bleue}});
    p.reservation({client, jour("2025-03-02"), jour("2025-03-02"), 2, {bleue}});
    p.reservation({-1, jour("2025-03-03"), jour("2025-03-03"), 0, {bleue}});
    for (const bool anonyme : {true, false}) {
        auto edition = PreparerEditionPlanning(p.velorin.commun(), p.velorin.acces(), p.velorin.options(),
            periode("2025-03-01", "2025-03-04", 1, false, anonyme));
        ASSERT_TRUE(edition);
        const Rendu rendu(edition->etat, edition->donnees, edition->gestionnaires);
        // Anonymous output replaces the guest with a state label, while the closure label is the
        // same in both modes and a free day stays blank.
        EXPECT_EQ(textes(rendu, 0, "Chambre1"),
            anonyme ? QStringList({"Réservé", "Option", "Fermée", ""})
                    : QStringList({"Dupont Jean", "Option Dupont Jean", "Fermée", ""}));
    }
}

// 14 July is a public holiday: its day column and the free cells take the holiday colour, the
// accommodation whose guest has a meal that day the meal colour; a weekend the weekend colour.
TEST(EditionPlanning, HolidayWithMealIsShaded)
{
    Pension p;
    const int bleue = p.hebergement("Bleue", 1);
    p.hebergement("Verte", 2);
    const int client = p.contact("Dupont", "Jean");
    // Rows are the days 13 to 15 July and columns are the day, Bleue and Verte; the stay covers
    // all three days, with a meal on the 14th.
    const int id = p.reservation({client, jour("2025-07-13"), jour("2025-07-15"), 3, {bleue}});
    p.repas(id, jour("2025-07-14"), 2);
    auto edition = PreparerEditionPlanning(
        p.velorin.commun(), p.velorin.acces(), p.velorin.options(), periode("2025-07-13", "2025-07-15", 2));
    ASSERT_TRUE(edition);
    const TCouleurs& c = p.commun.couleurs();
    const QColor ferie = couleurs::versQColor(c.at(7));
    const QColor weekend = couleurs::versQColor(c.at(8));
    const QColor repas = couleurs::versQColor(c.at(9));
    EXPECT_EQ(fond(*edition, 0, 0), weekend); // Sunday 13
    EXPECT_EQ(fond(*edition, 0, 2), weekend);
    // On the 14th the day column and the free Verte take the holiday colour, and Bleue the meal
    // colour; on the 15th, an ordinary day, cells stay white.
    EXPECT_EQ(fond(*edition, 1, 0), ferie);
    EXPECT_EQ(fond(*edition, 1, 1), repas);
    EXPECT_EQ(fond(*edition, 1, 2), ferie);
    EXPECT_EQ(fond(*edition, 2, 0), QColor(Qt::white));
    EXPECT_EQ(fond(*edition, 2, 2), QColor(Qt::white));

    // On paper: the page rendered by pdftoppm shows the three shades.
    edition = PreparerEditionPlanning(
        p.velorin.commun(), p.velorin.acces(), p.velorin.options(), periode("2025-07-13", "2025-07-15", 2));
    QTemporaryDir dossier;
    const QString pdf = dossier.filePath("planning.pdf");
    ASSERT_TRUE(Rendu(edition->etat, edition->donnees, edition->gestionnaires).ecrirePdf(pdf, "Planning"));
    // Only page 1, at 40 dpi, written as page-1.png.
    poppler("pdftoppm", {"-png", "-r", "40", "-f", "1", "-l", "1", pdf, dossier.filePath("page")});
    QImage image(dossier.filePath("page-1.png"));
    ASSERT_FALSE(image.isNull());
    // Counts pixels whose summed RGB gap to the colour is under 12: an offset of 3 on each channel
    // (9) counts, 4 on each (12) does not.
    const auto compte = [&image](const QColor& couleur) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor px = image.pixelColor(x, y);
                if (std::abs(px.red() - couleur.red()) + std::abs(px.green() - couleur.green())
                        + std::abs(px.blue() - couleur.blue())
                    < 12)
                    ++n;
            }
        return n;
    };
    // More than 50 pixels of each shade must survive the round trip through PDF and raster.
    EXPECT_GT(compte(ferie), 50);
    EXPECT_GT(compte(weekend), 50);
    EXPECT_GT(compte(repas), 50);
}

TEST(EditionPlanning, MailTextsAndAttachmentName)
{
    EXPECT_EQ(
        editionPlanning::objet("Du 01/03/2025 au 03/03/2025"), "Planning des réservations Du 01/03/2025 au 03/03/2025");
    EXPECT_EQ(editionPlanning::corps(), "Veuillez trouver ci-joint le planning des réservations");
    // Data folder, then Planning_, both dates as ddMMyyyy, and a .PDF extension.
    EXPECT_EQ(editionPlanning::fichierPdf("/d/Donnees", jour("2025-03-01"), jour("2025-03-15")),
        "/d/Donnees/Planning_01032025_15032025.PDF");
}
