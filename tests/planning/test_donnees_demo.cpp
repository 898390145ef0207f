/*
 * Tests the demo-data generator. Each test builds a fresh program folder, runs the generator with
 * a fixed reference day, and checks the resulting database through plain SQL. DossierDemo builds
 * the test environment, the shared data module and the Velorin module in that order, so the
 * generator and the queries work on one base. Three helpers write date and aggregation SQL for
 * either the test server or the local SQLite file, so the same checks run on both. The checks
 * cover consistency of rows and amounts, an outside Python check of the amounts, identical output
 * for identical parameters, and refusal to write into a folder that already holds data.
 */
#include "PlanningTest.h"

#include "base/Erreur.h"
#include "outils/DonneesDemo.h"

#include <QProcess>

#include <gtest/gtest.h>

using namespace velorin;
using namespace velorin::test;

namespace {

// A program folder with the shipped description and an empty data folder.
struct DossierDemo {
    // The body runs after all three members are built, so the base is created once commun and
    // velorin share the environment.
    DossierDemo() { commun.creer(); }

    BilanDemo generer()
    {
        // A fixed reference day: the checks below rely on it, with options strictly after
        // 2025-06-15 and planning years from 2022 to 2026.
        ParametresDemo p;
        p.reference = jour("2025-06-15");
        return GenerateurDemo(velorin).generer(p);
    }
    QVariant valeur(const QString& sql) { return commun.base().valeur(sql); }
    int nombre(const QString& sql) { return valeur(sql).toInt(); }

    // Declaration order is initialisation order: commun takes env's services and programme, and
    // velorin takes commun, so moving these lines would hand over unbuilt objects.
    EnvironnementTest env;
    DMCommun commun{env.services(), env.programme()};
    DMVelorin velorin{commun};
};

// A date as a number of days, and the texts of a column joined in a given order, as each engine
// writes them.
QString numeroJour(const QString& date)
{
    // Only differences between two day numbers are used, so the two origins do not matter:
    // 2025-03-10 and 2025-03-12 differ by 2 on both engines.
    return surServeurDeTest() ? u"("_qs + date + u" - DATE '2000-01-01')"_qs : u"julianday("_qs + date + u")"_qs;
}
QString annee(const QString& date)
{
    return surServeurDeTest() ? u"to_char("_qs + date + u", 'YYYY')"_qs : u"strftime('%Y', "_qs + date + u")"_qs;
}
QString textesJoints(const QString& texte, const QString& ordre)
{
    // The local form takes no ordering argument, so `ordre` only affects the server query.
    return surServeurDeTest() ? u"string_agg("_qs + texte + u", ',' ORDER BY "_qs + ordre + u")"_qs
                              : u"group_concat("_qs + texte + u", ',')"_qs;
}

} // namespace

