/*
 * Tests for the Reparations steps. Most tests build a few tables by hand in a fresh DonneesTest
 * and run one step, passing either a ProgressionTest or nullptr. Each then checks the resulting
 * rows, the progress labels, and that no dialog text was raised. A step that fails reports one
 * dialog message starting with "Erreur pendant ..." and leaves its table as it was. reparerDonnees
 * chains several steps in a fixed order. The last tests run the whole start-up through Demarrage,
 * and run the VAT step on a database built by the verification.
 */
#include "store/DonneesTest.h"
#include "support/BaseVerifiee.h"

#include "app/screens/Demarrage.h"
#include "maintenance/Reparations.h"

#include <QDir>
#include <QFileInfo>
#include <QMainWindow>

#include <gtest/gtest.h>

using namespace velorin;
using namespace velorin::test;

namespace {
using Lignes = QList<QVariantList>;

// Every write, the start of a write transaction included, fails with a message (or works again).
void lectureSeule(RequetesTest& d, bool seule)
{
    // The server and SQLite need different statements to turn writes off. The setting stays on the
    // connection until it is called again with false, so any test data must be written before it
    // is switched on, or between an off and an on call (as the guest test does).
    if (surServeurDeTest())
        d.sql(seule ? "SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY"
                    : "SET SESSION CHARACTERISTICS AS TRANSACTION READ WRITE");
    else
        d.sql(seule ? "PRAGMA query_only = 1" : "PRAGMA query_only = 0");
}
} // namespace

// Each case gets its own DonneesTest, so a table dropped or rebuilt in one case cannot affect the
// next.
TEST(Reparations, ColGrille)
{
    // The trailing columns are shared by every layout; only the position of NumOrdre, or whether
    // it is there at all, changes from case to case.
    const QString colonnesSuite = "NomChamp Char(50), Titre Char(50), AffGrille boolean, Larg Integer";
    // lignesRestantes is checked only when gardee says the table still exists after the repair.
    struct Cas {
        QString definition;
        bool gardee;
        int lignesRestantes;
    };
    // Worked counts: the first layout gets two rows, one with NumOrdre NULL, and ends with 1. The
    // third has no NumOrdre column, so both inserted rows stay and the count is 2.
    const QList<Cas> cas{
        // NumOrdre in fourth place: rows without it go, the table stays.
        {"Ordinateur Char(50), Fenetre Char(50), Grille Char(50), NumOrdre Integer, " + colonnesSuite, true, 1},
        // An older layout: the verification creates the table anew.
        {"Ordinateur Char(50), Fenetre Char(50), NumOrdre Integer, Grille Char(50), " + colonnesSuite, false, 0},
        // Without NumOrdre: nothing to do.
        {"Ordinateur Char(50), Fenetre Char(50), Grille Char(50), " + colonnesSuite, true, 2},
    };
    for (const Cas& c : cas) {
        DonneesTest d;
        d.sql("CREATE TABLE ColGrille (" + c.definition + ")");
        // The insert has to match the layout, because naming a NumOrdre column the table lacks
        // would make the statement fail.
        const bool avecNumOrdre = c.definition.contains("NumOrdre");
        d.sql(avecNumOrdre ? "INSERT INTO ColGrille (Ordinateur, NumOrdre) VALUES ('P1', 1), ('P1', NULL)"
                           : "INSERT INTO ColGrille (Ordinateur) VALUES ('P1'), ('P2')");
        // A null progression must be accepted, since the step runs here with no progress sink.
        Reparations(d.commun, nullptr).reparerColGrille();
        EXPECT_EQ(d.base().tableExiste("ColGrille"), c.gardee) << c.definition.toStdString();
        if (c.gardee) {
            EXPECT_EQ(d.valeur("SELECT COUNT(*) FROM ColGrille").toInt(), c.lignesRestantes);
        }
        EXPECT_TRUE(d.env.dialogues.textes().isEmpty());
    }
}

