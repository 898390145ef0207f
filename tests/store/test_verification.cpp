/*
 * Tests VerificationTables, which reads the table description from two tab-separated files in
 * StructuresTables and brings the databases in line with it. It creates missing tables, adds
 * described columns with their defaults, drops undescribed ones after copying the database, and
 * rebuilds indexes whose columns differ. The Archives table goes to commun.baseArchives() and the
 * others to commun.base(). Progress goes to an optional Progression, and verif.ini records the
 * run's lock, its pending flag and its version. The last two tests check the dialecte helpers for
 * column definitions, index names and stored dates.
 */
#include "support/DossiersTest.h"

#include "base/Erreur.h"
#include "base/FichierIni.h"
#include "base/Progression.h"
#include "store/DMCommun.h"
#include "store/Dialecte.h"
#include "store/VerificationTables.h"

#include <QDir>
#include <QSqlQuery>
#include <QSqlRecord>

#include <gtest/gtest.h>

using namespace velorin;
using namespace velorin::test;

namespace {

// Header of ChampDescription.tsv: table, field, type code, size, displayed name and default value.
const QByteArray enteteChamps = "NomTable\tNomChamps\tType\tTaille\tNom\tValDef\n";
// Header of IndexDescription.tsv: table, index name (empty for the primary one), fields joined by
// ';', and options.
const QByteArray enteteIndex = "NomTable\tNomIndex\tChamps\tOptions\n";

// Records every label, position and event-processing call so tests can check the progress shown.
class ProgressionTest : public Progression {
public:
    void setLibelle(const QString& texte) override { libelles << texte; }
    void setMaximum(int maximum) override { maximum_ = maximum; }
    int maximum() const override { return maximum_; }
    // Keeps each position in order as well as the current one.
    void setPosition(int position) override { positions << (position_ = position); }
    int position() const override { return position_; }
    void traiterEvenements() override { ++evenements; }

    QStringList libelles;
    QList<int> positions;
    int evenements = 0;

private:
    int maximum_ = 0;
    int position_ = 0;
};

class Verification : public ::testing::Test {
protected:
    void SetUp() override { commun.creer(); }

    // Description files: one line per row, fields separated by '|'.
    void decrire(const QByteArray& champs, const QByteArray& index = {})
    {
        // The index file is written even when no index is given, leaving only its header.
        ecrireFichier(
            env.chemin("StructuresTables/ChampDescription.tsv"), enteteChamps + QByteArray(champs).replace('|', '\t'));
        ecrireFichier(
            env.chemin("StructuresTables/IndexDescription.tsv"), enteteIndex + QByteArray(index).replace('|', '\t'));
    }
    void verifier(Progression* progression = nullptr)
    {
        // A fresh VerificationTables for each run, always with version 2.0.003, the value
        // verif.ini is expected to receive.
        VerificationTables(commun, "2.0.003").VerifierTables(progression);
    }
    // The tests below expect this to be true while a described index or a described column is
    // missing.
    bool indexManquants() { return VerificationTables(commun, "2.0.003").indexManquants(); }

    void sql(const QString& texte) { commun.base().executer(texte); }
    // Every row of a query, its columns joined by '|', null shown as "NULL".
    QStringList lignes(const QString& texte, BaseDonnees* base = nullptr)
    {
        QStringList resultat;
        // Runs on the main database unless another is passed, such as baseArchives().
        QSqlQuery requete = (base ? *base : commun.base()).executer(texte);
        while (requete.next()) {
            QStringList valeurs;
            for (int i = 0; i < requete.record().count(); ++i)
                valeurs << (requete.value(i).isNull() ? QStringLiteral("NULL") : requete.value(i).toString());
            resultat << valeurs.join('|');
        }
        return resultat;
    }
    QStringList colonnes(const QString& table) { return commun.base().colonnes(table); }
    QString sqlIndex(const QString& nom, BaseDonnees* base = nullptr)
    {
        // The name is pasted into the query text. QStringList::value(0) gives an empty string when
        // no such index exists.
        return lignes("SELECT sql FROM sqlite_master WHERE type = 'index' AND name = '" + nom + "'", base).value(0);
    }
    QStringList index(const QString& table)
    {
        return lignes(
            "SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = '" + table + "' ORDER BY name");
    }
    QStringList messages() { return env.dialogues.textes(); }

