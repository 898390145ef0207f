/*
 * Checks CalculerRepartitionPays over the March 2026 to February 2027 window. The fixture creates
 * two rooms and a small set of départements and regions. sejour gives a new guest a country, a
 * postal code and a stay of n nights with a planning state. The result has nights by country in
 * section 1, their total in section 2, French nights by region in section 3 and their total in
 * section 4, each line mirrored in Editions. Further tests cover a window with no booked night and
 * a failing query.
 */
#include "billing/FacturationTest.h"

#include "statistics/Statistiques.h"

namespace velorin::test {
namespace {

// Window March 2026 to February 2027.
class RepartitionPaysTest : public FacturationTest {
protected:
    RepartitionPaysTest()
    {
        chambreA = chambre("Bleue");
        chambreB = chambre("Verte");
        // Only these four départements exist here; Corse has no stay, so it gets no line.
        sql("INSERT INTO departements (Departement, Region) VALUES ('35', 'Bretagne'), ('75', 'Île-de-France'), "
            "('971', 'Guadeloupe'), ('20', 'Corse')");
        sql("INSERT INTO Regions (Region) VALUES ('Bretagne'), ('Île-de-France'), ('Guadeloupe'), ('Corse')");
    }

    // A booked stay of n nights from deb for a guest of that country and postal code.
    void sejour(const QString& pays, const QString& codPost, const QDate& deb, int n, int etat = 3)
    {
        const int client = hote("Client");
        sql("UPDATE Contact SET Pays = ?, CodPost = ? WHERE Identifiant = ?", {pays, codPost, client});
        // The stay's last night is deb + n - 1.
        const int id = reservation(client, deb, deb.addDays(n - 1));
        nuits(id, chambreA, deb, deb.addDays(n - 1));
        // By the test comments, state 3 is a booked night (the default) and 2 is an option; the
        // option's nights are not counted.
        sql("UPDATE Planning SET Etat = ? WHERE IdReservation = ?", {etat, id});
    }
    std::optional<TStatistique> pays() { return velorin.statistiques().CalculerRepartitionPays(QDate(2026, 3, 1)); }

    // The line of the section with that label.
    static const TLigneEdition* ligne(const TStatistique& s, int section, const QString& intitule2)
    {
        for (const TLigneEdition& l : s.lignes)
            if (l.Ident1 == section && l.Intitule2 == intitule2) return &l;
        return nullptr;
    }

