#pragma once

#include "billing/Recettes.h"
#include "ui/T_FrmSaisieStd.h"

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QToolButton;

namespace velorin {

class ChampDate;
class EditNombre;

// One entry of the ledger, income or expense, as the ledger list adds or changes it. "&OK"
// saves it through the ledger, which checks it and recomputes the paid amounts in the same
// transaction; "&Annuler" leaves the stored entry as it was.
//
// An expense names a supplier by its company name: one the contacts do not know is offered
// for creation when the box is left and again at "&OK". An income entry names a reservation,
// chosen in the reservation list, or a gift voucher chosen in the voucher list.
class TFrmDepRec : public T_FrmSaisieStd {
    Q_OBJECT
public:
    // The entry given by CreerEcriture (new) or ModifierEcriture.
    TFrmDepRec(ContexteEcrans& contexte, const TEcriture& ecriture, QWidget* parent = nullptr);

    // How a reservation is picked (the reservation list in selection mode): its identifier, or
    // -1 when none was chosen. Without one, the search button of income entries is disabled.
    using ChoixReservation = std::function<int(ContexteEcrans&, QWidget*)>;
    static void setChoixReservation(ChoixReservation choix);
    static const ChoixReservation& choixReservation();

    // The entry as saved by "&OK" (its identifier, the reference chosen).
    const TEcriture& ecriture() const { return ecriture_; }

    // The search button next to the reference.
    void RechercherReference();
    // The supplier typed is looked up (the box was left); an unknown one may be created.
    // False when the name matches no supplier and none was created.
    bool VerifierFournisseur();

protected:
    bool Valider() override;

private:
    bool depense() const { return ecriture_.TypeEcr == TypeEcriture::Depense; }
    void afficherReference();

    TEcriture ecriture_;
    // The company name the reference was last resolved from, so that it is asked about once.
    QString societeVerifiee_;

    QLabel* lblReference_ = nullptr;
    QLineEdit* edReference_ = nullptr;
    QToolButton* btnRechercher_ = nullptr;
    QRadioButton* rbReservation_ = nullptr;
    QRadioButton* rbBonCadeau_ = nullptr;
    QLabel* lblRefPiece_ = nullptr;
    QLineEdit* edRefPiece_ = nullptr;
    ChampDate* edDateEcr_ = nullptr;
    QLineEdit* edLibelle_ = nullptr;
    QComboBox* cbModePaie_ = nullptr;
    EditNombre* edMontant_ = nullptr;
    QLineEdit* edNature_ = nullptr;
    QComboBox* cbTypePaiement_ = nullptr;
};

} // namespace velorin
