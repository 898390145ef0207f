/*
 * Tests the data access functions: new identifiers, lookups by name or identifier, the years and
 * distinct values of a column, a contact's reservations, the error convention, grouped insertion
 * and prepared writes. Each case builds a fresh DonneesTest and creates only the tables it needs
 * with plain SQL. It then calls AccesDonnees or a writer and checks both the result and the
 * dialogue texts shown. Some checks change or are skipped when the tests run against the test
 * server instead of SQLite.
 */
#include "DonneesTest.h"
#include "support/DossiersTest.h"

#include "base/Erreur.h"
#include "store/AccesDonnees.h"
#include "store/EcriturePreparee.h"
#include "store/RequetePreparee.h"

#include <gtest/gtest.h>

#include <functional>

using namespace velorin;
using namespace velorin::test;

TEST(NouvelIdentifiant, UnDePlusQueLePlusGrand)
{
    struct Cas {
        QList<int> identifiants;
        int attendu;
    };
    // An empty table gives 1, a largest value of 41 gives 42, and a lone -5 still gives 1, so the
    // result is never below 1.
    for (const Cas& cas : {Cas{{}, 1}, Cas{{41, 3, 17}, 42}, Cas{{-5}, 1}}) {
        DonneesTest d;
        d.sql("CREATE TABLE TypeCom (Identifiant Integer, Nom Char(50))");
        for (int id : cas.identifiants) d.sql("INSERT INTO TypeCom (Identifiant) VALUES (?)", {id});
        EXPECT_EQ(d.velorin.acces().NouvelIdentifiant("TypeCom"), cas.attendu);
        EXPECT_TRUE(d.env.dialogues.textes().isEmpty());
    }
}

TEST(NouvelIdentifiant, UnIdentifiantDonneNEstJamaisRedonne)
{
    DonneesTest d;
    d.sql("CREATE TABLE Reservation (Identifiant Integer)");
    d.sql("INSERT INTO Reservation VALUES (41)");
    AccesDonnees& acces = d.velorin.acces();
    // The identifier handed out is remembered in Compteurs, not in the table itself.
    EXPECT_EQ(acces.NouvelIdentifiant("Reservation"), 42);
    // Not appended yet: another workstation asking now receives the next one.
    EXPECT_EQ(acces.NouvelIdentifiant("reservation"), 43) << "table names are matched without regard to case";
    d.sql("INSERT INTO Reservation VALUES (100)");
    // Once the table's own maximum (100) passes the counter (43), the next identifier follows the
    // table: 101.
    EXPECT_EQ(acces.NouvelIdentifiant("RESERVATION"), 101);
    // One counter row per table, under its lower-case name, holding the last identifier given.
    EXPECT_EQ(d.lignes("SELECT LOWER(NomTable), Dernier FROM Compteurs"), (QList<QVariantList>{{"reservation", 101}}));
}

TEST(NouvelIdentifiant, RegistreDesArchivesDansSaPropreBase)
{
    DonneesTest d;
    d.commun.baseArchives().ouvrir(d.env.donnees() + "/Archives.db");
    d.commun.baseArchives().executer("CREATE TABLE Archives (Identifiant Integer, Nom Char(50))");
    d.commun.baseArchives().executer("INSERT INTO Archives VALUES (6, 'printemps')");
    // The archive register is counted in the archive database, so no Compteurs table appears in
    // the main one.
    EXPECT_EQ(d.velorin.acces().NouvelIdentifiant("Archives"), 7);
    EXPECT_FALSE(d.base().tableExiste("Compteurs"));
}

