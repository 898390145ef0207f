/*
 * Sorts calendar days into the planning's day types: two-letter day names, a weekend test, fixed
 * day-month holidays that recur every year, and holiday periods read from the JoursFerie table for
 * a date range. JoursFeries::typeDeJour combines these, checking the weekend first, then fixed
 * holidays or periods, and otherwise returning the ordinary type.
 */
#include "planning/Calendrier.h"

#include "planning/TypesPlanning.h"
#include "store/BaseDonnees.h"
#include "store/Dialecte.h"

#include <QSqlQuery>

namespace velorin::calendrier {

QString nomJour(const QDate& jour)
{
    static const QString noms[] = {u"Lu"_qs, u"Ma"_qs, u"Me"_qs, u"Je"_qs, u"Ve"_qs, u"Sa"_qs, u"Di"_qs};
    const int n = jour.dayOfWeek();
    // dayOfWeek gives 0 for an invalid date, so an invalid date returns an empty name instead of
    // indexing outside the array.
    return n >= 1 && n <= 7 ? noms[n - 1] : QString();
}

bool estWeekEnd(const QDate& jour)
{
    const int n = jour.dayOfWeek();
    return n == Qt::Saturday || n == Qt::Sunday;
}

bool estFerieFixe(const QDate& jour)
{
    struct JourMois {
        int jour;
        int mois;
    };
    // Pairs are day then month and are compared without the year.
    static constexpr JourMois feries[] = {{1, 1}, {1, 5}, {8, 5}, {14, 7}, {15, 8}, {1, 11}, {11, 11}, {25, 12}};
    for (const JourMois& f : feries)
        if (jour.day() == f.jour && jour.month() == f.mois) return true;
    return false;
}

JoursFeries::JoursFeries(BaseDonnees& base, const QDate& debut, const QDate& fin)
{
    // Keeps every period that overlaps the range, not only those inside it. For example, a period
    // from 28 December to 2 January is kept for a range starting on 1 January.
    QSqlQuery requete = base.executer(QStringLiteral("SELECT DateDeb, DateFin FROM JoursFerie "
                                                     "WHERE DateDeb <= ? AND DateFin >= ?"),
        {dialecte::valeurDate(fin), dialecte::valeurDate(debut)});
    while (requete.next()) {
        const QDate d = dialecte::lireDate(requete.value(0));
        const QDate f = dialecte::lireDate(requete.value(1));
        // Rows whose dates cannot be read are dropped instead of being turned into an empty
        // period.
        if (d.isValid() && f.isValid()) periodes_.append({d, f});
    }
}

bool JoursFeries::dansUnePeriode(const QDate& jour) const
{
    for (const PeriodeFeriee& p : periodes_)
        if (p.debut <= jour && jour <= p.fin) return true;
    return false;
}

int JoursFeries::typeDeJour(const QDate& jour) const
{
    // The weekend test comes first, so a holiday falling on a Sunday is reported as WeekEnd, not
    // Ferie.
    if (estWeekEnd(jour)) return typesJour::WeekEnd;
    if (estFerieFixe(jour) || dansUnePeriode(jour)) return typesJour::Ferie;
    return typesJour::Ordinaire;
}

} // namespace velorin::calendrier
