#pragma once

#include "catalogue/MontantsTVA.h"
#include "catalogue/Tarification.h"
#include "reservations/Reservations.h"
#include "store/Disposition.h"
#include "ui/ContexteEcrans.h"

#include <QDate>
#include <QList>
#include <QSqlRecord>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QScrollArea;

namespace velorin {

class CadreHebergements;
class CadreLignes;
class ServicesMetier;
class Dialogues;
class PanneauRepliable;
class TCadreHoteReserv;
class TCadreMontantsReserv;

// The meal chosen to be added to a stay, and whether it goes on every day of it.
struct ChoixRepas {
    int idPrest = -1;
    bool tousLesJours = false;
};

// The reservation editor: the frame on which a reservation is entered, priced, checked and
// saved. The reservation window shows it alone; the planning docks it beside its grid.
//
// A hosting screen opens a reservation with NouvelleReservation (nights and accommodations
// chosen on the planning) or OuvrirReservation (an existing one), and closes it with Fermer
// (saved first when changed) or Abandonner. The frame holds no data beyond what it shows: the
// reservation is read and written by the data module, service and meal lines are written as
// they are typed. Every save sends WMActualiserPlanning to the main window.
//
// The guest, catalogue, price detail and payment screens belong to other parts of the
// program: the frame reaches them through the std::function members below, which the
// hosting program sets (each has a plain default).
class TCadreReserv : public QWidget {
    Q_OBJECT
public:
    explicit TCadreReserv(ContexteEcrans& contexte, QWidget* parent = nullptr);
    ~TCadreReserv() override;

    // ---- Opening and closing

    // A new reservation on the nights from dateDeb to dateFin (the last night) of the
    // accommodations: each line gets the first tariff offered and its price; the times are the
    // usual ones of the options. Lines left by an abandoned entry are forgotten first.
    void NouvelleReservation(const QDate& dateDeb, const QDate& dateFin, const QList<int>& hebergements);
    // Loads and shows the reservation; false (and an empty new reservation) when it could not
    // be read. Lines left by an abandoned entry are forgotten first.
    bool OuvrirReservation(int identifiant);
    // Puts a reservation on screen as it is; clears the modified mark.
    void AfficherReservation(const TReservation& r);
    // An empty new reservation ("Libre", deposit flag of the options), the lines left by an
    // abandoned entry forgotten first.
    void ReservationVide();
    // When the reservation was changed: validates and saves it. True when nothing is left to
    // save; false when it was refused (the reasons were shown) or could not be saved.
    bool EnregistrerSiModifiee();
    // EnregistrerSiModifiee, then tells the hosting screen the frame is done (fermee).
    bool Fermer();
    // Drops what was not saved: service and meal lines of a new reservation are deleted,
    // those of an existing one stay as typed (they are written as they are typed).
    void Abandonner();

    // ---- Operations called by the hosting screens

    void DefinirReservation(int identifiant) { reservation_ = identifiant; }
    int reservationCourante() const { return reservation_; }
    bool modifiee() const { return modifiee_; }
    bool verrouillee() const { return verrouillee_; }
    // Recomputes the price, VAT, commission, deposit and amount due from what is on screen.
    void RecalculerTotal();
    // Checks the screen; shows the reasons and returns false when it cannot be saved.
    bool ValiderReservation();
    // Saves what is on screen (deletes the reservation when its state is "Libre"), without
    // checking it first; false when the data module refused it.
    bool EnregistrerSaisie();
    // 0: the panels stacked (docked at a side of the planning); 1: side by side (docked above
    // or below it, and the reservation window).
    void ChoisirDisposition(int disposition);
    int disposition() const { return disposition_; }
    // The size that shows the whole page without scrolling across (and, laid side by side,
    // without scrolling down): what the planning gives the editor by default.
    QSize sizeHint() const override;
    void AfficherRepas(bool afficher);
    // Fills "Copie à" and "Commission".
    void RemplirListes();

