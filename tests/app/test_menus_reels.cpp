/*
 * Tests that drive the main window's menus, toolbar button and keyboard over a data folder
 * prepared by the table verification, and check which screens open, which messages are shown and
 * what the help panel holds. The fixture opens the archive base, runs the verification, clears the
 * recorded messages, and then builds and shows the window. Each test triggers menu actions and
 * reads back the open screens through ouverts, the texts recorded by env.dialogues, or the dialogs
 * handed to quandModal handlers. quandModal handlers are registered before the action that opens
 * their dialog.
 */
#include "support/DossiersTest.h"

#include "app/screens/TfrmPrincipale.h"
#include "billing/screens/TFrmListeDepRec.h"
#include "catalogue/screens/TFrmPrest.h"
#include "composition/DMVelorin.h"
#include "planning/screens/TFrmPlanning.h"
#include "reservations/screens/TFrmClients.h"
#include "statistics/screens/TFrmEditPlanning.h"
#include "store/DMCommun.h"
#include "store/VerificationTables.h"
#include "support/Modaux.h"
#include "ui/T_FrmPI.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

using namespace velorin;
using namespace velorin::test;

namespace {

// The main window over a data folder built by the real verification, with the real screens.
class MenusReels : public ::testing::Test {
protected:
    // The steps run in a fixed order: the data folder is set before the archive base is opened
    // from it and the tables are verified. The recorded messages are cleared after the
    // verification, so nothing it showed counts in the tests' message checks. The window is built
    // last, over the verified tables.
    MenusReels()
    {
        commun.setDossierDonnees(env.donnees());
        commun.baseArchives().ouvrir(env.donnees() + "/" + DMCommun::nomBaseArchives());
        VerificationTables(commun).VerifierTables();
        env.dialogues.vider();
        fenetre = std::make_unique<TfrmPrincipale>(ContexteEcrans(commun, velorin, env.services()));
        fenetre->show();
    }

    // Filters the window's open screens with qobject_cast and keeps those of type Ecran, in the
    // order ecransOuverts gives them. If none matches, the list is empty.
    template <class Ecran> QList<Ecran*> ouverts()
    {
        QList<Ecran*> liste;
        for (T_FrmPI* e : fenetre->ecransOuverts())
            if (auto* ecran = qobject_cast<Ecran*>(e)) liste << ecran;
        return liste;
    }

    // Members are built in declaration order, so env exists before commun takes its services, and
    // commun exists before velorin. They are destroyed in reverse order, so fenetre goes first,
    // while commun and velorin are still alive.
    EnvironnementTest env;
    DMCommun commun{env.services(), env.programme()};
    DMVelorin velorin{commun};
    std::unique_ptr<TfrmPrincipale> fenetre;
};

} // namespace

// Triggering the guests entry a second time must not open a second list: the same TFrmClients
// pointer stays, and no message is shown.
TEST_F(MenusReels, HotesDeuxFoisRameneLaMemeListe)
{
    fenetre->action(EntreeMenu::Hotes)->trigger();
    ASSERT_EQ(ouverts<TFrmClients>().size(), 1);
    TFrmClients* liste = ouverts<TFrmClients>().first();
    fenetre->action(EntreeMenu::Hotes)->trigger();
    ASSERT_EQ(ouverts<TFrmClients>().size(), 1);
    EXPECT_EQ(ouverts<TFrmClients>().first(), liste);
    EXPECT_TRUE(env.dialogues.textes().isEmpty()) << env.dialogues.textes().join("\n").toStdString();
}