    int chambreA = 0, chambreB = 0;
};

TEST_F(RepartitionPaysTest, CountriesAndFrenchRegions)
{
    sejour("France", "35000", QDate(2026, 3, 30), 3); // 2 nights in March, 1 in April
    sejour("france", "75011", QDate(2026, 5, 1), 2);
    sejour("FRANCE", "97110", QDate(2026, 5, 10), 1);
    // An empty postal code and 99999, which matches no département, are French nights with no
    // region. They land on the "(non renseigné)" line of section 3.
    sejour("France", "", QDate(2026, 6, 1), 1);
    sejour("France", "99999", QDate(2026, 6, 2), 1);
    sejour("Belgique", "1000", QDate(2027, 2, 27), 3); // 2 nights in the window
    // An empty country gives the "(non renseigné)" line of section 1.
    sejour("", "35000", QDate(2026, 7, 1), 2);
    sejour("Belgique", "1000", QDate(2026, 8, 1), 4, 2); // an option
    const auto s = pays();
    ASSERT_TRUE(s);
    EXPECT_TRUE(env.dialogues.messages.isEmpty());
    EXPECT_EQ(s->Titre, "Fréquentation par pays");
    EXPECT_EQ(s->SousTitre, "pour le mois de mars 2026 au mois de février 2027");
    EXPECT_EQ(s->Mois.first(), "03/2026");

    // Section 1: "(non renseigné)" first, France in any case on one line.
    ASSERT_FALSE(s->lignes.isEmpty());
    EXPECT_EQ(s->lignes.first().Intitule2, "(non renseigné)");
    // Ident2 -1 places the unknown country before every other line.
    EXPECT_EQ(s->lignes.first().Ident2, -1);
    const TLigneEdition* france = ligne(*s, 1, "France");
    ASSERT_NE(france, nullptr);
    EXPECT_EQ(france->Intitule1, "Répartition par pays en nombre de nuitées");
    // France: 2 nights in March, 1 in April, 3 in May (2 + 1) and 2 in June, so 8 in column 13,
    // the total.
    EXPECT_EQ(france->valeur(1), 2);
    EXPECT_EQ(france->valeur(2), 1);
    EXPECT_EQ(france->valeur(3), 3);
    EXPECT_EQ(france->valeur(4), 2);
    EXPECT_EQ(france->valeur(13), 8);
    // The three spellings of France are merged into the single line "France".
    EXPECT_EQ(ligne(*s, 1, "france"), nullptr);
    // Column 12 is February 2027: the nights of 27 and 28 February count, and 1 March 2027 is
    // outside the window.
    EXPECT_EQ(ligne(*s, 1, "Belgique")->valeur(12), 2);
    EXPECT_EQ(ligne(*s, 1, "(non renseigné)")->valeur(5), 2);
    const TLigneEdition* total = s->ligne(2, 1);
    ASSERT_NE(total, nullptr);
    EXPECT_EQ(total->Intitule1, "Total de la fréquentation");
    EXPECT_EQ(total->Intitule2, "Total des nuits occupées");
    // 8 French + 2 Belgian + 2 with no country = 12; the Belgian option adds nothing.
    EXPECT_EQ(total->valeur(13), 12);

    // Section 3: the French guests by region; 35000 is Brittany, 97110 Guadeloupe.
    EXPECT_EQ(ligne(*s, 3, "Bretagne")->valeur(13), 3);
    EXPECT_EQ(ligne(*s, 3, "Île-de-France")->valeur(3), 2);
    EXPECT_EQ(ligne(*s, 3, "Guadeloupe")->valeur(3), 1);
    EXPECT_EQ(ligne(*s, 3, "(non renseigné)")->valeur(4), 2);
    EXPECT_EQ(ligne(*s, 3, "Corse"), nullptr);
    EXPECT_EQ(ligne(*s, 3, "Bretagne")->Intitule1, "Détail par région, en nombre de nuitées");
    const TLigneEdition* francais = s->ligne(4, 1);
    ASSERT_NE(francais, nullptr);
    EXPECT_EQ(francais->Intitule1, "Total de la fréquentation française");
    // The French total matches France's line in section 1.
    EXPECT_EQ(francais->valeur(13), 8);
    EXPECT_EQ(valeur("SELECT COUNT(*) FROM Editions").toInt(), s->lignes.size());
}

TEST_F(RepartitionPaysTest, NoBookedNightGivesTheTwoTotals)
{
    // This stay falls before the window, so only the two total lines remain, at zero.
    sejour("France", "35000", QDate(2026, 2, 1), 3);
    const auto s = pays();
    ASSERT_TRUE(s);
    ASSERT_EQ(s->lignes.size(), 2);
    EXPECT_EQ(s->lignes.at(0).Ident1, 2);
    EXPECT_EQ(s->lignes.at(1).Ident1, 4);
    EXPECT_EQ(s->lignes.at(0).valeur(13), 0);
    EXPECT_EQ(s->lignes.at(1).valeur(13), 0);
}

TEST_F(RepartitionPaysTest, FailureIsTracedAndShown)
{
    // Without this table the calculation fails: it returns nothing and shows one message.
    sql("DROP TABLE departements");
    EXPECT_FALSE(pays());
    ASSERT_EQ(env.dialogues.messages.size(), 1);
    EXPECT_TRUE(
        env.dialogues.messages.first().texte.startsWith("Erreur pendant le calcul de la répartition par pays : "));
}

} // namespace
} // namespace velorin::test