    EnvironnementTest env{false};
    DMCommun commun{env.services(), env.programme()};
};

// Type codes map to column types: D to DATE, C with a size to CHAR(size), B to BOOLEAN, and M to
// TEXT whatever its size. The primary index becomes a unique index named Remarques__PRIMAIRE, and
// a named index is prefixed with the table and two underscores. The options, in any letter case,
// add COLLATE NOCASE and DESC to each column.
TEST_F(Verification, TableAbsenteCreeeAvecSesIndexDansSaBase)
{
    if (surServeurDeTest())
        GTEST_SKIP() << "reads SQLite's own description of the table (pragma_table_info); the server's tables are "
                        "built by every other suite's fixture";
    decrire("Remarques|Jour|D||Jour|\n"
            "Remarques|Remarque|C|250|Remarque|\n"
            "Remarques|Vu|B||Vu|\n"
            "Remarques|Texte|M|240|Texte|\n"
            "Archives|Identifiant|I||Identifiant|\n"
            "Archives|Dossier|C|100|Dossier|\n",
        "Remarques||Jour|IXPRIMARY\n"
        "Remarques|Remarques_Texte|Remarque;Vu|ixCaseInsensitive IXDESCENDING\n"
        "Archives||Identifiant|IXPRIMARY\n");
    verifier();

    EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
    EXPECT_EQ(lignes("SELECT name, type FROM pragma_table_info('Remarques')"),
        (QStringList{"Jour|DATE", "Remarque|CHAR(250)", "Vu|BOOLEAN", "Texte|TEXT"}));
    EXPECT_EQ(sqlIndex("Remarques__PRIMAIRE"), "CREATE UNIQUE INDEX [Remarques__PRIMAIRE] ON [Remarques] ([Jour])");
    EXPECT_EQ(sqlIndex("Remarques__Remarques_Texte"),
        "CREATE INDEX [Remarques__Remarques_Texte] ON [Remarques] "
        "([Remarque] COLLATE NOCASE DESC, [Vu] COLLATE NOCASE DESC)");
    sql("INSERT INTO Remarques (Jour, Remarque) VALUES ('2026-07-01', 'a')");
    EXPECT_THROW(sql("INSERT INTO Remarques (Jour, Remarque) VALUES ('2026-07-01', 'b')"), Erreur)
        << "the primary index is unique";

    EXPECT_FALSE(commun.base().tableExiste("Archives")) << "the archive register has its own database";
    EXPECT_EQ(commun.baseArchives().colonnes("Archives"), (QStringList{"Identifiant", "Dossier"}));
    EXPECT_FALSE(sqlIndex("Archives__PRIMAIRE", &commun.baseArchives()).isEmpty());
    EXPECT_GE(env.horloge.traitements, 3) << "without progress display, window events still run";
}

// Alpha and alpha name one table, whose columns merge under the first spelling, so two tables are
// checked and the maximum is 2. A verif.ini left by version 1.0.000 is updated to 2.0.003, with
// the lock released and the start time taken from the test clock.
TEST_F(Verification, ProgressionEtVerrou)
{
    decrire("Alpha|Identifiant|I||Identifiant|\nBeta|Identifiant|I||Identifiant|\nalpha|Nom|C|20|Nom|\n");
    ecrireFichier(env.donnees() + "/verif.ini", "[Verification]\nEnCours=0\nVersion=1.0.000\n");
    ProgressionTest progression;
    verifier(&progression);

    EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
    EXPECT_EQ(progression.libelles,
        (QStringList{"Initialisation....", "Vérification de la table Alpha", "Vérification de la table Beta",
            "La vérification des tables est terminée."}))
        << "one table per name, whatever its letter case, in the description's order";
    EXPECT_EQ(progression.positions, (QList<int>{0, 1, 2}));
    EXPECT_EQ(progression.maximum(), 2);
    EXPECT_EQ(progression.evenements, 3);
    EXPECT_EQ(env.horloge.totalAttenduMs, 500);
    EXPECT_EQ(colonnes("Alpha"), (QStringList{"Identifiant", "Nom"}));

    FichierIni verif(env.donnees() + "/verif.ini");
    EXPECT_EQ(verif.lireTexte("Verification", "EnCours"), "0");
    EXPECT_EQ(verif.lireTexte("Verification", "AFaire"), "0");
    EXPECT_EQ(verif.lireTexte("Verification", "Version"), "2.0.003");
    EXPECT_EQ(verif.lireTexte("Verification", "DateDebut"), "01/07/2026 à 09:30:00");
}

// Without description files, the run stops with one message and creates no table, but still
// releases the lock and writes the version.
TEST_F(Verification, DescriptionAbsenteMessageEtVerrouLibere)
{
    verifier();
    EXPECT_EQ(messages(),
        QStringList{"Le programme n'a pas pu vérifier les tables car il n'a pas trouvé la structure des tables."});
    FichierIni verif(env.donnees() + "/verif.ini");
    EXPECT_EQ(verif.lireTexte("Verification", "EnCours"), "0");
    EXPECT_EQ(verif.lireTexte("Verification", "AFaire"), "0");
    EXPECT_EQ(verif.lireTexte("Verification", "Version"), "2.0.003");
    EXPECT_TRUE(commun.base().tables().isEmpty());
}

// An undescribed column is dropped wherever it stands, several at once, and also when indexes use
// it. Before the drop, the database is copied to a new AvantVerif-*.db file, and one message lists
// the dropped fields that held values. The described index is rebuilt on its described column
// alone, and AncienIndex is gone afterwards.
TEST_F(Verification, ColonneNonDecriteSupprimeeQuelleQueSoitSaPosition)
{
    if (surServeurDeTest())
        GTEST_SKIP() << "checks the copy of the database file made before a column is dropped; on the server the table "
                        "is copied beside itself";
    decrire("Contact|Identifiant|I||Identifiant|\nContact|Nom|C|50|Nom|\nContact|Ville|C|50|Ville|\n",
        "Contact||Identifiant|IXPRIMARY\nContact|Contact_Nom|Nom|\n");
    struct Cas {
        const char* nom;
        QStringList colonnes;
        QStringList index;
    };
    const QList<Cas> cas{
        {"première", {"Vieux", "Identifiant", "Nom", "Ville"}, {}},
        {"au milieu", {"Identifiant", "Vieux", "Nom", "Ville"}, {}},
        {"dernière", {"Identifiant", "Nom", "Ville", "Vieux"}, {}},
        {"plusieurs", {"Vieux1", "Identifiant", "Vieux2", "Nom", "Ville", "Vieux3"}, {}},
        {"indexée", {"Identifiant", "Nom", "Vieux", "Ville"},
            {"CREATE INDEX Contact__Contact_Nom ON Contact (Nom, Vieux)", "CREATE INDEX AncienIndex ON Contact (Vieux)",
                "CREATE UNIQUE INDEX Contact__PRIMAIRE ON Contact (Identifiant)"}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        sql("DROP TABLE IF EXISTS Contact");
        sql("CREATE TABLE Contact (" + c.colonnes.join(", ") + ")");
        QStringList valeurs;
        // Each row gets 7, 'Martin' and 'Lyon' in the described columns and 'x' in every old one,
        // so each old column holds a value and is reported.
        for (const QString& colonne : c.colonnes)
            valeurs << (colonne == "Identifiant" ? "7"
                    : colonne == "Nom"           ? "'Martin'"
                    : colonne == "Ville"         ? "'Lyon'"
                                                 : "'x'");
        sql("INSERT INTO Contact (" + c.colonnes.join(", ") + ") VALUES (" + valeurs.join(", ") + ")");
        for (const QString& creation : c.index) sql(creation);

        // Copies are counted before the run, so each case must add exactly one.
        const QStringList copiesAvant = QDir(env.donnees()).entryList({"AvantVerif-*.db"});
        verifier();
        // The dropped values stay in a copy made just before, and the owner is told.
        ASSERT_EQ(messages().size(), 1);
        EXPECT_TRUE(messages().first().startsWith("La vérification des tables a supprimé des champs qui ne sont plus "
                                                  "décrits et qui contenaient des valeurs :\nContact.Vieux"))
            << messages().first().toStdString();
        EXPECT_EQ(QDir(env.donnees()).entryList({"AvantVerif-*.db"}).size(), copiesAvant.size() + 1);
        EXPECT_EQ(colonnes("Contact"), (QStringList{"Identifiant", "Nom", "Ville"}));
        EXPECT_EQ(lignes("SELECT Identifiant, Nom, Ville FROM Contact"), QStringList{"7|Martin|Lyon"});
        EXPECT_EQ(index("Contact"), (QStringList{"Contact__Contact_Nom", "Contact__PRIMAIRE"}));
        EXPECT_EQ(lignes("SELECT name FROM pragma_index_info('Contact__Contact_Nom')"), QStringList{"Nom"});
        // Clears the dialog texts so that the next case counts only its own message.
        env.dialogues.vider();
    }
}

// A failed drop on Contact is reported once and keeps its data and the already added Ville. The
// table Autre, described after it, is still created.
TEST_F(Verification, UneColonneQuiNePeutEtreSupprimeeNEmpechePasLesAutresEtapes)
{
    decrire("Contact|Identifiant|I||Identifiant|\nContact|Ville|C|50|Ville|\nAutre|Identifiant|I||"
            "Identifiant|\n");
    sql("CREATE TABLE Contact (Identifiant INTEGER, Vieux TEXT)");
    sql("INSERT INTO Contact VALUES (1, 'garde')");
    // A view that reads the column makes its drop fail once the column was added.
    sql("CREATE VIEW VueVieux AS SELECT Vieux FROM Contact");
    verifier();

    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages().first().startsWith("Erreur lors de la vérification de la table Contact : "))
        << messages().first().toStdString();
    EXPECT_EQ(colonnes("Contact"), (QStringList{"Identifiant", "Vieux", "Ville"})) << "the new column stays";
    EXPECT_EQ(lignes("SELECT Identifiant, Vieux FROM Contact"), QStringList{"1|garde"});
    EXPECT_TRUE(commun.base().tableExiste("Autre"));
}

// The second description spells the primary index's columns in another letter case, with a space
// after ';', and that index is kept unchanged, down to its rootpage and SQL. The other index lists
// its columns in a new order and is rebuilt in that order.
TEST_F(Verification, IndexComparesSansEgardALaCasseRecreesSiAutresColonnes)
{
    if (surServeurDeTest()) GTEST_SKIP() << "reads SQLite's own list of indexes (sqlite_master)";
    const QByteArray champs = "Planning|IdPrest|I||Hébergement|\nPlanning|Jour|D||Jour|\n"
                              "Planning|IdReservation|I||Réservation|\n";
    decrire(champs, "Planning||IdPrest;Jour|IXPRIMARY\nPlanning|Planning_JourRes|Jour;IdReservation|\n");
    verifier();
    const QStringList avant = lignes("SELECT name, rootpage, sql FROM sqlite_master WHERE name = 'Planning__PRIMAIRE'");
    ASSERT_EQ(avant.size(), 1);

    decrire(champs, "Planning||idprest; JOUR|IXPRIMARY\nPlanning|Planning_JourRes|IdReservation;Jour|\n");
    verifier();
    EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
    EXPECT_EQ(lignes("SELECT name, rootpage, sql FROM sqlite_master WHERE name = 'Planning__PRIMAIRE'"), avant)
        << "same columns in another letter case: the index is kept as it was";
    EXPECT_EQ(lignes("SELECT name FROM pragma_index_info('Planning__Planning_JourRes')"),
        (QStringList{"IdReservation", "Jour"}));
}

// Defaults for new columns come in three forms. A literal is converted for its type, so 15/08/2024
// becomes 2024-08-15 and True becomes 1. Table->Field takes the field from that table's first
// record by primary index, here Actif = 1 of Identifiant 1. A link form fills each row from the
// record where the link matches, with an optional quoted fallback when none does; reservation 3
// has IdPrest 30 and no Prestation 30, so it gets NULL or 'Autre'.
TEST_F(Verification, ValeurParDefautDesNouvellesColonnes)
{
    sql("CREATE TABLE Options (Identifiant INTEGER, Actif BOOLEAN)");
    // The first record is the first of the primary index, not the first stored.
    sql("INSERT INTO Options VALUES (2, 0)");
    sql("INSERT INTO Options VALUES (1, 1)");
    sql("CREATE UNIQUE INDEX Options__PRIMAIRE ON Options (Identifiant)");
    sql("CREATE TABLE Prestation (Identifiant INTEGER, Nom TEXT)");
    sql("INSERT INTO Prestation VALUES (10, 'Chambre bleue'), (20, 'Gîte')");
    sql("CREATE TABLE PrestVide (Identifiant INTEGER, Nom TEXT)");

    struct Cas {
        QByteArray type;
        QByteArray valDef;
        QStringList attendu; // for the reservations 1, 2 and 3
    };
    const QList<Cas> cas{
        {"C|20", "Bienvenue", {"Bienvenue", "Bienvenue", "Bienvenue"}},
        {"I|", "5", {"5", "5", "5"}},
        {"D|", "15/08/2024", {"2024-08-15", "2024-08-15", "2024-08-15"}},
        {"B|", "True", {"1", "1", "1"}},
        {"B|", "Options->Actif", {"1", "1", "1"}},
        {"C|50", ";IdPrest = :Identifiant;Prestation->Nom", {"Chambre bleue", "Gîte", "NULL"}},
        {"C|50", ";IdPrest = :Identifiant;Prestation->Nom;'Autre'", {"Chambre bleue", "Gîte", "Autre"}},
        {"C|50", ";IdPrest = :Identifiant;PrestVide->Nom", {"NULL", "NULL", "NULL"}},
        {"C|50", ";IdPrest = :Identifiant;PrestVide->Nom;'Aucune'", {"Aucune", "Aucune", "Aucune"}},
        {"I|", "", {"NULL", "NULL", "NULL"}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE((c.type + " " + c.valDef).toStdString());
        sql("DROP TABLE IF EXISTS Reservation");
        sql("CREATE TABLE Reservation (Identifiant INTEGER, IdPrest INTEGER)");
        sql("INSERT INTO Reservation VALUES (1, 10), (2, 20), (3, 30)");
        decrire("Reservation|Identifiant|I||Identifiant|\nReservation|IdPrest|I||Hébergement|\n"
                "Reservation|Nouveau|"
            + c.type + "|Nouveau champ|" + c.valDef + "\n");
        // A new recorder for each case, so its maximum and positions reflect this run only.
        ProgressionTest progression;
        verifier(&progression);
        EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
        EXPECT_EQ(lignes("SELECT Nouveau FROM Reservation ORDER BY Identifiant"), c.attendu);
        EXPECT_EQ(progression.maximum(), 1) << "the bar gets its maximum back";
        EXPECT_EQ(progression.positions.last(), 1);
    }
}

// The trigger refuses the second row, so the first column's fill is undone as a whole. The second
// column's link names Ident, a field Prestation lacks. Each failure gets its own message, in
// description order, and both columns are added but stay NULL.
TEST_F(Verification, RemplissageEnEchecLaisseLaColonneVide)
{
    if (surServeurDeTest()) GTEST_SKIP() << "injects the failure with an SQLite trigger reading NEW columns";
    sql("CREATE TABLE Prestation (Identifiant INTEGER, Nom TEXT)");
    sql("INSERT INTO Prestation VALUES (10, 'Chambre bleue'), (20, 'Gîte')");
    sql("CREATE TABLE Reservation (Identifiant INTEGER, IdPrest INTEGER)");
    sql("INSERT INTO Reservation VALUES (1, 10), (2, 20)");
    // The second source record cannot be written: the first one must not stay either.
    sql("CREATE TRIGGER Refus BEFORE UPDATE ON Reservation WHEN NEW.Nouveau = 'Gîte' "
        "BEGIN SELECT RAISE(ABORT, 'refusé'); END");
    decrire("Reservation|Identifiant|I||Identifiant|\nReservation|IdPrest|I||Hébergement|\n"
            "Reservation|Nouveau|C|50|Nom de l'hébergement|;IdPrest = :Identifiant;Prestation->Nom\n"
            "Reservation|Autre|C|50|Autre champ|;IdPrest = :Ident;Prestation->Nom\n");
    verifier();
    EXPECT_EQ(messages(),
        (QStringList{"Erreur pendant le remplissage du champs \"Nom de l'hébergement\" à la table Reservation : "
                     "refusé",
            "Erreur pendant le remplissage du champs \"Autre champ\" à la table Reservation : "
            "La table Prestation n'a pas de champ Ident."}));
    EXPECT_EQ(lignes("SELECT Identifiant, Nouveau, Autre FROM Reservation ORDER BY Identifiant"),
        (QStringList{"1|NULL|NULL", "2|NULL|NULL"}))
        << "the columns are added, and left empty";
}

// The description is checked whole before the first change: one faulty line stops the
// verification, so that a damaged file never passes for a column no longer described.
TEST_F(Verification, TypeInconnuArreteLaVerificationAvantToutChangement)
{
    if (surServeurDeTest()) GTEST_SKIP() << "relies on SQLite taking a column without a type";
    sql("CREATE TABLE Ancienne (Identifiant INTEGER, Vieux TEXT)");
    sql("INSERT INTO Ancienne VALUES (1, 'gardé')");
    decrire("Normale|Identifiant|I||Identifiant|\n"
            "Ancienne|Identifiant|I||Identifiant|\nAncienne|Machin|X||Le machin|\n");
    verifier();
    EXPECT_EQ(messages(),
        QStringList{"Erreur pendant la vérification des tables : La description des tables est "
                    "endommagée, aucune table n'a été modifiée.\nFichier "
            + env.chemin("StructuresTables/ChampDescription.tsv")
            + ", ligne 4 : type de champ inconnu \"X\" pour le champ Machin."});
    EXPECT_FALSE(commun.base().tableExiste("Normale"));
    EXPECT_EQ(lignes("SELECT * FROM Ancienne"), QStringList{"1|gardé"});
    FichierIni verif(env.donnees() + "/verif.ini");
    EXPECT_EQ(verif.lireTexte("Verification", "EnCours"), "0");
    EXPECT_EQ(verif.lireTexte("Verification", "Version"), "") << "the next start verifies again";
}

// An index whose name is taken by a table, or a unique index that the data breaks, is reported
// with advice on how to repair it; the table and its rows are kept.
TEST_F(Verification, IndexImpossibleSignaleEtTableGardee)
{
    // A table already holds the name the index would take.
    sql("CREATE TABLE Remarques__Remarques_Texte (x)");
    decrire("Remarques|Jour|D||Jour|\nRemarques|Remarque|C|250|Remarque|\n",
        "Remarques||Jour|IXPRIMARY\nRemarques|Remarques_Texte|Remarque|\n");
    verifier();
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages().first().startsWith("Les index de la table Remarques n'ont pu être vérifiés.\n"
                                              "Veuillez le faire manuellement à l'aide de la réindexation.\n"))
        << messages().first().toStdString();
    EXPECT_TRUE(commun.base().tableExiste("Remarques"));

    // On an existing table, two equal days refuse the primary index.
    env.dialogues.vider();
    sql("DROP TABLE Remarques");
    sql("CREATE TABLE Remarques (Jour DATE, Remarque CHAR(250))");
    sql("INSERT INTO Remarques VALUES ('2026-07-01', 'a'), ('2026-07-01', 'b')");
    decrire("Remarques|Jour|D||Jour|\nRemarques|Remarque|C|250|Remarque|\n", "Remarques||Jour|IXPRIMARY\n");
    verifier();
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages().first().startsWith("Les index de la table Remarques n'ont pu être vérifiés.\n"
                                              "Veuillez le faire manuellement à l'aide de la régénération.\n"))
        << messages().first().toStdString();
    EXPECT_EQ(lignes("SELECT COUNT(*) FROM Remarques"), QStringList{"2"});
}

