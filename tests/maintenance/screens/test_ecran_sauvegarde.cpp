/*
 * Tests the backup and load screen in both its modes and the automatic backup window, driving
 * their widgets by clicks, key presses and signals. Each test starts from the fixture's open
 * database holding one contact named Durand, with the archive register open and one French
 * language document. Dialogue texts and questions are recorded by the environment and answered
 * from its queue of replies. Backups go to the environment's Sauvegardes folder. The load tests
 * change the contact after saving, then check that loading the archive brings Durand back.
 */
#include "../SauvegardeTest.h"

#include "support/BaseVerifiee.h"

#include "maintenance/screens/TFrmChargeSauve.h"
#include "maintenance/screens/TFrmSauveAuto.h"
#include "ui/ContexteEcrans.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace velorin;
using namespace velorin::test;

namespace {

// Members are built in declaration order, so env exists before commun, and contexte gets all three
// fully built.
class EcranSauvegarde : public ::testing::Test {
protected:
    EcranSauvegarde()
    {
        // The archive register is open, as in the program: the verification after a restore
        // checks it too.
        commun.baseArchives().ouvrir(env.donnees() + "/Archives.db");
        ouvrirBaseVerifiee(commun, env.donnees());
        // Durand is the name the load tests expect back after they rename the contact to Changé.
        commun.base().executer("INSERT INTO Contact (Identifiant, TypeContact, Nom) VALUES (1, 0, 'Durand')");
        // Gives the backup a language folder to pack; the last test expects it as Langue_FR.zip
        // inside the archive.
        ecrireFichier(env.donnees() + "/Langues/FR/Contrat.rtf", "contrat");
    }
    // Reads the column in the order the rows are shown, so after a sort it returns the sorted
    // order.
    QStringList lignes(TFrmChargeSauve& ecran, int colonne = TFrmChargeSauve::ColNom)
    {
        QStringList textes;
        for (int i = 0; i < ecran.lvFichiers()->topLevelItemCount(); ++i)
            textes.append(ecran.lvFichiers()->topLevelItem(i)->text(colonne));
        return textes;
    }
    // The folder the screen offers as its destination by default, as the first test checks.
    QString sauvegardes() const { return env.chemin("Sauvegardes"); }

    EnvironnementTest env;
    DMCommun commun{env.services(), env.programme()};
    DMVelorin velorin{commun};
    ContexteEcrans contexte{commun, velorin, env.services()};
};

} // namespace

