/*
 * Checks CalculerBilanActivite against hand counts on a fixed set of stays, meals, a service and
 * ledger entries, over twelve months starting November 2025. Each result line is keyed by (Ident1,
 * Ident2), and cles lists the keys in result order. The tests cover the previous-year and
 * closed-night switches, the turnover modes set through options, a window without services, 29
 * February falling in the previous window, and a failure that leaves Editions untouched.
 * FenetreStatistique's mapping of a day to a column is checked on its own, as are
 * TableauStatistique's helpers for lines, totals, running sums and differences.
 */
#include "StatistiquesTest.h"

#include <map>

namespace velorin::test {
namespace {

// Running sums, as a running line holds them.
std::array<double, 13> cumules(const Colonnes& colonnes)
{
    // Only indices 0 to 11, the months, are summed; index 12 keeps the value valeurs gave it. For
    // example, {{1, 1}, {2, 4}} gives 1, 5, 5, … 5 for the months.
    std::array<double, 13> v = valeurs(colonnes);
    for (size_t i = 1; i < 12; ++i) v[i] += v[i - 1];
    return v;
}

QList<std::pair<int, int>> cles(const TStatistique& s)
{
    QList<std::pair<int, int>> resultat;
    // Kept in result order, so comparing two lists checks both which lines exist and their order.
    for (const TLigneEdition& l : s.lignes) resultat.append({l.Ident1, l.Ident2});
    return resultat;
}

// Window November 2025 to October 2026 (column 1 November, 3 January, 5 March, 6 April).
// Rooms Bleue (1) and Verte (2) count in the occupancy rate, Grange (3) does not.
class BilanActiviteTest : public StatistiquesTest {
protected:
    BilanActiviteTest()
    {
        bleue = chambre("Bleue");
        verte = chambre("Verte");
        grange = chambre("Grange");
        diner = article(2, "Dîner", 20);
        demiPension = article(3, "Inclus 1/2 P", 0);
        piqueNique = article(2, "Pique-nique", 8);
        velo = article(1, "Vélo", 12.5);
        // Only Bleue and Verte count in the occupancy rate.
        sql("UPDATE Prestation SET DansPourcent = CASE WHEN Identifiant IN (?, ?) THEN 1 ELSE 0 END", {bleue, verte});
        const int client = hote("Martin");

        // Across a month end, with a commission.
        sejour(client, 3, 2, 300, 30, QDate(2025, 11, 30), QDate(2025, 12, 2), {bleue});
        // Across the year end, with meals and a service at 12.50 counted at its last night.
        const int r2 = sejour(client, 3, 2, 240, 0, QDate(2025, 12, 30), QDate(2026, 1, 1), {verte});
        repas(r2, diner, QDate(2025, 12, 31), 2, 20);
        repas(r2, demiPension, QDate(2026, 1, 1), 2, 0);
        service(r2, velo, "Vélo", 1, 12.5);
        // An option: neither nights nor, with CAAvecRes, turnover.
        sejour(client, 2, 1, 150, 0, QDate(2026, 2, 10), QDate(2026, 2, 11), {bleue});
        // Two rooms for 4 persons, and the room outside the rate for 3, on the same night.
        sejour(client, 3, 4, 200, 0, QDate(2026, 3, 14), QDate(2026, 3, 14), {bleue, verte});
        sejour(client, 3, 3, 90, 0, QDate(2026, 3, 14), QDate(2026, 3, 14), {grange});
        // Verte closed ten nights of April.
        sejour(-1, 0, 0, 0, 0, QDate(2026, 4, 1), QDate(2026, 4, 10), {verte});
        // The previous year.
        sejour(client, 3, 2, 180, 0, QDate(2024, 11, 5), QDate(2024, 11, 6), {verte});

        // A first argument of 1 is a receipt and 0 an expense, as the ledger lines below expect:
        // the 50 on 20 January shows as an expense.
        ecriture(1, QDate(2025, 11, 15), 100);
        ecriture(1, QDate(2026, 1, 2), 200);
        ecriture(0, QDate(2026, 1, 20), 50);
        ecriture(1, QDate(2024, 11, 6), 180);
        // Turnover mode 0 without CAAvecRes or DimCACom, with meal lines on, matching the argument
        // order used in TurnoverByMode.
        options(0, false, false, true);
    }

