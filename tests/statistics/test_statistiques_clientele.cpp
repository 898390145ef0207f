/*
 * Hand-checked tests of the clientele statistics, on data built in ClienteleTest's constructor.
 * That data has three rooms, two of them in the occupancy rate; four guests with a country, a
 * postal code and an origin; and stays with entry dates, meals, an option, a closure and earlier
 * years. Each test runs one calculation, mostly on the window from November 2025, and finds lines
 * by section and label with libelles and ligne, or by section and key with attendre. options
 * switches the calculation modes between runs. Other tests cover failures with the Editions table
 * left as it was, and the shipped list of départements.
 */
#include "StatistiquesTest.h"

#include "statistics/Departements.h"

namespace velorin::test {
namespace {

// Window November 2025 to October 2026 (column 1 November, 2 December, 3 January, 5 March,
// 6 April); today is 1 July 2026. Bleue and Verte count in the occupancy rate, Grange does not.
class ClienteleTest : public StatistiquesTest {
protected:
    ClienteleTest()
    {
        // Fills departements and Regions with the shipped list, which the last test checks.
        remplirDepartements(commun.base());
        bleue = chambre("Bleue");
        verte = chambre("Verte");
        grange = chambre("Grange");
        // Only Bleue and Verte are flagged for the occupancy rate.
        sql("UPDATE Prestation SET DansPourcent = CASE WHEN Identifiant IN (?, ?) THEN 1 ELSE 0 END", {bleue, verte});
        const int diner = article(2, "Dîner", 20);
        // Half-board meals are priced at 0 here.
        const int demiPension = article(3, "Inclus 1/2 P", 0);
        martin = client("Martin", "France", "35000", "Internet");
        // Lower-case "france" and "internet" check that lines are merged without regard to case.
        durand = client("Durand", "france", "75011", "internet");
        peeters = client("Peeters", "Belgique", "1000", "Office de tourisme");
        // Empty country, postal code and origin give the "(non renseigné)" lines.
        anonyme = client("Anonyme", "", "", "");

        // Across a month end, with a commission; entered 10 days before.
        saisie(sejour(martin, 3, 2, 300, 30, QDate(2025, 11, 30), QDate(2025, 12, 2), {bleue}), QDate(2025, 11, 20));
        // Across the year end, with meals; entered on its first day.
        const int r2 = sejour(durand, 3, 2, 240, 0, QDate(2025, 12, 30), QDate(2026, 1, 1), {verte});
        saisie(r2, QDate(2025, 12, 30));
        repas(r2, diner, QDate(2025, 12, 31), 2, 20);
        repas(r2, demiPension, QDate(2026, 1, 1), 2, 0);
        // An option.
        saisie(sejour(peeters, 2, 1, 150, 0, QDate(2026, 2, 10), QDate(2026, 2, 11), {bleue}), QDate(2026, 1, 1));
        // Two rooms for 4, entered 400 days before; the room outside the rate, entered 8 days after.
        saisie(
            sejour(peeters, 3, 4, 200, 0, QDate(2026, 3, 14), QDate(2026, 3, 14), {bleue, verte}), QDate(2025, 2, 7));
        saisie(sejour(anonyme, 3, 3, 90, 0, QDate(2026, 3, 14), QDate(2026, 3, 14), {grange}), QDate(2026, 3, 22));
        // Verte closed ten nights of April.
        sejour(-1, 0, 0, 0, 0, QDate(2026, 4, 1), QDate(2026, 4, 10), {verte});
        // Earlier years: 29 February 2024, March 2025.
        saisie(sejour(durand, 3, 2, 100, 0, QDate(2024, 2, 29), QDate(2024, 2, 29), {bleue}), QDate(2024, 2, 1));
        saisie(sejour(martin, 3, 2, 180, 0, QDate(2025, 3, 5), QDate(2025, 3, 6), {verte}), QDate(2025, 3, 1));
        options(0, false, false, true);
    }