// The first run drops Vieux, adds Pays filled with France, and rebuilds Contact__Contact_Nom on
// Nom. A second run must leave both databases' schemas, schema version counters and rows exactly
// as they were.
TEST_F(Verification, SecondeVerificationNeChangeRien)
{
    if (surServeurDeTest()) GTEST_SKIP() << "compares SQLite's schema version counter";
    sql("CREATE TABLE Contact (Identifiant INTEGER, Vieux TEXT, Nom CHAR(50))");
    sql("INSERT INTO Contact VALUES (1, 'x', 'Martin')");
    sql("CREATE INDEX Contact__Contact_Nom ON Contact (Vieux)");
    decrire("Contact|Identifiant|I||Identifiant|\nContact|Nom|C|50|Nom|\nContact|Pays|C|50|Pays|France\n"
            "Remarques|Jour|D||Jour|\nRemarques|Remarque|C|250|Remarque|\n"
            "Archives|Identifiant|I||Identifiant|\n",
        "Contact||Identifiant|IXPRIMARY\nContact|Contact_Nom|Nom|IXCASEINSENSITIVE\n"
        "Remarques||Jour|IXPRIMARY\nArchives||Identifiant|IXPRIMARY\n");
    verifier();
    ASSERT_EQ(messages().size(), 1) << "the dropped column Vieux held a value";
    env.dialogues.vider();

    // A snapshot of both databases: the sqlite_master entries with their rootpages, the schema
    // version counter and the rows of Contact.
    const auto etat = [this] {
        return lignes("SELECT type, name, tbl_name, rootpage, sql FROM sqlite_master ORDER BY name")
            + lignes("PRAGMA schema_version") + lignes("SELECT * FROM Contact")
            + lignes("SELECT name, rootpage, sql FROM sqlite_master", &commun.baseArchives())
            + lignes("PRAGMA schema_version", &commun.baseArchives());
    };
    const QStringList avant = etat();
    EXPECT_EQ(lignes("SELECT * FROM Contact"), QStringList{"1|Martin|France"});
    verifier();
    EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
    EXPECT_EQ(etat(), avant);
}