TEST(Reparations, RemarquesMemoConverties)
{
    DonneesTest d;
    // blob(1) is the old memo layout that convertirRemarques replaces with CHAR(250).
    d.sql("CREATE TABLE Remarques (Jour date, Remarque blob(1))");
    // Longer than the new column on SQLite, which keeps it whole; the server holds at most the
    // declared size.
    const QString longue = QString(surServeurDeTest() ? 250 : 300, 'x');
    d.sql("INSERT INTO Remarques VALUES ('2023-05-02', 'deuxième'), ('2023-05-01', ?), ('2023-05-03', NULL)", {longue});
    ProgressionTest progression;
    Reparations reparations(d.commun, &progression);
    reparations.convertirRemarques();

    EXPECT_EQ(Reparations::typeDeclare(d.base(), "Remarques", "Remarque"), "CHAR(250)");
    // The rows go in as 05-02, 05-01, 05-03. Reading them back by rowid gives 05-01 first, so the
    // rows were copied into the new table in day order.
    EXPECT_EQ(d.lignes("SELECT CAST(Jour AS TEXT), Remarque FROM Remarques ORDER BY rowid"),
        (Lignes{{"2023-05-01", longue}, {"2023-05-02", "deuxième"}, {"2023-05-03", QVariant()}}))
        << "every row kept, in day order, whole";
    EXPECT_FALSE(d.base().tableExiste("Remarques_anc"));
    // The converted table rejects a second remark for a day already present, so a per-day
    // uniqueness rule was created.
    EXPECT_THROW(d.sql("INSERT INTO Remarques VALUES ('2023-05-01', 'doublon')"), Erreur) << "one remark per day";
    EXPECT_EQ(progression.libelles, QStringList{"Mise à jour de la table des observations."});

    // Already converted: nothing happens.
    progression.libelles.clear();
    // The second call sees the column already converted and does nothing, so no progress label
    // appears.
    reparations.convertirRemarques();
    EXPECT_TRUE(progression.libelles.isEmpty());
    EXPECT_EQ(d.valeur("SELECT COUNT(*) FROM Remarques").toInt(), 3);
    EXPECT_TRUE(d.env.dialogues.textes().isEmpty()) << d.env.dialogues.textes().join("\n").toStdString();
}

// Two remarks on the same day make the copy into the converted table fail. The column type and
// both rows must survive, and no Remarques_anc may be left behind.
TEST(Reparations, RemarquesEnEchecRestentIntactes)
{
    DonneesTest d;
    // The server knows no such type: a text column is a memo there.
    const QString memo = surServeurDeTest() ? "TEXT" : "MEMO";
    d.sql("CREATE TABLE Remarques (Jour date, Remarque " + memo + ")");
    d.sql("INSERT INTO Remarques VALUES ('2023-05-01', 'a'), ('2023-05-01', 'b')");
    Reparations(d.commun, nullptr).convertirRemarques();
    const QStringList textes = d.env.dialogues.textes();
    ASSERT_EQ(textes.size(), 1);
    EXPECT_TRUE(textes[0].startsWith("Erreur pendant la mise à jour de la table des observations : "));
    EXPECT_EQ(Reparations::typeDeclare(d.base(), "Remarques", "Remarque"), memo);
    EXPECT_EQ(d.lignes("SELECT Remarque FROM Remarques ORDER BY rowid"), (Lignes{{"a"}, {"b"}}));
    EXPECT_FALSE(d.base().tableExiste("Remarques_anc"));
}

// Rows with a NULL identifier and rows sharing identifier 4 must all come through the conversion
// unchanged, apart from the column type.
TEST(Reparations, RemarquesDesReservationsConverties)
{
    DonneesTest d;
    d.sql("CREATE TABLE Reservation (Identifiant Integer, IdContact Integer, Remarque blob(0), NumFac "
          "Char(20))");
    d.sql("INSERT INTO Reservation VALUES (1, 5, 'Arrivée tardive', 'F1'), (2, 6, NULL, ''), "
          "(NULL, 7, 'sans identifiant', ''), (4, 8, 'premier 4', ''), (4, 9, 'second 4', '')");
    ProgressionTest progression;
    Reparations(d.commun, &progression).convertirRemarquesReservations();

    EXPECT_EQ(Reparations::typeDeclare(d.base(), "Reservation", "Remarque"), "CHAR(250)");
    EXPECT_EQ(d.lignes("SELECT Identifiant, IdContact, NumFac, Remarque FROM Reservation ORDER BY IdContact"),
        (Lignes{{1, 5, "F1", "Arrivée tardive"}, {2, 6, "", QVariant()}, {QVariant(), 7, "", "sans identifiant"},
            {4, 8, "", "premier 4"}, {4, 9, "", "second 4"}}));
    EXPECT_FALSE(d.base().tableExiste("Tmp_Reserv"));
    EXPECT_EQ(progression.libelles, QStringList{"Mise à jour de la table des réservations."});
    // The bar must end at its maximum, so a caller watching it sees the step as complete.
    EXPECT_EQ(progression.positions.last(), 4) << "the bar ends full";
    EXPECT_EQ(progression.maximum(), 4);
    EXPECT_TRUE(d.env.dialogues.textes().isEmpty());
}