    int client(const QString& nom, const QString& pays, const QString& codPost, const QString& origine)
    {
        const int id = hote(nom);
        sql("UPDATE Contact SET Pays = ?, CodPost = ?, Origine = ? WHERE Identifiant = ?",
            {pays, codPost, origine, id});
        return id;
    }
    void saisie(int idRes, const QDate& jour)
    {
        sql("UPDATE Reservation SET DateSaisie = ? WHERE Identifiant = ?", {iso(jour), idRes});
    }
    // The lines of a section with their labels, in key order.
    static QStringList libelles(const TStatistique& s, int section)
    {
        QStringList resultat;
        for (const TLigneEdition& l : s.lignes)
            if (l.Ident1 == section) resultat.append(l.Intitule2);
        return resultat;
    }
    static const TLigneEdition& ligne(const TStatistique& s, int section, const QString& intitule2)
    {
        for (const TLigneEdition& l : s.lignes)
            if (l.Ident1 == section && l.Intitule2.compare(intitule2, Qt::CaseInsensitive) == 0) return l;
        static const TLigneEdition aucune;
        // A missing line fails the test but returns an empty line, so the caller can go on
        // comparing.
        ADD_FAILURE() << "no line " << section << " " << intitule2.toStdString();
        return aucune;
    }

    const QDate novembre{2025, 11, 1};
    int bleue = 0, verte = 0, grange = 0;
    int martin = 0, durand = 0, peeters = 0, anonyme = 0;
};

TEST_F(ClienteleTest, CountriesAndRegionsByHand)
{
    const auto s = statistiques().CalculerRepartitionPays(novembre);
    ASSERT_TRUE(s);
    // France in both cases on one line, the empty country first.
    EXPECT_EQ(libelles(*s, 1), (QStringList{"(non renseigné)", "France", "Belgique"}));
    // France: 30 November in column 1; in column 2, 1 and 2 December plus 30 and 31 December; 1
    // January in column 3.
    EXPECT_EQ(ligne(*s, 1, "France").Valeurs, valeurs({{1, 1}, {2, 4}, {3, 1}}));
    EXPECT_EQ(ligne(*s, 1, "Belgique").Valeurs, valeurs({{5, 2}}));
    // Grange's night counts here, although Grange is outside the occupancy rate.
    EXPECT_EQ(ligne(*s, 1, "(non renseigné)").Valeurs, valeurs({{5, 1}}));
    attendre(*s, 2, 1, valeurs({{1, 1}, {2, 4}, {3, 1}, {5, 3}}), "Total des nuits occupées");
    // 35000 is looked up as département 35, 75011 as 75; the shipped regions.
    EXPECT_EQ(libelles(*s, 3), (QStringList{"Bretagne", "Île-de-France"}));
    // Bretagne comes from Martin (35000): November 1, December 2. Île-de-France comes from Durand
    // (75011): December 2, January 1.
    EXPECT_EQ(ligne(*s, 3, "Bretagne").Valeurs, valeurs({{1, 1}, {2, 2}}));
    EXPECT_EQ(ligne(*s, 3, "Île-de-France").Valeurs, valeurs({{2, 2}, {3, 1}}));
    attendre(*s, 4, 1, valeurs({{1, 1}, {2, 4}, {3, 1}}), "Total des nuits occupées");
    EXPECT_EQ(s->ligne(4, 1)->Intitule1, "Total de la fréquentation française");
}

TEST_F(ClienteleTest, OriginsByHand)
{
    // The expected turnover is the same whether the third option is false or true.
    for (const bool dimCACom : {false, true}) {
        options(0, false, dimCACom, true);
        const auto s = statistiques().CalculerRepartitionOrigine(novembre);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->Titre, "Répartition par origine de contact");
        EXPECT_EQ(s->SousTitre, "pour le mois de novembre 2025 au mois de octobre 2026");
        EXPECT_EQ(s->Mois.at(1), "12/2025");
        // "Internet" and "internet" on one line; every booked night, in the rate or not.
        ASSERT_EQ(libelles(*s, 1).size(), 3);
        EXPECT_EQ(libelles(*s, 1).first(), "(non renseigné)");
        EXPECT_EQ(ligne(*s, 1, "internet").Valeurs, valeurs({{1, 1}, {2, 4}, {3, 1}}));
        EXPECT_EQ(ligne(*s, 1, "Internet").Intitule1, "Répartition par origine en nbre de nuitées");
        EXPECT_EQ(ligne(*s, 1, "Office de tourisme").Valeurs, valeurs({{5, 2}}));
        EXPECT_EQ(ligne(*s, 1, "(non renseigné)").Valeurs, valeurs({{5, 1}}));
        attendre(*s, 2, 1, valeurs({{1, 1}, {2, 4}, {3, 1}, {5, 3}}), "Total des nuits occupées");
        // Turnover of the booked reservations at their last night, commissions kept.
        const TLigneEdition& ca = ligne(*s, 3, "internet");
        // Each reservation is placed at its last night: Martin's 300 ends on 2 December (column 2)
        // and Durand's 240 on 1 January (column 3).
        EXPECT_EQ(ca.Valeurs, valeurs({{2, 300}, {3, 240}}));
        EXPECT_EQ(ca.Intitule1, "Répartition par origine en chiffre d'affaires");
        EXPECT_EQ(ca.Intitule3, "calculé sur les réservations à la date de fin");
        EXPECT_EQ(ligne(*s, 3, "(non renseigné)").Valeurs, valeurs({{5, 90}}));
        // In March, 290 = 200 for Peeters plus 90 for the guest with no origin.
        attendre(*s, 4, 1, valeurs({{2, 300}, {3, 240}, {5, 290}}), "Total en chiffre d'affaires");
    }