    // Widths of the accommodation list and of the two line grids, for the layout store.
    QList<TLargeurCol> largeursColonnes() const;
    void appliquerLargeurs(const QList<TLargeurCol>& largeurs);
    // Heights of the reservation, meals and services panels, 0 for a folded one, for the
    // layout store; applied back as folded (0) or open (above 0), -1 leaving a panel as it is.
    QList<int> hauteursPanneaux() const;
    void appliquerHauteursPanneaux(const QList<int>& hauteurs);

    // Document choices, for the contract, invoice and mail screens.
    bool apercu() const;
    QString copieA() const;

    // ---- Screens of other parts of the program

    // The guest search: with both names empty, the guest list in selection mode; with a name
    // that matches no contact, a choice among the guests near it or the creation of one from
    // it. The chosen guest's identifier, or -1. Default: the contact of that name, if any.
    std::function<int(const QString& nom, const QString& prenom)> choisirHote;
    // The edit screen of an existing guest; true when it was confirmed. Default: nothing.
    std::function<bool(int idContact)> modifierHote;
    // The creation screen of a guest typed in the editor, with the names filled in; true when
    // it was confirmed, with the names as finally typed. Default: the guest is stored as typed.
    std::function<bool(QString& nom, QString& prenom)> creerHote;
    // An item of the catalogue of that kind (accommodations, services) chosen by name; -1.
    // Default: a plain list of the items' names.
    std::function<int(int typePrest)> choisirArticle;
    // A meal of the catalogue and the box "Ajouter le repas sélectionné à tous les jours de
    // la réservation". Default: the same plain list with the box.
    std::function<std::optional<ChoixRepas>()> choisirRepas;
    // The VAT detail dialog on a service or meal line (a row of PrestCompl or Repas): true
    // when its price was changed (the frame writes it). Default: the detail shown, no change.
    std::function<bool(QSqlRecord& ligne)> detailPrixLigne;
    // The VAT detail dialog on fixed amounts (the stay's total). Default: shown as a message.
    std::function<void(const TMontantsTVA& montants)> detailMontants;
    // The payments dialog of the ledger for a saved reservation, opened with a proposed
    // amount; the new amount paid, or nothing when cancelled. While it is not set the
    // payment button stays disabled.
    std::function<std::optional<double>(int idReservation, double montantPropose)> saisirPaiements;

    // The entries of "Editions / Mails", in menu order.
    enum class DocumentReservation {
        Contrat,
        Facture,
        FicheReservation,
        MailLibre,
        MailRelance,
        MailAccuseReception,
        MailRemerciement,
    };
    // Produces a document or a mail of the saved reservation (for the invoice: once numbered and
    // built). While it is not set the "Editions / Mails" button stays disabled.
    std::function<void(DocumentReservation quoi, int idReservation)> editerDocument;

    // The tourist tax of a saved reservation as the editor shows it beside the persons
    // ("Taxe de séjour : 5,81 €"), after its dialog (exempt persons, platform) when modifier is
    // set. While it is not set the tax button stays hidden.
    std::function<QString(int idReservation, bool modifier)> taxeSejour;

    // The payment entry, behind its button; public for hosting screens.
    void SaisirPaiements();
    // The tourist tax dialog of the saved reservation, behind its button.
    void TaxeSejour();
    // An entry of "Editions / Mails": the reservation recomputed, checked and saved as the entry
    // needs, then the document or mail made by editerDocument.
    void EditerDocument(DocumentReservation quoi);
    // The language typed for the guest ("Langue"), FR when empty.
    QString langueDocuments() const;
    // "Facture" of "Editions / Mails": the reservation checked and saved (unless locked), then
    // numbered and its invoice built, dated today, in one transaction; the editor shows it
    // again (with its number, and locked at once when invoiced reservations are). The invoice
    // number, to print; empty when nothing was invoiced.
    QString Facturer();

signals:
    void reservationEnregistree(int identifiant);
    void reservationSupprimee(int identifiant);
    // Fermer or Abandonner finished: the hosting screen may close or hide the frame.
    void fermee();

protected:
    void showEvent(QShowEvent* evenement) override;
    void resizeEvent(QResizeEvent* evenement) override;

private:
    // An accommodation line of the list.
    struct LigneHeb {
        int idPrest = -1;
        TLigneHebergement ligne;
    };

