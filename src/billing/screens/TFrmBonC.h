#pragma once

#include "billing/BonsCadeau.h"
#include "ui/T_FrmSaisieStd.h"

#include <QList>
#include <QSqlRecord>

#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace velorin {

class CadreHebergements;
class CadreLignes;
class ChampDate;
class SaisieEntier;
class SaisieMontant;

// "Bon cadeau": one gift voucher, entered, priced, paid, printed and turned into a reservation.
// The voucher and all its lines stay on screen until it is saved: nothing typed is stored
// before "&OK" (or before a payment, a document or the conversion, which need it stored). "&OK" checks the voucher
// (every reason at once) and saves it when it changed. A voucher already turned into a reservation is shown read-only.
class TFrmBonC : public T_FrmSaisieStd {
    Q_OBJECT
public:
    // The voucher identifiant, or -1 for a new one.
    TFrmBonC(ContexteEcrans& contexte, int identifiant, QWidget* parent = nullptr);
    ~TFrmBonC() override;

    // The voucher shown: its identifiant once saved, -1 while new.
    int identifiant() const { return bon_.Identifiant; }
    bool modifie() const { return modifie_; }
    bool lectureSeule() const { return lectureSeule_; }

    // Recomputes the price, VAT, deposit and amount due from what is on screen.
    void RecalculerPrix();
    // Checks the screen: false, with every reason shown, when it cannot be saved.
    // pourConversion: before a conversion, whose question about an expired voucher came first.
    bool ValiderBon(bool pourConversion = false);
    // Saves what is on screen (after ValiderBon); false when the data module refused it.
    bool EnregistrerBon();
    // "Détail des paiements ".
    void SaisirPaiements();
    // "Créer une réservation à partir des informations du bon cadeau".
    void CreerReservation();
    // An entry of "Editions / Mails": the voucher checked and saved first, then the document.
    void EditerDocument(EditionBonC quoi);

signals:
    // The voucher was saved (its identifiant).
    void bonEnregistre(int identifiant);

protected:
    bool Valider() override;

private:
    void construire();
    QWidget* construireContacts();
    QWidget* construireHebergements();
    QWidget* construirePrestations();
    QWidget* construireRepas();
    QWidget* construirePrix();
    void connecter();

    void charger(int identifiant);
    void afficherHebergements();
    void rechargerLignes();
    void appliquerLectureSeule();
    void marquerModifie();

    // Contacts
    void rechercherContact(bool donateur);

    // Accommodations and tariffs
    void ajouterHebergement();
    void supprimerHebergement();
    void hebergementChoisi();
    void tarifChoisi();

    // Lines
    void ajouterPrestation();
    void supprimerPrestation();
    void ajouterRepas();
    void supprimerRepas();
    void detailLigne(bool repas);
    bool enregistrerLigne(QSqlRecord& ligne, bool repas);

    int nombreNuits() const;
    int nombrePersonnes() const;
    TBonCadeau bonEcran();

    ServicesMetier& dm_;
    TBonCadeau bon_;
    bool chargement_ = false;
    bool modifie_ = false;
    bool lectureSeule_ = false;
    int idDonateur_ = -1;
    int idBenef_ = -1;
    std::optional<TPrixBonC> prix_;

    // "Donateur", "Bénéficiaire"
    QLineEdit* edNomDon_ = nullptr;
    QLineEdit* edPrenomDon_ = nullptr;
    QToolButton* btnRechDon_ = nullptr;
    QLineEdit* edNomBen_ = nullptr;
    QLineEdit* edPrenomBen_ = nullptr;
    QToolButton* btnRechBen_ = nullptr;
    ChampDate* edDateValid_ = nullptr;
    SaisieEntier* edNbJours_ = nullptr;
    SaisieEntier* edNbPers_ = nullptr;
    QPlainTextEdit* edRemarque_ = nullptr;
    QLabel* lbConverti_ = nullptr;

    // "Hébergements"
    QGroupBox* gbHebergements_ = nullptr;
    CadreHebergements* hebergements_ = nullptr;

    // "Autres prestations", "Repas"
    CadreLignes* prestations_ = nullptr;
    CadreLignes* repas_ = nullptr;

    // "Contrat de réservation, prix"
    QGroupBox* gbPrix_ = nullptr;
    SaisieMontant* edPrixTotal_ = nullptr;
    SaisieMontant* edDontTVA_ = nullptr;
    QToolButton* btnDetailTTC_ = nullptr;
    QCheckBox* cbAvecArrhes_ = nullptr;
    SaisieMontant* edAcompte_ = nullptr;
    SaisieMontant* edDejaPaye_ = nullptr;
    QPushButton* btnPaiements_ = nullptr;
    SaisieMontant* edResteDu_ = nullptr;
    ChampDate* edDateEnvoi_ = nullptr;
    ChampDate* edDateConfirmation_ = nullptr;
    ChampDate* edDateDebRes_ = nullptr;
    QPushButton* btnConvertir_ = nullptr;
    QCheckBox* cbApercu_ = nullptr;
    QPushButton* btnEditions_ = nullptr;
};

} // namespace velorin
