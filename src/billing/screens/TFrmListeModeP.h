#pragma once

#include "billing/ModesPaiement.h"
#include "ui/T_FrmPI.h"

class QLineEdit;
class QTableWidget;
class QToolButton;

namespace velorin {

class Navigateur;

// The payment modes: their names in a grid, the one selected changed in the box below, saved
// or dropped with the buttons beside the navigator. Moving to another mode or closing saves
// the name being typed. A mode used by the ledger cannot be deleted.
class TFrmListeModeP : public T_FrmPI {
    Q_OBJECT
public:
    explicit TFrmListeModeP(ContexteEcrans& contexte, QWidget* parent = nullptr);

    // "Ajouter un mode de paiement": a new mode, named in the box and saved by Enregistrer.
    void AjouterMode();
    // "Supprimer un mode de paiement".
    void SupprimerMode();
    // Save and cancel of the navigator. Enregistrer is false when the name was refused.
    bool Enregistrer();
    void Annuler();
    // A name is being typed (a new mode, or a change not saved yet).
    bool enEdition() const { return enEdition_; }

    const QList<TModePaiement>& modes() const { return modes_; }
    int ligneCourante() const { return ligne_; }
    void allerLigne(int ligne);

protected:
    void done(int resultat) override;
    void closeEvent(QCloseEvent* evenement) override;

private:
    bool peutFermer();
    void relire(int identifiant);
    void afficher();
    void majEtat();

    ModesPaiement modesPaiement_;
    QList<TModePaiement> modes_;
    int ligne_ = -1;
    bool nouveau_ = false;
    bool enEdition_ = false;
    bool affichage_ = false;

    QTableWidget* grille_ = nullptr;
    QLineEdit* edNom_ = nullptr;
    Navigateur* navigateur_ = nullptr;
    QToolButton* btnEnregistrer_ = nullptr;
    QToolButton* btnAnnuler_ = nullptr;
};

} // namespace velorin
