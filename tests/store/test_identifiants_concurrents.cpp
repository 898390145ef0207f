/*
 * Checks that NouvelIdentifiant never hands out the same identifier twice when several processes
 * draw from one database at once. The parent test creates Journal, starts nombrePostes child
 * processes running the Poste test with the data folder in an environment variable, then counts
 * what they wrote. Each child draws lignesParPoste identifiers and inserts one row for each,
 * tagged with its process id.
 */
#include "support/DossiersTest.h"
#include "support/PostesConcurrents.h"

#include "store/AccesDonnees.h"
#include "store/BaseDonnees.h"
#include "store/DMCommun.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace velorin;
using namespace velorin::test;

namespace {
// Names the data folder (holding Velorin.db) a child process appends to.
const char* const variableDossier = "VELORIN_TEST_DOSSIER_CONCURRENT";
// 4 workstations of 100 rows each. The parent expects 400 rows, 400 distinct identifiers and a
// maximum of 400, so the positive identifiers must be exactly 1 to 400 with no gap.
constexpr int nombrePostes = 4;
constexpr int lignesParPoste = 100;
} // namespace

// One workstation: appends rows to Journal, each with a new identifier. Runs only as the
// child process started by the test below.
TEST(IdentifiantsConcurrents, Poste)
{
    // Without the variable, as in a plain run of the suite, this test skips instead of writing
    // anywhere.
    const QString dossier = qEnvironmentVariable(variableDossier);
    if (dossier.isEmpty()) GTEST_SKIP() << "started by PlusieursPostesNeStockentJamaisLeMemeIdentifiant";
    EnvironnementTest env(false);
    DMCommun commun(env.services(), env.programme());
    commun.setDossierDonnees(dossier);
    AccesDonnees acces(commun);
    // The process id tells the children apart, so the parent can check that all four wrote.
    const qint64 poste = QCoreApplication::applicationPid();
    for (int i = 0; i < lignesParPoste; ++i) {
        const int identifiant = acces.NouvelIdentifiant("Journal");
        ASSERT_GT(identifiant, 0) << env.dialogues.textes().join("\n").toStdString();
        commun.base().executer("INSERT INTO Journal (Identifiant, Poste) VALUES (?, ?)", {identifiant, poste});
    }
    EXPECT_TRUE(env.dialogues.textes().isEmpty());
}

TEST(IdentifiantsConcurrents, PlusieursPostesNeStockentJamaisLeMemeIdentifiant)
{
    EnvironnementTest env(false);
    {
        BaseDonnees base;
        ouvrirBaseDeTest(base, env);
        base.executer("CREATE TABLE Journal (Identifiant Integer, Poste Integer)");
    }
    QProcessEnvironment environnement;
    environnement.insert(variableDossier, env.donnees());
    lancerPostes("IdentifiantsConcurrents.Poste", QList<QProcessEnvironment>(nombrePostes, environnement));

    // These counts are read after lancerPostes returns, on a new connection.
    BaseDonnees base;
    ouvrirBaseDeTest(base, env);
    EXPECT_EQ(base.valeur("SELECT COUNT(*) FROM Journal").toInt(), nombrePostes * lignesParPoste);
    EXPECT_EQ(base.valeur("SELECT COUNT(DISTINCT Identifiant) FROM Journal").toInt(), nombrePostes * lignesParPoste);
    EXPECT_EQ(base.valeur("SELECT COUNT(DISTINCT Poste) FROM Journal").toInt(), nombrePostes);
    EXPECT_EQ(base.valeur("SELECT MAX(Identifiant) FROM Journal").toInt(), nombrePostes * lignesParPoste);
}
