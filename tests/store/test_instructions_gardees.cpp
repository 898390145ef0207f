#include "support/DossiersTest.h"

#include "base/Erreur.h"
#include "store/BaseDonnees.h"

#include <QDate>
#include <QSqlRecord>

#include <gtest/gtest.h>

using namespace velorin;
using namespace velorin::test;

namespace {

void remplir(BaseDonnees& base)
{
    base.executer("CREATE TABLE Sejours (A INTEGER PRIMARY KEY, Nom CHAR(20), Jour DATE)");
    for (int a : {1, 2, 3})
        base.executer("INSERT INTO Sejours (A, Nom, Jour) VALUES (?, ?, ?)",
            {a, QStringLiteral("nom %1").arg(a), a == 2 ? QVariant() : QVariant(QDate(2025, 6, a))});
}

} // namespace

// A statement run again (with other values) while the rows of its previous run are still read:
// each run keeps its own rows, values and column names.
TEST(InstructionsGardees, ChaqueExecutionGardeSesLignes)
{
    EnvironnementTest env(false);
    BaseDonnees base;
    ouvrirBaseDeTest(base, env);
    remplir(base);
    const QString sql = "SELECT A, Nom, Jour FROM Sejours WHERE A >= ? ORDER BY A";
    QSqlQuery dehors = base.executer(sql, {1});
    QList<int> lus;
    QList<int> suivants;
    while (dehors.next()) {
        const int a = dehors.value(0).toInt();
        lus.append(a);
        EXPECT_EQ(dehors.value("Nom").toString().trimmed(), QStringLiteral("nom %1").arg(a));
        EXPECT_EQ(dehors.record().value("Jour").isNull(), a == 2) << a;
        if (a != 2) {
            EXPECT_EQ(dehors.value(2).toDate(), QDate(2025, 6, a));
        }
        QSqlQuery dedans = base.executer(sql, {a + 1});
        int n = 0;
        while (dedans.next()) ++n;
        suivants.append(n);
    }
    EXPECT_EQ(lus, QList<int>({1, 2, 3}));
    EXPECT_EQ(suivants, QList<int>({2, 1, 0}));
}

// Changes of rows report how many rows they touched at every run; a run that fails is reported
// and the next run of the same statement works.
TEST(InstructionsGardees, LesModificationsEtLesEchecsSeRepetent)
{
    EnvironnementTest env(false);
    BaseDonnees base;
    ouvrirBaseDeTest(base, env);
    remplir(base);
    const QString modifier = "UPDATE Sejours SET Nom = ? WHERE A >= ?";
    EXPECT_EQ(base.executer(modifier, {"x", 2}).numRowsAffected(), 2);
    EXPECT_EQ(base.executer(modifier, {"y", 1}).numRowsAffected(), 3);
    EXPECT_EQ(base.executer(modifier, {"z", 9}).numRowsAffected(), 0);
    const QString ajouter = "INSERT INTO Sejours (A, Nom) VALUES (?, ?)";
    EXPECT_THROW(base.executer(ajouter, {1, "doublon"}), Erreur);
    EXPECT_EQ(base.executer(ajouter, {4, "quatre"}).numRowsAffected(), 1);
    EXPECT_EQ(base.valeur("SELECT Nom FROM Sejours WHERE A = ?", {4}).toString().trimmed(), "quatre");
}

// Another connection (another workstation) adds a column: a statement already run (its plan
// kept by the server) reads the table as it is now.
TEST(InstructionsGardees, UneColonneAjouteeParUnAutrePosteSeLit)
{
    if (!surServeurDeTest()) GTEST_SKIP() << "the statements kept prepared on the server";
    EnvironnementTest env(false);
    BaseDonnees base;
    ouvrirBaseDeTest(base, env);
    remplir(base);
    const QString sql = "SELECT * FROM Sejours WHERE A = ?";
    const int avant = base.executer(sql, {1}).record().count();
    {
        BaseDonnees autre;
        ouvrirBaseDeTest(autre, env);
        autre.executer("ALTER TABLE Sejours ADD COLUMN Couleur INTEGER");
        autre.executer("UPDATE Sejours SET Couleur = ? WHERE A = ?", {7, 1});
    }
    QSqlQuery q = base.executer(sql, {1});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.record().count(), avant + 1);
    EXPECT_EQ(q.value("Couleur").toInt(), 7);
}