// Each file holds its own original name as content, so the test can tell which source file ended
// up under each target name.
TEST(Reparations, DocumentsRangesDansLanguesFR)
{
    DonneesTest d;
    const QString donnees = d.env.donnees();
    for (const char* nom : {"contrat.rtm", "CONDGEN.RTF", "TexteMailAR.TXT", "autre.txt"})
        ecrireFichier(donnees + "/" + nom, nom);
    Reparations(d.commun, nullptr).rangerDocuments();
    const QString fr = donnees + "/Langues/FR/";
    EXPECT_EQ(lireFichier(fr + "contrat.rtm"), "contrat.rtm");
    // CONDGEN.RTF arrives as CondGen.RTF, so the move also sets the stored name's case. autre.txt
    // is not one of the handled documents and stays where it was.
    EXPECT_EQ(lireFichier(fr + "CondGen.RTF"), "CONDGEN.RTF");
    EXPECT_EQ(lireFichier(fr + "TexteMailAR.TXT"), "TexteMailAR.TXT");
    EXPECT_FALSE(QFileInfo::exists(donnees + "/contrat.rtm"));
    EXPECT_FALSE(QFileInfo::exists(donnees + "/CONDGEN.RTF"));
    EXPECT_TRUE(QFileInfo::exists(donnees + "/autre.txt"));
    EXPECT_FALSE(QFileInfo::exists(fr + "autre.txt"));

    // The folder exists: documents left in the data folder stay where they are.
    ecrireFichier(donnees + "/facture.rtm", "facture");
    // Langues/FR now exists, so this second run moves nothing.
    Reparations(d.commun, nullptr).rangerDocuments();
    EXPECT_TRUE(QFileInfo::exists(donnees + "/facture.rtm"));
    EXPECT_FALSE(QFileInfo::exists(fr + "facture.rtm"));
    EXPECT_TRUE(d.env.dialogues.textes().isEmpty());
}

TEST(Reparations, ReferencesDesFactures)
{
    DonneesTest d;
    d.sql("CREATE TABLE Factures (Identifiant Integer, NumFac Char(20))");
    d.sql("CREATE TABLE FactLig (Identifiant Integer, IdFact Integer, IdReserv Integer)");
    d.sql("CREATE TABLE Reservation (Identifiant Integer, NumFac Char(20), IdFact Integer)");
    d.sql("INSERT INTO Factures VALUES (5, 'F-0005'), (6, 'F-0006')");
    d.sql("INSERT INTO FactLig VALUES (1, 5, 1), (2, 5, 1), (3, 5, 2), (4, 6, 3)");
    d.sql("INSERT INTO Reservation VALUES (1, '', 0), (2, NULL, NULL), (3, 'ancien', 1), (4, '', 0)");
    ProgressionTest progression;
    Reparations(d.commun, &progression).referencesFactures();
    EXPECT_EQ(d.lignes("SELECT Identifiant, NumFac, IdFact FROM Reservation ORDER BY Identifiant"),
        (Lignes{{1, "F-0005", 5}, {2, "F-0005", 5}, {3, "F-0006", 6}, {4, "", 0}}));
    EXPECT_EQ(progression.libelles, QStringList{"Mise à jour des références pièce dans la table de recettes."});
    EXPECT_TRUE(d.env.dialogues.textes().isEmpty());
}

// Traced: TypeEcr 1 and 2 are filled, TypeEcr 0 is not. A positive IdRef reads NumFac from
// Reservation, and a negative one reads it from BonsCadeau under the opposite identifier (-4 gives
// B4). Only empty or NULL RefPiece values change, so 'X' stays. IdRef values with no match (99,
// -9) or an empty NumFac (2) leave ''.
TEST(Reparations, ReferencesDesRecettes)
{
    DonneesTest d;
    d.sql("CREATE TABLE DepRec (TypeEcr Integer, Identifiant Integer, IdRef Integer, RefPiece Char(50))");
    d.sql("CREATE TABLE Reservation (Identifiant Integer, NumFac Char(20))");
    d.sql("CREATE TABLE BonsCadeau (Identifiant Integer, NumFac Char(20))");
    d.sql("INSERT INTO Reservation VALUES (1, 'F1'), (2, '')");
    d.sql("INSERT INTO BonsCadeau VALUES (4, 'B4')");
    d.sql("INSERT INTO DepRec VALUES "
          "(1, 10, 1, ''), (1, 11, -4, ''), (0, 12, 1, ''), (1, 13, 1, 'X'), (1, 14, 99, ''), (1, 15, 1, "
          "NULL), "
          "(1, 16, 2, ''), (1, 17, -9, ''), (2, 18, 1, '')");
    Reparations(d.commun, nullptr).referencesRecettes();
    EXPECT_EQ(d.lignes("SELECT Identifiant, RefPiece FROM DepRec ORDER BY Identifiant"),
        (Lignes{{10, "F1"}, {11, "B4"}, {12, ""}, {13, "X"}, {14, ""}, {15, "F1"}, {16, ""}, {17, ""}, {18, "F1"}}));
    EXPECT_TRUE(d.env.dialogues.textes().isEmpty());
}

