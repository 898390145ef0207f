/*
 * Tests the per-workstation layout store reached through commun.disposition(). Window positions
 * live in TaillePos, column widths in TailleCols, grid columns in ColGrille, colours in Couleurs,
 * events in Trace and holidays in JoursFerie. Each test gets a fixture whose DMCommun points at
 * the test environment's data folder and whose layout tables are created at construction. Tests
 * check both what the Disposition methods return and the raw rows left behind, counted with
 * compter. Rows are kept per workstation, and the environment's workstation is named POSTE-TEST.
 */
#include "support/DossiersTest.h"
#include "support/TablesDisposition.h"

#include "store/DMCommun.h"
#include "store/Disposition.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

using namespace velorin;
using namespace velorin::test;

namespace {

class DispositionTest : public ::testing::Test {
protected:
    DispositionTest()
        : commun(env.services(), env.programme())
    {
        commun.setDossierDonnees(env.donnees());
        creerTablesDisposition(base());
    }

    BaseDonnees& base() { return commun.base(); }
    // Each use calls commun.disposition() again, so the tests never hold one Disposition across
    // operations.
    Disposition disposition() { return commun.disposition(); }
    // Reads the first column of the first row as an int; a NULL value reads as 0 through
    // QVariant::toInt.
    int compter(const QString& sql, const QVariantList& valeurs = {}) { return base().valeur(sql, valeurs).toInt(); }
    // Writes a TaillePos row directly, bypassing Disposition, so tests can seed rows for any
    // workstation or key. Only the workstation, the key and the x position vary; the other four
    // columns are fixed.
    void ajouterPosition(const QString& poste, const QString& fenetre, int x)
    {
        base().executer("INSERT INTO TaillePos VALUES (?, ?, ?, 0, 500, 300, 0)", {poste, fenetre, x});
    }

    // Declared before commun: members are built in declaration order, and commun's initializer
    // reads env.services() and env.programme().
    EnvironnementTest env{false};
    DMCommun commun;
};

} // namespace

// Saving twice under TFrmClients stores one row per list entry, and the second save rewrites them.
// Expects several things: reading with the key in lower case returns the second list, the seeded
// bare-key row is gone, and the TFrmClients_1 row holds 0 in its last field from the second save
// rather than 1 from the first.
TEST_F(DispositionTest, PositionEnregistreePuisRelue)
{
    ajouterPosition("POSTE-TEST", "TFrmClients", 1); // row of an older version, under the bare key
    disposition().EnregistrerDisposition("TFrmClients", {{10, 20, 640, 480, 0}, {0, 0, 180, 0, 1}});
    disposition().EnregistrerDisposition("TFrmClients", {{11, 21, 641, 481, 0}, {0, 0, 170, 0, 0}});

    const auto lues = disposition().LireDisposition("tfrmclients");
    ASSERT_TRUE(lues.has_value());
    EXPECT_EQ(*lues, (QList<TDisposition>{{11, 21, 641, 481, 0}, {0, 0, 170, 0, 0}}));
    // Two rows in all, TFrmClients_0 and TFrmClients_1: the bare-key row did not survive the
    // saves.
    EXPECT_EQ(compter("SELECT COUNT(*) FROM TaillePos"), 2);
    EXPECT_EQ(compter("SELECT COUNT(*) FROM TaillePos WHERE Fenetre = 'TFrmClients_1' AND Autre = 0"), 1);
}

// Expects a read of TFrmPrest to return this workstation's TFrmPrest_0 and then TFrmPrestation_0,
// whose key begins with TFrmPrest. TFrmReserv_0 does not match, and AUTRE-POSTE's row is ignored
// even though its key is exact.
TEST_F(DispositionTest, LaFenetreQuiProlongeLaCleSuitDansLaListe)
{
    ajouterPosition("POSTE-TEST", "TFrmPrest_0", 1);
    ajouterPosition("POSTE-TEST", "TFrmPrestation_0", 2);
    ajouterPosition("POSTE-TEST", "TFrmReserv_0", 3);
    ajouterPosition("AUTRE-POSTE", "TFrmPrest_0", 4);

    const auto lues = disposition().LireDisposition("TFrmPrest");
    ASSERT_TRUE(lues.has_value());
    ASSERT_EQ(lues->size(), 2);
    // PosX 1 and 2 identify the seeded rows, so these checks fix the order: the exact key's row
    // first, then the longer key's.
    EXPECT_EQ(lues->at(0).PosX, 1);
    EXPECT_EQ(lues->at(1).PosX, 2);
}