    // The start defaults to November 2025, the window the expectations are worked out for.
    std::optional<TStatistique> bilan(bool prec, bool fermees, const QDate& debut = QDate(2025, 11, 1))
    {
        return velorin.statistiques().CalculerBilanActivite(prec, fermees, debut);
    }

    int bleue = 0, verte = 0, grange = 0, diner = 0, demiPension = 0, piqueNique = 0, velo = 0;
};

TEST_F(BilanActiviteTest, HandCountWithPreviousYearAndClosedNights)
{
    const auto s = bilan(true, true);
    ASSERT_TRUE(s);
    EXPECT_TRUE(env.dialogues.messages.isEmpty());
    EXPECT_EQ(s->Titre, "Bilan d'activité");
    EXPECT_EQ(s->SousTitre, "du mois de novembre 2025 au mois de octobre 2026");
    ASSERT_EQ(s->Mois.size(), 12);
    EXPECT_EQ(s->Mois.first(), "11/2025");
    EXPECT_EQ(s->Mois.at(2), "01/2026");
    EXPECT_EQ(s->Mois.last(), "10/2026");

    // Lines are sorted by group, then by key. Every meal article gets a count line in group 6,
    // including the picnic that sold none, while group 8's amounts skip the unpriced half board.
    const QList<std::pair<int, int>> attendues{{1, bleue}, {1, verte}, {2, 1}, {2, 2}, {2, 3}, {2, 4}, {2, 5}, {2, 6},
        {3, 1}, {3, 2}, {3, 3}, {3, 4}, {4, 1}, {4, 2}, {4, 3}, {4, 4}, {4, 5}, {5, 0}, {5, 1}, {5, 2}, {5, 3}, {5, 4},
        {5, 6}, {5, 7}, {5, 8}, {6, diner}, {6, demiPension}, {6, piqueNique}, {7, 1}, {7, 2}, {7, 3}, {7, 4},
        {8, diner}, {8, piqueNique}, {9, 1}, {9, 2}, {9, 3}, {9, 4}, {10, velo}, {11, velo}, {12, 1}};
    EXPECT_EQ(cles(*s), attendues);

    // Nights: the option, the closure and the room outside the rate are not counted.
    attendre(*s, 1, bleue, valeurs({{1, 1}, {2, 2}, {5, 1}}), "Bleue");
    attendre(*s, 1, verte, valeurs({{2, 2}, {3, 1}, {5, 1}}), "Verte");
    // Bleue plus Verte, with Grange left out: December is 2 + 2 = 4 and March is 1 + 1 = 2.
    attendre(*s, 2, 1, valeurs({{1, 1}, {2, 4}, {3, 1}, {5, 2}}), "Total des nuits occupées");
    attendre(*s, 2, 2, valeurs({{1, 2}}), "Total nuits année précédente");
    // This year less the previous one: November is 1 − 2 = −1.
    attendre(*s, 2, 3, valeurs({{1, -1}, {2, 4}, {3, 1}, {5, 2}}), "Ecart en nombre de nuits");
    attendre(*s, 2, 4, cumules({{1, 1}, {2, 4}, {3, 1}, {5, 2}}), "Total des nuits cumulé");
    attendre(*s, 2, 5, cumules({{1, 2}}), "Total cumulé année préc.");
    attendre(*s, 2, 6, cumules({{1, -1}, {2, 4}, {3, 1}, {5, 2}}), "Ecart cumulé");
    // Index 12 holds the total: −1 + 4 + 1 + 2 = 6.
    EXPECT_EQ(s->ligne(2, 6)->Valeurs[12], 6);

    // Occupancy of 2 rooms, April less its 10 closed nights.
    attendre(*s, 3, 1, valeurs({{6, 10}}), "Nombre de nuitées fermées");
    // Two rooms times the days in the month: 60 for November, 56 for February, and for April 2 ×
    // 30 − 10 = 50.
    attendre(*s, 3, 2,
        valeurs({{1, 60}, {2, 62}, {3, 62}, {4, 56}, {5, 62}, {6, 50}, {7, 62}, {8, 60}, {9, 62}, {10, 62}, {11, 60},
            {12, 62}}),
        "Nombre de nuits possibles");
    // Occupied nights over possible nights, times 100: November 1/60, December 4/62, March 2/62.
    // The total is 8 nights over the 720 possible across all months.
    std::array<double, 13> pourcents{};
    pourcents[0] = 100.0 / 60;
    pourcents[1] = 400.0 / 62;
    pourcents[2] = 100.0 / 62;
    pourcents[4] = 200.0 / 62;
    pourcents[12] = 800.0 / 720;
    attendre(*s, 3, 3, pourcents, "Pourcentage total");
    // The two-room stay for 4 adds 4; the option counts without CAAvecRes.
    attendre(*s, 3, 4, valeurs({{1, 2}, {2, 8}, {3, 2}, {4, 2}, {5, 7}}), "Nombre de personnes * jours ");
    EXPECT_EQ(s->ligne(3, 4)->Intitule3, "calculé en tenant compte des nuitées fermées");

    // Turnover at the last night, the closure at 0.
    attendre(*s, 4, 1, valeurs({{2, 300}, {3, 240}, {4, 150}, {5, 290}}), "Total ");
    attendre(*s, 4, 2, cumules({{2, 300}, {3, 240}, {4, 150}, {5, 290}}), "Total cumulé");
    attendre(*s, 4, 3, valeurs({{1, 180}}), "Total année précédente");
    attendre(*s, 4, 4, valeurs({{1, -180}, {2, 300}, {3, 240}, {4, 150}, {5, 290}}), "Ecart");
    attendre(*s, 4, 5, cumules({{1, -180}, {2, 300}, {3, 240}, {4, 150}, {5, 290}}), "Ecart cumulé");
    EXPECT_EQ(s->ligne(4, 5)->Intitule3, "calculé sur les réservations à la date de fin");

    // Ledger.
    attendre(*s, 5, 0, valeurs({{1, 100}, {3, 200}}), "Recettes");
    attendre(*s, 5, 1, valeurs({{3, 50}}), "Dépenses");
    attendre(*s, 5, 2, valeurs({{1, 100}, {3, 150}}), "Résultat (recettes - dépenses)");
    attendre(*s, 5, 3, valeurs({{1, 180}}), "Recettes année précédente");
    attendre(*s, 5, 4, valeurs({}), "Dépenses année précédente");
    attendre(*s, 5, 6, valeurs({{1, 180}}), "Résultat précédent (recettes - dépenses)");
    // Result less previous result: November is 100 − 180 = −80.
    attendre(*s, 5, 7, valeurs({{1, -80}, {3, 150}}), "Ecart sur résultat");
    attendre(*s, 5, 8, cumules({{1, -80}, {3, 150}}), "Ecart cumulé");

    // Meals: half-board ones counted, not priced; every meal has its line.
    attendre(*s, 6, diner, valeurs({{2, 2}}), "Dîner");
    attendre(*s, 6, demiPension, valeurs({{3, 2}}), "Inclus 1/2 P");
    attendre(*s, 6, piqueNique, valeurs({}), "Pique-nique");
    attendre(*s, 7, 1, valeurs({{2, 2}, {3, 2}}), "Total des repas servis");
    attendre(*s, 7, 2, valeurs({}), "Total année précédente");
    attendre(*s, 7, 3, valeurs({{2, 2}, {3, 2}}), "Ecart");
    attendre(*s, 7, 4, cumules({{2, 2}, {3, 2}}), "Ecart cumulé");
    // 2 dinners at 20 make 40.
    attendre(*s, 8, diner, valeurs({{2, 40}}), "Dîner");
    attendre(*s, 8, piqueNique, valeurs({}), "Pique-nique");
    attendre(*s, 9, 1, valeurs({{2, 40}}), "Total des repas servis");
    attendre(*s, 9, 4, cumules({{2, 40}}), "Ecart cumulé");
    EXPECT_EQ(s->ligne(9, 4)->Intitule3, "déjà inclus dans le CA des réservations");
    EXPECT_EQ(s->ligne(7, 1)->Intitule3, "");

    // The service, at its stay's last night (1 January).
    attendre(*s, 10, velo, valeurs({{3, 1}}), "Vélo");
    attendre(*s, 11, velo, valeurs({{3, 12.5}}), "Vélo");
    attendre(*s, 12, 1, valeurs({{3, 12.5}}), "Total des autres prestations");
    EXPECT_EQ(s->ligne(12, 1)->Intitule1, "Autres prestations - montants");
    EXPECT_EQ(s->ligne(12, 1)->Intitule3, "déjà inclus dans le CA des réservations");

    // Editions holds these very lines.
    const auto stockees = lignes("SELECT Ident1, Ident2, Intitule1, Intitule2, Intitule3, Valeur1, Valeur5, Valeur13 "
                                 "FROM Editions ORDER BY Ident1, Ident2");
    ASSERT_EQ(stockees.size(), s->lignes.size());
    for (qsizetype i = 0; i < stockees.size(); ++i) {
        const TLigneEdition& l = s->lignes.at(i);
        EXPECT_EQ(stockees[i],
            (QVariantList{
                l.Ident1, l.Ident2, l.Intitule1, l.Intitule2, l.Intitule3, l.valeur(1), l.valeur(5), l.valeur(13)}));
    }
}

TEST_F(BilanActiviteTest, WithoutPreviousYearClosedNightsOrMeals)
{
    // With meal lines off and both switches off, no previous-year, closed-night or meal lines
    // remain.
    options(0, false, false, false);
    const auto s = bilan(false, false);
    ASSERT_TRUE(s);
    const QList<std::pair<int, int>> attendues{{1, bleue}, {1, verte}, {2, 1}, {2, 4}, {3, 2}, {3, 3}, {3, 4}, {4, 1},
        {4, 2}, {5, 0}, {5, 1}, {5, 2}, {10, velo}, {11, velo}, {12, 1}};
    EXPECT_EQ(cles(*s), attendues);
    // April is back to 60 because closed nights are not deducted.
    attendre(*s, 3, 2,
        valeurs({{1, 60}, {2, 62}, {3, 62}, {4, 56}, {5, 62}, {6, 60}, {7, 62}, {8, 60}, {9, 62}, {10, 62}, {11, 60},
            {12, 62}}));
    EXPECT_EQ(s->ligne(3, 2)->Intitule3, "calculé sans tenir compte des nuitées fermées.");
    // Without meals the services carry the turnover's note.
    EXPECT_EQ(s->ligne(11, velo)->Intitule3, "calculé sur les réservations à la date de fin");
    EXPECT_EQ(s->ligne(10, velo)->Intitule3, "");
}

TEST_F(BilanActiviteTest, TurnoverByMode)
{
    struct Cas {
        int mode;
        bool avecRes;
        bool dimCom;
        const char* total;
        const char* cumul;
        const char* note;
        Colonnes colonnes;
    };
    // Mode 1 places each stay in the month of its first night: the first stay starts 30 November,
    // so its 300 moves to column 1. DimCACom then takes off its 30 commission, giving 270.
    const Cas cas[] = {
        {0, false, false, "Total ", "Total cumulé", "calculé sur les réservations à la date de fin",
            {{2, 300}, {3, 240}, {4, 150}, {5, 290}}},
        {1, false, false, "Total ", "Total cumulé", "calculé sur les réservations à la date de début",
            {{1, 300}, {2, 240}, {4, 150}, {5, 290}}},
        {2, false, false, "Total ", "Total cumulé", "calculé sur les recettes à leur date effective",
            {{1, 100}, {3, 200}}},
        // The option is left out.
        {0, true, false, "Total ", "Total cumulé", "calculé sur les réservations à la date de fin",
            {{2, 300}, {3, 240}, {5, 290}}},
        {1, true, true, "Total diminué des com.", "Total cumulé diminué des com.",
            "calculé sur les réservations à la date de début", {{1, 270}, {2, 240}, {5, 290}}},
        // Receipts carry no commission.
        {2, true, true, "Total diminué des com.", "Total cumulé diminué des com.",
            "calculé sur les recettes à leur date effective", {{1, 100}, {3, 200}}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " CAAvecRes " << c.avecRes << " DimCACom " << c.dimCom);
        // Options are set before each calculation. After the loop, the last case (mode 2 with both
        // flags on) is still set.
        options(c.mode, c.avecRes, c.dimCom, true);
        const auto s = bilan(false, false);
        ASSERT_TRUE(s);
        attendre(*s, 4, 1, valeurs(c.colonnes), QString::fromUtf8(c.total));
        attendre(*s, 4, 2, cumules(c.colonnes), QString::fromUtf8(c.cumul));
        EXPECT_EQ(s->ligne(4, 1)->Intitule3, QString::fromUtf8(c.note));
    }
    // CAAvecRes also keeps only booked reservations' persons: the option's 2 go.
    const auto s = bilan(false, false);
    // February drops out because the option no longer counts.
    attendre(*s, 3, 4, valeurs({{1, 2}, {2, 8}, {3, 2}, {5, 7}}));
}

TEST_F(BilanActiviteTest, NoServiceSoldGivesOneLine)
{
    // The window runs from February 2026 to January 2027, after the service of 1 January 2026.
    const auto s = bilan(false, false, QDate(2026, 2, 1));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->ligne(10, velo), nullptr);
    EXPECT_EQ(s->ligne(11, velo), nullptr);
    const TLigneEdition* l = s->ligne(12, 1);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->Intitule1, "Autres prestations");
    EXPECT_EQ(l->Intitule2, "");
    EXPECT_EQ(l->Intitule3, "Il n'y a eu aucune prestation sur les 12 mois");
    EXPECT_EQ(l->valeur(13), 0);
    // The single services line is still the last line.
    EXPECT_EQ(s->lignes.last().Ident1, 12);
    EXPECT_EQ(s->SousTitre, "du mois de février 2026 au mois de janvier 2027");
}