// The row with a NULL TypePrest is removed, and a NULL SansTVA becomes 0.
TEST(Reparations, NettoyageDuCatalogue)
{
    DonneesTest d;
    d.sql("CREATE TABLE Prestation (Identifiant Integer, TypePrest Integer, Nom Char(50), SansTVA boolean)");
    d.sql("INSERT INTO Prestation VALUES (1, 0, 'Chambre', NULL), (2, 1, 'Vélo', 1), (3, NULL, 'Orphelin', 0)");
    Reparations(d.commun, nullptr).nettoyerCatalogue();
    EXPECT_EQ(d.lignes("SELECT Identifiant, SansTVA FROM Prestation ORDER BY Identifiant"), (Lignes{{1, 0}, {2, 1}}));
    EXPECT_TRUE(d.env.dialogues.textes().isEmpty());
}

// Reservations 8 and 7 both point at contact 12, which gets TypeContact 2 and is named after the
// lower reservation, 7. IdContact 0 yields contact 0 from reservation 14. -1 creates nothing.
// Existing contacts 3 and 20 are left alone, whatever their TypeContact.
TEST(Reparations, HotesManquants)
{
    DonneesTest d;
    d.sql("CREATE TABLE Contact (Identifiant Integer, TypeContact Integer, Nom Char(50), Prenom Char(50))");
    d.sql("CREATE TABLE Reservation (Identifiant Integer, IdContact Integer)");
    d.sql("INSERT INTO Contact VALUES (3, 2, 'Martin', 'Léa'), (20, 3, 'Office de tourisme', NULL)");
    d.sql("INSERT INTO Reservation VALUES (8, 12), (7, 12), (9, 3), (10, -1), (11, 20), (14, 0)");
    ProgressionTest progression;
    Reparations(d.commun, &progression).creerHotesManquants();
    EXPECT_EQ(d.lignes("SELECT Identifiant, TypeContact, Nom FROM Contact ORDER BY Identifiant"),
        (Lignes{{0, 2, "Reserv. 14"}, {3, 2, "Martin"}, {12, 2, "Reserv. 7"}, {20, 3, "Office de tourisme"}}));
    EXPECT_EQ(progression.libelles, QStringList{"Correction des hôtes manquants."});
    EXPECT_TRUE(d.env.dialogues.textes().isEmpty());
}

// The set-based statements: a reservation invoiced twice keeps its latest invoice, every row
// sharing an identifier is set, and rows already right are not written again.
TEST(Reparations, ReferencesDesFacturesEnUneFois)
{
    DonneesTest d;
    d.sql("CREATE TABLE Factures (Identifiant Integer, NumFac Char(20))");
    d.sql("CREATE TABLE FactLig (Identifiant Integer, IdFact Integer, IdReserv Integer)");
    d.sql("CREATE TABLE Reservation (Identifiant Integer, NumFac Char(20), IdFact Integer)");
    d.sql("CREATE TABLE Ecrites (Identifiant Integer)");
    // An update trigger logs each rewritten Reservation row into Ecrites, so the test can count
    // writes. The server needs a plpgsql function for it, while SQLite takes the body inline.
    if (surServeurDeTest()) {
        d.sql("CREATE FUNCTION ecriture() RETURNS trigger LANGUAGE plpgsql AS "
              "$$ BEGIN INSERT INTO Ecrites VALUES (new.Identifiant); RETURN NULL; END $$");
        d.sql("CREATE TRIGGER Ecriture AFTER UPDATE ON Reservation FOR EACH ROW EXECUTE FUNCTION ecriture()");
    } else {
        d.sql("CREATE TRIGGER Ecriture AFTER UPDATE ON Reservation BEGIN "
              "INSERT INTO Ecrites VALUES (new.Identifiant); END");
    }
    d.sql("INSERT INTO Factures VALUES (7, 'F-0007'), (5, 'F-0005'), (6, 'F-0006')");
    // The line with a NULL IdReserv belongs to no reservation and must be ignored.
    d.sql("INSERT INTO FactLig VALUES (1, 7, 1), (2, 5, 1), (3, 6, 2), (4, 6, 3), (5, 5, NULL)");
    d.sql("INSERT INTO Reservation VALUES (1, 'F-0005', 5), (2, 'F-0006', 6), (3, '', 0), (3, 'ancien', 1), "
          "(4, 'F-0009', 9)");
    Reparations(d.commun, nullptr).referencesFactures();
    EXPECT_EQ(d.lignes("SELECT Identifiant, NumFac, IdFact FROM Reservation ORDER BY rowid"),
        (Lignes{{1, "F-0007", 7}, {2, "F-0006", 6}, {3, "F-0006", 6}, {3, "F-0006", 6}, {4, "F-0009", 9}}));
    // Reservation 1 moves from invoice 5 to 7, and both rows with identifier 3 are written.
    // Reservation 2 already matches, and reservation 4 has no line and keeps F-0009 and 9.
    EXPECT_EQ(d.lignes("SELECT Identifiant FROM Ecrites ORDER BY Identifiant"), (Lignes{{1}, {3}, {3}}))
        << "reservations 2 and 4 are not written";

    d.sql("DELETE FROM Ecrites");
    // Everything now agrees, so no update fires the trigger.
    Reparations(d.commun, nullptr).referencesFactures();
    EXPECT_TRUE(d.lignes("SELECT * FROM Ecrites").isEmpty()) << "a second start writes nothing";
    EXPECT_TRUE(d.env.dialogues.textes().isEmpty());
}

