#pragma once

#include "catalogue/MontantsTVA.h"
#include "reservations/ListeReservations.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace velorin {

class BaseDonnees;
class DMCommun;
class AccesDonnees;
class GestionOptions;
class Tarification;
class Contacts;
class Reservations;
class LignesSejour;
class Facturation;
class Recettes;
class Documents;
class Dialogues;

// Kinds of the lines of a gift voucher.
struct GenreLigneBonC {
    static constexpr int Hebergement = 0; // BonCHeb
    static constexpr int Prestation = 1; // BonCPrest
    static constexpr int Repas = 2; // BonCRepas
};

// One line of a voucher. Services and meals: the VAT parts are those of one unit, PrixTot is
// Qte × PrixUnit. Accommodations: Qte is the number of nights, the parts and PrixTot are those
// of the whole stay, PrixUnit is PrixTot / Qte.
struct TLigneBonCadeau {
    int Genre = GenreLigneBonC::Hebergement;
    int IdPrest = -1;
    int IdTarif = -1; // accommodations: tariff type, negative for the item's own price
    int NumJour = 1; // meals: day of the stay, 1 to NbJours
    int Qte = 0;
    double PrixUnit = 0;
    TMontantsTVA parts{}; // Total unused
    double PrixTot = 0;
    bool Offert = false; // services: shown, not counted in the price
    QString Nom; // the catalogue item's name, for display

    bool operator==(const TLigneBonCadeau&) const = default;
};

// A voucher in memory, exchanged between the voucher screen and the data module. Its lines
// (all three kinds) live here while the screen edits them and are written by the voucher's
// save only: nothing of a voucher being entered is stored before OK.
struct TBonCadeau {
    int Identifiant = -1; // -1 for a new voucher
    int NumModif = 0; // the change counter read with it: a save over another workstation's is refused
    int IdReservDest = -1; // the reservation made from it; -1 while none
    int IdDonateur = -1;
    int IdBenef = -1;
    int NbPers = 0;
    int NbJours = 1;
    QDate DateValid;
    QDate DateSaisie;
    QDate DateEnvContrat;
    QDate DateRecContrat;
    QDate DateDebRes;
    QString NomDonateur;
    QString PrenomDonateur;
    QString NomBenef;
    QString PrenomBenef;
    TMontantsTVA montants{}; // Total is PrixTotal
    double Acompte = 0;
    double DejaPaye = 0; // the ledger's: a save never takes it from here
    bool AvecAcompte = false;
    QString Remarque;
    QString NumFac; // given by the first invoice printed; read only
    QDate DateFact; // the date of that invoice; read only
    // Converted: what the stay made from it has received, the voucher's payments having moved
    // there with it (read only).
    double PayeSejour = 0;
    QList<TLigneBonCadeau> lignes;

    // Turned into a reservation: read-only from then on.
    bool transforme() const { return IdReservDest > 0; }
    // What was paid for it: its receipts, or once converted those of its stay up to its price.
    double paye() const;
    QList<TLigneBonCadeau> lignesDeGenre(int genre) const;
};

// The price panel of the voucher screen.
struct TPrixBonC {
    TMontantsTVA montants; // Total = "Prix total" (rounded to the cent)
    double DontTVA = 0; // TVA1 + TVA2
    double Acompte = 0; // CalculerAcompte of the total, with AvecAcompte
    double ResteDu = 0; // total - DejaPaye
};

// What the voucher screen holds when it validates: the boxes as typed.
struct TSaisieBonC {
    QString NbJours;
    QString NbPers;
    QDate DateValid;
    QString NomDonateur;
    QString PrenomDonateur;
    QString NomBenef;
    QString PrenomBenef;
    struct Hebergement {
        QString Nom;
        QString Tarif; // tariff name shown on the row; empty for none
        QString Prix; // price shown on the row; empty when undefined
    };
    QList<Hebergement> hebergements;
    QString Prix;
    QString Acompte;
    QString DejaPaye;
    // Checked before a conversion: the voucher is used now, its validity was asked about first.
    bool PourConversion = false;
    // Opens the contact editor prefilled with the typed names (donateur: the donor's) once the
    // user said Yes to "Ce contact n'existe pas, voulez-vous le créer ?"; returns the new
    // contact's identifier, -1 when cancelled. Without it, creating is refused.
    std::function<int(bool donateur, const QString& nom, const QString& prenom)> creerContact;
    // Filled by the validation: the contacts found or created, -1 for none.
    int IdDonateur = -1;
    int IdBenef = -1;
};

