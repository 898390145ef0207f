/*
 * Tests how printing or previewing a contract, and the reservation editor's mails, reach one of
 * three routes: a separate assistant program fed a hand-off file, the desktop's mail program, or a
 * direct send through a configured account to a local SMTP server. The fixture routes every
 * preview and print into SortieEnregistreuse, whose ordered log the tests compare whole.
 * env.plateforme records the programs it executes and the mails it passes on, and env.dialogues
 * records the messages shown. Shell scripts written beside the program act as the assistant, and
 * Python reads what they receive. The last test drives PlateformeSysteme's mail call with MAILER
 * pointing at a recording script and decodes the mailto address that script received.
 */
#include "../mailassist/ServeurSmtp.h"
#include "DocumentsTest.h"

#include "base/Plateforme.h"
#include "base/Reglages.h"
#include "base/Windows1252.h"
#include "mailassist/GestionMessagerie.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

using namespace velorin;
using namespace velorin::test;

namespace {

// Records what reaches the screen or the printer.
struct SortieEnregistreuse : SortieDocuments {
    // Logs the preview. When cliquerMail is set it acts out the mail button: if the document
    // carries a remettre callback (the assistant route) it calls it with the PDF path and logs the
    // returned number, otherwise it logs the desktop route. It then logs the closing, so tests can
    // see that the mail left before the preview closed.
    void apercu(const DocumentPret& document) override
    {
        envois << "apercu " + document.titre;
        // "Envoyer par mail" clicked in the preview.
        if (cliquerMail) {
            envois << (document.mail.remettre
                    ? u"assistant "_qs + QString::number(document.mail.remettre(document.mail.fichierPdf))
                    : u"logiciel de messagerie"_qs);
            envois << u"apercu fermé"_qs;
        }
    }
    // False by default, so a preview only logs its title.
    bool cliquerMail = false;
    // Always reports success, so the printing path goes on as if the page went out.
    bool imprimer(const DocumentPret& document) override
    {
        envois << "imprimer " + document.titre;
        return true;
    }
    // One ordered log shared by apercu, imprimer and some pendantExecution hooks; tests compare
    // exact sequences, so the order of appends matters.
    QStringList envois;
};

// Runs an inline script as python3 -c, with the extra arguments as sys.argv[1...]. After a 30 s
// timeout or a non-zero exit it adds a non-fatal failure with stderr and returns an empty string,
// so the caller's JSON parse yields an empty object and its field checks fail instead of crashing.
QString python(const QString& script, const QStringList& arguments)
{
    QProcess p;
    p.start("/usr/bin/python3", QStringList{"-c", script} + arguments);
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        ADD_FAILURE() << p.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Adds the owner's execute bit to the existing permissions, so a shell script just written can be
// started.
void rendreExecutable(const QString& chemin)
{
    QFile::setPermissions(chemin, QFile::permissions(chemin) | QFileDevice::ExeOwner | QFileDevice::ExeUser);
}

class MailsDocuments : public DocumentsTest {
protected:
    // Gives the output sink before any test runs. The FR contract text holds a field, a "%" and
    // brackets, to check that substitution leaves every other character literal.
    MailsDocuments()
    {
        documents().definirSortie(&sortie);
        ecrireTexteLangue("FR", "TexteMailContrat.TXT", "Bonjour <#PRENOM#>,\nvotre contrat = 100 % [joint]");
    }
    // Replaces the whole messaging setting; only the last flag varies, and the other fields stay
    // empty or false.
    void assistant(bool actif) { commun.info().setMessagerie({QString(), false, false, actif}); }

    // Its address is handed to documents() in the constructor, so it must live as long as the
    // fixture.
    SortieEnregistreuse sortie;
};

// Assistant mode: the PDF and FicMail.Ini exist when the stand-in assistant starts, which reads
// the hand-off with Python's configparser and opens the PDF; the PDF not kept goes afterwards.
TEST_F(MailsDocuments, LAssistantTrouveLeFichierDEchangeEtLePdf)
{
    assistant(true);
    const QString missivo = env.programme() + nomExecutableMissivo();
    // The script changes to its own folder so the relative Donnees/FicMail.Ini path resolves.
    // interpolation=None keeps "%" from breaking the parse, optionxform=str keeps key case, and
    // the Corps keys are sorted by the number after their five-letter prefix, so Ligne10 comes
    // after Ligne2 rather than before it.
    ecrireFichier(missivo,
        "#!/bin/sh\ncd \"$(dirname \"$0\")\"\n/usr/bin/python3 - > missivo.txt <<'PY'\n"
        "import configparser, os\n"
        "c = configparser.ConfigParser(interpolation=None)\n"
        "c.optionxform = str\n"
        "c.read('Donnees/FicMail.Ini', encoding='utf-8')\n"
        "m = c['Mail']\n"
        "print(m['Destinataire']); print(m['Objet']); print(os.path.basename(m['Fichier']))\n"
        "print(open(m['Fichier'], 'rb').read(5) == b'%PDF-')\n"
        "print('|'.join(c['Corps'][k] for k in sorted(c['Corps'], key=lambda k: int(k[5:]))))\n"
        "PY\n");
    rendreExecutable(missivo);
    // The hook runs the script synchronously during the execution, so it reads the hand-off and
    // the PDF before either is cleaned up; a non-zero exit code fails the test.
    env.plateforme.pendantExecution = [](const QString& programme) { EXPECT_EQ(QProcess::execute(programme, {}), 0); };

    documents().ImprimerContrat(sejour, false);
    EXPECT_EQ(sortie.envois, QStringList{"imprimer Contrat"});
    EXPECT_EQ(env.plateforme.executes, QStringList{missivo});
    // The language text's newline split the body into two numbered lines, joined back here with
    // "|", and True confirms the file opened by the assistant starts with the PDF magic bytes.
    EXPECT_EQ(QString::fromUtf8(lireFichier(env.programme() + "missivo.txt")),
        u"anne.morel@example.org\nVotre réservation\nContrat_Morel_01072024.PDF\nTrue\n"
        "Bonjour Anne,|votre contrat = 100 % [joint]\n"_qs);
    const QString pdf = documents().pdfContrat("Morel", QDate(2024, 7, 1));
    // EnrPDF is unset, so the PDF is removed once handed off.
    EXPECT_FALSE(QFileInfo::exists(pdf));

    // Kept when the options say so.
    sql("UPDATE options SET EnrPDF = 1");
    // The true argument shows a preview instead of printing, as the log's last entry shows.
    documents().ImprimerContrat(sejour, true);
    EXPECT_TRUE(QFileInfo::exists(pdf));
    EXPECT_EQ(sortie.envois.last(), "apercu Contrat");

    // Without assistant nothing is handed off, and the invoice never is.
    assistant(false);
    documents().ImprimerContrat(sejour, false);
    // Still two executions, both from the assistant-mode calls above; this call adds none.
    EXPECT_EQ(env.plateforme.executes.size(), 2);
    EXPECT_TRUE(env.dialogues.textes().isEmpty()) << env.dialogues.textes().join("\n").toStdString();
}

// "Envoyer par mail" in a preview with the assistant chosen: the assistant starts at once, with
// the document, and not a second time when the preview closes.
TEST_F(MailsDocuments, LAssistantPartDepuisLApercu)
{
    assistant(true);
    const QString missivo = env.programme() + nomExecutableMissivo();
    ecrireFichier(missivo, "#!/bin/sh\n");
    rendreExecutable(missivo);
    // Logging the run into the same list as the preview events shows where it falls in the
    // sequence.
    env.plateforme.pendantExecution = [&](const QString&) { sortie.envois << u"missivo"_qs; };
    sortie.cliquerMail = true;
    documents().ImprimerContrat(sejour, true);
    // The program runs inside remettre, before it returns the 1 that apercu logs, and before the
    // preview closes.
    EXPECT_EQ(sortie.envois, (QStringList{u"apercu Contrat"_qs, u"missivo"_qs, u"assistant 1"_qs, u"apercu fermé"_qs}));
    EXPECT_EQ(env.plateforme.executes, QStringList{missivo});
    EXPECT_TRUE(env.plateforme.mails.isEmpty()) << "never the desktop's mail program";
    EXPECT_TRUE(env.dialogues.textes().isEmpty()) << env.dialogues.textes().join("\n").toStdString();

    // The desktop's mail program chosen: the preview mails through it.
    assistant(false);
    sortie.envois.clear();
    documents().ImprimerContrat(sejour, true);
    EXPECT_EQ(sortie.envois, (QStringList{u"apercu Contrat"_qs, u"logiciel de messagerie"_qs, u"apercu fermé"_qs}));
    // The execution list was not cleared, so the 1 is the earlier assistant run; the desktop route
    // added none.
    EXPECT_EQ(env.plateforme.executes.size(), 1);
}

// A hand-off file that cannot be written: a French message, no assistant, no mail.
TEST_F(MailsDocuments, UnFichierDEchangeImpossibleAEcrireArreteTout)
{
    assistant(true);
    ecrireFichier(env.programme() + nomExecutableMissivo(), "#!/bin/sh\n");
    rendreExecutable(env.programme() + nomExecutableMissivo());
    // A directory with the hand-off file's name makes opening it for writing fail.
    ASSERT_TRUE(QDir(env.donnees()).mkdir("FicMail.Ini"));

    documents().ImprimerContrat(sejour, false);
    EXPECT_TRUE(env.plateforme.executes.isEmpty());
    ASSERT_EQ(env.dialogues.textes().size(), 1);
    EXPECT_TRUE(env.dialogues.textes().first().contains("n'a pas pu être écrit"))
        << env.dialogues.textes().first().toStdString();
    // Even on failure the PDF is not left behind.
    EXPECT_FALSE(QFileInfo::exists(documents().pdfContrat("Morel", QDate(2024, 7, 1))));

    // A mail from the editor hits the same unwritable file, gets refused and shows a second
    // message.
    EXPECT_FALSE(documents().EnvoyerMail(sejour, Documents::Mail::Relance, "FR", {}));
    EXPECT_TRUE(env.plateforme.mails.isEmpty());
    EXPECT_EQ(env.dialogues.textes().size(), 2);
}

// The mails of the reservation editor: the language's text with its fields replaced, the
// hand-off written, then the system's mail with the copy address.
TEST_F(MailsDocuments, LesQuatreMails)
{
    ecrireTexteLangue("EN", "TexteMailRelance.TXT", "Dear <#PRENOM#>, see you on <#DATEARR#>.");
    // Stored in Windows-1252 so the check below proves "ç" is decoded back into the body.
    ecrireTexteLangue("FR", "TexteMailAR.TXT", versWindows1252(u"Bien reçu, <#NOM#>."_qs));
    ecrireTexteLangue("FR", "TexteMailMerci.TXT", "Merci !");
    struct Cas {
        Documents::Mail mail;
        const char* langue;
        const char* corps;
    };
    // An empty corps means an empty body: a free mail, or an FR reminder with no text file. The
    // AccuseReception case gets the FR text with an empty language, and the lowercase "fr" case
    // still finds the FR file.
    const Cas cas[] = {{Documents::Mail::Libre, "", ""},
        {Documents::Mail::Relance, "EN", "Dear Anne, see you on 01/07/2024."}, {Documents::Mail::Relance, "FR", ""},
        {Documents::Mail::AccuseReception, "", "Bien reçu, Morel."}, {Documents::Mail::Remerciement, "fr", "Merci !"}};
    for (const Cas& c : cas) {
        ASSERT_TRUE(documents().EnvoyerMail(sejour, c.mail, c.langue, "agence@example.org")) << c.corps;
        // Entries read subject|recipient|copy|attachment, here with no attachment.
        EXPECT_EQ(env.plateforme.mails.last(), "Votre réservation|anne.morel@example.org|agence@example.org|");
        EXPECT_EQ(env.plateforme.corpsMails.last(), QString::fromUtf8(c.corps));
        FichierIni ini(env.donnees() + "/FicMail.Ini");
        EXPECT_EQ(ini.lireTexte("Mail", "Destinataire"), "anne.morel@example.org");
        // The hand-off file is written even without the assistant, with the body in Ligne0.
        EXPECT_EQ(ini.lireTexte("Corps", "Ligne0"), QString::fromUtf8(c.corps));
    }
    // A copy address the mail client would refuse, then a guest without address.
    EXPECT_FALSE(documents().EnvoyerMail(sejour, Documents::Mail::Libre, "FR", "agence"));
    EXPECT_TRUE(env.dialogues.textes().last().contains("@"));
    sql("UPDATE Contact SET Mail = '' WHERE Identifiant = ?", {morel});
    EXPECT_FALSE(documents().EnvoyerMail(sejour, Documents::Mail::Libre, "FR", {}));
    EXPECT_EQ(env.dialogues.textes().last(),
        u"L'adresse mail de votre hôte n'est pas renseignée. Vous ne pouvez pas "
        "lui envoyer de mail."_qs);
    // Five: one per case in the table; the two refusals passed nothing to the system.
    EXPECT_EQ(env.plateforme.mails.size(), 5);
}

// The four mails in each mode: sent, or a French message that says why not; never silent.
TEST_F(MailsDocuments, ChaqueMailFaitCeQuIlDitOuDitPourquoi)
{
    const Documents::Mail mails[] = {Documents::Mail::Libre, Documents::Mail::Relance, Documents::Mail::AccuseReception,
        Documents::Mail::Remerciement};
    // Aucun leaves direct sending off; the other three turn it on with a reachable server, a
    // closed port or an empty host.
    enum class Compte { Aucun, Joignable, Injoignable, NonParametre };
    struct Mode {
        const char* nom;
        bool assistant;
        Compte compte;
        bool missivo; // the assistant's program beside Velorin
        bool programme; // the desktop's mail program answers
        bool envoye;
        const char* message;
    };
    const Mode modes[] = {
        {"logiciel de messagerie", false, Compte::Aucun, false, true, true, nullptr},
        {"aucun logiciel de messagerie", false, Compte::Aucun, false, false, false,
            "Le logiciel de messagerie de votre ordinateur"},
        {"assistant", true, Compte::Aucun, true, true, true, nullptr},
        {"assistant absent", true, Compte::Aucun, false, true, false,
            "L'assistant de messagerie Missivo n'a pas pu être lancé"},
        {"compte", false, Compte::Joignable, false, false, true, "Le mail est envoyé à anne.morel@example.org."},
        {"compte injoignable", false, Compte::Injoignable, false, true, false,
            "Le mail n'a pas pu être envoyé : le serveur est injoignable"},
        {"compte non paramétré", false, Compte::NonParametre, false, true, false,
            "Le compte de messagerie n'est pas paramétré"},
    };
    // A positive port means the local server is listening.
    ServeurSmtp serveur;
    ASSERT_GT(serveur.port(), 0);
    int recus = 0;
    for (const Mode& m : modes) {
        ReglagesMessagerie reglages;
        reglages.assistant = m.assistant;
        reglages.envoiDirect = m.compte != Compte::Aucun;
        commun.info().setMessagerie(reglages);
        // portFerme() supplies a port for the unreachable case, where connecting fails.
        const QString port = QString::number(m.compte == Compte::Injoignable ? portFerme() : serveur.port());
        commun.info().setConnexion(InfoIni::Connexion::Mail,
            {"maison@example.org", {}, m.compte == Compte::NonParametre ? QString() : u"127.0.0.1"_qs, {}, port,
                false});
        // Removed in every mode, so the modes without the program really lack it.
        QFile::remove(env.programme() + nomExecutableMissivo());
        if (m.missivo) {
            ecrireFichier(env.programme() + nomExecutableMissivo(), "#!/bin/sh\n");
            rendreExecutable(env.programme() + nomExecutableMissivo());
        }
        // Sets what the desktop mail call returns, so false acts out a computer with no mail
        // program.
        env.plateforme.resultatMail = m.programme;
        for (const Documents::Mail mail : mails) {
            SCOPED_TRACE(std::string(m.nom) + " " + std::to_string(static_cast<int>(mail)));
            // Cleared before each mail, so the counts below belong to this call alone.
            env.dialogues.vider();
            env.dialogues.brouillons.clear();
            env.plateforme.executes.clear();
            env.plateforme.mails.clear();
            EXPECT_EQ(documents().EnvoyerMail(sejour, mail, "FR", {}), m.envoye);
            // A successful send without an account is silent and takes exactly one route: an
            // execution for the assistant, a system mail otherwise.
            if (m.envoye && m.compte == Compte::Aucun) {
                EXPECT_TRUE(env.dialogues.textes().isEmpty()) << env.dialogues.textes().join("\n").toStdString();
                EXPECT_EQ(env.plateforme.executes.size() + env.plateforme.mails.size(), 1) << "one way, once";
                EXPECT_EQ(env.plateforme.executes.size(), m.assistant ? 1 : 0);
            } else {
                // Every other outcome shows exactly one message, including the confirmation of an
                // account send.
                ASSERT_EQ(env.dialogues.textes().size(), 1);
                EXPECT_TRUE(env.dialogues.textes().first().startsWith(QString::fromUtf8(m.message)))
                    << env.dialogues.textes().first().toStdString();
            }
            if (m.compte != Compte::Aucun) {
                EXPECT_EQ(env.plateforme.executes.size() + env.plateforme.mails.size(), 0) << "the account's way only";
            }
            // The compose box appears once per mail, and the server count rises by one each time,
            // reaching 4.
            if (m.compte == Compte::Joignable) {
                ASSERT_EQ(env.dialogues.brouillons.size(), 1) << "the compose box, before the mail leaves";
                EXPECT_EQ(serveur.messages(), ++recus);
            }
        }
    }
    // Only the reachable account's four mails reached the server.
    EXPECT_EQ(serveur.messages(), 4);
}

// The real xdg-email, its MAILER a script that records the address it is given: every field
// arrives exact, whatever it holds.
TEST(MailSysteme, XdgEmailTransmetChaqueChampExactement)
{
    QTemporaryDir dossier;
    const QString enregistreur = dossier.filePath("enregistreur");
    // printf '%s' writes the first argument exactly, with no added newline, into adresse.txt
    // beside the script.
    ecrireFichier(enregistreur, "#!/bin/sh\nprintf '%s' \"$1\" > \"$(dirname \"$0\")/adresse.txt\"\n");
    rendreExecutable(enregistreur);
    const QString joint = dossier.filePath("Contrat_Morel_01072024.PDF");
    ecrireFichier(joint, "%PDF-1.4");
    // Saved so the variable can be restored when the test ends.
    const QByteArray mailerAvant = qgetenv("MAILER");
    qputenv("MAILER", enregistreur.toUtf8());

    // Holds &, ?, #, %, quotes, $(...) and backslashes, which would break a URL query or a shell
    // command unless encoded.
    const QString objet = u"Réservation & \"suite\" ? #1 100 % 'été' $(id) C:\\chemin"_qs;
    const QString corps
        = u"Bonjour Anne,\nC:\\chemin\\dossier & a=b ? #ancre 50 % « œuvre » €\n$(rm -rf x) `id` 'x' \"y\" +plus"_qs;
    PlateformeSysteme plateforme;
    ASSERT_TRUE(plateforme.envoyerMail(objet, corps, "anne.morel@example.org", "copie+1@example.org", {}, joint));
    // parse_qs percent-decodes each query value, and the path is unquoted as the recipient, so
    // each decoded field is compared with what was sent.
    const QString lu = python("import sys, json, urllib.parse\n"
                              "u = open(sys.argv[1], encoding='utf-8').read()\n"
                              "s = urllib.parse.urlsplit(u)\n"
                              "q = urllib.parse.parse_qs(s.query, keep_blank_values=True)\n"
                              "q['scheme'] = [s.scheme]; q['to'] = [urllib.parse.unquote(s.path)]\n"
                              "print(json.dumps(q, ensure_ascii=False))\n",
        {dossier.filePath("adresse.txt")});
    const QJsonObject champs = QJsonDocument::fromJson(lu.toUtf8()).object();
    const auto champ = [&](const char* nom) { return champs.value(nom).toVariant().toStringList(); };
    EXPECT_EQ(champ("scheme"), QStringList{"mailto"});
    EXPECT_EQ(champ("to"), QStringList{"anne.morel@example.org"});
    EXPECT_EQ(champ("cc"), QStringList{"copie+1@example.org"});
    EXPECT_EQ(champ("subject"), QStringList{objet});
    EXPECT_EQ(champ("body"), QStringList{corps});
    // The attachment arrives as its canonical path.
    EXPECT_EQ(champ("attach"), QStringList{QFileInfo(joint).canonicalFilePath()});

    // Refused before the mail client: no "@", a control character.
    QFile::remove(dossier.filePath("adresse.txt"));
    // The second address carries CR LF followed by a further header line.
    for (const QString& adresse : {u"anne.morel"_qs, u"a@b.fr\r\nBcc: x@y.fr"_qs}) {
        EXPECT_FALSE(erreurAdresseMail(adresse).isEmpty());
        EXPECT_FALSE(plateforme.envoyerMail("x", "y", adresse, {}, {}, {}));
        EXPECT_FALSE(plateforme.envoyerMail("x", "y", "a@b.fr", adresse, {}, {}));
    }
    // In a list of recipients, each address is checked on its own.
    EXPECT_FALSE(plateforme.envoyerMail("x", "y", "a@b.fr;sans-arobase", {}, {}, {}));
    // None of the refused calls reached MAILER.
    EXPECT_FALSE(QFileInfo::exists(dossier.filePath("adresse.txt")));
    // An empty address is not an error, so an empty copy address is accepted.
    EXPECT_TRUE(erreurAdresseMail({}).isEmpty());
    // isNull tells an unset variable from an empty one, so the earlier state is restored as it
    // was.
    if (mailerAvant.isNull())
        qunsetenv("MAILER");
    else
        qputenv("MAILER", mailerAvant);
}

} // namespace