TEST(DonneesDemo, BaseCoherente)
{
    DossierDemo d;
    const BilanDemo bilan = d.generer();
    // Any message raised while generating fails the test at once and prints the texts.
    ASSERT_TRUE(d.env.dialogues.textes().isEmpty()) << d.env.dialogues.textes().join("\n").toStdString();
    EXPECT_EQ(bilan.hebergements, 12);
    EXPECT_GT(bilan.reservations, 1000);
    // Type 0 rows of prestation are the accommodations, and there must be as many as the summary
    // reports.
    EXPECT_EQ(d.nombre("SELECT COUNT(*) FROM prestation WHERE TypePrest = 0"), 12);
    EXPECT_EQ(d.nombre("SELECT COUNT(*) FROM Reservation"), bilan.reservations);
    // One Planning row per accommodation-night, so the count must equal the summary's nights.
    EXPECT_EQ(d.nombre("SELECT COUNT(*) FROM Planning"), bilan.nuits);
    EXPECT_EQ(d.valeur("SELECT MIN(Jour) FROM Planning").toString().left(4), u"2022"_qs);
    EXPECT_EQ(d.valeur("SELECT MAX(Jour) FROM Planning").toString().left(4), u"2026"_qs);

    // One row per accommodation and night (the unique index guarantees it), each of an
    // existing reservation, inside its dates and in its state.
    EXPECT_EQ(d.nombre("SELECT COUNT(*) FROM (SELECT IdPrest, Jour FROM Planning GROUP BY IdPrest, Jour "
                       "HAVING COUNT(*) > 1) AS Doubles"),
        0);
    EXPECT_EQ(d.nombre("SELECT COUNT(*) FROM Planning P LEFT JOIN Reservation R ON R.Identifiant = P.IdReservation "
                       "WHERE R.Identifiant IS NULL"),
        0);
    EXPECT_EQ(d.nombre("SELECT COUNT(*) FROM Reservation WHERE DateFin < DateDeb OR DateDeb IS NULL"), 0);
    EXPECT_EQ(d.nombre("SELECT COUNT(*) FROM Planning P JOIN Reservation R ON R.Identifiant = P.IdReservation "
                       "WHERE P.Jour < R.DateDeb OR P.Jour > R.DateFin OR P.Etat <> R.Etat"),
        0);
    // Rows per reservation = days from DateDeb to DateFin inclusive × distinct accommodations: a
    // stay from 10 to 12 March on two rooms needs (2 + 1) × 2 = 6 rows.
    EXPECT_EQ(d.nombre("SELECT COUNT(*) FROM Reservation R WHERE (SELECT COUNT(*) FROM Planning P "
                       "WHERE P.IdReservation = R.Identifiant) <> ("
                  + numeroJour("R.DateFin") + " - " + numeroJour("R.DateDeb")
                  + " + 1) * "
                    "(SELECT COUNT(DISTINCT IdPrest) FROM Planning P WHERE P.IdReservation = R.Identifiant)"),
        0);
    // Only states 0, 2 and 3 may appear, and each of them at least once, so every branch the
    // planning draws has data.
    EXPECT_EQ(d.nombre("SELECT COUNT(*) FROM Reservation WHERE Etat NOT IN (0, 2, 3)"), 0);
    for (const int etat : {0, 2, 3})
        EXPECT_GT(d.nombre(u"SELECT COUNT(*) FROM Reservation WHERE Etat = %1"_qs.arg(etat)), 0) << etat;
    EXPECT_EQ(d.nombre("SELECT COUNT(*) FROM Reservation WHERE Etat = 2 AND DateDeb <= '2025-06-15'"), 0)
        << "options are future stays";

    // Closures: no guest, no price; stays: an existing guest.
    EXPECT_EQ(d.nombre("SELECT COUNT(*) FROM Reservation WHERE Etat = 0 AND (IdContact <> -1 OR PrixTotal <> 0)"), 0);
    // An IdTarif of -1 marks a night without a tariff, which is the only form a closure night may
    // take.
    EXPECT_EQ(d.nombre("SELECT COUNT(*) FROM Planning WHERE Etat = 0 AND (IdTarif <> -1 OR PrixUnit <> 0)"), 0);
    EXPECT_EQ(d.nombre("SELECT COUNT(*) FROM Reservation R LEFT JOIN Contact C ON C.Identifiant = R.IdContact "
                       "WHERE R.Etat > 0 AND (C.Identifiant IS NULL OR C.TypeContact <> 2)"),
        0);

    // Amounts: the VAT parts make up the total; the total is the nights, services and meals
    // (less the discount); the paid amount is the sum of the receipts.
    EXPECT_EQ(d.nombre("SELECT COUNT(*) FROM Reservation WHERE Etat > 0 AND (ABS(HT1 + TVA1 - TTC1) >= 0.005 "
                       "OR ABS(HT2 + TVA2 - TTC2) >= 0.005 OR ABS(TTC1 + TTC2 - PrixTotal) >= 0.005)"),
        0);
    // Only reservations without a discount are checked here; the 0.015 tolerance absorbs rounding
    // over three sums, and COALESCE counts a stay without services or meals as 0.
    EXPECT_EQ(
        d.nombre("SELECT COUNT(*) FROM Reservation R WHERE Etat > 0 AND ValRemise = 0 AND ABS(PrixTotal - ("
                 "(SELECT SUM(PrixUnit) FROM Planning P WHERE P.IdReservation = R.Identifiant) + "
                 "COALESCE((SELECT SUM(PrixTot) FROM PrestCompl S WHERE S.IdReservation = R.Identifiant "
                 "AND S.TypePrest = 1 AND S.Offert = 0), 0) + "
                 "COALESCE((SELECT SUM(PrixTot) FROM Repas M WHERE M.IdReservation = R.Identifiant), 0))) > 0.015"),
        0);
    EXPECT_GT(d.nombre("SELECT COUNT(*) FROM Reservation WHERE ValRemise <> 0"), 0);
    // A discounted reservation must carry exactly one type 4 line with a negative unit price.
    EXPECT_EQ(d.nombre("SELECT COUNT(*) FROM Reservation R WHERE ValRemise <> 0 AND (SELECT COUNT(*) FROM PrestCompl S "
                       "WHERE S.IdReservation = R.Identifiant AND S.TypePrest = 4 AND S.PrixUnit < 0) <> 1"),
        0);
    // DejaPaye must match the sum of the type 1 DepRec entries that point to the reservation; a
    // stay with no receipt must show 0.
    EXPECT_EQ(d.nombre("SELECT COUNT(*) FROM Reservation R WHERE ABS(DejaPaye - COALESCE((SELECT SUM(Montant) "
                       "FROM DepRec E WHERE E.TypeEcr = 1 AND E.IdRef = R.Identifiant), 0)) > 0.001"),
        0);

    // Stays over and paid are invoiced, groups once, numbered with the year of the departure;
    // an invoice comes to the price of its stays and its receipts carry its number.
    EXPECT_GT(bilan.factures, 100);
    EXPECT_GT(d.nombre("SELECT COUNT(*) FROM Regroupements"), 0);
    EXPECT_EQ(d.nombre("SELECT COUNT(*) FROM Reservation R LEFT JOIN Factures F ON F.Identifiant = R.IdFact "
                       "WHERE R.NumFac <> '' AND (F.Identifiant IS NULL OR F.NumFac <> R.NumFac)"),
        0);
    // An invoice may differ from the sum of its reservations by at most 3.5 cents.
    EXPECT_EQ(d.nombre("SELECT COUNT(*) FROM Factures F WHERE ABS(F.PrixTotal - (SELECT SUM(R.PrixTotal) FROM "
                       "Reservation R WHERE R.IdFact = F.Identifiant)) > 0.035"),
        0);
    // The expected number is 'FA', the invoice year, '-', then the invoice's rank by Identifiant
    // over all invoices: the third invoice, dated 2024, must read FA2024-3.
    EXPECT_EQ(d.nombre(u"SELECT COUNT(*) FROM Factures WHERE NumFac <> 'FA' || "_qs + annee(u"DateFact"_qs)
                  + u" || '-' || (SELECT COUNT(*) FROM Factures G WHERE G.Identifiant <= Factures.Identifiant)"_qs),
        0);
    // options.NumFac holds the next number to issue, one past the number of invoices written.
    EXPECT_EQ(d.nombre("SELECT NumFac FROM options"), bilan.factures + 1);
    // A receipt's RefPiece must equal the invoice number of its reservation.
    EXPECT_EQ(d.nombre("SELECT COUNT(*) FROM DepRec E JOIN Reservation R ON R.Identifiant = E.IdRef "
                       "WHERE E.TypeEcr = 1 AND E.RefPiece <> R.NumFac"),
        0);

    // Lines belong to stays in state 2 or 3, meals inside the stay.
    EXPECT_EQ(d.nombre("SELECT COUNT(*) FROM PrestCompl S LEFT JOIN Reservation R ON R.Identifiant = S.IdReservation "
                       "WHERE R.Identifiant IS NULL OR R.Etat < 2"),
        0);
    EXPECT_EQ(d.nombre("SELECT COUNT(*) FROM Repas M LEFT JOIN Reservation R ON R.Identifiant = M.IdReservation "
                       "WHERE R.Identifiant IS NULL OR R.Etat < 2 OR M.Jour < R.DateDeb OR M.Jour > R.DateFin"),
        0);
    // Every priced night must use a tariff that exists for its own accommodation and is marked
    // applicable.
    EXPECT_EQ(
        d.nombre("SELECT COUNT(*) FROM Planning P LEFT JOIN Tarifs T ON T.IdPrest = P.IdPrest "
                 "AND T.IdTarif = P.IdTarif WHERE P.IdTarif <> -1 AND (T.Identifiant IS NULL OR T.Applicable = 0)"),
        0);
    EXPECT_EQ(d.nombre("SELECT COUNT(*) FROM Contact WHERE Mail NOT LIKE '%@example.%'"), 0);

    // Gift vouchers: one open, one paid, one turned into a stay that carries its payments.
    EXPECT_EQ(d.nombre("SELECT COUNT(*) FROM BonsCadeau"), 3);
    // Of the three vouchers, one has no stay and nothing paid, and one has no stay and is fully
    // paid.
    EXPECT_EQ(d.nombre("SELECT COUNT(*) FROM BonsCadeau WHERE IdReservDest <= 0 AND DejaPaye = 0"), 1);
    EXPECT_EQ(
        d.nombre("SELECT COUNT(*) FROM BonsCadeau WHERE IdReservDest <= 0 AND ABS(DejaPaye - PrixTotal) < 0.005"), 1);
    // The third is joined both ways, stay to voucher and voucher to stay, with the same start day,
    // the same price and the stay fully paid.
    EXPECT_EQ(d.nombre("SELECT COUNT(*) FROM BonsCadeau B JOIN Reservation R ON R.Identifiant = B.IdReservDest "
                       "AND R.IdBonSource = B.Identifiant AND R.DateDeb = B.DateDebRes "
                       "WHERE ABS(R.DejaPaye - R.PrixTotal) < 0.005 AND ABS(R.PrixTotal - B.PrixTotal) < 0.005"),
        1);
    // Each as the voucher screen makes it: a room of the catalogue on one of its tariffs, priced.
    EXPECT_EQ(d.nombre("SELECT COUNT(*) FROM BonsCadeau B JOIN BonCHeb L ON L.IdBon = B.Identifiant "
                       "JOIN Prestation P ON P.Identifiant = L.IdPrest AND P.TypePrest = 0 "
                       "JOIN Tarifs T ON T.IdPrest = L.IdPrest AND T.IdTarif = L.IdTarif "
                       "WHERE L.PrixTot > 0 AND B.PrixTotal >= L.PrixTot"),
        3);

    // The planning reads it.
    DonneesPlanning planning(d.velorin.commun(), d.velorin.acces(), d.velorin.options());
    // Options are loaded before the planning reads the accommodations and the window, which both
    // depend on them.
    d.velorin.options().ChargerOptions();
    TListeChambres liste;
    planning.ChargerListeHebergements(liste);
    // A window around the reference day must show nights in the month and turnover for the
    // previous year.
    const FenetrePlanning fenetre = planning.ChargerFenetre(liste, jour("2025-06-14"));
    EXPECT_GT(fenetre.Totaux.TotNuitMois, 0);
    EXPECT_GT(fenetre.TotauxAnneePrecedente.CAAn, 0);
    EXPECT_TRUE(d.env.dialogues.textes().isEmpty());
}

