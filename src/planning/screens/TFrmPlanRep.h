#pragma once

#include "planning/PlanningRepas.h"
#include "ui/T_FrmSaisieStd.h"

#include <functional>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTableWidget;

namespace velorin {

// "Planning des menus": the dishes of each day typed in a grid of up to ten dish columns beside
// the meals booked, a dish already served picked from a list, and the period printed.
class TFrmPlanRep : public T_FrmSaisie {
    Q_OBJECT
public:
    explicit TFrmPlanRep(ContexteEcrans& contexte, QWidget* parent = nullptr);

    QDate dateAffichage() const { return debut_; }
    void AfficherAPartirDu(const QDate& debut);
    void MoisPrecedent();
    void MoisSuivant();
    // Fills the grid again from the table, keeping the column widths and the selection.
    void RemplirGrille();
    // Choosing cell (ligne, colonne): the dish list, the title and the occurrences follow.
    void ChoisirCellule(int ligne, int colonne);
    // BtnValidNomCol.
    void ValiderNomColonne();
    // BtnImpPlan: saves the grid's columns, then opens the print selection (today to today + 14).
    void ImprimerPlanning();
    // What BtnImpPlan opens (the print selection in mode 5, set by the shell).
    using OuvertureImpression = std::function<void(ContexteEcrans&, const QDate& debut, const QDate& fin, QWidget*)>;
    static void setOuvertureImpression(OuvertureImpression ouverture);
    // The grid's columns as saved for the printout.
    QList<TColonneGrille> colonnesGrille() const;

    QTableWidget* grille() const { return grille_; }

protected:
    void preparerAffichage() override;
    void enregistrerFermeture() override;
    void messageFenetre(QEvent::Type type) override;
    bool eventFilter(QObject* objet, QEvent* evenement) override;

private:
    void choisirMoisAnnee();
    void ajouterAnnee(int annee);
    void remplirPlats(int n);
    void celluleModifiee(int ligne, int colonne);
    void platChoisi(int index);
    void executer(const std::function<void()>& action);

    PlanningRepas repas_;
    QDate debut_;
    TMoisMenu mois_{};
    int colonnePlats_ = -1; // the dish column cbPlats was filled for
    bool remplissage_ = false;
    QComboBox* cbMois_ = nullptr;
    QComboBox* cbAnnee_ = nullptr;
    QDateEdit* dateAff_ = nullptr;
    QSpinBox* spNbPlats_ = nullptr;
    QComboBox* cbPlats_ = nullptr;
    QLineEdit* edNomPlat_ = nullptr;
    QLabel* lbOccurences_ = nullptr;
    QTableWidget* grille_ = nullptr;
};

} // namespace velorin
