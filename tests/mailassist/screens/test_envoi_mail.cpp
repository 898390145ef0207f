/*
 * Tests the screen that mails each chosen guest. The fixture stores a house contact, five guests
 * with an address and one without, then clears the dialog log. ecran() builds a screen whose
 * transport factory hands every call to an in-memory recorder. One test instead sends through a
 * real local server with the account of the settings and reads the envelopes and messages back
 * from its folder. The fixture must run before any screen is built, and every dialog answer is
 * queued before Envoyer runs, because dialogs are scripted through env.dialogues.
 */
#include "reservations/screens/EcransContacts.h"

#include "mailassist/EnvoiMailsHotes.h"
#include "mailassist/ServeurSmtp.h"
#include "mailassist/screens/TFrmEnvoiMail.h"
#include "settings/screens/TFrmParamConnect.h"
#include "support/CellulesTableur.h"
#include "support/Modaux.h"
#include "ui/TfrmSelContact.h"

#include <QFile>
#include <QItemSelectionModel>
#include <QJsonArray>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTextEdit>

using namespace velorin;
using namespace velorin::test;

namespace {

// Keeps what would go to the mail server; refuses the addresses it is told to.
class TransportEnregistreur : public TransportMail {
public:
    // The refusal check comes before recording, so a refused address never appears in envois.
    // raison is written without a null check, so callers must pass a pointer.
    Issue envoyer(
        const QString& expediteur, const QString& destinataire, const QByteArray& message, QString* raison) override
    {
        if (refuses.contains(destinataire)) {
            *raison = u"le serveur a refusé le destinataire."_qs;
            return Issue::DestinataireRefuse;
        }
        // Sends are kept in call order; the refusal test counts four of the five guests here.
        envois.append({expediteur, destinataire, message});
        return Issue::Envoye;
    }
    struct Envoi {
        QString expediteur, destinataire;
        QByteArray message;
    };
    QList<Envoi> envois;
    QStringList refuses;
};

// Each test gets fresh contacts, a complete mail account and its own recorder, because gtest
// builds a new fixture per test.
class EcranEnvoiMail : public EcransContacts {
protected:
    EcranEnvoiMail()
    {
        contactComplet(0, "LA MAISON", "", "FRANCE", "84000", "maison@exemple.fr");
        const QStringList noms{"ABEL", "BRUN", "COTY", "DURAND", "EVRARD"};
        for (const QString& nom : noms)
            contactComplet(2, nom, "Anne", "FRANCE", "84000", nom.toLower() + "@exemple.fr");
        // A guest with no address: the expected recipients and the count of 5 in the question
        // leave this one out.
        contactComplet(2, "SANSMAIL", "Paul", "FRANCE", "84000");
        // Every guest gets notes so the export test can show that the Notes column is not written.
        sql("UPDATE Contact SET Notes = 'notes longues' WHERE TypeContact = 2");
        // A complete account lets Envoyer get past the settings check. The third test replaces it
        // with one that has no password.
        commun.info().setConnexion(InfoIni::Connexion::Mail, {"maison", "secret", "smtp.exemple.fr", "", "587"});
        // Drops any dialog raised during setup, so each test's textes() starts empty.
        env.dialogues.vider();
    }

