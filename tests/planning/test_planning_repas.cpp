/*
 * Checks the meal planning against the test guest house's database. The checks cover loading a
 * month of menus, saving dishes and titles, listing dishes and their occurrences, and building the
 * printout. The PlanRepas fixture adds a PlanningRepas on the same common module that the Pension
 * helpers fill. Reservations and meals inserted through those helpers therefore show up in the
 * meal counts. Results are checked both through the class and through direct SQL on the PlanRep
 * table.
 */
#include "PlanningTest.h"

#include "editions/OutilsPdf.h"
#include "editions/Rendu.h"
#include "planning/PlanningRepas.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace velorin;
using namespace velorin::test;

namespace {

// The menus member is built after the Pension base, so velorin.commun() already exists when
// PlanningRepas takes it.
struct PlanRepas : Pension {
    PlanningRepas menus{velorin.commun()};
};

TEST(PlanningRepas, TitlesCreatedOnceAndRenamedAlone)
{
    PlanRepas p;
    // The table starts empty, and loading a month is what creates the titles row.
    EXPECT_EQ(p.valeur("SELECT COUNT(*) FROM PlanRep").toInt(), 0);
    TMoisMenu mois{};
    // In the TMoisMenu, index 0 holds the column titles, which default to "Plat 1" to "Plat 10".
    // Index 1 onward holds the days from the given date, so index 45 is 1 March plus 44 days, 14
    // April.
    p.menus.ChargerMenuMois(mois, jour("2025-03-01"));
    EXPECT_EQ(mois[0].Plats[0], "Plat 1");
    EXPECT_EQ(mois[0].Plats[9], "Plat 10");
    // The titles row is stored under the date 1899-12-29, not under a real day.
    EXPECT_EQ(p.valeur("SELECT Jour FROM PlanRep").toString(), "1899-12-29");
    EXPECT_EQ(mois[1].Jour, jour("2025-03-01"));
    EXPECT_EQ(mois[45].Jour, jour("2025-04-14"));

    // The column number is 1-based: n = 1 fills Plats[0].
    p.menus.EnregistrerPlat("Soupe", 1, jour("2025-03-02"));
    // An invalid date renames the title of the column instead of writing a day.
    p.menus.EnregistrerPlat("Entrée", 1, QDate());
    p.menus.ChargerMenuMois(mois, jour("2025-03-01"));
    EXPECT_EQ(mois[0].Plats[0], "Entrée");
    EXPECT_EQ(mois[2].Plats[0], "Soupe");
    // The rename reused the titles row, so there are only two rows: titles and 2 March.
    EXPECT_EQ(p.valeur("SELECT COUNT(*) FROM PlanRep").toInt(), 2);
}

// Meals of the day whatever the kind, dishes by day, a dish with quotes counted as typed.
TEST(PlanningRepas, DaysDishesAndOccurrences)
{
    PlanRepas p;
    const int chambre = p.hebergement("Bleue", 1);
    const int id = p.reservation({p.contact("Dupont", "Jean"), jour("2025-03-01"), jour("2025-03-05"), 3, {chambre}});
    p.repas(id, jour("2025-03-02"), 2);
    // Two meal records on 2 March, 2 and 1, are summed into NbRepas 3 for that day.
    p.repas(id, jour("2025-03-02"), 1);
    const QString guillemets = QStringLiteral("Tarte \"maison\" d'Anne");
    const struct {
        const char* jour;
        int n;
        QString plat;
    } plats[] = {{"2025-03-02", 1, guillemets}, {"2025-03-09", 1, guillemets}, {"2025-03-05", 1, "Soupe"},
        {"2025-03-03", 2, "soupe"}, {"2025-03-04", 1, "SOUPE"}, {"2025-03-06", 10, "Café"}};
    for (const auto& d : plats) p.menus.EnregistrerPlat(d.plat, d.n, jour(d.jour));

    TMoisMenu mois{};
    p.menus.ChargerMenuMois(mois, jour("2025-03-01"));
    EXPECT_EQ(mois[2].NbRepas, 3);
    EXPECT_EQ(mois[1].NbRepas, 0);
    EXPECT_EQ(mois[2].Plats[0], guillemets);
    // Column 10 lands in Plats[9].
    EXPECT_EQ(mois[6].Plats[9], "Café");
    // Index 7 is 7 March, which has no saved dish, so it is empty rather than missing.
    EXPECT_EQ(mois[7].Plats[0], "");

    QStringList liste = p.menus.ListePlats(1);
    // Column 1 holds the quoted dish twice and "Soupe"/"SOUPE". Two entries with a single soupe
    // show that duplicates collapse and letter case does not count.
    EXPECT_EQ(liste.size(), 2);
    EXPECT_TRUE(liste.contains(guillemets));
    EXPECT_EQ(liste.filter("soupe", Qt::CaseInsensitive).size(), 1);
    EXPECT_EQ(p.menus.ListePlats(2), QStringList({"soupe"}));

    const struct {
        int n;
        QString plat;
        QDate premier, dernier;
        int nombre;
    } occurrences[] = {{1, guillemets, jour("2025-03-02"), jour("2025-03-09"), 2},
        {1, "Soupe", jour("2025-03-05"), jour("2025-03-05"), 1}, {1, "Plat 1", QDate(), QDate(), 0},
        {3, "Soupe", QDate(), QDate(), 0}, {1, "x\" OR \"1\"=\"1", QDate(), QDate(), 0}};
    // A title ("Plat 1"), a dish in another column and a quoted text shaped like a condition all
    // give no dates and a count of 0.
    for (const auto& o : occurrences) {
        SCOPED_TRACE(o.plat.toStdString());
        const TOccurrencesPlat r = p.menus.OccurrencesPlat(o.n, o.plat);
        EXPECT_EQ(r.premier, o.premier);
        EXPECT_EQ(r.dernier, o.dernier);
        EXPECT_EQ(r.nombre, o.nombre);
    }
    // Each of the 10 columns ends with a newline, so column 10 comes after nine empty lines.
    EXPECT_EQ(p.menus.PlatsDuJour(jour("2025-03-06")), QString(9, QLatin1Char('\n')) + "Café\n");
    EXPECT_EQ(p.menus.PlatsDuJour(jour("2025-03-07")), "");
    // Within the 50 stored characters.
    EXPECT_THROW(p.menus.EnregistrerPlat(QString(51, 'x'), 1, jour("2025-03-07")), std::exception);
    // The failed save left nothing for that day.
    EXPECT_EQ(p.menus.PlatsDuJour(jour("2025-03-07")), "");
}

// The printout: every day of the period gets its row and its count; the saved columns give
// the layout, portrait up to 7 columns; before any saved layout, the screen's default columns.
TEST(PlanningRepas, PrintoutOfAPeriod)
{
    PlanRepas p;
    const int chambre = p.hebergement("Bleue", 1);
    const int id = p.reservation({p.contact("Dupont", "Jean"), jour("2025-03-01"), jour("2025-03-05"), 3, {chambre}});
    p.repas(id, jour("2025-03-02"), 4);
    p.menus.EnregistrerPlat("Soupe à l'oignon", 1, jour("2025-03-02"));
    p.menus.EnregistrerPlat("Entrée", 1, QDate());

    const struct {
        int plats;
        bool enregistre;
        bool paysage;
        int colonnes;
    } cas[] = {{10, true, true, 12}, {5, true, false, 7}, {0, false, true, 12}};
    for (const auto& c : cas) {
        SCOPED_TRACE(c.plats);
        const QList<TColonneGrille> colonnes
            = c.enregistre ? PlanningRepas::colonnesParDefaut(c.plats) : QList<TColonneGrille>();
        PlanningRepas::Edition e = p.menus.PreparerPlanningRepas(jour("2025-03-01"), jour("2025-03-03"), colonnes);
        EXPECT_EQ(e.etat.paysage, c.paysage);
        // The period runs from 1 to 3 March inclusive, so there are three rows, including days
        // without meals.
        EXPECT_EQ(e.donnees.lignes.size(), 3u);
        const Rendu rendu(e.etat, e.donnees);
        const QStringList textes = rendu.textes(0);
        EXPECT_TRUE(textes.contains("Planning des repas"));
        EXPECT_TRUE(textes.contains("Du 01/03/2025 au 03/03/2025"));
        EXPECT_TRUE(textes.contains("Entrée"));
        EXPECT_TRUE(textes.contains("Soupe à l'oignon"));
        EXPECT_TRUE(textes.contains("Nbre Rep"));
        EXPECT_TRUE(textes.contains("02/03/2025"));
        // Three columns carry no "Plat N" heading, one being the renamed "Entrée". For example, 12
        // columns leave 9 headings, "Plat 2" to "Plat 10".
        EXPECT_EQ(textes.filter(QRegularExpression("^Plat \\d+$")).size(), c.colonnes - 3);
    }
    // Preparing the printout writes a PlanRep row for every day of the period. NbRep is 4 from the
    // meals on 2 March and 0 where there are none.
    EXPECT_EQ(p.valeur("SELECT COUNT(*) FROM PlanRep WHERE Jour >= '2025-03-01'").toInt(), 3);
    EXPECT_EQ(p.valeur("SELECT NbRep FROM PlanRep WHERE Jour = '2025-03-02'").toInt(), 4);
    EXPECT_EQ(p.valeur("SELECT NbRep FROM PlanRep WHERE Jour = '2025-03-03'").toInt(), 0);

    PlanningRepas::Edition e = p.menus.PreparerPlanningRepas(jour("2025-03-01"), jour("2025-03-03"), {});
    QTemporaryDir dossier;
    const QString pdf = dossier.filePath("repas.pdf");
    ASSERT_TRUE(Rendu(e.etat, e.donnees).ecrirePdf(pdf, "Planning des repas"));
    const QString page = pagesTexte(pdf).value(0);
    EXPECT_TRUE(page.contains("Soupe à l'oignon")) << page.toStdString();
    // In the PDF's text, the row reads as date, count and dish in that order.
    EXPECT_TRUE(QRegularExpression("02/03/2025 +4 +Soupe").match(page).hasMatch()) << page.toStdString();
}

} // namespace
