#pragma once

#include <QDate>

namespace velorin {

class BaseDonnees;

// What a period holds of the records archiving removes, as the owner counts them: told before
// they are removed from the main data.
struct ComptesPeriode {
    int reservations = 0; // stays and closures beginning in the period
    int bonsCadeau = 0;
    int ecritures = 0; // payments ledger entries
};

// Counts, on an open database, the records whose day lies in the period (both days included).
ComptesPeriode compterPeriode(BaseDonnees& base, const QDate& debut, const QDate& fin);

} // namespace velorin
