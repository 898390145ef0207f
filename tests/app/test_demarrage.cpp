/*
 * Runs the start-up sequence on test folders and checks what it does: which dialogs it shows,
 * whether it reaches the event loop, which backups it asks for, and what it leaves on disk.
 * DemarrageTest replaces the event loop and the backup hook with recorders. Each test runs one or
 * more starts and then inspects the recorded flags, the scripted dialogs and the files. When a
 * test starts twice on the same EnvironnementTest, what one start writes (verif.ini, the
 * open-state marker, the database, info.ini) is what the next start reads. Tests that must tell a
 * new verification from an old one move the environment's clock between starts.
 */
#include "support/DossiersTest.h"

#include "app/screens/Demarrage.h"
#include "app/screens/InstanceUnique.h"
#include "base/FichierIni.h"
#include "base/Version.h"
#include "composition/DMVelorin.h"
#include "reservations/Contacts.h"
#include "store/DMCommun.h"
#include "store/DescriptionStructures.h"
#include "store/Droits.h"
#include "store/Options.h"
#include "store/TemoinOuverture.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLockFile>
#include <QMainWindow>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace velorin;
using namespace velorin::test;

namespace {

// A small schema description, for the program folders that have none.
void ecrireDescription(EnvironnementTest& env)
{
    // Returns at once when the program folder already holds a description, so an existing
    // description is left as it is and only bare program folders get this one.
    if (DescriptionStructures::presente(env.chemin("StructuresTables"))) return;
    // Two tab-separated files, each starting with its header row: the fields of ModePaie and
    // Archives, then one primary index on Identifiant for each of the two tables.
    ecrireFichier(env.chemin("StructuresTables/ChampDescription.tsv"),
        "NomTable\tNomChamps\tType\tTaille\tNom\tValDef\n"
        "ModePaie\tIdentifiant\tI\t\tIdentifiant\t\n"
        "ModePaie\tNom\tC\t50\tNom\t\n"
        "Archives\tIdentifiant\tI\t\tIdentifiant\t\n");
    ecrireFichier(env.chemin("StructuresTables/IndexDescription.tsv"),
        "NomTable\tNomIndex\tChamps\tOptions\n"
        "ModePaie\t\tIdentifiant\tIXPRIMARY\n"
        "Archives\t\tIdentifiant\tIXPRIMARY\n");
}

// A start-up whose event loop returns at once, with the backups it asked for recorded.
struct DemarrageTest {
    // The description is written before any start, so executer finds the tables to build.
    explicit DemarrageTest(EnvironnementTest& env)
        : demarrage(env.services(), env.programme())
    {
        ecrireDescription(env);
        // The replaced loop returns 0 at once, so executer ends as soon as it would start running
        // the window; boucleAtteinte tells a test that the start got that far.
        demarrage.boucleEvenements = [this] {
            boucleAtteinte = true;
            return 0;
        };
        // Records each requested backup as its prefix, with " (attendre)" appended when the caller
        // waits for it. It also records how many dialog texts existed at that moment, so a test
        // can tell whether the backup came before or after a message.
        demarrage.sauvegarder = [this, &env](const QString& prefixe, bool attendre) {
            sauvegardes << prefixe + (attendre ? " (attendre)" : "");
            messagesAvantSauvegarde = env.dialogues.textes().size();
        };
    }
    Demarrage demarrage;
    bool boucleAtteinte = false;
    QStringList sauvegardes;
    // Stays at -1 until a backup is asked for, so a value of 0 proves that a backup ran before any
    // message.
    qsizetype messagesAvantSauvegarde = -1;
};

} // namespace