// The index holds towns while its stored definition claims Nom, so integrity_check fails. The run
// must rebuild it from the rows, so that lookups by Nom work again and no row is lost.
TEST_F(Verification, TableEndommageeReindexeeSansPerte)
{
    if (surServeurDeTest()) GTEST_SKIP() << "damages an SQLite file on purpose (writable_schema)";
    decrire("Contact|Identifiant|I||Identifiant|\nContact|Nom|C|50|Nom|\nContact|Ville|C|50|Ville|\n",
        "Contact||Identifiant|IXPRIMARY\nContact|Contact_Nom|Nom|\n");
    verifier();
    sql("INSERT INTO Contact VALUES (1, 'Martin', 'Lyon'), (2, 'Durand', 'Agen')");
    // The index on Nom is made to hold the towns: its entries no longer match the rows.
    sql("DROP INDEX Contact__Contact_Nom");
    sql("CREATE INDEX Contact__Contact_Nom ON Contact (Ville)");
    sql("PRAGMA writable_schema = ON");
    sql("UPDATE sqlite_master SET sql = 'CREATE INDEX Contact__Contact_Nom ON Contact (Nom)' "
        "WHERE name = 'Contact__Contact_Nom'");
    sql("PRAGMA writable_schema = OFF");
    // Reopening makes the connection read the edited schema.
    commun.base().ouvrir(commun.fichierBase());
    ASSERT_NE(lignes("PRAGMA integrity_check(Contact)"), QStringList{"ok"});

    verifier();
    EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
    EXPECT_EQ(lignes("PRAGMA integrity_check(Contact)"), QStringList{"ok"});
    EXPECT_EQ(lignes("SELECT * FROM Contact ORDER BY Identifiant"), (QStringList{"1|Martin|Lyon", "2|Durand|Agen"}));
    EXPECT_EQ(lignes("SELECT Identifiant FROM Contact WHERE Nom = 'Durand'"), QStringList{"2"});
}