// 29 February 2024 belongs to the year before a window starting in March 2024, in column 12.
TEST_F(BilanActiviteTest, PreviousYearKeepsTheTwentyNinthOfFebruary)
{
    // The previous window runs from March 2023 to February 2024. Both 29 and 28 February 2024 land
    // in column 12 (70 + 5 = 75), and 1 March 2023 lands in column 1.
    ecriture(1, QDate(2024, 2, 29), 70);
    ecriture(1, QDate(2024, 2, 28), 5);
    ecriture(1, QDate(2023, 3, 1), 3);
    ecriture(1, QDate(2023, 2, 28), 1000); // before the previous window
    sejour(hote("Durand"), 3, 2, 100, 0, QDate(2024, 2, 29), QDate(2024, 2, 29), {bleue});
    const auto s = bilan(true, false, QDate(2024, 3, 1));
    ASSERT_TRUE(s);
    attendre(*s, 5, 3, valeurs({{1, 3}, {12, 75}}));
    attendre(*s, 2, 2, valeurs({{12, 1}}));
    attendre(*s, 4, 3, valeurs({{12, 100}}));
    EXPECT_EQ(s->SousTitre, "du mois de mars 2024 au mois de février 2025");
}

TEST_F(BilanActiviteTest, FailureIsTracedShownAndLeavesEditions)
{
    // A first run writes Editions, so the snapshot holds rows that a failing run could disturb.
    ASSERT_TRUE(bilan(false, false));
    const auto avant = instantane({"Editions"});
    sql("DROP TABLE Repas");
    // The optional comes back empty on failure.
    EXPECT_FALSE(bilan(true, true));
    ASSERT_EQ(env.dialogues.messages.size(), 1);
    EXPECT_TRUE(env.dialogues.messages.first().texte.startsWith("Erreur pendant le calcul du bilan d'activité : "))
        << env.dialogues.messages.first().texte.toStdString();
    EXPECT_EQ(
        valeur("SELECT COUNT(*) FROM Trace WHERE Evenement LIKE 'Erreur pendant le calcul du bilan%'").toInt(), 1);
    // Editions is exactly as the first run left it: the failed calculation neither wrote nor
    // cleared anything.
    EXPECT_EQ(instantane({"Editions"}), avant);
}