// The data folder held by another start of this workstation that does not answer (stuck, or
// run by another user): this start says why it ends, opens no window, backs nothing up.
TEST(Demarrage, DossierTenuParUnDemarrageMuet)
{
    EnvironnementTest env(false);
    QDir().mkpath(env.donnees());
    // Takes the same lock file that InstanceUnique derives for this data folder under the
    // temporary folder, so the start finds the folder already held; tryLock(0) does not wait.
    QLockFile autre(QDir(QDir::tempPath()).filePath(InstanceUnique::cle(env.donnees()) + ".lock"));
    ASSERT_TRUE(autre.tryLock(0));
    DemarrageTest d(env);
    bool fenetre = false;
    d.demarrage.creerFenetrePrincipale = [&fenetre](DMCommun&, DMVelorin&) -> std::unique_ptr<QMainWindow> {
        fenetre = true;
        return std::make_unique<QMainWindow>();
    };
    // The refusal still exits with 0.
    EXPECT_EQ(d.demarrage.executer(), 0);
    EXPECT_FALSE(fenetre);
    EXPECT_FALSE(d.boucleAtteinte);
    EXPECT_TRUE(d.sauvegardes.isEmpty());
    EXPECT_EQ(env.dialogues.textes(),
        QStringList{
            "Velorin est déjà ouvert sur ce dossier de données sur ce poste, mais ne répond pas. Attendez qu'il "
            "réponde, ou fermez-le, avant de le démarrer de nouveau."});
    EXPECT_FALSE(QFileInfo::exists(TemoinOuverture(env.donnees(), env.plateforme.nom).fichier()))
        << "the marker of this workstation is the other start's";

    // Once it has ended, a start goes as usual.
    autre.unlock();
    // Messages from the first start are cleared so they do not carry into the next start.
    env.dialogues.vider();
    // A new start on the same environment, now that the lock is released.
    DemarrageTest suivant(env);
    EXPECT_EQ(suivant.demarrage.executer(), 0);
    EXPECT_TRUE(suivant.boucleAtteinte);
}

TEST(Demarrage, PremierDemarrageSurUnDossierVide)
{
    EnvironnementTest env(false);
    DemarrageTest d(env);
    EXPECT_EQ(d.demarrage.executer(), 0);
    EXPECT_TRUE(d.boucleAtteinte);
    EXPECT_TRUE(env.dialogues.textes().isEmpty()) << env.dialogues.textes().join("\n").toStdString();
    // The start creates the data folder itself, its contract and invoice subfolders, and an
    // Archives folder beside the program.
    EXPECT_TRUE(QFileInfo(env.donnees()).isDir());
    EXPECT_TRUE(QFileInfo(env.donnees() + "/contrats").isDir());
    EXPECT_TRUE(QFileInfo(env.donnees() + "/factures").isDir());
    EXPECT_TRUE(QFileInfo(env.chemin("Archives")).isDir());
    EXPECT_TRUE(QFileInfo::exists(env.donnees() + "/Velorin.db"));
    // The first start writes the automatic-backup defaults to info.ini: seven days, backups on,
    // four files.
    FichierIni info(env.chemin("info.ini"));
    EXPECT_EQ(info.lireTexte("SauvegardesAuto", "NbJours"), "7");
    EXPECT_EQ(info.lireTexte("SauvegardesAuto", "FaireSauvegarde"), "1");
    EXPECT_EQ(info.lireTexte("SauvegardesAuto", "NbFic"), "4");
    EXPECT_EQ(d.sauvegardes, QStringList{"SauvAuto (attendre)"}) << "no earlier backup: the backup of the day is due";
    EXPECT_FALSE(QFileInfo::exists(env.chemin("Droits.db"))) << "the installation record is never created";

    // The tables come from the description, and the payment modes table gets its modes.
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "premier_demarrage");
    db.setDatabaseName(env.donnees() + "/Velorin.db");
    ASSERT_TRUE(db.open());
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec("SELECT COUNT(*) FROM ModePaie"));
    ASSERT_TRUE(q.next());
    // Seven rows: the payment modes table is filled when it is created, not left empty.
    EXPECT_EQ(q.value(0).toInt(), 7);
    // The query and the handle are released before removeDatabase; otherwise Qt reports that the
    // connection is still in use.
    q = QSqlQuery();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase("premier_demarrage");
    FichierIni verif(env.donnees() + "/verif.ini");
    // EnCours at 0 means the verification has ended; Version holds the program version that
    // checked the tables.
    EXPECT_EQ(verif.lireTexte("Verification", "EnCours"), "0");
    EXPECT_EQ(verif.lireTexte("Verification", "Version"), texteVersionProgramme());
}

