/*
 * Tests of LignesSejour, which writes a stay's extra lines: services in PrestCompl and meals in
 * Repas. Each test builds articles with the fixture's helpers, drives LignesSejour to add, save,
 * filter or delete lines, then reads the tables back with SQL to check quantities, the split of
 * each price by tax rate, and totals. Lines written under reservation -1 are temporary:
 * SupprimerRepasTemporaires drops them, and saving a reservation attaches them to it. The menu
 * tests check that TypeMenu keeps a single row, even when two screens save it.
 */
#include "GiteTest.h"

#include "reservations/LignesSejour.h"
#include "reservations/Reservations.h"

using namespace velorin;
using namespace velorin::test;

namespace {

// lignesSejour() forwards to velorin's LignesSejour, the object every test below drives.
class LignesSejourTest : public GiteTest {
protected:
    LignesSejour& lignesSejour() { return velorin.lignesSejour(); }
};

} // namespace

TEST_F(LignesSejourTest, QuantiteDUnePrestationSelonPersonnesEtNuits)
{
    // Each case gives the article's two flags (per night, per person), the party, the stay and the
    // quantity expected. With 2 persons and 3 nights, both flags give 2 × 3 = 6, nights only gives
    // 3, persons only gives 2, and neither gives 1. Per person with 0 persons gives 0.
    struct Cas {
        bool propNuits, propPers;
        int personnes, nuits;
        int attendu;
    };
    int n = 0;
    for (const Cas& cas : {Cas{true, true, 2, 3, 6}, Cas{false, false, 2, 3, 1}, Cas{true, false, 2, 3, 3},
             Cas{false, true, 2, 3, 2}, Cas{false, true, 0, 3, 0}}) {
        // The counter gives each case its own article, named Service 1 to Service 5 and priced 8.
        const int item = article(
            TypePrestation::Prestation, QStringLiteral("Service %1").arg(++n), 8, cas.propNuits, cas.propPers);
        // In the arguments the end day comes before the start day, as the stored DateDeb and
        // DateFin of the next test show; -1 leaves the line without a reservation.
        const int id = lignesSejour().AjouterPrestation(item, -1, juillet(3), juillet(1), cas.personnes, cas.nuits);
        EXPECT_EQ(valeur("SELECT Qte FROM PrestCompl WHERE Identifiant = ?", {id}), cas.attendu)
            << cas.propNuits << cas.propPers << " " << cas.personnes << " " << cas.nuits;
    }
}

TEST_F(LignesSejourTest, UnePrestationCopieLArticleEtSonPrix)
{
    const int velo = article(TypePrestation::Prestation, "Location vélo", 15, true, false, false, true);
    const int id = lignesSejour().AjouterPrestation(velo, 12, juillet(3), juillet(1), 2, 3);
    // The line copies the article's name, type and rates, and splits the gross unit price of 15 at
    // 10 %: net 15 / 1.10 = 13.636, kept as 13.64, and tax the remaining 1.36. Counted per night
    // only, 2 persons over 3 nights give Qte 3, so PrixTot is 3 × 15 = 45.
    EXPECT_EQ(lignes("SELECT IdReservation, IdPrest, Nom, TypePrest, Qte, Offert, DateDeb, DateFin, Taux1, Taux2, "
                     "HT1, TVA1, TTC1, HT2, TVA2, TTC2, PrixUnit, PrixTot FROM PrestCompl WHERE Identifiant = ?",
                  {id}),
        (QList<QVariantList>{{12, velo, "Location vélo", 1, 3, 1, "2026-07-01", "2026-07-03", 10.0, 20.0, 13.64, 1.36,
            15.0, 0.0, 0.0, 0.0, 15.0, 45.0}}));
}

TEST_F(LignesSejourTest, UnePrestationNonSoumiseATVA)
{
    const int visite = article(TypePrestation::Prestation, "Visite guidée", 30, false, false, true);
    const int id = lignesSejour().AjouterPrestation(visite, -1, juillet(1), juillet(1), 1, 1);
    // Without tax both rates are 0, the whole 30 sits in HT1 and TTC1, and TVA1 is 0.
    EXPECT_EQ(lignes("SELECT Taux1, Taux2, HT1, TVA1, TTC1, PrixUnit FROM PrestCompl WHERE Identifiant = ?", {id}),
        (QList<QVariantList>{{0.0, 0.0, 30.0, 0.0, 30.0, 30.0}}));
}