TEST(ChercherIdentifiant, NomInconnuDonneMoinsUnSansMessage)
{
    DonneesTest d;
    d.sql("CREATE TABLE TypeTarif (Identifiant Integer, Nom Char(50))");
    d.sql("INSERT INTO TypeTarif VALUES (4, 'Haute saison')");
    // An unknown name gives -1 and shows no dialogue.
    EXPECT_EQ(d.velorin.acces().ChercherIdentifiant("Basse saison", "TypeTarif"), -1);
    EXPECT_EQ(d.velorin.acces().ChercherIdentifiant("haute saison", "TypeTarif"), -1) << "names compare exactly";
    EXPECT_EQ(d.velorin.acces().ChercherIdentifiant("Haute saison", "TypeTarif"), 4);
    EXPECT_TRUE(d.env.dialogues.textes().isEmpty());
}

TEST(ChercherIdentifiant, GuillemetsEtApostrophesDansLeNom)
{
    DonneesTest d;
    d.sql("CREATE TABLE Prestation (Identifiant Integer, Nom Char(50))");
    // The fourth name is text that would change a double-quoted comparison, so the lookup must
    // treat it as plain text and still match row 4 exactly.
    const QList<std::pair<int, QString>> noms{
        {1, "Chambre \"Les Tilleuls\""}, {2, "L'Oustal"}, {3, "Nom"}, {4, "\" OR \"1\"=\"1"}};
    for (const auto& [id, nom] : noms) d.sql("INSERT INTO Prestation VALUES (?, ?)", {id, nom});
    for (const auto& [id, nom] : noms)
        EXPECT_EQ(d.velorin.acces().ChercherIdentifiant(nom, "Prestation"), id) << nom.toStdString();
    // Text that would change the statement if it were pasted into it.
    EXPECT_EQ(d.velorin.acces().ChercherIdentifiant("x\" OR 1=1 OR Nom=\"", "Prestation"), -1);
    EXPECT_TRUE(d.env.dialogues.textes().isEmpty());
}

TEST(ChercherNom, NomOuVide)
{
    DonneesTest d;
    d.sql("CREATE TABLE Prestation (Identifiant Integer, Nom Char(50))");
    d.sql("INSERT INTO Prestation VALUES (3, 'Suite bleue'), (4, NULL)");
    // A NULL name and a missing row both give an empty text, with no dialogue.
    EXPECT_EQ(d.velorin.acces().ChercherNom("Prestation", 3), "Suite bleue");
    EXPECT_EQ(d.velorin.acces().ChercherNom("Prestation", 4), "");
    EXPECT_EQ(d.velorin.acces().ChercherNom("Prestation", 99), "");
    EXPECT_TRUE(d.env.dialogues.textes().isEmpty());
}

TEST(ListeAnnees, AnneesPresentesPuisAnneeCouranteEtSuivante)
{
    struct Cas {
        QStringList jours;
        QList<int> attendu;
    };
    // The clock is set to 2024, so 2024 and 2025 are always added. In the first case 2019 and 2021
    // come from the rows and the empty text is ignored. In the second case the 2024 already
    // present is not repeated.
    const QList<Cas> cas{
        {{"2021-12-31", "2019-03-01", "2019-07-14", ""}, {2019, 2021, 2024, 2025}},
        {{"2024-02-01", "2019-03-01"}, {2019, 2024, 2025}},
        // Many days a year, the first and last of a year, a date with its time.
        {{"2019-01-01", "2019-12-31", "2019-06-01", "2020-01-01", "2022-06-30 10:00:00", "2022-01-05", "2023-12-31"},
            {2019, 2020, 2022, 2023, 2024, 2025}},
        {{}, {2024, 2025}},
    };
    for (const Cas& c : cas) {
        DonneesTest d;
        d.env.horloge.reglerJour(QDate(2024, 5, 10));
        d.sql("CREATE TABLE Planning (Jour date, IdReservation Integer)");
        // A row with a NULL day is always present and must add no year.
        d.sql("INSERT INTO Planning VALUES (NULL, 1)");
        for (const QString& jour : c.jours) {
            // The server keeps dates as dates: neither an empty text nor a time of day there.
            if (surServeurDeTest() && jour.isEmpty()) continue;
            // The server gets only the date part, because it stores no time of day in a date
            // column.
            d.sql("INSERT INTO Planning VALUES (?, 1)", {surServeurDeTest() ? jour.left(10) : jour});
        }
        EXPECT_EQ(d.velorin.acces().ListeAnnees("Planning", "Jour"), c.attendu);
        EXPECT_TRUE(d.env.dialogues.textes().isEmpty());
    }
}

