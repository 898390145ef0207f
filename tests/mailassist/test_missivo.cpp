/*
 * Tests the mail assistant and how the main program hands it a message. ecrireFichierMail writes a
 * file that the assistant finds and reads. Its window shows each field and copies it to the
 * clipboard with step-by-step instructions. Another test starts the real assistant on an Xvfb
 * display and waits for it, and a last one checks that the wait ends early when the event loop is
 * told to quit. VariableTemporaire limits each environment change to its scope, so later tests see
 * the environment as it was.
 */
#include "support/DossiersTest.h"

#include "base/Horloge.h"
#include "base/Plateforme.h"
#include "base/Reglages.h"
#include "mailassist/GestionMessagerie.h"
#include "missivo/FichierMail.h"
#include "missivo/TFichePrincipale.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <ctime>

using namespace velorin;
using namespace velorin::test;
using missivo::TFichePrincipale;

namespace {

// Sets an environment variable for the time of a test.
class VariableTemporaire {
public:
    // Records the earlier value and whether the variable was set before setting it. The destructor
    // can then restore it, or unset it instead of leaving it empty. nom_ keeps the pointer, so the
    // name must outlive the object, as the literals here do.
    VariableTemporaire(const char* nom, const QByteArray& valeur)
        : nom_(nom)
        , avant_(qgetenv(nom))
        , existait_(qEnvironmentVariableIsSet(nom))
    {
        qputenv(nom, valeur);
    }
    ~VariableTemporaire()
    {
        if (existait_)
            qputenv(nom_, avant_);
        else
            qunsetenv(nom_);
    }

private:
    const char* nom_;
    QByteArray avant_;
    bool existait_;
};

} // namespace

// The message Velorin prepares, shown by the assistant; each button puts exactly its field on
// the clipboard and tells the next step.
TEST(Missivo, UnMessagePrepareRemplitLesChampsEtChaqueBoutonCopieLeSien)
{
    // The test environment whose donnees() folder receives the message file.
    EnvironnementTest env(false);
    ecrireFichierMail(env.donnees(), "jean.dupont@example.fr", "Votre réservation", "/d/contrats/Dupont 12.pdf",
        {"Bonjour,", "veuillez trouver votre contrat.", "Cordialement"});
    // The window is built from the file found in the data folder.
    TFichePrincipale fenetre(missivo::trouverFichierMail(env.donnees()));
    EXPECT_EQ(fenetre.windowTitle(), u"Aide à l'envoi de mail"_qs);
    // A fixed size and stay-on-top, so the window stays above the mail program while the user
    // pastes.
    EXPECT_EQ(fenetre.size(), QSize(551, 508));
    EXPECT_TRUE(fenetre.windowFlags() & Qt::WindowStaysOnTopHint);
    fenetre.show();

    EXPECT_EQ(fenetre.edDest()->text(), "jean.dupont@example.fr");
    EXPECT_EQ(fenetre.edObjet()->text(), u"Votre réservation"_qs);
    EXPECT_EQ(fenetre.edFichier()->text(), "/d/contrats/Dupont 12.pdf");
    EXPECT_EQ(fenetre.corps()->toPlainText(), "Bonjour,\nveuillez trouver votre contrat.\nCordialement");
    // Before any click, the instructions only say to open the mail program and press the recipient
    // button.
    EXPECT_EQ(fenetre.lbExplic()->text(),
        u"- Ouvrez votre logiciel de messagerie, puis créer un nouveau message.\n"
        "- Ensuite, Cliquez sur le bouton \"destinataire\" ci-dessus.\n"_qs);

    struct Cas {
        const char* bouton;
        QString presse;
        QString consigne;
    };
    const QList<Cas> cas{
        {"BtnDest", "jean.dupont@example.fr",
            u"- Cliquez ensuite sur la zone du destinataire dans votre nouveau message\n- Sélectionnez Edition / "
            "Coller dans le logiciel, ou cliquez avec le bouton droit de la souris, puis Coller, ou encore tapez "
            "Ctrl V sur votre clavier\n\nCliquez ensuite sur le bouton \"objet\" ci-dessus."_qs},
        {"BtnObjet", u"Votre réservation"_qs,
            u"- Cliquez ensuite sur la zone de l'objet du message dans votre nouveau message\n- Collez l'objet soit "
            "par Edition / Coller, soit en cliquant avec le bouton droit puis coller, soit en tapant Ctrl V sur "
            "votre clavier.\n\n- Cliquez ensuite sur le bouton \"corps du message\" ci-dessus."_qs},
        {"BtnCorps", "Bonjour,\nveuillez trouver votre contrat.\nCordialement",
            u"- Cliquez ensuite sur la zone du corps du message dans votre nouveau message\n- Collez le contenu du "
            "message soit par Edition / Coller, soit en cliquant avec le bouton droit puis coller, soit en tapant "
            "Ctrl V sur votre clavier.\n\nSi un fichier doit être joint au message, cliquez ensuite sur le bouton "
            "\"fichier joint\" ci-dessus.\n\nSinon, vous avez terminé, vous pouvez envoyer votre message, et "
            "refermer cette fenêtre."_qs},
        {"BtnFichier", "/d/contrats/Dupont 12.pdf",
            u"- Cliquez ensuite sur la zone permettant de joindre un fichier dans votre nouveau message.\n- Une "
            "fenêtre \"parcourir\" devait apparaitre. Placez votre souris dans la zone \"Nom du fichier\".\nCollez "
            "le nom du fichier soit par Edition / Coller, soit en cliquant avec le bouton droit puis coller, soit "
            "en tapant Ctrl V sur votre clavier.\n- Validez le nom du fichier en cliquant sur Ouvrir\n\nVous avez "
            "ensuite terminé, vous pouvez envoyer votre message, et refermer cette fenêtre."_qs},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.bouton);
        // Puts other text on the clipboard first, so a button that copied nothing would fail the
        // check.
        QApplication::clipboard()->setText(QStringLiteral("autre chose"));
        fenetre.findChild<QPushButton*>(c.bouton)->click();
        EXPECT_EQ(QApplication::clipboard()->text(), c.presse);
        // Each button also replaces the instructions with the next step.
        EXPECT_EQ(fenetre.lbExplic()->text(), c.consigne);
    }
    // After the last button, the file field's text is left selected.
    EXPECT_TRUE(fenetre.edFichier()->hasSelectedText()) << "the field's text selected";
}

