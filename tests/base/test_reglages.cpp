/*
 * Covers the settings layer: version text, InfoIni defaults and sites, password storage, file
 * creation masks, backup defaults, the table-check decision, the verif.ini lock and the network
 * data folder. Password checks run once with no secret service, using an owner-only file, and once
 * inside a private session bus and keyring that rerun this test binary. Decision tests drive a
 * fake clock and fake dialogs, so waits are counted and answers queued instead of real time and
 * user input.
 */
#include "support/DossiersTest.h"

#include "base/Reglages.h"
#include "base/Secrets.h"
#include "base/Version.h"
#include "store/DecisionVerification.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace velorin;
using namespace velorin::test;

TEST(Version, TexteDeVersion)
{
    // The third number is padded to three digits; a nonzero fourth number adds a letter, A for 1
    // and C for 3.
    EXPECT_EQ(texteVersion(1, 9, 16, 0), "1.9.016");
    EXPECT_EQ(texteVersion(1, 9, 16, 1), "1.9.016 A");
    EXPECT_EQ(texteVersion(2, 0, 3, 3), "2.0.003 C");
    EXPECT_FALSE(texteVersionProgramme().isEmpty());
}

TEST(InfoIni, ValeursParDefautEtSitePrincipal)
{
    EnvironnementTest env(false);
    InfoIni info(env.programme());
    // These are the values with no info.ini at all.
    EXPECT_TRUE(info.faireSauvegarde());
    EXPECT_FALSE(info.sauverFermeture());
    EXPECT_EQ(info.frequence(), 5);
    EXPECT_EQ(QDir::cleanPath(info.repDest()), QDir::cleanPath(env.chemin("Sauvegardes")));
    EXPECT_EQ(info.nbJours(), 0);

    const QList<Site> sites = info.sites();
    ASSERT_EQ(sites.size(), 1);
    EXPECT_EQ(sites[0].nom, "Principal");
    EXPECT_EQ(QDir::cleanPath(sites[0].dossier), QDir::cleanPath(env.donnees()));
    // Reading sites when none is stored writes the default Principal site into the file.
    EXPECT_EQ(info.fichier().cles("Sites"), QStringList{"Principal"}) << "the default site is written";

    info.setSites({{"Gîte", "/srv/gite"}, {"Maison", "/srv/maison"}});
    // setSites replaces the whole list, and lookups by section or site name ignore case, even on
    // an accented name.
    EXPECT_EQ(info.fichier().cles("SITES"), (QStringList{"Gîte", "Maison"}));
    EXPECT_EQ(info.dossierSite("gîte"), "/srv/gite");
}