    options(1, false, false, true);
    auto s = statistiques().CalculerRepartitionOrigine(novembre);
    ASSERT_TRUE(s);
    // In mode 1 each reservation is placed at its first night: 30 November and 30 December.
    EXPECT_EQ(ligne(*s, 3, "internet").Valeurs, valeurs({{1, 300}, {2, 240}}));
    EXPECT_EQ(ligne(*s, 3, "internet").Intitule3, "calculé sur les réservations à la date de début");

    // Counted on the ledger's receipts: no turnover by origin.
    options(2, false, false, true);
    s = statistiques().CalculerRepartitionOrigine(novembre);
    ASSERT_TRUE(s);
    // Sections 3 and 4 are absent, both from the result and from Editions.
    EXPECT_EQ(s->lignes.last().Ident1, 2);
    EXPECT_EQ(valeur("SELECT MAX(Ident1) FROM Editions").toInt(), 2);
}

TEST_F(ClienteleTest, StayLengthsAndLeadTimesByHand)
{
    const auto s = statistiques().CalculerDureesSejour(novembre);
    ASSERT_TRUE(s);
    EXPECT_TRUE(env.dialogues.messages.isEmpty());
    EXPECT_EQ(s->Titre, "Répartition par nombre de nuitées et délai de réservation");
    // Peeters and the guest with no origin each have a one-night reservation in March; the option
    // and the closure are not counted.
    attendre(*s, 1, 1, valeurs({{5, 2}}), "1 nuit");
    // Martin's and Durand's three-night stays, each placed at its arrival month.
    attendre(*s, 1, 3, valeurs({{1, 1}, {2, 1}}), "3 nuits");
    EXPECT_EQ(s->ligne(1, 1)->Intitule3, "placées sur le mois de la date d'arrivée");
    // Durand's stay was entered on its arrival day, in column 2, December.
    attendre(*s, 3, 0, valeurs({{2, 1}}), "0 jour");
    attendre(*s, 3, 13, valeurs({{1, 1}, {5, 1}}), "Moins de 2 semaines"); // 10 days before, 8 after
    // Peeters was entered 400 days before 14 March 2026, so the key is 366.
    attendre(*s, 3, 366, valeurs({{5, 1}}), "Plus d'un an");
    attendre(*s, 2, 1, valeurs({{1, 1}, {2, 1}, {5, 2}}), "Total des nombres de réservations");
    // Index 0 is column 1 and index 12 is the total: (3 + 3 + 1 + 1) / 4 = 2.
    std::array<double, 13> moyenne{};
    moyenne[0] = 3;
    moyenne[1] = 3;
    moyenne[4] = 1;
    moyenne[12] = 2;
    attendre(*s, 2, 2, moyenne, "Durée moyenne des séjours");
}

TEST_F(ClienteleTest, ComparisonOfTheYearsByHand)
{
    const auto s = statistiques().CalculerComparaisonAnnees(QDate(2024, 6, 1));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->Titre, "Comparaison des réservations par année");
    EXPECT_EQ(s->SousTitre, "à partir du mois de janvier 2024");
    EXPECT_EQ(s->Mois.first(), "janvier");
    EXPECT_EQ(s->Mois.last(), "décembre");
    // 29 February 2024 in February; Grange is not in the rate.
    attendre(*s, 1, 2024, valeurs({{2, 1}}), "2024");
    attendre(*s, 1, 2025, valeurs({{3, 2}, {11, 1}, {12, 4}}), "2025");
    attendre(*s, 1, 2026, valeurs({{1, 1}, {3, 2}}), "2026");
    // Averaged over the two past years, 2024 and 2025, given today 1 July 2026: February 1 / 2 =
    // 0.5 and December 4 / 2 = 2.
    attendre(*s, 2, 1, valeurs({{2, 0.5}, {3, 1}, {11, 0.5}, {12, 2}}), "Moyenne de nuitées");
    EXPECT_EQ(s->ligne(2, 1)->Intitule3, "les années 2024 à 2025");
    // Every reservation at its last night (the option and the closure too, without CAAvecRes).
    attendre(*s, 3, 2024, valeurs({{2, 100}}));
    attendre(*s, 3, 2025, valeurs({{3, 180}, {12, 300}}));
    // March's 290 includes Grange's 90, and April's closure gives a line at 0.
    attendre(*s, 3, 2026, valeurs({{1, 240}, {2, 150}, {3, 290}, {4, 0}}));
    // Over 2024 and 2025: 100 / 2, 180 / 2 and 300 / 2.
    attendre(*s, 4, 1, valeurs({{2, 50}, {3, 90}, {12, 150}}), "Moyenne de chiffre d'affaires");
    // Two dinners on 31 December 2025, and two half-board meals on 1 January 2026.
    attendre(*s, 5, 2025, valeurs({{12, 2}}));
    attendre(*s, 5, 2026, valeurs({{1, 2}}));
    attendre(*s, 6, 1, valeurs({{12, 1}}), "Moyenne de nombre de repas");
    // Two dinners at 20; the average is 40 / 2 = 20.
    attendre(*s, 7, 2025, valeurs({{12, 40}}));
    EXPECT_EQ(s->ligne(7, 2026), nullptr); // half-board meals are priced in their stay
    attendre(*s, 8, 1, valeurs({{12, 20}}), "Moyenne de CA des repas");

