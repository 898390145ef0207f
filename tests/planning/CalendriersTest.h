/*
 * Helpers for tests of platform calendar feeds. ServeurCalendriers runs a local Python HTTP server
 * as a child process, serving files written into its temporary folder and finding its port through
 * a file the script writes. calendrier builds the text of an all-day iCalendar from Ev records,
 * with CR LF endings and folded long lines. PensionCalendriers adds two rooms, a fixed clock, feed
 * registration, local feed files and a text form of the planning that also checks each
 * reservation's nights.
 */
#pragma once

#include "PlanningTest.h"

#include "planning/CalendriersPlateformes.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace velorin::test {

// The test's own HTTP server: serves the files of its folder, and a few misbehaving addresses
// (see serveur_calendriers.py). Stopped with the test.
class ServeurCalendriers {
public:
    ServeurCalendriers()
    {
        // The script writes its port into this file; the loop below polls it every 20 ms for up to
        // 20 s, and stops early if the process ends, leaving port at 0.
        const QString fichierPort = QDir(port_.path()).filePath(u"port"_qs);
        processus_.start(u"/usr/bin/python3"_qs,
            {QStringLiteral(VELORIN_SCRIPTS_WEB "/serveur_calendriers.py"), racine_.path(), fichierPort});
        QElapsedTimer attente;
        attente.start();
        while (port == 0 && attente.elapsed() < 20000 && processus_.state() != QProcess::NotRunning) {
            QFile f(fichierPort);
            // An empty or half-written file reads as 0, so the loop simply tries again.
            if (f.open(QIODevice::ReadOnly)) port = f.readAll().toInt();
            if (port == 0) QThread::msleep(20);
        }
    }
    ~ServeurCalendriers()
    {
        // kill and a bounded wait, so a stuck server cannot hold up the end of the test.
        processus_.kill();
        processus_.waitForFinished(5000);
    }
    QString adresse(const QString& chemin) const { return u"http://127.0.0.1:%1/"_qs.arg(port) + chemin; }
    // Writes a served file.
    void publier(const QString& nom, const QByteArray& contenu) const
    {
        ecrireFichier(QDir(racine_.path()).filePath(nom), contenu);
    }

    // Stays 0 until the script has reported its port.
    int port = 0;

private:
    // The port file lives in a separate folder, outside the served root, so it is never among the
    // served files.
    QTemporaryDir racine_;
    QTemporaryDir port_;
    QProcess processus_;
};

// One VEVENT as the platforms write it.
struct Ev {
    const char* uid;
    const char* debut; // yyyyMMdd
    // Only the first character is tested, so an empty string leaves out DTEND.
    const char* fin; // exclusive; "" for none
    const char* resume = "Reserved";
    const char* description = "";
    const char* statut = "";
};

// A calendar of all-day events, CR LF, with the long lines folded at 75 octets.
inline QByteArray calendrier(const QList<Ev>& evenements)
{
    QByteArrayList lignes{
        "BEGIN:VCALENDAR", "VERSION:2.0", "PRODID:-//Plateforme//Hosting Calendar 1.0//EN", "CALSCALE:GREGORIAN"};
    for (const Ev& e : evenements) {
        lignes << "BEGIN:VEVENT" << QByteArray("DTSTAMP:20260601T080000Z");
        lignes << QByteArray("DTSTART;VALUE=DATE:") + e.debut;
        if (*e.fin) lignes << QByteArray("DTEND;VALUE=DATE:") + e.fin;
        lignes << QByteArray("SUMMARY:") + e.resume << QByteArray("UID:") + e.uid;
        if (*e.description) lignes << QByteArray("DESCRIPTION:") + e.description;
        if (*e.statut) lignes << QByteArray("STATUS:") + e.statut;
        lignes << "END:VEVENT";
    }
    lignes << "END:VCALENDAR";
    QByteArray octets;
    // Taken by value so the loop can shorten it; a 160-octet line gives 75 octets, then a space
    // and 75, then a space and 10, each ending in CR LF.
    for (QByteArray ligne : lignes) {
        while (ligne.size() > 75) {
            octets += ligne.left(75) + "\r\n ";
            ligne = ligne.mid(75);
        }
        octets += ligne + "\r\n";
    }
    return octets;
}