// A start with nothing to repair reads only: a workstation saving meanwhile never waits for it.
TEST(Reparations, RienAReparerSansVerrouDEcriture)
{
    // Every table is laid out and filled as if already repaired, so each step of reparerDonnees
    // has only reads to do.
    DonneesTest d;
    d.sql("CREATE TABLE ColGrille (Ordinateur Char(50), Fenetre Char(50), Grille Char(50), NumOrdre Integer)");
    d.sql("CREATE TABLE Remarques (Jour date, Remarque Char(250))");
    d.sql("CREATE TABLE Reservation (Identifiant Integer, IdContact Integer, NumFac Char(20), IdFact Integer, "
          "Remarque Char(250))");
    d.sql("CREATE TABLE Contact (Identifiant Integer, TypeContact Integer, Nom Char(50))");
    d.sql("CREATE TABLE Factures (Identifiant Integer, NumFac Char(20))");
    d.sql("CREATE TABLE FactLig (Identifiant Integer, IdFact Integer, IdReserv Integer)");
    d.sql("CREATE TABLE DepRec (TypeEcr Integer, Identifiant Integer, IdRef Integer, RefPiece Char(50))");
    d.sql("CREATE TABLE BonsCadeau (Identifiant Integer, NumFac Char(20))");
    d.sql("CREATE TABLE Prestation (Identifiant Integer, TypePrest Integer, SansTVA boolean)");
    d.sql("INSERT INTO ColGrille VALUES ('P1', 'Clients', 'Grille', 1)");
    // IdContact -1 does not count as a missing guest, so it must not lead to a write.
    d.sql("INSERT INTO Reservation VALUES (1, 3, 'F1', 5, NULL), (2, 3, '', 0, 'note'), (3, -1, '', 0, NULL)");
    d.sql("INSERT INTO Contact VALUES (3, 2, 'Martin')");
    d.sql("INSERT INTO Factures VALUES (5, 'F1')");
    d.sql("INSERT INTO FactLig VALUES (1, 5, 1)");
    d.sql("INSERT INTO DepRec VALUES (1, 1, 1, 'F1'), (1, 2, 2, ''), (1, 3, -4, NULL), (0, 4, 1, '')");
    d.sql("INSERT INTO BonsCadeau VALUES (4, '')");
    d.sql("INSERT INTO Prestation VALUES (1, 0, 0)");
    // A file under Langues/FR stands for documents already sorted, so rangerDocuments moves
    // nothing.
    ecrireFichier(d.env.donnees() + "/Langues/FR/lisezmoi.txt", "");
    // Every write, the start of a write transaction included, now fails with a message.
    lectureSeule(d, true);

    Reparations reparations(d.commun, nullptr);
    reparations.reparerColGrille();
    reparations.reparerDonnees();
    EXPECT_TRUE(d.env.dialogues.textes().isEmpty()) << d.env.dialogues.textes().join("\n").toStdString();

    // The same start with one missing guest does write, and is refused here.
    lectureSeule(d, false);
    // Writes are turned back on only to add this row. Contact 12 does not exist, so only the guest
    // step has work to do, and it alone fails once read-only mode is back.
    d.sql("INSERT INTO Reservation VALUES (4, 12, '', 0, NULL)");
    lectureSeule(d, true);
    reparations.reparerDonnees();
    const QStringList textes = d.env.dialogues.textes();
    ASSERT_EQ(textes.size(), 1);
    EXPECT_TRUE(textes[0].startsWith("Erreur pendant la correction des hôtes manquants : "));
}