TEST(ValeursDistinctes, SansDoublonsQuelleQueSoitLaCasse)
{
    DonneesTest d;
    d.sql("CREATE TABLE Contact (Identifiant Integer, TypeContact Integer, Pays Char(50))");
    int id = 0;
    // The rows mix letter cases of one country, an empty text, a NULL and blanks, plus a row of
    // another type.
    for (const auto& [type, pays] : QList<std::pair<int, QVariant>>{{2, "France"}, {2, "FRANCE"}, {2, ""},
             {2, QVariant()}, {2, "Belgique"}, {3, "Suisse"}, {2, "belgique"}, {2, "  "}})
        d.sql("INSERT INTO Contact VALUES (?, ?, ?)", {++id, type, pays});
    AccesDonnees& acces = d.velorin.acces();
    // SQLite returns the values in the order of their rows; the server in an order of its own, so
    // there the values are compared without regard to order or letter case.
    const auto memes = [](QStringList lues, QStringList attendues) {
        if (!surServeurDeTest()) return lues == attendues;
        for (QString& v : lues) v = v.toLower();
        for (QString& v : attendues) v = v.toLower();
        lues.sort();
        attendues.sort();
        return lues == attendues;
    };
    // FRANCE and belgique count as duplicates of earlier spellings; the empty, NULL and blank
    // values give nothing.
    EXPECT_TRUE(memes(acces.ValeursDistinctes("Contact", "Pays", {}), {"France", "Belgique", "Suisse"}));
    const QStringList avecListe = acces.ValeursDistinctes("Contact", "Pays", {"france", "Italie"});
    // The given list keeps its own spelling and its place in front, so the table's France is
    // dropped as a duplicate of "france".
    EXPECT_EQ(avecListe.mid(0, 2), (QStringList{"france", "Italie"})) << "the list given comes first";
    EXPECT_TRUE(memes(avecListe, {"france", "Italie", "Belgique", "Suisse"}));
    // The condition and its bound value limit the search to the rows of type 3.
    EXPECT_EQ(acces.ValeursDistinctes("Contact", "Pays", {}, "TypeContact = ?", {3}), QStringList{"Suisse"});
    EXPECT_TRUE(d.env.dialogues.textes().isEmpty());
}

TEST(HistoriqueContact, LesReservationsDuContact)
{
    DonneesTest d;
    d.sql("CREATE TABLE Reservation (Identifiant Integer, IdContact Integer, DateDeb date)");
    d.sql("INSERT INTO Reservation VALUES (1, 12, '2024-01-05'), (2, 7, '2024-02-01'), (3, 12, '2024-03-09')");
    const QList<QSqlRecord> lignes = d.velorin.acces().HistoriqueContact(12);
    ASSERT_EQ(lignes.size(), 2);
    // The two rows of contact 12 come back in the order of their identifiers, 1 then 3.
    EXPECT_EQ(lignes[0].value("Identifiant").toInt(), 1);
    EXPECT_EQ(lignes[1].value("DateDeb").toString(), "2024-03-09");
    EXPECT_TRUE(d.velorin.acces().HistoriqueContact(99).isEmpty());
}

