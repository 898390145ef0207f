/*
 * Tests TransfertServeur against a real test server, skipping each test when VELORIN_TEST_SERVEUR
 * is not set. MaisonFichier builds a small demonstration house in a data folder's SQLite file,
 * with values a transfer must carry over or convert. SchemaTest gives each test a server schema
 * with a unique name and drops it afterwards. ProgressionNotee records the progress labels and
 * lets a test act when a given label appears. The tests cover the copy to the server and its
 * refusals, the export back to a file, the comparison that finds changed tables, the renaming of
 * the old file, and another process whose write is refused during the copy.
 */
#include "support/DossiersTest.h"

#include "base/Erreur.h"
#include "base/Progression.h"
#include "composition/DMVelorin.h"
#include "maintenance/TransfertServeur.h"
#include "outils/DonneesDemo.h"
#include "store/BaseDonnees.h"
#include "store/DMCommun.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <functional>

#include <gtest/gtest.h>

using namespace velorin;
using namespace velorin::test;

namespace {

// Keeps every label in the order the transfer sets it; traiterEvenements does nothing, so the work
// never yields to window events here.
class ProgressionNotee : public Progression {
public:
    void setLibelle(const QString& texte) override
    {
        libelles.append(texte);
        // Called after the label is stored; surLibelle may be left empty, and then nothing else
        // happens.
        if (surLibelle) surLibelle(texte);
    }
    void setMaximum(int maximum) override { maximum_ = maximum; }
    int maximum() const override { return maximum_; }
    void setPosition(int position) override { position_ = position; }
    int position() const override { return position_; }
    void traiterEvenements() override { }
    QStringList libelles;
    std::function<void(const QString&)> surLibelle;

private:
    int maximum_ = 0;
    int position_ = 0;
};

// A schema of the test server of its own, dropped at the end.
struct SchemaTest {
    SchemaTest()
    {
        // The process id and a counter together keep names apart between schemas of one run and
        // between test processes running at once: pid 4242 and the second schema give
        // transfert_4242_2.
        static int compteur = 0;
        serveur.schema = u"transfert_%1_%2"_qs.arg(QCoreApplication::applicationPid()).arg(++compteur);
    }
    ~SchemaTest()
    {
        // IF EXISTS lets the drop succeed even when no transfer created the schema;
        // client_min_messages at warning silences the notices that CASCADE reports for each
        // dropped object.
        executerSurServeurDeTest(
            {u"SET client_min_messages = warning"_qs, u"DROP SCHEMA IF EXISTS "_qs + serveur.schema + u" CASCADE"_qs});
    }
    // Each instance starts from the test server's settings; only the schema is replaced by the
    // constructor.
    ParamServeur serveur = serveurDeTest();
};

// A small demonstration house in a data folder's Velorin.db (the program folder's info.ini
// names no server), with the values a transfer must carry over or convert.
struct MaisonFichier {
    MaisonFichier()
    {
        // Clearing the server before creer makes the base a file in the data folder instead of a
        // server schema.
        InfoIni(env.programme()).setServeur({});
        commun.creer();
        ParametresDemo p;
        p.nbHebergements = 3;
        p.nbAnnees = 2;
        // A fixed reference date keeps the generated house the same from run to run.
        p.reference = QDate(2026, 6, 15);
        GenerateurDemo(velorin).generer(p);
        BaseDonnees& b = commun.base();
        // An empty text in date and time columns, a real number in full precision, a text that
        // is empty beside one that is null, accents, and a work table the description ignores.
        b.executer("UPDATE Reservation SET DateEnvContrat = '', HeureArr = '' WHERE Identifiant = "
                   "(SELECT MIN(Identifiant) FROM Reservation)");
        // 0.1 + 0.2 has no exact binary value, so the exact comparison on the server proves the
        // real number keeps its full precision.
        b.executer("UPDATE Planning SET PrixUnit = ? WHERE rowid = (SELECT MIN(rowid) FROM Planning)", {0.1 + 0.2});
        // Notes empty beside Societe null: the server must keep the two apart, as the later query
        // checks.
        b.executer("UPDATE Contact SET Notes = '', Societe = NULL, Ville = 'Saint-Étienne « Forez »' "
                   "WHERE Identifiant = (SELECT MIN(Identifiant) FROM Contact WHERE TypeContact = 2)");
        // A table outside the description; the transfer must report it in tablesIgnorees and not
        // copy it.
        b.executer("CREATE TABLE TravailEssai (A INTEGER)");
        b.executer("INSERT INTO TravailEssai VALUES (1)");
    }
    // Reads the first value of the query on the file base as an integer.
    qlonglong nombre(const QString& sql) { return commun.base().valeur(sql).toLongLong(); }