// Neither another workstation's TFrmClients_0 nor this workstation's TFrmClientsBis_0 counts as a
// stored position for TFrmClients. Widths and columns have no rows at all and read as no value
// too.
TEST_F(DispositionTest, PositionAbsente)
{
    ajouterPosition("AUTRE-POSTE", "TFrmClients_0", 4);
    ajouterPosition("POSTE-TEST", "TFrmClientsBis_0", 4);
    EXPECT_FALSE(disposition().LireDisposition("TFrmClients").has_value());
    EXPECT_FALSE(disposition().LireLargeurs("TFrmClients").has_value());
    EXPECT_FALSE(disposition().LireColonnes("TFrmClients", "Grille").has_value());
}

// With every table dropped, each write is skipped silently and each read gives no value. Colours
// fall back to their defaults, and CreerJourFerie returns 0. No dialog is shown.
TEST_F(DispositionTest, SansTablesRienNEstFaitNiSignale)
{
    for (const char* table : {"TaillePos", "TailleCols", "ColGrille", "Couleurs", "Trace", "JoursFerie"})
        base().executer(QStringLiteral("DROP TABLE %1").arg(QLatin1String(table)));

    disposition().EnregistrerDisposition("TFrmClients", {{10, 20, 640, 480, 0}});
    disposition().EnregistrerLargeurs("TFrmClients", {{"Grille", 0, 80}});
    disposition().EnregistrerColonnes("TFrmClients", "Grille", {{0, "Nom", "Nom", true, 80}});
    disposition().EnregistrerCouleurs(couleursParDefaut());
    commun.TracerEvenement("rien");
    EXPECT_FALSE(disposition().LireDisposition("TFrmClients").has_value());
    EXPECT_FALSE(disposition().LireLargeurs("TFrmClients").has_value());
    EXPECT_FALSE(disposition().LireColonnes("TFrmClients", "Grille").has_value());
    EXPECT_EQ(disposition().LireCouleurs(), couleursParDefaut());
    EXPECT_EQ(disposition().CreerJourFerie(), 0);
    disposition().SupprimerJourFerie(1);
    EXPECT_TRUE(env.dialogues.messages.isEmpty());
    // An empty table list shows that neither the writes nor the colour read recreated any table.
    EXPECT_TRUE(base().tables().isEmpty());
}

// Widths are kept per exact window key: those saved for TFrmPrestation are not read for TFrmPrest.
// The second TFrmPrest save replaces the first list whole, including the GrilleTarifs entry it no
// longer names.
TEST_F(DispositionTest, LargeursDeLaSeuleFenetre)
{
    disposition().EnregistrerLargeurs("TFrmPrestation", {{"Grille", 0, 999}});
    disposition().EnregistrerLargeurs("TFrmPrest", {{"Grille", 0, 120}, {"", 1, 50}, {"GrilleTarifs", 2, 70}});
    disposition().EnregistrerLargeurs("TFrmPrest", {{"Grille", 0, 130}, {"Grille", 1, 90}});

    const auto lues = disposition().LireLargeurs("TFrmPrest");
    ASSERT_TRUE(lues.has_value());
    EXPECT_EQ(*lues, (QList<TLargeurCol>{{"Grille", 0, 130}, {"Grille", 1, 90}}));
    // Three rows for this workstation: one for TFrmPrestation plus the two of the latest TFrmPrest
    // save. The third entry of the first save was therefore deleted, not left behind.
    EXPECT_EQ(compter("SELECT COUNT(*) FROM TailleCols WHERE Ordinateur = 'POSTE-TEST'"), 3);
}