TEST_F(EcranSauvegarde, SauvegardeManuelle)
{
    TFrmChargeSauve ecran(contexte, TFrmChargeSauve::Sauvegarde);
    EXPECT_EQ(ecran.windowTitle(), "Sauvegarde ou Chargement");
    EXPECT_EQ(ecran.btnAction()->text(), "&Sauvegarder");
    EXPECT_EQ(ecran.edNom()->text(), "SAUVE_20260701");
    EXPECT_EQ(QDir::fromNativeSeparators(ecran.edDossier()->text()), QDir::cleanPath(sauvegardes()));
    EXPECT_TRUE(QFileInfo(sauvegardes()).isDir());

    // The name field takes no separator, drive, full stop or joker.
    ecran.edNom()->clear();
    // The filter drops each rejected character as it is typed: ".", ":", "*", "/" and "\" go,
    // leaving "Masauvedu123".
    QTest::keyClicks(ecran.edNom(), "Ma.sauve:du*1/2\\3");
    EXPECT_EQ(ecran.edNom()->text(), "Masauvedu123");

    // Two refused attempts in a row, a relative folder and then an empty name, each add one
    // message in that order.
    ecran.edDossier()->setText("relatif/dossier");
    ecran.btnAction()->click();
    ecran.edDossier()->setText(sauvegardes());
    ecran.edNom()->clear();
    ecran.btnAction()->click();
    EXPECT_EQ(env.dialogues.textes(),
        QStringList({"La destination de la sauvegarde n'est pas valide !",
            "Le nom du fichier de sauvegarde n'est pas renseigné !"}));
    env.dialogues.vider();

    ecran.edNom()->setText("SAUVE_20260701");
    ecran.btnAction()->click();
    EXPECT_EQ(env.dialogues.textes(),
        QStringList{"Sauvegarde terminée et disponible dans : \n" + QDir::toNativeSeparators(sauvegardes())});
    EXPECT_EQ(lignes(ecran), QStringList{"SAUVE_20260701.ZIP"});
    EXPECT_EQ(lignes(ecran, TFrmChargeSauve::ColDate), QStringList{"01/07/2026"});
    // The size column is the byte count divided by 1024 and rounded, so 1536 bytes show as "2 Ko".
    const qint64 ko = std::llround(QFileInfo(sauvegardes() + "/SAUVE_20260701.ZIP").size() / 1024.0);
    EXPECT_EQ(lignes(ecran, TFrmChargeSauve::ColTaille), QStringList{QString::number(ko) + " Ko"});
    EXPECT_TRUE(ecran.btnAction()->isEnabled());
    EXPECT_FALSE(ecran.barreProg()->isVisibleTo(&ecran));
    // The bar ran to its end while the window kept repainting.
    EXPECT_EQ(ecran.barreProg()->value(), ecran.barreProg()->maximum());
    EXPECT_GT(env.horloge.traitements, 0);

    // The same name again: "Non" keeps the first archive, "Oui" replaces it.
    env.dialogues.vider();
    // The first archive's bytes, to tell whether the "Non" answer below left it untouched.
    const QByteArray premiere = lireFichier(sauvegardes() + "/SAUVE_20260701.ZIP");
    // A new contact makes a replacing archive differ from the first.
    commun.base().executer("INSERT INTO Contact (Identifiant, TypeContact, Nom) VALUES (2, 0, 'Martin')");
    // The queued false answers the overwrite question with "Non".
    env.dialogues.reponses.enqueue(false);
    ecran.btnAction()->click();
    EXPECT_EQ(
        env.dialogues.questions(), QStringList{"Le fichier de sauvegarde existe déjà. \nVoulez-vous le remplacer ?"});
    EXPECT_TRUE(env.dialogues.textes().isEmpty());
    EXPECT_EQ(lireFichier(sauvegardes() + "/SAUVE_20260701.ZIP"), premiere);
    env.dialogues.reponses.enqueue(true);
    ecran.btnAction()->click();
    EXPECT_NE(lireFichier(sauvegardes() + "/SAUVE_20260701.ZIP"), premiere);
    EXPECT_EQ(lignes(ecran), QStringList{"SAUVE_20260701.ZIP"});
}