    EnvironnementTest env;
    // Members start in the order written: env first, then commun, which uses its services, then
    // velorin built on commun.
    DMCommun commun{env.services(), env.programme()};
    DMVelorin velorin{commun};
};

// Compares names without case, so "prestation" and "Planning" are found whatever case the bilan
// uses; nullptr when the table is absent, which the test uses to prove a table was not
// transferred.
const TableTransferee* table(const BilanTransfert& bilan, const QString& nom)
{
    for (const TableTransferee& t : bilan.tables)
        if (t.nom.compare(nom, Qt::CaseInsensitive) == 0) return &t;
    return nullptr;
}

} // namespace

TEST(TransfertServeur, AllerEtRetourProuvesEtDifferenceDecelee)
{
    if (!surServeurDeTest()) GTEST_SKIP() << "VELORIN_TEST_SERVEUR n'est pas défini";
    MaisonFichier maison;
    ASSERT_TRUE(maison.env.dialogues.textes().isEmpty()) << maison.env.dialogues.textes().join("\n").toStdString();
    SchemaTest schema;
    ProgressionNotee progression;
    TransfertServeur transfert(maison.env.programme(), &progression);

    // A value the server refuses (longer than its column) stops the copy: nothing stays on the server.
    maison.commun.base().executer("UPDATE Contact SET CodPost = '1234567' WHERE Identifiant = "
                                  "(SELECT MAX(Identifiant) FROM Contact)");
    // The over-long postal code must make the transfer throw an Erreur naming the Contact copy.
    try {
        transfert.transfererVersServeur(maison.env.donnees(), schema.serveur);
        ADD_FAILURE() << "une valeur trop longue a été copiée";
    } catch (const Erreur& e) {
        EXPECT_TRUE(e.texte().contains(u"Copie de la table Contact"_qs)) << e.texte().toStdString();
    }
    {
        BaseDonnees serveur;
        serveur.ouvrirServeur(schema.serveur);
        // No Reservation table on the server shows the failed copy left nothing behind.
        EXPECT_FALSE(serveur.tableExiste("Reservation"));
    }
    // Back to a value that fits, so the next transfer can succeed.
    maison.commun.base().executer("UPDATE Contact SET CodPost = '12345' WHERE CodPost = '1234567'");

    const BilanTransfert aller = transfert.transfererVersServeur(maison.env.donnees(), schema.serveur);
    ASSERT_TRUE(aller.effectue) << aller.texte().toStdString();
    EXPECT_TRUE(aller.egal());
    EXPECT_EQ(aller.tablesIgnorees, QStringList{"TravailEssai"});
    // Two empty texts, both in the first reservation's date and time columns, become null; the
    // empty Notes in Contact is not counted, since it stays an empty text.
    EXPECT_EQ(aller.videsDevenusNuls(), 2) << aller.texte().toStdString();
    ASSERT_NE(table(aller, "Reservation"), nullptr);
    EXPECT_EQ(table(aller, "Reservation")->videsDevenusNuls, 2);
    for (const QString& nom : {u"Reservation"_qs, u"Planning"_qs, u"Contact"_qs, u"DepRec"_qs, u"prestation"_qs}) {
        const TableTransferee* t = table(aller, nom);
        ASSERT_NE(t, nullptr) << nom.toStdString();
        // Every row count read from the file must match the file itself, and the server must hold
        // rows.
        EXPECT_EQ(t->lignesSQLite, maison.nombre(u"SELECT COUNT(*) FROM "_qs + nom)) << nom.toStdString();
        EXPECT_GT(t->lignesServeur, 0) << nom.toStdString();
    }
    EXPECT_EQ(table(aller, "Archives"), nullptr) << "the archive register stays a file";
    EXPECT_TRUE(progression.libelles.contains(u"Copie de la table Planning"_qs));
    EXPECT_TRUE(aller.texte().contains(u"Toutes les tables sont identiques"_qs)) << aller.texte().toStdString();

    {
        BaseDonnees serveur;
        serveur.ouvrirServeur(schema.serveur);
        // Values as the server holds them; new rows numbered after the copied ones.
        EXPECT_EQ(serveur
                      .valeur("SELECT COUNT(*) FROM Reservation WHERE DateEnvContrat IS NULL AND HeureArr IS NULL "
                              "AND Identifiant = (SELECT MIN(Identifiant) FROM Reservation)")
                      .toInt(),
            1);
        EXPECT_EQ(serveur.valeur("SELECT PrixUnit FROM Planning ORDER BY rowid LIMIT 1").toDouble(), 0.1 + 0.2);
        EXPECT_EQ(serveur
                      .valeur("SELECT COUNT(*) FROM Contact WHERE Notes = '' AND Societe IS NULL "
                              "AND Ville = 'Saint-Étienne « Forez »'")
                      .toInt(),
            1);
        // Rows keep their rowid on the server, and the sequence is moved past the largest one, so
        // the next row gets max + 1; nextval spends a value only in this test's schema.
        EXPECT_EQ(serveur.valeur("SELECT MAX(rowid) FROM Planning").toLongLong(),
            maison.nombre("SELECT MAX(rowid) FROM Planning"));
        EXPECT_EQ(serveur.valeur("SELECT nextval(pg_get_serial_sequence('\"planning\"', 'rowid'))").toLongLong(),
            maison.nombre("SELECT MAX(rowid) FROM Planning") + 1);
    }

    // A schema that holds the program's tables is refused.
    try {
        // The schema now holds the program's tables, so a second transfer into it is refused.
        transfert.transfererVersServeur(maison.env.donnees(), schema.serveur);
        ADD_FAILURE() << "un second transfert a été accepté";
    } catch (const Erreur& e) {
        EXPECT_TRUE(e.texte().contains(u"contient déjà des tables du programme"_qs)) << e.texte().toStdString();
    }

    // Back into a new file, proven the same way, and equal to the original too.
    const QString retour = maison.env.chemin("Retour");
    // Exports into a new folder, then compares that file with the server like the first transfer.
    const BilanTransfert export_ = transfert.exporterVersSQLite(schema.serveur, retour);
    ASSERT_TRUE(export_.effectue) << export_.texte().toStdString();
    EXPECT_EQ(export_.tables.size(), aller.tables.size());
    EXPECT_TRUE(transfert.comparer(retour, schema.serveur).egal());
    // A folder that already holds a Velorin.db is refused.
    EXPECT_THROW(transfert.exporterVersSQLite(schema.serveur, retour), Erreur) << "the folder holds a Velorin.db";

    // One value changed, one row gone on the server: both tables are found, and only them.
    executerSurServeurDeTest({u"UPDATE "_qs + schema.serveur.schema
            + u".planning SET prixunit = prixunit + 0.01 WHERE rowid = (SELECT MAX(rowid) FROM "_qs
            + schema.serveur.schema + u".planning)"_qs,
        u"DELETE FROM "_qs + schema.serveur.schema + u".depRec WHERE rowid = (SELECT MIN(rowid) FROM "_qs
            + schema.serveur.schema + u".deprec)"_qs});
    // Compares the original file with the server after the two changes.
    const BilanTransfert apres = transfert.comparer(maison.env.donnees(), schema.serveur);
    EXPECT_FALSE(apres.egal());
    // Only the two altered tables are listed, Planning before DepRec.
    EXPECT_EQ(apres.tablesDifferentes(), (QStringList{"Planning", "DepRec"}));
    // A changed value leaves row counts equal, while the deleted row leaves the server one short.
    EXPECT_EQ(table(apres, "Planning")->lignesServeur, table(apres, "Planning")->lignesSQLite);
    EXPECT_EQ(table(apres, "DepRec")->lignesServeur + 1, table(apres, "DepRec")->lignesSQLite);
    EXPECT_TRUE(apres.texte().contains(u"Tables différentes : Planning, DepRec."_qs)) << apres.texte().toStdString();

    // Renamed, never deleted.
    const QString ancien
        = TransfertServeur::retirerFichier(maison.env.donnees(), QDateTime(QDate(2026, 7, 1), QTime(9, 5, 3)));
    // The suffix comes from the given moment: 1 July 2026 at 09:05:03 gives
    // transfere-20260701-090503.
    EXPECT_EQ(QFileInfo(ancien).fileName(), u"Velorin.db.transfere-20260701-090503"_qs);
    EXPECT_TRUE(QFileInfo::exists(ancien));
    EXPECT_FALSE(QFileInfo::exists(QDir(maison.env.donnees()).filePath("Velorin.db")));
}