// What the voucher screen's "Editions / Mails" menu offers.
enum class EditionBonC { Contrat, Facture, MailLibre, MailRelance, MailAccuseReception, MailRemerciement };

// Gift vouchers: the voucher and its lines, its price, its conversion into a reservation, its
// list and its documents.
class BonsCadeau {
public:
    BonsCadeau(DMCommun& commun, AccesDonnees& acces, GestionOptions& options, Tarification& tarification,
        Contacts& contacts, Reservations& reservations, LignesSejour& lignesSejour, Facturation& facturation,
        Recettes& recettes, Documents& documents);

    // ---- The voucher

    // Writes the voucher and all its lines in one transaction, the stored lines replaced by
    // those of bon; on return bon.Identifiant is the voucher's. DejaPaye is the ledger's sum,
    // NumFac, DateEnvContrat are kept as stored. Meal lines left by other entries are never
    // touched. False after a failure: "Erreur lors de l'enregistrement d'un bon cadeau : "
    // + error, through Dialogues, and the stored voucher and lines are as they were.
    bool EnregistrerBonCadeau(TBonCadeau& bon);
    // The voucher with its donor's and beneficiary's names and all its lines (with the items'
    // names). A missing voucher gives Identifiant -1 and AvecAcompte from the options. Failure:
    // "Erreur pendant la recherche d'un bon cadeau : " + error (Dialogues), same empty record.
    TBonCadeau LireBonCadeau(int identifiant);
    // Deletes the voucher and its lines in one transaction; its ledger entries stay. False
    // after a failure: "Erreur lors de la suppression d'un bon cadeau : " + error (Dialogues).
    bool SupprimerBonCadeau(int identifiant);

    // ---- Lines (in memory, on the voucher being edited)

    // Appends to bon a meal line of the item for day numJour and qte covers, priced at the
    // item's own price with its VAT split and the options' rates; returns it. Throws Erreur
    // when the item cannot be read.
    TLigneBonCadeau AjouterRepasBonC(TBonCadeau& bon, int idPrest, int numJour, int qte);
    // The screen's "Ajouter un repas": for every day, one line per day 1 to NbJours; else one
    // line on the first day without a meal line (the last day when every day has one);
    // qte = NbPers. Throws Erreur.
    void AjouterRepasBonC(TBonCadeau& bon, int idPrest, bool tousLesJours);
    // Appends a service line: Qte = (NbJours when PropNuits) × (NbPers when PropPers), price as
    // for meals, Offert from the item; returns it. Throws Erreur.
    TLigneBonCadeau AjouterPrestBonC(TBonCadeau& bon, int idPrest);
    // Replaces the meal lines of bon by one line per day 1 to NbJours of the half-board item
    // with Qte = NbPers; only removes them when the catalogue has no half-board item. Throws.
    void RepasDemiPension(TBonCadeau& bon);
    // Sums of the meal lines, of the counted service lines: Qte × the unit parts; Total is
    // TTC1 + TTC2 rounded to the cent.
    static TMontantsTVA TotauxRepasBonC(const TBonCadeau& bon);
    static TMontantsTVA TotauxPrestBonC(const TBonCadeau& bon);
    // Rules of a meal or service line on each change and on saving: an empty Qte or PrixUnit
    // reads 0 (the caller passes 0), PrixTot = Qte × PrixUnit rounded to the cent.
    static void BonCRepasBeforePost(TLigneBonCadeau& ligne);
    static void BonCPrestBeforePost(TLigneBonCadeau& ligne);

    // ---- Price

    // Tariff names offered for the accommodation from today to the validity date (TarifsPossibles).
    // jour: the day the voucher is made, today when empty (the demonstration's own "today").
    QStringList TarifsBonC(int idPrest, const QDate& dateValid, const QDate& jour = {});
    // Prices the accommodation line for NbJours nights from today (or jour) with its tariff type
    // (all 0 when the tariff has no price there: the screen then shows no price).
    void PrixHebergementBonC(TLigneBonCadeau& ligne, int nbJours, const QDate& jour = {});
    // Recomputes bon: each accommodation line's price, the voucher's parts and PrixTotal, its
    // Acompte; returns the panel's figures. Run after every change of the screen.
    TPrixBonC CalculerPrixBonC(TBonCadeau& bon, const QDate& jour = {});

