#pragma once

#include "catalogue/MontantsTVA.h"
#include "reservations/EtatReservation.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QSet>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QTime>

#include <functional>
#include <memory>
#include <optional>

namespace velorin {

class BaseDonnees;
class DMCommun;
class AccesDonnees;
class GestionOptions;
class Tarification;
class Contacts;
class Dialogues;
class InsertionGroupee;

// One accommodation of a reservation. Loaded: the sums over the stay; saved: the values of
// one night.
struct LigneHebergement {
    int IdPrest = -1;
    int IdTarif = -1;
    TMontantsTVA parts{}; // Total unused
    double PrixUnit = 0;

    bool operator==(const LigneHebergement&) const = default;
};

// One meal line of a reservation.
struct LigneRepasReservation {
    QDate Jour;
    int IdPrest = -1;
    int Nombre = 0;
    double PrixUnit = 0;
    double PrixTot = 0;

    bool operator==(const LigneRepasReservation&) const = default;
};

// A reservation in memory, exchanged with the reservation editor. Dates: DateDeb is the first
// night, DateFin the last one (the guest leaves the day after); a null date is "none".
struct TReservation {
    int Identifiant = -1; // -1 until saved
    int IdContact = -1; // -1 for none
    QList<LigneHebergement> hebergements;
    QDate DateDeb;
    QDate DateFin;
    QDate DateSaisie;
    QDate DateEnvContrat;
    QDate DateRecContrat;
    QTime HeureArr;
    QTime HeureDep;
    QString Nom; // the guest's, also used to find the guest when saving
    QString Prenom;
    TMontantsTVA montants; // the stay after discount; Total is PrixTotal
    TMontantsTVA remise; // the six parts of the discount line (Total unused)
    double ValRemise = 0;
    int TypeRemise = 0; // 0 amount in euros, 1 percentage
    double Acompte = 0;
    double DejaPaye = 0;
    QString Remarque;
    int Etat = EtatReservation::Libre;
    int NbPers = 0;
    QList<LigneRepasReservation> repas;
    bool AvecAcompte = false;
    // Invoiced while the options block invoiced reservations, or ending on or before the
    // blocking date: shown, not changed.
    bool verrouillee = false;
    int IdReg = -1;
    QString NumFac;
    int IdCom = -1;
    double MontantCom = 0;
    // The entry key of the service and meal lines typed before the first save (see
    // LignesSejour); -1 for the lines older versions left.
    int CleLignes = -1;
    // The gift voucher the reservation was made from; -1 for none. Written when it is created.
    int IdBonSource = -1;
    // The row's change counter when it was read: a save that finds another one is refused,
    // another workstation having saved the reservation meanwhile.
    int NumModif = 0;
};

// Reservations and their planning days. A save and a deletion are each one transaction: a
// failure leaves the reservation, its planning days, lines, receipts and invoice as they were,
// and shows the operation's message.
class Reservations {
public:
    Reservations(
        DMCommun& commun, AccesDonnees& acces, GestionOptions& options, Tarification& tarification, Contacts& contacts);

    // The reservation n; Identifiant -1 (and the defaults of a new one) when it does not exist
    // or could not be read. Only reads: another workstation's save never makes it fail.
    TReservation ChargerReservation(int identifiant);
    // Writes the reservation row, its planning rows (one per accommodation and night), its
    // discount line, and attaches the service and meal lines entered meanwhile. A night
    // already held by another reservation is taken over only where the availability rules
    // allow it. r.Identifiant is set for a new reservation. False with the message on failure,
    // among them the refusal of a reservation saved on another workstation since r was read
    // (r.NumModif). DejaPaye belongs to the payments ledger: a save never takes it from r.
    bool EnregistrerReservation(TReservation& r);
    // Deletes the reservation with its planning rows, lines, receipts and invoice, after
    // taking it out of its group. False with the message on failure.
    bool SupprimerReservation(int identifiant);

    // Every reason the reservation may not be stored as it is, in the editor's words and order:
    // its dates, its guest, its accommodations, its state, meals within the stay, and the paid
    // amount and deposit within the total. Empty when it may. Reads nothing: the nights are the
    // availability rules' (VerifierDisponibilite).
    static QStringList Verifier(const TReservation& r);

    // For an operation that creates a reservation among other writes of its own transaction
    // (a gift voucher's conversion), which must hold the write lock: every reason of Verifier
    // and every night the availability rules refuse, read now, under that lock. Asks nothing:
    // a change of state that would need the user's word is a reason too. When the list is
    // empty the reservation is written as EnregistrerReservation would (r.Identifiant set);
    // otherwise nothing is written. Throws Erreur when the writing fails.
    QStringList CreerDansTransaction(TReservation& r);

    // Checks the nights from dateDeb to dateFin of an accommodation for a reservation of the
    // guest idContact in the new state. Each refusal is appended to messages (each starting
    // with a line break); changes of state that need the user's word are asked for together,
    // and a refusal appends "Vous n'avez pas confirmé certaines actions.". The caller saves
    // only while messages stays empty. Note the order of the dates: last night first, as the
    // editor has always called it.
    void VerifierDisponibilite(
        int idPrest, int idContact, QString& messages, const QDate& dateFin, const QDate& dateDeb, int nouvelEtat);