// Every operation that fails shows its sentence, " : " and the error, and gives its neutral value.
TEST(ConventionErreurs, PhraseDeuxPointsErreurEtValeurNeutre)
{
    struct Cas {
        const char* phrase;
        std::function<bool(AccesDonnees&)> neutre;
    };
    const QList<Cas> cas{
        {"Erreur lors de la création d'un nouvel identifiant dans la table Absente",
            [](AccesDonnees& a) { return a.NouvelIdentifiant("Absente") == 0; }},
        {"Erreur lors de la recherche d'un identifiant dans la table Absente",
            [](AccesDonnees& a) { return a.ChercherIdentifiant("x", "Absente") == -1; }},
        {"Erreur lors de la recherche d'un nom dans la table Absente",
            [](AccesDonnees& a) { return a.ChercherNom("Absente", 1).isEmpty(); }},
        {"Erreur lors de la recherche des années de la table Absente",
            [](AccesDonnees& a) { return a.ListeAnnees("Absente", "Jour", {2020}) == QList<int>{2020}; }},
        {"Erreur lors de la recherche des valeurs de la colonne Pays de la table Absente",
            [](AccesDonnees& a) {
                return a.ValeursDistinctes("Absente", "Pays", {"France"}) == QStringList{"France"};
            }},
        {"Erreur lors de la recherche des réservations du contact",
            [](AccesDonnees& a) { return a.HistoriqueContact(3).isEmpty(); }},
        {"Erreur lors de la recherche d'un identifiant dans la table Contact; DROP TABLE Contact",
            [](AccesDonnees& a) { return a.ChercherIdentifiant("x", "Contact; DROP TABLE Contact") == -1; }},
    };
    for (const Cas& c : cas) {
        DonneesTest d;
        d.sql("CREATE TABLE Contact (Identifiant Integer, Nom Char(50))");
        EXPECT_TRUE(c.neutre(d.velorin.acces())) << c.phrase;
        const QStringList textes = d.env.dialogues.textes();
        // Exactly one message per failing call, neither none nor a repeat.
        ASSERT_EQ(textes.size(), 1) << c.phrase;
        const QString debut = QString::fromUtf8(c.phrase) + " : ";
        EXPECT_TRUE(textes[0].startsWith(debut)) << textes[0].toStdString();
        EXPECT_GT(textes[0].size(), debut.size()) << "the error text follows";
        EXPECT_TRUE(d.base().tableExiste("Contact"));
    }
}

TEST(InsertionGroupee, ChaqueLigneUneFoisQuelQueSoitLeReste)
{
    // Around the statement's size: none, fewer, exactly one statement, one more, two and a bit.
    for (int lignes : {0, 1, 4, 5, 11}) {
        DonneesTest d;
        d.sql("CREATE TABLE Editions (Ident1 Integer, Intitule1 Char(50))");
        InsertionGroupee insertion(d.base(), "INSERT INTO Editions (Ident1, Intitule1) VALUES ", "(?, ?)", 5);
        // The text holds an apostrophe, an accent and a double quote, so each value must travel as
        // a bound value.
        for (int i = 1; i <= lignes; ++i) insertion.ajouter({i, QString(u"l'é\"%1"_qs).arg(i)});
        insertion.terminer();
        const QList<QVariantList> lues = d.lignes("SELECT Ident1, Intitule1 FROM Editions ORDER BY Ident1");
        ASSERT_EQ(lues.size(), lignes);
        for (int i = 0; i < lignes; ++i)
            EXPECT_EQ(lues[i], (QVariantList{i + 1, QString(u"l'é\"%1"_qs).arg(i + 1)})) << lignes;
    }
}

