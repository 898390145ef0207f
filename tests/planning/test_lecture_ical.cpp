/*
 * Tests lireICal, which turns the bytes of an iCalendar file into a CalendrierLu holding a
 * validity flag, an error text, remarks and events whose DateDeb is the first night and whose
 * DateFin is the last night. The first test feeds date forms found in files from several
 * platforms, then text escapes and encodings, each read in Paris time. The second test moves the
 * process's own time zone to Paris around a single read. It restores that zone before any
 * assertion. The third test checks that rejected files come back invalid, with the reason in the
 * error text and no events.
 */
#include "CalendriersTest.h"
#include "PensionWeb.h"

#include "base/DatesFr.h"
#include "base/Reglages.h"
#include "base/Version.h"
#include "planning/LectureICal.h"
#include "planning/PublicationWeb.h"

#include <QFileInfo>
#include <QSysInfo>

#include <QBuffer>
#include <QDirIterator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QTemporaryDir>

#include <ctime>

using namespace velorin;
using namespace velorin::test;

// ---------------------------------------------------------------------------------------------
// Reading

TEST(LectureICal, FormesDesPlateformes)
{
    // The zone in which timed values are turned into days; every read in the first test uses it.
    const QTimeZone paris("Europe/Paris");
    struct Cas {
        const char* nom;
        QByteArray fichier;
        const char* debut;
        const char* fin; // last night
    };
    const QByteArray entete = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n";
    const QByteArray pied = "END:VCALENDAR\r\n";
    // Wraps the given date lines in a minimal one-event calendar, so the cases below differ only
    // in how their dates are written.
    const auto ev = [&](const QByteArray& dates) {
        return entete + "BEGIN:VEVENT\r\nUID:a\r\n" + dates + "SUMMARY:Reserved\r\nEND:VEVENT\r\n" + pied;
    };
    // A zone described only by its own rules (+01:00 in winter, +02:00 in summer) under a TZID
    // that is not a time-zone database name, so the reader must apply the file's rules.
    const QByteArray vtimezone
        = "BEGIN:VTIMEZONE\r\nTZID:Heure de Paris\r\n"
          "BEGIN:STANDARD\r\nDTSTART:19701025T030000\r\nTZOFFSETFROM:+0200\r\nTZOFFSETTO:+0100\r\n"
          "RRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU\r\nEND:STANDARD\r\n"
          "BEGIN:DAYLIGHT\r\nDTSTART:19700329T020000\r\nTZOFFSETFROM:+0100\r\nTZOFFSETTO:+0200\r\n"
          "RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU\r\nEND:DAYLIGHT\r\nEND:VTIMEZONE\r\n";
    // Worked cases: an exclusive DTEND of 06-16 gives a last night of 06-15. P1W from 06-10 ends
    // on 06-17, so the last night is 06-16. 23:00Z on 06-09 is 01:00 on 06-10 in Paris (+02:00).
    // 09:00Z on 06-12 is a departure on 06-12. 20:00 in New York (−04:00) is 02:00 on 06-10 in
    // Paris.
    const Cas cas[] = {
        {"dates, fin exclue", ev("DTSTART;VALUE=DATE:20260610\r\nDTEND;VALUE=DATE:20260616\r\n"), "2026-06-10",
            "2026-06-15"},
        {"sans fin : une nuit", ev("DTSTART;VALUE=DATE:20260610\r\n"), "2026-06-10", "2026-06-10"},
        {"durée", ev("DTSTART;VALUE=DATE:20260610\r\nDURATION:P1W\r\n"), "2026-06-10", "2026-06-16"},
        {"UTC ramené à l'heure locale", ev("DTSTART:20260609T230000Z\r\nDTEND:20260612T090000Z\r\n"), "2026-06-10",
            "2026-06-11"},
        {"TZID IANA",
            ev("DTSTART;TZID=America/New_York:20260609T200000\r\nDTEND;TZID=America/New_York:20260611T200000\r\n"),
            "2026-06-10", "2026-06-11"},
        // 23:30 in a zone at +02:00 in summer is 23:30 in Paris; in winter (+01:00) as well.
        {"TZID décrit par son VTIMEZONE",
            entete + vtimezone
                + "BEGIN:VEVENT\r\nUID:a\r\nDTSTART;TZID=\"Heure de Paris\":20260609T233000\r\n"
                  "DTEND;TZID=Heure de Paris:20260611T100000\r\nEND:VEVENT\r\n"
                + pied,
            "2026-06-09", "2026-06-10"},
        {"flottante", ev("DTSTART:20260610T160000\r\nDTEND:20260612T100000\r\n"), "2026-06-10", "2026-06-11"},
        {"LF, BOM, lignes pliées",
            "\xEF\xBB\xBF"
            "BEGIN:VCALENDAR\nBEGIN:VEVENT\nUID:a\nDTSTART;VALUE=DA\n TE:20260610\nDTEND;VALUE=DATE:2026\n\t0611\n"
            "END:VEVENT\nEND:VCALENDAR\n",
            "2026-06-10", "2026-06-10"},
    };
    // Every form must give a valid calendar with exactly one event; the case name goes into each
    // failure message.
    for (const Cas& c : cas) {
        const CalendrierLu lu = lireICal(c.fichier, paris);
        ASSERT_TRUE(lu.valide) << c.nom << " : " << lu.erreur.toStdString();
        ASSERT_EQ(lu.evenements.size(), 1) << c.nom;
        EXPECT_EQ(lu.evenements[0].DateDeb, jour(c.debut)) << c.nom;
        EXPECT_EQ(lu.evenements[0].DateFin, jour(c.fin)) << c.nom;
    }

    // Texts: escapes read back exactly; a character cut by a fold; Windows-1252 bytes.
    const QByteArray textes = entete
        + "BEGIN:VEVENT\r\nUID:b\r\nDTSTART;VALUE=DATE:20260610\r\nSTATUS:CANCELLED\r\nRRULE:FREQ=WEEKLY\r\n"
          "SUMMARY:R\xC3\r\n \xA9serv\xC3\xA9\\, \\;\\\\n\\N\r\n"
          "DESCRIPTION:Caf\xE9 \\n https://exemple.com/r/1\r\nEND:VEVENT\r\n"
        + pied;
    // SUMMARY is folded between the two bytes of "é" (\xC3 then \xA9), so unfolding must join
    // bytes before any decoding. DESCRIPTION carries the lone byte \xE9.
    const CalendrierLu lu = lireICal(textes, paris);
    ASSERT_TRUE(lu.valide) << lu.erreur.toStdString();
    // "\\\\n" is an escaped backslash followed by a plain n, not a newline; only "\\N" (or "\\n")
    // becomes a line break.
    EXPECT_EQ(lu.evenements[0].Resume, u"Réservé, ;\\n\n"_qs);
    EXPECT_EQ(lu.evenements[0].Description, u"Café \n https://exemple.com/r/1"_qs);
    // A cancelled event is still returned, flagged, rather than dropped.
    EXPECT_TRUE(lu.evenements[0].annule);
    // The RRULE yields exactly one remark and the event is still read once.
    ASSERT_EQ(lu.remarques.size(), 1);
    EXPECT_TRUE(lu.remarques[0].contains(u"se répète"_qs)) << lu.remarques[0].toStdString();
}