// indexManquants covers both databases: tables not yet created, an index dropped in the main base,
// and the primary index dropped in Archives.db.
TEST_F(Verification, IndexManquantDeclencheLaVerification)
{
    decrire("Contact|Identifiant|I||Identifiant|\nContact|Nom|C|50|Nom|\nArchives|Identifiant|I||Identifiant|\n",
        "Contact||Identifiant|IXPRIMARY\nContact|Contact_Nom|Nom|\nArchives||Identifiant|IXPRIMARY\n");
    EXPECT_TRUE(indexManquants()) << "no table yet";
    verifier();
    EXPECT_FALSE(indexManquants());
    sql("DROP INDEX Contact__Contact_Nom");
    EXPECT_TRUE(indexManquants());
    verifier();
    EXPECT_FALSE(indexManquants());
    commun.baseArchives().executer("DROP INDEX Archives__PRIMAIRE");
    EXPECT_TRUE(indexManquants());
}

// A column the description gained since the last verification is added at the next start, even
// by a program of the same version.
TEST_F(Verification, ColonneManquanteDeclencheLaVerification)
{
    decrire("Contact|Identifiant|I||Identifiant|\nContact|Nom|C|50|Nom|\nContact|Ville|C|50|Ville|\n",
        "Contact||Identifiant|IXPRIMARY\n");
    verifier();
    EXPECT_FALSE(indexManquants());
    sql("ALTER TABLE Contact DROP COLUMN Ville");
    EXPECT_TRUE(indexManquants());
    verifier();
    EXPECT_FALSE(indexManquants());
    EXPECT_TRUE(commun.base().colonnes("Contact").contains("Ville"));
}

