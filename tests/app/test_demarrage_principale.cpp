/*
 * Runs the application's startup and main window in a test environment and checks what the owner
 * meets: the window shown maximised, no dialog raised, and the window's state stored on closing.
 * Startup goes through Demarrage with its save step and event loop replaced by lambdas, so each
 * test acts inside the window and then closes it itself. The middle test grabs the main window and
 * some small screens, saving the pictures when VELORIN_CAPTURE names a folder. The last test runs
 * startup twice on one environment, before and after adding a calendar feed and turning the option
 * on.
 */
#include "app/FixturePrincipale.h"

#include "app/screens/Demarrage.h"
#include "app/screens/TFrmApropos.h"
#include "planning/screens/SynchroCalendriers.h"
#include "settings/screens/TFrmParamConnect.h"
#include "settings/screens/TFrmParamCouleurs.h"
#include "settings/screens/TFrmParamMessagerie.h"
#include "store/BaseDonnees.h"
#include "store/screens/TFrmGestSites.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPixmap>

using namespace velorin;
using namespace velorin::test;

TEST(DemarragePrincipale, LaFenetrePrincipaleEstCreeeEtSaFermetureEnregistreLePanneauDAide)
{
    EnvironnementTest env;
    Demarrage demarrage(env.services(), env.programme());
    // The save step becomes a lambda that does nothing, so the run saves nothing.
    demarrage.sauvegarder = [](const QString&, bool) {};
    bool visible = false;
    // Stands in for the event loop: it records the window's state, toggles the help panel and
    // closes. The results 2 and 3 tell a missing window from a refused close when compared with 0.
    demarrage.boucleEvenements = [&demarrage, &visible] {
        auto* principale = qobject_cast<TfrmPrincipale*>(demarrage.fenetrePrincipale());
        if (!principale) return 2;
        visible = principale->isVisible() && principale->isMaximized();
        principale->actionPanneauAide()->trigger();
        // The user quits: closing the main window ends the loop.
        return principale->close() ? 0 : 3;
    };
    EXPECT_EQ(demarrage.executer(), 0);
    EXPECT_TRUE(visible);
    EXPECT_TRUE(env.dialogues.textes().isEmpty()) << env.dialogues.textes().join("\n").toStdString();
    BaseDonnees base;
    base.ouvrir(env.donnees() + "/Velorin.db");
    // The row written on closing must exist; the test expects zero in both of its columns.
    QSqlQuery q = base.executer("SELECT Larg, Autre FROM TaillePos WHERE Fenetre = 'TfrmPrincipale_0'");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 0);
    EXPECT_EQ(q.value(1).toInt(), 0);
}

// The main window as the owner sees it in the morning: a screen open and the help shown.
// With VELORIN_CAPTURE set, the picture is written to that file.
TEST_F(FixturePrincipale, ApercuDeLaFenetrePrincipale)
{
    auto fenetre = creerFenetre();
    // The window leaves its maximised state for a fixed 1280 by 800, so the picture has a known
    // size, checked just after grab.
    fenetre->setWindowState(Qt::WindowNoState);
    fenetre->resize(1280, 800);
    fenetre->show();
    fenetre->action(EntreeMenu::ParamCouleurs)->trigger();
    ASSERT_EQ(fenetre->ecransOuverts().size(), 1);
    auto* sous = qobject_cast<QMdiSubWindow*>(fenetre->ecransOuverts().first()->parentWidget());
    ASSERT_NE(sous, nullptr);
    sous->move(40, 30);
    QCoreApplication::processEvents();
    EXPECT_TRUE(fenetre->aideAffichee());
    EXPECT_FALSE(fenetre->texteAide().isEmpty());

    const QPixmap image = fenetre->grab();
    EXPECT_EQ(image.size(), fenetre->size());
    // VELORIN_CAPTURE names the folder that receives the pictures, as in the walk-throughs.
    const QString capture = qEnvironmentVariable("VELORIN_CAPTURE");
    // Empty when the variable is unset, which skips every save below; otherwise principale.png
    // inside that folder.
    const QString fichier = capture.isEmpty() ? QString() : QDir(capture).filePath(u"principale.png"_qs);
    if (!fichier.isEmpty()) {
        EXPECT_TRUE(image.save(fichier, "PNG"));
    }

    // The small screens on their own, beside it.
    ContexteEcrans contexte(commun, velorin, env.services());
    std::vector<std::unique_ptr<T_FrmPI>> ecrans;
    ecrans.push_back(std::make_unique<TFrmApropos>(contexte));
    ecrans.push_back(std::make_unique<TFrmGestSites>(contexte, "Principal"));
    ecrans.push_back(std::make_unique<TFrmParamMessagerie>(contexte));
    ecrans.push_back(std::make_unique<TFrmParamConnect>(contexte, InfoIni::Connexion::Mail));
    ecrans.push_back(std::make_unique<TFrmParamConnect>(contexte, InfoIni::Connexion::Ftp));
    for (std::size_t i = 0; i < ecrans.size(); ++i) {
        ecrans[i]->show();
        QCoreApplication::processEvents();
        const QPixmap ecran = ecrans[i]->grab();
        EXPECT_FALSE(ecran.isNull());
        if (!fichier.isEmpty()) {
            // Each small screen gets a numbered file beside the main picture: principale.png gives
            // principale-0.png for the about screen, up to principale-4.png for the Ftp
            // connection.
            EXPECT_TRUE(ecran.save(QString(fichier).replace(".png", QStringLiteral("-%1.png").arg(i)), "PNG"));
        }
        ecrans[i]->close();
    }
}