TEST(Demarrage, UnPremierDemarrageParleFrancaisEtDonneUneLangueAuxHotes)
{
    EnvironnementTest env; // the shipped schema description: every table
    DemarrageTest d(env);
    TContact hote;
    // The window factory runs once DMVelorin is ready, so a guest created there takes the default
    // language in force at that start.
    d.demarrage.creerFenetrePrincipale = [&hote](DMCommun&, DMVelorin& velorin) -> std::unique_ptr<QMainWindow> {
        // A guest created on the first day.
        hote = velorin.contacts().CreerContact(TypeContact::Hote, -1);
        return std::make_unique<QMainWindow>();
    };
    ASSERT_EQ(d.demarrage.executer(), 0);
    EXPECT_TRUE(env.dialogues.textes().isEmpty()) << env.dialogues.textes().join("\n").toStdString();
    EXPECT_EQ(hote.Langue, "FR");
    // The language folder of the default language is created under the data folder.
    EXPECT_TRUE(QFileInfo(env.donnees() + "/Langues/FR").isDir()) << "the default language exists";

    // Qt's own texts (standard buttons, file and colour choosers) are French.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Annuler");
    // Qt's own translations are loaded, down to the colour dialog's labels.
    EXPECT_EQ(QCoreApplication::translate("QColorDialog", "&Red:"), "&Rouge :");
    // The title of the messages, without a display name that the window system would append
    // to every window title.
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), Demarrage::titreApplication());
    // Changing the application name also changes the display name, which shows that no separate
    // display name was set; the name is put back afterwards.
    const QString nom = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName("autre");
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), "autre") << "no display name of its own";
    QCoreApplication::setApplicationName(nom);

    // A second start keeps a language chosen since.
    {
        // The modules are opened outside any start to save another default language. The scope
        // closes them before the second start opens the folder.
        DMCommun commun(env.services(), env.programme());
        commun.creer();
        DMVelorin velorin(commun);
        velorin.creer();
        Options o;
        o.LangueDef = "EN";
        ASSERT_TRUE(velorin.options().enregistrer(o, {"LangueDef"}));
    }
    DemarrageTest suivant(env);
    suivant.demarrage.creerFenetrePrincipale = [&hote](DMCommun&, DMVelorin& velorin) -> std::unique_ptr<QMainWindow> {
        hote = velorin.contacts().CreerContact(TypeContact::Hote, -1);
        return std::make_unique<QMainWindow>();
    };
    ASSERT_EQ(suivant.demarrage.executer(), 0);
    // The guest created at the second start takes the saved language.
    EXPECT_EQ(hote.Langue, "EN");
}

TEST(Demarrage, IndexSupprimeRelanceLaVerification)
{
    EnvironnementTest env(false);
    // Each call is a full start. It returns DateDebut, the start time of the last verification
    // recorded in verif.ini.
    const auto demarrer = [&env] {
        DemarrageTest d(env);
        d.demarrage.executer();
        return FichierIni(env.donnees() + "/verif.ini").lireTexte("Verification", "DateDebut");
    };
    EXPECT_EQ(demarrer(), "01/07/2026 à 09:30:00");
    // The clock moves on, so a new verification would record a different start time.
    env.horloge.regler(QDateTime(QDate(2026, 7, 2), QTime(8, 0)));
    EXPECT_EQ(demarrer(), "01/07/2026 à 09:30:00") << "same version, nothing missing: no verification";

    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "index_supprime");
        db.setDatabaseName(env.donnees() + "/Velorin.db");
        ASSERT_TRUE(db.open());
        // Dropping the primary index of ModePaie leaves the schema short of one index that the
        // description lists.
        ASSERT_TRUE(QSqlQuery(db).exec("DROP INDEX ModePaie__PRIMAIRE"));
        db.close();
    }
    QSqlDatabase::removeDatabase("index_supprime");
    // The missing index triggers a verification, stamped with the new clock time.
    EXPECT_EQ(demarrer(), "02/07/2026 à 08:00:00");
    EXPECT_TRUE(env.dialogues.textes().isEmpty()) << env.dialogues.textes().join("\n").toStdString();
}

