#include "ServeurSmtp.h"
#include "base/Reglages.h"
#include "mailassist/EnvoiMailsHotes.h"
#include "mailassist/MessageMail.h"
#include "mailassist/TransportSmtp.h"
#include "reseau/Transfert.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace velorin;
using velorin::test::portFerme;
using velorin::test::ServeurSmtp;

namespace {

// A message as Python's mail parser reads it.
QJsonObject lu(const QString& fichier)
{
    // Output is parsed as JSON; if the script prints nothing, every field reads empty and the
    // expectations fail.
    QProcess python;
    python.start("/usr/bin/python3", {VELORIN_OUTILS_MAIL "/lire_message.py", fichier});
    python.waitForFinished(30000);
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

// User maison and the given password against the local server; a wrong password gives the refusal
// case.
ServeurDistant compte(int port, const QString& motPasse = "secret")
{
    ServeurDistant s = serveurSmtp({"maison", motPasse, "127.0.0.1", "", QString::number(port), false});
    s.delaiConnexionMs = 3000;
    s.delaiInactiviteMs = 3000;
    return s;
}

QList<DestinataireMail> hotes(int nombre)
{
    QList<DestinataireMail> liste;
    for (int i = 1; i <= nombre; ++i) liste.append({u"Hôte %1"_qs.arg(i), u"hote%1@exemple.fr"_qs.arg(i)});
    return liste;
}

// A fixed sending time with a one-hour offset.
const QDateTime maintenant(QDate(2026, 12, 13), QTime(10, 5, 37), QTimeZone(3600));

} // namespace

TEST(Smtp, ChaqueHoteRecoitSonMessageSeulEtExact)
{
    ServeurSmtp serveur({"--utilisateur", "maison", "--motpasse", "secret"});
    ASSERT_GT(serveur.port(), 0);
    TransportSmtp transport(compte(serveur.port()));
    const QString objet = u"Été 2027 : l'offre & \"nos\" chambres ?"_qs;
    // Backslash, percent, euro, shell-like text, markup and a 1200-character line, all of which
    // must come back exactly.
    const QString texte = u"Chère cliente,\n\nC:\\chemin, 100 % de €, $(ls) & <b>\n"_qs + QString(1200, 'x');
    const ResultatEnvoiMails r = envoyerMailsHotes(transport, "maison@exemple.fr", objet, texte, hotes(5), maintenant);
    EXPECT_EQ(r.envoyes, 5);
    EXPECT_TRUE(r.echecs.isEmpty()) << r.compteRendu().toStdString();
    EXPECT_EQ(r.compteRendu(), u"Le programme a envoyé 5 messages."_qs);
    ASSERT_EQ(serveur.messages(), 5);
    for (int n = 1; n <= 5; ++n) {
        SCOPED_TRACE(n);
        const QJsonObject env = serveur.enveloppe(n);
        EXPECT_EQ(env["a"].toArray(), QJsonArray{u"hote%1@exemple.fr"_qs.arg(n)}) << "the guest its only recipient";
        EXPECT_EQ(env["de"].toString(), "maison@exemple.fr");
        const QJsonObject m = lu(serveur.fichier(n));
        EXPECT_EQ(m["objet"].toString(), objet);
        // The parser reads the body back with one final newline added.
        EXPECT_EQ(m["corps"].toString(), texte + "\n");
        EXPECT_EQ(m["noms"].toArray().at(0).toString(), u"Hôte %1"_qs.arg(n));
        EXPECT_FALSE(m["date"].toString().isEmpty());
        EXPECT_FALSE(m["id"].toString().isEmpty());
        // 998 characters is the line limit of the internet mail format.
        EXPECT_LE(m["lignes_max"].toInt(), 998);
    }
    // All five messages share one connection.
    EXPECT_EQ(serveur.connexions(), 1);
}

// Five hundred guests go through one connection; the time is the figure of the sending.
TEST(Smtp, CinqCentsHotesPassentParUneSeuleConnexion)
{
    ServeurSmtp serveur({"--utilisateur", "maison", "--motpasse", "secret"});
    ASSERT_GT(serveur.port(), 0);
    TransportSmtp transport(compte(serveur.port()));
    QElapsedTimer chrono;
    chrono.start();
    const ResultatEnvoiMails r = envoyerMailsHotes(
        transport, "maison@exemple.fr", "Nouvelles", "Bonjour,\nA bientot.", hotes(500), maintenant);
    // Prints the time only; no limit is checked.
    std::printf("500 messages en %lld ms\n", static_cast<long long>(chrono.elapsed()));
    EXPECT_EQ(r.envoyes, 500);
    EXPECT_EQ(serveur.messages(), 500);
    EXPECT_EQ(serveur.connexions(), 1);
}

// Addresses, names and subjects carrying line breaks or a second recipient: the server sees
// no extra command, header or recipient.
TEST(Smtp, RienNePasseEnCommandeOuEnEnteteDeTrop)
{
    ServeurSmtp serveur({"--utilisateur", "maison", "--motpasse", "secret"});
    ASSERT_GT(serveur.port(), 0);
    TransportSmtp transport(compte(serveur.port()));
    // The two addresses holding CR LF are refused; the name holding CR LF is sent with its break
    // neutralised.
    const QList<DestinataireMail> liste{
        {"Bcc", "x@y.fr\r\nBcc: z@w.fr"},
        {"Rcpt", "x@y.fr\r\nRCPT TO:<z@w.fr>"},
        {"Jean\r\nBcc: z@w.fr", "jean@exemple.fr"},
    };
    const ResultatEnvoiMails r
        = envoyerMailsHotes(transport, "maison@exemple.fr", u"Objet\r\nBcc: z@w.fr é"_qs, "texte", liste, maintenant);
    EXPECT_EQ(r.envoyes, 1);
    ASSERT_EQ(r.echecs.size(), 2);
    // Failures are listed in guest order.
    EXPECT_EQ(r.echecs.at(0).destinataire.nom, "Bcc");
    EXPECT_EQ(r.echecs.at(1).destinataire.nom, "Rcpt");
    ASSERT_EQ(serveur.messages(), 1);
    EXPECT_EQ(serveur.enveloppe(1)["a"].toArray(), QJsonArray{"jean@exemple.fr"});
    const QJsonObject m = lu(serveur.fichier(1));
    QStringList entetes;
    for (const auto& e : m["entetes"].toArray()) entetes << e.toString();
    EXPECT_FALSE(entetes.contains("Bcc", Qt::CaseInsensitive)) << entetes.join(", ").toStdString();
    EXPECT_EQ(m["a"].toArray(), QJsonArray{"jean@exemple.fr"});
    // CR LF in the subject is read back as two spaces.
    EXPECT_EQ(m["objet"].toString(), u"Objet  Bcc: z@w.fr é"_qs);
}

TEST(Smtp, LesEchecsDisentQuiNAPasRecuEtPourquoi)
{
    // The server refuses one of five: four sent, that guest named, the sending went on.
    {
        // --refuser makes the server reject hote3 at the recipient step.
        ServeurSmtp serveur({"--utilisateur", "maison", "--motpasse", "secret", "--refuser", "hote3@exemple.fr"});
        ASSERT_GT(serveur.port(), 0);
        TransportSmtp transport(compte(serveur.port()));
        const ResultatEnvoiMails r
            = envoyerMailsHotes(transport, "maison@exemple.fr", "Objet", "texte", hotes(5), maintenant);
        EXPECT_EQ(r.envoyes, 4);
        ASSERT_EQ(r.echecs.size(), 1);
        EXPECT_EQ(r.echecs.first().destinataire.adresse, "hote3@exemple.fr");
        // startsWith, because text from the server may follow the reason.
        EXPECT_TRUE(r.echecs.first().raison.startsWith(u"le serveur a refusé le destinataire"_qs))
            << r.echecs.first().raison.toStdString();
        EXPECT_EQ(serveur.messages(), 4);
        EXPECT_TRUE(r.compteRendu().startsWith(u"Le programme a envoyé 4 messages.\n\nCet hôte n'a pas reçu le "
                                               "message :\n- Hôte 3 (hote3@exemple.fr) : Erreur pendant l'envoi des "
                                               "mails : le serveur a refusé le destinataire"_qs))
            << r.compteRendu().toStdString();
    }
    struct Cas {
        const char* nom;
        QString debutRaison;
    };
    // A closed port, a wrong password, a server that never answers: nothing counted, the
    // reason within the time-out.
    ServeurSmtp bon({"--utilisateur", "maison", "--motpasse", "secret"});
    // --muet starts a server that never answers, which tests the inactivity time-out.
    ServeurSmtp muet({"--muet"});
    ASSERT_GT(bon.port(), 0);
    ASSERT_GT(muet.port(), 0);
    const QList<std::tuple<const char*, ServeurDistant, QString>> cas{
        {"port fermé", compte(portFerme()), u"le serveur est injoignable"_qs},
        {"mauvais mot de passe", compte(bon.port(), "faux"),
            u"le nom d'utilisateur ou le mot de passe a été refusé"_qs},
        {"serveur muet", compte(muet.port()), u"le serveur n'a pas répondu dans le délai"_qs},
    };
    for (const auto& [nom, serveur, raison] : cas) {
        SCOPED_TRACE(nom);
        TransportSmtp transport(serveur);
        QElapsedTimer chrono;
        chrono.start();
        const ResultatEnvoiMails r
            = envoyerMailsHotes(transport, "maison@exemple.fr", "Objet", "texte", hotes(3), maintenant);
        EXPECT_LT(chrono.elapsed(), 15000);
        EXPECT_EQ(r.envoyes, 0);
        // arrete marks that sending stopped: all three guests are failures, each with the same
        // leading reason.
        EXPECT_TRUE(r.arrete);
        ASSERT_EQ(r.echecs.size(), 3);
        EXPECT_TRUE(r.echecs.first().raison.startsWith(raison)) << r.echecs.first().raison.toStdString();
        EXPECT_TRUE(r.compteRendu().startsWith(u"Le programme n'a envoyé aucun message.\n\nCes 3 hôtes n'ont pas reçu "
                                               "le message :\n- Hôte 1 (hote1@exemple.fr) : Erreur pendant l'envoi "
                                               "des mails : "_qs
            + raison))
            << r.compteRendu().toStdString();
    }
    // With the wrong password, nothing was delivered.
    EXPECT_EQ(bon.messages(), 0);
}

// A line break in the sender or a recipient would be a command of its own for the server (a
// copy to a third address through the owner's account): refused before any connection. The
// guest house's name stands beside its address.
TEST(Smtp, AdressesSansSautDeLigneEtNomDeLaMaison)
{
    ServeurSmtp serveur({"--utilisateur", "maison", "--motpasse", "secret"});
    ASSERT_GT(serveur.port(), 0);
    {
        TransportSmtp transport(compte(serveur.port()));
        // An extra RCPT through CR LF, a trailing LF, a sender without @, and an empty sender are
        // each refused for all three guests.
        for (const QString& expediteur : {u"maison@exemple.fr\r\nRCPT TO:<espion@exemple.net>"_qs,
                 u"maison@exemple.fr\n"_qs, u"maison"_qs, QString()}) {
            const ResultatEnvoiMails r
                = envoyerMailsHotes(transport, expediteur, "Objet", "texte", hotes(3), maintenant);
            EXPECT_EQ(r.envoyes, 0);
            EXPECT_TRUE(r.arrete);
            ASSERT_EQ(r.echecs.size(), 3);
            EXPECT_TRUE(r.echecs.first().raison.startsWith(u"l'adresse d'expédition"_qs))
                << r.echecs.first().raison.toStdString();
        }
        // At the client level, a bad recipient sets destinataireRefuse and a bad sender does not.
        ClientSmtp client(compte(serveur.port()));
        EXPECT_FALSE(client.envoyer("maison@exemple.fr", "a@exemple.fr\r\nRCPT TO:<espion@exemple.net>", "x"));
        EXPECT_TRUE(client.destinataireRefuse());
        EXPECT_FALSE(client.envoyer("maison@exemple.fr\r\nRCPT TO:<espion@exemple.net>", "a@exemple.fr", "x"));
        EXPECT_FALSE(client.destinataireRefuse());
    }
    // Every refusal above happened before connecting.
    EXPECT_EQ(serveur.connexions(), 0) << "nothing reached the server";

    TransportSmtp transport(compte(serveur.port()));
    QList<DestinataireMail> liste = hotes(2);
    // The intruder sits between guests 1 and 2; only it fails, and sending goes on to guest 2.
    liste.insert(1, {u"Intrus"_qs, u"hote@exemple.fr\r\nRCPT TO:<espion@exemple.net>"_qs});
    const ResultatEnvoiMails r = envoyerMailsHotes(
        transport, "maison@exemple.fr", "Objet", "texte", liste, maintenant, {}, u"Le Mas des Glycines — Nyons"_qs);
    EXPECT_EQ(r.envoyes, 2);
    ASSERT_EQ(r.echecs.size(), 1);
    ASSERT_EQ(serveur.messages(), 2);
    for (int n = 1; n <= 2; ++n) {
        EXPECT_EQ(serveur.enveloppe(n)["a"].toArray().size(), 1);
        const QJsonObject m = lu(serveur.fichier(n));
        EXPECT_EQ(m["de"].toString(), u"Le Mas des Glycines — Nyons <maison@exemple.fr>"_qs);
        EXPECT_TRUE(m["defauts"].toArray().isEmpty()) << QJsonDocument(m["defauts"].toArray()).toJson().toStdString();
    }
}

// "Exiger une connexion chiffrée" against a server that cannot encrypt: refused before the
// password or a mail leaves, with a message that names the choice.
TEST(Smtp, ChiffrementExigeRefuseUnServeurEnClair)
{
    ServeurSmtp serveur({"--utilisateur", "maison", "--motpasse", "secret"});
    ASSERT_GT(serveur.port(), 0);
    ServeurDistant s = compte(serveur.port());
    // Encryption is required against a server that offers none.
    s.chiffrementExige = true;
    TransportSmtp transport(s);
    const ResultatEnvoiMails r
        = envoyerMailsHotes(transport, "maison@exemple.fr", "Objet", "texte", hotes(3), maintenant);
    EXPECT_EQ(r.envoyes, 0);
    EXPECT_TRUE(r.arrete);
    ASSERT_EQ(r.echecs.size(), 3);
    EXPECT_TRUE(r.echecs.first().raison.startsWith(u"le serveur ne propose pas de connexion chiffrée"_qs))
        << r.echecs.first().raison.toStdString();
    EXPECT_TRUE(r.echecs.first().raison.contains(u"« Exiger une connexion chiffrée »"_qs));
    // Neither the password nor any mail left.
    EXPECT_EQ(serveur.messages(), 0);
}

namespace {

QByteArray sortieDe(const QString& commande)
{
    QProcess sh;
    sh.start("/bin/sh", {"-c", commande});
    sh.waitForFinished(30000);
    return sh.readAllStandardOutput().trimmed();
}

} // namespace

// A document goes as an attachment: its name with accents and a quote, every octet, the copy,
// and the text before it, as a mail program reads them.
TEST(Smtp, LaPieceJointeArriveEntiereAvecSonNom)
{
    QByteArray pdf = "%PDF-1.4\n";
    // 70000 bytes after the header. Since 7 and 256 share no factor, each run of 256 values of i
    // covers every byte value.
    for (int i = 0; i < 70000; ++i) pdf += char(i * 7 % 256);
    MessageMail m;
    m.expediteur = "maison@exemple.fr";
    m.nomExpediteur = u"Le Mas des Glycines"_qs;
    m.destinataire = "elodie@exemple.fr";
    m.copie = "agence@exemple.fr";
    m.objet = u"Votre réservation d'août"_qs;
    m.corps = u"Bonjour Élodie,\nci-joint votre contrat — à bientôt !"_qs;
    m.date = maintenant;
    m.identifiant = "1@exemple.fr";
    // Accents and an apostrophe in the file name.
    m.pieces.append({u"Contrat_Lefèvre d'Août.PDF"_qs, "application/pdf", pdf});
    // A name longer than a header line, so it must be folded and still read back whole.
    const QString longNom = u"Facture_Marie-Hélène Dupont-Lefèvre de la Tour d'Auvergne_15082026_séjour été.PDF"_qs;
    m.pieces.append({longNom, "application/pdf", pdf.left(1000)});
    QTemporaryDir dossier;
    QFile f(dossier.filePath("m.eml"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(composerMessage(m));
    f.close();

    const QJsonObject l = lu(f.fileName());
    EXPECT_EQ(l["corps"].toString().trimmed(), m.corps);
    EXPECT_EQ(l["copie"].toArray().first().toString(), "agence@exemple.fr");
    EXPECT_EQ(l["objet"].toString(), m.objet);
    const QJsonArray pieces = l["pieces"].toArray();
    ASSERT_EQ(pieces.size(), 2);
    EXPECT_EQ(pieces.first()["nom"].toString(), u"Contrat_Lefèvre d'Août.PDF"_qs);
    EXPECT_EQ(pieces.last()["nom"].toString(), longNom);
    EXPECT_EQ(pieces.last()["taille"].toInt(), 1000);
    EXPECT_EQ(pieces.first()["type"].toString(), "application/pdf");
    // A matching SHA-256 shows that every byte of the attachment survived.
    EXPECT_EQ(pieces.first()["sha256"].toString(),
        QString::fromLatin1(QCryptographicHash::hash(pdf, QCryptographicHash::Sha256).toHex()));
    EXPECT_LE(l["lignes_max"].toInt(), 78);
    EXPECT_TRUE(l["defauts"].toArray().isEmpty()) << QJsonDocument(l["defauts"].toArray()).toJson().toStdString();
}

// A certificate the system does not trust: its fingerprint and public key read as openssl reads
// them; the key, once trusted, lets the mail through encrypted; another key is refused, and
// nothing leaves before the certificate is settled.
TEST(Smtp, UnCertificatNonReconnuSeLitPuisSEpingle)
{
    QTemporaryDir dossier;
    // Writes cert.pem and cle.pem into the folder; the rest of the test needs them.
    ASSERT_TRUE(ServeurSmtp::creerCertificat(dossier.path()));
    const QString cert = dossier.filePath("cert.pem");
    QFile fichier(cert);
    ASSERT_TRUE(fichier.open(QIODevice::ReadOnly));
    const std::optional<CertificatServeur> lu = lireCertificat(fichier.readAll());
    ASSERT_TRUE(lu);
    // The fingerprint must equal the one the openssl command line prints.
    EXPECT_EQ(u"sha256 Fingerprint="_qs + lu->empreinte,
        QString::fromLatin1(sortieDe("openssl x509 -noout -fingerprint -sha256 -in " + cert)));
    // The key is "sha256//" followed by base64 of the SHA-256 of the DER public key, computed here
    // with openssl.
    EXPECT_EQ(lu->clePublique,
        u"sha256//"_qs
            + QString::fromLatin1(sortieDe("openssl x509 -pubkey -noout -in " + cert
                + " | openssl pkey -pubin -outform der | openssl dgst -sha256 -binary | base64")));
    // Empty input, a too-short body and a truncated structure all give no certificate.
    for (const QByteArray& illisible :
        {QByteArray(), QByteArray("-----BEGIN CERTIFICATE-----\nAAAA\n-----END CERTIFICATE-----"),
            QByteArray("\x30\x82\xff\xff", 4)})
        EXPECT_FALSE(lireCertificat(illisible));

    // --tls serves with the new certificate and key.
    ServeurSmtp serveur(
        {"--tls", cert, dossier.filePath("cle.pem"), "--utilisateur", "maison", "--motpasse", "secret"});
    ASSERT_GT(serveur.port(), 0);
    ServeurDistant s = compte(serveur.port());
    s.chiffrementExige = true;
    {
        // No pinned key, and a certificate the system does not trust: refused with
        // CertificatNonReconnu, and nothing sent.
        ClientSmtp client(s);
        EXPECT_FALSE(client.envoyer("maison@exemple.fr", "hote1@exemple.fr", "Subject: x\r\n\r\nx\r\n"));
        EXPECT_EQ(client.erreur().genre, GenreErreurTransfert::CertificatNonReconnu)
            << client.erreur().message().toStdString();
    }
    // The certificate the server presents is fetched and matches the one in the file.
    const std::optional<CertificatServeur> montre = certificatDuServeur("smtp://127.0.0.1", s);
    ASSERT_TRUE(montre);
    EXPECT_EQ(montre->empreinte, lu->empreinte);
    EXPECT_EQ(montre->clePublique, lu->clePublique);
    EXPECT_EQ(serveur.messages(), 0);

    // A pin made of 32 'x' bytes matches no key, so the connection is refused again.
    s.clePublique = u"sha256//"_qs + QString::fromLatin1(QByteArray(32, 'x').toBase64());
    {
        ClientSmtp client(s);
        EXPECT_FALSE(client.envoyer("maison@exemple.fr", "hote1@exemple.fr", "Subject: x\r\n\r\nx\r\n"));
        EXPECT_EQ(client.erreur().genre, GenreErreurTransfert::CertificatNonReconnu);
    }
    EXPECT_EQ(serveur.messages(), 0);
    // With the matching key pinned, the mail goes through and the envelope shows it was encrypted.
    s.clePublique = lu->clePublique;
    ClientSmtp client(s);
    EXPECT_TRUE(client.envoyer("maison@exemple.fr", "hote1@exemple.fr", "Subject: x\r\n\r\nx\r\n"))
        << client.erreur().message().toStdString();
    ASSERT_EQ(serveur.messages(), 1);
    EXPECT_TRUE(serveur.enveloppe(1)["chiffre"].toBool());
}