// Here info.ini names the server, so creer opens a server base; the demonstration is written there
// directly and then exported, and the export's counts must match what the generator reports.
TEST(TransfertServeur, DemonstrationEcriteSurLeServeurPuisExportee)
{
    if (!surServeurDeTest()) GTEST_SKIP() << "VELORIN_TEST_SERVEUR n'est pas défini";
    // The program folder's info.ini names the server, as velorin-demo finds it on a server installation.
    EnvironnementTest env;
    DMCommun commun{env.services(), env.programme()};
    commun.creer();
    // Without a server base the export below would test nothing.
    ASSERT_TRUE(commun.base().surServeur());
    DMVelorin velorin{commun};
    ParametresDemo p;
    p.nbHebergements = 2;
    p.nbAnnees = 1;
    p.reference = QDate(2026, 6, 15);
    const BilanDemo demo = GenerateurDemo(velorin).generer(p);
    EXPECT_TRUE(env.dialogues.textes().isEmpty()) << env.dialogues.textes().join("\n").toStdString();
    ASSERT_GT(demo.reservations, 0);

    const BilanTransfert bilan
        = TransfertServeur(env.programme()).exporterVersSQLite(commun.base().serveur(), env.chemin("Export"));
    ASSERT_TRUE(bilan.effectue) << bilan.texte().toStdString();
    EXPECT_EQ(table(bilan, "Reservation")->lignesSQLite, demo.reservations);
    // Planning on the server holds as many rows as the generator counts nights.
    EXPECT_EQ(table(bilan, "Planning")->lignesServeur, demo.nuits);
}