// Two rooms, today 1 June 2026, and the feeds' helpers.
struct PensionCalendriers : Pension {
    PensionCalendriers()
    {
        // Clock set to 06:00 on the test's "today".
        env.horloge.regler(QDateTime(jour("2026-06-01"), QTime(6, 0)));
        bleue = hebergement(u"Bleue"_qs, 1);
        verte = hebergement(u"Verte"_qs, 2);
        calendriers.setDelais(2000, 1000);
        calendriers.setDelaiTotal(3000);
    }

    // Registers a feed and expects success, showing any dialogs on failure; returns the record's
    // Identifiant as it stands after EnregistrerFlux.
    int flux(int idPrest, const QString& adresse, const QString& libelle, int genre = GenreFlux::Reservations)
    {
        TFluxCalendrier f;
        f.IdPrest = idPrest;
        f.Adresse = adresse;
        f.Libelle = libelle;
        f.Genre = genre;
        EXPECT_TRUE(calendriers.EnregistrerFlux(f)) << env.dialogues.textes().join(u"\n"_qs).toStdString();
        return f.Identifiant;
    }
    QString fichier(const QString& nom) const { return QDir(env.programme()).filePath(nom); }
    // Writes a feed file in the program folder and returns its path, for feeds read from a file
    // rather than over HTTP.
    QString local(const QString& nom, const QByteArray& contenu) const
    {
        ecrireFichier(fichier(nom), contenu);
        return fichier(nom);
    }

    // Every reservation with its nights, as text: "Bleue 2026-06-10..2026-06-12 état 3 contact Airbnb « remarque »".
    QStringList planningTexte()
    {
        QStringList lignes;
        // Counts each reservation's nights and finds their first and last days; the room is the
        // one with the smallest IdPrest among its nights, and rows are sorted by room name then
        // start date.
        QSqlQuery q = commun.base().executer(
            QStringLiteral("SELECT R.Identifiant, P.Nom, R.DateDeb, R.DateFin, R.Etat, C.Societe, R.Remarque, "
                           "(SELECT COUNT(*) FROM Planning N WHERE N.IdReservation = R.Identifiant), "
                           "(SELECT MIN(N.Jour) FROM Planning N WHERE N.IdReservation = R.Identifiant), "
                           "(SELECT MAX(N.Jour) FROM Planning N WHERE N.IdReservation = R.Identifiant), "
                           "(SELECT MIN(N.IdPrest) FROM Planning N WHERE N.IdReservation = R.Identifiant) "
                           "FROM Reservation R LEFT JOIN Contact C ON C.Identifiant = R.IdContact "
                           "LEFT JOIN prestation P ON P.Identifiant = (SELECT MIN(N.IdPrest) FROM Planning N WHERE "
                           "N.IdReservation = R.Identifiant) "
                           "ORDER BY P.Nom, R.DateDeb"));
        while (q.next()) {
            const QDate debut = dialecte::lireDate(q.value(2));
            const QDate fin = dialecte::lireDate(q.value(3));
            // The planning rows cover the stay exactly.
            EXPECT_EQ(q.value(7).toLongLong(), debut.daysTo(fin) + 1) << q.value(0).toInt();
            EXPECT_EQ(dialecte::lireDate(q.value(8)), debut);
            EXPECT_EQ(dialecte::lireDate(q.value(9)), fin);
            // Etat 0 reads "fermée", any other value "réservée"; an empty company or remark leaves
            // a trailing space, as in "Bleue 2026-06-10..2026-06-12 réservée Société Remarque".
            lignes << u"%1 %2..%3 %4 %5 %6"_qs.arg(q.value(1).toString(), debut.toString(Qt::ISODate),
                fin.toString(Qt::ISODate), q.value(4).toInt() == 0 ? u"fermée"_qs : u"réservée"_qs,
                q.value(5).toString(), q.value(6).toString());
        }
        return lignes;
    }
    int nombre(const char* sql, const QVariantList& valeurs = {})
    {
        // The query's first value as an integer, 0 when it returns no row.
        return commun.base().valeur(QString::fromUtf8(sql), valeurs).toInt();
    }

    // Built from velorin's shared services, which are ready by then, since base class members
    // start before this one.
    CalendriersPlateformes calendriers{velorin.commun(), velorin.acces(), velorin.options(), velorin.reservations()};
    // Set in the constructor to the two rooms' identifiers.
    int bleue = 0, verte = 0;
};

} // namespace velorin::test