// Every stored amount to the cent, by a check written apart from the program: its own SQL,
// run by the system's Python.
TEST(DonneesDemo, MontantsAuCentimeSelonUneVerificationIndependante)
{
    // The script opens the local Velorin.db file, which does not exist when the base lives on the
    // test server.
    if (surServeurDeTest()) GTEST_SKIP() << "The independent check reads a data folder's Velorin.db file";
    DossierDemo d;
    const BilanDemo bilan = d.generer();
    // The check must meet at least one discounted stay, or its discount path would go unchecked.
    ASSERT_GT(d.nombre("SELECT COUNT(*) FROM Reservation WHERE ValRemise <> 0"), 0);
    QProcess verification;
    // Merged channels put the script's error output into `sortie`, so a failure prints all of it.
    verification.setProcessChannelMode(QProcess::MergedChannels);
    verification.start(
        u"/usr/bin/python3"_qs, {QStringLiteral(VELORIN_VERIFIER_MONTANTS), d.env.donnees() + u"/Velorin.db"_qs});
    // The script gets up to 120 s; a timeout stops the test here.
    ASSERT_TRUE(verification.waitForFinished(120000));
    const QString sortie = QString::fromUtf8(verification.readAll());
    EXPECT_EQ(verification.exitCode(), 0) << sortie.toStdString();
    // The script reports its count of faulty lines; only a count of 0 passes.
    EXPECT_TRUE(sortie.contains(u"Lignes en défaut : 0"_qs)) << sortie.toStdString();
    EXPECT_TRUE(sortie.contains(u"Séjours vérifiés : "_qs)) << sortie.toStdString();
    EXPECT_GT(bilan.reservations, 1000);
}