// Where the assistant finds the message: beside itself in "Donnees" (made when missing),
// whatever the case of the file's name, or where Velorin says when its data are elsewhere.
TEST(Missivo, LeFichierSeTrouveQuelleQueSoitSaCasseOuLaOuVelorinLIndique)
{
    // An empty program folder; Donnees does not exist yet.
    QTemporaryDir programme;
    const QString donnees = programme.filePath("Donnees");
    {
        // The guard keeps the earlier value for the end of the block. It sets the variable to
        // empty, so the next line unsets it outright.
        const VariableTemporaire sans("MISSIVO_FICMAIL", {});
        qunsetenv("MISSIVO_FICMAIL");
        // With no file, the result is an empty path, but the call still creates Donnees.
        EXPECT_EQ(missivo::fichierMailAOuvrir(programme.path()), "");
        EXPECT_TRUE(QDir(donnees).exists()) << "Donnees made at start";
        // An empty path still opens a window, with empty fields and the first instructions.
        TFichePrincipale vide(missivo::fichierMailAOuvrir(programme.path()));
        vide.show();
        EXPECT_TRUE(vide.edDest()->text().isEmpty());
        EXPECT_TRUE(vide.corps()->toPlainText().isEmpty());
        EXPECT_FALSE(vide.lbExplic()->text().isEmpty());

        // Each spelling sits alone in a cleared folder, so a match cannot come from an earlier
        // file. The path found keeps the file's own case.
        for (const QString nom : {"FicMail.Ini", "FicMail.ini", "FICMAIL.INI"}) {
            QDir(donnees).removeRecursively();
            QDir().mkpath(donnees);
            ecrireFichier(donnees + "/" + nom, "[Mail]\nDestinataire=a@b.fr\n");
            const QString trouve = missivo::fichierMailAOuvrir(programme.path());
            EXPECT_EQ(QFileInfo(trouve).fileName(), nom);
            EXPECT_EQ(missivo::lireFichierMail(trouve)->destinataire, "a@b.fr");
        }
    }
    // A data folder elsewhere: its file, not the one beside the assistant.
    QTemporaryDir ailleurs;
    // A message file in a second folder, with a different recipient.
    ecrireFichierMail(ailleurs.path(), "site@ailleurs.fr", "Contrat", "", {"Ligne"});
    // The variable names the file itself, and it wins over the Donnees folder beside the program.
    const VariableTemporaire variable("MISSIVO_FICMAIL", QFile::encodeName(ailleurs.filePath("FicMail.Ini")));
    EXPECT_EQ(
        missivo::lireFichierMail(missivo::fichierMailAOuvrir(programme.path()))->destinataire, "site@ailleurs.fr");
}