// SQLite's integrity check reads the whole database: it runs at a start only when the
// previous run of this workstation did not end cleanly, and a damaged database is then verified.
TEST(Demarrage, ControleDIntegriteApresUnArretBrutal)
{
    EnvironnementTest env(false);
    // The marker's file name depends on the workstation name, so another workstation's marker sits
    // beside it under a different name; the assertion checks that the two names differ.
    const QString temoin = env.donnees() + "/" + TemoinOuverture::nomFichier(env.plateforme.nom);
    const QString autrePoste = env.donnees() + "/" + TemoinOuverture::nomFichier("AUTRE-POSTE");
    ASSERT_NE(temoin, autrePoste);
    bool temoinPendantLaSession = false;
    const auto demarrer = [&] {
        DemarrageTest d(env);
        // The loop records whether the marker exists while the session runs.
        d.demarrage.boucleEvenements = [&] {
            temoinPendantLaSession = QFileInfo::exists(temoin);
            return 0;
        };
        d.demarrage.executer();
        return FichierIni(env.donnees() + "/verif.ini").lireTexte("Verification", "DateDebut");
    };
    // Opens the file on its own connection and returns the first row of SQLite's integrity check:
    // "ok" when the file is sound, or "illisible" when it cannot be opened.
    const auto integrite = [&env] {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "integrite");
        db.setDatabaseName(env.donnees() + "/Velorin.db");
        QString resultat = "illisible";
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec("PRAGMA integrity_check") && q.next()) resultat = q.value(0).toString();
        }
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase("integrite");
        return resultat;
    };

    EXPECT_EQ(demarrer(), "01/07/2026 à 09:30:00");
    EXPECT_TRUE(temoinPendantLaSession);
    EXPECT_FALSE(QFileInfo::exists(temoin)) << "cleared at a clean end";
    {
        // The primary index of the payment modes is made to hold their names: the described
        // index is there, its entries no longer match the rows.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "endommager");
        db.setDatabaseName(env.donnees() + "/Velorin.db");
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        // Builds the index on Nom, then uses writable_schema to rewrite its stored definition to
        // read Identifiant. The schema text now matches the description while the index entries
        // still hold names, which integrity_check reports as damage.
        for (const char* instruction : {"DROP INDEX ModePaie__PRIMAIRE",
                 "CREATE UNIQUE INDEX ModePaie__PRIMAIRE ON ModePaie (Nom)", "PRAGMA writable_schema = ON",
                 "UPDATE sqlite_master SET sql = 'CREATE UNIQUE INDEX ModePaie__PRIMAIRE ON ModePaie (Identifiant)' "
                 "WHERE name = 'ModePaie__PRIMAIRE'",
                 "PRAGMA writable_schema = OFF"})
            ASSERT_TRUE(q.exec(instruction)) << instruction;
        q = QSqlQuery();
        db.close();
    }
    QSqlDatabase::removeDatabase("endommager");
    // Confirms that the damage took before any start runs.
    ASSERT_NE(integrite(), "ok");

    env.horloge.regler(QDateTime(QDate(2026, 7, 2), QTime(8, 0)));
    EXPECT_EQ(demarrer(), "01/07/2026 à 09:30:00") << "after a clean end, no check";
    // An empty marker under another workstation's name.
    ecrireFichier(autrePoste, "");
    EXPECT_EQ(demarrer(), "01/07/2026 à 09:30:00") << "another workstation's run is not this one's";
    // The start leaves that workstation's marker in place.
    EXPECT_TRUE(QFileInfo::exists(autrePoste));

    // This workstation's marker is left behind, as after a run that did not end.
    ecrireFichier(temoin, "");
    EXPECT_EQ(demarrer(), "02/07/2026 à 08:00:00") << "after an unclean end, the damage is found and verified";
    EXPECT_EQ(integrite(), "ok");
    // The verified start clears the marker at its own clean end.
    EXPECT_FALSE(QFileInfo::exists(temoin));
    EXPECT_TRUE(env.dialogues.textes().isEmpty()) << env.dialogues.textes().join("\n").toStdString();
}