TEST_F(LignesSejourTest, UnArticleInconnuNAjouteRien)
{
    // An article id with no row makes both adders throw Erreur, and the counts below show that
    // neither wrote a row.
    EXPECT_THROW(lignesSejour().AjouterPrestation(99, -1, juillet(1), juillet(1), 1, 1), Erreur);
    EXPECT_THROW(lignesSejour().AjouterRepas(99, -1, juillet(1), 2), Erreur);
    EXPECT_EQ(valeur("SELECT COUNT(*) FROM PrestCompl"), 0);
    EXPECT_EQ(valeur("SELECT COUNT(*) FROM Repas"), 0);
}

TEST_F(LignesSejourTest, UnRepasAuPrixDeLArticle)
{
    const int diner = article(TypePrestation::Repas, "Dîner", 20);
    // The arguments are the article, reservation 4, the day and the number of covers.
    const int id = lignesSejour().AjouterRepas(diner, 4, juillet(2), 3);
    // The cover price of 20 splits at 10 % into 20 / 1.10 = 18.18 net and 1.82 tax; three covers
    // make PrixTot 60.
    EXPECT_EQ(lignes("SELECT IdReservation, IdPrest, Jour, Nombre, Taux1, HT1, TVA1, TTC1, PrixUnit, PrixTot "
                     "FROM Repas WHERE Identifiant = ?",
                  {id}),
        (QList<QVariantList>{{4, diner, "2026-07-02", 3, 10.0, 18.18, 1.82, 20.0, 20.0, 60.0}}));
    // FiltrerRepas returns the reservation's meal records with the article's name available as
    // Nom.
    const QList<QSqlRecord> affiches = lignesSejour().FiltrerRepas(4);
    ASSERT_EQ(affiches.size(), 1);
    EXPECT_EQ(affiches.first().value("Nom"), "Dîner") << "the item's name, for display";
}

TEST_F(LignesSejourTest, UnPrixDeRepasSaisiSansSesPartiesPrendCellesDeLArticle)
{
    const int diner = article(TypePrestation::Repas, "Dîner", 20); // 18.18 + 1.82 at 10 %
    // The record is filled as a grid row would be, with only the price typed and no HT, TVA or TTC
    // parts, so the save must derive them from the article.
    QSqlRecord ligne = base().enregistrementVide("Repas");
    ligne.setValue("IdReservation", 4);
    ligne.setValue("IdPrest", diner);
    ligne.setValue("Jour", "2026-07-02");
    ligne.setValue("Nombre", 2);
    ligne.setValue("PrixUnit", 25.0);
    lignesSejour().EnregistrerLigneRepas(ligne);
    // Ratio 1.25, each part rounded on its own from its exact product: 18.18 × 1.25 lies below
    // 22.725, 1.82 × 1.25 above 2.275, and the parts still make 25.00.
    EXPECT_EQ(lignes("SELECT HT1, TVA1, TTC1, HT2, PrixUnit, PrixTot FROM Repas"),
        (QList<QVariantList>{{22.72, 2.28, 25.0, 0.0, 25.0, 50.0}}));

    // Typed again in the grid: the parts are kept, the total follows.
    ligne.setValue("Nombre", 4);
    // Static, and it works on the record only: it multiplies the typed price by the covers, 25 × 4
    // = 100, and writes nothing to the database.
    LignesSejour::RepasPrixUnitChange(ligne);
    EXPECT_EQ(ligne.value("PrixTot").toDouble(), 100.0);
    // The first save put the row's Identifiant into ligne, so this save updates that row: there is
    // still one row, the parts stay at 22.72, and only Nombre and PrixTot change.
    lignesSejour().EnregistrerLigneRepas(ligne);
    EXPECT_EQ(lignes("SELECT COUNT(*), MAX(Nombre), MAX(PrixTot), MAX(HT1) FROM Repas"),
        (QList<QVariantList>{{1, 4, 100.0, 22.72}}));
}