    // Booked only, commissions deducted, no meals.
    options(0, true, true, false);
    const auto r = statistiques().CalculerComparaisonAnnees(QDate(2024, 1, 1));
    ASSERT_TRUE(r);
    // 300 - 30 of commission = 270; the option and the closure are gone.
    attendre(*r, 3, 2025, valeurs({{3, 180}, {12, 270}}));
    attendre(*r, 3, 2026, valeurs({{1, 240}, {3, 290}}));
    // Without meals, sections 5 to 8 are absent.
    EXPECT_EQ(r->lignes.last().Ident1, 4);

    // Started in the current year: nothing to average.
    const auto c = statistiques().CalculerComparaisonAnnees(QDate(2026, 1, 1));
    ASSERT_TRUE(c);
    // The range 2026 to 2025 holds no past year, so the average lines are there but all at zero.
    attendre(*c, 2, 1, valeurs({}));
    attendre(*c, 4, 1, valeurs({}));
    EXPECT_EQ(c->ligne(2, 1)->Intitule3, "les années 2026 à 2025");

    // Started next year: no past year either.
    reservation(martin, QDate(2027, 3, 1), QDate(2027, 3, 2), 100);
    const auto n = statistiques().CalculerComparaisonAnnees(QDate(2027, 1, 1));
    ASSERT_TRUE(n);
    // A stay in 2027 gives a 2027 line, but the averages stay empty.
    attendre(*n, 3, 2027, valeurs({{3, 100}}));
    attendre(*n, 4, 1, valeurs({}));
}

TEST_F(ClienteleTest, ComparisonAveragesOverThePastYearsRoundedToTheCent)
{
    // The clock is moved to 1 February 2027, so 2024, 2025 and 2026 are past years.
    env.horloge.reglerJour(QDate(2027, 2, 1));
    options(0, false, false, false);
    const auto s = statistiques().CalculerComparaisonAnnees(QDate(2024, 1, 1));
    ASSERT_TRUE(s);
    // Three past years, 2027 left out.
    const TLigneEdition* m = s->ligne(4, 1);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->valeur(2), 83.33); // (100 + 150) / 3
    EXPECT_EQ(m->valeur(1), 80); // 240 / 3
    EXPECT_EQ(m->Intitule3, "les années 2024 à 2026");
}