// colonne and colonnePrecedente are the day's column in the window and in the window one year
// before; 0 means the day is outside.
struct CasFenetre {
    QDate debut;
    QDate jour;
    int colonne;
    int colonnePrecedente;
};

class FenetreStatistiqueTest : public ::testing::TestWithParam<CasFenetre> { };

TEST_P(FenetreStatistiqueTest, Column)
{
    const CasFenetre& c = GetParam();
    const FenetreStatistique f(c.debut);
    EXPECT_EQ(f.colonne(c.jour), c.colonne);
    EXPECT_EQ(f.precedente().colonne(c.jour), c.colonnePrecedente);
}

// For a window from September 2023: 15 January 2024 is the fifth month, 31 August 2024 is the last
// (12), and 1 September 2024 is past the end (0).
INSTANTIATE_TEST_SUITE_P(Cas, FenetreStatistiqueTest,
    ::testing::Values(CasFenetre{QDate(2023, 9, 1), QDate(2024, 1, 15), 5, 0},
        CasFenetre{QDate(2023, 9, 1), QDate(2024, 9, 1), 0, 0},
        CasFenetre{QDate(2023, 9, 1), QDate(2024, 8, 31), 12, 0},
        CasFenetre{QDate(2023, 9, 1), QDate(2023, 1, 15), 0, 5},
        CasFenetre{QDate(2023, 9, 15), QDate(2023, 9, 1), 1, 0}, // the window starts on the 1st
        CasFenetre{QDate(2024, 3, 1), QDate(2024, 2, 29), 0, 12},
        CasFenetre{QDate(2024, 3, 1), QDate(2025, 2, 28), 12, 0},
        CasFenetre{QDate(2024, 3, 1), QDate(2023, 3, 1), 0, 1}, CasFenetre{QDate(2024, 3, 1), QDate(2023, 2, 28), 0, 0},
        CasFenetre{QDate(2025, 1, 1), QDate(2025, 12, 31), 12, 0},
        CasFenetre{QDate(2025, 1, 1), QDate(2024, 12, 31), 0, 12}));