namespace {

// The files of these folders that hold the text.
QStringList fichiersContenant(const QStringList& dossiers, const QByteArray& texte)
{
    // Walks each folder and its subfolders, hidden files included, keeping the paths of files
    // whose raw bytes contain the text. Files that cannot be opened are skipped.
    QStringList trouves;
    for (const QString& dossier : dossiers) {
        QDirIterator i(dossier, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (i.hasNext()) {
            QFile f(i.next());
            if (f.open(QIODevice::ReadOnly) && f.readAll().contains(texte)) trouves << f.fileName();
        }
    }
    return trouves;
}

// What a secret store or the owner-only file must show, the same with either.
void motsDePasseHorsDesDossiers(EnvironnementTest& env, bool trousseau)
{
    // Stores mail and FTP connections, then checks what fresh objects read back. No password may
    // appear in the program or data folders, and the FTP one must sit where the vault keeps it.
    InfoIni info(env.programme());
    ASSERT_TRUE(
        info.setConnexion(InfoIni::Connexion::Mail, {"maison@exemple.fr", "MdpSmtp-42", "smtp.exemple.fr", "", "587"}));
    ASSERT_TRUE(info.setConnexion(InfoIni::Connexion::Ftp, {"jean", "MdpFtp-43", "ftp.exemple.fr", "www", ""}));
    // An earlier version's info.ini beside it: the password moves at its first reading.
    InfoIni ancienne(env.chemin("ancien"));
    ancienne.fichier().ecrireTexte("ParamFTP", "MotPasse", "MdpAncien-44");
    ancienne.fichier().ecrireTexte("ParamFTP", "Utilisateur", "paul");

    // Fresh InfoIni objects read from disk and the vault, not from the object that wrote.
    EXPECT_EQ(InfoIni(env.programme()).connexion(InfoIni::Connexion::Mail).motPasse, "MdpSmtp-42");
    EXPECT_EQ(InfoIni(env.programme()).connexion(InfoIni::Connexion::Ftp).motPasse, "MdpFtp-43");
    // The older file lies under the program folder, so after this first read its password must be
    // gone from it, as the scan below checks.
    EXPECT_EQ(InfoIni(env.chemin("ancien")).connexion(InfoIni::Connexion::Ftp).motPasse, "MdpAncien-44");
    EXPECT_EQ(InfoIni(env.chemin("ancien")).connexion(InfoIni::Connexion::Ftp).utilisateur, "paul");
    EXPECT_EQ(InfoIni(env.programme()).connexion(InfoIni::Connexion::Ftp).utilisateur, "jean");

    const QStringList dossiers{env.programme(), env.donnees()};
    for (const char* mdp : {"MdpSmtp-42", "MdpFtp-43", "MdpAncien-44"})
        EXPECT_TRUE(fichiersContenant(dossiers, mdp).isEmpty())
            << mdp << ": " << fichiersContenant(dossiers, mdp).join(", ").toStdString();
    CoffreSecrets coffre(env.programme());
    EXPECT_EQ(coffre.lire("ParamFTP"), std::optional<QString>("MdpFtp-43"));
    EXPECT_EQ(coffre.trousseauUtilise(), trousseau);
    if (trousseau) {
        EXPECT_TRUE(fichiersContenant({QFileInfo(CoffreSecrets::fichier()).absolutePath()}, "MdpFtp").isEmpty());
    } else {
        // In the fallback file, only the owner flags (and Qt's matching current-user flags) may be
        // set.
        EXPECT_EQ(QFile::permissions(CoffreSecrets::fichier()),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser)
            << "readable by its owner only";
        // Exactly one file in that folder may hold the password.
        EXPECT_TRUE(fichiersContenant({QFileInfo(CoffreSecrets::fichier()).absolutePath()}, "MdpFtp-43").size() == 1);
    }
    // Cleared with an empty password.
    ASSERT_TRUE(info.setConnexion(InfoIni::Connexion::Mail, {"maison@exemple.fr", "", "smtp.exemple.fr", "", "587"}));
    EXPECT_FALSE(CoffreSecrets(env.programme()).lire("ParamMail").has_value());
}

} // namespace

// Without a secret store (the tests' own environment has no session bus): the owner-only file
// of the user's settings, never a file of the program or data folder.
TEST(MotsDePasse, HorsDInfoIniSansTrousseau)
{
    EnvironnementTest env;
    // Starting without the fallback file means its creation and mode are checked in this run.
    QFile::remove(CoffreSecrets::fichier());
    motsDePasseHorsDesDossiers(env, false);
}

// The same in the desktop's secret store: a session bus and a keyring of the test's own, this
// test run again inside them.
TEST(MotsDePasse, DansLeTrousseau)
{
    // Inner run: this variable is set by the outer run below, inside a private session bus with an
    // unlocked keyring.
    if (qEnvironmentVariableIsSet("VELORIN_TEST_TROUSSEAU")) {
        EnvironnementTest env;
        QFile::remove(CoffreSecrets::fichier());
        // A password kept while no store answered moves into it.
        {
            // The bus address "disabled:" makes the secret service unreachable, so this password
            // lands in the fallback file. The real address is restored before the store is used
            // again.
            const QByteArray bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
            qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
            ASSERT_TRUE(CoffreSecrets(env.programme()).ecrire("ParamAncien", "MdpFichier-45"));
            qputenv("DBUS_SESSION_BUS_ADDRESS", bus);
        }
        CoffreSecrets coffre(env.programme());
        // Read with the keyring present, the password comes back and leaves no trace in the
        // fallback file's folder.
        EXPECT_EQ(coffre.lire("ParamAncien"), std::optional<QString>("MdpFichier-45"));
        EXPECT_TRUE(coffre.trousseauUtilise());
        EXPECT_TRUE(fichiersContenant({QFileInfo(CoffreSecrets::fichier()).absolutePath()}, "MdpFichier").isEmpty());
        motsDePasseHorsDesDossiers(env, true);
        return;
    }
    // Outer run: it needs both tools, and is skipped otherwise.
    for (const char* outil : {"/usr/bin/dbus-run-session", "/usr/bin/gnome-keyring-daemon"})
        if (!QFileInfo::exists(outil)) GTEST_SKIP() << outil << " absent";
    QTemporaryDir maison;
    QProcess p;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    // A private HOME and XDG folders keep the keyring and settings of the user running the tests
    // out of reach.
    e.remove("DBUS_SESSION_BUS_ADDRESS");
    e.insert("HOME", maison.path());
    e.insert("XDG_DATA_HOME", maison.filePath("donnees"));
    e.insert("XDG_CONFIG_HOME", maison.filePath("config"));
    e.insert("VELORIN_TEST_TROUSSEAU", "1");
    p.setProcessEnvironment(e);
    p.setProcessChannelMode(QProcess::MergedChannels);
    // The shell unlocks a new keyring with a fixed password, then replaces itself with this binary
    // ($0), filtered to this test alone.
    p.start("/usr/bin/dbus-run-session",
        {"--", "/bin/sh", "-c",
            "printf motdepasse | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1; exec \"$0\" "
            "--gtest_filter=MotsDePasse.DansLeTrousseau",
            QCoreApplication::applicationFilePath()});
    ASSERT_TRUE(p.waitForFinished(120000));
    const QString sortie = QString::fromUtf8(p.readAll());
    // The inner output is merged and shown on any failure, and it must report one passed test
    // besides exit code 0.
    EXPECT_EQ(p.exitCode(), 0) << sortie.toStdString();
    EXPECT_TRUE(sortie.contains("[  PASSED  ] 1 test")) << sortie.toStdString();
}

// Files are their owner's only, except in a network installation's shared data folder.
TEST(MotsDePasse, FichiersCreesPourLeProprietaireSaufEnReseau)
{
    QTemporaryDir dossier;
    // The mask can only be read by setting it, so it is set to 0 and restored at once.
    const mode_t systeme = ::umask(0);
    ::umask(systeme);
    const auto creer = [&](const char* nom) {
        QFile f(dossier.filePath(nom));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        return QFile::permissions(dossier.filePath(nom));
    };
    // After the private mode, new files lack group and other read. Shared mode restores the system
    // mask, so other-read appears exactly when that mask allows it.
    reserverFichiersAuProprietaire();
    const QFileDevice::Permissions prive = creer("prive");
    EXPECT_FALSE(prive & (QFileDevice::ReadGroup | QFileDevice::ReadOther));
    partagerFichiersCrees();
    const QFileDevice::Permissions partage = creer("partage");
    EXPECT_TRUE(partage & QFileDevice::ReadOwner);
    EXPECT_EQ(bool(partage & QFileDevice::ReadOther), !(systeme & S_IROTH)) << "the system's own mask again";
}

TEST(InfoIni, NbJoursAbsentOuNulEstRemplaceParLesTroisValeurs)
{
    // Both starts, no file and NbJours=0 with backups off, must end with NbJours 7,
    // FaireSauvegarde 1 and NbFic 4 written.
    for (const QByteArray& avant : {QByteArray(), QByteArray("[SauvegardesAuto]\nNbJours=0\nFaireSauvegarde=0\n")}) {
        EnvironnementTest env(false);
        if (!avant.isEmpty()) ecrireFichier(env.chemin("info.ini"), avant);
        InfoIni info(env.programme());
        EXPECT_EQ(info.nbJoursAvecDefauts(), 7);
        FichierIni relu(env.chemin("info.ini"));
        EXPECT_EQ(relu.lireTexte("SauvegardesAuto", "NbJours"), "7");
        EXPECT_EQ(relu.lireTexte("SauvegardesAuto", "FaireSauvegarde"), "1");
        EXPECT_EQ(relu.lireTexte("SauvegardesAuto", "NbFic"), "4");
    }
    EnvironnementTest env(false);
    // A nonzero NbJours is kept, and no other default such as NbFic is added.
    ecrireFichier(env.chemin("info.ini"), "[SauvegardesAuto]\nNbJours=3\n");
    InfoIni info(env.programme());
    EXPECT_EQ(info.nbJoursAvecDefauts(), 3);
    EXPECT_FALSE(info.fichier().cleExiste("SauvegardesAuto", "NbFic"));
}

class DecisionVerificationTest : public ::testing::Test {
protected:
    EnvironnementTest env{false};
    bool indexManquants = false;
    // Builds a decision for version 1.0.001 on the fake dialogs and clock, with a callback
    // reporting indexManquants, and returns whether tables are to be checked.
    bool decider()
    {
        QDir().mkpath(env.donnees());
        DecisionVerification decision(
            env.donnees(), "1.0.001", env.dialogues, env.horloge, [this] { return indexManquants; });
        return decision.aVerifier();
    }
    void verif(const QByteArray& contenu) { ecrireFichier(env.donnees() + "/verif.ini", contenu); }
};

TEST_F(DecisionVerificationTest, SansFichierOuAutreVersionOnVerifie)
{
    // The check happens with no verif.ini, with another version recorded, or with a missing index,
    // and is skipped for this version when nothing is running. None of these waits.
    EXPECT_TRUE(decider()) << "no verif.ini";
    verif("[Verification]\nEnCours=0\nVersion=1.0.001\n");
    EXPECT_FALSE(decider());
    verif("[Verification]\nEnCours=0\nVersion=0.9.999\n");
    EXPECT_TRUE(decider());
    verif("[Verification]\nEnCours=0\nVersion=1.0.001\n");
    indexManquants = true;
    EXPECT_TRUE(decider()) << "a missing index makes it verify whatever the version";
    EXPECT_EQ(env.horloge.attentes, 0);
}

TEST_F(DecisionVerificationTest, PosteEnPanneQuestionApresSixAttentesPuisForcer)
{
    verif("[Verification]\nEnCours=1\nDateDebut=01/07/2026 à 09:00:00 \nVersion=1.0.001\n");
    env.dialogues.reponses << true << false; // wait once more, then force entry
    // Each wait lasts 10 s. Six waits lead to the first question; Yes gives six more and a second
    // question; No forces entry. That makes 12 waits.
    EXPECT_FALSE(decider());
    ASSERT_EQ(env.dialogues.questions().size(), 2);
    EXPECT_EQ(env.horloge.attentes, 12) << "the question comes at the sixth wait, and again six waits after Yes";
    EXPECT_EQ(env.horloge.totalAttenduMs, 12 * 10000);
    EXPECT_GE(env.horloge.traitements, 12) << "window events run between waits";
    // DateDebut's trailing space is gone in the message, as read values are trimmed.
    EXPECT_EQ(env.dialogues.questions().first(),
        "La vérification des tables est en cours sur un autre poste depuis le 01/07/2026 à 09:00:00.\n"
        "Souhaitez-vous attendre encore qu'elle soit terminée ? \n"
        "OUI : attente   -   NON : forcer l'entrée du programme");
}

TEST_F(DecisionVerificationTest, AutrePosteTermineSansQuestion)
{
    verif("[Verification]\nEnCours=1\nVersion=0.1.000\n");
    // The hook gets each wait's count. At the third, the other workstation finishes with this
    // version, so the answer is false after three waits with no question.
    env.horloge.surAttente = [this](int n) {
        if (n == 3) verif("[Verification]\nEnCours=0\nVersion=1.0.001\n");
    };
    EXPECT_FALSE(decider());
    EXPECT_EQ(env.horloge.attentes, 3);
    EXPECT_TRUE(env.dialogues.questions().isEmpty());
}

TEST(VerifIni, VerrouDebutEtFin)
{
    EnvironnementTest env(false);
    VerifIni verif(env.donnees());
    // The start time is stored in the dd/mm/yyyy à hh:nn:ss form; the raw text confirms it is
    // written unescaped.
    verif.commencer(QDateTime(QDate(2026, 3, 4), QTime(14, 7, 5)));
    FichierIni relu(env.donnees() + "/verif.ini");
    EXPECT_EQ(relu.lireTexte("Verification", "EnCours"), "1");
    EXPECT_EQ(relu.lireTexte("Verification", "DateDebut"), "04/03/2026 à 14:07:05");
    EXPECT_TRUE(QString::fromUtf8(lireFichier(relu.chemin())).contains("DateDebut=04/03/2026 à 14:07:05"));
    // terminer clears EnCours and AFaire and records the version, while abandonner only clears
    // EnCours and keeps that version.
    verif.terminer("1.0.001");
    EXPECT_EQ(relu.lireTexte("Verification", "EnCours"), "0");
    EXPECT_EQ(relu.lireTexte("Verification", "AFaire"), "0");
    EXPECT_EQ(relu.lireTexte("Verification", "Version"), "1.0.001");
    verif.commencer(QDateTime::currentDateTime());
    verif.abandonner();
    EXPECT_EQ(relu.lireTexte("Verification", "EnCours"), "0");
    EXPECT_EQ(relu.lireTexte("Verification", "Version"), "1.0.001");
}

TEST(DossierReseau, DossierIntrouvablePuisChoix)
{
    EnvironnementTest env(false);
    InfoIni info(env.programme());
    // The configured folder does not exist, so the user is told, then asked to pick one. The
    // existing folder chosen is saved in InfoIni.
    info.setDossierReseau("/nulle/part");
    const QString choisi = env.chemin("partage");
    QDir().mkpath(choisi);
    env.dialogues.choix.enqueue(choisi);
    EXPECT_EQ(dossierDonneesReseau(info, env.dialogues), choisi);
    EXPECT_EQ(env.dialogues.textes().value(0),
        "Le programme ne peut pas trouver le dossier réseau suivant : \n/nulle/part\nVeuillez en sélectionner un "
        "autre.");
    EXPECT_EQ(env.dialogues.messages.value(1).texte, "Sélectionnez le dossier réseau où sont installées vos données");
    EXPECT_EQ(info.dossierReseau(), choisi);

    // Clearing the recorded messages lets the next call prove it asks nothing.
    env.dialogues.vider();
    EXPECT_EQ(dossierDonneesReseau(info, env.dialogues), choisi) << "an existing folder is used without asking";
    EXPECT_TRUE(env.dialogues.messages.isEmpty());

    // With no folder set and no choice queued, the result is empty, which is read as cancelled.
    info.setDossierReseau("");
    EXPECT_EQ(dossierDonneesReseau(info, env.dialogues), "") << "cancelled";
    // A chosen path that does not exist is rejected, and the setting stays empty.
    env.dialogues.choix.enqueue("/pas/de/dossier");
    EXPECT_EQ(choisirDossierReseau(info, env.dialogues), "") << "a folder that does not exist is not kept";
    EXPECT_EQ(info.dossierReseau(), "");
}