// Scaled one by one, the parts of a typed price used to miss a cent (4.54 + 0.45 for 5.00):
// each rate keeps TVA = TTC - HT and the gross parts make the cover price.
TEST_F(LignesSejourTest, UnPrixDeRepasSaisiGardeSesPartiesAuCentime)
{
    const int repasA30 = article(TypePrestation::Repas, "Repas à 30", 30); // 27.27 + 2.73
    const int repasA45 = article(TypePrestation::Repas, "Repas à 45", 45); // 40.91 + 4.09
    // 10.00 at 10 % and 6.64 at 20 %.
    sql("INSERT INTO Prestation (Identifiant, TypePrest, Nom, TarifSimple, Prix, SansTVA, NumOrdre, HT1, HT2, Taux1, "
        "Taux2, TVA1, TVA2, TTC1, TTC2) VALUES (90, 2, 'Repas à deux taux', 1, 16.64, 0, 90, 9.09, 5.53, 10, 20, 0.91, "
        "1.11, 10, 6.64)");
    // Single-rate case at 30 for 5.00: the net part is 27.27 / 6 = 4.545, kept as 4.54, and the
    // tax is 5.00 − 4.54 = 0.46.
    struct Cas {
        int article;
        double prix;
        QVariantList attendu; // HT1, TVA1, TTC1, HT2, TVA2, TTC2
    };
    // Two-rate case: 5.20 / 16.64 = 0.3125. TTC1 is 10 × 0.3125 = 3.125, kept as 3.13, and TTC2 is
    // 2.07, so the two make 5.20. The net parts are 9.09 × 0.3125 → 2.84 and 5.53 × 0.3125 → 1.73,
    // and the taxes are 3.13 − 2.84 = 0.29 and 2.07 − 1.73 = 0.34.
    const Cas lesCas[] = {
        {repasA30, 5.0, {4.54, 0.46, 5.0, 0.0, 0.0, 0.0}},
        {repasA45, 22.5, {20.45, 2.05, 22.5, 0.0, 0.0, 0.0}},
        {90, 5.2, {2.84, 0.29, 3.13, 1.73, 0.34, 2.07}},
    };
    for (const Cas& cas : lesCas) {
        QSqlRecord ligne = base().enregistrementVide("Repas");
        ligne.setValue("IdReservation", 4);
        ligne.setValue("IdPrest", cas.article);
        ligne.setValue("Jour", "2026-07-02");
        ligne.setValue("Nombre", 1);
        ligne.setValue("PrixUnit", cas.prix);
        // Each case saves a fresh record as a new row, read back by the Identifiant the save put
        // into it.
        lignesSejour().EnregistrerLigneRepas(ligne);
        EXPECT_EQ(lignes("SELECT HT1, TVA1, TTC1, HT2, TVA2, TTC2 FROM Repas WHERE Identifiant = ?",
                      {ligne.value("Identifiant")}),
            QList<QVariantList>{cas.attendu})
            << cas.prix;
    }
}

TEST_F(LignesSejourTest, ReglesDesLignesALaSaisie)
{
    QSqlRecord prestation = base().enregistrementVide("PrestCompl");
    // On an empty record this hook sets Qte, PrixUnit and PrixTot to 0.
    LignesSejour::PrestComplBeforePost(prestation);
    EXPECT_EQ(prestation.value("Qte").toInt(), 0);
    EXPECT_EQ(prestation.value("PrixUnit").toDouble(), 0.0);
    EXPECT_EQ(prestation.value("PrixTot").toDouble(), 0.0);
    prestation.setValue("Qte", 3);
    prestation.setValue("PrixUnit", 33.333);
    LignesSejour::PrixQteChange(prestation);
    // PrixQteChange keeps the full product, 3 × 33.333 = 99.999, without rounding to the cent.
    EXPECT_DOUBLE_EQ(prestation.value("PrixTot").toDouble(), 3 * 33.333) << "not rounded";

    QSqlRecord repas = base().enregistrementVide("Repas");
    repas.setValue("PrixUnit", 12.0);
    LignesSejour::RepasPrixUnitChange(repas);
    EXPECT_TRUE(repas.isNull("PrixTot")) << "no number of covers yet";
    repas.setValue("Nombre", 2);
    LignesSejour::RepasPrixUnitChange(repas);
    EXPECT_EQ(repas.value("PrixTot").toDouble(), 24.0);
}