// The repairs of references read every invoice line and receipt: a start runs them only
// after a run that did not end cleanly (or when the folder is verified), so that a start
// does not grow with the years kept.
TEST(Demarrage, ReferencesRepareesApresUnArretBrutalSeulement)
{
    EnvironnementTest env;
    const QString temoin = env.donnees() + "/" + TemoinOuverture::nomFichier(env.plateforme.nom);
    const auto demarrer = [&env] {
        DemarrageTest d(env);
        d.demarrage.executer();
    };
    // Runs one statement on its own connection. It returns the first column of the first row, an
    // empty string when there is no row, or the error text when the statement fails.
    const auto sql = [&env](const QString& instruction) {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "references");
        db.setDatabaseName(env.donnees() + "/Velorin.db");
        QString resultat = "illisible";
        if (db.open()) {
            QSqlQuery q(db);
            resultat = q.exec(instruction) ? (q.next() ? q.value(0).toString() : QString()) : q.lastError().text();
        }
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase("references");
        return resultat;
    };
    // A first start creates the tables that the inserts need.
    demarrer();
    // A receipt written by an older version without its invoice number.
    sql("INSERT INTO Reservation (Identifiant, IdContact, NumFac) VALUES (1, 0, 'FA2026-7')");
    // A DepRec row whose IdRef points at the reservation and whose RefPiece is empty.
    sql("INSERT INTO DepRec (TypeEcr, Identifiant, IdRef, RefPiece, DateEcr, Montant, ModePaie) "
        "VALUES (1, 1, 1, '', '2026-07-01', 100, 1)");

    demarrer();
    EXPECT_EQ(sql("SELECT RefPiece FROM DepRec WHERE Identifiant = 1"), "") << "clean start: not looked for";
    ecrireFichier(temoin, "");
    demarrer();
    // With a marker left over, the repair fills RefPiece from the reservation's NumFac.
    EXPECT_EQ(sql("SELECT RefPiece FROM DepRec WHERE Identifiant = 1"), "FA2026-7");
    EXPECT_TRUE(env.dialogues.textes().isEmpty()) << env.dialogues.textes().join("\n").toStdString();
}

TEST(Demarrage, DroitsSeulementDansDonneesEstDeplaceAupresDuProgramme)
{
    EnvironnementTest env(false);
    QDir().mkpath(env.donnees());
    // A rights file with a lower-case name in the data folder, Reseau false.
    ASSERT_TRUE(creerDroits(
        env.donnees() + "/droits.db", "CREATE TABLE Droits (Reseau BOOLEAN)", "INSERT INTO Droits VALUES (0)"));
    DemarrageTest d(env);
    d.demarrage.executer();
    // The start moves it beside the program as Droits.db and leaves none in the data folder, then
    // goes on to the event loop.
    EXPECT_TRUE(QFileInfo::exists(env.chemin("Droits.db")));
    EXPECT_FALSE(QFileInfo::exists(env.donnees() + "/droits.db"));
    EXPECT_TRUE(d.boucleAtteinte);
}