TEST(DonneesDemo, MemesParametresMemesDonnees)
{
    // Two separate folders filled with the same parameters; each query below reduces a table to
    // one value that must match across both.
    DossierDemo a, b;
    a.generer();
    b.generer();
    // Weighting each day number by IdPrest and Etat makes a night moved to another day, room or
    // state change the sum.
    for (const QString& sql : {u"SELECT COUNT(*) || ' ' || SUM(PrixTotal) || ' ' || SUM(DejaPaye) FROM Reservation"_qs,
             u"SELECT "_qs + textesJoints(u"Nom || Prenom || Ville"_qs, u"Identifiant"_qs) + u" FROM Contact"_qs,
             u"SELECT SUM("_qs + numeroJour(u"Jour"_qs) + u" * IdPrest * Etat) FROM Planning"_qs,
             u"SELECT "_qs + textesJoints(u"Jour || Remarque"_qs, u"Jour"_qs) + u" FROM Remarques"_qs})
        EXPECT_EQ(a.valeur(sql), b.valeur(sql)) << sql.toStdString();
}

TEST(DonneesDemo, RefuseUnDossierQuiContientDesDonnees)
{
    DossierDemo d;
    // A second run on a filled folder must throw and leave the planning as it was.
    d.generer();
    const int avant = d.nombre("SELECT COUNT(*) FROM Planning");
    EXPECT_THROW(d.generer(), Erreur);
    EXPECT_EQ(d.nombre("SELECT COUNT(*) FROM Planning"), avant);

    DossierDemo autre;
    // A folder whose only data is one contact must also be refused, keeping the contact and
    // creating no accommodation.
    autre.commun.base().executer(u"CREATE TABLE Contact (Identifiant INTEGER, Nom CHAR(50))"_qs);
    autre.commun.base().executer(u"INSERT INTO Contact (Identifiant, Nom) VALUES (1, 'Vrai client')"_qs);
    EXPECT_THROW(autre.generer(), Erreur);
    EXPECT_EQ(autre.nombre("SELECT COUNT(*) FROM Contact"), 1);
    EXPECT_EQ(autre.nombre("SELECT COUNT(*) FROM prestation"), 0);
}