    // ---- Construction (TCadreReserv.cpp)
    void construire();
    void construirePanneauHebergements();
    void construirePanneauRepas();
    void construirePanneauPrestations();
    void placerPanneaux();
    // Side by side, three columns when the width allows them, else two (the contract under
    // the services), so that nothing is cut off across.
    void ajusterColonnes();
    int largeurTroisColonnes() const;
    void connecter();
    void ordreTabulation();
    void appliquerVerrou();
    void afficherTaxe();
    void afficherLignesHebergement();
    void afficherLigneHebergement(int ligne);
    void viderEcran();

    // ---- Entry (TCadreReservSaisie.cpp)
    void marquerModifiee();
    void nomsTapes();
    void rechercherHote();
    void afficherHote(int idContact);
    void dateDebModifiee();
    void dateFinModifiee();
    void datesModifiees();
    void tariferToutesLesLignes();
    void selectionHebergementsChangee();
    void choisirTarifLigne(int ligne, bool forcer);
    // "Tarif" lists the tariffs offered to the line over the stay's dates, its own chosen;
    // nothing when the dates make no stay.
    std::optional<QStringList> afficherTarifsLigne(int ligne);
    void changerTarif();
    void ajouterHebergement();
    void supprimerHebergement();
    void ajouterPrestation();
    void supprimerPrestation();
    void ajouterRepas();
    void supprimerRepas();
    void detailPrestation();
    void detailRepas();
    void detailTotal();
    void rechargerPrestations();
    void rechargerRepas();
    bool enregistrerLignePrestation(QSqlRecord& ligne);
    // IdReservation of the lines on screen: the reservation's, or the entry key of a new one
    // (taken at the first line written).
    int cleLignes() const;
    int cleLignesPourEcrire();
    // Deletes the lines typed for a new reservation that will not be saved.
    void oublierLignesSaisies();
    bool enregistrerLigneRepas(QSqlRecord& ligne);
    QDate jourRepasUnique() const;
    TDonneesSejour donneesSejour() const;
    int etatChoisi() const;
    int etatParDefaut() const;

    // ---- Checking and saving (TCadreReservEnregistrement.cpp)
    TReservation reservationEcran();
    void afficherReservationVide();

    void installerEcransParDefaut();

    ContexteEcrans& contexte_;
    ServicesMetier& dm_;
    Dialogues& dialogues_;

    // State
    int reservation_ = -1;
    // The entry key of the lines typed for a new reservation (see LignesSejour), 0 until the
    // first one.
    int cleSaisie_ = 0;
    bool chargement_ = false;
    bool modifiee_ = false;
    bool verrouillee_ = false;
    // Made from a gift voucher: its accommodations keep the voucher's price.
    bool prixDuBon_ = false;
    bool enregistrement_ = false;
    int disposition_ = -1;
    bool troisColonnes_ = true;
    int idReg_ = -1;
    int numModif_ = 0; // the change counter of the reservation shown, as read
    TMontantsTVA totaux_;
    TMontantsTVA avantRemise_;
    QList<LigneHeb> lignes_;
    int ligneTarif_ = -1; // the line whose offered tariffs "Tarif" shows

    // Panels and their frames
    QLabel* lbVerrou_ = nullptr;
    QScrollArea* defilement_ = nullptr;
    QWidget* page_ = nullptr;
    PanneauRepliable* panneauHote_ = nullptr;
    PanneauRepliable* panneauHebergements_ = nullptr;
    PanneauRepliable* panneauRepas_ = nullptr;
    PanneauRepliable* panneauPrestations_ = nullptr;
    PanneauRepliable* panneauContrat_ = nullptr;
    bool repasAffiches_ = true;
    TCadreHoteReserv* hote_ = nullptr; // "Réservation pour"
    CadreHebergements* hebergements_ = nullptr; // "Hébergements"
    CadreLignes* repas_ = nullptr; // "Repas"
    CadreLignes* prestations_ = nullptr; // "Autres prestations"
    TCadreMontantsReserv* montants_ = nullptr; // "Contrat de réservation, prix"
};

} // namespace velorin
