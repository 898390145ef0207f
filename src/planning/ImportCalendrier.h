#pragma once

// Shared by the platforms' calendars and their import into the planning; not for other use.

#include "planning/CalendriersPlateformes.h"
#include "planning/LectureICal.h"

#include <QDate>
#include <QDateTime>
#include <QString>

namespace velorin {

class BaseDonnees;
class DMVelorin;

namespace importCalendrier {

inline const QString tableFlux = QStringLiteral("FluxCalendrier");

// What became of an event (column Statut of ElementFlux).
constexpr int StatutImporte = 0; // the sync keeps its reservation or closure in line with the event
constexpr int StatutAdopte = 1; // completed by the owner since: left alone
constexpr int StatutConflit = 2; // nights it wants are held: those are not imported
constexpr int StatutParti = 3; // adopted, then gone from the calendar: known again if it comes back

QString tronquer(const QString& texte, int taille);
// "du <debut> au <fin + 1>": a stay from its arrival to its departure.
QString periode(const QDate& debut, const QDate& fin);
// "« texte »"
QString guillemets(const QString& texte);
// "la réservation n° 12 du 10/06/2026 au 16/06/2026 (Jean Dupont)", or "la fermeture du …".
QString libelleOccupant(BaseDonnees& b, int identifiant);

// A failed feed keeps everything it had; only the time and the reason of the failure are
// written, inside the caller's transaction.
void enregistrerEchec(BaseDonnees& b, int idFlux, const QString& erreur, const QDateTime& maintenant);

// Brings the planning in line with a calendar read and records the feed's sync, inside the
// caller's transaction; throws on failure. A calendar that suddenly holds no event at all while
// the feed has stays to come is more likely a platform's glitch than every guest cancelling:
// nothing is removed unless accepterVide (the owner confirmed).
void ecrireCalendrier(DMVelorin& dm, const TFluxCalendrier& flux, const CalendrierLu& calendrier,
    const QDateTime& maintenant, bool accepterVide, ResultatSynchro& resultat);

} // namespace importCalendrier

} // namespace velorin
