/*
 * Checks address validation and message composition. The composed bytes are handed to a Python
 * script that reads them the way a mail client would. The script returns JSON with the header
 * names, the decoded subject, names and body, the longest line, the count of bare line feeds and
 * any parser defects. Each test is a table of cases run under SCOPED_TRACE.
 */
#include "mailassist/MessageMail.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace velorin;

namespace {

// The message as Python's mail parser reads it.
QJsonObject lu(const QByteArray& message)
{
    // The folder is removed when lu returns, after the script has finished reading the file.
    QTemporaryDir dossier;
    QFile fichier(dossier.filePath("message.eml"));
    // EXPECT rather than ASSERT, because lu returns a value.
    EXPECT_TRUE(fichier.open(QIODevice::WriteOnly));
    fichier.write(message);
    fichier.close();
    QProcess python;
    python.start("/usr/bin/python3", {VELORIN_OUTILS_MAIL "/lire_message.py", fichier.fileName()});
    EXPECT_TRUE(python.waitForFinished(30000));
    // On failure, the script's error output is shown with the expectation.
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

} // namespace

// Control characters, spaces, angle brackets, commas, a doubled @, a domain without a dot, a
// non-ASCII local part, a leading dot and the empty string all make an address invalid.
TEST(MessageMail, LesAdressesQuiPourraientOuvrirUneCommandeOuUnEnteteSontRefusees)
{
    struct Cas {
        QString adresse;
        bool valide;
    };
    const QList<Cas> cas{
        {"jean.dupont@example.fr", true},
        {"o'brien+resa@mail.example.co.uk", true},
        {"x@y.fr\r\nBcc: z@w.fr", false},
        {"x@y.fr\r\nRCPT TO:<z@w.fr>", false},
        {"x@y.fr\n", false},
        {"x@y.fr\t", false},
        {"jean dupont@example.fr", false},
        {"<x@y.fr>", false},
        {"x@y.fr,z@w.fr", false},
        {"x@@y.fr", false},
        {"jean.dupont", false},
        {"x@localhost", false},
        {u"zoé@example.fr"_qs, false},
        {"", false},
        {".x@y.fr", false},
    };
    // Each failure prints the address under test.
    for (const Cas& c : cas) EXPECT_EQ(adresseMailValide(c.adresse), c.valide) << c.adresse.toStdString();
}

// What the guest's mail client shows is what was typed: accents, signs, long lines, a
// subject and a name holding line breaks, and nothing more (no header of their making).
TEST(MessageMail, LeMessageSeLitTelQuIlAEteEcrit)
{
    QString longue;
    // 120 pairs of é and a digit make a 240-character line, longer than 78, so the encoder has to
    // wrap it.
    for (int i = 0; i < 120; ++i) longue += u"é"_qs + QString::number(i % 10);
    struct Cas {
        const char* nom;
        QString objet;
        QString nomDestinataire;
        QString corps;
        QString objetLu;
        QString nomLu;
        QString corpsLu;
    };
    // Reading back adds a final newline and turns CR LF into LF. A break in the subject becomes
    // two spaces and a break in the name one space, so no Bcc header appears.
    const QList<Cas> cas{
        {"simple", "Nouvelles de la maison", "Jean Dupont", "Bonjour,\nA bientot.", "Nouvelles de la maison",
            "Jean Dupont", "Bonjour,\nA bientot.\n"},
        {"accents et signes", u"Été 2027 : 10 % de remise & café ?"_qs, u"Zoé \"Bob\" <b>, O'Brien"_qs,
            u"Chère Zoé,\r\n= 100 € =\r\n.\r\nligne finie par espace \r\n"_qs, u"Été 2027 : 10 % de remise & café ?"_qs,
            u"Zoé \"Bob\" <b>, O'Brien"_qs, u"Chère Zoé,\n= 100 € =\n.\nligne finie par espace \n\n"_qs},
        {"sauts de ligne", u"Objet\r\nBcc: pirate@x.fr é"_qs, "Jean\r\nBcc: pirate@x.fr", "corps",
            u"Objet  Bcc: pirate@x.fr é"_qs, "Jean Bcc: pirate@x.fr", "corps\n"},
        {"longues lignes", longue, "", longue, longue, "", longue + "\n"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        MessageMail m;
        m.expediteur = "maison@example.fr";
        m.destinataire = "jean@example.fr";
        m.nomDestinataire = c.nomDestinataire;
        m.objet = c.objet;
        m.corps = c.corps;
        // A fixed time with a +3600 s offset, which must print as +0100.
        m.date = QDateTime(QDate(2026, 12, 13), QTime(10, 5, 37), QTimeZone(3600));
        m.identifiant = "20261213100537.1@example.fr";
        const QJsonObject r = lu(composerMessage(m));
        QStringList entetes;
        for (const auto& e : r["entetes"].toArray()) entetes << e.toString();
        // Exactly these eight headers, in this order; an injected header such as Bcc would add a
        // ninth.
        EXPECT_EQ(entetes,
            (QStringList{"Date", "Message-ID", "From", "To", "Subject", "MIME-Version", "Content-Type",
                "Content-Transfer-Encoding"}));
        EXPECT_EQ(r["objet"].toString(), c.objetLu);
        EXPECT_EQ(r["a"].toArray(), QJsonArray{"jean@example.fr"});
        EXPECT_EQ(r["noms"].toArray().at(0).toString(), c.nomLu);
        EXPECT_EQ(r["de"].toString(), "maison@example.fr");
        EXPECT_EQ(r["date"].toString(), "Sun, 13 Dec 2026 10:05:37 +0100");
        EXPECT_EQ(r["id"].toString(), "<20261213100537.1@example.fr>");
        EXPECT_EQ(r["corps"].toString(), c.corpsLu);
        // No encoded line is longer than 78 characters.
        EXPECT_LE(r["lignes_max"].toInt(), 78);
        // Counts line feeds not preceded by a carriage return.
        EXPECT_EQ(r["lf_seuls"].toInt(), 0) << "CR LF line ends only";
        EXPECT_TRUE(r["defauts"].toArray().isEmpty()) << QJsonDocument(r["defauts"].toArray()).toJson().toStdString();
    }
}
