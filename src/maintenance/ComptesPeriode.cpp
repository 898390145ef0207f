/*
 * Counts the reservations, gift vouchers and ledger entries whose date falls within a period, by
 * running three COUNT queries that share the same two bound day values.
 */
#include "maintenance/ComptesPeriode.h"

#include "store/BaseDonnees.h"
#include "store/Dialecte.h"

namespace velorin {

ComptesPeriode compterPeriode(BaseDonnees& base, const QDate& debut, const QDate& fin)
{
    // Both days go through the dialect's date conversion and are bound as inclusive bounds (>= and
    // <=), so rows dated on the first or the last day are counted.
    const QVariantList periode{dialecte::valeurDate(debut), dialecte::valeurDate(fin)};
    // Each query reuses the same two bound values; a result that is not a number converts to 0
    // through toInt.
    const auto compter = [&](const QString& sql) { return base.valeur(sql, periode).toInt(); };
    ComptesPeriode comptes;
    comptes.reservations
        = compter(QStringLiteral("SELECT COUNT(*) FROM Reservation WHERE DateDeb >= ? AND DateDeb <= ?"));
    comptes.bonsCadeau
        = compter(QStringLiteral("SELECT COUNT(*) FROM BonsCadeau WHERE DateSaisie >= ? AND DateSaisie <= ?"));
    comptes.ecritures = compter(QStringLiteral("SELECT COUNT(*) FROM DepRec WHERE DateEcr >= ? AND DateEcr <= ?"));
    return comptes;
}

} // namespace velorin
