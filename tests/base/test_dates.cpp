/*
 * Checks the French date and number helpers against fixed expected text. It covers month and
 * weekday names by index, format patterns applied to one fixed moment, and reading of
 * day/month/year text. It also covers number patterns with grouping, sign sections and literal
 * text. Each table loop streams the pattern into the failure message, so a failing case names
 * itself.
 */
#include "base/DatesFr.h"
#include "base/NombresFr.h"

#include <gtest/gtest.h>

using namespace velorin;

TEST(DatesFr, NomsDesMoisEtDesJours)
{
    const QStringList courts{"jan", "fév", "mars", "avr", "mai", "juin", "juil", "août", "sept", "oct", "nov", "déc"};
    const QStringList longs{"janvier", "février", "mars", "avril", "mai", "juin", "juillet", "août", "septembre",
        "octobre", "novembre", "décembre"};
    // Months and days are numbered from 1, so each expected list is read at index minus one.
    for (int m = 1; m <= 12; ++m) {
        EXPECT_EQ(dates::moisCourt(m), courts[m - 1]);
        EXPECT_EQ(dates::moisLong(m), longs[m - 1]);
    }
    // Qt numbers Monday 1 .. Sunday 7.
    const QStringList joursCourts{"lun", "mar", "mer", "jeu", "ven", "sam", "dim"};
    const QStringList joursLongs{"lundi", "mardi", "mercredi", "jeudi", "vendredi", "samedi", "dimanche"};
    for (int j = 1; j <= 7; ++j) {
        EXPECT_EQ(dates::jourCourt(j), joursCourts[j - 1]);
        EXPECT_EQ(dates::jourLong(j), joursLongs[j - 1]);
    }
}

TEST(DatesFr, FormatsDuProgramme)
{
    struct Cas {
        const char* format;
        QDateTime moment;
        const char* attendu;
    };
    // 7 February 2026 is a Saturday, hence samedi and sam below; every field below 10 shows the
    // zero padding of dd, hh, nn and ss.
    const QDateTime m(QDate(2026, 2, 7), QTime(8, 5, 9));
    // In "hh:mm", mm just after hh must read as minutes (05), not the month (02); in the last
    // case, quoted text is copied as is.
    const Cas cas[] = {
        {"dd/mm/yyyy", m, "07/02/2026"},
        {"dddd dd mmmm yyyy", m, "samedi 07 février 2026"},
        {"ddd d mmm yy", m, "sam 7 fév 26"},
        {"dd/mm/yyyy à hh:nn:ss ", m, "07/02/2026 à 08:05:09 "},
        {"hh:mm", m, "08:05"},
        {"'le' d mmmm", QDateTime(QDate(2026, 8, 15), QTime()), "le 15 août"},
    };
    for (const Cas& c : cas) EXPECT_EQ(dates::formater(c.format, c.moment), QString::fromUtf8(c.attendu)) << c.format;
    EXPECT_EQ(dates::courte(QDate(2026, 12, 31)), "31/12/2026");
    EXPECT_EQ(dates::longue(QDate(2026, 12, 13)), "dimanche 13 décembre 2026");
    // An invalid date gives an empty string.
    EXPECT_EQ(dates::courte(QDate()), "");
}

TEST(DatesFr, LectureDUneDateCourte)
{
    EXPECT_EQ(dates::lireCourte("03/07/2026"), QDate(2026, 7, 3));
    // A two-digit year is expected to land in 2026, and single-digit day and month are accepted.
    EXPECT_EQ(dates::lireCourte("3/7/26"), QDate(2026, 7, 3));
    // 31 February does not exist, and year-first order is not read, so both give an invalid QDate.
    EXPECT_FALSE(dates::lireCourte("31/02/2026").isValid());
    EXPECT_FALSE(dates::lireCourte("2026-07-03").isValid());
}

TEST(NombresFr, FormatsDAffichage)
{
    struct Cas {
        const char* format;
        double valeur;
        const char* attendu;
    };
    // Comma is the decimal mark and a space separates thousands. A pattern with ';' gives
    // positive, negative and zero sections, so -0.001 rounds to the zero form without a minus
    // sign. 1.005 is expected to round up to 1,01. "#" prints nothing for 0, and an empty pattern
    // still prints 12,5.
    const Cas cas[] = {
        {"#,0.00;-#,0.00", 1234.56, "1 234,56"},
        {"#,0.00;-#,0.00", -1234.56, "-1 234,56"},
        {"#,0.00;-#,0.00", 0, "0,00"},
        {"#,0.00;-#,0.00", 1234567.891, "1 234 567,89"},
        {"#,0.00;-#,0.00", -0.001, "0,00"},
        {"### ### ##0.00", 1234.56, "1 234,56"},
        {"### ### ##0.00", 2, "2,00"},
        {"### ### ##0.00", 123456789.5, "123 456 789,50"},
        {"######0.00", -3, "-3,00"},
        {"######0.00", 1.005, "1,01"},
        {"0.##", 2.5, "2,5"},
        {"0.##", 3, "3"},
        {"#", 0, ""},
        {"00", 7, "07"},
        {"0 \"€\"", 12.4, "12 €"},
        {"#,0.00;(#,0.00);\"néant\"", -5, "(5,00)"},
        {"#,0.00;(#,0.00);\"néant\"", 0, "néant"},
        {"", 12.5, "12,5"},
    };
    for (const Cas& c : cas)
        EXPECT_EQ(nombres::formater(QString::fromUtf8(c.format), c.valeur), QString::fromUtf8(c.attendu))
            << c.format << " " << c.valeur;
}
