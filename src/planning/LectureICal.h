#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTimeZone>

namespace velorin {

// One event of a calendar, as nights of the planning.
struct EvenementICal {
    // The event's identity: its UID, with the RECURRENCE-ID of an overridden occurrence, and its
    // start when the calendar gives the UID to several events, so that each stays apart.
    QString UID;
    QDate DateDeb; // first night
    QDate DateFin; // last night (the day before the exclusive end)
    QString Resume; // SUMMARY
    QString Description; // DESCRIPTION
    bool annule = false; // STATUS:CANCELLED
};

struct CalendrierLu {
    bool valide = false;
    QString erreur; // French reason when not valide
    QList<EvenementICal> evenements;
    QStringList remarques; // what was read differently from what the file says (repeated events…)
};

// Reads an iCalendar file (RFC 5545) as the booking platforms write it: byte-order mark, CR LF
// or LF, folded lines, UTF-8 or Windows-1252 bytes, dates and date-times in UTC, in a time zone
// (an IANA name, else the offsets of its VTIMEZONE) or floating. Date-times are brought to
// fuseauLocal, the guest house's, before their day is taken. A file that is not a calendar,
// or an event whose dates cannot be read or end before they start, makes the whole file
// invalid: a half-read calendar would remove the bookings it failed to read.
CalendrierLu lireICal(const QByteArray& octets, const QTimeZone& fuseauLocal = QTimeZone::systemTimeZone());

// The value of a TEXT property, its escapes read back (\\ \; \, \n \N).
QString texteICal(const QString& valeur);

} // namespace velorin