TEST_F(LignesSejourTest, RepasDeDemiPension)
{
    const int diner = article(TypePrestation::Repas, "Dîner", 20);
    const int demiPension = article(TypePrestation::DemiPension, "Demi-pension", 0);
    lignesSejour().AjouterRepas(diner, 7, juillet(1), 2);
    lignesSejour().AjouterRepas(demiPension, 8, juillet(1), 2); // another reservation's

    // The arguments are the reservation, the number of covers, the last day and the first day; one
    // half-board meal is written for each day, first to last inclusive.
    lignesSejour().CreerRepasDemiPension(7, 3, juillet(2), juillet(1)); // replaced below
    lignesSejour().CreerRepasDemiPension(7, 2, juillet(3), juillet(1));
    // The second call replaced the first call's meals for reservation 7, leaving three rows rather
    // than five: one per day, each of 2 covers at the article's price of 0.
    EXPECT_EQ(lignes("SELECT Jour, Nombre, PrixUnit, PrixTot FROM Repas WHERE IdReservation = 7 AND IdPrest = ? "
                     "ORDER BY Jour",
                  {demiPension}),
        (QList<QVariantList>{{"2026-07-01", 2, 0.0, 0.0}, {"2026-07-02", 2, 0.0, 0.0}, {"2026-07-03", 2, 0.0, 0.0}}));

    // Only reservation 7's half-board meals are removed; its dinner stays, and so does reservation
    // 8's half-board meal.
    lignesSejour().SupprimerRepasDemiPension(7);
    EXPECT_EQ(lignes("SELECT IdReservation, IdPrest FROM Repas ORDER BY IdReservation"),
        (QList<QVariantList>{{7, diner}, {8, demiPension}}));
}

TEST_F(LignesSejourTest, SansArticleDeDemiPensionRienNEstCree)
{
    article(TypePrestation::Repas, "Dîner", 20);
    lignesSejour().CreerRepasDemiPension(7, 2, juillet(3), juillet(1));
    EXPECT_EQ(valeur("SELECT COUNT(*) FROM Repas"), 0);
    // With no article of type DemiPension, articleDemiPension() answers -1 and the creation writes
    // nothing.
    EXPECT_EQ(lignesSejour().articleDemiPension(), -1);
}

TEST_F(LignesSejourTest, LesLignesTemporairesSontOubliees)
{
    const int diner = article(TypePrestation::Repas, "Dîner", 20);
    const int velo = article(TypePrestation::Prestation, "Vélo", 15);
    lignesSejour().AjouterRepas(diner, -1, juillet(1), 2);
    lignesSejour().AjouterPrestation(velo, -1, juillet(1), juillet(1), 1, 1);
    const int garde = lignesSejour().AjouterRepas(diner, 3, juillet(1), 2);
    const int gardee = lignesSejour().AjouterPrestation(velo, 3, juillet(1), juillet(1), 1, 1);
    // Rows under reservation -1 are the temporary ones; this removes them from both Repas and
    // PrestCompl and keeps those of reservation 3.
    lignesSejour().SupprimerRepasTemporaires();
    EXPECT_EQ(lignes("SELECT Identifiant FROM Repas"), (QList<QVariantList>{{garde}}));
    EXPECT_EQ(lignes("SELECT Identifiant FROM PrestCompl"), (QList<QVariantList>{{gardee}}));
}