TEST(TableauStatistique, DerivedLines)
{
    const FenetreStatistique f(QDate(2025, 3, 1));
    TableauStatistique t;
    // Creates line (1, 7) with its headings.
    TLigneEdition& a = t.ligne(1, 7, "S", "A");
    // 31 March 2025 is column 1 of the window from March 2025. 1 March 2026 falls after the window
    // and adds nothing.
    TableauStatistique::ajouter(a, f, QDate(2025, 3, 31), 2);
    TableauStatistique::ajouter(a, f, QDate(2026, 3, 1), 50); // outside
    TableauStatistique::ajouter(t.ligne(1, 3, "S", "B", "n"), f, QDate(2026, 2, 28), 5);
    // Found again by its key, headings unchanged.
    EXPECT_EQ(&t.ligne(1, 7, "autre", "autre"), &a);
    EXPECT_EQ(a.Intitule2, "A");
    // Sums the group 1 lines into key (2, 1): 2 in column 1 and 5 in column 12.
    const TLigneEdition& total = t.total(1, 2, 1, "T", "Total");
    EXPECT_EQ(total.Valeurs, valeurs({{1, 2}, {12, 5}}));
    EXPECT_EQ(t.cumul(total, 2, 2, "T", "Cumul").Valeurs, cumules({{1, 2}, {12, 5}}));
    // Total less line a leaves only B's 5 in column 12.
    EXPECT_EQ(t.ecart(total, a, 2, 3, "T", "Ecart").Valeurs, valeurs({{12, 5}}));
    QList<std::pair<int, int>> ordre;
    for (const TLigneEdition& l : t.lignes()) ordre.append({l.Ident1, l.Ident2});
    // Lines are listed by key, not by creation order: (1, 3) comes before (1, 7).
    EXPECT_EQ(ordre, (QList<std::pair<int, int>>{{1, 3}, {1, 7}, {2, 1}, {2, 2}, {2, 3}}));
}

} // namespace
} // namespace velorin::test