// Written by Velorin, read by the assistant: every value comes back as it was, and a line
// break can neither open a section nor a key.
TEST(Missivo, LeMessageFaitLAllerRetourSansRienPerdre)
{
    struct Cas {
        const char* nom;
        QString objet;
        QStringList corps;
        QString objetLu;
        QStringList corpsLu;
    };
    const QList<Cas> cas{
        {"accents et signes", u"Séjour à l'Hôtel = 2 nuits ; #1"_qs, {u"Chère Zoé,"_qs, "a=b;c#d", "", "fin"},
            u"Séjour à l'Hôtel = 2 nuits ; #1"_qs, {u"Chère Zoé,"_qs, "a=b;c#d", "", "fin"}},
        {"espaces gardés", "  objet  ", {"   retrait", "fin   ", " "}, "  objet  ", {"   retrait", "fin   ", " "}},
        {"sauts de ligne", "Objet\r\n[Mail]\nDestinataire=pirate@x.fr", {"un\ndeux", "trois\r\nLigne9=quatre"},
            "Objet [Mail] Destinataire=pirate@x.fr", {"un", "deux", "trois", "Ligne9=quatre"}},
        {"entre crochets", "[Corps]", {"[Mail]", "x"}, "[Corps]", {"[Mail]", "x"}},
        {"guillemets et barres", "\"Devis\" n°2", {"\"cité\"", "\\n reste écrit", "\" "}, "\"Devis\" n°2",
            {"\"cité\"", "\\n reste écrit", "\" "}},
        {"non latin", u"שלום مرحبا 😀"_qs, {u"  Ωμέγα  "_qs}, u"שלום مرحبا 😀"_qs, {u"  Ωμέγα  "_qs}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        EnvironnementTest env(false);
        // A path with backslashes must come back intact.
        ecrireFichierMail(env.donnees(), "jean@example.fr", c.objet, "C:\\chemin\\fichier.pdf", c.corps);
        const auto lu = missivo::lireFichierMail(missivo::trouverFichierMail(env.donnees()));
        ASSERT_TRUE(lu);
        EXPECT_EQ(lu->destinataire, "jean@example.fr");
        EXPECT_EQ(lu->objet, c.objetLu);
        EXPECT_EQ(lu->fichier, "C:\\chemin\\fichier.pdf");
        EXPECT_EQ(lu->lignesCorps, c.corpsLu);
    }
}

// The real assistant, started by Velorin's mail handling on a real X display: Velorin waits
// for it, its window repainting meanwhile, and goes on once it ends; the data folder is not
// the one beside the assistant. The picture shows the filled window.
TEST(Missivo, VelorinLanceLAssistantEtAttendSaFin)
{
    // With -displayfd 1, Xvfb writes the display number it chose to its standard output. The loop
    // reads for up to 20 s until that number arrives.
    QProcess xvfb;
    xvfb.setProcessChannelMode(QProcess::SeparateChannels);
    xvfb.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
    // Skips the test where Xvfb cannot start.
    if (!xvfb.waitForStarted(10000)) GTEST_SKIP() << "Xvfb absent";
    QString ecran;
    QElapsedTimer attente;
    attente.start();
    while (ecran.isEmpty() && attente.elapsed() < 20000) {
        xvfb.waitForReadyRead(500);
        ecran = QString::fromLatin1(xvfb.readAllStandardOutput()).trimmed();
    }
    ASSERT_FALSE(ecran.isEmpty()) << "Xvfb gave no display";

    EnvironnementTest env(false);
    // The assistant's executable is copied beside the program folder, with owner read and execute
    // rights.
    QFile::copy(VELORIN_MISSIVO, env.programme() + nomExecutableMissivo());
    QFile(env.programme() + nomExecutableMissivo()).setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    QTemporaryDir donnees; // another site's data folder
    InfoIni info(env.programme());
    info.setMessagerie({"", false, false, true});
    PlateformeSysteme plateforme;
    HorlogeSysteme horloge;
    GestionMessagerie gestion(info, donnees.path(), plateforme, horloge);

    const QString capture = env.programme() + "missivo.png";
    // The assistant displays on the Xvfb screen with Qt's xcb platform and saves a picture of its
    // window to the given path.
    const VariableTemporaire affichage("DISPLAY", ":" + ecran.toLatin1());
    const VariableTemporaire plateformeQt("QT_QPA_PLATFORM", "xcb");
    const VariableTemporaire image("MISSIVO_CAPTURE", QFile::encodeName(capture));
    // Ticks every 100 ms while lancerAssistant blocks. Three or more ticks show that the event
    // loop kept running during the wait.
    int battements = 0;
    QTimer battement;
    QObject::connect(&battement, &QTimer::timeout, [&] { ++battements; });
    battement.start(100);
    // Returns once the assistant process has ended; true is expected here.
    EXPECT_TRUE(gestion.lancerAssistant("marie@example.fr", u"Votre réservation"_qs, donnees.filePath("C 12.pdf"),
        {u"Bonjour Marie,"_qs, "", u"À bientôt"_qs}));
    battement.stop();
    // Xvfb is stopped only after the assistant has ended.
    xvfb.terminate();
    xvfb.waitForFinished();

    EXPECT_GE(battements, 3) << "the window's events ran while the assistant was open";
    EXPECT_FALSE(QFileInfo::exists(env.programme() + "Donnees/FicMail.Ini"));
    const QImage vue(capture);
    ASSERT_FALSE(vue.isNull()) << "the assistant showed its window";
    // The window is 551 pixels wide, so a picture 500 or more wide shows the whole window rather
    // than an empty capture.
    EXPECT_GE(vue.width(), 500);
    const QString dossierImages = qEnvironmentVariable("VELORIN_CAPTURE");
    if (!dossierImages.isEmpty()) vue.save(dossierImages + "/missivo.png");
}

// Velorin waits for Missivo while its windows repaint. Asked to stop meanwhile (a signal, the
// session closing), it stops waiting at once instead of spinning until Missivo is closed.
TEST(AttenteMissivo, UnArretDemandeTermineLAttente)
{
    // The process's resident memory (kB) and its processor time (ms) so far.
    const auto memoire = [] {
        // Reads VmRSS (in kB) from /proc/self/status, or 0 when the file or the line is missing.
        QFile statut(u"/proc/self/status"_qs);
        if (!statut.open(QIODevice::ReadOnly)) return 0LL;
        for (const QByteArray& ligne : statut.readAll().split('\n'))
            if (ligne.startsWith("VmRSS:")) return ligne.mid(6).trimmed().split(' ').value(0).toLongLong();
        return 0LL;
    };
    const auto processeur = [] {
        timespec t{};
        // CPU time of the process in milliseconds: for 2 s and 500000000 ns, this gives 2000 + 500
        // = 2500.
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
    };
    PlateformeSysteme plateforme;
    HorlogeSysteme horloge;
    QElapsedTimer chrono;
    bool termine = false;
    bool resultat = true;
    qint64 memoireAvant = 0, memoirePendant = 0, processeurAvant = 0, processeurPendant = 0;
    // The wait starts from inside the event loop. The 1.5 s timer can only fire if the wait keeps
    // handling events.
    QTimer::singleShot(0, [&] {
        chrono.start();
        memoireAvant = memoire();
        processeurAvant = processeur();
        // Sleeping 30 s outlasts the test, so only the quit at 1.5 s can end the wait.
        resultat = plateforme.executerEtAttendre(u"/bin/sleep"_qs, {u"30"_qs}, horloge);
        termine = true;
    });
    // Measured while the wait goes on: the busy loop it replaced grew by 70 MB a second.
    QTimer::singleShot(1500, [&] {
        memoirePendant = memoire();
        processeurPendant = processeur();
        // quit is the stop request; the wait must return false at once, and then the outer exec
        // returns.
        QCoreApplication::quit();
    });
    QCoreApplication::exec();
    EXPECT_TRUE(termine);
    EXPECT_FALSE(resultat) << "the program did not end by itself";
    // Well under the 30 s of the sleep.
    EXPECT_LT(chrono.elapsed(), 5000);
    // Memory may grow by at most 10 MB while waiting.
    EXPECT_LT(memoirePendant - memoireAvant, 10 * 1024) << "kB grown while waiting";
    // A busy loop would use about 1500 ms of CPU in 1.5 s; the limit is 500 ms.
    EXPECT_LT(processeurPendant - processeurAvant, 500) << "ms of processor while waiting 1.5 s";

    // Without a stop, the wait lasts as long as the program and tells how it ended.
    EXPECT_TRUE(plateforme.executerEtAttendre(u"/bin/sh"_qs, {u"-c"_qs, u"sleep 0.2"_qs}, horloge));
    // A shell that kills itself with signal 9 gives false.
    EXPECT_FALSE(plateforme.executerEtAttendre(u"/bin/sh"_qs, {u"-c"_qs, u"kill -9 $$"_qs}, horloge));
}