// For each case the first entry is opened, and asking for the second must show exactly its message
// and leave the open screens as they were.
TEST_F(MenusReels, UneListeDUnAutreGenreDemandeDeRefermerLaPremiere)
{
    struct Cas {
        EntreeMenu ouverte;
        EntreeMenu demandee;
        const char* message;
    };
    const Cas cas[] = {
        {EntreeMenu::Hotes, EntreeMenu::Organismes,
            "Vous devez tout d'abord refermer la saisie des hôtes avant de passer à cette saisie."},
        {EntreeMenu::Hebergements, EntreeMenu::Prestations,
            "Vous devez tout d'abord refermer le paramétrage des chambres avant de passer à ce paramétrage."},
        {EntreeMenu::Recettes, EntreeMenu::Depenses,
            "Vous devez tout d'abord refermer la liste des recettes avant d'ouvrir cette liste."},
        {EntreeMenu::Depenses, EntreeMenu::Recettes,
            "Vous devez tout d'abord refermer la liste des dépenses avant d'ouvrir cette liste."},
    };
    for (const Cas& c : cas) {
        fenetre->action(c.ouverte)->trigger();
        // This snapshot is compared after the refused request, so any screen opened or closed by
        // it would be seen.
        const auto avant = fenetre->ecransOuverts();
        ASSERT_EQ(avant.size(), 1);
        env.dialogues.vider();
        fenetre->action(c.demandee)->trigger();
        EXPECT_EQ(env.dialogues.textes(), QStringList{QString::fromUtf8(c.message)});
        EXPECT_EQ(fenetre->ecransOuverts(), avant) << "the open list stays, unchanged";
        // Closing and flushing deferred deletes empties ecransOuverts, which the next case's size
        // check of 1 relies on.
        for (T_FrmPI* e : avant) e->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(MenusReels, SauvegardeRefuseeTantQueLePlanningEstOuvert)
{
    // A room (TypePrest 0) and a rate type give the planning something to open over. If it still
    // refuses, the assert prints the messages it showed.
    commun.base().executer("INSERT INTO Prestation (Identifiant, Nom, TypePrest) VALUES (1, 'Chambre bleue', 0)");
    commun.base().executer("INSERT INTO TypeTarif (Identifiant, Nom) VALUES (1, 'Haute saison')");
    // The backup screen itself is a stand-in: only the menu's refusal is looked at here.
    int sauvegardes = 0;
    // Replacing the registry action with a counter means the real backup never runs, and only
    // whether the menu lets it through is counted.
    fenetre->registre().action(EntreeMenu::Sauvegarde, [&](ContexteEcrans&) { ++sauvegardes; });

    fenetre->action(EntreeMenu::Planning)->trigger();
    ASSERT_EQ(ouverts<TFrmPlanning>().size(), 1) << env.dialogues.textes().join("\n").toStdString();
    env.dialogues.vider();
    fenetre->action(EntreeMenu::Sauvegarde)->trigger();
    EXPECT_EQ(env.dialogues.textes(),
        QStringList{"Avant de sauvegarder les données, vous devez fermer toutes les fenêtres de l'application."});
    EXPECT_EQ(sauvegardes, 0);
    EXPECT_EQ(ouverts<TFrmPlanning>().size(), 1);

    // The event loop runs after close so the planning is gone from the open screens before the
    // backup is asked for again.
    ouverts<TFrmPlanning>().first()->close();
    QCoreApplication::processEvents();
    env.dialogues.vider();
    fenetre->action(EntreeMenu::Sauvegarde)->trigger();
    EXPECT_EQ(sauvegardes, 1);
    EXPECT_TRUE(env.dialogues.textes().isEmpty()) << env.dialogues.textes().join("\n").toStdString();
}

TEST_F(MenusReels, AltCOuvreLeMenuContactsPlanningOuvert)
{
    commun.base().executer("INSERT INTO Prestation (Identifiant, Nom, TypePrest) VALUES (1, 'Chambre bleue', 0)");
    commun.base().executer("INSERT INTO TypeTarif (Identifiant, Nom) VALUES (1, 'Haute saison')");
    // The Alt shortcut reaches the menu bar only in an active window, so the test waits for
    // activation before going on.
    fenetre->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(fenetre.get()));
    fenetre->action(EntreeMenu::Planning)->trigger();
    ASSERT_EQ(ouverts<TFrmPlanning>().size(), 1) << env.dialogues.textes().join("\n").toStdString();
    TFrmPlanning* planning = ouverts<TFrmPlanning>().first();
    auto* changerHote = planning->findChild<QPushButton*>("btnReaffecter");
    // The planning's button shares the access key C with the contacts menu. The test checks that
    // Alt+C from the grid opens the menu and does not move focus to the button.
    ASSERT_EQ(changerHote->text(), u"&Changer Hôte"_qs) << "the planning's button has the same access key";
    planning->grille()->setFocus();

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::AltModifier);
    auto* contacts = fenetre->findChild<QMenu*>("mnuContacts");
    EXPECT_EQ(fenetre->menuBar()->activeAction(), contacts->menuAction());
    EXPECT_FALSE(changerHote->hasFocus());
    // Closing the popup and clearing the active menu action leaves no open menu when the fixture
    // tears the window down.
    contacts->close();
    fenetre->menuBar()->setActiveAction(nullptr);
    planning->close();
}

TEST_F(MenusReels, LeTexteDAideResteQuandUnDialogueDeLEcranSeFerme)
{
    fenetre->action(EntreeMenu::TypesTarifs)->trigger();
    auto* texte = fenetre->findChild<QTextEdit*>("TexteAide");
    T_FrmPI* liste = fenetre->ecransOuverts().value(0);
    ASSERT_NE(liste, nullptr);
    texte->setPlainText("Aide des types de tarifs");
    {
        // A T_FrmPI dialog parented to the list, rejected by a zero-delay timer once exec's loop
        // starts. Leaving the block destroys it, so the check below sees the help panel after the
        // dialog has gone.
        T_FrmPI dialogue(liste->contexte(), liste);
        QTimer::singleShot(0, &dialogue, &QDialog::reject);
        dialogue.exec();
    }
    EXPECT_EQ(texte->toPlainText(), "Aide des types de tarifs");
    liste->close();
    EXPECT_TRUE(texte->toPlainText().isEmpty()) << "the screen's own close clears it";
}