TEST_F(ClienteleTest, ComparisonAveragesRoundHalvesToTheEvenCent)
{
    options(0, false, false, false);
    // These reservations are added to 2025 in May and June; 2024 has nothing in either month.
    reservation(martin, QDate(2025, 5, 20), QDate(2025, 5, 20), 100.01);
    reservation(martin, QDate(2025, 6, 20), QDate(2025, 6, 20), 100.03);
    const auto s = statistiques().CalculerComparaisonAnnees(QDate(2024, 1, 1));
    ASSERT_TRUE(s);
    // Two past years: 50.005 gives 50.00, 50.015 gives 50.02.
    EXPECT_EQ(s->ligne(4, 1)->valeur(5), 50);
    // EXPECT_EQ needs the rounded value to be exactly the double 50.02, not something near it.
    EXPECT_EQ(s->ligne(4, 1)->valeur(6), 50.02);
}

// Lead times: days between entry and arrival, without sign, and their classes.
TEST_F(ClienteleTest, LeadTimeClasses)
{
    // Only this test's stays remain in the database.
    sql("DELETE FROM Reservation");
    sql("DELETE FROM Planning");
    struct Cas {
        int jours;
        int classe;
        const char* libelle;
    };
    const Cas cas[]{{0, 0, "0 jour"}, {1, 1, "1 jour"}, {2, 2, "2 jours"}, {7, 7, "7 jours"},
        {8, 13, "Moins de 2 semaines"}, {13, 13, "Moins de 2 semaines"}, {14, 20, "Moins de 3 semaines"},
        {20, 20, "Moins de 3 semaines"}, {21, 30, "Moins d'un mois"}, {30, 30, "Moins d'un mois"},
        {31, 60, "Moins de 2 mois"}, {61, 90, "Moins de 3 mois"}, {91, 180, "Moins de 6 mois"},
        {180, 180, "Moins de 6 mois"}, {181, 365, "Moins de 1 an"}, {365, 365, "Moins de 1 an"},
        {366, 366, "Plus d'un an"}, {-1, 1, "1 jour"}, {-8, 13, "Moins de 2 semaines"}};
    const QDate arrivee(2026, 3, 10);
    for (const Cas& c : cas) {
        // A two-night stay arriving on 10 March, entered c.jours days before; a negative value
        // means it was entered after arrival.
        const int id = reservation(martin, arrivee, arrivee.addDays(1));
        saisie(id, arrivee.addDays(-c.jours));
    }
    // A reservation without its entry date has a length but no lead time.
    reservation(martin, arrivee, arrivee);
    const auto s = statistiques().CalculerDureesSejour(novembre);
    ASSERT_TRUE(s);
    std::map<int, double> attendus;
    for (const Cas& c : cas) {
        // Several cases share a class, such as 13 or 1, so the counts add up per key.
        attendus[c.classe] += 1;
        const TLigneEdition* l = s->ligne(3, c.classe);
        ASSERT_NE(l, nullptr) << c.jours;
        EXPECT_EQ(l->Intitule2, QString::fromUtf8(c.libelle)) << c.jours;
    }
    // Column 5 is March, the arrival month.
    for (const auto& [classe, nombre] : attendus) EXPECT_EQ(s->ligne(3, classe)->valeur(5), nombre) << classe;
    const double n = static_cast<double>(std::size(cas));
    attendre(*s, 1, 2, valeurs({{5, n}}), "2 nuits");
    // The total also counts the reservation without an entry date.
    attendre(*s, 2, 1, valeurs({{5, n + 1}}));
}

TEST_F(ClienteleTest, NoReservationGivesTheTotalsAtZero)
{
    const QDate vide(2030, 1, 1);
    for (const auto& s : {statistiques().CalculerRepartitionPays(vide), statistiques().CalculerRepartitionOrigine(vide),
             statistiques().CalculerDureesSejour(vide)}) {
        ASSERT_TRUE(s);
        // Only the total lines (even sections), at 0.
        ASSERT_FALSE(s->lignes.isEmpty());
        for (const TLigneEdition& l : s->lignes) {
            // Total lines are in even sections, so an odd section here would be a detail line.
            EXPECT_EQ(l.Ident1 % 2, 0) << l.Intitule2.toStdString();
            EXPECT_EQ(l.Valeurs, valeurs({}));
        }
    }
    // The durations have two total lines.
    EXPECT_EQ(statistiques().CalculerDureesSejour(vide)->lignes.size(), 2);
}