TEST_F(LignesSejourTest, LignesSaisiesPuisRattacheesALaReservation)
{
    const int chambreBleue = chambre("Chambre bleue");
    const int diner = article(TypePrestation::Repas, "Dîner", 20);
    const int demiPension = article(TypePrestation::DemiPension, "Demi-pension", 0);
    const int velo = article(TypePrestation::Prestation, "Vélo", 15, true);
    const int idHote = hote("Dupont", "Jean");

    // These lines are entered before the reservation exists, so they go under reservation -1.
    lignesSejour().AjouterPrestation(velo, -1, juillet(3), juillet(1), 2, 3);
    lignesSejour().AjouterRepas(diner, -1, juillet(2), 2);
    lignesSejour().CreerRepasDemiPension(-1, 2, juillet(3), juillet(1));

    TReservation r;
    r.IdContact = idHote;
    r.DateDeb = juillet(1);
    r.DateFin = juillet(3);
    r.Etat = EtatReservation::Option;
    r.hebergements.append({chambreBleue, -1, {90.91, 0, 9.09, 0, 100, 0, 0}, 100});
    // Saving the reservation moves every -1 line to its new Identifiant, leaving none under -1.
    // That gives four meals: the dinner and three half-board days.
    ASSERT_TRUE(velorin.reservations().EnregistrerReservation(r));
    EXPECT_EQ(lignesSejour().FiltrerPrestations(r.Identifiant, TypePrestation::Prestation).size(), 1);
    EXPECT_EQ(lignesSejour().FiltrerRepas(r.Identifiant).size(), 4);
    EXPECT_EQ(valeur("SELECT COUNT(*) FROM Repas WHERE IdReservation = -1"), 0);

    const TReservation lu = velorin.reservations().ChargerReservation(r.Identifiant);
    EXPECT_EQ(lu.repas.size(), 4);
    EXPECT_EQ(lu.repas.first().IdPrest, demiPension);
    // Sorted by day, the first night's half-board meal leads, and the dinner of the second day
    // comes before that day's half-board meal.
    EXPECT_EQ(lu.repas.at(1).IdPrest, diner) << "by day";
}

TEST_F(LignesSejourTest, StructureDesMenus)
{
    // On an empty TypeMenu the structure comes back marked nouveau with every Visible false, and
    // reading it writes no row.
    TMenus menus = lignesSejour().OuvrirMenus();
    EXPECT_TRUE(menus.nouveau);
    EXPECT_EQ(menus.Visible, (std::array<bool, 10>{}));
    EXPECT_EQ(valeur("SELECT COUNT(*) FROM TypeMenu"), 0) << "stored by ValiderMenus only";
    menus.Libelle[0] = "Entrée";
    menus.Visible[0] = true;
    lignesSejour().ValiderMenus(menus);
    TMenus relu = lignesSejour().OuvrirMenus();
    EXPECT_FALSE(relu.nouveau);
    // Read back after the save, it equals the saved one field for field and is no longer nouveau.
    EXPECT_EQ(relu, menus);
    relu.Libelle[1] = "Plat";
    lignesSejour().ValiderMenus(relu);
    // The second save updates the single row; Visible2 stays 0 because only the label was given.
    EXPECT_EQ(lignes("SELECT Libelle1, Visible1, Libelle2, Visible2 FROM TypeMenu"),
        (QList<QVariantList>{{"Entrée", 1, "Plat", 0}}));
}

TEST_F(LignesSejourTest, LaStructureDesMenusResteUneSeuleLigne)
{
    // Two workstations open the screen before either saves: the second save replaces the
    // first rather than adding a second row.
    TMenus premier = lignesSejour().OuvrirMenus();
    TMenus second = lignesSejour().OuvrirMenus();
    ASSERT_TRUE(premier.nouveau && second.nouveau);
    premier.Libelle[0] = "Entrée";
    lignesSejour().ValiderMenus(premier);
    second.Libelle[0] = "Soupe";
    lignesSejour().ValiderMenus(second);
    EXPECT_EQ(
        lignes("SELECT Identifiant, Libelle1 FROM TypeMenu"), (QList<QVariantList>{{premier.Identifiant, "Soupe"}}));
    // ValiderMenus put the row identifier written for premier into second, though second was
    // opened as new, so second's later saves target that row.
    EXPECT_EQ(second.Identifiant, premier.Identifiant);

    // The row removed meanwhile: the save writes it again.
    sql("DELETE FROM TypeMenu");
    second.Libelle[1] = "Plat";
    // With the row gone, this save inserts it again, carrying all of second's labels.
    lignesSejour().ValiderMenus(second);
    EXPECT_EQ(lignes("SELECT Libelle1, Libelle2 FROM TypeMenu"), (QList<QVariantList>{{"Soupe", "Plat"}}));
}