// The toolbar button must open the list in receipts mode.
TEST_F(MenusReels, LeBoutonRecettesOuvreLaListeDesRecettes)
{
    auto* bouton = fenetre->findChild<QToolButton*>("BtnRecettes");
    ASSERT_NE(bouton, nullptr);
    ASSERT_TRUE(bouton->isEnabled());
    bouton->click();
    ASSERT_EQ(ouverts<TFrmListeDepRec>().size(), 1) << env.dialogues.textes().join("\n").toStdString();
    EXPECT_EQ(ouverts<TFrmListeDepRec>().first()->typeEcr(), TypeEcriture::Recette);
    EXPECT_EQ(ouverts<TFrmListeDepRec>().first()->windowTitle(), "Liste des recettes");
    // After the receipts list has opened, ModePaie is expected to hold 7 rows.
    EXPECT_EQ(commun.base().valeur("SELECT COUNT(*) FROM ModePaie").toInt(), 7);
}

TEST_F(MenusReels, LesStatistiquesDesEditionsOuvrentLaSelectionDansLeurMode)
{
    const std::pair<EntreeMenu, int> entrees[]{{EntreeMenu::BilanActivite, TFrmEditPlanning::BilanActivite},
        {EntreeMenu::HotesParPays, TFrmEditPlanning::RepartitionPays},
        {EntreeMenu::DureeSejour, TFrmEditPlanning::DureesSejour},
        {EntreeMenu::RepartitionOrigine, TFrmEditPlanning::RepartitionOrigine},
        {EntreeMenu::ComparaisonAnnees, TFrmEditPlanning::ComparaisonAnnees}};
    for (const auto& [entree, mode] : entrees) {
        int ouvert = -1;
        // The handler runs when the next modal TFrmEditPlanning opens: it records the mode and
        // quits. ouvert starts at -1 so a run where no selection opens fails the comparison.
        quandModal<TFrmEditPlanning>([&ouvert](TFrmEditPlanning* selection) {
            ouvert = selection->mode();
            selection->findChild<QPushButton*>("BtnQuitter")->click();
        });
        fenetre->action(entree)->trigger();
        EXPECT_EQ(ouvert, mode) << TfrmPrincipale::libelle(entree).toStdString();
    }
    EXPECT_TRUE(env.dialogues.textes().isEmpty()) << env.dialogues.textes().join("\n").toStdString();
}

// Each of these screens says in the help panel what it does, as the others do.
TEST_F(MenusReels, LesEcransSansAideOntLeurTexte)
{
    // Payment modes and one room are created first for the screens below.
    velorin.creerModesPaiement();
    commun.base().executer(
        "INSERT INTO prestation (Identifiant, TypePrest, Nom, NumOrdre) VALUES (1, 0, 'Chambre', 1)");
    struct Entree {
        EntreeMenu entree;
        const char* titre;
        bool modale;
    };
    // Each entry gives the menu, the title the help text must start with, and whether the screen
    // opens modally.
    const Entree entrees[]{{EntreeMenu::CalendriersPlateformes, "CALENDRIERS DES PLATEFORMES", false},
        {EntreeMenu::Reindexation, "RÉINDEXATION", true}, {EntreeMenu::RegistreLogeur, "REGISTRE DU LOGEUR", true},
        {EntreeMenu::EditionPlanning, "EDITION DU PLANNING", true}};
    auto* texte = fenetre->findChild<QTextEdit*>("TexteAide");
    ASSERT_NE(texte, nullptr);
    for (const Entree& e : entrees) {
        SCOPED_TRACE(e.titre);
        // A shared_ptr so the handler's copy and this loop read and write the same string.
        auto aide = std::make_shared<QString>();
        // A modal screen blocks trigger until it closes, so its help text is read inside the
        // handler while the screen is still open.
        if (e.modale)
            quandModal<QDialog>([aide, texte](QDialog* ecran) {
                *aide = texte->toPlainText();
                ecran->reject();
            });
        fenetre->action(e.entree)->trigger();
        if (!e.modale) {
            // A child screen: the help stays while it is open.
            *aide = texte->toPlainText();
            for (T_FrmPI* ecran : fenetre->ecransOuverts()) ecran->close();
            QApplication::processEvents();
        }
        EXPECT_TRUE(aide->startsWith(QString::fromUtf8(e.titre))) << aide->toStdString();
        // Besides the title, the help must run past 200 characters.
        EXPECT_GT(aide->size(), 200);
    }
}