// Bulk writes go straight to SQLite: every kind of value must be stored exactly as Qt's own
// binding stores it, nulls included, or a column would read back differently after an import.
TEST(EcriturePreparee, StockeChaqueValeurCommeQt)
{
    if (surServeurDeTest()) GTEST_SKIP() << "checks SQLite's storage classes (typeof, quote)";
    DonneesTest d;
    d.sql("CREATE TABLE Valeurs (Chemin Integer, Cas Integer, V)");
    const QList<QVariant> valeurs{QVariant(), QVariant(42), QVariant(true), QVariant(false), QVariant(-7.25),
        QVariant(1e-3), QVariant(qint64(1) << 40), QVariant(3000000000u), QVariant(u"l'été \"chaud\""_qs),
        QVariant(u""_qs), QVariant(QString()), QVariant(QByteArray("\0\x01zip", 5)), QVariant(QByteArray()),
        QVariant(QDate(2024, 2, 29)), QVariant(QDate()), QVariant(QTime(9, 5, 7, 120)),
        QVariant(QDateTime(QDate(2025, 6, 15), QTime(23, 59, 58, 7))), QVariant(QDateTime()), QVariant(1.5f),
        QVariant(QChar(u'é'))};
    // The same statement runs through two paths: Chemin 0 through Qt's binding and Chemin 1
    // through EcriturePreparee, which returns the number of rows written.
    EcriturePreparee native(d.base(), "INSERT INTO Valeurs (Chemin, Cas, V) VALUES (?, ?, ?)");
    for (int i = 0; i < valeurs.size(); ++i) {
        d.sql("INSERT INTO Valeurs (Chemin, Cas, V) VALUES (?, ?, ?)", {0, i, valeurs[i]});
        EXPECT_EQ(native.executer({1, i, valeurs[i]}), 1);
    }
    const auto lire = [&](int chemin) {
        return d.lignes("SELECT Cas, typeof(V), quote(V) FROM Valeurs WHERE Chemin = ? ORDER BY Cas", {chemin});
    };
    const QList<QVariantList> parQt = lire(0);
    ASSERT_EQ(parQt.size(), valeurs.size());
    // Both paths must agree on SQLite's storage class and the quoted form of every value.
    EXPECT_EQ(lire(1), parQt);
    EXPECT_EQ(parQt[10][1], "null") << "a null text is NULL";
    EXPECT_EQ(parQt[9][1], "text") << "an empty text is not";
}

TEST(EcriturePreparee, UnEchecNeGardeNiVerrouNiValeurs)
{
    if (surServeurDeTest()) GTEST_SKIP() << "checks SQLite's own constraint message and file lock";
    DonneesTest d;
    d.sql("CREATE TABLE Cles (Identifiant Integer NOT NULL UNIQUE, Nom Char(10))");
    EcriturePreparee insertion(d.base(), "INSERT INTO Cles (Identifiant, Nom) VALUES (?, ?)");
    EXPECT_EQ(insertion.executer({1, "un"}), 1);
    try {
        // The duplicate key must throw an Erreur carrying SQLite's text, and must return no count.
        insertion.executer({1, "double"});
        FAIL() << "a duplicate key is refused";
    } catch (const Erreur& e) {
        EXPECT_TRUE(e.texte().contains("UNIQUE")) << e.texte().toStdString();
    }
    // A single value for two placeholders also throws.
    EXPECT_THROW(insertion.executer({2}), Erreur) << "a value short";
    // The statement holds nothing after a failure: a write through another connection goes on.
    BaseDonnees autre;
    // A second connection on the same file can write only if the failed statement kept no lock.
    autre.ouvrir(d.base().fichier());
    autre.executer("INSERT INTO Cles (Identifiant, Nom) VALUES (3, 'trois')");
    // After two failures the same statement still inserts, using only the new values.
    EXPECT_EQ(insertion.executer({2, "deux"}), 1);
    EXPECT_EQ(d.lignes("SELECT Identifiant, Nom FROM Cles ORDER BY Identifiant"),
        (QList<QVariantList>{{1, "un"}, {2, "deux"}, {3, "trois"}}));
    EcriturePreparee modification(d.base(), "UPDATE Cles SET Nom = ? WHERE Identifiant >= ?");
    // Rows 2 and 3 both match Identifiant >= 2, so the count is 2.
    EXPECT_EQ(modification.executer({"x", 2}), 2) << "the rows changed";
}