// Thousands of rows to repair: the bar moves a few times, not once per row.
TEST(Reparations, BarreAvanceQuelquesFois)
{
    DonneesTest d;
    d.sql("CREATE TABLE Contact (Identifiant Integer, TypeContact Integer, Nom Char(50))");
    d.sql("CREATE TABLE Reservation (Identifiant Integer, IdContact Integer)");
    // IdContact is 10000 + i / 2 in integer division, so ids run from 10000 (i = 1) to 11500 (i =
    // 3000). That makes 1501 distinct contacts, with 10001 shared by reservations 2 and 3 and
    // named after 2.
    d.sql("WITH RECURSIVE N(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM N WHERE i < 3000) "
          "INSERT INTO Reservation SELECT i, 10000 + i / 2 FROM N");
    ProgressionTest progression;
    Reparations(d.commun, &progression).creerHotesManquants();
    EXPECT_EQ(d.valeur("SELECT COUNT(*) FROM Contact").toInt(), 1501);
    EXPECT_EQ(d.valeur("SELECT Nom FROM Contact WHERE Identifiant = 10001").toString(), "Reserv. 2");
    // At most three position changes and four processing calls for 3000 rows, so progress updates
    // are grouped rather than made per row.
    EXPECT_LE(progression.positions.size(), 3);
    EXPECT_LE(progression.traitements, 4);
    EXPECT_EQ(progression.position(), progression.maximum()) << "the bar ends full";
}

TEST(Reparations, DansLeurOrdreAvecLeursLibelles)
{
    DonneesTest d;
    d.sql("CREATE TABLE Remarques (Jour date, Remarque blob(1))");
    d.sql("CREATE TABLE Reservation (Identifiant Integer, IdContact Integer, NumFac Char(20), IdFact Integer, "
          "Remarque blob(1))");
    d.sql("CREATE TABLE Contact (Identifiant Integer, TypeContact Integer, Nom Char(50))");
    d.sql("CREATE TABLE Factures (Identifiant Integer, NumFac Char(20))");
    d.sql("CREATE TABLE FactLig (Identifiant Integer, IdFact Integer, IdReserv Integer)");
    // One reservation with a remark in the old layout and a missing contact gives the conversion,
    // reference and guest steps each some work.
    d.sql("INSERT INTO Reservation VALUES (1, 12, '', 0, 'note')");
    ProgressionTest progression;
    Reparations(d.commun, &progression).reparerDonnees();
    // Labels appear in the order the steps run within reparerDonnees.
    EXPECT_EQ(progression.libelles,
        (QStringList{"Mise à jour de la table des observations.", "Mise à jour de la table des réservations.",
            "Mise à jour des références pièce dans la table de recettes.", "Correction des hôtes manquants."}));
    // The Langues/FR folder is created even though there were no documents to move into it.
    EXPECT_TRUE(QFileInfo(d.env.donnees() + "/Langues/FR").isDir());
    EXPECT_EQ(d.valeur("SELECT Nom FROM Contact WHERE Identifiant = 12").toString(), "Reserv. 1");
    EXPECT_EQ(d.valeur("SELECT Remarque FROM Reservation").toString(), "note");
    EXPECT_TRUE(d.env.dialogues.textes().isEmpty());
}

