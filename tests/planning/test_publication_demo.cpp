// What the demonstration guest house publishes, on 13 December: calendars that hold every night
// of the planning up to their horizon, and nothing personal that the owner did not choose.

#include "PensionWeb.h"

#include "outils/DonneesDemo.h"
#include "planning/PagesWeb.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace velorin;
using namespace velorin::test;

namespace {

// The fixture sets the clock, creates the database and generates the demo data with the chosen day
// as reference, then loads the options. It then gathers the names, e-mails and phones of contacts
// with TypeContact 2, so the tests can search for them in the published files.
struct Demonstration {
    Demonstration()
    {
        // The clock is set first, so that both the generated data and the program's "today" fall
        // on 13 December 2026.
        env.horloge.regler(QDateTime(aujourdhui, QTime(8, 15)));
        commun.creer();
        ParametresDemo p;
        p.reference = aujourdhui;
        GenerateurDemo(velorin).generer(p);
        velorin.options().ChargerOptions();
        QSqlQuery q = commun.base().executer(
            QStringLiteral("SELECT Nom, Prenom, Mail, Tel FROM Contact WHERE TypeContact = 2"));
        while (q.next()) {
            const QString nom = (q.value(0).toString() + u" "_qs + q.value(1).toString()).trimmed();
            // Only names of more than three characters are kept. Columns 2 and 3 of the query are
            // Mail and Tel, kept under the same length rule.
            if (nom.size() > 3) noms << nom;
            for (int i : {2, 3})
                if (q.value(i).toString().trimmed().size() > 3) coordonnees << q.value(i).toString().trimmed();
        }
    }
    QString fichier(const QString& nom) const { return QDir(commun.dossierDonnees()).filePath(nom); }
    // Returns the full paths, in the data folder, of the calendar files that PagesWeb lists.
    QStringList calendriers()
    {
        QStringList l;
        for (const TFichierCalendrier& f :
            PagesWeb(velorin.commun(), velorin.acces(), velorin.options()).FichiersCalendriers(false))
            l << fichier(f.Fichier);
        return l;
    }
    // Every form in which a text may stand in a published file.
    static QList<QByteArray> formes(const QString& texte)
    {
        // Produces four forms: raw UTF-8, HTML-escaped, the JavaScript string with its two
        // surrounding quote characters cut off by mid(1).chopped(1), and iCalendar-escaped.
        return {texte.toUtf8(), TexteHtml(texte).toLatin1(), ChaineJavaScriptHtml(texte).mid(1).chopped(1).toLatin1(),
            TexteICal(texte).toUtf8()};
    }
    // The guests' names and coordinates found in these files.
    QStringList trouves(const QStringList& fichiers, const QStringList& textes) const
    {
        // Each file reports a text at most once, as "file: text", because the break stops at the
        // first matching form.
        QStringList resultat;
        for (const QString& f : fichiers) {
            const QByteArray octets = lireFichier(f);
            for (const QString& t : textes)
                for (const QByteArray& forme : formes(t))
                    if (octets.contains(forme)) {
                        resultat << QFileInfo(f).fileName() + u": "_qs + t;
                        break;
                    }
        }
        return resultat;
    }

