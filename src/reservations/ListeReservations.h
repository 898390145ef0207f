#pragma once

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace velorin {

// The identifiers a multiple selection returns; empty when cancelled.
using TListeSel = QList<int>;

// A condition of the list's statement: SQL written by the program with '?' for each value,
// and the values bound in that order.
struct ConditionListe {
    QString sql;
    QVariantList valeurs;
    bool estVide() const { return sql.trimmed().isEmpty(); }
};

// What the reservation list shows: its search fields' condition, the two boxes, the period
// of the month selector and the sort.
struct TCriteresListe {
    // The search fields' condition (name, contract state, "Du", "Au"), as the list composes it.
    ConditionListe recherche;
    // "Masquer les réservations passées": stays whose last night is before today.
    bool masquerPassees = true;
    // "Masquer les réservations déjà soldées".
    bool masquerSoldees = false;
    // The selector's first and last day; both null for "Afficher tout".
    QDate debutPeriode;
    QDate finPeriode;
    int tri = 0; // ListeReservations::Tri
    // The reservation's columns read besides those the list always needs (colonnesListe):
    // those its grid shows. Empty: every column of the reservation.
    QStringList colonnes{};
};

// A reservation as the export writes it.
struct TReservationListe {
    QDate DateSaisie;
    QDate DateRecContrat;
    QString Nom;
    QString Prenom;
    QDate DateDeb;
    QDate DateFin; // the last night
    int NbPers = 0;
    double PrixTotal = 0;
    double Acompte = 0;
    double DejaPaye = 0;
    QString NumFac;
};

// One row of the export: the text of each column written (a column left out has no cell).
using RangeeExport = QMap<int, QString>;

// One line of a reservation's contract in the export: its label, unit price, quantity and
// total including VAT.
struct TLigneExport {
    QString Libelle;
    double PrixUnit = 0;
    int NbJours = 0;
    double PrixTotP = 0;
    bool Offert = false;
};

// The reservation list: the guests' reservations (never closures) for a period, filtered by
// contract state, past stays and settled accounts, in one of four orders; the texts of its
// printout and the rows of its export.
class ListeReservations {
public:
    enum Etat { Toutes, ContratEnvoye, ContratRecu, NonConfirmees };
    enum Tri { TriArrivee, TriDepart, TriSaisie, TriNom };

    // "Toutes", "Contrat envoyé", "Contrat reçu", "Non confirmées".
    static QStringList libellesEtats();
    // The sort captions, in Tri order, and the column each sorts on.
    static QStringList libellesTris();
    static QString colonneTri(int tri);
    // The date column the period applies to: DateDeb for the arrival and name sorts.
    static QString colonnePeriode(int tri);

    // The search fields' conditions.
    static ConditionListe conditionNom(const QString& nom);
    static ConditionListe conditionEtat(int etat);
    static ConditionListe conditionDu(const QDate& du);
    static ConditionListe conditionAu(const QDate& au);
    // The conditions of the filled fields joined as the list's "&Filtrer" joins them.
    static ConditionListe recherche(const QString& nom, int etat, const QDate& du, const QDate& au);

    // The list's statement: every column of the reservation, the guest's Nom and Prenom.
    // A stay whose last night is today is not past: its guests sleep here tonight.
    static ConditionListe instruction(const TCriteresListe& criteres, const QDate& aujourdhui);
    // The reservation's columns the list always reads: its identifier, its searches and sorts,
    // its printout and its export.
    static QStringList colonnesListe();

    // The subtitle of the printed list ("LRSousTitre").
    static QString sousTitre(int etat, const QDate& du, const QDate& au, bool masquerPassees, int tri);

    // The export's titles, columns 0 to 14.
    static QStringList titresExport();
    // The rows of one reservation: its own, one per line of its contract, then an empty one.
    static QList<RangeeExport> rangeesExport(const TReservationListe& reservation, const QList<TLigneExport>& lignes);
};

} // namespace velorin
