#include "EditeurTest.h"

#include "editions/screens/ApercuEtat.h"
#include "reservations/screens/BranchementEcrans.h"
#include "reservations/screens/SortieDocumentsEcran.h"
#include "support/ImprimanteEnregistreuse.h"
#include "support/Modaux.h"

#include "../../editions/OutilsPdf.h"
#include "../../mailassist/ServeurSmtp.h"

#include "base/Reglages.h"

#include <QAction>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QProcess>
#include <QTemporaryDir>

using namespace velorin;
using namespace velorin::test;

namespace {

class EditeurDocuments : public EditeurTest {
protected:
    EditeurDocuments() { SortieDocumentsEcran::remplacerImprimante(&imprimante); }
    ~EditeurDocuments() override { SortieDocumentsEcran::remplacerImprimante(nullptr); }

    QAction* entree(const QString& texte)
    {
        auto* menu = cadre().findChild<QMenu*>("MenuEditions");
        for (QAction* a : menu->actions())
            if (a->text() == texte) return a;
        ADD_FAILURE() << texte.toStdString();
        return nullptr;
    }

    ImprimanteEnregistreuse imprimante;
};

// A new user on a new data folder (no language folder, no text, no template): the reservation
// typed, "Contrat" previews the built-in contract, which is mailed with its PDF attached.
TEST_F(EditeurDocuments, UnNouvelUtilisateurPrevisualiseEtEnvoieSonContrat)
{
    EXPECT_FALSE(bouton("BtnEditions")->isEnabled());
    const int id = reservationStockee(dupont, {bleue}, QDate(2026, 7, 10), QDate(2026, 7, 12));
    brancherEcransReservation(cadre(), contexte);
    ASSERT_TRUE(cadre().OuvrirReservation(id));
    EXPECT_TRUE(bouton("BtnEditions")->isEnabled());

    QString page;
    QString pdf;
    quandModal<ApercuEtat>([&](ApercuEtat* apercu) {
        EXPECT_TRUE(apercu->isMaximized());
        page = apercu->textePage();
        apercu->findChild<QPushButton*>("BtnMail")->click();
        ASSERT_EQ(env.plateforme.piecesJointes.size(), 1);
        pdf = env.plateforme.piecesJointes.first();
        // The attachment exists while the mail client reads it.
        EXPECT_TRUE(pagesTexte(pdf).value(0).contains("Confirmation de réservation"));
        apercu->findChild<QPushButton*>("BtnImprimer")->click();
        apercu->accept();
    });
    entree(u"Contrat"_qs)->trigger();

    EXPECT_EQ(page, "Page 1 sur 1");
    ASSERT_EQ(env.plateforme.mails.size(), 1);
    EXPECT_TRUE(env.plateforme.mails.first().startsWith(u"Votre réservation|"_qs))
        << env.plateforme.mails.first().toStdString();
    EXPECT_EQ(QFileInfo(pdf).fileName(), "Contrat_Dupont_10072026.PDF");
    EXPECT_EQ(imprimante.travaux, QStringList{"Contrat"});
    EXPECT_EQ(dialecte::lireDate(valeur("SELECT DateEnvContrat FROM Reservation WHERE Identifiant = ?", {id})),
        env.horloge.aujourdhui());
    EXPECT_EQ(date("edDateEdition")->valeur(), env.horloge.aujourdhui());
    // Not kept (EnrPDF off): removed at the next start, once no mail client reads it.
    velorin.documents().supprimerPdfOublies();
    EXPECT_FALSE(QFileInfo::exists(pdf));

    // Straight to the printer, and the reservation sheet.
    cadre().findChild<QCheckBox*>("cbApercu")->setChecked(false);
    entree(u"Fiche Réservation"_qs)->trigger();
    EXPECT_EQ(imprimante.travaux, QStringList({"Contrat", "Fiche de réservation"}));
    // No printer: the user is told.
    imprimante.disponible = false;
    imprimante.messageIndisponible = u"Aucune imprimante n'est installée."_qs;
    entree(u"Contrat"_qs)->trigger();
    EXPECT_EQ(dernierMessage(), u"Aucune imprimante n'est installée."_qs);

    // A mail without address stops with the message.
    entree(u"Mail Relance"_qs)->trigger();
    EXPECT_EQ(dernierMessage(),
        u"L'adresse mail de votre hôte n'est pas renseignée. Vous ne pouvez pas lui envoyer "
        "de mail."_qs);
    EXPECT_EQ(env.plateforme.mails.size(), 1);
}

// A message as Python's mail parser reads it.
QJsonObject messageLu(const QString& fichier)
{
    QProcess python;
    python.start("/usr/bin/python3", {VELORIN_OUTILS_MAIL "/lire_message.py", fichier});
    python.waitForFinished(30000);
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

// Mail sent through the account: a contract mailed from the editor's preview reaches a real
// mail server over STARTTLS (a certificate made for the test, trusted once its fingerprint was
// shown, then pinned), with its PDF attached, the guest house's name beside its address and
// every accent of the text as the owner typed it. A server that cannot encrypt gets nothing.
TEST_F(EditeurDocuments, UnContratEnvoyeParLeCompteArriveAvecSonPdf)
{
    QTemporaryDir certificats;
    ASSERT_TRUE(ServeurSmtp::creerCertificat(certificats.path()));
    ServeurSmtp serveur({"--tls", certificats.filePath("cert.pem"), certificats.filePath("cle.pem"), "--utilisateur",
        "maison@glycines.example.org", "--motpasse", " mot de passe é "});
    ASSERT_GT(serveur.port(), 0);
    contact(0, "Arnaud", "Claire");
    sql("UPDATE Contact SET Societe = ?, Mail = ? WHERE TypeContact = 0",
        {u"Le Mas des Glycines"_qs, "maison@glycines.example.org"});
    sql("UPDATE Contact SET Mail = ? WHERE Identifiant = ?", {"jean.dupont@example.org", dupont});
    ASSERT_TRUE(commun.info().setConnexion(InfoIni::Connexion::Mail,
        {"maison@glycines.example.org", " mot de passe é ", "127.0.0.1", "", QString::number(serveur.port()), true}));
    ReglagesMessagerie reglages;
    reglages.envoiDirect = true;
    ASSERT_TRUE(commun.info().setMessagerie(reglages));

    const int id = reservationStockee(dupont, {bleue}, QDate(2026, 7, 10), QDate(2026, 7, 12));
    brancherEcransReservation(cadre(), contexte);
    ASSERT_TRUE(cadre().OuvrirReservation(id));
    const QString texte
        = u"Bonjour Jean,\n\nvoici votre contrat pour août — à très bientôt à Nyons !\nÉlodie & Claire"_qs;
    env.dialogues.changerBrouillon = [&](BrouillonMail& brouillon) { brouillon.corps = texte; };
    QString pdf;
    quandModal<ApercuEtat>([&](ApercuEtat* apercu) {
        apercu->findChild<QPushButton*>("BtnMail")->click();
        apercu->accept();
    });
    entree(u"Contrat"_qs)->trigger();

    // The compose box showed the guest's address, the subject and the attachment's name.
    ASSERT_EQ(env.dialogues.brouillons.size(), 1);
    EXPECT_EQ(env.dialogues.brouillons.first().a, "jean.dupont@example.org");
    EXPECT_EQ(env.dialogues.brouillons.first().objet, u"Votre réservation"_qs);
    EXPECT_EQ(env.dialogues.brouillons.first().pieceJointe, "Contrat_Dupont_10072026.PDF");
    EXPECT_FALSE(env.dialogues.brouillons.first().corps.isEmpty());
    // The certificate was shown with its fingerprint before anything left.
    ASSERT_EQ(env.dialogues.questions().size(), 1);
    EXPECT_TRUE(env.dialogues.questions().first().contains("Empreinte SHA-256"));
    EXPECT_FALSE(commun.info().connexion(InfoIni::Connexion::Mail).clePublique.isEmpty());
    EXPECT_EQ(dernierMessage(), u"Le mail est envoyé à jean.dupont@example.org."_qs);
    EXPECT_TRUE(env.plateforme.mails.isEmpty());

    ASSERT_EQ(serveur.messages(), 1);
    EXPECT_TRUE(serveur.enveloppe(1)["chiffre"].toBool());
    const QJsonObject lu = messageLu(serveur.fichier(1));
    EXPECT_EQ(lu["de"].toString(), u"Le Mas des Glycines <maison@glycines.example.org>"_qs);
    EXPECT_EQ(lu["a"].toArray().first().toString(), "jean.dupont@example.org");
    EXPECT_EQ(lu["corps"].toString().trimmed(), texte);
    const QJsonArray pieces = lu["pieces"].toArray();
    ASSERT_EQ(pieces.size(), 1);
    EXPECT_EQ(pieces.first()["nom"].toString(), "Contrat_Dupont_10072026.PDF");
    EXPECT_EQ(pieces.first()["type"].toString(), "application/pdf");
    EXPECT_GT(pieces.first()["taille"].toInt(), 1000);
    EXPECT_TRUE(lu["defauts"].toArray().isEmpty());

    // Trusted once: the next mail asks nothing.
    env.dialogues.vider();
    entree(u"Mail Relance"_qs)->trigger();
    EXPECT_TRUE(env.dialogues.questions().isEmpty());
    EXPECT_EQ(serveur.messages(), 2);

    // "Exiger une connexion chiffrée" and a server that cannot encrypt: refused, nothing sent.
    ServeurSmtp enClair({"--utilisateur", "maison@glycines.example.org", "--motpasse", " mot de passe é "});
    ASSERT_GT(enClair.port(), 0);
    ASSERT_TRUE(commun.info().setConnexion(InfoIni::Connexion::Mail,
        {"maison@glycines.example.org", " mot de passe é ", "127.0.0.1", "", QString::number(enClair.port()), true}));
    env.dialogues.vider();
    entree(u"Mail Relance"_qs)->trigger();
    EXPECT_TRUE(dernierMessage().startsWith(u"Le mail n'a pas pu être envoyé : le serveur ne propose pas de connexion "
                                            "chiffrée"_qs))
        << dernierMessage().toStdString();
    EXPECT_TRUE(dernierMessage().contains(u"« Exiger une connexion chiffrée »"_qs));
    EXPECT_EQ(enClair.messages(), 0);
    EXPECT_EQ(enClair.connexions(), 1);
}

} // namespace

#include "billing/TaxeSejour.h"
#include "reservations/screens/TFrmTaxeReservation.h"

#include <QCheckBox>
#include <QSpinBox>

namespace {

// The editor shows the stay's tourist tax beside its persons; its button opens the exemptions,
// whose tax follows as they change, and OK stores them.
TEST_F(EditeurDocuments, LaTaxeDeSejourSeVoitEtSeRegleDepuisLEditeur)
{
    TaxeSejour taxe(commun.base(), env.dialogues, 0);
    ASSERT_TRUE(taxe.enregistrerParam(
        {"Nyons", "Chambres d'hôtes", 3, {{QDate(2026, 1, 1), TarifTaxe::Regime::Fixe, 0.88, 0, 10, 0}}}));
    const int id = reservationStockee(dupont, {bleue}, QDate(2026, 7, 10), QDate(2026, 7, 12));
    sql("UPDATE Reservation SET NbPers = 3 WHERE Identifiant = ?", {id});
    brancherEcransReservation(cadre(), contexte);
    ASSERT_TRUE(cadre().OuvrirReservation(id));
    auto* libelle = cadre().findChild<QLabel*>("lbTaxe");
    // 3 persons × 3 nights × 0,968.
    EXPECT_EQ(libelle->text(), u"Taxe de séjour : 8,71 €"_qs);

    QString enDirect;
    quandModal<TFrmTaxeReservation>([&](TFrmTaxeReservation* dialogue) {
        dialogue->findChild<QSpinBox*>("spMotif1")->setValue(1);
        enDirect = dialogue->findChild<QLabel*>("lbMontant")->text();
        dialogue->btnOK()->click();
    });
    bouton("BtnTaxe")->click();
    EXPECT_TRUE(enDirect.startsWith(u"Taxe de séjour : 5,81 €"_qs)) << enDirect.toStdString();
    EXPECT_EQ(libelle->text(), u"Taxe de séjour : 5,81 €"_qs);
    EXPECT_EQ(compter("SELECT COUNT(*) FROM ExonerationTaxe WHERE IdReserv = ? AND Motif = 1 AND Nombre = 1", {id}), 1);

    quandModal<TFrmTaxeReservation>([&](TFrmTaxeReservation* dialogue) {
        dialogue->findChild<QCheckBox*>("cbPlateforme")->setChecked(true);
        dialogue->btnOK()->click();
    });
    bouton("BtnTaxe")->click();
    EXPECT_EQ(libelle->text(), u"Taxe de séjour : collectée par la plateforme (5,81 €)"_qs);
}

} // namespace