// The grid name is matched without regard to letter case when reading, and saving the same grid
// twice rewrites its rows instead of adding to them.
TEST_F(DispositionTest, ColonnesDUneGrille)
{
    const QList<TColonneGrille> colonnes{
        {1, "Ville", "Ville", true, 90}, {0, "Nom", "Nom", true, 120}, {2, "Societe", "Organisme", false, 80}};
    disposition().EnregistrerColonnes("TFrmClients", "Grille", colonnes);
    disposition().EnregistrerColonnes("TFrmClients", "Autre", {{0, "Nom", "Nom", true, 10}});
    disposition().EnregistrerColonnes("TFrmClients", "Grille", colonnes);

    const auto lues = disposition().LireColonnes("TFrmClients", "grille");
    ASSERT_TRUE(lues.has_value());
    // Read back in column order.
    EXPECT_EQ(*lues, (QList<TColonneGrille>{colonnes.at(1), colonnes.at(0), colonnes.at(2)}));
    // Four rows: the three columns of Grille, stored once despite two saves, plus the one of
    // Autre.
    EXPECT_EQ(compter("SELECT COUNT(*) FROM ColGrille"), 4);
}

// Checks the colour table by index: names, group labels and default values, and the conversions to
// HTML text and to QColor. depuisQColor gives back the stored value that versQColor converted.
TEST(Couleurs, NomsValeursEtGroupes)
{
    EXPECT_EQ(couleurs::nom(0), u"Titre principal de l'application"_qs);
    EXPECT_EQ(couleurs::nom(20), u"Couleur de fond des titres de mois du planning"_qs);
    EXPECT_EQ(couleurs::groupe(6), u"Programme"_qs);
    EXPECT_EQ(couleurs::groupe(10), u"Jours"_qs);
    EXPECT_EQ(couleurs::groupe(14), u"Réservations"_qs);
    EXPECT_EQ(couleurs::groupe(15), u"Internet"_qs);
    // Red in the low byte.
    EXPECT_EQ(couleurs::defaut(0), 0x45CEFC);
    EXPECT_EQ(couleurs::defaut(11), 0x0000FF);
    EXPECT_EQ(couleurs::versHtml(couleurs::defaut(18)), "#FA3246");
    EXPECT_EQ(couleurs::versQColor(couleurs::defaut(1)), QColor(0x47, 0x5C, 0xEF));
    EXPECT_EQ(couleurs::depuisQColor(QColor(0x47, 0x5C, 0xEF)), couleurs::defaut(1));
}

// The first read finds the Couleurs table empty and appends one row per colour, 21 in all. Colour
// n gets Identifiant n + 1, its name and its default value. A second read adds nothing, since the
// count stays 21.
TEST_F(DispositionTest, PremiereLectureDesCouleursAjouteLesValeursParDefaut)
{
    EXPECT_EQ(disposition().LireCouleurs(), couleursParDefaut());

    QSqlQuery q = base().executer("SELECT Identifiant, Nom, Valeur FROM Couleurs ORDER BY Identifiant");
    int n = 0;
    while (q.next()) {
        EXPECT_EQ(q.value(0).toInt(), n + 1);
        EXPECT_EQ(q.value(1).toString(), couleurs::nom(n));
        EXPECT_EQ(q.value(2).toInt(), couleurs::defaut(n));
        ++n;
    }
    EXPECT_EQ(n, 21);
    EXPECT_EQ(disposition().LireCouleurs(), couleursParDefaut());
    EXPECT_EQ(compter("SELECT COUNT(*) FROM Couleurs"), 21);
}

// A stored row is matched to its colour by name, regardless of letter case and of its Identifiant:
// the upper-cased name of colour 4 under Identifiant 7 sets colour 4 to 255. The 20 missing
// colours are appended after the largest identifier with their defaults.
TEST_F(DispositionTest, CouleursStockeesEtEnregistrees)
{
    base().executer("INSERT INTO Couleurs VALUES (7, ?, 255)", {couleurs::nom(4).toUpper()});

    commun.LireCouleurs();
    EXPECT_EQ(commun.couleurs()[4], 255);
    TCouleurs lues = disposition().LireCouleurs();
    EXPECT_EQ(lues[4], 255);
    EXPECT_EQ(lues[5], couleurs::defaut(5));
    // 7 seeded plus 20 appended, numbered 8 to 27, gives a maximum of 27.
    EXPECT_EQ(compter("SELECT MAX(Identifiant) FROM Couleurs"), 27);

    // Deleting row 27 leaves one colour without a row. Saving through commun writes it again,
    // updates row 7 in place and refreshes commun.couleurs(), so the table is back to 21 rows.
    base().executer("DELETE FROM Couleurs WHERE Identifiant = 27");
    lues[20] = 0x123456;
    lues[4] = 0x654321;
    commun.EnregistrerCouleurs(lues);
    EXPECT_EQ(commun.couleurs(), lues);
    EXPECT_EQ(disposition().LireCouleurs(), lues);
    EXPECT_EQ(compter("SELECT Valeur FROM Couleurs WHERE Identifiant = 7"), 0x654321);
    EXPECT_EQ(compter("SELECT COUNT(*) FROM Couleurs"), 21);
}