struct CasErreur {
    const char* table;
    int mode; // 1 countries, 6 lengths, 7 origins, 8 years
    const char* phrase;
};

// Each CasErreur runs on the full ClienteleTest data.
class ClienteleErreurTest : public ClienteleTest, public ::testing::WithParamInterface<CasErreur> { };

TEST_P(ClienteleErreurTest, FailureIsTracedShownAndLeavesEditions)
{
    const CasErreur& c = GetParam();
    // A first run fills Editions, so the failing run can be seen to leave it unchanged.
    ASSERT_TRUE(statistiques().CalculerDureesSejour(novembre));
    const auto avant = instantane({"Editions"});
    sql(QStringLiteral("DROP TABLE %1").arg(QString::fromLatin1(c.table)));
    std::optional<TStatistique> s;
    switch (c.mode) {
    case 1: s = statistiques().CalculerRepartitionPays(novembre); break;
    case 6: s = statistiques().CalculerDureesSejour(novembre); break;
    case 7: s = statistiques().CalculerRepartitionOrigine(novembre); break;
    default: s = statistiques().CalculerComparaisonAnnees(novembre); break;
    }
    EXPECT_FALSE(s);
    ASSERT_EQ(env.dialogues.messages.size(), 1);
    const QString message = env.dialogues.messages.first().texte;
    EXPECT_TRUE(message.startsWith(QString::fromUtf8(c.phrase))) << message.toStdString();
    // The exact message shown is also written once to Trace.
    EXPECT_EQ(valeur("SELECT COUNT(*) FROM Trace WHERE Evenement = ?", {message}).toInt(), 1);
    EXPECT_EQ(instantane({"Editions"}), avant);
}

INSTANTIATE_TEST_SUITE_P(Cas, ClienteleErreurTest,
    ::testing::Values(CasErreur{"departements", 1, "Erreur pendant le calcul de la répartition par pays : "},
        CasErreur{"Planning", 7, "Erreur pendant le calcul de la répartition par origine de contact : "},
        // The lengths' failure is its error text alone.
        CasErreur{"Reservation", 6, "no such table"},
        CasErreur{"Repas", 8, "Erreur pendant le calcul de la comparaison des années : "}));

TEST(Departements, EveryDepartementOnceWithItsRegion)
{
    const auto& liste = departementsFrancais();
    EXPECT_EQ(liste.size(), 100u); // 95 in mainland France with Corsica as 20, 5 overseas
    QSet<QString> codes, regions;
    for (const TDepartement& d : liste) {
        codes.insert(QString::fromLatin1(d.Departement));
        // Region is read as UTF-16 text, and Departement as Latin-1 text.
        regions.insert(QString::fromUtf16(d.Region));
    }
    EXPECT_EQ(codes.size(), 100);
    EXPECT_EQ(regions.size(), 18);
    EXPECT_TRUE(codes.contains("20"));
    // Corsica is the single code 20, not 2A and 2B.
    EXPECT_FALSE(codes.contains("2A"));
    EXPECT_TRUE(codes.contains("974"));
}

TEST_F(ClienteleTest, ShippedDepartementsWrittenOnlyIntoEmptyTables)
{
    EXPECT_EQ(valeur("SELECT COUNT(*) FROM departements").toInt(), 100);
    EXPECT_EQ(valeur("SELECT COUNT(*) FROM Regions").toInt(), 18);
    EXPECT_EQ(valeur("SELECT Region FROM departements WHERE Departement = '20'").toString(), "Corse");
    EXPECT_EQ(valeur("SELECT Region FROM departements WHERE Departement = '971'").toString(), "Guadeloupe");
    // The user's own rows are kept.
    sql("DELETE FROM departements");
    sql("INSERT INTO departements (Departement, Region) VALUES ('35', 'Bretagne historique')");
    // Departements already holds a row of the user's, so it is left alone; Regions was already
    // full, so it stays at 18 rows with no message.
    velorin.statistiques().creerDepartements();
    EXPECT_EQ(valeur("SELECT COUNT(*) FROM departements").toInt(), 1);
    EXPECT_EQ(valeur("SELECT COUNT(*) FROM Regions").toInt(), 18);
    EXPECT_TRUE(env.dialogues.messages.isEmpty());
}

} // namespace
} // namespace velorin::test