// Data left by an older version is repaired during start-up, before the main window.
TEST(Reparations, AuDemarrage)
{
    EnvironnementTest env;
    {
        // The setup connection lives in its own scope, so it is closed before Demarrage opens the
        // same database.
        BaseDonnees base;
        ouvrirBaseDeTest(base, env);
        // NumOrdre sits in second place, the older layout, so the repair drops ColGrille and the
        // verification rebuilds it with NumOrdre fourth.
        base.executer("CREATE TABLE ColGrille (Ordinateur Char(50), NumOrdre Integer, Fenetre Char(50), "
                      "Grille Char(50))");
        base.executer("CREATE TABLE Reservation (Identifiant Integer, IdContact Integer)");
        base.executer("CREATE TABLE Contact (Identifiant Integer, TypeContact Integer, Nom Char(50))");
        base.executer("INSERT INTO Reservation VALUES (3, 12)");
        base.executer("CREATE TABLE options (ModeArrhes Integer, AffRepas boolean, OuvrirPlanning boolean)");
        // OuvrirPlanning is left NULL so the start-up has to store a value for it when it first
        // reads it.
        base.executer("INSERT INTO options (ModeArrhes, AffRepas) VALUES (1, 1)");
    }
    ecrireFichier(env.donnees() + "/contrat.rtm", "modèle");
    Demarrage demarrage(env.services(), env.programme());
    // These hooks stop executer from waiting in an event loop or making a backup. The window hook
    // records what the options held at that moment.
    demarrage.boucleEvenements = [] { return 0; };
    demarrage.sauvegarder = [](const QString&, bool) {};
    bool optionsChargees = false;
    demarrage.creerFenetrePrincipale = [&](DMCommun&, DMVelorin& velorin) {
        // With ModeArrhes 1 and AffRepas 1 in the table, both flags are expected true once loaded.
        optionsChargees = velorin.options().memoire().montantFixeParDefaut && velorin.options().memoire().AffRepas;
        return std::make_unique<QMainWindow>();
    };
    EXPECT_EQ(demarrage.executer(), 0);
    EXPECT_TRUE(optionsChargees) << "the options are in memory when the main window is created";
    EXPECT_TRUE(env.dialogues.textes().isEmpty()) << env.dialogues.textes().join("\n").toStdString();

    BaseDonnees base;
    ouvrirBaseDeTest(base, env);
    EXPECT_EQ(base.colonnes("ColGrille").value(3).toLower(), "numordre")
        << "deleted, then recreated by the verification";
    EXPECT_EQ(base.valeur("SELECT Nom FROM Contact WHERE Identifiant = 12").toString(), "Reserv. 3");
    EXPECT_EQ(base.valeur("SELECT OuvrirPlanning FROM options").toInt(), 0) << "stored when first read at start-up";
    EXPECT_FALSE(base.valeur("SELECT OuvrirPlanning FROM options").isNull());
    EXPECT_EQ(lireFichier(env.donnees() + "/Langues/FR/contrat.rtm"), "modèle");
}

