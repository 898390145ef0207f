#pragma once

#include "reseau/Transfert.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace velorin {

class DMCommun;
class AccesDonnees;
class GestionOptions;
class Reservations;

// How the events of a platform's calendar are read (column Genre).
struct GenreFlux {
    static constexpr int Reservations = 0; // each event is a guest's booking
    static constexpr int Blocages = 1; // each event is a period the owner closed on the platform
    // Each event by what it says: the platforms' "Not available" and "Blocked" are closures,
    // the others bookings. The big platforms put both in one address.
    static constexpr int Mixte = 2;
};

// One calendar address of an accommodation (table FluxCalendrier): a booking platform's
// iCalendar export, read into the planning. Adresse is "https://…", "http://…", "file://…" or
// a local path.
struct TFluxCalendrier {
    int Identifiant = -1; // -1 until saved
    int IdPrest = -1;
    QString Adresse;
    QString Libelle; // the platform's name; also the name of the contact its bookings go to
    bool Actif = true;
    int Genre = GenreFlux::Mixte;
    // The last sync that was tried: when, what it changed, and why it failed (empty when it
    // succeeded). A null time: never synced.
    QDateTime DerniereSync;
    int NbAjoutes = 0;
    int NbDeplaces = 0;
    int NbSupprimes = 0;
    int NbAdoptes = 0;
    int NbConflits = 0;
    QString DerniereErreur;
    int NumModif = 0;
};

// An event of a calendar that was not imported because a night of it is held by another
// reservation (or closure). It stays reported, sync after sync, until the nights are free.
struct ConflitFlux {
    int IdFlux = -1;
    QString Libelle; // the feed's
    int IdPrest = -1;
    QString NomPrest;
    QString UID;
    QDate DateDeb; // first night
    QDate DateFin; // last night
    QString Resume;
    int IdGenant = -1; // the reservation in the way
    QString LibelleGenant; // its dates and guest
    // "<Libelle>, <NomPrest>, du <DateDeb> au <DateFin+1> : nuits déjà prises par la réservation <n> (…)"
    QString texte() const;
};

// What one sync of one feed did. When reussi is false, erreur holds the French reason and
// nothing of the feed changed (only its last sync time and error are written).
struct ResultatSynchro {
    int IdFlux = -1;
    QString Libelle;
    QString NomPrest;
    bool reussi = false;
    QString erreur;
    int ajoutes = 0;
    int deplaces = 0;
    int supprimes = 0;
    int adoptes = 0;
    int conflits = 0;
    // The calendar came back empty while the feed had this many stays or closures to come:
    // nothing was removed (erreur says so) until the owner confirms.
    int videGarde = 0;
    // The report's lines: events ignored (repeated events…), differences with adopted
    // reservations, conflicts.
    QStringList remarques;
    // One line for a report: "<NomPrest> / <Libelle> : …".
    QString ligne() const;
};

// Followed while a sync runs (the screens show a bar per feed and let window events run).
struct SuiviSynchro {
    // Before feed rang (from 0) of total starts.
    std::function<void(int rang, int total, const TFluxCalendrier& flux)> debutFlux;
    // While its calendar is downloaded: octets received, octets in all (0 when unknown).
    // Returning false abandons the download (the feed then fails, the others go on).
    std::function<bool(int rang, qint64 recu, qint64 total)> telechargement;
    // Once every calendar is read, before the changes are written together.
    std::function<void()> ecriture;
    // When it ends, whatever its result.
    std::function<void(int rang, const ResultatSynchro& resultat)> finFlux;
};

// The calendars of the booking platforms: the feeds of each accommodation, and their sync
// into the planning. A booking becomes a reservation "Réservé" without price of a contact
// standing for the platform; a block becomes a closure. The changes of one sync are one
// transaction; it never takes a night held by another reservation and never changes a
// reservation the owner has completed since it was imported (it is then adopted).
class CalendriersPlateformes {
public:
    CalendriersPlateformes(DMCommun& commun, AccesDonnees& acces, GestionOptions& options, Reservations& reservations);

    // The feeds of an accommodation (every feed for -1), by accommodation then label.
    // Empty on failure (message shown).
    QList<TFluxCalendrier> ListeFlux(int idPrest = -1);
    // The feed; Identifiant -1 when it does not exist or could not be read (message shown).
    TFluxCalendrier ChargerFlux(int identifiant);
    // The French reason a feed may not be saved as it is; empty when it may.
    QString VerifierFlux(const TFluxCalendrier& flux);
    // Checks (the reason is shown) and saves; sets Identifiant for a new feed. The last sync
    // columns are the sync's own and are not written here. False on failure (message shown).
    bool EnregistrerFlux(TFluxCalendrier& flux);
    // Deletes the feed and what it remembers of its events; the reservations and closures it
    // imported stay in the planning as the owner's. False on failure (message shown).
    bool SupprimerFlux(int identifiant);

    // Reads the feed's calendar and brings the planning in line with it. Never shows a
    // message: everything is in the result (the feed's columns are updated too). accepterVide:
    // the owner confirmed that an empty calendar removes the feed's stays to come.
    ResultatSynchro Synchroniser(int idFlux, const SuiviSynchro& suivi = {}, bool accepterVide = false);
    // Every active feed: each calendar is read, then every change written at once; a failed
    // feed does not stop the others.
    QList<ResultatSynchro> SynchroniserTout(const SuiviSynchro& suivi = {});

    // The conflicts left by the last sync of every feed (the planning's status bar).
    QList<ConflitFlux> Conflits();

    // Time-outs of the downloads: connection, a server that stops sending, and the whole
    // download of one calendar (a server sending a byte now and then passes the second).
    void setDelais(int connexionMs, int inactiviteMs)
    {
        delais_.delaiConnexionMs = connexionMs;
        delais_.delaiInactiviteMs = inactiviteMs;
    }
    void setDelaiTotal(int totalMs) { delais_.delaiTotalMs = totalMs; }
    const ServeurDistant& delais() const { return delais_; }
    static constexpr int delaiTotalParDefautMs = 60000;

    // Whether a summary is a platform's closure ("Not available", "Blocked", "CLOSED - Not
    // available", "Indisponible"…) rather than a booking.
    static bool estIndisponibilite(const QString& resume);

    // A calendar larger than this is refused.
    static constexpr qint64 tailleMaximale = 5 * 1024 * 1024;
    // The nights read: from a year back to three years ahead; an event beyond is cut.
    static constexpr int joursPasses = 365;
    static constexpr int joursAVenir = 3 * 365;
    // A booking of more nights is refused (its line in the report).
    static constexpr int nuitsMaximales = 365;

private:
    DMCommun& commun_;
    AccesDonnees& acces_;
    GestionOptions& options_;
    Reservations& reservations_;
    ServeurDistant delais_ = [] {
        ServeurDistant d;
        d.delaiConnexionMs = 20000;
        d.delaiInactiviteMs = 30000;
        d.delaiTotalMs = delaiTotalParDefautMs;
        return d;
    }();
};

} // namespace velorin