TEST_F(EcranSauvegarde, ListeTriable)
{
    const QString dossier = env.chemin("zips");
    // Two backups of ours, one foreign zip, one archive recognised by its name alone.
    ASSERT_TRUE(
        sauvegarder({env.donnees(), dossier, "b_petite.zip", QDate(2025, 3, 2), serveurDesDonnees(commun)}).reussie);
    QFile aleatoire("/dev/urandom");
    ASSERT_TRUE(aleatoire.open(QIODevice::ReadOnly));
    // Random bytes barely compress, so A_grosse ends up about 200 kB larger than b_petite.
    ecrireFichier(env.donnees() + "/Image.rtf", aleatoire.read(200000));
    ASSERT_TRUE(
        sauvegarder({env.donnees(), dossier, "A_grosse.zip", QDate(2024, 12, 31), serveurDesDonnees(commun)}).reussie);
    ecrireFichier(dossier + "/a.txt", "a");
    // Empty output means zip printed nothing; Etranger.zip is then left out of the list, while
    // SauveVelorin.zip is kept for its name.
    ASSERT_EQ(executer("zip", {"-jq", dossier + "/Etranger.zip", dossier + "/a.txt"}), "");
    ASSERT_EQ(executer("zip", {"-jq", dossier + "/SauveVelorin.zip", dossier + "/a.txt"}), "");
    QFile f(dossier + "/SauveVelorin.zip");
    f.open(QIODevice::ReadWrite);
    // Fixes the date the date column must show for this archive, which carries no marker.
    f.setFileTime(QDateTime(QDate(2023, 5, 6), QTime(10, 0)), QFileDevice::FileModificationTime);
    f.close();

    TFrmChargeSauve ecran(contexte, TFrmChargeSauve::Chargement);
    EXPECT_EQ(ecran.btnAction()->text(), "&Charger");
    ecran.setDossier(dossier);
    // Names sort without regard to case: with plain character codes "SauveVelorin" would come
    // before "b_petite".
    EXPECT_EQ(lignes(ecran), QStringList({"A_grosse.zip", "b_petite.zip", "SauveVelorin.zip"}));
    // A marker's day differs from the file's: the day alone; no marker: the file's day and time.
    EXPECT_EQ(lignes(ecran, TFrmChargeSauve::ColDate), QStringList({"31/12/2024", "02/03/2025", "06/05/2023 10:00"}));

    // A click on a heading sorts by that column, a second click reverses the order.
    ecran.show();
    QHeaderView* entete = ecran.lvFichiers()->header();
    // Clicks 5 pixels inside the section's left edge at mid-height; the window is shown first so
    // the header has a layout.
    const auto cliquer = [&](int colonne) {
        QTest::mouseClick(entete->viewport(), Qt::LeftButton, {},
            QPoint(entete->sectionViewportPosition(colonne) + 5, entete->height() / 2));
    };
    cliquer(TFrmChargeSauve::ColDate);
    QStringList parDate = lignes(ecran);
    // The first click's direction is not fixed here, so a descending list is reversed and the
    // check always reads oldest first: 2023, 2024, 2025.
    if (entete->sortIndicatorOrder() == Qt::DescendingOrder) std::reverse(parDate.begin(), parDate.end());
    EXPECT_EQ(parDate, QStringList({"SauveVelorin.zip", "A_grosse.zip", "b_petite.zip"}));
    const QStringList avant = lignes(ecran);
    // A second click on the same heading must give exactly the reverse of the previous order.
    cliquer(TFrmChargeSauve::ColDate);
    QStringList inverse = lignes(ecran);
    std::reverse(inverse.begin(), inverse.end());
    EXPECT_EQ(inverse, avant);
    cliquer(TFrmChargeSauve::ColTaille);
    QStringList parTaille = lignes(ecran);
    if (entete->sortIndicatorOrder() == Qt::DescendingOrder) std::reverse(parTaille.begin(), parTaille.end());
    // By size: SauveVelorin.zip holds one tiny file, then b_petite, then A_grosse with the random
    // image.
    EXPECT_EQ(parTaille, QStringList({"SauveVelorin.zip", "b_petite.zip", "A_grosse.zip"}));

    // A click on a row puts its name into the name field.
    QTreeWidgetItem* ligne = ecran.lvFichiers()->topLevelItem(1);
    ecran.lvFichiers()->setCurrentItem(ligne);
    // Row 1 of the size order is b_petite.zip; the field gets "b_petite", without ".zip".
    EXPECT_EQ(ecran.edNom()->text(), QFileInfo(ligne->text(0)).completeBaseName());
}

// Two backups of one day are told apart by their time.
TEST_F(EcranSauvegarde, ListeMontreLHeureDesSauvegardesDuJour)
{
    const QString dossier = env.chemin("jour");
    // Today's date for both the backup's marker and the files, so marker day and file day agree
    // and the times must be shown.
    const QDate jour = QDate::currentDate();
    ASSERT_TRUE(sauvegarder({env.donnees(), dossier, "matin.zip", jour}).reussie);
    ASSERT_TRUE(sauvegarder({env.donnees(), dossier, "soir.zip", jour}).reussie);
    // Distinct times set on the files make the expected texts and the descending order
    // predictable.
    for (const auto& [nom, heure] : {std::pair{"matin.zip", QTime(8, 5)}, std::pair{"soir.zip", QTime(19, 40)}}) {
        QFile f(dossier + "/" + nom);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.setFileTime(QDateTime(jour, heure), QFileDevice::FileModificationTime);
    }
    TFrmChargeSauve ecran(contexte, TFrmChargeSauve::Chargement);
    ecran.setDossier(dossier);
    const QString j = jour.toString(u"dd/MM/yyyy");
    EXPECT_EQ(lignes(ecran, TFrmChargeSauve::ColDate), QStringList({j + " 08:05", j + " 19:40"}));
    // Sorting on the date column must use the time as well, so evening comes before morning.
    ecran.lvFichiers()->sortByColumn(TFrmChargeSauve::ColDate, Qt::DescendingOrder);
    EXPECT_EQ(lignes(ecran), QStringList({"soir.zip", "matin.zip"}));
}

