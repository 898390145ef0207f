#include "support/DossiersTest.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <csignal>
#include <functional>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace velorin::test;

namespace {

// The real program in a fresh program folder, its log and messages read from its output.
class Velorin {
public:
    Velorin()
    {
        copierArborescence(QStringLiteral(VELORIN_PROGRAM_DIR), env.programme());
        executable = env.chemin("velorin");
        QFile::setPermissions(executable, QFile::permissions(QStringLiteral(VELORIN_EXECUTABLE)));
        // The first start verifies the tables: without a schema description its message box
        // would wait for a click, so a build that ships none gets a one-table description.
        if (!QFileInfo::exists(env.chemin("StructuresTables/ChampDescription.tsv"))) {
            ecrireFichier(env.chemin("StructuresTables/ChampDescription.tsv"),
                          "NomTable\tNomChamps\tType\tTaille\tNom\tValDef\nTrace\tEvenement\tC\t100\tEvenement\t\n");
            ecrireFichier(env.chemin("StructuresTables/IndexDescription.tsv"),
                          "NomTable\tNomIndex\tChamps\tOptions\n");
        }
    }

    // Starts the program, under another user when one is given (root writes everywhere).
    void demarrer(bool autreUtilisateur = false)
    {
        QProcessEnvironment environnement = QProcessEnvironment::systemEnvironment();
        environnement.insert("QT_QPA_PLATFORM", "offscreen");
        // The start-up's milestones and every message shown, in the program's output.
        environnement.insert("QT_LOGGING_RULES", "velorin.*=true");
        processus.setProcessEnvironment(environnement);
        processus.setProcessChannelMode(QProcess::MergedChannels);
        if (autreUtilisateur) {
            environnement.insert("HOME", env.programme());
            processus.setProcessEnvironment(environnement);
            processus.start("setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups", "--", executable});
        } else {
            processus.start(executable, {});
        }
        ASSERT_TRUE(processus.waitForStarted(10000));
    }

    // Reads the output until it holds marque, the program ends or 60 s pass.
    bool attendre(const QByteArray& marque)
    {
        QDeadlineTimer limite(60000);
        while (!sortie.contains(marque) && !limite.hasExpired() && processus.state() == QProcess::Running) {
            processus.waitForReadyRead(500);
            sortie += processus.readAll();
        }
        sortie += processus.readAll();
        return sortie.contains(marque);
    }

    // SIGTERM, as a session logout sends it; true once the program has ended.
    bool terminer()
    {
        ::kill(static_cast<pid_t>(processus.processId()), SIGTERM);
        const bool fini = processus.waitForFinished(30000);
        sortie += processus.readAll();
        return fini;
    }

    // The messages the program showed, in order.
    QStringList messages() const
    {
        QStringList resultat;
        const QString texte = QString::fromUtf8(sortie);
        const QString marque = QStringLiteral("velorin.dialogues: ");
        for (qsizetype debut = texte.indexOf(marque); debut >= 0;) {
            debut += marque.size();
            const qsizetype suivant = texte.indexOf(QRegularExpression("\nvelorin\\.|\nqt\\."), debut);
            resultat << texte.mid(debut, suivant < 0 ? -1 : suivant - debut).trimmed();
            debut = suivant < 0 ? -1 : texte.indexOf(marque, suivant);
        }
        return resultat;
    }

    EnvironnementTest env{false};
    QString executable;
    QProcess processus;
    QByteArray sortie;
};

// Name and SHA-256 of every file of a folder tree.
QMap<QString, QByteArray> empreintes(const QString& dossier)
{
    QMap<QString, QByteArray> resultat;
    QDirIterator it(dossier, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString fichier = it.next();
        resultat.insert(QDir(dossier).relativeFilePath(fichier),
                        QCryptographicHash::hash(lireFichier(fichier), QCryptographicHash::Sha256).toHex());
    }
    return resultat;
}

// True when every folder above dossier lets other users through.
bool accessibleATous(const QString& dossier)
{
    for (QDir d(dossier); !d.isRoot(); d.cdUp())
        if (!(QFile::permissions(d.absolutePath()) & QFile::ExeOther)) return false;
    return true;
}