// Another workstation that tries to save into the file while it is being copied waits for the
// copy; by then the file has been put aside under the copy's lock, and its save is refused
// instead of landing in a file nobody reads any more.
TEST(TransfertServeur, UnPosteQuiAttendaitNEcritRienDansLeFichierRetire)
{
    if (!surServeurDeTest()) GTEST_SKIP() << "VELORIN_TEST_SERVEUR n'est pas défini";
    MaisonFichier maison;
    const qlonglong nuits = maison.nombre("SELECT COUNT(*) FROM Planning");
    SchemaTest schema;
    ProgressionNotee progression;
    QProcess autre;
    // Runs once, when the Planning copy starts: any other label, or a process already started,
    // returns at once.
    progression.surLibelle = [&](const QString& libelle) {
        if (libelle != u"Copie de la table Planning"_qs || autre.state() != QProcess::NotRunning) return;
        autre.start("/usr/bin/python3",
            {"-c", R"py(
import sqlite3, sys
c = sqlite3.connect(sys.argv[1], timeout=30, isolation_level=None)
print('pret', flush=True)
try:
    c.execute('BEGIN IMMEDIATE')
    c.execute("INSERT INTO Planning (Jour, IdReservation, IdPrest) VALUES ('2030-01-01', 1, 1)")
    c.execute('COMMIT')
    print('enregistre')
except sqlite3.Error as e:
    print('refuse', e)
)py",
                QDir(maison.env.donnees()).filePath("Velorin.db")});
        // The script prints "pret" once connected, so the wait ensures it exists before the copy
        // goes on; its BEGIN IMMEDIATE then waits for the copy's lock, for up to the 30 s timeout.
        ASSERT_TRUE(autre.waitForReadyRead(20000));
        // Long enough for it to be waiting for the lock.
        QThread::msleep(300);
    };
    // The fixed moment gives the retired file a known name.
    const BilanTransfert bilan = TransfertServeur(maison.env.programme(), &progression)
                                     .transfererVersServeur(maison.env.donnees(), schema.serveur,
                                         QDateTime(QDate(2026, 7, 1), QTime(9, 5, 3)));
    ASSERT_TRUE(bilan.effectue) << bilan.texte().toStdString();
    EXPECT_EQ(QFileInfo(bilan.fichierRetire).fileName(), u"Velorin.db.transfere-20260701-090503"_qs);
    // An empty echecRetrait means the file was put aside without error.
    EXPECT_TRUE(bilan.echecRetrait.isEmpty()) << bilan.echecRetrait.toStdString();
    // 40 s exceeds the script's 30 s lock timeout, so the script has ended either way.
    ASSERT_TRUE(autre.waitForFinished(40000));
    const QString sortie = QString::fromUtf8(autre.readAllStandardOutput() + autre.readAllStandardError());
    // SQLite's read-only error shows the waiting write was refused once the file was put aside.
    EXPECT_TRUE(sortie.contains(u"refuse attempt to write a readonly database"_qs)) << sortie.toStdString();
    BaseDonnees retire;
    retire.ouvrir(bilan.fichierRetire);
    // The retired file and the server hold the same number of nights as before, so the inserted
    // row landed in neither.
    EXPECT_EQ(retire.valeur("SELECT COUNT(*) FROM Planning").toLongLong(), nuits);
    BaseDonnees serveur;
    serveur.ouvrirServeur(schema.serveur);
    EXPECT_EQ(serveur.valeur("SELECT COUNT(*) FROM Planning").toLongLong(), nuits);
    EXPECT_FALSE(QFileInfo::exists(QDir(maison.env.donnees()).filePath("Velorin.db")));
}