TEST_F(EcranSauvegarde, ChargementVerifieRestaureEtPrevient)
{
    ASSERT_TRUE(
        sauvegarder({env.donnees(), sauvegardes(), "SAUVE.ZIP", QDate(2026, 7, 1), serveurDesDonnees(commun)}).reussie);
    // An archive holding only a.txt: listed for its name but holding no database.
    ecrireFichier(sauvegardes() + "/a.txt", "a");
    ASSERT_EQ(executer("zip", {"-jq", sauvegardes() + "/SauveVelorin.zip", sauvegardes() + "/a.txt"}), "");
    // Changed after the backup, so a successful load is visible in the contact's name.
    commun.base().executer("UPDATE Contact SET Nom = 'Changé'");
    // The main window closes the database before opening the screen.
    commun.base().fermer();

    // On the heap, because the window is later deleted on close instead of by the test.
    auto ecran = new TFrmChargeSauve(contexte, TFrmChargeSauve::Chargement);
    ecran->show();
    ecran->btnAction()->click();
    EXPECT_EQ(env.dialogues.textes(), QStringList{"Vous n'avez pas sélectionné de fichier à charger !"});
    env.dialogues.vider();

    // A foreign archive is refused; nothing changed, the screen stays open.
    ecran->lvFichiers()->setCurrentItem(ecran->lvFichiers()->findItems("SauveVelorin.zip", Qt::MatchExactly).first());
    ecran->btnAction()->click();
    ASSERT_EQ(env.dialogues.textes().size(), 1);
    EXPECT_EQ(env.dialogues.textes().first(),
        QStringLiteral("Erreur pendant le chargement des données : l'archive ne contient pas "
                       "de base de données (%1).\nLes données n'ont pas été modifiées.")
            .arg(surServeurDeTest() ? "Velorin.dump" : "Velorin.db"));
    EXPECT_TRUE(ecran->isVisible());
    env.dialogues.vider();

    // The guard turns null once the window is deleted after a successful load.
    QPointer<TFrmChargeSauve> garde(ecran);
    ecran->setAttribute(Qt::WA_DeleteOnClose);
    QTreeWidgetItem* bonne = ecran->lvFichiers()->findItems("SAUVE.ZIP", Qt::MatchExactly).first();
    ecran->lvFichiers()->setCurrentItem(bonne);
    // A double click on a row loads it just as the button does.
    emit ecran->lvFichiers()->itemDoubleClicked(bonne, 0);
    EXPECT_EQ(env.dialogues.textes(), QStringList{"Chargement terminé."});
    // Deletion on close is posted as an event, so it runs only once deferred deletes are
    // dispatched here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(garde.isNull());
    // The database closed before the screen opened must be open again after the load.
    ASSERT_TRUE(commun.base().estOuverte());
    EXPECT_EQ(commun.base().valeur("SELECT Nom FROM Contact WHERE Identifiant = 1").toString(), "Durand");
}

TEST_F(EcranSauvegarde, SauvegardeAutomatique)
{
    TFrmSauveAuto fenetre(commun, env.services());
    EXPECT_EQ(fenetre.windowTitle(), "Sauvegarde automatique en cours...");
    // At start the window waits for OK.
    QTimer::singleShot(0, [&] {
        EXPECT_EQ(fenetre.lbMessage()->text(), "Sauvegarde terminée.");
        EXPECT_TRUE(fenetre.btnOk()->isVisible());
        EXPECT_FALSE(fenetre.barre()->isVisible());
        fenetre.btnOk()->click();
    });
    // The archive's name is the prefix followed by the day as yyyyMMdd, here SauvAuto20260701.zip.
    EXPECT_TRUE(fenetre.sauvegarder("SauvAuto", true));
    EXPECT_TRUE(QFileInfo::exists(sauvegardes() + "/SauvAuto20260701.zip"));
    // At close it returns at once.
    EXPECT_TRUE(TFrmSauveAuto::executer(commun, env.services(), "SauveFerme", false));
    EXPECT_TRUE(QFileInfo::exists(sauvegardes() + "/SauveFerme20260701.zip"));
    EXPECT_TRUE(env.dialogues.textes().isEmpty()) << env.dialogues.textes().join("\n").toStdString();
}