// A zone the file describes but the time-zone database does not name, read on a computer set to
// Paris time: its summer rule starts at 02:00, an hour that does not exist in Paris that day.
TEST(LectureICal, FuseauDecritSurUnPosteALHeureDeParis)
{
    // isNull tells an unset TZ from an empty one, so the restore below puts back exactly what was
    // there.
    const QByteArray ancien = qgetenv("TZ");
    qputenv("TZ", "Europe/Paris");
    // tzset makes the C library take the new TZ into account for local-time conversions in this
    // process.
    tzset();
    // 23:30 in summer (+02:00) and in winter (+01:00) both equal Paris time. The third event sits
    // at 02:30 on Sunday 29 March 2026, the last Sunday of March, an hour Paris skips.
    const QByteArray fichier = "BEGIN:VCALENDAR\r\nBEGIN:VTIMEZONE\r\nTZID:Heure d'Europe centrale\r\n"
                               "BEGIN:DAYLIGHT\r\nDTSTART:19810329T020000\r\nTZOFFSETFROM:+0100\r\nTZOFFSETTO:+0200\r\n"
                               "RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU\r\nEND:DAYLIGHT\r\n"
                               "BEGIN:STANDARD\r\nDTSTART:19961027T030000\r\nTZOFFSETFROM:+0200\r\nTZOFFSETTO:+0100\r\n"
                               "RRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n"
                               "BEGIN:VEVENT\r\nUID:ete\r\nDTSTART;TZID=Heure d'Europe centrale:20260609T233000\r\n"
                               "DTEND;TZID=Heure d'Europe centrale:20260611T100000\r\nEND:VEVENT\r\n"
                               "BEGIN:VEVENT\r\nUID:hiver\r\nDTSTART;TZID=Heure d'Europe centrale:20260109T233000\r\n"
                               "DTEND;TZID=Heure d'Europe centrale:20260111T100000\r\nEND:VEVENT\r\n"
                               "BEGIN:VEVENT\r\nUID:bascule\r\nDTSTART;TZID=Heure d'Europe centrale:20260329T023000\r\n"
                               "END:VEVENT\r\nEND:VCALENDAR\r\n";
    // TZ is restored before any ASSERT: a failed ASSERT returns from the test and would leave
    // later tests on Paris time.
    const CalendrierLu lu = lireICal(fichier, QTimeZone("Europe/Paris"));
    if (ancien.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", ancien);
    tzset();
    ASSERT_TRUE(lu.valide) << lu.erreur.toStdString();
    // All three events must be read, including the one in the skipped hour.
    ASSERT_EQ(lu.evenements.size(), 3);
    EXPECT_EQ(lu.evenements[0].DateDeb, jour("2026-06-09"));
    // DTEND at 10:00 on 06-11 is a departure that morning, so the last night is 06-10.
    EXPECT_EQ(lu.evenements[0].DateFin, jour("2026-06-10"));
    EXPECT_EQ(lu.evenements[1].DateDeb, jour("2026-01-09"));
    // The event in the skipped hour still falls on its own day.
    EXPECT_EQ(lu.evenements[2].DateDeb, jour("2026-03-29"));
}

TEST(LectureICal, FichiersRefuses)
{
    // Each rejected input is paired with a fragment its error text must contain.
    const struct {
        const char* nom;
        QByteArray fichier;
        QString raison;
    } cas[] = {
        {"vide", "\r\n\r\n", u"le calendrier reçu est vide"_qs},
        {"page web", "<!DOCTYPE html><html></html>", u"page web"_qs},
        {"autre chose", "Bonjour", u"n'est pas un calendrier"_qs},
        {"tronqué", "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:a\r\n", u"incomplet"_qs},
        {"fin avant le début",
            "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nSUMMARY:Reserved\r\nDTSTART;VALUE=DATE:20260610\r\n"
            "DTEND;VALUE=DATE:20260608\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n",
            u"l'événement « Reserved » du 10/06/2026 finit avant de commencer (ligne 2)"_qs},
        {"date illisible",
            "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nDTSTART;VALUE=DATE:20261340\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n",
            u"la date « 20261340 »"_qs},
    };
    // Read with the default zone, since no second argument is given.
    for (const auto& c : cas) {
        const CalendrierLu lu = lireICal(c.fichier);
        EXPECT_FALSE(lu.valide) << c.nom;
        EXPECT_TRUE(lu.erreur.contains(c.raison)) << c.nom << " : " << lu.erreur.toStdString();
        // A rejected file comes with no events at all, even the truncated one whose VEVENT had
        // begun.
        EXPECT_TRUE(lu.evenements.isEmpty()) << c.nom;
    }
}