// The dialecte helpers map description type codes to column definitions for each engine, giving an
// empty result for an unknown code, and codeType maps each definition back to its code.
// nomIndexDecrit reverses nomIndex: it compares the table part without regard to case and gives no
// value for a name without that table's double-underscore prefix. valeurPourType converts a
// default's text for its type and throws Erreur when it cannot.
TEST(Dialecte, DefinitionsEtNomsDIndex)
{
    EXPECT_EQ(dialecte::definitionColonne(Moteur::SQLite, "C", 50), " CHAR(50)");
    EXPECT_EQ(dialecte::definitionColonne(Moteur::SQLite, "memo", 240), " TEXT");
    EXPECT_EQ(dialecte::definitionColonne(Moteur::SQLite, "X", 0), "");
    for (const char* type : {"A", "B", "C", "D", "F", "I", "M", "T"})
        EXPECT_EQ(dialecte::codeType(dialecte::definitionColonne(Moteur::SQLite, type, 10)), QLatin1Char(type[0]));
    // The server: texts keep their length without padding, Booleans stay numbers, amounts doubles.
    EXPECT_EQ(dialecte::definitionColonne(Moteur::PostgreSQL, "C", 50), " VARCHAR(50)");
    EXPECT_EQ(dialecte::definitionColonne(Moteur::PostgreSQL, "B", 0), " SMALLINT");
    EXPECT_EQ(dialecte::definitionColonne(Moteur::PostgreSQL, "F", 0), " DOUBLE PRECISION");
    EXPECT_EQ(dialecte::definitionColonne(Moteur::PostgreSQL, "X", 0), "");
    // PostgreSQL identifiers come back lower-cased and quoted.
    EXPECT_EQ(dialecte::identifiant(Moteur::PostgreSQL, "Contact"), "\"contact\"");
    EXPECT_EQ(dialecte::nomIndex("Contact", ""), "Contact__PRIMAIRE");
    EXPECT_EQ(dialecte::nomIndexDecrit("contact", "Contact__PRIMAIRE"), QString(""));
    EXPECT_EQ(dialecte::nomIndexDecrit("Contact", "CONTACT__Contact_Nom"), QString("Contact_Nom"));
    EXPECT_EQ(dialecte::nomIndexDecrit("Contact", "ContactNom"), std::nullopt);
    EXPECT_EQ(dialecte::nomIndexDecrit("Contact", "Contacts__Nom"), std::nullopt);
    EXPECT_EQ(dialecte::valeurPourType("D", "2024-08-15"), QVariant("2024-08-15"));
    EXPECT_EQ(dialecte::valeurPourType("B", "faux"), QVariant(0));
    EXPECT_THROW(dialecte::valeurPourType("I", "douze"), Erreur);
}

