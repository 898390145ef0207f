/*
 * Runs a whole first start through Demarrage with the shipped table description, then checks the
 * result against that description. Each described table must exist in the right database, with its
 * columns in the described order and every described index. The Planning key must refuse a double
 * booking, and verif.ini must record a completed verification for the program's version.
 */
#include "support/DossiersTest.h"

#include "app/screens/Demarrage.h"
#include "base/FichierIni.h"
#include "base/Version.h"
#include "store/BaseDonnees.h"
#include "store/DescriptionStructures.h"
#include "store/Dialecte.h"

#include <QMainWindow>
#include <QSqlQuery>

#include <gtest/gtest.h>

using namespace velorin;
using namespace velorin::test;

namespace {
// Index names as the engine lists them, lower-cased so that the comparison ignores letter case.
QStringList indexDe(BaseDonnees& base, const QString& table)
{
    QStringList noms;
    for (const BaseDonnees::Index& index : base.index(table)) noms << index.nom.toLower();
    return noms;
}
} // namespace

// A first start with the shipped description builds the whole database.
TEST(PremierDemarrage, CreeChaqueTableColonneEtIndexDecrits)
{
    EnvironnementTest env;
    Demarrage demarrage(env.services(), env.programme());
    // Returns at once, so executer does not wait on an event loop.
    demarrage.boucleEvenements = [] { return 0; };
    // The automatic backup of a first start is due; its window would wait for OK.
    QStringList sauvegardes;
    // Records the backup's prefix instead of running the backup.
    demarrage.sauvegarder = [&sauvegardes](const QString& prefixe, bool) { sauvegardes << prefixe; };
    ASSERT_EQ(demarrage.executer(), 0);
    EXPECT_EQ(sauvegardes, QStringList{"SauvAuto"});
    ASSERT_TRUE(env.dialogues.textes().isEmpty()) << env.dialogues.textes().join("\n").toStdString();

    DescriptionStructures description;
    description.charger(env.chemin("StructuresTables"));
    BaseDonnees donnees, archives;
    ouvrirBaseDeTest(donnees, env);
    archives.ouvrir(env.donnees() + "/Archives.db");

    int tables = 0;
    // One row per described table, in description order.
    QSqlQuery t = description.base().executer("SELECT DISTINCT NomTable FROM ChampDescription ORDER BY Ordre");
    while (t.next()) {
        const QString table = t.value(0).toString();
        // The Archives table lives in Archives.db and every other table in the main database;
        // neither database may hold the other's table.
        const bool registre = table.compare("Archives", Qt::CaseInsensitive) == 0;
        BaseDonnees& base = registre ? archives : donnees;
        ASSERT_TRUE(base.tableExiste(table)) << table.toStdString();
        EXPECT_NE((registre ? donnees : archives).tableExiste(table), true) << table.toStdString();
        ++tables;

        QStringList attendues;
        QSqlQuery c = description.base().executer(
            "SELECT NomChamps FROM ChampDescription WHERE NomTable = ? ORDER BY Ordre", {table});
        while (c.next()) attendues << c.value(0).toString();
        EXPECT_EQ(base.colonnes(table), attendues) << table.toStdString();

        // The index list is asked for under the table's name as the engine stores it.
        const QStringList presents = indexDe(base, base.nomTable(table));
        QSqlQuery i = description.base().executer("SELECT NomIndex FROM IndexDescription WHERE NomTable = ?", {table});
        while (i.next()) {
            // nomIndex turns a described name into the stored one; for example, the primary index
            // of Contact, whose described name is empty, becomes Contact__PRIMAIRE.
            const QString nom = dialecte::nomIndex(table, i.value(0).toString()).toLower();
            EXPECT_TRUE(presents.contains(nom)) << nom.toStdString();
        }
    }
    // A lower bound guards against a description that loaded almost nothing.
    EXPECT_GE(tables, 30);

    // One accommodation cannot be booked twice on one night.
    donnees.executer("INSERT INTO Planning (IdPrest, Jour, IdReservation) VALUES (1, '2026-07-01', 1)");
    EXPECT_THROW(donnees.executer("INSERT INTO Planning (IdPrest, Jour, IdReservation) VALUES (1, '2026-07-01', 2)"),
        std::exception);

    // After the first start, verif.ini shows no verification running or pending and the current
    // program version.
    FichierIni verif(env.donnees() + "/verif.ini");
    EXPECT_EQ(verif.lireTexte("Verification", "EnCours"), "0");
    EXPECT_EQ(verif.lireTexte("Verification", "AFaire"), "0");
    EXPECT_EQ(verif.lireTexte("Verification", "Version"), texteVersionProgramme());
}
