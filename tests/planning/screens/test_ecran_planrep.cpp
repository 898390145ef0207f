/*
 * Tests the menu planning screen, whose grid has a title row followed by one row per day, together
 * with the print buttons of both planning screens. The fixture sets today to the 10th of July.
 * Each screen calls a static print hook with the context, the date range and the parent, so the
 * tests can record the range instead of opening a print dialogue.
 */
#include "reservations/screens/EditeurTest.h"

#include "planning/screens/ModelePlanning.h"
#include "planning/screens/TFrmPlanRep.h"
#include "planning/screens/TFrmPlanning.h"

#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>

namespace velorin::test {
namespace {

class EcranPlanRep : public EditeurTest {
protected:
    EcranPlanRep() { env.horloge.reglerJour(juillet(10)); }
    ~EcranPlanRep() override
    {
        // Resets both static hooks so that a lambda capturing a finished test's locals is never
        // called later.
        TFrmPlanRep::setOuvertureImpression({});
        TFrmPlanning::setOuvertureImpression({});
    }
    static QString texte(QTableWidget* g, int ligne, int colonne)
    {
        // Empty text when the cell has no item.
        return g->item(ligne, colonne) ? g->item(ligne, colonne)->text() : QString();
    }
};

TEST_F(EcranPlanRep, DishesTypedPickedCountedAndPrinted)
{
    // One stay, with 3 dinners on the 1st, shown on row 1 under Nbre Repas.
    const int id = reservationStockee(dupont, {bleue}, juillet(1), juillet(5));
    sql("INSERT INTO Repas (Identifiant, IdReservation, Jour, IdPrest, Nombre) VALUES (1, ?, ?, ?, 3)",
        {id, iso(juillet(1)), diner});
    TFrmPlanRep ecran(contexte);
    ecran.show();
    ecran.AfficherAPartirDu(juillet(1));
    EXPECT_EQ(ecran.windowTitle(), "Planning des menus");
    EXPECT_EQ(ecran.btnOK()->text(), "&Quitter");
    QTableWidget* g = ecran.grille();
    EXPECT_EQ(g->columnCount(), 12);
    EXPECT_EQ(g->rowCount(), 46);
    EXPECT_EQ(texte(g, 0, 0), "Date");
    EXPECT_EQ(texte(g, 0, 1), "Nbre Repas");
    EXPECT_EQ(texte(g, 0, 2), "Plat 1");
    EXPECT_EQ(texte(g, 1, 0), "mer 01/07");
    EXPECT_EQ(texte(g, 1, 1), "3");
    EXPECT_EQ(texte(g, 2, 1), "");
    EXPECT_EQ(ecran.findChild<QComboBox*>("cbMois")->currentText(), "Juillet");

    // A dish typed on a day without a row creates it; the same dish later shows its occurrences.
    g->setCurrentCell(2, 2);
    g->item(2, 2)->setText("Tarte \"maison\" d'Anne");
    EXPECT_EQ(
        valeur("SELECT Plat1 FROM PlanRep WHERE Jour = ?", {iso(juillet(2))}).toString(), "Tarte \"maison\" d'Anne");
    auto* plats = ecran.findChild<QComboBox*>("cbPlats");
    EXPECT_EQ(plats->count(), 1);
    g->setCurrentCell(4, 2);
    // Emitting activated(0) puts the box's only dish into the current cell, the 4th.
    plats->activated(0);
    EXPECT_EQ(texte(g, 4, 2), "Tarte \"maison\" d'Anne");
    // Moving away and back refreshes the occurrence label for the current cell.
    g->setCurrentCell(3, 2);
    g->setCurrentCell(4, 2);
    EXPECT_EQ(ecran.findChild<QLabel*>("lbOccurences")->text(),
        "Première fois : 02/07/2026 - Dernière fois : 04/07/2026 - Nombre de fois : 2");

    // Renaming a column changes its title only; three dish columns keep the others' data.
    ecran.findChild<QLineEdit*>("edNomPlat")->setText("Dessert");
    ecran.ValiderNomColonne();
    EXPECT_EQ(texte(g, 0, 2), "Dessert");
    EXPECT_EQ(texte(g, 2, 2), "Tarte \"maison\" d'Anne");
    ecran.findChild<QSpinBox*>("SPENbPlats")->setValue(3);
    // The dish count plus the Date and Nbre Repas columns: 3 gives 5, and 10 gives 12.
    EXPECT_EQ(g->columnCount(), 5);
    ecran.findChild<QSpinBox*>("SPENbPlats")->setValue(10);
    EXPECT_EQ(g->columnCount(), 12);

    // Month navigation wraps over the year.
    ecran.AfficherAPartirDu(QDate(2026, 1, 1));
    ecran.MoisPrecedent();
    EXPECT_EQ(ecran.dateAffichage(), QDate(2025, 12, 1));
    EXPECT_EQ(ecran.findChild<QComboBox*>("cbAnnee")->currentText(), "2025");
    ecran.MoisSuivant();
    EXPECT_EQ(ecran.dateAffichage(), QDate(2026, 1, 1));

    // The print button saves the grid's columns and opens the print selection for two weeks.
    QDate debut, fin;
    TFrmPlanRep::setOuvertureImpression([&](ContexteEcrans&, const QDate& d, const QDate& f, QWidget*) {
        debut = d;
        fin = f;
    });
    ecran.findChild<QSpinBox*>("SPENbPlats")->setValue(3);
    ecran.findChild<QPushButton*>("BtnImpPlan")->click();
    // With nothing selected, printing covers two weeks from today, the 10th to the 24th. The saved
    // layout has 5 columns, matching three dishes.
    EXPECT_EQ(debut, juillet(10));
    EXPECT_EQ(fin, juillet(24));
    const auto colonnes = commun.disposition().LireColonnes("TFrmPlanRep", "GrillePlanning");
    ASSERT_TRUE(colonnes);
    EXPECT_EQ(colonnes->size(), 5);
}

// The planning's print button: the days selected, or two weeks from today.
TEST_F(EcranPlanRep, PlanningPrintButtonTakesTheSelectedDays)
{
    QDate debut, fin;
    TFrmPlanning::setOuvertureImpression([&](ContexteEcrans&, const QDate& d, const QDate& f, QWidget*) {
        debut = d;
        fin = f;
    });
    TFrmPlanning planning(contexte);
    planning.show();
    planning.AfficherAPartirDu(juillet(1));
    auto* bouton = planning.findChild<QPushButton*>("BtnImpPlan");
    ASSERT_TRUE(bouton->isEnabled());
    QItemSelectionModel* selection = planning.grille()->selectionModel();
    // Selecting offsets 3 to 8 prints the 4th to the 9th. Selecting a single cell falls back to
    // two weeks from today.
    selection->select(QItemSelection(planning.modele()->indexDe({0, 3}), planning.modele()->indexDe({0, 8})),
        QItemSelectionModel::ClearAndSelect);
    bouton->click();
    EXPECT_EQ(debut, juillet(4));
    EXPECT_EQ(fin, juillet(9));
    selection->select(planning.modele()->indexDe({0, 3}), QItemSelectionModel::ClearAndSelect);
    bouton->click();
    EXPECT_EQ(debut, juillet(10));
    EXPECT_EQ(fin, juillet(24));
}

} // namespace
} // namespace velorin::test
