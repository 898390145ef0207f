/*
 * Shared fixture and helpers for tests of the HTML planning export and the FTP upload. PensionWeb
 * builds on Pension a fixed July 2026 booking scenario with a frozen clock, then uses `page()` to
 * run the export with the given period and style. `page()` reads back `planning.html` from the
 * data folder, checks that it is pure ASCII with CR LF line ends, and returns its lines.
 * ServeurFtp runs a local FTP server on a temporary folder, and `compte()` supplies the connection
 * parameters for it.
 */
#pragma once

#include "PlanningTest.h"

#include "base/Reglages.h"
#include "planning/PagesWeb.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace velorin::test {

// Splits the bytes into lines. Because the text ends with CR LF, splitting leaves one empty last
// item, which is removed. For example, "a\r\nb\r\n" gives "a", "b", "" and then "a", "b".
inline QStringList lignesTexte(const QByteArray& octets)
{
    // Every line ends with CR LF, and no other line break is written.
    EXPECT_TRUE(octets.endsWith("\r\n"));
    // Equal counts of CR LF, LF and CR mean that no lone LF or lone CR appears anywhere.
    EXPECT_EQ(octets.count("\r\n"), octets.count('\n'));
    EXPECT_EQ(octets.count("\r\n"), octets.count('\r'));
    QStringList liste = QString::fromUtf8(octets).split(u"\r\n"_qs);
    liste.removeLast();
    return liste;
}