    // The screen takes ownership of what its factory returns, while the recorder must outlive it.
    // The factory therefore returns a Relais bound to the fixture's recorder.
    std::unique_ptr<TFrmEnvoiMail> ecran()
    {
        auto e = std::make_unique<TFrmEnvoiMail>(contexte);
        // Every call of the factory counts as one connection, and the account passed is kept so a
        // test can look at it.
        e->setFabriqueTransport([this](const ParamConnexion& compte, QString*) -> std::unique_ptr<TransportMail> {
            compteUtilise = compte;
            ++connexions;
            return std::make_unique<Relais>(transport);
        });
        e->show();
        e->findChild<QLineEdit*>("edTitre")->setText(u"Nouvelles de la maison"_qs);
        e->findChild<QTextEdit*>("edTexte")->setHtml(u"<p>Bonjour, <b>à bientôt</b> !</p>"_qs);
        return e;
    }
    // Selects whole rows. An empty list leaves nothing ticked, which the screen treats as a send
    // to every guest.
    static void selectionner(TFrmEnvoiMail& e, const QList<int>& lignes)
    {
        QTableView* grille = e.selection()->grille();
        for (const int l : lignes)
            grille->selectionModel()->select(
                grille->model()->index(l, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    // The screen owns what its factory gives: this hands the calls on to the test's recorder.
    class Relais : public TransportMail {
    public:
        explicit Relais(TransportEnregistreur& t)
            : t_(t)
        {
        }
        // Hands everything on unchanged, including the reason pointer, so the recorder's refusal
        // text reaches the screen.
        Issue envoyer(const QString& de, const QString& a, const QByteArray& m, QString* r) override
        {
            return t_.envoyer(de, a, m, r);
        }

    private:
        TransportEnregistreur& t_;
    };

    // A fixture member, so it lives longer than any screen returned by ecran().
    TransportEnregistreur transport;
    ParamConnexion compteUtilise;
    int connexions = 0;
};

} // namespace

// Through a real mail server, with the account of the settings, as the owner sends.
TEST_F(EcranEnvoiMail, ChaqueHoteChoisiRecoitSonMessageEtLeCompteEstDit)
{
    // Each case has the rows to tick, whether every guest address is emptied first, the expected
    // recipients in sending order and the single expected dialog.
    struct Cas {
        const char* nom;
        QList<int> selection;
        bool grilleVide;
        QStringList destinataires;
        QString message;
    };
    const QList<Cas> cas{
        {"aucun choisi: tous", {}, false,
            {"abel@exemple.fr", "brun@exemple.fr", "coty@exemple.fr", "durand@exemple.fr", "evrard@exemple.fr"},
            u"Le programme a envoyé 5 messages."_qs},
        {"deux choisis", {1, 3}, false, {"brun@exemple.fr", "durand@exemple.fr"},
            u"Le programme a envoyé 2 messages."_qs},
        {"un choisi", {4}, false, {"evrard@exemple.fr"}, u"Le programme a envoyé 1 message."_qs},
        {"grille vide", {}, true, {}, u"Le programme n'a envoyé aucun message."_qs},
    };
    // A new server for each case, so messages() and connexions() count only that case's sending.
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        ServeurSmtp serveur({"--utilisateur", "maison", "--motpasse", "secret"});
        ASSERT_GT(serveur.port(), 0);
        // Points the mail account at the local server, using the user and password it was started
        // with.
        commun.info().setConnexion(
            InfoIni::Connexion::Mail, {"maison", "secret", "127.0.0.1", "", QString::number(serveur.port()), false});
        env.dialogues.vider();
        // Emptying every guest address before the screen loads gives a grid with no row.
        if (c.grilleVide) sql("UPDATE Contact SET Mail = '' WHERE TypeContact = 2");
        // No factory is set, so this screen builds its own transport from the account in the
        // settings.
        TFrmEnvoiMail e(contexte);
        e.show();
        e.findChild<QLineEdit*>("edTitre")->setText(u"Nouvelles de la maison"_qs);
        e.findChild<QTextEdit*>("edTexte")->setHtml(u"<p>Bonjour, <b>à bientôt</b> !</p>"_qs);
        // Reloads the grid so it shows this case's SQL before any row is ticked.
        e.selection()->Actualiser();
        // With the guests ordered by name, rows 1 and 3 are BRUN and DURAND, which matches the
        // case's expected list.
        selectionner(e, c.selection);
        e.findChild<QPushButton*>("BtnEnvoyer")->click();
        QStringList destinataires;
        // The server numbers its files from 1 in arrival order, so destinataires lists the guests
        // in the order they were sent.
        for (int n = 1; n <= serveur.messages(); ++n) {
            const QJsonObject enveloppe = serveur.enveloppe(n);
            EXPECT_EQ(enveloppe["a"].toArray().size(), 1) << "the guest its only recipient";
            EXPECT_EQ(enveloppe["de"].toString(), "maison@exemple.fr");
            destinataires << enveloppe["a"].toArray().at(0).toString();
            QFile fichier(serveur.fichier(n));
            ASSERT_TRUE(fichier.open(QIODevice::ReadOnly));
            const QByteArray message = fichier.readAll();
            EXPECT_TRUE(message.contains("Subject: Nouvelles de la maison"));
            // The accented letters arrive as quoted-printable UTF-8 bytes, and the bold markup is
            // gone.
            EXPECT_TRUE(message.contains("Bonjour, =C3=A0 bient=C3=B4t !")) << "the plain text of the formatted text";
        }
        EXPECT_EQ(destinataires, c.destinataires);
        EXPECT_EQ(env.dialogues.textes(), QStringList{c.message});
        // Zero connections when the grid is empty, otherwise one for all messages.
        EXPECT_LE(serveur.connexions(), 1);
    }
}

TEST_F(EcranEnvoiMail, UnHoteRefuseEstNommeEtLesAutresRecoiventLeurMessage)
{
    // One refusal, so the report must name that guest while the other guests still receive the
    // mail.
    transport.refuses << "coty@exemple.fr";
    auto e = ecran();
    // When this variable is set, a picture of the screen is saved into that folder.
    const QString capture = qEnvironmentVariable("VELORIN_CAPTURE");
    if (!capture.isEmpty()) e->grab().save(capture + "/envoi-mail.png");
    // No guest ticked: every guest of the list, once the owner has said yes to their count.
    env.dialogues.reponses.enqueue(false);
    EXPECT_EQ(e->Envoyer(), 0);
    EXPECT_TRUE(transport.envois.isEmpty());
    EXPECT_EQ(env.dialogues.questions(),
        QStringList{u"Aucun hôte n'est coché : envoyer ce mail aux 5 hôtes de la liste ?"_qs});
    env.dialogues.vider();
    // The answer "yes" goes to all five guests; one is refused, leaving 4 sent and recorded.
    env.dialogues.reponses.enqueue(true);
    EXPECT_EQ(e->Envoyer(), 4);
    EXPECT_EQ(transport.envois.size(), 4);
    // The question comes first, then the report, which is shown as a warning because one guest
    // failed.
    ASSERT_EQ(env.dialogues.messages.size(), 2);
    EXPECT_EQ(env.dialogues.messages.last().genre, DialoguesScriptes::Genre::Avertissement);
    EXPECT_EQ(env.dialogues.textes().first(),
        u"Le programme a envoyé 4 messages.\n\nCet hôte n'a pas reçu le message :\n- Anne COTY (coty@exemple.fr) : "
        "Erreur pendant l'envoi des mails : le serveur a refusé le destinataire."_qs);
}

TEST_F(EcranEnvoiMail, SansTitreTexteOuParametresRienNePart)
{
    auto e = ecran();
    // Blank text in either field blocks sending; whitespace and line breaks alone count as blank.
    for (const bool sansTitre : {true, false}) {
        env.dialogues.vider();
        e->findChild<QLineEdit*>("edTitre")->setText(sansTitre ? "  " : "Titre");
        e->findChild<QTextEdit*>("edTexte")->setPlainText(sansTitre ? "Texte" : " \n ");
        EXPECT_EQ(e->Envoyer(), 0);
        EXPECT_EQ(env.dialogues.textes(),
            QStringList{u"Vous devez saisir le titre du mail, ainsi que le texte du message."_qs});
    }
    // The password missing: the settings dialog is offered, cancelled.
    commun.info().setConnexion(InfoIni::Connexion::Mail, {"maison", "", "smtp.exemple.fr", "", ""});
    // Valid title and text, so only the settings check can stop the send now.
    e->findChild<QLineEdit*>("edTitre")->setText("Titre");
    e->findChild<QTextEdit*>("edTexte")->setPlainText("Texte");
    env.dialogues.vider();
    bool propose = false;
    // The callback runs when the settings dialog opens modally; rejecting it leaves the account
    // incomplete.
    quandModal<TFrmParamConnect>([&](TFrmParamConnect* d) {
        propose = true;
        d->reject();
    });
    EXPECT_EQ(e->Envoyer(), 0);
    EXPECT_TRUE(propose);
    EXPECT_EQ(env.dialogues.textes(),
        QStringList{u"Vous n'avez pas correctement rempli les paramètres de connexion à votre messagerie.\n"
                    "Le programme ne pourra pas envoyer vos mails."_qs});
    // The factory was never called, so nothing connects while the settings are incomplete.
    EXPECT_EQ(connexions, 0);
    EXPECT_TRUE(transport.envois.isEmpty());
}

TEST_F(EcranEnvoiMail, LExportEcritLesHotesSansLeursNotes)
{
    auto e = ecran();
    const QString fichier = env.donnees() + "/hotes.xls";
    // The path the scripted save dialog returns.
    env.dialogues.choix.enqueue(fichier);
    e->findChild<QPushButton*>("BtnExporter")->click();
    EXPECT_EQ(env.dialogues.textes().last(), "Le fichier est disponible dans " + fichier);
    // Cells are looked up by (row, column); row 0 holds the titles.
    const auto c = cellules(lireFichier(fichier));
    QStringList titres;
    // Reads titles left to right until the first empty header cell.
    for (int col = 0; c.contains({0, col}); ++col) titres << c.value({0, col});
    EXPECT_TRUE(titres.contains("Nom"));
    EXPECT_TRUE(titres.contains("Mail"));
    EXPECT_FALSE(titres.contains("Notes", Qt::CaseInsensitive));
    QStringList noms;
    const int colNom = int(titres.indexOf("Nom"));
    // Reads names down the Nom column until it ends. Only the five guests with an address appear,
    // in name order.
    for (int l = 1; c.contains({l, colNom}); ++l) noms << c.value({l, colNom});
    EXPECT_EQ(noms, (QStringList{"ABEL", "BRUN", "COTY", "DURAND", "EVRARD"}));
}