    const QDate aujourdhui{2026, 12, 13};
    // The members are built in declaration order, so env exists before commun takes its services
    // and velorin takes commun.
    EnvironnementTest env;
    DMCommun commun{env.services(), env.programme()};
    DMVelorin velorin{commun};
    QStringList noms;
    QStringList coordonnees; // e-mails and phones
};

// Runs the Python reader on all the files and waits up to 120 s. It returns the JSON object, keyed
// by file path, that holds each library's events and libical's errors.
QJsonObject lireCalendriers(const QStringList& fichiers)
{
    QProcess p;
    p.start(u"/usr/bin/python3"_qs, QStringList{QStringLiteral(VELORIN_SCRIPTS_WEB "/lire_calendriers.py")} + fichiers);
    p.waitForFinished(120000);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

} // namespace

TEST(PublicationDemonstration, CalendriersEgauxAuPlanningJusquAuHorizon)
{
    Demonstration d;
    // The demo generation must not have raised any dialog.
    ASSERT_TRUE(d.env.dialogues.textes().isEmpty()) << d.env.dialogues.textes().join(u"\n"_qs).toStdString();
    ASSERT_TRUE(PagesWeb(d.velorin.commun(), d.velorin.acces(), d.velorin.options()).CreerCalendriersICal({}));
    // The horizon starts on the first of the current month and ends 18 months later. From 13
    // December 2026 that is 1 December 2026 to 30 June 2028.
    const THorizonCalendriers h = HorizonCalendriers(d.aujourdhui, 18);
    ASSERT_EQ(h.debut, jour("2026-12-01"));
    ASSERT_EQ(h.fin, jour("2028-06-30"));

    const QList<TFichierCalendrier> publies
        = PagesWeb(d.velorin.commun(), d.velorin.acces(), d.velorin.options()).FichiersCalendriers(false);
    ASSERT_EQ(publies.size(), 12);
    QStringList fichiers;
    for (const TFichierCalendrier& f : publies) fichiers << d.fichier(f.Fichier);
    const QJsonObject lu = lireCalendriers(fichiers);

    int evenements = 0, traversantLAn = 0, traversantLeDebut = 0;
    for (qsizetype i = 0; i < publies.size(); ++i) {
        SCOPED_TRACE(publies.at(i).NomHebergement.toStdString());
        // The planning's runs, read afresh from every night of the room: consecutive nights of one
        // reservation in one state; those that reach into the horizon are published whole.
        QStringList attendus;
        // Reads every night of this room with its reservation and state, in day order.
        QSqlQuery q = d.commun.base().executer(
            QStringLiteral("SELECT P.Jour, P.IdReservation, P.Etat FROM Planning P INNER JOIN Reservation R ON "
                           "R.Identifiant = P.IdReservation WHERE P.IdPrest = ? ORDER BY P.Jour"),
            {publies.at(i).IdPrest});
        QDate debut, suivant;
        int id = -1, etat = -1;
        // Emits the current run if it overlaps the horizon, that is, it starts by h.fin and its
        // day after the last night is past h.debut. State 0 reads Fermé, 2 reads Option and any
        // other value reads Réservé. It also counts runs that cross 1 January 2027 and runs that
        // start before the horizon.
        const auto fermer = [&] {
            if (debut.isValid() && debut <= h.fin && suivant > h.debut) {
                const QString resume = etat == 0 ? u"Fermé"_qs : etat == 2 ? u"Option"_qs : u"Réservé"_qs;
                attendus << u"%1 %2 %3 %4"_qs.arg(debut.toString(Qt::ISODate), suivant.toString(Qt::ISODate), resume)
                                .arg(id);
                if (debut < jour("2027-01-01") && suivant > jour("2027-01-01")) ++traversantLAn;
                if (debut < h.debut) ++traversantLeDebut;
            }
        };
        while (q.next()) {
            const QDate j = QDate::fromString(q.value(0).toString().left(10), Qt::ISODate);
            // A night extends the run only if it is the next day, with the same reservation and
            // state. For example, nights on the 3rd, 4th and 5th of reservation 7 in state 1 give
            // "…-03 …-06 Réservé 7".
            if (j == suivant && q.value(1).toInt() == id && q.value(2).toInt() == etat) {
                suivant = j.addDays(1);
                continue;
            }
            fermer();
            debut = j;
            suivant = j.addDays(1);
            id = q.value(1).toInt();
            etat = q.value(2).toInt();
        }
        // Emits the last run, which no following night closed.
        fermer();
        evenements += static_cast<int>(attendus.size());

        const QJsonObject fichier = lu.value(fichiers.at(i)).toObject();
        EXPECT_TRUE(fichier.value(u"libical"_qs).toObject().value(u"erreurs"_qs).toArray().isEmpty());
        for (const char* lib : {"icalendar", "libical"}) {
            QStringList vus;
            for (const auto& v : fichier.value(QLatin1String(lib)).toObject().value(u"evenements"_qs).toArray()) {
                const QJsonObject ev = v.toObject();
                const QString uid = ev.value(u"uid"_qs).toString();
                vus << u"%1 %2 %3 %4"_qs
                           .arg(ev.value(u"dtstart"_qs).toString(), ev.value(u"dtend"_qs).toString(),
                               ev.value(u"summary"_qs).toString())
                           .arg(uid.mid(uid.indexOf(u'U') + 1, 8).toInt());
                EXPECT_EQ(ev.value(u"status"_qs).toString(),
                    ev.value(u"summary"_qs).toString() == u"Option"_qs ? u"TENTATIVE"_qs : u"CONFIRMED"_qs);
            }
            // Both libraries must see exactly the expected events, in the same order.
            EXPECT_EQ(vus, attendus) << lib;
        }
    }
    EXPECT_GT(evenements, 200);
    EXPECT_GT(traversantLAn, 0) << "stays and closures across the new year, published whole";
    EXPECT_GT(traversantLeDebut, 0) << "the caravans' winter closure, from 1 November";
    EXPECT_TRUE(d.trouves(fichiers, d.noms + d.coordonnees).isEmpty())
        << d.trouves(fichiers, d.noms + d.coordonnees).join(u"\n"_qs).toStdString();
}

TEST(PublicationDemonstration, RienDePersonnelSansLeChoixDuProprietaire)
{
    Demonstration d;
    ASSERT_FALSE(d.noms.isEmpty());
    ASSERT_FALSE(d.coordonnees.isEmpty());
    TOptionsPlanning o;
    o.DateDeb = jour("2026-12-01");
    o.DateFin = jour("2027-12-31");
    ASSERT_TRUE(PagesWeb(d.velorin.commun(), d.velorin.acces(), d.velorin.options()).CreerCalendriersICal(o));
    const QStringList tout = d.noms + d.coordonnees;
    const QStringList fichiers
        = QStringList{d.fichier(u"planning.html"_qs), d.fichier(u"affdetail.js"_qs)} + d.calendriers();

    // The export screen's defaults: no names, every style.
    for (int style = 0; style <= stylesPlanning::Detaille; ++style) {
        SCOPED_TRACE(style);
        TOptionsExportPlan e = PensionWeb::exportation(style);
        e.AvecNoms = false;
        o.Anonyme = true;
        o.Observations = style == stylesPlanning::Detaille;
        ASSERT_TRUE(PagesWeb(d.velorin.commun(), d.velorin.acces(), d.velorin.options()).CreerPlanningHtml(o, e));
        EXPECT_TRUE(d.trouves(fichiers, tout).isEmpty()) << d.trouves(fichiers, tout).join(u"\n"_qs).toStdString();
    }

    // "Avec noms": names in the page's cells, nothing in the script or the calendars; no e-mail,
    // no phone anywhere.
    o.Anonyme = false;
    for (int style : {stylesPlanning::EnColonnes, stylesPlanning::Detaille}) {
        SCOPED_TRACE(style);
        TOptionsExportPlan e = PensionWeb::exportation(style);
        ASSERT_TRUE(PagesWeb(d.velorin.commun(), d.velorin.acces(), d.velorin.options()).CreerPlanningHtml(o, e));
        // fichiers[0] is planning.html, the only file allowed to show names. The other files, the
        // script and the calendars, must show none.
        EXPECT_FALSE(d.trouves({fichiers.at(0)}, d.noms).isEmpty()) << "the names the owner chose to show";
        EXPECT_TRUE(d.trouves(fichiers.mid(1), d.noms).isEmpty())
            << d.trouves(fichiers.mid(1), d.noms).join(u"\n"_qs).toStdString();
        EXPECT_TRUE(d.trouves(fichiers, d.coordonnees).isEmpty())
            << d.trouves(fichiers, d.coordonnees).join(u"\n"_qs).toStdString();
    }

    // E-mails and phones with their own choice only, in the details script.
    TOptionsExportPlan e = PensionWeb::exportation(stylesPlanning::Detaille);
    // Coordinates need their own option. They then appear in affdetail.js (fichiers[1]) but never
    // in the calendars, which start at index 2.
    e.AvecCoordonnees = true;
    ASSERT_TRUE(PagesWeb(d.velorin.commun(), d.velorin.acces(), d.velorin.options()).CreerPlanningHtml(o, e));
    EXPECT_FALSE(d.trouves({fichiers.at(1)}, d.coordonnees).isEmpty());
    EXPECT_TRUE(d.trouves(fichiers.mid(2), tout).isEmpty()) << "never in the calendars";
}