// With the option on, the platforms' calendars are read once the event loop runs, without any
// dialog, and the outcome is on the status bar.
TEST(DemarragePrincipale, LesCalendriersDesPlateformesSontLusAuDemarrageQuandLOptionLeDemande)
{
    EnvironnementTest env;
    // Runs one whole startup on the shared environment: pending events are processed before
    // pendant acts, then the window closes. Each call builds a new Demarrage, so the second run
    // reads what was written to the database between the two.
    const auto demarrer = [&env](const std::function<void(TfrmPrincipale*)>& pendant) {
        Demarrage demarrage(env.services(), env.programme());
        demarrage.sauvegarder = [](const QString&, bool) {};
        demarrage.boucleEvenements = [&demarrage, &pendant] {
            auto* principale = qobject_cast<TfrmPrincipale*>(demarrage.fenetrePrincipale());
            if (!principale) return 2;
            QCoreApplication::processEvents();
            pendant(principale);
            return principale->close() ? 0 : 3;
        };
        return demarrage.executer();
    };
    ASSERT_EQ(demarrer([](TfrmPrincipale* principale) {
        EXPECT_EQ(principale->synchroCalendriers()->nombreSynchronisations(), 0) << "off by default";
    }),
        0);

    // A calendar file with one event covering two days, its end excluded, is written in the test
    // folder; the feed row points at it by path.
    const QString calendrier = env.chemin("bleue.ics");
    {
        QFile f(calendrier);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:r1@booking\r\nDTSTART;VALUE=DATE:20260710\r\n"
                "DTEND;VALUE=DATE:20260712\r\nSUMMARY:Reserved\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
        BaseDonnees base;
        base.ouvrir(env.donnees() + "/Velorin.db");
        base.executer(
            "INSERT INTO prestation (Identifiant, TypePrest, Nom, NumOrdre) VALUES (1, 0, 'Chambre bleue', 1)");
        base.executer("INSERT INTO FluxCalendrier (Identifiant, IdPrest, Adresse, Libelle, Actif, Genre) "
                      "VALUES (1, 1, ?, 'Booking', 1, 0)",
            {calendrier});
        base.executer("UPDATE options SET SyncCalendriers = 1");
    }
    ASSERT_EQ(demarrer([](TfrmPrincipale* principale) {
        EXPECT_EQ(principale->synchroCalendriers()->nombreSynchronisations(), 1);
        auto* panneau = principale->findChild<QLabel*>("PanelSynchro");
        ASSERT_NE(panneau, nullptr);
        EXPECT_EQ(panneau->text(), "Calendriers des plateformes synchronisés à 09:30");
    }),
        0);
    EXPECT_TRUE(env.dialogues.textes().isEmpty()) << env.dialogues.textes().join("\n").toStdString();
    BaseDonnees base;
    base.ouvrir(env.donnees() + "/Velorin.db");
    // Two rows are expected, matching the two days the event covers.
    EXPECT_EQ(base.valeur("SELECT COUNT(*) FROM Planning WHERE IdPrest = 1 AND Etat = 3").toInt(), 2);
}