// Rows priced at 0 % and stored with rates of 10 and 20 %, on a database the verification
// built: each is split again from its gross parts at its own rates, the stay takes its net and
// VAT parts from its lines again, and the trace says what changed. Rows that agree are left.
TEST(Reparations, TVARemiseEnAccordAvecLesTaux)
{
    // Every table as the verification builds it.
    struct : public RequetesTest {
        // base() is redirected to commun's database, so the shared query helpers act on the
        // database that ouvrirBaseVerifiee opened.
        BaseDonnees& base() override { return commun.base(); }
        EnvironnementTest env; // with the shipped description
        // commun is built from env's services, so env must be declared before it and is therefore
        // constructed first.
        DMCommun commun{env.services(), env.programme()};
    } d;
    ouvrirBaseVerifiee(d.commun, d.env.donnees());
    // Dialog text raised while opening is cleared, so later checks see only what accorderTVA
    // raises.
    d.env.dialogues.vider();
    const QString parts = "HT1, HT2, Taux1, Taux2, TVA1, TVA2, TTC1, TTC2";
    d.sql("INSERT INTO Prestation (Identifiant, TypePrest, Nom, SansTVA, Prix, " + parts
        + ") VALUES (1, 0, 'Chambre bleue', 0, 240, 240, 0, 10, 20, 0, 0, 240, 0), "
          "(2, 2, 'Dîner', 0, 20, 18.18, 0, 10, 20, 1.82, 0, 20, 0), "
          "(3, 1, 'Taxe de séjour', 1, 2, 2, 0, 0, 0, 0, 0, 2, 0)");
    d.sql("INSERT INTO Tarifs (Identifiant, IdPrest, IdTarif, Prix, " + parts
        + ") VALUES (1, 1, 1, 630, 630, 0, 10, 20, 0, 0, 630, 0), (2, 1, 2, 110, 100, 0, 10, 20, 10, 0, 110, 0)");
    // A stay of two nights priced at 0 %, with two dinners priced at 10 %.
    d.sql("INSERT INTO Reservation (Identifiant, IdContact, DateDeb, DateFin, Etat, PrixTotal, " + parts
        + ") VALUES (7, -1, '2026-07-10', '2026-07-11', 3, 280, 276.36, 0, 10, 20, 3.64, 0, 280, 0)");
    d.sql("INSERT INTO Planning (Jour, IdReservation, IdPrest, IdTarif, Etat, PrixUnit, " + parts
        + ") VALUES ('2026-07-10', 7, 1, -1, 3, 120, 120, 0, 10, 20, 0, 0, 120, 0), "
          "('2026-07-11', 7, 1, -1, 3, 120, 120, 0, 10, 20, 0, 0, 120, 0)");
    d.sql("INSERT INTO Repas (Identifiant, IdReservation, Jour, IdPrest, Nombre, PrixUnit, PrixTot, " + parts
        + ") VALUES (1, 7, '2026-07-10', 2, 2, 20, 40, 18.18, 0, 10, 20, 1.82, 0, 20, 0)");
    // A voucher whose second part was changed by hand.
    d.sql("INSERT INTO BonsCadeau (Identifiant, IdDonateur, IdBenef, NbJours, PrixTotal, " + parts
        + ") VALUES (4, 1, 2, 1, 150, 100, 50, 10, 20, 10, 0, 110, 40)");
    ProgressionTest progression;
    Reparations(d.commun, &progression).accorderTVA();
    EXPECT_TRUE(d.env.dialogues.textes().isEmpty()) << d.env.dialogues.textes().join("\n").toStdString();

    const QString montants = "HT1, TVA1, TTC1, HT2, TVA2, TTC2";
    // Traced at Taux1 10: TTC 240 splits as 240 / 1.1 = 218.18 HT and 21.82 VAT. The dinner's
    // 18.18 + 1.82 = 20 already agrees, and the tourist tax at rate 0 stays 2 and 0, so the trace
    // counts one prestation row.
    EXPECT_EQ(d.lignes("SELECT Identifiant, " + montants + " FROM Prestation ORDER BY Identifiant"),
        (Lignes{{1, 218.18, 21.82, 240.0, 0.0, 0.0, 0.0}, {2, 18.18, 1.82, 20.0, 0.0, 0.0, 0.0},
            {3, 2.0, 0.0, 2.0, 0.0, 0.0, 0.0}}));
    EXPECT_EQ(d.lignes("SELECT Identifiant, " + montants + " FROM Tarifs ORDER BY Identifiant"),
        (Lignes{{1, 572.73, 57.27, 630.0, 0.0, 0.0, 0.0}, {2, 100.0, 10.0, 110.0, 0.0, 0.0, 0.0}}));
    EXPECT_EQ(d.lignes("SELECT " + montants + " FROM Planning ORDER BY Jour"),
        (Lignes{{109.09, 10.91, 120.0, 0.0, 0.0, 0.0}, {109.09, 10.91, 120.0, 0.0, 0.0, 0.0}}));
    // The stay: its two nights and its two dinners, its price unchanged.
    const QVariantList sejour
        = d.lignes("SELECT HT1, TVA1, TTC1, HT2, TVA2, TTC2, PrixTotal FROM Reservation").value(0);
    ASSERT_EQ(sejour.size(), 7);
    // Expected HT1 is 218.18 + 36.36 = 254.54 and TVA1 is 21.82 + 3.64 = 25.46, which sum to the
    // unchanged 280.
    EXPECT_NEAR(sejour[0].toDouble(), 109.09 * 2 + 18.18 * 2, 1e-9);
    EXPECT_NEAR(sejour[1].toDouble(), 10.91 * 2 + 1.82 * 2, 1e-9);
    EXPECT_EQ(sejour.mid(2), (QVariantList{280.0, 0.0, 0.0, 0.0, 280.0}));
    // Only the hand-changed second part moves: 40 at 20 % gives 40 / 1.2 = 33.33 and 6.67. The
    // first part's 100 + 10 = 110 already agrees.
    EXPECT_EQ(d.lignes("SELECT " + montants + " FROM BonsCadeau"), (Lignes{{100.0, 10.0, 110.0, 33.33, 6.67, 40.0}}));
    EXPECT_EQ(progression.libelles, QStringList{"Mise en accord des montants de TVA avec leurs taux."});
    // Table names as the database spells them: in lower case on the server.
    EXPECT_EQ(d.lignes("SELECT lower(Evenement) FROM Trace ORDER BY rowid"),
        (Lignes{{"tva remise en accord avec les taux, ttc inchangés : 1 ligne(s) de prestation"},
            {"tva remise en accord avec les taux, ttc inchangés : 1 ligne(s) de tarifs"},
            {"tva remise en accord avec les taux, ttc inchangés : 2 ligne(s) de planning"},
            {"tva remise en accord avec les taux, ttc inchangés : 1 ligne(s) de bonscadeau"},
            {"tva remise en accord avec les taux, ttc inchangés : 1 ligne(s) de reservation"}}));

    // Nothing left to mend: no write, no label, no trace.
    progression.libelles.clear();
    // If this second run attempted any write, the read-only setting would turn it into a dialog
    // message, and the check for no dialog text would fail.
    lectureSeule(d, true);
    Reparations(d.commun, &progression).accorderTVA();
    lectureSeule(d, false);
    EXPECT_TRUE(progression.libelles.isEmpty());
    EXPECT_EQ(d.valeur("SELECT COUNT(*) FROM Trace").toInt(), 5);
    EXPECT_TRUE(d.env.dialogues.textes().isEmpty()) << d.env.dialogues.textes().join("\n").toStdString();
}
