/*
 * Tests the maintenance screens opened from the main window: archiving (creating, consulting,
 * going back to the main data, deleting), reindexing, program update, and repainting during long
 * SQLite statements. EcransMaintenance sets the clock and shows a main window over the data that
 * DonneesArchives provides. Screens are opened through menu actions and found among the open
 * screens, and controls are found by object name. Dialogue answers are queued in env.dialogues
 * before the click that asks, and the shown texts and questions are read after it. Screens close
 * through deferred deletion, so tests flush DeferredDelete before checking what is still open.
 */
#include "../ArchivesTest.h"
#include "../SauvegardeTest.h"

#include "app/screens/RegistreEcrans.h"
#include "app/screens/TfrmPrincipale.h"
#include "app/screens/ZoneEcrans.h"
#include "maintenance/Sauvegarde.h"
#include "maintenance/screens/TFrmArchivage.h"
#include "maintenance/screens/TFrmMajProg.h"
#include "maintenance/screens/TFrmReindexer.h"
#include "store/Dialecte.h"
#include "store/PendantRequetes.h"
#include "ui/ChampsSaisie.h"

#include "base/Version.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTableWidget>
#include <QTimer>

#include <memory>

using namespace velorin;
using namespace velorin::test;

namespace {

struct EcransMaintenance : DonneesArchives, ::testing::Test {
    EcransMaintenance()
    {
        // A fixed day makes dated outputs predictable, such as the day in the backup's name and
        // the archive date column.
        env.horloge.reglerJour(QDate(2025, 6, 15));
        fenetre = std::make_unique<TfrmPrincipale>(ContexteEcrans(commun, velorin, env.services()));
        fenetre->show();
    }
    ~EcransMaintenance() override
    {
        // Flushing deferred deletions destroys the closed screens before fenetre and the data they
        // use are destroyed.
        fenetre->zoneEcrans()->closeAllSubWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Returns the first open screen that is a TFrmArchivage, or null when the menu action opened
    // none.
    TFrmArchivage* ouvrirArchivage()
    {
        fenetre->action(EntreeMenu::Archivage)->trigger();
        for (T_FrmPI* ecran : fenetre->ecransOuverts())
            if (auto* archivage = qobject_cast<TFrmArchivage*>(ecran)) return archivage;
        return nullptr;
    }
    // Returns null when no child of that type and name exists. The helpers below dereference it,
    // so a renamed widget crashes the test instead of failing it.
    template <class W> W* controle(QWidget* ecran, const char* nom)
    {
        return ecran->findChild<W*>(QString::fromLatin1(nom));
    }
    bool actif(QWidget* ecran, const char* nom) { return controle<QWidget>(ecran, nom)->isEnabled(); }
    void cliquer(QWidget* ecran, const char* nom) { controle<QAbstractButton>(ecran, nom)->click(); }
    // The status label is empty while the main data are shown and names the archive's period while
    // an archive is shown.
    QString marqueur() { return fenetre->findChild<QLabel*>(u"PanelArchives"_qs)->text(); }
    QString barreDossier() { return fenetre->findChild<QLabel*>(u"PanelDossier"_qs)->text(); }
    // One row per archive in the archives base's register, so this counts the archives made.
    int registre() { return commun.baseArchives().valeur(u"SELECT COUNT(*) FROM Archives"_qs).toInt(); }

    std::unique_ptr<TfrmPrincipale> fenetre;
    // Used for screens built directly, outside the main window, such as TFrmReindexer.
    ContexteEcrans contexteEcrans{commun, velorin, env.services()};
};

} // namespace

TEST_F(EcransMaintenance, ArchivageChoixEtCreation)
{
    TFrmArchivage* ecran = ouvrirArchivage();
    ASSERT_NE(ecran, nullptr);
    EXPECT_EQ(ecran->windowTitle(), u"Archivage des données"_qs);
    EXPECT_GE(ecran->minimumWidth(), 560);
    EXPECT_GE(ecran->minimumHeight(), 460);
    EXPECT_FALSE(commun.base().estOuverte()) << "the data folder stays closed while the screen is open";

    // On show, main data: creation chosen; consultation possible; no way back.
    EXPECT_TRUE(controle<QRadioButton>(ecran, "rbCreer")->isChecked());
    EXPECT_FALSE(actif(ecran, "rbPrincipales"));
    for (const char* nom : {"edNomArch", "edDateDeb", "edDateFin", "cbSupprimer", "BtnArchiver"})
        EXPECT_TRUE(actif(ecran, nom)) << nom;
    for (const char* nom : {"GrilleArchives", "BtnConsulter", "BtnSupprimer", "BtnRevenir"})
        EXPECT_FALSE(actif(ecran, nom)) << nom;
    EXPECT_FALSE(controle<QCheckBox>(ecran, "cbSupprimer")->isChecked());
    EXPECT_FALSE(controle<QLabel>(ecran, "lbInfo")->isVisible());
    cliquer(ecran, "rbConsulter");
    EXPECT_TRUE(actif(ecran, "GrilleArchives"));
    EXPECT_FALSE(actif(ecran, "BtnConsulter")) << "the register is empty";
    EXPECT_FALSE(actif(ecran, "edNomArch"));
    cliquer(ecran, "rbCreer");

    // Dates missing, or a single day: refused.
    const QString dates = u"Vous n'avez pas indiqué une date de début et de fin pour faire un archivage,\nou la date "
                          u"de fin est antérieure à la date de début."_qs;
    auto* debut = controle<ChampDate>(ecran, "edDateDeb");
    auto* fin = controle<ChampDate>(ecran, "edDateFin");
    // Start on 1 March with an end that is empty, also 1 March, or 20 February: each gives the
    // same single refusal message.
    for (const QDate& dernier : {QDate(), QDate(2024, 3, 1), QDate(2024, 2, 20)}) {
        env.dialogues.vider();
        debut->saisir(QDate(2024, 3, 1));
        fin->saisir(dernier);
        cliquer(ecran, "BtnArchiver");
        EXPECT_EQ(env.dialogues.textes(), QStringList{dates});
    }
    EXPECT_EQ(registre(), 0);

    // The prior backup, named after the archive to come.
    QString sauvegarde;
    // The stub records the file name and reports success, so no real backup is made and only the
    // name is checked.
    ecran->setSauvegardeAvant([&](const QString& fichier, Progression*) {
        sauvegarde = fichier;
        return true;
    });
    env.dialogues.vider();
    fin->saisir(QDate(2024, 3, 31));
    cliquer(ecran, "BtnArchiver");
    // An empty name is filled from the period, as "Du 01/03/2024 au 31/03/2024".
    EXPECT_EQ(controle<QLineEdit>(ecran, "edNomArch")->text(), u"Du 01/03/2024 au 31/03/2024"_qs);
    EXPECT_EQ(env.dialogues.textes(), QStringList{u"L'archivage des données est terminé."_qs});
    // Name built from AvantArch-, the next archive number on five digits (00001 for the first
    // archive) and the clock's day as yyyyMMdd.
    EXPECT_EQ(sauvegarde, env.programme() + u"Sauvegardes/AvantArch-00001-20250615.zip"_qs);
    EXPECT_EQ(registre(), 1);
    EXPECT_TRUE(QFileInfo::exists(env.programme() + u"Archives/Arch-00001/Velorin.db"_qs));
    EXPECT_FALSE(controle<QLabel>(ecran, "lbInfo")->isVisible());
    auto* grille = controle<QTableWidget>(ecran, "GrilleArchives");
    ASSERT_EQ(grille->rowCount(), 1);
    EXPECT_EQ(grille->item(0, 0)->text(), u"Du 01/03/2024 au 31/03/2024"_qs);
    EXPECT_EQ(grille->horizontalHeaderItem(1)->text(), u"Date Archivage"_qs);
    EXPECT_EQ(grille->item(0, 1)->text(), u"15/06/2025"_qs);

    // The same two days again: refused; the same first day with another last one: accepted.
    env.dialogues.vider();
    // With the name cleared and both dates unchanged, the period is the same as the first
    // archive's.
    controle<QLineEdit>(ecran, "edNomArch")->clear();
    cliquer(ecran, "BtnArchiver");
    EXPECT_EQ(env.dialogues.textes(),
        QStringList{u"Il existe déjà des données archivées pour les mêmes dates. Il "
                    u"n'est pas possible d'en archiver d'autres."_qs});
    env.dialogues.vider();
    fin->saisir(QDate(2024, 4, 30));
    cliquer(ecran, "BtnArchiver");
    EXPECT_EQ(env.dialogues.textes(), QStringList{u"L'archivage des données est terminé."_qs});
    EXPECT_EQ(registre(), 2);
}

// Archiving with removal asks first, with the counts: Non leaves everything as it was (no
// backup, no archive); Oui removes the period from the main data.
TEST_F(EcransMaintenance, ArchivageAvecSuppressionDemandeAvecLesComptes)
{
    const QString periode = u" BETWEEN '2024-01-01' AND '2024-12-31'"_qs;
    // Per-table counts over the year, used to build the exact question text expected below.
    const int reservations = nombre(u"SELECT COUNT(*) FROM Reservation WHERE DateDeb"_qs + periode);
    const int bons = nombre(u"SELECT COUNT(*) FROM BonsCadeau WHERE DateSaisie"_qs + periode);
    const int ecritures = nombre(u"SELECT COUNT(*) FROM DepRec WHERE DateEcr"_qs + periode);
    ASSERT_GT(reservations, 0);
    const int total = nombre(u"SELECT COUNT(*) FROM Reservation"_qs);
    TFrmArchivage* ecran = ouvrirArchivage();
    ASSERT_NE(ecran, nullptr);
    // Snapshots of both folders taken before the refused attempt; any file written or changed by
    // it shows up as a difference.
    const auto donnees = instantane(env.donnees());
    const auto programme = instantane(env.programme());
    controle<ChampDate>(ecran, "edDateDeb")->saisir(QDate(2024, 1, 1));
    controle<ChampDate>(ecran, "edDateFin")->saisir(QDate(2024, 12, 31));
    controle<QCheckBox>(ecran, "cbSupprimer")->setChecked(true);

    const QString question
        = u"Les données du 01/01/2024 au 31/12/2024 seront supprimées des données principales et "
          u"ne resteront que dans l'archive :\n%1 réservation(s), %2 bon(s) cadeau et %3 "
          u"écriture(s) de recettes et dépenses.\nConfirmez-vous l'archivage avec cette suppression ?"_qs
              .arg(reservations)
              .arg(bons)
              .arg(ecritures);
    env.dialogues.reponses.enqueue(false);
    cliquer(ecran, "BtnArchiver");
    EXPECT_EQ(env.dialogues.questions(), QStringList{question});
    EXPECT_TRUE(env.dialogues.textes().isEmpty()) << env.dialogues.textes().join("|").toStdString();
    EXPECT_EQ(registre(), 0);
    commun.base().fermer();
    EXPECT_EQ(differences(donnees, instantane(env.donnees())).join(", ").toStdString(), "");
    EXPECT_EQ(differences(programme, instantane(env.programme())).join(", ").toStdString(), "");

    env.dialogues.vider();
    env.dialogues.reponses.enqueue(true);
    cliquer(ecran, "BtnArchiver");
    EXPECT_EQ(env.dialogues.textes(), QStringList{u"L'archivage des données est terminé."_qs});
    EXPECT_EQ(registre(), 1);
    // Archiving may leave the main data closed, so the folder is reopened before counting.
    if (!commun.base().estOuverte()) velorin.AffecterDossier();
    EXPECT_EQ(nombre(u"SELECT COUNT(*) FROM Reservation WHERE DateDeb"_qs + periode), 0);
    // Only the year's reservations are removed; the rest of the total stays.
    EXPECT_EQ(nombre(u"SELECT COUNT(*) FROM Reservation"_qs), total - reservations);
}

TEST_F(EcransMaintenance, LaSauvegardeAvantArchivageEstUneVraieSauvegarde)
{
    // The backup step is not stubbed here, so the zip checked below is the one the screen really
    // writes.
    TFrmArchivage* ecran = ouvrirArchivage();
    ASSERT_NE(ecran, nullptr);
    controle<ChampDate>(ecran, "edDateDeb")->saisir(QDate(2024, 3, 1));
    controle<ChampDate>(ecran, "edDateFin")->saisir(QDate(2024, 3, 31));
    cliquer(ecran, "BtnArchiver");
    EXPECT_EQ(env.dialogues.textes(), QStringList{u"L'archivage des données est terminé."_qs});
    const QString fichier = env.programme() + u"Sauvegardes/AvantArch-00001-20250615.zip"_qs;
    EXPECT_TRUE(estSauvegarde(fichier));
    EXPECT_EQ(dateSauvegarde(fichier), QDate(2025, 6, 15));
}

TEST_F(EcransMaintenance, ConsulterRevenirEtSupprimerUneArchive)
{
    // The archive is made directly, without removal (false), so the main data still hold March
    // afterwards.
    Archivage(commun, velorin.acces())
        .CreerArchive(u"Mars 2024"_qs, false, nullptr, QDate(2024, 3, 1), QDate(2024, 3, 31));
    const QString principal = commun.dossierDonnees();
    EXPECT_EQ(marqueur(), QString());

    TFrmArchivage* ecran = ouvrirArchivage();
    ASSERT_NE(ecran, nullptr);
    cliquer(ecran, "rbConsulter");
    EXPECT_TRUE(actif(ecran, "BtnConsulter"));
    EXPECT_TRUE(actif(ecran, "BtnSupprimer"));
    env.dialogues.vider();
    cliquer(ecran, "BtnConsulter");
    EXPECT_EQ(env.dialogues.textes(), QStringList{u"Vous pouvez maintenant consulter les données archivées."_qs});
    // The screen closes through deferred deletion, so the pending deletions must be flushed before
    // ecransOuverts is empty.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(fenetre->ecransOuverts().isEmpty()) << "the screen closes";
    EXPECT_EQ(marqueur(), u"DONNEES ARCHIVEES du 01/03/2024 au 31/03/2024"_qs);
    EXPECT_TRUE(barreDossier().endsWith(u"Arch-00001"_qs)) << barreDossier().toStdString();
    ASSERT_TRUE(commun.base().estOuverte()) << "the archive stays open once the screen is closed";
    // The archive holds nothing after its period's end, which shows that the open base is the
    // archive.
    EXPECT_EQ(commun.base().valeur(u"SELECT COUNT(*) FROM Reservation WHERE DateDeb > '2024-03-31'"_qs).toInt(), 0);

    // While an archive is shown, only the way back is offered.
    ecran = ouvrirArchivage();
    ASSERT_NE(ecran, nullptr);
    EXPECT_TRUE(controle<QRadioButton>(ecran, "rbPrincipales")->isChecked());
    for (const char* nom : {"rbCreer", "rbConsulter", "BtnArchiver", "BtnConsulter", "BtnSupprimer"})
        EXPECT_FALSE(actif(ecran, nom)) << nom;
    EXPECT_TRUE(actif(ecran, "BtnRevenir"));
    env.dialogues.vider();
    cliquer(ecran, "BtnRevenir");
    EXPECT_EQ(env.dialogues.textes(), QStringList{u"Vous pouvez à nouveau consulter les données principales."_qs});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(marqueur(), QString());
    EXPECT_EQ(commun.dossierDonnees(), principal);
    EXPECT_FALSE(velorin.archivesAffichees());
    EXPECT_GT(commun.base().valeur(u"SELECT COUNT(*) FROM Reservation WHERE DateDeb > '2024-03-31'"_qs).toInt(), 0);

    // Deleting asks first.
    ecran = ouvrirArchivage();
    ASSERT_NE(ecran, nullptr);
    cliquer(ecran, "rbConsulter");
    // Two answers are queued: the first click is declined and leaves the register unchanged, and
    // the second confirms.
    env.dialogues.reponses.append(false);
    env.dialogues.reponses.append(true);
    cliquer(ecran, "BtnSupprimer");
    EXPECT_EQ(registre(), 1);
    cliquer(ecran, "BtnSupprimer");
    EXPECT_EQ(env.dialogues.questions(),
        QStringList(2,
            u"Attention, les données archivées seront définitivement supprimées.\nconfirmez-vous "
            u"cette suppression ?"_qs));
    EXPECT_EQ(registre(), 0);
    EXPECT_FALSE(QFileInfo::exists(env.programme() + u"Archives/Arch-00001"_qs));
    // With the register empty, the buttons that need a selected archive are disabled.
    EXPECT_FALSE(actif(ecran, "BtnConsulter"));
    EXPECT_FALSE(actif(ecran, "BtnSupprimer"));
}

TEST_F(EcransMaintenance, ReindexerPuisQuitter)
{
    // A row for another computer; reindexing TaillePos is expected to remove it, as the count at
    // the end checks.
    sql(u"INSERT INTO TaillePos (Ordinateur, Fenetre) VALUES ('POSTE2', 'TFrmClients')"_qs);
    TFrmReindexer ecran(contexteEcrans);
    ecran.show();
    EXPECT_EQ(ecran.windowTitle(), u"Réindexation des tables"_qs);
    QStringList cases;
    for (QCheckBox* c : ecran.findChildren<QCheckBox*>()) {
        cases.append(c->text());
        EXPECT_FALSE(c->isChecked());
    }
    // Table boxes come first in this order, then the correction box, and all start unchecked.
    EXPECT_EQ(cases,
        (QStringList{u"ColGrille"_qs, u"TailleCol"_qs, u"TaillePos"_qs, u"TmpContrat"_qs, u"TmpEdPlan"_qs,
            u"TmpLDepRec"_qs, u"TmpPlan"_qs, u"Corriger les données "_qs}));
    EXPECT_FALSE(controle<QLabel>(&ecran, "lbAttention")->isVisible());

    // While the work runs, "&Quitter" reads "&Arrêter" and only asks it to stop.
    QString pendant;
    bool attentionVisible = false;
    // Runs when the work waits on the clock: it records the button text and the warning label's
    // visibility, clicks the stop button and tries to close the window.
    env.horloge.surAttente = [&](int) {
        auto* quitter = controle<QPushButton>(&ecran, "BtnQuitter");
        pendant = quitter->text();
        attentionVisible = controle<QLabel>(&ecran, "lbAttention")->isVisible();
        quitter->click();
        ecran.close();
    };
    controle<QCheckBox>(&ecran, "cbTaillePos")->setChecked(true);
    cliquer(&ecran, "BtnReindexer");
    EXPECT_EQ(pendant, u"&Arrêter"_qs);
    EXPECT_TRUE(attentionVisible);
    EXPECT_TRUE(ecran.isVisible()) << "not closed while busy";
    // The stop came after the last point that honours it: the work went to its end, and says so.
    EXPECT_EQ(env.dialogues.textes(), QStringList{u"La réindexation des tables est terminée."_qs});
    EXPECT_EQ(controle<QPushButton>(&ecran, "BtnQuitter")->text(), u"&Quitter"_qs);
    EXPECT_FALSE(controle<QLabel>(&ecran, "lbAttention")->isVisible());
    EXPECT_FALSE(controle<QProgressBar>(&ecran, "BarreProgression")->isVisible());
    ASSERT_TRUE(commun.base().estOuverte());
    EXPECT_EQ(commun.base().valeur(u"SELECT COUNT(*) FROM TaillePos WHERE Ordinateur = 'POSTE2'"_qs).toInt(), 0);
    // The hook is cleared so that this Quitter click acts as a plain close.
    env.horloge.surAttente = {};
    cliquer(&ecran, "BtnQuitter");
    EXPECT_FALSE(ecran.isVisible());
}

TEST_F(EcransMaintenance, ReindexationDitQuElleEstTerminee)
{
    // Nothing is checked, yet the work still reports completion and the window stays open.
    TFrmReindexer ecran(contexteEcrans);
    ecran.show();
    cliquer(&ecran, "BtnReindexer");
    EXPECT_EQ(env.dialogues.textes(), QStringList{u"La réindexation des tables est terminée."_qs});
    EXPECT_EQ(controle<QPushButton>(&ecran, "BtnQuitter")->text(), u"&Quitter"_qs);
    EXPECT_TRUE(ecran.isVisible());
}

TEST_F(EcransMaintenance, MiseAJourDuProgramme)
{
    ASSERT_TRUE(fenetre->action(EntreeMenu::MiseAJour)->isEnabled());
    fenetre->action(EntreeMenu::MiseAJour)->trigger();
    ASSERT_EQ(fenetre->ecransOuverts().size(), 1);
    auto* ecran = qobject_cast<TFrmMajProg*>(fenetre->ecransOuverts().at(0));
    ASSERT_NE(ecran, nullptr);
    EXPECT_EQ(ecran->windowTitle(), u"Mise à jour du programme"_qs);
    EXPECT_GE(ecran->minimumHeight(), 360);
    EXPECT_EQ(controle<QLabel>(ecran, "lbVersion")->text(), u"Version "_qs + texteVersionProgramme());
    EXPECT_EQ(controle<QPlainTextEdit>(ecran, "MemoMaj")->toPlainText().split(u'\n'),
        (QStringList{u"Pour effectuer une mise à jour, connectez-vous au site internet suivant :"_qs,
            TFrmMajProg::adresseSite(), u" "_qs, u"Et cliquez sur le bouton Télécharger."_qs,
            u"Exécutez ensuite le fichier téléchargé, après avoir fermé le programme actuel."_qs}));
    EXPECT_TRUE(TFrmMajProg::adresseSite().startsWith(u"https://"_qs));
    // A MAJ folder exists in the data folder once the screen is open.
    EXPECT_TRUE(QFileInfo(env.donnees() + u"/MAJ"_qs).isDir());
    cliquer(ecran, "BtnQuitter");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(fenetre->ecransOuverts().isEmpty());
}

namespace {

// Counts the paintings of the watched widgets that happen inside a statement of SQLite.
class PeinturesPendantRequetes : public QObject {
public:
    // The label's text is recorded at each counted paint, to show which step was running.
    explicit PeinturesPendantRequetes(QLabel* libelle)
        : libelle_(libelle)
    {
    }
    // Counts Paint events only while PendantRequetes reports a statement in progress; returning
    // false lets each paint go on.
    bool eventFilter(QObject* objet, QEvent* evenement) override
    {
        if (evenement->type() == QEvent::Paint && PendantRequetes::enCours()) {
            ++peintures;
            libelles.insert(libelle_->text());
            // A bar is counted only when the painted object is a visible QProgressBar.
            if (auto* barre = qobject_cast<QProgressBar*>(objet); barre && barre->isVisible()) ++barres;
        }
        return false;
    }
    int peintures = 0;
    int barres = 0;
    QSet<QString> libelles;

private:
    QLabel* libelle_;
};

} // namespace

// A long statement (the engine calls back every 5,000 of its steps here, so that the small
// data has long statements too) does not freeze the screen: the window asked to repaint meanwhile (a 0 ms timer
// stands for the desktop's requests) repaints its label and bar inside the statements of the
// copy and of the removal, the wait cursor shown; the archive is made all the same.
TEST_F(EcransMaintenance, ArchivageRepeintLaFenetrePendantSesRequetes)
{
    if (surServeurDeTest())
        GTEST_SKIP() << "The repaints come from SQLite's callback inside its statements; the server's have none";
    // Sets the step to 5000 and restores 0 when the scope ends, even when an assertion leaves the
    // test early.
    struct PasCourt {
        PasCourt() { PendantRequetes::definirPas(5000); }
        ~PasCourt() { PendantRequetes::definirPas(0); }
    } pasCourt;
    // Processing events during the work lets the 0 ms timer fire while statements run.
    env.horloge.surTraitement = [] { QCoreApplication::processEvents(); };
    const QString periode = u" BETWEEN '2024-01-01' AND '2024-12-31'"_qs;
    ASSERT_GT(nombre(u"SELECT COUNT(*) FROM Reservation WHERE DateDeb"_qs + periode), 0);

    TFrmArchivage* ecran = ouvrirArchivage();
    ASSERT_NE(ecran, nullptr);
    // Backup stubbed so the statements measured are those of the archiving itself.
    ecran->setSauvegardeAvant([](const QString&, Progression*) { return true; });
    auto* libelle = controle<QLabel>(ecran, "lbInfo");
    auto* barre = controle<QProgressBar>(ecran, "BarreProgression");
    PeinturesPendantRequetes peintures(libelle);
    libelle->installEventFilter(&peintures);
    barre->installEventFilter(&peintures);
    int curseurs = 0;
    QTimer demandes;
    demandes.setInterval(0);
    // Acts only inside a statement: it counts a wait cursor when one is shown and asks the label
    // and bar to repaint.
    QObject::connect(&demandes, &QTimer::timeout, [&] {
        if (!PendantRequetes::enCours()) return;
        if (QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor) ++curseurs;
        libelle->update();
        barre->update();
    });
    demandes.start();

    controle<ChampDate>(ecran, "edDateDeb")->saisir(QDate(2024, 1, 1));
    controle<ChampDate>(ecran, "edDateFin")->saisir(QDate(2024, 12, 31));
    controle<QCheckBox>(ecran, "cbSupprimer")->setChecked(true);
    env.dialogues.reponses.enqueue(true);
    cliquer(ecran, "BtnArchiver");
    // The timer is stopped and the hook cleared before the assertions, so nothing fires while they
    // run.
    demandes.stop();
    env.horloge.surTraitement = nullptr;

    EXPECT_EQ(env.dialogues.textes(), QStringList{u"L'archivage des données est terminé."_qs});
    EXPECT_EQ(registre(), 1);
    if (!commun.base().estOuverte()) velorin.AffecterDossier();
    EXPECT_EQ(nombre(u"SELECT COUNT(*) FROM Reservation WHERE DateDeb"_qs + periode), 0);
    {
        // Opened on its own file: the archive holds the year's reservations and none outside it.
        BaseDonnees archive;
        archive.ouvrir(env.programme() + u"Archives/Arch-00001/Velorin.db"_qs);
        EXPECT_GT(archive.valeur(u"SELECT COUNT(*) FROM Reservation WHERE DateDeb"_qs + periode).toInt(), 0);
        EXPECT_EQ(archive.valeur(u"SELECT COUNT(*) FROM Reservation WHERE DateDeb NOT"_qs + periode).toInt(), 0);
    }

    EXPECT_GT(peintures.peintures, 0);
    EXPECT_GT(peintures.barres, 0) << "the bar is repainted inside the statements";
    EXPECT_GT(curseurs, 0);
    // The copy, its trimming and the removal each repaint with their own label.
    const QStringList libelles = peintures.libelles.values();
    // True when any one of the possible labels was painted, since each step can run under several
    // labels.
    const auto vu = [&](const QStringList& possibles) {
        for (const QString& l : possibles)
            if (peintures.libelles.contains(l)) return true;
        return false;
    };
    EXPECT_TRUE(vu({u"Copie des données"_qs})) << libelles.join(u'|').toStdString();
    EXPECT_TRUE(
        vu({u"Archivage des bons cadeaux"_qs, u"Archivage des réservations"_qs, u"Archivage des autres tables"_qs}))
        << libelles.join(u'|').toStdString();
    EXPECT_TRUE(vu({u"Suppression des bons cadeaux archivés"_qs, u"Suppression des réservations archivées"_qs,
        u"suppression des autres données archivées"_qs}))
        << libelles.join(u'|').toStdString();
}

// Inside a statement's call back, the connection refuses any other statement with a message
// instead of breaking SQLite's rule; out of it, everything works again.
TEST_F(EcransMaintenance, UneRequeteDansLeRappelEstRefusee)
{
    if (surServeurDeTest()) GTEST_SKIP() << "SQLite's callback inside its statements; the server's have none";
    struct PasCourt {
        // A step of 100 makes even this small join call back several times.
        PasCourt() { PendantRequetes::definirPas(100); }
        ~PasCourt() { PendantRequetes::definirPas(0); }
    } pasCourt;
    if (!commun.base().estOuverte()) velorin.AffecterDossier();
    QStringList erreurs;
    int rappels = 0;
    {
        // Each callback tries a nested statement on the same connection, and the refusal text is
        // kept.
        const PendantRequetes pendant(commun.base(), [&] {
            ++rappels;
            try {
                commun.base().valeur(u"SELECT COUNT(*) FROM Contact"_qs);
            } catch (const std::exception& e) {
                erreurs.append(texteErreur(e));
            }
        });
        EXPECT_GT(commun.base()
                      .valeur(u"SELECT COUNT(*) FROM Planning P, Reservation R "
                              u"WHERE P.IdReservation = R.Identifiant"_qs)
                      .toInt(),
            0);
    }
    EXPECT_GT(rappels, 0);
    // Every callback was refused, none was let through.
    EXPECT_EQ(erreurs.size(), rappels);
    EXPECT_EQ(erreurs.value(0), u"La base de données est occupée par une opération en cours."_qs);
    // Once pendant is destroyed, the same query works again.
    EXPECT_GT(nombre(u"SELECT COUNT(*) FROM Contact"_qs), 0);
}
