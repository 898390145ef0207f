#include "support/DossiersTest.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <csignal>

#include <gtest/gtest.h>

using namespace velorin::test;

namespace {

// Starts the program, waits for its event loop, then asks it to quit as a session logout does.
void lancerEtTerminer(const QString& executable)
{
    QProcess velorin;
    QProcessEnvironment environnement = QProcessEnvironment::systemEnvironment();
    environnement.insert("QT_QPA_PLATFORM", "offscreen");
    environnement.insert("QT_LOGGING_RULES", "velorin.*=true");
    velorin.setProcessEnvironment(environnement);
    velorin.setProcessChannelMode(QProcess::MergedChannels);
    velorin.start(executable, {});
    EXPECT_TRUE(velorin.waitForStarted(10000));

    QByteArray sortie;
    QDeadlineTimer limite(60000);
    while (!sortie.contains("Boucle d'événements atteinte") && !limite.hasExpired() &&
           velorin.state() == QProcess::Running) {
        velorin.waitForReadyRead(500);
        sortie += velorin.readAll();
    }
    EXPECT_TRUE(sortie.contains("Boucle d'événements atteinte")) << sortie.toStdString();

    ::kill(static_cast<pid_t>(velorin.processId()), SIGTERM);
    EXPECT_TRUE(velorin.waitForFinished(30000));
    sortie += velorin.readAll();
    EXPECT_EQ(velorin.exitStatus(), QProcess::NormalExit) << sortie.toStdString();
    EXPECT_EQ(velorin.exitCode(), 0) << sortie.toStdString();
}

} // namespace

// Starts the real program on a fresh program folder, twice: without, then with the backup
// at close.
TEST(Lancement, DemarreSurUnDossierNeufEtSeFermeProprement)
{
    EnvironnementTest env(false);
    copierArborescence(QStringLiteral(VELORIN_PROGRAM_DIR), env.programme());
    const QString executable = env.chemin("velorin");
    QFile::setPermissions(executable, QFile::permissions(QStringLiteral(VELORIN_EXECUTABLE)));
    // The first start verifies the tables: without a schema description its message box
    // would wait for a click, so a build that ships none gets a one-table description.
    if (!QFileInfo::exists(env.chemin("StructuresTables/ChampDescription.tsv"))) {
        ecrireFichier(env.chemin("StructuresTables/ChampDescription.tsv"),
                      "NomTable\tNomChamps\tType\tTaille\tNom\tValDef\nTrace\tEvenement\tC\t100\tEvenement\t\n");
        ecrireFichier(env.chemin("StructuresTables/IndexDescription.tsv"), "NomTable\tNomIndex\tChamps\tOptions\n");
    }

    // The automatic backup at start would wait for its OK: not this time.
    ecrireFichier(env.chemin("info.ini"), "[SauvegardesAuto]\nFaireSauvegarde=0\nNbJours=7\n");
    lancerEtTerminer(executable);
    EXPECT_TRUE(QFileInfo(env.donnees() + "/contrats").isDir());
    EXPECT_TRUE(QFileInfo::exists(env.donnees() + "/Velorin.db"));
    EXPECT_TRUE(QDir(env.chemin("Sauvegardes")).entryList({"*.zip"}).isEmpty());

    // With the backup at close, the end of the session leaves a real archive.
    ecrireFichier(env.chemin("info.ini"), "[SauvegardesAuto]\nFaireSauvegarde=0\nNbJours=7\nSauverFermeture=1\n");
    lancerEtTerminer(executable);
    const QStringList archives = QDir(env.chemin("Sauvegardes")).entryList({"SauveFerme*.zip"});
    ASSERT_EQ(archives.size(), 1);
    QProcess unzip;
    unzip.start("unzip", {"-l", env.chemin("Sauvegardes/" + archives.first())});
    ASSERT_TRUE(unzip.waitForFinished(30000));
    const QString liste = QString::fromUtf8(unzip.readAllStandardOutput());
    EXPECT_TRUE(liste.contains("Velorin.db")) << liste.toStdString();
    EXPECT_TRUE(liste.contains("SauveVelorin.txt")) << liste.toStdString();
}
