/*
 * Sends the demonstration planning to a real FTP server started for the test and checks what lands
 * on disk. A Python script serves a temporary folder and prints its port. The store is built as in
 * the other path tests, the port is preset in the FTP connection and the main window is opened.
 * The user's steps follow: choose the style, type the account, create and test, then send. The
 * uploaded page and script are then read back from the server folder.
 */
#include "support/DossiersTest.h"

#include "app/screens/TfrmPrincipale.h"
#include "base/DatesFr.h"
#include "base/Reglages.h"
#include "composition/DMVelorin.h"
#include "outils/DonneesDemo.h"
#include "planning/screens/TFrmExportPlanning.h"
#include "settings/screens/TFrmParamConnect.h"
#include "store/DMCommun.h"
#include "support/Modaux.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace velorin;
using namespace velorin::test;

// The demonstration guest house in the real main window: a new owner opens "Envoyer le planning
// sur Internet", chooses the month-by-month calendar, types the FTP account and sends; the
// pages and the calendars arrive on the server.
TEST(ParcoursWeb, LePlanningDeLaDemonstrationEnvoyeSurUnVraiServeurFtp)
{
    QTemporaryDir racine;
    QProcess serveur;
    serveur.start(u"/usr/bin/python3"_qs, {QStringLiteral(VELORIN_SCRIPTS_WEB "/serveur_ftp.py"), racine.path()});
    // The script's first output line is taken as the port; with no output within 20 seconds the
    // test stops here.
    ASSERT_TRUE(serveur.waitForReadyRead(20000));
    const QString port = QString::fromLatin1(serveur.readLine().trimmed());
    // Its destructor kills the server and waits for it on every way out of the test, including a
    // failed ASSERT that returns early.
    struct Arret {
        QProcess& p;
        ~Arret()
        {
            p.kill();
            p.waitForFinished(5000);
        }
    } arret{serveur};

    dates::appliquerConventions();
    EnvironnementTest env;
    const QDate aujourdhui(2025, 6, 15);
    env.horloge.reglerJour(aujourdhui);
    DMCommun commun(env.services(), env.programme());
    DMVelorin velorin(commun);
    commun.creer();
    ParametresDemo p;
    p.reference = aujourdhui;
    GenerateurDemo(velorin).generer(p);
    velorin.options().ChargerOptions();
    // The test server listens on a port of its own: set beforehand, the dialog keeps it.
    commun.info().setConnexion(InfoIni::Connexion::Ftp, {{}, {}, {}, {}, port, false});
    env.dialogues.vider();

    const QString capture = qEnvironmentVariable("VELORIN_CAPTURE");
    TfrmPrincipale fenetre(ContexteEcrans(commun, velorin, env.services()));
    fenetre.setWindowState(Qt::WindowNoState);
    fenetre.show();
    fenetre.setGeometry(0, 0, 1280, 800);
    QApplication::processEvents();

    fenetre.action(EntreeMenu::PlanningInternet)->trigger();
    QApplication::processEvents();
    TFrmExportPlanning* ecran = nullptr;
    for (T_FrmPI* e : fenetre.ecransOuverts())
        if (auto* x = qobject_cast<TFrmExportPlanning*>(e)) ecran = x;
    ASSERT_NE(ecran, nullptr) << env.dialogues.textes().join("\n").toStdString();
    auto* style = ecran->findChild<QComboBox*>(u"cbStylePlan"_qs);
    ASSERT_NE(style, nullptr);
    // Index 5 selects the style whose output the final checks look for.
    style->setCurrentIndex(5);
    QApplication::processEvents();

    // "Paramètres d'envoi": the account, typed as the provider gave it.
    quandModal<TFrmParamConnect>([](TFrmParamConnect* d) {
        d->findChild<QLineEdit*>(u"edUtilisateur"_qs)->setText(u"velorin"_qs);
        d->findChild<QLineEdit*>(u"edMotPasse"_qs)->setText(u"secret"_qs);
        d->findChild<QLineEdit*>(u"edHote"_qs)->setText(u"127.0.0.1"_qs);
        d->btnOK()->click();
    });
    ecran->findChild<QPushButton*>(u"BtnParam"_qs)->click();
    EXPECT_EQ(commun.info().connexion(InfoIni::Connexion::Ftp).hote, u"127.0.0.1"_qs);

    // "Créer et tester" first, as the screen asks: the page opens in the browser.
    ecran->findChild<QPushButton*>(u"BtnCreer"_qs)->click();
    // Creer must record exactly one opened path, the generated planning.html.
    ASSERT_EQ(env.plateforme.ouverts.size(), 1);
    EXPECT_TRUE(env.plateforme.ouverts.first().endsWith(u"planning.html"_qs))
        << env.plateforme.ouverts.first().toStdString();
    // Cleared so that the success text can only come from the send.
    env.dialogues.vider();
    ecran->findChild<QPushButton*>(u"BtnEnvoi"_qs)->click();
    EXPECT_TRUE(env.dialogues.textes().contains(u"L'envoi s'est terminé sans erreur."_qs))
        << env.dialogues.textes().join("\n").toStdString();
    if (!capture.isEmpty()) fenetre.grab().save(capture + "/web-envoi.png");

    // The upload is read from the velorin folder under the server root; a file that cannot be
    // opened gives an empty page, which fails the checks.
    const QDir envoye(QDir(racine.path()).filePath(u"velorin"_qs));
    const QByteArray page = [&] {
        QFile f(envoye.filePath(u"planning.html"_qs));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    EXPECT_TRUE(page.contains("affres(")) << "the month-by-month calendar with its details";
    EXPECT_TRUE(envoye.exists(u"affdetail.js"_qs));
    EXPECT_TRUE(page.contains("Cabane perch&eacute;e")) << "a room of the demonstration, its accent as an entity";
}
