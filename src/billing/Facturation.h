#pragma once

#include "catalogue/MontantsTVA.h"

#include <QDate>
#include <QList>
#include <QString>

#include <functional>

namespace velorin {

class BaseDonnees;
class DMCommun;
class AccesDonnees;
class GestionOptions;
class Reservations;
class Dialogues;
class Progression;

// The number of a reservation's invoice and the invoice record it names (0 before the first
// invoice, or when the record is gone: the invoice creation then makes a new one).
struct TNumeroFacture {
    QString NumFac;
    int IdFact = 0;
};

// Kinds of the lines of an invoice (column TypePrest of FactLig).
struct TypeLigneFacture {
    static constexpr int EnTete = 0; // heading of one stay in a grouped invoice
    static constexpr int Nuits = 1; // nights of an accommodation
    static constexpr int Repas = 2;
    static constexpr int Prestation = 3; // a service of the stay with its catalogue entry
    static constexpr int Remise = 4; // the stay's discount line
};

// One line of a reservation as invoiced (and as printed on its contract).
struct TLigneFacture {
    int TypePrest = TypeLigneFacture::Nuits;
    int IdPrest = -1;
    int IdTarif = 0;
    QString Libelle;
    int Capacite = 0;
    double PrixUnit = 0;
    int NbJours = 0; // nights, covers or units
    double PrixTotP = 0; // including VAT
    TMontantsTVA parts; // Total unused
    double Taux1 = 0;
    double Taux2 = 0;
    bool Offert = false; // shown, not counted

    bool operator==(const TLigneFacture&) const = default;
};

// What the reservation editor shows of a group; PrixTotal and ResteDu are -1 for a group that
// does not exist.
struct TMontantsGroupe {
    double PrixTotal = -1;
    double Acompte = 0;
    double DejaPaye = 0;
    double ResteDu = -1;
};

// Invoice numbering, invoices and groups of reservations invoiced together. Each operation is
// one transaction (see OperationFacturation.h).
class Facturation {
public:
    Facturation(DMCommun& commun, AccesDonnees& acces, GestionOptions& options, Reservations& reservations);

    // Width of an invoice number on the reservations, groups and invoices.
    static constexpr int longueurNumero = 20;
    // The token a numbering pattern must hold, and the pattern put in place of one without it.
    static QString jetonCompteur() { return QStringLiteral("<#N#>"); }

    // The number a pattern gives for a counter on a day: "<#AAAA#>" the year, "<#AA#>" its two
    // last digits, "<#M#>" the month (01 to 12), "<#N#>" the counter; letter case and blanks
    // inside a token do not matter; an unknown token is removed, and a "<#" that is never
    // closed takes the rest of the pattern as its token.
    static QString DevelopperFormat(const QString& format, int compteur, const QDate& jour);

    // Gives the reservation its invoice number: the one it has, brought again onto its group and
    // receipts, or a new one from the options' pattern and counter, which then moves on by one.
    // The counter is read, the number written and the counter moved in one transaction, so two
    // workstations never share a number and a failure leaves no number and the counter as it
    // was. An empty number after a failure (shown).
    TNumeroFacture NumeroterFacture(int idReserv);
    // Writes the number on the reservation, on the other reservations of its group and on the
    // income entries of the ledger that belong to them. False after a failure (shown).
    bool AffecterNumFac(int idReserv, const QString& numFac);
    // The invoice number of a gift voucher: the one it has, else a new one from the same
    // pattern and counter, written on the voucher and its income entries and kept. One
    // transaction; an empty number after a failure (shown). The voucher's invoice is dated the
    // day it first gets a number (DateFact).
    QString NumeroterBonCadeau(int idBon);

    // The lines of a reservation: its nights by accommodation, tariff type and unit price, its
    // meals by meal and unit price, its services, its discount; by kind, then by label. None
    // for a reservation without guest. Empty after a failure (shown).
    QList<TLigneFacture> LignesReservation(int idReserv);
    // The lines of one reservation after another, the statement prepared once (listings and
    // exports of many reservations); only reads, outside any transaction. Throws Erreur.
    std::function<QList<TLigneFacture>(int idReserv)> lecteurLignes();

    // Builds the invoice of a reservation, or of its group: the record idFact when it still
    // exists (its number and date kept), a new one with numFac and dateFact otherwise; its lines
    // and totals rebuilt from the reservations, addressed to the guest (the voucher's donor for
    // a stay given as a gift, the group's contact for a group). Returns the invoice's
    // identifier, 0 after a failure (shown).
    int CreerFacture(int idReserv, const QString& numFac, int idFact, const QDate& dateFact);
    // Numbers the reservation and builds its invoice, dated dateFact when new, in one
    // transaction. An empty number after a failure (shown).
    TNumeroFacture Facturer(int idReserv, const QDate& dateFact);
    // Deletes the invoice and its lines; its reservations and its group lose their number, and
    // so do the receipts that carried it. False after a failure (shown).
    bool SupprimerFacture(int idFact);

    // Groups the reservation with the selected ones, to invoice them together; addressed to
    // the reservation's guest. Refused when one of them is already grouped; a selection naming
    // no other existing reservation makes no group. The group's identifier, 0 when none.
    int RegrouperReservations(int idReserv, const QList<int>& selection);
    // Undoes the reservation's group with its invoice; the members lose the group's number.
    // False after a failure (shown).
    bool DegrouperReservations(int idReserv);
    // The group's amounts; sums never stored are computed from the members and stored.
    TMontantsGroupe MontantsGroupe(int idReg);
    // Stores on the group the sums of its members' amounts and the current VAT rates. Run by
    // the reservation saves and deletions inside their transaction.
    bool RecalculerGroupe(int idReg);

    // At start-up, on an empty invoice table: the invoice of every numbered reservation (one per
    // group), in order of last night and identifier, dated the day after the stay. One
    // transaction: a failure leaves the table empty, and the next start does it again.
    void creerFacturesManquantes(Progression* progression);

private:
    class RequetesLignes;

    BaseDonnees& base();
    Dialogues& dialogues();
    void affecterNumFac(int idReserv, const QString& numFac);
    TNumeroFacture numeroter(int idReserv);
    void verifierMembresFactures(int idReserv);
    QString prendreNumero();
    int creerFacture(RequetesLignes& lecteur, int idReserv, const QString& numFac, int idFact, const QDate& dateFact);
    void recalculerGroupe(int idReg);

    DMCommun& commun_;
    AccesDonnees& acces_;
    GestionOptions& options_;
    Reservations& reservations_;
};

} // namespace velorin