// A database of some size, in a file of its own.
void creerBase(const QString& fichier)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "e2e");
        db.setDatabaseName(fichier);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec("CREATE TABLE Contact (Identifiant INTEGER, Nom CHAR(50), Notes TEXT)"));
        ASSERT_TRUE(q.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                           "INSERT INTO Contact SELECT i, 'Nom ' || i, printf('%.200c', 'x') FROM n"));
        db.close();
    }
    QSqlDatabase::removeDatabase("e2e");
}

} // namespace

// Starts the real program on a fresh program folder, waits for its event loop, and asks it
// to quit as a session logout does; twice: without, then with the backup at close.
TEST(Lancement, DemarreSurUnDossierNeufEtSeFermeProprement)
{
    Velorin velorin;
    // The automatic backup at start would wait for its OK: not this time.
    ecrireFichier(velorin.env.chemin("info.ini"), "[SauvegardesAuto]\nFaireSauvegarde=0\nNbJours=7\n");
    velorin.demarrer();
    ASSERT_TRUE(velorin.attendre("Boucle d'événements atteinte")) << velorin.sortie.toStdString();
    EXPECT_TRUE(QFileInfo(velorin.env.donnees() + "/contrats").isDir());
    EXPECT_TRUE(QFileInfo::exists(velorin.env.donnees() + "/Velorin.db"));

    ASSERT_TRUE(velorin.terminer());
    EXPECT_EQ(velorin.processus.exitStatus(), QProcess::NormalExit) << velorin.sortie.toStdString();
    EXPECT_EQ(velorin.processus.exitCode(), 0) << velorin.sortie.toStdString();
    EXPECT_TRUE(QDir(velorin.env.chemin("Sauvegardes")).entryList({"*.zip"}).isEmpty());

    // With the backup at close, the end of the session leaves a real archive.
    ecrireFichier(velorin.env.chemin("info.ini"),
                  "[SauvegardesAuto]\nFaireSauvegarde=0\nNbJours=7\nSauverFermeture=1\n");
    velorin.sortie.clear();
    velorin.demarrer();
    ASSERT_TRUE(velorin.attendre("Boucle d'événements atteinte")) << velorin.sortie.toStdString();
    ASSERT_TRUE(velorin.terminer());
    EXPECT_EQ(velorin.processus.exitCode(), 0) << velorin.sortie.toStdString();
    const QStringList archives = QDir(velorin.env.chemin("Sauvegardes")).entryList({"SauveFerme*.zip"});
    ASSERT_EQ(archives.size(), 1);
    QProcess unzip;
    unzip.start("unzip", {"-l", velorin.env.chemin("Sauvegardes/" + archives.first())});
    ASSERT_TRUE(unzip.waitForFinished(30000));
    const QString liste = QString::fromUtf8(unzip.readAllStandardOutput());
    EXPECT_TRUE(liste.contains("Velorin.db")) << liste.toStdString();
    EXPECT_TRUE(liste.contains("SauveVelorin.txt")) << liste.toStdString();
}

// A data folder the program cannot use: one message, left open until the session ends it
// (SIGTERM answers the box), then the program stops; not one byte of the folder changed.
// A second start on the same data folder of the same workstation opens no second main window:
// it brings the first to the front and ends, touching nothing.
TEST(Lancement, UnSeulVelorinParDossierEtPoste)
{
    Velorin premier;
    ecrireFichier(premier.env.chemin("info.ini"), "[SauvegardesAuto]\nFaireSauvegarde=0\nNbJours=7\nSauverFermeture=1\n");
    premier.demarrer();
    ASSERT_TRUE(premier.attendre("Boucle d'événements atteinte")) << premier.sortie.toStdString();

    Velorin second;
    second.executable = premier.executable; // the same program folder, so the same data folder
    second.demarrer();
    ASSERT_TRUE(second.processus.waitForFinished(30000)) << "a second main window stays open";
    second.sortie += second.processus.readAll();
    EXPECT_EQ(second.processus.exitCode(), 0) << second.sortie.toStdString();
    EXPECT_TRUE(second.sortie.contains("Velorin est déjà ouvert sur ce dossier : il est amené au premier plan"))
        << second.sortie.toStdString();
    EXPECT_FALSE(second.sortie.contains("Boucle d'événements atteinte")) << second.sortie.toStdString();
    EXPECT_TRUE(second.messages().isEmpty()) << second.messages().join("\n").toStdString();
    EXPECT_TRUE(premier.attendre("fenêtre amenée au premier plan")) << premier.sortie.toStdString();
    EXPECT_TRUE(QDir(premier.env.chemin("Sauvegardes")).entryList({"SauveFerme*.zip"}).isEmpty())
        << "the second start made no backup at its close";

    // Once the first has ended, a new start opens normally.
    ASSERT_TRUE(premier.terminer());
    premier.sortie.clear();
    premier.demarrer();
    EXPECT_TRUE(premier.attendre("Boucle d'événements atteinte")) << premier.sortie.toStdString();
    ASSERT_TRUE(premier.terminer());
}