    // ---- Validation

    // Every reason the voucher cannot be saved, printed or converted, each text letter for letter
    // (" - vous devez renseigner une date de fin de validité." with its leading blank). Empty
    // boxes are first given their defaults (NbJours 1, NbPers, prices 0). Unknown contacts ask
    // the question through Dialogues and call saisie.creerContact on Yes.
    QStringList RaisonsRefusBonC(TSaisieBonC& saisie);
    // "Le bon cadeau ne peut pas être enregistré pour les raisons suivantes : " followed by the
    // reasons, each after a line break.
    static QString MessageRefusBonC(const QStringList& raisons);

    // ---- Conversion

    // Turns the stored voucher into a reservation of the beneficiary from dateDebut (state 3):
    // planning days with the tariff and the VAT parts spread per night, services, meals on
    // dateDebut + NumJour - 1, the payments moved, the voucher's NumFac, Remarque + line break +
    // "réservation issue du Bon cadeau de " + donor, cut to 250; then IdReservDest and DateDebRes
    // on the voucher. One transaction, refused when the voucher is already converted. Without a
    // date: "Vous devez tout d'abord choisir la date de début de la réservation." (Dialogues).
    // Any unavailable night: "Le bon cadeau ne peut pas être transformé en réservation pour les
    // raisons suivantes : \r" + conflicts (Dialogues). Failure: "Erreur lors de la
    // transformation d'un bon cadeau en réservation : " + error. Returns the reservation's
    // identifier, -1 when nothing was done. The caller shows "La réservation a été créée avec
    // succès !" and tells the planning.
    int BonVersReservation(int idBon, const QDate& dateDebut);
    static QString messageSucces() { return u"La réservation a été créée avec succès !"_qs; }
    // "Le bon n'est pas modifiable car il a été transformé en réservation commençant le : "
    static QString messageTransforme()
    {
        return u"Le bon n'est pas modifiable car il a été transformé en réservation commençant le : "_qs;
    }
    // " - transformé en réservation n° " + the stay's identifier, after the date above.
    static QString texteReservationDuBon(int idReservation);
    // The question asked before converting a voucher past its validity date.
    static QString questionBonPerime(const QDate& dateValid);
    // The validity date of a voucher entered today: today + the options' months.
    QDate DateValidParDefaut();

    // ---- List

    enum EtatListe { Tous, ContratEnvoye, ContratRecu, NonConfirmes };
    // "Tous", "Contrat envoyé", "Contrat reçu", "Non confirmés".
    static QStringList libellesEtats();
    // The list's statement: every column of the voucher and NomDon, PrenomDon, NomBen, PrenomBen,
    // with the search condition, the state, "Masquer les bons périmés" (DateValid before today
    // hidden) and "Masquer les bons déjà payés" (paid in full, or converted, hidden). The
    // converted ones are also hidden when masquerTransformes (the ledger's choice of a voucher
    // to pay: a converted voucher takes no more money).
    static ConditionListe InstructionListe(const ConditionListe& recherche, int etat, bool masquerPerimes,
        bool masquerPayes, const QDate& aujourdhui, bool masquerTransformes = false);

    // ---- Documents

    // One item of "Editions / Mails" for the stored voucher: the contract, the invoice (which first
    // gives the voucher its invoice number, kept afterwards), or a mail without document; "Mail
    // Accusé réception" once sent sets DateRecContrat ("Confirmé le :") to today. Messages are
    // shown; false when nothing was done.
    bool EditionBonCadeau(int identifiant, EditionBonC edition, bool apercu);

private:
    BaseDonnees& base();
    Dialogues& dialogues();
    QDate aujourdhui() const;
    // A service or meal line of the catalogue item: its own price, VAT at the current rates.
    TLigneBonCadeau ligneCatalogue(int genre, int idPrest);

    DMCommun& commun_;
    AccesDonnees& acces_;
    GestionOptions& options_;
    Tarification& tarification_;
    Contacts& contacts_;
    Reservations& reservations_;
    LignesSejour& lignesSejour_;
    Facturation& facturation_;
    Recettes& recettes_;
    Documents& documents_;
};

} // namespace velorin