    // Inside the caller's transaction, for an accommodation leaving the catalogue once no
    // night of it is reserved or optioned: its nights go, and the closures left without any
    // night with them.
    void RetirerFermetures(int idPrest);

    // "du <DateDeb> au <DateFin> - <Prenom> <Nom>"; empty when the reservation or its guest is missing.
    QString LibelleReservation(int identifiant);
    // Gives the reservation to another contact (the planning's reassignment).
    bool ReaffecterReservation(int identifiant, int idContact);
    // The reservation's row, for the screens that open the editor on it; empty when missing.
    QSqlRecord PositionnerReservation(int identifiant);

    // Recomputation of a group's totals after a member is saved or leaves it on deletion. The
    // group totals belong to invoicing, which installs its computation here; it runs inside
    // the saving or deleting transaction.
    std::function<void(int idReg)> recalculerGroupe;

private:
    friend class LotSejours;
    BaseDonnees& base();
    Dialogues& dialogues();
    void RecalculerGroupe(int idReg);
    void ecrireReservation(TReservation& r);
    void ecrirePlanning(const TReservation& r);
    void ecrireLignes(const TReservation& r);
    void ecrire(TReservation& r);
    void effacer(int identifiant);
    void refusDisponibilite(int idPrest, int idContact, const QDate& dateDeb, const QDate& dateFin, int nouvelEtat,
        QStringList& refus, QStringList& aConfirmer);

    DMCommun& commun_;
    AccesDonnees& acces_;
    GestionOptions& options_;
    Tarification& tarification_;
    Contacts& contacts_;
};

// A stay without price as a booking platform's calendar gives it: a booking "Réservé" of the
// contact standing for the platform, or a closure (IdContact -1, Etat Fermee).
struct SejourSansPrix {
    QDate DateDeb; // first night
    QDate DateFin; // last night
    int IdContact = -1;
    int Etat = EtatReservation::Reserve;
    QString Remarque;
    // A booking whose tourist tax the platform collects.
    bool TaxePlateforme = false;
};

// Stays without price written by the thousand on one accommodation (the platforms' calendars),
// inside the caller's transaction, which holds the write lock from before the lot is made
// until its commit. The lot reads the accommodation's nights once and decides every night it
// gives on what it read: it only ever gives a free night. Each stay follows the reservation
// rules (Reservations::Verifier); what it names must exist. New rows are sent by groups:
// Envoyer sends the last ones, and runs before anything reads them back or commits.
class LotSejours {
public:
    // Throws Erreur when the accommodation does not exist, or outside a transaction.
    LotSejours(Reservations& reservations, int idPrest);
    ~LotSejours();
    LotSejours(const LotSejours&) = delete;
    LotSejours& operator=(const LotSejours&) = delete;

    // Reads the nights from debut to fin of the accommodation (the nights around are read when
    // a stay needs them).
    void LireNuits(const QDate& debut, const QDate& fin);
    // The reservation holding the night, -1 when it is free.
    int Occupant(const QDate& jour);
    // The creations to come: their identifiers are taken in one block.
    void Prevoir(int creations);

    // A new reservation on free nights; its identifier. Throws Erreur, with the rule's words,
    // when a night is held or the stay breaks a rule.
    int Creer(const SejourSansPrix& sejour);
    // Moves the reservation to the stay's dates (its other columns are kept), on nights free
    // or its own. Throws Erreur as Creer, or when the reservation no longer exists.
    void Deplacer(int idReservation, const SejourSansPrix& sejour);
    // Gives up the reservation's nights outside debut..fin, before a move.
    void Reduire(int idReservation, const QDate& debut, const QDate& fin);
    // Deletes the reservation with everything that belongs to it (Reservations::SupprimerReservation).
    void Supprimer(int idReservation);
    // Its remark, when it differs; a change another workstation then sees.
    void ChangerRemarque(int idReservation, const QString& remarque);
    // Sends the rows waiting.
    void Envoyer();

private:
    struct Nuit {
        int IdReservation = -1;
        int Etat = EtatReservation::Fermee;
    };
    void verifier(const SejourSansPrix& sejour, int idReservation);
    void ecrireNuits(int idReservation, const SejourSansPrix& sejour);
    // Forgets the reservation's nights, but those from gardeDebut to gardeFin.
    void oublier(int idReservation, const QDate& gardeDebut = {}, const QDate& gardeFin = {});

    Reservations& reservations_;
    BaseDonnees& base_;
    int idPrest_ = -1;
    QString nomPrest_;
    double taux1_ = 0;
    double taux2_ = 0;
    QDate aujourdhui_;
    QDate luDebut_;
    QDate luFin_;
    QHash<QDate, Nuit> nuits_;
    QSet<int> contacts_; // seen to exist
    int prochain_ = 0;
    int restants_ = 0;
    int prevus_ = 1;
    std::unique_ptr<InsertionGroupee> lignes_;
    std::unique_ptr<InsertionGroupee> planning_;
};

} // namespace velorin