// Expects the event text cut to 100 characters and the date in ISO form. The time is kept to the
// minute, so 08:05:42 is stored as 08:05. The workstation name is filled in and the user column is
// left empty.
TEST_F(DispositionTest, TraceCoupeeA100Caracteres)
{
    const QString message = QString(100, QLatin1Char('a')) + QString(20, QLatin1Char('b'));
    ASSERT_EQ(message.size(), 120);
    env.horloge.regler(QDateTime(QDate(2026, 3, 4), QTime(8, 5, 42)));
    commun.TracerEvenement(message);

    QSqlQuery q = base().executer("SELECT DateEvmt, HeureEvmt, Ordinateur, Utilisat, Evenement FROM Trace");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "2026-03-04");
    EXPECT_EQ(q.value(1).toString(), "08:05");
    EXPECT_EQ(q.value(2).toString(), "POSTE-TEST");
    EXPECT_EQ(q.value(3).toString(), "");
    EXPECT_EQ(q.value(4).toString(), QString(100, QLatin1Char('a')));
    EXPECT_FALSE(q.next());
}

// nomPoste reads the platform name at each call and keeps at most 15 characters, so the
// 25-character name becomes UN-NOM-DE-POSTE. An empty name is replaced by a fixed label.
TEST_F(DispositionTest, NomDuPoste)
{
    env.plateforme.nom = "UN-NOM-DE-POSTE-TROP-LONG";
    EXPECT_EQ(commun.nomPoste(), "UN-NOM-DE-POSTE");
    env.plateforme.nom = "";
    EXPECT_EQ(commun.nomPoste(), "Ordinateur Inconnu");
}

// CreerJourFerie returns one more than the largest identifier: 1 on an empty table, 42 once row 41
// exists. Deleting 41 removes it and deleting the absent 99 is silent, leaving rows 1 and 42.
TEST_F(DispositionTest, JoursFeries)
{
    EXPECT_EQ(disposition().CreerJourFerie(), 1);
    base().executer("INSERT INTO JoursFerie (Identifiant, Libelle) VALUES (41, 'Pâques')");
    EXPECT_EQ(disposition().CreerJourFerie(), 42);
    disposition().SupprimerJourFerie(41);
    disposition().SupprimerJourFerie(99);
    EXPECT_EQ(compter("SELECT COUNT(*) FROM JoursFerie"), 2);
    EXPECT_EQ(compter("SELECT COUNT(*) FROM JoursFerie WHERE Identifiant = 41"), 0);
    EXPECT_TRUE(env.dialogues.messages.isEmpty());
}

// JoursFerie is rebuilt without its Libelle column, and the creation then fails. CreerJourFerie
// returns 0, shows exactly one message with the fixed French prefix, and leaves no row.
TEST_F(DispositionTest, EchecDeCreationDUnJourFerie)
{
    base().executer("DROP TABLE JoursFerie");
    base().executer("CREATE TABLE JoursFerie (Identifiant Integer, DateDeb date, DateFin date)");
    EXPECT_EQ(disposition().CreerJourFerie(), 0);
    ASSERT_EQ(env.dialogues.textes().size(), 1);
    EXPECT_TRUE(env.dialogues.textes().at(0).startsWith(
        u"Erreur lors de la création d'un nouvel enregistrement dans la table des jours fériés : "_qs));
    EXPECT_EQ(compter("SELECT COUNT(*) FROM JoursFerie"), 0);
}
