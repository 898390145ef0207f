#pragma once

#include "billing/Recettes.h"
#include "ui/ModeleListe.h"
#include "ui/T_FrmPI.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QCheckBox;
class QTableView;

namespace velorin {

class ChampDate;
class Navigateur;
class SaisieMontant;

// The payments of one reservation (idRef > 0) or gift voucher (minus its identifier): the
// income entries of the ledger that name it, entered, changed and deleted in place. Each save
// and deletion goes through the ledger's operations, which recompute the paid amount with it.
class TFrmSaisieRecettes : public T_FrmPI {
    Q_OBJECT
public:
    TFrmSaisieRecettes(ContexteEcrans& contexte, int idRef, double montantPropose, QWidget* parent = nullptr);

    // Opens the dialog, modal; returns the amount paid once it is closed (the ledger's sum).
    static double SaisirEncaissements(
        ContexteEcrans& contexte, int idRef, double montantPropose, QWidget* parent = nullptr);

    // The navigator's operations.
    void Inserer();
    void Supprimer();
    bool Enregistrer();
    void Annuler();
    // An entry is being typed (new, or changed and not saved).
    bool enEdition() const { return enEdition_; }
    // The entry shown; Identifiant 0 when none.
    const TEcriture& ecritureCourante() const { return courante_; }
    // The amount paid as the ledger says, read when the dialog closed.
    double totalEncaisse() const { return total_; }

    QTableView* grille() const { return grille_; }
    Navigateur* navigateur() const { return navigateur_; }

protected:
    void done(int resultat) override;
    void closeEvent(QCloseEvent* evenement) override;

private:
    void construire();
    void relire(int identifiant);
    void afficherLigne(int ligne);
    void afficher(const TEcriture& ecriture);
    void lireChamps(TEcriture& ecriture) const;
    void marquerModifiee();
    void majEtat();
    void taxeCochee(bool cochee);
    // Before moving to another entry: the one being typed is saved; false when it was refused.
    bool quitterSaisie();
    // Closing while an entry is typed asks whether to drop it.
    bool peutFermer();
    void remplirModes();
    void remplirTypesPaiement();

    Recettes& recettes_;
    QCheckBox* cbTaxe_ = nullptr;
    int idRef_;
    double montantPropose_;
    QString suggestionNom_;
    QString suggestionDates_;
    TEcriture courante_;
    bool enEdition_ = false;
    bool affichage_ = false;
    int ligne_ = -1;
    double total_ = 0;

    ModeleListe modele_;
    QTableView* grille_ = nullptr;
    ChampDate* edDateEcr_ = nullptr;
    QLineEdit* edLibelle_ = nullptr;
    QComboBox* cbModePaie_ = nullptr;
    QLineEdit* edNature_ = nullptr;
    QComboBox* cbTypePaiement_ = nullptr;
    SaisieMontant* edMontant_ = nullptr;
    Navigateur* navigateur_ = nullptr;
    QWidget* zoneSaisie_ = nullptr;
};

} // namespace velorin
