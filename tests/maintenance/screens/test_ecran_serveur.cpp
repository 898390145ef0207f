/*
 * Checks the data server settings screen against scripted dialogues. The first test covers the
 * checks on the entered fields and the confirmations. It then checks that the settings are written
 * so that info.ini's text lacks the password, and that clearing the base switches the workstation
 * back to its file. The second test runs only when a test server is configured: it tests the
 * connection, transfers generated demo data into a schema, refuses a second transfer and exports
 * the server's data to a folder. PosteFichier builds the environment and the modules the screen
 * needs. Answers are queued before each action and the last message is read after it.
 */
#include "support/DossiersTest.h"

#include "composition/DMVelorin.h"
#include "maintenance/screens/TFrmServeurDonnees.h"
#include "outils/DonneesDemo.h"
#include "store/DMCommun.h"
#include "ui/ContexteEcrans.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QSpinBox>

#include <gtest/gtest.h>

using namespace velorin;
using namespace velorin::test;

namespace {

// A workstation whose data is in its data folder's Velorin.db (its info.ini names no server).
struct PosteFichier {
    PosteFichier()
    {
        // An empty server entry is written before creer(), so the workstation starts on its local
        // data file.
        InfoIni(env.programme()).setServeur({});
        commun.creer();
    }
    ~PosteFichier()
    {
        // Only the transfer test sets schema. CASCADE drops the schema's tables with it, and
        // raising client_min_messages to warning keeps the cascade's notices out of the test
        // output.
        if (!schema.isEmpty())
            executerSurServeurDeTest(
                {u"SET client_min_messages = warning"_qs, u"DROP SCHEMA IF EXISTS "_qs + schema + u" CASCADE"_qs});
    }
    // Fields are found by object name, so these names must match the ones the screen gives its
    // widgets, or findChild returns null and the call crashes.
    void saisir(TFrmServeurDonnees& ecran, const ParamServeur& v)
    {
        ecran.findChild<QLineEdit*>("edHote")->setText(v.hote);
        ecran.findChild<QSpinBox*>("edPort")->setValue(v.port);
        ecran.findChild<QLineEdit*>("edBase")->setText(v.base);
        ecran.findChild<QLineEdit*>("edUtilisateur")->setText(v.utilisateur);
        ecran.findChild<QLineEdit*>("edMotPasse")->setText(v.motPasse);
        ecran.findChild<QLineEdit*>("edSchema")->setText(v.schema);
    }
    static void cliquer(TFrmServeurDonnees& ecran, const char* nom)
    {
        ecran.findChild<QAbstractButton*>(QString::fromLatin1(nom))->click();
    }
    // Only the most recent message counts here; the result is empty when no message has been shown
    // since the last vider().
    QString dernier() const
    {
        return env.dialogues.messages.isEmpty() ? QString() : env.dialogues.messages.last().texte;
    }

    // Members are built in declaration order: commun needs env, velorin needs commun, and contexte
    // needs all three, so reordering them would build from uninitialised members.
    EnvironnementTest env;
    DMCommun commun{env.services(), env.programme()};
    DMVelorin velorin{commun};
    ContexteEcrans contexte{commun, velorin, env.services()};
    QString schema;
};

} // namespace

TEST(EcranServeurDonnees, ReglagesEcritsAvecLeMotDePasseAPart)
{
    PosteFichier poste;
    ParamServeur v;
    v.hote = "serveur.maison.lan";
    v.port = 5433;
    v.base = "velorin";
    v.utilisateur = "gite";
    v.motPasse = "s3cret";
    v.schema = "gite_du_lac";
    {
        TFrmServeurDonnees ecran(poste.contexte);
        EXPECT_EQ(ecran.windowTitle(), u"Serveur de données"_qs);
        // With no server set, the screen offers port 5432 and schema public by default.
        EXPECT_EQ(ecran.findChild<QSpinBox*>("edPort")->value(), 5432);
        EXPECT_EQ(ecran.findChild<QLineEdit*>("edSchema")->text(), u"public"_qs);
        // A base without its user is refused; then the owner is told nothing is copied, and says no.
        poste.saisir(ecran, {v.hote, v.port, v.base, QString(), v.motPasse, v.schema});
        ecran.OK();
        EXPECT_EQ(poste.dernier(), u"Indiquez au moins la base de données et l'utilisateur du serveur."_qs);
        poste.saisir(ecran, v);
        // Each queued answer is used by the next question; false declines, so the server is not
        // yet active after this OK.
        poste.env.dialogues.reponses.enqueue(false);
        ecran.OK();
        EXPECT_TRUE(poste.dernier().contains(u"sans les copier"_qs)) << poste.dernier().toStdString();
        EXPECT_FALSE(poste.commun.info().serveurActif());
        poste.env.dialogues.reponses.enqueue(true);
        ecran.OK();
        EXPECT_EQ(ecran.result(), QDialog::Accepted);
    }
    // The settings are read back after the screen is destroyed; the password comes back through
    // InfoIni even though info.ini's text does not contain it.
    const ParamServeur lus = InfoIni(poste.env.programme()).serveur();
    EXPECT_EQ(lus.hote, v.hote);
    EXPECT_EQ(lus.port, v.port);
    EXPECT_EQ(lus.base, v.base);
    EXPECT_EQ(lus.utilisateur, v.utilisateur);
    EXPECT_EQ(lus.motPasse, v.motPasse);
    EXPECT_EQ(lus.schema, v.schema);
    EXPECT_FALSE(lireFichier(poste.env.chemin("info.ini")).contains("s3cret"));

    // Reopened with those settings; an empty base takes the workstation back to its file.
    TFrmServeurDonnees ecran(poste.contexte);
    EXPECT_EQ(ecran.valeurs().schema, v.schema);
    EXPECT_EQ(ecran.valeurs().motPasse, v.motPasse);
    ecran.findChild<QLineEdit*>("edBase")->clear();
    // This yes confirms the switch back to the file announced by the message checked below.
    poste.env.dialogues.reponses.enqueue(true);
    ecran.OK();
    EXPECT_TRUE(poste.dernier().contains(u"n'utilisera plus le serveur"_qs)) << poste.dernier().toStdString();
    EXPECT_FALSE(InfoIni(poste.env.programme()).serveurActif());
}