// Dates are written and read by hand in their stored form: every other form still goes through
// the general reading.
TEST(Dialecte, DatesStockees)
{
    // Includes a leap day, a three-digit year and the year 9999.
    for (const QDate& jour : {QDate(2024, 2, 29), QDate(1899, 12, 30), QDate(999, 1, 9), QDate(9999, 12, 31)}) {
        const QVariant stockee = dialecte::valeurDate(jour);
        EXPECT_EQ(stockee, QVariant(jour.toString(Qt::ISODate)));
        EXPECT_EQ(dialecte::lireDate(stockee), jour);
    }
    EXPECT_TRUE(dialecte::valeurDate(QDate()).isNull());
    const struct {
        QVariant lue;
        QDate attendue;
    } cas[] = {
        {"2024-08-15", QDate(2024, 8, 15)},
        {" 2024-08-15T10:30:00.000 ", QDate(2024, 8, 15)},
        {"2023-02-29", QDate()},
        {"2024-8-15", QDate()},
        {"15/08/2024", QDate(2024, 8, 15)},
        {"0000-01-01", QDate()},
        {"abcd-ef-gh", QDate()},
        {QVariant(), QDate()},
        {QDate(2025, 1, 2), QDate(2025, 1, 2)},
    };
    for (const auto& c : cas) EXPECT_EQ(dialecte::lireDate(c.lue), c.attendue) << c.lue.toString().toStdString();
}

} // namespace
