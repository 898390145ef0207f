#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace velorin {

class ChampDate;
class SaisieMontant;
struct ContexteEcrans;
struct TMontantsGroupe;
struct TReservation;
struct TTotalSejour;

// "Contrat de réservation, prix", the amounts frame of the reservation editor: the price and
// its VAT, the discount, the deposit, what was paid and what is due, the contract's dates, the
// invoice number, the commission, the documents' choices and, for a reservation invoiced with
// others, the group's amounts. It shows them, lays them out two by two or one by one, and tells
// the editor what was typed or asked for.
class TCadreMontantsReserv : public QWidget {
    Q_OBJECT
public:
    explicit TCadreMontantsReserv(ContexteEcrans& contexte, QWidget* parent = nullptr);

    SaisieMontant* edPrixTotal() const { return edPrixTotal_; }
    SaisieMontant* edDontTVA() const { return edDontTVA_; }
    QToolButton* btnDetailTTC() const { return btnDetailTTC_; }
    SaisieMontant* edRemise() const { return edRemise_; }
    QComboBox* cbTypeRemise() const { return cbTypeRemise_; }
    QCheckBox* cbAvecArrhes() const { return cbAvecArrhes_; }
    SaisieMontant* edAcompte() const { return edAcompte_; }
    SaisieMontant* edDejaPaye() const { return edDejaPaye_; }
    QPushButton* btnPaiements() const { return btnPaiements_; }
    SaisieMontant* edResteDu() const { return edResteDu_; }
    ChampDate* edDateSaisie() const { return edDateSaisie_; }
    ChampDate* edDateEdition() const { return edDateEdition_; }
    ChampDate* edDateConfirmation() const { return edDateConfirmation_; }
    QLineEdit* edNumFacture() const { return edNumFacture_; }
    QComboBox* cbCommission() const { return cbCommission_; }
    SaisieMontant* edMontantCom() const { return edMontantCom_; }
    QComboBox* cbCopieA() const { return cbCopieA_; }
    QCheckBox* cbApercu() const { return cbApercu_; }
    QPushButton* btnEditions() const { return btnEditions_; }
    // The controls in tabulation order.
    QList<QWidget*> ordreTabulation() const;

    // The fields two by two (`paires` 2) or one by one (1).
    void disposer(int paires);
    // "Copie à" (an empty entry first) and "Commission", the choices kept where they still exist.
    void remplirListes(const QStringList& adressesCopie, const QStringList& commissions);

    // Everything emptied: no discount, no commission.
    void vider();
    // The amounts and dates of a stored reservation; `commission` is the name of its type.
    void afficher(const TReservation& r, const QString& commission);
    // The amounts of the group the reservation is invoiced with; hidden when there is none.
    void afficherGroupe(const TMontantsGroupe& groupe);
    void cacherGroupe();
    // The price just computed: total, VAT, deposit, commission, and what is due when known.
    void afficherTotal(const TTotalSejour& total);
    // Read-only while a reservation is locked.
    void setVerrouille(bool verrouille);
    // The payment button and the documents, usable once the hosting screen plugged them in.
    void activerSorties(bool paiements, bool documents);

    // The commission type chosen, trimmed; empty for none.
    QString commissionChoisie() const;
    // remise::Euros or remise::Pourcentage.
    int typeRemise() const;
    QString copieA() const;
    bool apercu() const;

signals:
    // Anything typed that the reservation keeps.
    void modifiee();
    // Typed or chosen, and changing the price (after modifiee).
    void prixAChanger();
    void detailTTC();
    void paiements();
    // An entry of "Editions / Mails", by its rank in the menu.
    void document(int rang);

private:
    void construire(ContexteEcrans& contexte);
    void connecter();

    SaisieMontant* edPrixTotal_ = nullptr;
    SaisieMontant* edDontTVA_ = nullptr;
    QToolButton* btnDetailTTC_ = nullptr;
    SaisieMontant* edRemise_ = nullptr;
    QComboBox* cbTypeRemise_ = nullptr;
    QCheckBox* cbAvecArrhes_ = nullptr;
    SaisieMontant* edAcompte_ = nullptr;
    SaisieMontant* edDejaPaye_ = nullptr;
    QPushButton* btnPaiements_ = nullptr;
    SaisieMontant* edResteDu_ = nullptr;
    ChampDate* edDateSaisie_ = nullptr;
    ChampDate* edDateEdition_ = nullptr;
    ChampDate* edDateConfirmation_ = nullptr;
    QLineEdit* edNumFacture_ = nullptr;
    QComboBox* cbCommission_ = nullptr;
    SaisieMontant* edMontantCom_ = nullptr;
    QComboBox* cbCopieA_ = nullptr;
    QCheckBox* cbApercu_ = nullptr;
    QPushButton* btnEditions_ = nullptr;
    QWidget* panelRegroupement_ = nullptr;
    QList<QPair<QWidget*, QWidget*>> champsContrat_; // caption, field
    QWidget* legendeCopieA_ = nullptr;
    QWidget* documents_ = nullptr;
    QLineEdit* edRegPrixTotal_ = nullptr;
    QLineEdit* edRegDejaPaye_ = nullptr;
    QLineEdit* edRegResteDu_ = nullptr;
};

} // namespace velorin