TEST(EcranServeurDonnees, TransfertPuisExport)
{
    if (!surServeurDeTest()) GTEST_SKIP() << "VELORIN_TEST_SERVEUR n'est pas défini";
    PosteFichier poste;
    ParametresDemo p;
    p.nbHebergements = 2;
    p.nbAnnees = 1;
    p.reference = QDate(2026, 6, 15);
    // Two lodgings over one year give reservations to transfer, and their count is kept to check
    // both sides afterwards.
    GenerateurDemo(poste.velorin).generer(p);
    const int reservations = poste.commun.base().valeur("SELECT COUNT(*) FROM Reservation").toInt();
    ASSERT_GT(reservations, 0);
    // The clock's day appears in the renamed file's name, as the expected transfere-20260701- part
    // shows.
    poste.env.horloge.reglerJour(QDate(2026, 7, 1));
    ParamServeur v = serveurDeTest();
    // The process id keeps concurrent runs apart, and storing the name in poste.schema lets the
    // destructor drop it.
    v.schema = poste.schema = u"ecran_%1"_qs.arg(QCoreApplication::applicationPid());

    TFrmServeurDonnees ecran(poste.contexte);
    poste.saisir(ecran, v);
    poste.cliquer(ecran, "BtnTester");
    EXPECT_EQ(poste.dernier(),
        u"La connexion au serveur a réussi.\nLe schéma "_qs + v.schema
            + u" ne contient pas encore de données du programme."_qs);

    // Said no: nothing happens.
    poste.env.dialogues.vider();
    poste.env.dialogues.reponses.enqueue(false);
    poste.cliquer(ecran, "BtnTransferer");
    EXPECT_EQ(poste.env.dialogues.messages.size(), 1);
    EXPECT_FALSE(poste.commun.base().surServeur());

    poste.env.dialogues.reponses.enqueue(true);
    poste.cliquer(ecran, "BtnTransferer");
    ASSERT_TRUE(poste.dernier().startsWith(u"Les données sont maintenant sur le serveur"_qs))
        << poste.dernier().toStdString();
    EXPECT_TRUE(poste.dernier().contains(u"Toutes les tables sont identiques des deux côtés."_qs));
    EXPECT_TRUE(poste.dernier().contains(
        u"Reservation : %1 lignes dans le fichier, %1 sur le serveur, identiques"_qs.arg(reservations)))
        << poste.dernier().toStdString();
    EXPECT_TRUE(poste.commun.base().surServeur());
    EXPECT_EQ(poste.commun.base().valeur("SELECT COUNT(*) FROM Reservation").toInt(), reservations);
    EXPECT_TRUE(InfoIni(poste.env.programme()).serveurActif());
    EXPECT_EQ(InfoIni(poste.env.programme()).serveur().schema, v.schema);
    // After the transfer, the local Velorin.db is gone and exactly one renamed copy remains in the
    // data folder.
    const QDir donnees(poste.env.donnees());
    EXPECT_FALSE(donnees.exists("Velorin.db"));
    EXPECT_EQ(donnees.entryList({"Velorin.db.transfere-*"}, QDir::Files).size(), 1);
    EXPECT_TRUE(poste.dernier().contains(u"Velorin.db.transfere-20260701-"_qs)) << poste.dernier().toStdString();

    // Once there, a second transfer is refused.
    poste.cliquer(ecran, "BtnTransferer");
    EXPECT_EQ(poste.dernier(), u"Les données de ce poste sont déjà sur le serveur."_qs);

    // The export asks for a folder (cancelled: nothing), then writes and proves the file.
    poste.env.dialogues.vider();
    // The choix queue is empty, so no folder is returned and only one dialogue entry is recorded.
    poste.cliquer(ecran, "BtnExporter");
    EXPECT_EQ(poste.env.dialogues.messages.size(), 1);
    const QString sortie = poste.env.chemin("Export");
    // The queued folder is returned by the next folder request, so this export writes into it.
    poste.env.dialogues.choix.enqueue(sortie);
    poste.cliquer(ecran, "BtnExporter");
    EXPECT_TRUE(poste.dernier().startsWith(u"Les données du serveur sont écrites dans "_qs))
        << poste.dernier().toStdString();
    EXPECT_TRUE(QFileInfo::exists(QDir(sortie).filePath("Velorin.db")));
}
