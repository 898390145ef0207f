#pragma once

#include "ui/T_FrmRecherchePI.h"

class QCheckBox;
class QComboBox;

namespace velorin {

class ChampDate;

// "Liste des bons cadeaux": the vouchers with their donor and beneficiary, filtered by the
// contract's state, expired vouchers and paid ones (a voucher turned into a reservation counts
// as paid). From it the user opens, adds and deletes vouchers; the ledger picks one from it.
// Closing it after a change tells the main window (WMActualiserPlanning).
class TListeBonsC : public T_FrmRecherchePI {
    Q_OBJECT
public:
    explicit TListeBonsC(ContexteEcrans& contexte, QWidget* parent = nullptr);

    // The list in selection mode, modal, for the ledger: the chosen voucher's Identifiant, or
    // -1. Vouchers turned into a stay are not offered.
    static int choisirBon(ContexteEcrans& contexte, QWidget* parent);

    ConditionSql instruction() const override;
    void Modifier();
    bool bonsModifies() const { return modifies_; }

protected:
    void Ajouter() override;
    void Supprimer() override;
    void doubleClicGrille() override { Modifier(); }
    ConditionSql TexteFiltre(QWidget* controle, const QString& colonne) override;
    bool ValeurRecherche(QWidget* controle, QString& colonne, QVariant& valeur) override;
    void enregistrerFermeture() override;
    void messageFenetre(QEvent::Type type) override;

private:
    void ouvrir(int identifiant);

    QComboBox* cbEtat_ = nullptr;
    QCheckBox* cbPerimes_ = nullptr;
    QCheckBox* cbPayes_ = nullptr;
    ChampDate* edDateValid_ = nullptr;
    bool modifies_ = false;
    // Chosen to receive a payment: the vouchers turned into a stay are not offered.
    bool pourPaiement_ = false;
};

} // namespace velorin