// "Charger" asks first: Non changes nothing; Oui saves the current data as an
// AvantChargement- backup before replacing them.
TEST_F(EcranSauvegarde, ChargerDemandeEtGardeLesDonneesRemplacees)
{
    ASSERT_TRUE(
        sauvegarder({env.donnees(), sauvegardes(), "SAUVE.ZIP", QDate(2026, 7, 1), serveurDesDonnees(commun)}).reussie);
    commun.base().executer("UPDATE Contact SET Nom = 'Changé'");
    commun.base().fermer();
    // Taken after closing the database, so the snapshot holds the files as they are on disk.
    const auto avant = instantane(env.donnees());
    const auto copies
        = [&] { return QDir(sauvegardes()).entryList({"AvantChargement-*"}, QDir::Files | QDir::Hidden); };

    auto ecran = new TFrmChargeSauve(contexte, TFrmChargeSauve::Chargement);
    ecran->setAttribute(Qt::WA_DeleteOnClose);
    ecran->show();
    ecran->lvFichiers()->setCurrentItem(ecran->lvFichiers()->findItems("SAUVE.ZIP", Qt::MatchExactly).first());
    // "Non" must leave every file of the data folder as it was and write no copy.
    env.dialogues.reponses.enqueue(false);
    ecran->btnAction()->click();
    ASSERT_EQ(env.dialogues.questions().size(), 1);
    EXPECT_TRUE(env.dialogues.questions().first().startsWith(
        "Le chargement de « SAUVE.ZIP » va remplacer toutes les données actuelles par celles de la sauvegarde.\n"))
        << env.dialogues.questions().first().toStdString();
    EXPECT_TRUE(env.dialogues.questions().first().endsWith("\nVoulez-vous continuer ?"));
    EXPECT_TRUE(env.dialogues.textes().isEmpty());
    EXPECT_EQ(differences(avant, instantane(env.donnees())).join(", ").toStdString(), "");
    EXPECT_TRUE(copies().isEmpty());
    EXPECT_TRUE(ecran->isVisible());

    env.dialogues.vider();
    env.dialogues.reponses.enqueue(true);
    // "Oui" first writes the copy of the current data, then loads the archive.
    ecran->btnAction()->click();
    EXPECT_EQ(env.dialogues.textes(), QStringList{"Chargement terminé."});
    ASSERT_TRUE(commun.base().estOuverte());
    EXPECT_EQ(commun.base().valeur("SELECT Nom FROM Contact WHERE Identifiant = 1").toString(), "Durand");
    // The copy is a backup of ours holding the data as they were before.
    ASSERT_EQ(copies().size(), 1) << copies().join(", ").toStdString();
    const QString copie = QDir(sauvegardes()).filePath(copies().first());
    EXPECT_TRUE(QFileInfo(copie).fileName().startsWith("AvantChargement-20260701-"));
    EXPECT_TRUE(estSauvegarde(copie));
    const QString extrait = env.chemin("extrait");
    // Extracted with a separate zip reader, not the program's own code.
    ASSERT_EQ(executer("/usr/bin/python3",
                  {"-c", "import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])", copie, extrait}),
        "");
    // On a server the copy holds the schema's dump, read back by the tests of the server's restore.
    if (surServeurDeTest())
        EXPECT_TRUE(lireFichier(extrait + "/" + entreeDumpServeur).startsWith("PGDMP"));
    else
        EXPECT_EQ(lignesBase(extrait + "/Velorin.db", "SELECT Nom FROM Contact WHERE Identifiant = 1"),
            QList<QStringList>{{"Changé"}});
    // Each language folder is packed as an archive of its own inside the backup.
    EXPECT_TRUE(QFileInfo::exists(extrait + "/Langue_FR.zip"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