TEST(Demarrage, NouvelleStructureRemplaceLAncienne)
{
    EnvironnementTest env(false);
    // An old description and a stray file in StructuresTables, with the new description in its
    // Nouv subfolder.
    ecrireFichier(env.chemin("StructuresTables/ChampDescription.tsv"), "ancien");
    ecrireFichier(env.chemin("StructuresTables/Obsolete.txt"), "ancien");
    ecrireFichier(env.chemin("StructuresTables/Nouv/ChampDescription.tsv"), "nouveau champs");
    ecrireFichier(env.chemin("StructuresTables/Nouv/IndexDescription.tsv"), "nouveaux index");
    DemarrageTest d(env);
    d.demarrage.executer();
    // The new files replace the folder's whole content: the stray file is gone and Nouv is
    // removed.
    EXPECT_FALSE(QFileInfo::exists(env.chemin("StructuresTables/Nouv")));
    EXPECT_EQ(QDir(env.chemin("StructuresTables")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
        (QStringList{"ChampDescription.tsv", "IndexDescription.tsv"}));
    EXPECT_EQ(lireFichier(env.chemin("StructuresTables/ChampDescription.tsv")), "nouveau champs");
}

TEST(Demarrage, InstallationReseauDossierAnnuleArreteLeProgramme)
{
    EnvironnementTest env(false);
    // Reseau true marks a network installation, so the start asks for the shared data folder. No
    // folder is queued for the chooser, so the choice is cancelled.
    ASSERT_TRUE(creerDroits(env.chemin("DROITS.DB"), "CREATE TABLE Droits (Nom TEXT, Reseau BOOLEAN)",
        "INSERT INTO Droits VALUES ('poste', 1)"));
    DemarrageTest d(env);
    // A cancelled choice ends the program with a non-zero exit and no event loop.
    EXPECT_NE(d.demarrage.executer(), 0);
    EXPECT_FALSE(d.boucleAtteinte);
    EXPECT_TRUE(env.dialogues.questions().isEmpty());
    // The first recorded message is the folder chooser's prompt.
    EXPECT_EQ(env.dialogues.messages.value(0).texte, "Sélectionnez le dossier réseau où sont installées vos données");
    EXPECT_EQ(env.dialogues.textes(),
        QStringList{"Le dossier des données n'a pas été correctement initialisé, le programme va s'arrêter."});
    // The local data folder is never created.
    EXPECT_FALSE(QFileInfo::exists(env.donnees()));
}

TEST(Demarrage, InstallationReseauSurLeDossierChoisi)
{
    EnvironnementTest env(false);
    ASSERT_TRUE(
        creerDroits(env.chemin("Droits.db"), "CREATE TABLE Droits (Reseau BOOLEAN)", "INSERT INTO Droits VALUES (1)"));
    const QString partage = env.chemin("partage");
    QDir().mkpath(partage);
    // The folder chooser returns the share.
    env.dialogues.choix.enqueue(partage);
    DemarrageTest d(env);
    EXPECT_EQ(d.demarrage.executer(), 0);
    EXPECT_TRUE(QFileInfo::exists(partage + "/Velorin.db"));
    EXPECT_TRUE(QFileInfo(partage + "/contrats").isDir());
    // The chosen folder is saved in info.ini in its cleaned form, as QDir::cleanPath gives it.
    EXPECT_EQ(FichierIni(env.chemin("info.ini")).lireTexte("Reseau", "Dossier"), QDir::cleanPath(partage));
}

TEST(Demarrage, DroitsSansColonneReseauEstUneInstallationMonoposte)
{
    EnvironnementTest env(false);
    // A rights table with no Reseau column at all.
    ASSERT_TRUE(
        creerDroits(env.chemin("Droits.db"), "CREATE TABLE Droits (Nom TEXT)", "INSERT INTO Droits VALUES ('x')"));
    DemarrageTest d(env);
    EXPECT_EQ(d.demarrage.executer(), 0);
    EXPECT_TRUE(QFileInfo(env.donnees()).isDir());
}

TEST(Demarrage, ErreurALaCreationDeLaFenetreSauvegardeDAbordPuisMessageFatal)
{
    EnvironnementTest env(false);
    // SauverFermeture=1 asks for a backup when the program closes.
    ecrireFichier(env.chemin("info.ini"), "[SauvegardesAuto]\nSauverFermeture=1\nNbJours=7\n");
    DemarrageTest d(env);
    // The window factory throws, so the failure happens while the main window is built.
    d.demarrage.creerFenetrePrincipale
        = [](DMCommun&, DMVelorin&) -> std::unique_ptr<QMainWindow> { throw std::runtime_error("fenêtre impossible"); };
    EXPECT_NE(d.demarrage.executer(), 0);
    EXPECT_FALSE(d.boucleAtteinte);
    // Only the at-close backup, with the prefix SauveFerme, and it is not waited for.
    EXPECT_EQ(d.sauvegardes, QStringList{"SauveFerme"});
    EXPECT_EQ(d.messagesAvantSauvegarde, 0) << "the at-close backup runs before the fatal message";
    EXPECT_EQ(env.dialogues.textes(),
        QStringList{"Le programme a rencontré un problème, et doit s'arrêter : fenêtre impossible"});
}

TEST(Demarrage, ErreurDansLaBoucleDEvenements)
{
    EnvironnementTest env(false);
    ecrireFichier(env.chemin("info.ini"), "[SauvegardesAuto]\nSauverFermeture=1\nNbJours=7\n");
    DemarrageTest d(env);
    // A zero-delay timer throws from inside the real Qt event loop, so the exception comes out of
    // QApplication::exec rather than from a hook.
    d.demarrage.boucleEvenements = [] {
        QTimer::singleShot(0, [] { throw std::runtime_error("clic malheureux"); });
        return QApplication::exec();
    };
    EXPECT_NE(d.demarrage.executer(), 0);
    // The last backup asked for is the at-close one, and the last message quotes the exception's
    // text.
    EXPECT_EQ(d.sauvegardes.last(), "SauveFerme");
    EXPECT_EQ(
        env.dialogues.textes().last(), "Le programme a rencontré un problème, et doit s'arrêter : clic malheureux");
}

TEST(Demarrage, SansSauvegardeALaFermetureParDefaut)
{
    EnvironnementTest env(false);
    // FaireSauvegarde=0 turns daily backups off, and with no SauverFermeture key there is no
    // at-close backup either.
    ecrireFichier(env.chemin("info.ini"), "[SauvegardesAuto]\nFaireSauvegarde=0\nNbJours=7\n");
    DemarrageTest d(env);
    EXPECT_EQ(d.demarrage.executer(), 0);
    EXPECT_TRUE(d.sauvegardes.isEmpty());
}

TEST(Droits, UnEnregistrementQuiNePeutEtreCopieResteDansLesDonnees)
{
    // Root ignores folder permissions, so the copy could not fail.
    if (::geteuid() == 0) GTEST_SKIP() << "root writes in every folder";
    EnvironnementTest env(false);
    QDir().mkpath(env.donnees());
    ASSERT_TRUE(creerDroits(
        env.donnees() + "/droits.db", "CREATE TABLE Droits (Reseau BOOLEAN)", "INSERT INTO Droits VALUES (1)"));
    const QString programme = env.programme();
    // The program folder loses its write permission, so the rights file cannot be placed beside
    // it.
    QFile::setPermissions(programme, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    droits::relocaliser(programme);
    // Write permission is put back once the move has been tried.
    QFile::setPermissions(programme, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_FALSE(QFileInfo::exists(env.chemin("Droits.db")));
    EXPECT_TRUE(QFileInfo::exists(env.donnees() + "/droits.db")) << "kept until it can stand beside the program";
}

// An emptied database where verif.ini says tables were verified: nothing is created unless
// the owner says so; on Yes the start goes on as a first start.
TEST(Demarrage, BaseVideeCreeeSeulementSurConfirmation)
{
    // Runs once answering No and once answering Yes to the same question.
    for (const bool confirme : {false, true}) {
        SCOPED_TRACE(confirme ? "Oui" : "Non");
        EnvironnementTest env(false);
        // verif.ini records a finished verification at version 1.0.1, so the folder is known to
        // have held tables.
        ecrireFichier(env.donnees() + "/verif.ini", "[Verification]\nEnCours=0\nAFaire=0\nVersion=1.0.1\n");
        // A zero-byte database file.
        ecrireFichier(env.donnees() + "/Velorin.db", {});
        // The answer to the single question the start asks.
        env.dialogues.reponses.enqueue(confirme);
        DemarrageTest d(env);
        // A refusal exits with 1; a confirmation goes on to a normal start.
        EXPECT_EQ(d.demarrage.executer(), confirme ? 0 : 1);

        ASSERT_EQ(env.dialogues.questions().size(), 1);
        EXPECT_TRUE(env.dialogues.questions().first().startsWith("Le fichier de données " + env.donnees()
            + "/Velorin.db est vide, alors que ce dossier de données "
              "contenait des tables (version 1.0.1).\n"));
        EXPECT_TRUE(env.dialogues.textes().isEmpty()) << env.dialogues.textes().join("\n").toStdString();
        EXPECT_EQ(d.boucleAtteinte, confirme);
        // The file receives tables only on Yes.
        EXPECT_EQ(QFileInfo(env.donnees() + "/Velorin.db").size() > 0, confirme);
        EXPECT_EQ(d.sauvegardes.isEmpty(), !confirme) << "no backup of a database the owner did not take";
        EXPECT_EQ(QFileInfo::exists(env.donnees() + "/contrats"), confirme);
    }
}