TEST(Lancement, DonneesInutilisablesUnSeulMessageEtRienNeChange)
{
    struct Cas {
        const char* nom;
        std::function<void(const QString& donnees)> preparer;
        QString message; // the start of the one message, after the data folder's path
        bool lectureSeule = false;
    };
    const QList<Cas> cas{
        {"un fichier qui n'est pas une base",
         [](const QString& donnees) {
             QByteArray octets;
             for (int i = 0; i < 40000; ++i) octets += static_cast<char>((i * 7919) % 251);
             ecrireFichier(donnees + "/Velorin.db", octets);
         },
         "Erreur : Le fichier de données %1/Velorin.db est endommagé et ne peut pas être lu (file is not a database)."},
        {"une base tronquée",
         [](const QString& donnees) {
             creerBase(donnees + "/Velorin.db");
             QFile fichier(donnees + "/Velorin.db");
             ASSERT_GT(fichier.size(), 100000);
             fichier.resize(fichier.size() / 2);
         },
         "Erreur : Le fichier de données %1/Velorin.db est endommagé et ne peut pas être lu (database disk image is "
         "malformed)."},
        {"une base vide de 0 octet", [](const QString& donnees) { ecrireFichier(donnees + "/Velorin.db", {}); },
         "Question : Le fichier de données %1/Velorin.db est vide, alors que ce dossier de données contenait des "
         "tables (version 1.0.1)."},
        {"un dossier en lecture seule",
         [](const QString& donnees) { creerBase(donnees + "/Velorin.db"); },
         "Erreur : Le dossier de données %1 n'est pas accessible en écriture", true},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        Velorin velorin;
        const QString donnees = velorin.env.donnees();
        QDir().mkpath(donnees);
        ecrireFichier(donnees + "/verif.ini", "[Verification]\nEnCours=0\nAFaire=0\nVersion=1.0.1\n");
        c.preparer(donnees);
        const bool autreUtilisateur = c.lectureSeule && ::geteuid() == 0;
        const QString parent = QFileInfo(QDir(velorin.env.programme()).absolutePath()).absolutePath();
        if (autreUtilisateur && !accessibleATous(parent)) {
            ADD_FAILURE() << "the temporary folder cannot be reached by another user: set TMPDIR to /tmp";
            continue;
        }
        if (c.lectureSeule) {
            // Another user must reach the program folder, and write nowhere in the data folder.
            QFile::setPermissions(velorin.env.programme(), QFile::permissions(velorin.env.programme()) |
                                                               QFile::ReadOther | QFile::ExeOther | QFile::WriteOther);
            QFile::setPermissions(donnees, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup |
                                               QFile::ReadOther | QFile::ExeOther);
        }
        const QMap<QString, QByteArray> avant = empreintes(donnees);

        velorin.demarrer(autreUtilisateur);
        ASSERT_TRUE(velorin.attendre("velorin.dialogues: ")) << velorin.sortie.toStdString();
        ASSERT_TRUE(velorin.terminer()) << "a message box open at SIGTERM must not keep the program running";
        EXPECT_EQ(velorin.processus.exitStatus(), QProcess::NormalExit) << velorin.sortie.toStdString();
        EXPECT_EQ(velorin.processus.exitCode(), 1) << velorin.sortie.toStdString();

        const QStringList messages = velorin.messages();
        ASSERT_EQ(messages.size(), 1) << velorin.sortie.toStdString();
        EXPECT_TRUE(messages.first().startsWith(c.message.arg(donnees))) << messages.first().toStdString();
        EXPECT_FALSE(velorin.sortie.contains("Boucle d'événements atteinte"));
        if (c.lectureSeule)
            QFile::setPermissions(donnees, QFile::permissions(donnees) | QFile::WriteOwner);
        EXPECT_EQ(empreintes(donnees), avant) << "the data folder is left byte for byte";
    }
}