// True only if every byte is below 0x80, so the page holds nothing outside 7-bit ASCII. An empty
// array passes.
inline bool ascii(const QByteArray& octets)
{
    return std::all_of(octets.begin(), octets.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Three rooms over July 2026, today the 10th: a closure, an option, two stays following each
// other, a meal day and a remark; the guest's name holds everything a page must escape.
struct PensionWeb : Pension {
    PensionWeb()
    {
        // The clock is frozen at 09:30:15 on the 10th, so "today" falls inside sejour1 and
        // optionResa.
        env.horloge.regler(QDateTime(jour("2026-07-10"), QTime(9, 30, 15)));
        bleue = hebergement(u"Bleue"_qs, 1);
        verte = hebergement(u"Verte"_qs, 2);
        longue = hebergement(nomLong, 3);
        // This contact row is written directly with id 100, away from the ids that contact() hands
        // out from 1 upward.
        sql("INSERT INTO Contact (Identifiant, TypeContact, Nom, Prenom) VALUES (100, 0, 'Gîte des Prés', '')");
        // The guest is stored as name and first name. Joined with a space, they give the `guest`
        // string below.
        obrien = contact(u"O'Brien"_qs, u"Zoé \\ \"Bob\" <b>"_qs);
        sql("UPDATE Contact SET Mail = 'zoe@exemple.fr', Tel = '01 02', Fax = '03' WHERE Identifiant = ?", {obrien});
        martin = contact(u"Martin"_qs, u"Luc"_qs);
        // Contact -1 means the row has no guest. Its nights are the 4th and 5th of the blue room.
        fermeture = reservation({.contact = -1,
            .debut = jour("2026-07-04"),
            .fin = jour("2026-07-05"),
            .etat = 0,
            .hebergements = {bleue}});
        // Four nights on the blue room, from the 8th through the 11th, because `fin` is the last
        // night. sejour2 starts on the 12th, right after it.
        sejour1 = reservation({.contact = obrien,
            .debut = jour("2026-07-08"),
            .fin = jour("2026-07-11"),
            .hebergements = {bleue},
            .prix = 1234.5,
            .nbPers = 3});
        sejour2 = reservation(
            {.contact = martin, .debut = jour("2026-07-12"), .fin = jour("2026-07-13"), .hebergements = {bleue}});
        // A single night on two rooms, so it gives two planning rows on the 10th.
        optionResa = reservation({.contact = martin,
            .debut = jour("2026-07-10"),
            .fin = jour("2026-07-10"),
            .etat = 2,
            .hebergements = {verte, longue}});
        // Runs past the end of July, with nights from the 30th through 3 August on the long-named
        // room.
        fin = reservation(
            {.contact = obrien, .debut = jour("2026-07-30"), .fin = jour("2026-08-03"), .hebergements = {longue}});
        repas(sejour1, jour("2026-07-09"), 2);
        planning.EnregistrerRemarque(jour("2026-07-14"), u"Feu d'artifice <14>"_qs);
    }

    // Only the two dates are set; every other planning option keeps its default.
    TOptionsPlanning periode(const char* debut, const char* finPeriode) const
    {
        TOptionsPlanning o;
        o.DateDeb = jour(debut);
        o.DateFin = jour(finPeriode);
        return o;
    }
    // Every display flag is switched on and every colour is fixed, so the written page depends
    // only on the style and the data.
    static TOptionsExportPlan exportation(int style)
    {
        TOptionsExportPlan e;
        e.Style = style;
        e.AvecNoms = true;
        e.AvecLegende = true;
        e.AvecTitres = true;
        e.EpaisseurTrait = 1;
        e.CouleurLibre = u"#00FF00"_qs;
        e.CouleurOccupe = u"#FF0000"_qs;
        e.CouleurTitre = u"#FFFF00"_qs;
        e.CouleurFond = u"#FFFFFF"_qs;
        e.CouleurTexte = u"#000000"_qs;
        e.CouleurCadre = u"#808080"_qs;
        return e;
    }
    // The page written in the data folder, as lines.
    QStringList page(const TOptionsPlanning& o, const TOptionsExportPlan& e)
    {
        // A fresh PagesWeb is built on each call. On failure, the dialog texts are printed to
        // explain why, but the file is still read afterwards.
        EXPECT_TRUE(PagesWeb(velorin.commun(), velorin.acces(), velorin.options()).CreerPlanningHtml(o, e))
            << env.dialogues.textes().join(u"\n"_qs).toStdString();
        const QByteArray octets = lireFichier(fichier(u"planning.html"_qs));
        EXPECT_TRUE(ascii(octets));
        return lignesTexte(octets);
    }
    QString fichier(const QString& nom) const { return QDir(commun.dossierDonnees()).filePath(nom); }

    // As long as the name column allows (50 characters: the server keeps no more).
    const QString nomLong = u"Suite « Hélène », vue sur l'étang; côté jardin"_qs;
    // Must equal the name and first name of obrien joined by one space.
    const QString guest = u"O'Brien Zoé \\ \"Bob\" <b>"_qs;
    int bleue = 0, verte = 0, longue = 0, obrien = 0, martin = 0;
    int fermeture = 0, sejour1 = 0, sejour2 = 0, optionResa = 0, fin = 0;
};

// The test's own FTP server, stopped with the test.
class ServeurFtp {
public:
    ServeurFtp()
    {
        // The script receives the served root folder as its argument.
        processus_.start(
            u"/usr/bin/python3"_qs, {QStringLiteral(VELORIN_SCRIPTS_WEB "/serveur_ftp.py"), racine_.path()});
        // The server's first output line is its port. If nothing arrives within 20 seconds, `port`
        // stays 0.
        if (processus_.waitForReadyRead(20000)) port = processus_.readLine().trimmed().toInt();
    }
    ~ServeurFtp()
    {
        // The process is killed before the members are destroyed. `racine_` is destroyed after
        // `processus_`, so the folder outlives the server.
        processus_.kill();
        processus_.waitForFinished(5000);
    }
    // Maps a path under the served root, so a test can check what an upload wrote.
    QString chemin(const QString& relatif) const { return QDir(racine_.path()).filePath(relatif); }
    ParamConnexion compte(const QString& repDest = {}) const
    {
        // A plain server of the tests: no encryption to require.
        return {u"velorin"_qs, u"secret"_qs, u"127.0.0.1"_qs, repDest, QString::number(port), false};
    }

    int port = 0;

private:
    QTemporaryDir racine_;
    QProcess processus_;
};

} // namespace velorin::test
