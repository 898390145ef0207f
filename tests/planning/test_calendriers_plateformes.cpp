/*
 * Tests the import of platform iCalendar feeds into the planning through CalendriersPlateformes:
 * storing feed records, syncing one feed or all of them, and reading the result as text lines.
 * PensionCalendriers and PensionWeb give a data folder with rooms, a settable clock and recorded
 * dialogs. ServeurCalendriers serves feeds over local HTTP and also offers error, silent, slow,
 * oversized and redirect addresses. Each sync returns a ResultatSynchro with counts of additions,
 * moves, removals, adoptions and conflicts plus remarks, and the feed record keeps its last time,
 * error and counts. Most tests also sync an unchanged feed a second time and expect nothing to
 * change.
 */
#include "CalendriersTest.h"
#include "PensionWeb.h"

#include "base/DatesFr.h"
#include "base/Reglages.h"
#include "base/Version.h"
#include "planning/LectureICal.h"
#include "planning/PublicationWeb.h"
#include "store/DecisionVerification.h"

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

namespace {

// Joins lines with "\n" so lists compare as one string and print readably in failure messages.
QString joindre(const QStringList& l)
{
    return l.join(u"\n"_qs);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Feeds

TEST(CalendriersPlateformes, FluxVerifiesEnregistresSupprimes)
{
    // One valid feed is saved first; the invalid records below must each be refused without being
    // stored.
    PensionCalendriers p;
    // A service rather than an accommodation, used to show that a feed must belong to a room.
    const int service = p.service(u"Ménage"_qs, 3, false, 0);
    const int id = p.flux(p.bleue, u"https://exemple.com/a.ics"_qs, u"Airbnb"_qs);
    // Each case breaks one field. The last case repeats the saved feed's address on the same room,
    // which counts as a duplicate even under another label.
    const struct {
        int idPrest;
        QString adresse;
        QString libelle;
        QString message;
    } cas[] = {
        {p.bleue, u""_qs, u"Airbnb"_qs, u"Vous devez renseigner l'adresse du calendrier."_qs},
        {p.bleue, u"ftp://exemple.com/a.ics"_qs, u"Airbnb"_qs,
            u"L'adresse du calendrier doit commencer par https://"_qs},
        {p.bleue, u"calendrier.ics"_qs, u"Airbnb"_qs, u"ou être le chemin complet d'un fichier."_qs},
        {p.bleue, u"https://exemple.com/b.ics"_qs, u"  "_qs, u"Vous devez renseigner le nom de la plateforme."_qs},
        {p.bleue, u"https://exemple.com/b.ics"_qs, QString(51, u'x'), u"ne doit pas dépasser 50 caractères"_qs},
        {service, u"https://exemple.com/b.ics"_qs, u"Airbnb"_qs, u"Vous devez choisir un hébergement."_qs},
        {p.bleue, u"https://exemple.com/a.ics"_qs, u"Autre"_qs, u"Ce calendrier est déjà lu pour cet hébergement."_qs},
    };
    for (const auto& c : cas) {
        // Messages are cleared before each attempt, so contient checks only that attempt's
        // message.
        p.env.dialogues.vider();
        TFluxCalendrier f;
        f.IdPrest = c.idPrest;
        f.Adresse = c.adresse;
        f.Libelle = c.libelle;
        EXPECT_FALSE(p.calendriers.EnregistrerFlux(f)) << c.message.toStdString();
        EXPECT_TRUE(p.env.dialogues.contient(c.message)) << joindre(p.env.dialogues.textes()).toStdString();
        // A refused record is left with Identifiant -1, meaning it was never stored.
        EXPECT_EQ(f.Identifiant, -1);
    }
    // Only the first, valid feed is in the table.
    EXPECT_EQ(p.nombre("SELECT COUNT(*) FROM FluxCalendrier"), 1);

    // The same address on another room, a file path, a webcal address: accepted.
    const int verte = p.flux(p.verte, u"https://exemple.com/a.ics"_qs, u"Airbnb"_qs);
    // A local file path is accepted as an address; this feed is also stored with the Blocages
    // genre.
    const int fichier = p.flux(p.verte, p.fichier(u"b.ics"_qs), u"Gîtes"_qs, GenreFlux::Blocages);
    p.flux(p.verte, u"webcal://exemple.com/c.ics"_qs, u"Abritel"_qs);
    TFluxCalendrier lu = p.calendriers.ChargerFlux(fichier);
    EXPECT_EQ(lu.Libelle, u"Gîtes"_qs);
    EXPECT_EQ(lu.Genre, GenreFlux::Blocages);
    EXPECT_TRUE(lu.Actif);
    // A feed that was never synced has an invalid DerniereSync.
    EXPECT_FALSE(lu.DerniereSync.isValid());
    lu.Actif = false;
    ASSERT_TRUE(p.calendriers.EnregistrerFlux(lu));
    EXPECT_FALSE(p.calendriers.ChargerFlux(fichier).Actif);
    EXPECT_EQ(p.calendriers.ListeFlux(p.verte).size(), 3);
    // With no room given, ListeFlux returns the feeds of every room: three on the green room plus
    // the first one.
    EXPECT_EQ(p.calendriers.ListeFlux().size(), 4);

    // Another workstation saved it meanwhile: refused.
    TFluxCalendrier ancien = p.calendriers.ChargerFlux(id);
    // Both copies are loaded from the same state. After the newer one is saved, saving the stale
    // one is refused, as if another workstation had written in between.
    TFluxCalendrier recent = ancien;
    ASSERT_TRUE(p.calendriers.EnregistrerFlux(recent));
    EXPECT_FALSE(p.calendriers.EnregistrerFlux(ancien));

    ASSERT_TRUE(p.calendriers.SupprimerFlux(verte));
    // A deleted feed loads back as an empty record with Identifiant -1.
    EXPECT_EQ(p.calendriers.ChargerFlux(verte).Identifiant, -1);
}

// ---------------------------------------------------------------------------------------------
// Sync

namespace {

// A booking feed in Airbnb's shape and a block feed in Booking.com's.
const QList<Ev> reservationsAirbnb{
    {"1418fb94e984-a@airbnb.com", "20260610", "20260616", "Reserved",
        "Reservation URL: https://www.airbnb.com/hosting/reservations/details/HMABCDEFGH\\nPhone Number (Last 4 "
        "Digits): "
        "1234"},
    {"1418fb94e984-b@airbnb.com", "20260701", "20260704", "Reserved"},
    {"1418fb94e984-c@airbnb.com", "20260720", "20260722", "Reserved", "", "CANCELLED"},
};
// Block events; the second overlaps the last booked night of the first booking above.
const QList<Ev> blocagesBooking{
    {"b1@booking.com", "20260801", "20260811", "CLOSED - Not available"},
    {"b2@booking.com", "20260615", "20260617", "Not available"},
};

} // namespace

TEST(CalendriersPlateformes, PremiereSynchronisationPuisRien)
{
    // The sync below uses the fixture clock, whose time is stored as DerniereSync.
    ServeurCalendriers serveur;
    ASSERT_GT(serveur.port, 0);
    PensionCalendriers p;
    serveur.publier(u"airbnb.ics"_qs, calendrier(reservationsAirbnb));
    // A date-time in a named zone, the feed written with LF only.
    serveur.publier(u"booking.ics"_qs,
        calendrier(blocagesBooking)
            .replace("END:VCALENDAR",
                "BEGIN:VEVENT\r\nUID:b3@booking.com\r\nDTSTART;TZID=Europe/Paris:20260901T150000\r\n"
                "DTEND;TZID=Europe/Paris:20260903T110000\r\nSUMMARY:Not available\r\nEND:VEVENT\r\n"
                "END:VCALENDAR")
            .replace("\r\n", "\n"));
    const int airbnb = p.flux(p.bleue, serveur.adresse(u"airbnb.ics"_qs), u"Airbnb"_qs);
    // The second feed is read as blocks, so each of its events becomes a closure.
    const int booking = p.flux(p.bleue, serveur.adresse(u"booking.ics"_qs), u"Booking.com"_qs, GenreFlux::Blocages);

    // suivi records the order in which the callbacks fire.
    QStringList suivi;
    SuiviSynchro s;
    s.debutFlux = [&](int rang, int total, const TFluxCalendrier& f) {
        suivi << u"%1/%2 %3"_qs.arg(rang).arg(total).arg(f.Libelle);
    };
    s.finFlux = [&](int rang, const ResultatSynchro& r) { suivi << u"%1 fin %2"_qs.arg(rang).arg(r.reussi); };
    s.ecriture = [&] { suivi << u"écriture"_qs; };
    const QList<ResultatSynchro> resultats = p.calendriers.SynchroniserTout(s);
    // Every calendar is read before anything is written; each feed ends with the sync's commit.
    EXPECT_EQ(joindre(suivi), u"0/2 Airbnb\n1/2 Booking.com\nécriture\n0 fin 1\n1 fin 1"_qs);
    ASSERT_EQ(resultats.size(), 2);
    // Two additions: the cancelled booking is skipped.
    EXPECT_EQ(
        resultats[0].ligne(), u"Bleue / Airbnb : ajouts 2, déplacements 0, suppressions 0, adoptions 0, conflits 0"_qs)
        << resultats[0].erreur.toStdString();
    // The block over a booked night closes the free nights around it.
    EXPECT_EQ(resultats[1].ligne(),
        u"Bleue / Booking.com : ajouts 3, déplacements 0, suppressions 0, adoptions 0, conflits 0"_qs)
        << resultats[1].erreur.toStdString();

    // Each line gives the room, first and last night, state, company and summary. The feed's end
    // date is exclusive, so an event ending on the 16th holds nights up to the 15th, and the
    // escaped newline in the description becomes a space. The zoned event, from afternoon to
    // morning two days later, gives two nights.
    const QStringList attendu{
        u"Bleue 2026-06-10..2026-06-15 réservée Airbnb Reserved - Reservation URL: "
        "https://www.airbnb.com/hosting/reservations/details/HMABCDEFGH Phone Number (Last 4 Digits): 1234"_qs,
        u"Bleue 2026-06-16..2026-06-16 fermée  Not available"_qs,
        u"Bleue 2026-07-01..2026-07-03 réservée Airbnb Reserved"_qs,
        u"Bleue 2026-08-01..2026-08-10 fermée  CLOSED - Not available"_qs,
        u"Bleue 2026-09-01..2026-09-02 fermée  Not available"_qs,
    };
    EXPECT_EQ(joindre(p.planningTexte()), joindre(attendu));
    // Both bookings share one platform contact, of TypeContact 3 and named after the feed's label.
    EXPECT_EQ(p.nombre("SELECT COUNT(*) FROM Contact WHERE TypeContact = 3 AND Societe = 'Airbnb'"), 1);
    // Imported bookings carry no price.
    EXPECT_EQ(p.nombre("SELECT COUNT(*) FROM Reservation WHERE PrixTotal <> 0"), 0);

    const TFluxCalendrier f = p.calendriers.ChargerFlux(airbnb);
    // DerniereSync is the fixture clock's time at the sync.
    EXPECT_EQ(f.DerniereSync, QDateTime(jour("2026-06-01"), QTime(6, 0)));
    EXPECT_EQ(f.NbAjoutes, 2);
    EXPECT_TRUE(f.DerniereErreur.isEmpty());

    // Again: nothing changes, not even a change counter.
    const QStringList avant = p.planningTexte();
    // The NumModif total shows whether any reservation row was rewritten.
    const int modifs = p.nombre("SELECT SUM(NumModif) FROM Reservation");
    for (const ResultatSynchro& r : p.calendriers.SynchroniserTout())
        EXPECT_EQ(
            r.ligne().section(u" : "_qs, 1), u"ajouts 0, déplacements 0, suppressions 0, adoptions 0, conflits 0"_qs);
    EXPECT_EQ(p.planningTexte(), avant);
    EXPECT_EQ(p.nombre("SELECT SUM(NumModif) FROM Reservation"), modifs);
    // Still one contact: the second sync creates no duplicate.
    EXPECT_EQ(p.nombre("SELECT COUNT(*) FROM Contact"), 1);
    // NbAjoutes holds the last sync's counts, so it is 0 now.
    EXPECT_EQ(p.calendriers.ChargerFlux(booking).NbAjoutes, 0);
    EXPECT_TRUE(p.env.dialogues.textes().isEmpty()) << joindre(p.env.dialogues.textes()).toStdString();
}

TEST(CalendriersPlateformes, EvenementsDeplacesRetiresAnnulesAdoptes)
{
    // One case per kind of change. Each holds the feed as published for the second sync, an
    // optional edit by the owner between the syncs, the expected counts in the order additions,
    // moves, removals, adoptions, conflicts, and the room's planning reduced to nights and third
    // field.
    struct Cas {
        const char* nom;
        QList<Ev> ensuite;
        std::function<void(PensionCalendriers&, int idReservation)> proprietaire;
        const char* compte; // the second sync's counts
        const char* planning; // then
        QString remarque;
    };
    // At the first sync both events are in the future. At the second, passe lies in the past and
    // sejour is still ahead.
    const Ev sejour{"s@airbnb.com", "20260610", "20260613"};
    const Ev passe{"p@airbnb.com", "20260520", "20260523"};
    // Turns one SQL update into an owner edit applied to the imported reservation's id.
    const auto completer = [](const char* sql) { return [sql](PensionCalendriers& p, int id) { p.sql(sql, {id}); }; };
    // Any owner edit (price, guest, added service) makes the stay adopted: it keeps its dates, the
    // feed's change is not applied, and a remark explains the difference. A past stay missing from
    // the feed is kept without any count.
    const Cas cas[] = {
        {"déplacé", {{"s@airbnb.com", "20260611", "20260615"}, passe}, {}, "0 1 0 0 0",
            "2026-05-20..2026-05-22 Airbnb\n2026-06-11..2026-06-14 Airbnb", {}},
        {"retiré", {passe}, {}, "0 0 1 0 0", "2026-05-20..2026-05-22 Airbnb", {}},
        {"annulé", {{"s@airbnb.com", "20260610", "20260613", "Reserved", "", "CANCELLED"}, passe}, {}, "0 0 1 0 0",
            "2026-05-20..2026-05-22 Airbnb", {}},
        {"passé et retiré : le séjour reste", {sejour}, {}, "0 0 0 0 0",
            "2026-05-20..2026-05-22 Airbnb\n2026-06-10..2026-06-12 Airbnb", {}},
        {"adopté (prix) puis déplacé", {{"s@airbnb.com", "20260611", "20260615"}, passe},
            completer("UPDATE Reservation SET PrixTotal = 300 WHERE Identifiant = ?"), "0 0 0 1 0",
            "2026-05-20..2026-05-22 Airbnb\n2026-06-10..2026-06-12 Airbnb",
            u"diffère du calendrier, qui indique du 11/06/2026 au 15/06/2026"_qs},
        {"adopté (hôte) puis retiré", {passe},
            [](PensionCalendriers& p, int id) {
                p.sql("UPDATE Reservation SET IdContact = ? WHERE Identifiant = ?",
                    {p.contact(u"Durand"_qs, u"Anne"_qs), id});
            },
            "0 0 0 1 0", "2026-05-20..2026-05-22 Airbnb\n2026-06-10..2026-06-12 ",
            u"n'est plus dans le calendrier : elle reste dans le planning"_qs},
        {"adopté (prestation) puis annulé",
            {{"s@airbnb.com", "20260610", "20260613", "Reserved", "", "CANCELLED"}, passe},
            [](PensionCalendriers& p, int id) { p.prestationDuSejour(id, p.service(u"Ménage"_qs, 3, false, 0)); },
            "0 0 0 1 0", "2026-05-20..2026-05-22 Airbnb\n2026-06-10..2026-06-12 Airbnb",
            u"est annulée sur la plateforme"_qs},
        {"supprimé par le propriétaire : importé de nouveau", {sejour, passe},
            [](PensionCalendriers& p, int id) { ASSERT_TRUE(p.velorin.reservations().SupprimerReservation(id)); },
            "1 0 0 0 0", "2026-05-20..2026-05-22 Airbnb\n2026-06-10..2026-06-12 Airbnb", {}},
    };
    // One data folder, a room and a feed per case.
    ServeurCalendriers serveur;
    ASSERT_GT(serveur.port, 0);
    PensionCalendriers p;
    p.dernierContact = 100; // clear of the platform's contact
    // The first sync runs on an earlier day, so passe is still ahead then and gets imported.
    p.env.horloge.regler(QDateTime(jour("2026-05-10"), QTime(6, 0)));
    QList<int> chambres, flux, sejours;
    for (const Cas& c : cas) {
        // Each case has its own published file, room and feed, named by its index.
        const QString nom = QString::number(flux.size()) + u".ics"_qs;
        serveur.publier(nom, calendrier({sejour, passe}));
        chambres << p.hebergement(QString::fromUtf8(c.nom), 10 + int(flux.size()));
        flux << p.flux(chambres.last(), serveur.adresse(nom), u"Airbnb"_qs);
        ASSERT_TRUE(p.calendriers.Synchroniser(flux.last()).reussi) << c.nom;
        // Records the id of the reservation holding the stay's first night; the owner edits and
        // the move check use it.
        sejours << p.nombre(
            "SELECT IdReservation FROM Planning WHERE Jour = '2026-06-10' AND IdPrest = ?", {chambres.last()});
        // The next version is published now but only read at the second sync.
        serveur.publier(nom, calendrier(c.ensuite));
    }
    for (qsizetype i = 0; i < flux.size(); ++i)
        if (cas[i].proprietaire) cas[i].proprietaire(p, sejours[i]);
    p.env.horloge.regler(QDateTime(jour("2026-06-01"), QTime(6, 0)));
    for (qsizetype i = 0; i < flux.size(); ++i) {
        const Cas& c = cas[i];
        const ResultatSynchro r = p.calendriers.Synchroniser(flux[i]);
        ASSERT_TRUE(r.reussi) << c.nom << r.erreur.toStdString();
        EXPECT_EQ(u"%1 %2 %3 %4 %5"_qs.arg(r.ajoutes).arg(r.deplaces).arg(r.supprimes).arg(r.adoptes).arg(r.conflits),
            QString::fromUtf8(c.compte))
            << c.nom;
        // Keeps this room's lines and reduces each to its first word, the nights, and its third
        // word.
        const auto planning = [&] {
            QStringList lignes;
            const QString chambre = QString::fromUtf8(c.nom) + u" "_qs;
            for (const QString& l : p.planningTexte())
                if (l.startsWith(chambre))
                    lignes << l.mid(chambre.size()).section(u' ', 0, 0) + u" "_qs
                            + l.mid(chambre.size()).section(u' ', 2, 2);
            return joindre(lignes);
        };
        EXPECT_EQ(planning(), QString::fromUtf8(c.planning)) << c.nom;
        if (!c.remarque.isEmpty()) {
            EXPECT_TRUE(joindre(r.remarques).contains(c.remarque))
                << c.nom << " : " << joindre(r.remarques).toStdString();
        }
        // A moved reservation keeps its number.
        if (QByteArray(c.nom) == "déplacé") {
            EXPECT_EQ(
                p.nombre("SELECT IdReservation FROM Planning WHERE Jour = '2026-06-11' AND IdPrest = ?", {chambres[i]}),
                sejours[i]);
        }
        // Once adopted, a third sync changes nothing more.
        if (r.adoptes) {
            const QString avant = planning();
            const ResultatSynchro encore = p.calendriers.Synchroniser(flux[i]);
            // A third sync after an adoption must neither add, move nor remove anything.
            EXPECT_EQ(encore.adoptes + encore.deplaces + encore.supprimes + encore.ajoutes, 0) << c.nom;
            EXPECT_EQ(planning(), avant) << c.nom;
        }
    }
}

// The platforms' rolling "Not available" block, a new UID each day, read day after day: one
// closure that follows it, whether the feed gives blocks only or bookings too.
TEST(CalendriersPlateformes, FenetreGlissanteUneSeuleFermeture)
{
    // Runs once with a blocks-only feed and once with a mixed feed.
    for (const int genre : {GenreFlux::Blocages, GenreFlux::Mixte}) {
        PensionCalendriers p;
        const QString chemin = p.fichier(u"glissante.ics"_qs);
        const int id = p.flux(p.bleue, u"file://"_qs + chemin, u"Airbnb"_qs, genre);
        const QDate depart = jour("2026-06-01");
        for (int j = 0; j <= 30; ++j) {
            const QDate aujourdhui = depart.addDays(j);
            p.env.horloge.reglerJour(aujourdhui);
            // Beyond 180 days nothing can be booked; the block's UID changes every day.
            const QByteArray uid = "glisse-" + aujourdhui.toString(Qt::ISODate).toLatin1();
            // The block starts 180 days ahead and ends 1095 days ahead. Both ends move forward one
            // day per run, and the UID changes each day.
            const QByteArray debut = aujourdhui.addDays(180).toString(u"yyyyMMdd"_qs).toLatin1();
            const QByteArray fin = aujourdhui.addDays(1095).toString(u"yyyyMMdd"_qs).toLatin1();
            QList<Ev> evenements{{uid.constData(), debut.constData(), fin.constData(), "Airbnb (Not available)"}};
            if (genre == GenreFlux::Mixte) evenements.append({"hote@airbnb.com", "20260801", "20260805", "Reserved"});
            ecrireFichier(chemin, calendrier(evenements));
            const ResultatSynchro r = p.calendriers.Synchroniser(id);
            ASSERT_TRUE(r.reussi) << r.erreur.toStdString();
            // Only the first day adds events (one, or two in the mixed feed). After that, the
            // block under its new UID counts as one move of the same closure, not as an addition.
            EXPECT_EQ(r.ajoutes, j == 0 ? int(evenements.size()) : 0) << genre;
            EXPECT_EQ(r.deplaces, j == 0 ? 0 : 1) << genre;
            EXPECT_EQ(r.conflits, 0) << genre;
        }
        // After day 30 the closure runs from that day + 180 to that day + 1094, the last night
        // before the exclusive end.
        const QDate fin = depart.addDays(30);
        QStringList attendu{u"Bleue %1..%2 fermée  Airbnb (Not available)"_qs.arg(
            fin.addDays(180).toString(Qt::ISODate), fin.addDays(1094).toString(Qt::ISODate))};
        if (genre == GenreFlux::Mixte) attendu.prepend(u"Bleue 2026-08-01..2026-08-04 réservée Airbnb Reserved"_qs);
        EXPECT_EQ(joindre(p.planningTexte()), joindre(attendu)) << genre;
        // One ElementFlux row per event remains, so the daily UIDs did not pile up.
        EXPECT_EQ(p.nombre("SELECT COUNT(*) FROM ElementFlux"), int(attendu.size())) << genre;
    }
}

TEST(CalendriersPlateformes, ConflitSignaleJusquaSaResolution)
{
    PensionCalendriers p;
    const int dupont = p.contact(u"Dupont"_qs, u"Jean"_qs);
    // The owner's four-night stay covers the first two nights of the feed's first booking; the
    // other four nights of that booking are free.
    const int occupant = p.reservation(
        {.contact = dupont, .debut = jour("2026-06-08"), .fin = jour("2026-06-11"), .hebergements = {p.bleue}});
    const QString chemin = p.local(u"airbnb.ics"_qs, calendrier(reservationsAirbnb));
    const int id = p.flux(p.bleue, chemin, u"Airbnb"_qs);

    const QStringList avant = p.planningTexte();
    // The conflict is reported again on each sync while it lasts.
    for (int fois = 0; fois < 2; ++fois) {
        const ResultatSynchro r = p.calendriers.Synchroniser(id);
        ASSERT_TRUE(r.reussi) << r.erreur.toStdString();
        EXPECT_EQ(r.conflits, 1);
        EXPECT_TRUE(joindre(r.remarques)
                        .contains(u"Conflit : l'événement « Reserved » du 10/06/2026 au 16/06/2026 n'est "
                                  "importé qu'en partie, les nuits du 10/06/2026 au 12/06/2026 sont déjà "
                                  "prises par la réservation n° %1 du 08/06/2026 au 12/06/2026 (Jean Dupont)."_qs.arg(
                                      occupant)))
            << joindre(r.remarques).toStdString();
        EXPECT_EQ(p.calendriers.ChargerFlux(id).NbConflits, 1);
    }
    // No held night taken: the free ones of the event and the other stay were added.
    EXPECT_EQ(p.nombre("SELECT COUNT(*) FROM Planning WHERE IdReservation = ?", {occupant}), 4);
    // Three reservations: the owner's and the two bookings that are not cancelled.
    EXPECT_EQ(p.nombre("SELECT COUNT(*) FROM Reservation"), 3);
    EXPECT_TRUE(joindre(p.planningTexte()).contains(u"Bleue 2026-06-12..2026-06-15 réservée Airbnb"_qs));
    const QList<ConflitFlux> conflits = p.calendriers.Conflits();
    ASSERT_EQ(conflits.size(), 1);
    EXPECT_EQ(conflits[0].IdGenant, occupant);
    EXPECT_EQ(conflits[0].texte(),
        u"Airbnb, Bleue : « Reserved » du 10/06/2026 au 12/06/2026, nuits déjà prises par la "
        "réservation n° %1 du 08/06/2026 au 12/06/2026 (Jean Dupont)"_qs.arg(occupant));
    // Two new lines: the partly imported booking and the other booking.
    EXPECT_EQ(p.planningTexte().size(), avant.size() + 2);

    // The owner moves the stay in the way: the next sync imports the event.
    TReservation r = p.velorin.reservations().ChargerReservation(occupant);
    r.DateDeb = jour("2026-06-01");
    r.DateFin = jour("2026-06-04");
    ASSERT_TRUE(p.velorin.reservations().EnregistrerReservation(r)) << joindre(p.env.dialogues.textes()).toStdString();
    const ResultatSynchro apres = p.calendriers.Synchroniser(id);
    // Once its held nights are free, the partial booking grows to its full range, which counts as
    // a move and not as an addition.
    EXPECT_EQ(apres.deplaces, 1);
    EXPECT_EQ(apres.ajoutes, 0);
    EXPECT_EQ(apres.conflits, 0);
    EXPECT_TRUE(p.calendriers.Conflits().isEmpty());
    EXPECT_TRUE(joindre(p.planningTexte()).contains(u"Bleue 2026-06-10..2026-06-15 réservée Airbnb"_qs));
}

// A long calendar is written by groups of rows: every stay gets exactly its own nights, across
// the groups' boundaries, and an event over a stay imported moments before in the same sync is
// a conflict naming that stay.
TEST(CalendriersPlateformes, LongCalendrierEtConflitDansLeMemeFlux)
{
    PensionCalendriers p;
    QList<QByteArray> dates;
    QList<Ev> evenements;
    constexpr int sejours = 70; // more than two groups of reservations, six of nights
    for (int i = 0; i < sejours; ++i) {
        // Stay i starts 4 * i days after the first day and ends 3 days later, exclusive, so each
        // holds 3 nights with one free day before the next; for example, stay 1 covers days 4 to
        // 6.
        dates << jour("2026-07-01").addDays(4 * i).toString(u"yyyyMMdd"_qs).toLatin1()
              << jour("2026-07-01").addDays(4 * i + 3).toString(u"yyyyMMdd"_qs).toLatin1();
    }
    QList<QByteArray> uids;
    for (int i = 0; i < sejours; ++i) uids << "long-" + QByteArray::number(i);
    for (int i = 0; i < sejours; ++i)
        evenements << Ev{uids[i].constData(), dates[2 * i].constData(), dates[2 * i + 1].constData()};
    // Over the last night of the 41st stay.
    const QByteArray debutConflit = jour("2026-07-01").addDays(4 * 40 + 2).toString(u"yyyyMMdd"_qs).toLatin1();
    // The event covers days 162 and 163. Day 162 is the last night of stay 40 (days 160 to 162)
    // and day 163 is the free gap, so one night is held and one is free.
    const QByteArray finConflit = jour("2026-07-01").addDays(4 * 40 + 4).toString(u"yyyyMMdd"_qs).toLatin1();
    evenements << Ev{"long-conflit", debutConflit.constData(), finConflit.constData()};
    const int id = p.flux(p.bleue, p.local(u"long.ics"_qs, calendrier(evenements)), u"Airbnb"_qs);

    const ResultatSynchro r = p.calendriers.Synchroniser(id);
    ASSERT_TRUE(r.reussi) << r.erreur.toStdString();
    // The conflicting event's free night is imported, its held one reported.
    EXPECT_EQ(r.ajoutes, sejours + 1);
    EXPECT_EQ(r.conflits, 1);
    EXPECT_EQ(p.nombre("SELECT COUNT(*) FROM Reservation"), sejours + 1);
    // 3 × 70 nights plus the conflicting event's one free night gives 211.
    EXPECT_EQ(p.nombre("SELECT COUNT(*) FROM Planning"), 3 * sejours + 1);
    // Only the conflicting reservation fails this count: its range spans two days but it holds one
    // night.
    EXPECT_EQ(p.nombre("SELECT COUNT(*) FROM Reservation R WHERE 3 <> (SELECT COUNT(*) FROM Planning N WHERE "
                       "N.IdReservation = R.Identifiant AND N.Jour >= R.DateDeb AND N.Jour <= R.DateFin)"),
        1)
        << "each stay holds exactly its three nights, the conflicting event its free one";
    // UID long-40 is the 41st stay, the one the conflict lands on.
    const int gene = p.nombre("SELECT R.Identifiant FROM Reservation R JOIN ElementFlux E ON E.IdReservation = "
                              "R.Identifiant WHERE E.UID = 'long-40'");
    const QList<ConflitFlux> conflits = p.calendriers.Conflits();
    ASSERT_EQ(conflits.size(), 1);
    EXPECT_EQ(conflits[0].IdGenant, gene);
    EXPECT_TRUE(
        joindre(r.remarques)
            .contains(u"déjà prises par la réservation n° %1 du 08/12/2026 au 11/12/2026 (Airbnb)."_qs.arg(gene)))
        << joindre(r.remarques).toStdString();

    const QStringList avant = p.planningTexte();
    const ResultatSynchro encore = p.calendriers.Synchroniser(id);
    // A repeated sync still reports the conflict but changes nothing.
    EXPECT_EQ(
        encore.ligne().section(u" : "_qs, 1), u"ajouts 0, déplacements 0, suppressions 0, adoptions 0, conflits 1"_qs);
    EXPECT_EQ(p.planningTexte(), avant);
}

// The feeds of one sync are written in one transaction; one that cannot be written is left as it
// was, with its reason, and the others still go in.
TEST(CalendriersPlateformes, UnFluxQuiNePeutSEcrireLaisseLesAutres)
{
    PensionCalendriers p;
    const int rouge = p.hebergement(u"Rouge"_qs, 3);
    const int a = p.flux(p.bleue, p.local(u"a.ics"_qs, calendrier({{"a1", "20260610", "20260612"}})), u"Airbnb"_qs);
    const int b = p.flux(p.verte, p.local(u"b.ics"_qs, calendrier({{"b1", "20260610", "20260613"}})), u"Airbnb"_qs);
    const int c = p.flux(rouge, p.local(u"c.ics"_qs, calendrier({{"c1", "20260701", "20260703"}})), u"Booking.com"_qs);
    // The first sync imports one stay per feed.
    ASSERT_EQ(p.calendriers.SynchroniserTout().size(), 3);
    const QStringList avant = p.planningTexte();
    ASSERT_EQ(avant.size(), 3);

    // The second feed now holds an event the database refuses.
    if (surServeurDeTest()) {
        p.sql("CREATE FUNCTION panne() RETURNS trigger LANGUAGE plpgsql AS "
              "$$ BEGIN RAISE EXCEPTION 'panne simulée'; END $$");
        p.sql("CREATE TRIGGER panne BEFORE INSERT ON ElementFlux FOR EACH ROW WHEN (NEW.UID = 'b2') "
              "EXECUTE FUNCTION panne()");
    } else {
        p.sql("CREATE TRIGGER panne BEFORE INSERT ON ElementFlux WHEN NEW.UID = 'b2' "
              "BEGIN SELECT RAISE(ABORT, 'panne simulée'); END");
    }
    // Feed a gains a2; feed b moves b1 and adds b2, whose insert fails; feed c extends c1.
    p.local(u"a.ics"_qs, calendrier({{"a1", "20260610", "20260612"}, {"a2", "20260720", "20260722"}}));
    p.local(u"b.ics"_qs, calendrier({{"b1", "20260611", "20260614"}, {"b2", "20260720", "20260722"}}));
    p.local(u"c.ics"_qs, calendrier({{"c1", "20260701", "20260704"}}));
    p.env.horloge.regler(QDateTime(jour("2026-06-01"), QTime(8, 0)));
    QStringList fins;
    SuiviSynchro suivi;
    suivi.finFlux = [&](int rang, const ResultatSynchro& r) { fins << u"%1 %2"_qs.arg(rang).arg(r.reussi); };
    const QList<ResultatSynchro> resultats = p.calendriers.SynchroniserTout(suivi);
    ASSERT_EQ(resultats.size(), 3);
    // Only feed 1 fails, so a failed write is confined to its own feed.
    EXPECT_EQ(joindre(fins), u"0 1\n1 0\n2 1"_qs);
    EXPECT_EQ(resultats[0].IdFlux, a);
    EXPECT_EQ(resultats[0].ajoutes, 1);
    EXPECT_EQ(resultats[1].IdFlux, b);
    EXPECT_TRUE(resultats[1].erreur.startsWith(u"erreur lors de l'écriture dans le planning : "_qs))
        << resultats[1].erreur.toStdString();
    EXPECT_TRUE(resultats[1].erreur.contains(u"panne simulée"_qs)) << resultats[1].erreur.toStdString();
    EXPECT_EQ(resultats[1].ajoutes + resultats[1].deplaces, 0) << "nothing of the failed feed is counted";
    EXPECT_EQ(resultats[2].IdFlux, c);
    // The extension of c1 counts as one move.
    EXPECT_EQ(resultats[2].deplaces, 1);

    const QString texte = joindre(p.planningTexte());
    EXPECT_TRUE(texte.contains(u"Bleue 2026-07-20..2026-07-21 réservée Airbnb"_qs)) << texte.toStdString();
    EXPECT_TRUE(texte.contains(u"Rouge 2026-07-01..2026-07-03 réservée Booking.com"_qs)) << texte.toStdString();
    EXPECT_TRUE(texte.contains(u"Verte 2026-06-10..2026-06-12 réservée Airbnb"_qs))
        << "the failed feed's stay has not moved: " << texte.toStdString();
    // The failed feed's new event is absent too.
    EXPECT_FALSE(texte.contains(u"Verte 2026-07-20"_qs)) << texte.toStdString();
    const TFluxCalendrier fb = p.calendriers.ChargerFlux(b);
    // The stored error is cut to 250 characters, and DerniereSync is still set to the failed
    // attempt's time.
    EXPECT_EQ(fb.DerniereErreur, resultats[1].erreur.left(250));
    EXPECT_EQ(fb.DerniereSync.time(), QTime(8, 0));
    EXPECT_TRUE(p.calendriers.ChargerFlux(a).DerniereErreur.isEmpty());
    // Failures come back in the results and are not shown as dialogs.
    EXPECT_TRUE(p.env.dialogues.textes().isEmpty()) << joindre(p.env.dialogues.textes()).toStdString();
}

TEST(CalendriersPlateformes, CalendriersRefusesSansRienChanger)
{
    ServeurCalendriers serveur;
    ASSERT_GT(serveur.port, 0);
    PensionCalendriers p;
    // One source per kind of refusal. The slow one sends a byte at a time, which passes the stall
    // guard but not the 3-second overall limit. The redirect case goes one hop past the allowed
    // five.
    const struct {
        const char* nom;
        QString adresse;
        QString raison;
    } cas[] = {
        {"page de connexion", serveur.adresse(u"page"_qs), u"l'adresse a renvoyé une page web et non un calendrier"_qs},
        {"404", serveur.adresse(u"statut/404"_qs),
            u"le calendrier est introuvable à cette adresse (réponse 404 du serveur)"_qs},
        {"500", serveur.adresse(u"statut/500"_qs), u"le serveur de la plateforme est en erreur (réponse 500)"_qs},
        {"délai", serveur.adresse(u"muet"_qs), u"le serveur n'a pas répondu dans le délai"_qs},
        // A byte now and then passes the stall guard, not the overall limit.
        {"au compte-gouttes", serveur.adresse(u"goutte"_qs),
            u"le calendrier n'est pas arrivé en entier dans le délai de 3 secondes"_qs},
        {"6 Mo", serveur.adresse(u"gros"_qs), u"le calendrier dépasse la taille permise (5 Mo)"_qs},
        {"pas un calendrier", serveur.adresse(u"texte.txt"_qs),
            u"le fichier reçu n'est pas un calendrier iCalendar"_qs},
        {"fin avant le début", serveur.adresse(u"dates.ics"_qs), u"finit avant de commencer"_qs},
        {"6 redirections", serveur.adresse(u"redirige/6/bon.ics"_qs),
            u"l'adresse renvoie vers une autre plus de 5 fois de suite"_qs},
        {"fichier absent", p.fichier(u"absent.ics"_qs), u"est introuvable"_qs},
        {"serveur fermé", u"http://127.0.0.1:1/a.ics"_qs, u"le serveur est injoignable"_qs},
    };
    // A plain text file, and a calendar whose only event ends before it starts.
    serveur.publier(u"texte.txt"_qs, "Bonjour\n");
    serveur.publier(u"dates.ics"_qs, calendrier({{"x", "20260610", "20260601"}}));
    // Every feed first imports one stay on a room of its own.
    QList<int> flux;
    for (const auto& c : cas) {
        const QString nom = QString::number(flux.size()) + u".ics"_qs;
        serveur.publier(nom, calendrier({{"s", "20260610", "20260612"}}));
        // Every feed first imports one stay into a room of its own, so each refusal can be shown
        // to leave its stay alone.
        flux << p.flux(
            p.hebergement(QString::fromUtf8(c.nom), 10 + int(flux.size())), serveur.adresse(nom), u"Airbnb"_qs);
    }
    serveur.publier(u"bon.ics"_qs, calendrier({{"s", "20260610", "20260612"}, {"t", "20260710", "20260712"}}));
    // Within five redirections, the calendar is read.
    const int bon = p.flux(p.bleue, serveur.adresse(u"redirige/5/bon.ics"_qs), u"Abritel"_qs);
    ASSERT_EQ(p.calendriers.SynchroniserTout().size(), flux.size() + 1);
    const QStringList avant = p.planningTexte();
    // One line per feed, plus two for the feed reached through five redirections.
    ASSERT_EQ(avant.size(), flux.size() + 2) << joindre(avant).toStdString();

    // Each feed's address is then switched to its faulty source.
    for (qsizetype i = 0; i < flux.size(); ++i) {
        TFluxCalendrier f = p.calendriers.ChargerFlux(flux[i]);
        f.Adresse = cas[i].adresse;
        ASSERT_TRUE(p.calendriers.EnregistrerFlux(f)) << cas[i].nom;
    }
    // Only the good feed gains a third event, so it alone should change.
    serveur.publier(u"bon.ics"_qs,
        calendrier({{"s", "20260610", "20260612"}, {"t", "20260710", "20260712"}, {"u", "20260810", "20260812"}}));
    p.env.horloge.regler(QDateTime(jour("2026-06-01"), QTime(7, 0)));
    QHash<int, ResultatSynchro> resultats;
    for (const ResultatSynchro& r : p.calendriers.SynchroniserTout()) resultats.insert(r.IdFlux, r);
    for (qsizetype i = 0; i < flux.size(); ++i) {
        const ResultatSynchro& r = resultats[flux[i]];
        EXPECT_FALSE(r.reussi) << cas[i].nom;
        EXPECT_TRUE(r.erreur.contains(cas[i].raison)) << cas[i].nom << " : " << r.erreur.toStdString();
        // A failed result's line reads as a failure followed by its reason.
        EXPECT_TRUE(r.ligne().contains(u" : échec, "_qs)) << r.ligne().toStdString();
        const TFluxCalendrier f = p.calendriers.ChargerFlux(flux[i]);
        EXPECT_EQ(f.DerniereErreur, r.erreur.left(250)) << cas[i].nom;
        EXPECT_EQ(f.DerniereSync.time(), QTime(7, 0)) << cas[i].nom;
        EXPECT_EQ(f.NbAjoutes, 1) << cas[i].nom << ": the counts of the last sync that worked";
    }
    EXPECT_TRUE(resultats[bon].reussi) << resultats[bon].erreur.toStdString();
    EXPECT_EQ(resultats[bon].ajoutes, 1);
    QStringList apres = p.planningTexte();
    // Exactly one new line, from the good feed's third event.
    ASSERT_EQ(apres.size(), avant.size() + 1);
    apres.removeOne(u"Bleue 2026-08-10..2026-08-11 réservée Abritel Reserved"_qs);
    EXPECT_EQ(apres, avant);
    EXPECT_TRUE(p.env.dialogues.textes().isEmpty()) << joindre(p.env.dialogues.textes()).toStdString();
}

// The owner stops a sync stuck on a slow server: the feed fails as stopped, nothing of it changes.
TEST(CalendriersPlateformes, ArretDemandePendantLeTelechargement)
{
    ServeurCalendriers serveur;
    ASSERT_GT(serveur.port, 0);
    PensionCalendriers p;
    serveur.publier(u"a.ics"_qs, calendrier({{"a", "20260610", "20260612"}}));
    const int id = p.flux(p.bleue, serveur.adresse(u"a.ics"_qs), u"Airbnb"_qs);
    ASSERT_TRUE(p.calendriers.Synchroniser(id).reussi);
    TFluxCalendrier f = p.calendriers.ChargerFlux(id);
    f.Adresse = serveur.adresse(u"goutte"_qs);
    ASSERT_TRUE(p.calendriers.EnregistrerFlux(f));
    // Raised so that the overall time limit cannot end the slow download before the stop request
    // does.
    p.calendriers.setDelaiTotal(600000);
    const QStringList avant = p.planningTexte();
    int appels = 0;
    SuiviSynchro suivi;
    // The progress callback returns false on its third call, which asks the sync to stop.
    suivi.telechargement = [&appels](int, qint64, qint64) { return ++appels < 3; };
    const QList<ResultatSynchro> resultats = p.calendriers.SynchroniserTout(suivi);
    ASSERT_EQ(resultats.size(), 1);
    EXPECT_FALSE(resultats[0].reussi);
    EXPECT_EQ(resultats[0].erreur, u"la synchronisation a été arrêtée avant la fin du téléchargement"_qs);
    EXPECT_EQ(p.planningTexte(), avant);
}

// Whatever dates an event claims, only a window around today is written, and a stay longer than
// any stay is refused with its line, leaving what it had imported as it was.
TEST(CalendriersPlateformes, EvenementsBornesDansLeTemps)
{
    ServeurCalendriers serveur;
    ASSERT_GT(serveur.port, 0);
    PensionCalendriers p; // today 1 June 2026
    // The writable window runs from today minus joursPasses to today plus joursAVenir.
    const QDate debutFenetre = jour("2026-06-01").addDays(-CalendriersPlateformes::joursPasses);
    const QDate finFenetre = jour("2026-06-01").addDays(CalendriersPlateformes::joursAVenir);
    // A closure spanning every year is cut to the window. A stay spanning every year is refused
    // for being longer than 365 nights, its count being the window's length. Stays far in the past
    // or future are dropped, and a 366-night stay is refused.
    const struct {
        const char* nom;
        int genre;
        QList<Ev> evenements;
        const char* planning;
        QString remarque;
    } cas[] = {
        {"fermeture de l'an 1 à 9999", GenreFlux::Blocages, {{"tout", "00010101", "99991231", "Not available"}},
            "fermée", {}},
        {"séjour de l'an 1 à 9999", GenreFlux::Reservations, {{"tout", "00010101", "99991231"}}, "",
            u"n'est pas importé : %1 nuits, plus qu'un séjour ne peut en compter (365)"_qs.arg(
                debutFenetre.daysTo(finFenetre) + 1)},
        {"séjours en l'an 1 et en 9999", GenreFlux::Reservations,
            {{"ancien", "00010610", "00010612"}, {"lointain", "99990610", "99990612"},
                {"vrai", "20260610", "20260612"}},
            "2026-06-10..2026-06-11 réservée", {}},
        {"séjour de 366 nuits", GenreFlux::Reservations, {{"long", "20260610", "20270611"}}, "",
            u"« Reserved » du 10/06/2026 au 11/06/2027 n'est pas importé : 366 nuits"_qs},
    };
    QList<int> flux, chambres;
    for (const auto& c : cas) {
        const QString nom = QString::number(flux.size()) + u".ics"_qs;
        serveur.publier(nom, calendrier(c.evenements));
        chambres << p.hebergement(QString::fromUtf8(c.nom), 10 + int(flux.size()));
        flux << p.flux(chambres.last(), serveur.adresse(nom), u"Plateforme"_qs, c.genre);
    }
    for (qsizetype i = 0; i < flux.size(); ++i) {
        const auto& c = cas[i];
        const ResultatSynchro r = p.calendriers.Synchroniser(flux[i]);
        ASSERT_TRUE(r.reussi) << c.nom << " : " << r.erreur.toStdString();
        QStringList lignes;
        for (const QString& l : p.planningTexte())
            if (l.startsWith(QString::fromUtf8(c.nom) + u" "_qs))
                lignes << l.mid(QString::fromUtf8(c.nom).size() + 1).section(u' ', 0, 1);
        // For closures the expected line is built from the window's bounds.
        if (c.genre == GenreFlux::Blocages) {
            EXPECT_EQ(joindre(lignes),
                u"%1..%2 fermée"_qs.arg(debutFenetre.toString(Qt::ISODate), finFenetre.toString(Qt::ISODate)))
                << c.nom;
        } else {
            EXPECT_EQ(joindre(lignes), QString::fromUtf8(c.planning)) << c.nom;
        }
        // No room ever holds more nights than the window has days.
        EXPECT_LE(p.nombre("SELECT COUNT(*) FROM Planning WHERE IdPrest = ?", {chambres[i]}),
            debutFenetre.daysTo(finFenetre) + 1)
            << c.nom;
        if (!c.remarque.isEmpty()) {
            EXPECT_TRUE(joindre(r.remarques).contains(c.remarque))
                << c.nom << " : " << joindre(r.remarques).toStdString();
        }
    }

    // A stay already imported that suddenly claims 9999 years keeps its nights.
    serveur.publier(u"2.ics"_qs, calendrier({{"vrai", "20260610", "99991231"}}));
    const ResultatSynchro r = p.calendriers.Synchroniser(flux[2]);
    ASSERT_TRUE(r.reussi) << r.erreur.toStdString();
    // The stay already held keeps its nights, with no count at all.
    EXPECT_EQ(r.ajoutes + r.deplaces + r.supprimes, 0);
    EXPECT_TRUE(joindre(p.planningTexte()).contains(u"2026-06-10..2026-06-11 réservée"_qs));
}

// A feed giving one UID to two events, or UIDs longer than a column: every event keeps its own
// reservation, sync after sync.
TEST(CalendriersPlateformes, IdentiteDesEvenementsStable)
{
    ServeurCalendriers serveur;
    ASSERT_GT(serveur.port, 0);
    PensionCalendriers p;
    // Two UIDs of 262 bytes that differ only after the first 250 characters, the length kept in
    // ElementFlux.
    const QByteArray longA = QByteArray(260, 'u') + "-a";
    const QByteArray longB = QByteArray(260, 'u') + "-b";
    // Two events share the UID meme.
    serveur.publier(u"a.ics"_qs,
        calendrier({{"meme", "20260610", "20260612"}, {"meme", "20260620", "20260623"},
            {longA.constData(), "20260701", "20260703"}, {longB.constData(), "20260710", "20260712"}}));
    const int id = p.flux(p.bleue, serveur.adresse(u"a.ics"_qs), u"Airbnb"_qs);
    // Lists each reservation's id with its start date, so a changed identity shows up even if the
    // dates stay the same.
    const auto reservations = [&p] {
        QStringList l;
        QSqlQuery q
            = p.commun.base().executer(QStringLiteral("SELECT Identifiant, DateDeb FROM Reservation ORDER BY DateDeb"));
        while (q.next()) l << q.value(0).toString() + u" "_qs + q.value(1).toString();
        return l;
    };
    ASSERT_EQ(p.calendriers.Synchroniser(id).ajoutes, 4);
    const QStringList premieres = reservations();
    ASSERT_EQ(premieres.size(), 4);
    for (int fois = 0; fois < 3; ++fois) {
        const ResultatSynchro r = p.calendriers.Synchroniser(id);
        ASSERT_TRUE(r.reussi) << r.erreur.toStdString();
        EXPECT_EQ(
            r.ligne().section(u" : "_qs, 1), u"ajouts 0, déplacements 0, suppressions 0, adoptions 0, conflits 0"_qs)
            << fois;
        EXPECT_EQ(reservations(), premieres) << fois;
    }
    // Four distinct stored UIDs, none longer than 250, so duplicates and long UIDs each keep their
    // own row.
    EXPECT_EQ(p.nombre("SELECT COUNT(DISTINCT UID) FROM ElementFlux"), 4);
    EXPECT_EQ(p.nombre("SELECT MAX(LENGTH(UID)) FROM ElementFlux"), 250);

    // The same event twice: read once, and said.
    const CalendrierLu lu = lireICal(calendrier({{"x", "20260610", "20260612"}, {"x", "20260610", "20260612"}}));
    ASSERT_TRUE(lu.valide);
    EXPECT_EQ(lu.evenements.size(), 1);
    EXPECT_TRUE(joindre(lu.remarques).contains(u"figure deux fois"_qs)) << joindre(lu.remarques).toStdString();
}

// A platform's glitch that serves a valid but empty calendar removes nothing; the owner's
// confirmation does.
TEST(CalendriersPlateformes, CalendrierSoudainVideNeRetireRien)
{
    ServeurCalendriers serveur;
    ASSERT_GT(serveur.port, 0);
    PensionCalendriers p;
    serveur.publier(u"a.ics"_qs,
        calendrier({{"passe", "20260520", "20260523"}, {"futur", "20260610", "20260612"},
            {"ferme", "20260701", "20260705", "Not available"}}));
    serveur.publier(u"b.ics"_qs, calendrier({{"passe", "20260520", "20260523"}}));
    const int a = p.flux(p.bleue, serveur.adresse(u"a.ics"_qs), u"Airbnb"_qs);
    p.flux(p.verte, serveur.adresse(u"b.ics"_qs), u"Airbnb"_qs);
    // The first sync runs on an earlier day, so passe counts as future then and is imported.
    p.env.horloge.regler(QDateTime(jour("2026-05-10"), QTime(6, 0)));
    for (const ResultatSynchro& r : p.calendriers.SynchroniserTout()) ASSERT_TRUE(r.reussi) << r.erreur.toStdString();
    p.env.horloge.regler(QDateTime(jour("2026-06-01"), QTime(6, 0)));
    const QStringList avant = p.planningTexte();
    // Four lines: three from feed a and one from feed b.
    ASSERT_EQ(avant.size(), 4);

    // Both feeds are now valid but empty.
    serveur.publier(u"a.ics"_qs, calendrier({}));
    serveur.publier(u"b.ics"_qs, calendrier({}));
    for (int fois = 0; fois < 2; ++fois) {
        const QList<ResultatSynchro> resultats = p.calendriers.SynchroniserTout();
        ASSERT_EQ(resultats.size(), 2);
        EXPECT_FALSE(resultats[0].reussi);
        // videGarde counts the future items kept on feed a: one booking and one closure.
        EXPECT_EQ(resultats[0].videGarde, 2);
        EXPECT_EQ(resultats[0].ligne(),
            u"Bleue / Airbnb : échec, le calendrier ne contient plus aucun événement : ses 2 séjours ou fermetures à "
            u"venir "
            "sont gardés, confirmez leur suppression depuis l'écran des calendriers des plateformes"_qs);
        // Only past stays: nothing to keep, the sync is done.
        EXPECT_TRUE(resultats[1].reussi) << resultats[1].erreur.toStdString();
        EXPECT_EQ(p.planningTexte(), avant);
        EXPECT_EQ(p.calendriers.ChargerFlux(a).DerniereErreur, resultats[0].erreur);
    }
    // The third argument confirms the removal, so the kept items go.
    const ResultatSynchro confirme = p.calendriers.Synchroniser(a, {}, true);
    ASSERT_TRUE(confirme.reussi) << confirme.erreur.toStdString();
    EXPECT_EQ(confirme.supprimes, 2);
    EXPECT_EQ(p.planningTexte().size(), 2) << "the past stays stay";
    // After the confirmation, an empty feed has nothing left to keep and succeeds.
    EXPECT_TRUE(p.calendriers.SynchroniserTout().first().reussi) << "nothing left to keep";
}

TEST(CalendriersPlateformes, IndisponibilitesReconnuesParLeurTitre)
{
    // Summaries matched as closures or not. The last two begin with words close to closure terms
    // but must not match.
    const struct {
        const char* resume;
        bool fermeture;
    } cas[] = {
        {"Airbnb (Not available)", true},
        {"CLOSED - Not available", true},
        {"Not available", true},
        {"Blocked", true},
        {"Unavailable", true},
        {"Indisponible", true},
        {"Fermé", true},
        {"Bloqué", true},
        {"Reserved", false},
        {"Reserved - Marie", false},
        {"Réservé", false},
        {"Jean Dupont", false},
        {"", false},
        {"Closedown party", false},
        {"Fermette du bois", false},
    };
    for (const auto& c : cas)
        EXPECT_EQ(CalendriersPlateformes::estIndisponibilite(QString::fromUtf8(c.resume)), c.fermeture) << c.resume;
    TFluxCalendrier nouveau;
    EXPECT_EQ(nouveau.Genre, GenreFlux::Mixte) << "a new feed reads each event by what it says";
}

// One address with the guests' bookings and the platform's blocks, as the big platforms give:
// bookings become reservations, blocks closures, and the blocks that only echo the owner's own
// stays (the platform read them from the published calendar) are no conflict.
TEST(CalendriersPlateformes, CalendrierMixteReservationsEtIndisponibilites)
{
    ServeurCalendriers serveur;
    ASSERT_GT(serveur.port, 0);
    PensionCalendriers p;
    const int dupont = p.contact(u"Dupont"_qs, u"Jean"_qs);
    // The owner's stay holds nights 10 to 12 of the month.
    p.reservation(
        {.contact = dupont, .debut = jour("2026-07-10"), .fin = jour("2026-07-12"), .hebergements = {p.bleue}});
    const QList<Ev> airbnb{
        {"r1@airbnb.com", "20260610", "20260614", "Reserved"},
        {"b1@airbnb.com", "20260710", "20260713", "Airbnb (Not available)"}, // the owner's stay, echoed
        {"b2@airbnb.com", "20260709", "20260716", "Airbnb (Not available)"}, // echo merged with a block
        {"r2@airbnb.com", "20260801", "20260803", "Reserved"},
        {"roulant@airbnb.com", "20261128", "20290531", "Airbnb (Not available)"}, // the rolling block
    };
    serveur.publier(u"airbnb.ics"_qs, calendrier(airbnb));
    const int id = p.flux(p.bleue, serveur.adresse(u"airbnb.ics"_qs), u"Airbnb"_qs, GenreFlux::Mixte);
    for (int fois = 0; fois < 2; ++fois) {
        const ResultatSynchro r = p.calendriers.Synchroniser(id);
        ASSERT_TRUE(r.reussi) << r.erreur.toStdString();
        EXPECT_EQ(r.conflits, 0) << joindre(r.remarques).toStdString();
        // Five additions on the first sync and none on the second.
        EXPECT_EQ(r.ajoutes, fois == 0 ? 5 : 0) << joindre(r.remarques).toStdString();
        EXPECT_EQ(r.deplaces + r.supprimes, 0);
    }
    // The merged block wraps the owner's stay. Its nights before and after it become closures, and
    // the owner's nights stay its own without a conflict.
    EXPECT_EQ(joindre(p.planningTexte()),
        u"Bleue 2026-06-10..2026-06-13 réservée Airbnb Reserved\n"
        "Bleue 2026-07-09..2026-07-09 fermée  Airbnb (Not available)\n"
        "Bleue 2026-07-10..2026-07-12 réservée  \n"
        "Bleue 2026-07-13..2026-07-15 fermée  Airbnb (Not available)\n"
        "Bleue 2026-08-01..2026-08-02 réservée Airbnb Reserved\n"
        "Bleue 2026-11-28..2029-05-30 fermée  Airbnb (Not available)"_qs);
    EXPECT_TRUE(p.calendriers.Conflits().isEmpty());
    // One contact for all of the feed's bookings.
    EXPECT_EQ(p.nombre("SELECT COUNT(*) FROM Contact WHERE Societe = 'Airbnb'"), 1);
}

// A booking feed whose platform sends the owner's own stays and closures back as bookings: an
// event whose nights are all held by stays lying within it is no conflict; one that overlaps a
// stay only in part still is.
TEST(CalendriersPlateformes, EchoDesSejoursDuProprietaire)
{
    PensionCalendriers p;
    const int dupont = p.contact(u"Dupont"_qs, u"Jean"_qs);
    p.reservation(
        {.contact = dupont, .debut = jour("2026-07-10"), .fin = jour("2026-07-12"), .hebergements = {p.bleue}});
    p.reservation(
        {.contact = dupont, .debut = jour("2026-07-13"), .fin = jour("2026-07-14"), .hebergements = {p.bleue}});
    p.reservation(
        {.contact = dupont, .debut = jour("2026-08-10"), .fin = jour("2026-08-12"), .hebergements = {p.bleue}});
    // meme covers exactly the first stay, and fusion covers the first and second stays, so every
    // night of both is held by stays inside them. partiel starts one night before the third stay
    // and covers only part of it, so its two held nights conflict and its first night is free.
    const int id = p.flux(p.bleue,
        p.local(u"a.ics"_qs,
            calendrier({{"meme", "20260710", "20260713"}, {"fusion", "20260710", "20260715"},
                {"partiel", "20260809", "20260812"}})),
        u"Abritel"_qs);
    for (int fois = 0; fois < 2; ++fois) {
        const ResultatSynchro r = p.calendriers.Synchroniser(id);
        ASSERT_TRUE(r.reussi) << r.erreur.toStdString();
        EXPECT_EQ(r.conflits, 1) << joindre(r.remarques).toStdString();
        // Only the free night of the partial event is added, and only on the first sync.
        EXPECT_EQ(r.ajoutes, fois == 0 ? 1 : 0) << "the free night of the partial one";
    }
    const QList<ConflitFlux> conflits = p.calendriers.Conflits();
    ASSERT_EQ(conflits.size(), 1);
    EXPECT_EQ(conflits[0].UID, u"partiel"_qs);
    EXPECT_EQ(conflits[0].DateDeb, jour("2026-08-10"));
    // The conflict covers only partiel's held nights.
    EXPECT_EQ(conflits[0].DateFin, jour("2026-08-11"));
}

// A booking over nights held by another keeps the nights it already holds, takes the free
// ones, and reports only the held ones; moves within one update free their nights first.
TEST(CalendriersPlateformes, NuitsTenuesGardeesEtEchangesDansUneMiseAJour)
{
    ServeurCalendriers serveur;
    ASSERT_GT(serveur.port, 0);
    PensionCalendriers p;
    p.dernierContact = 100; // clear of what the syncs create
    p.dernierReservation = 1000;
    serveur.publier(u"a.ics"_qs,
        calendrier({{"a", "20260610", "20260613"}, {"b", "20260620", "20260623"}, {"c", "20260701", "20260704"}}));
    const int id = p.flux(p.bleue, serveur.adresse(u"a.ics"_qs), u"Airbnb"_qs);
    ASSERT_EQ(p.calendriers.Synchroniser(id).ajoutes, 3);
    // Returns the reservation holding that night in the blue room.
    const auto numero = [&p](const char* nuit) {
        return p.nombre(
            "SELECT IdReservation FROM Planning WHERE Jour = ? AND IdPrest = ?", {QString::fromLatin1(nuit), p.bleue});
    };
    const int a = numero("2026-06-10");
    const int b = numero("2026-06-20");
    // The owner holds the night after the first stay.
    const int proprietaire = p.reservation({.contact = p.contact(u"Martin"_qs, u"Paul"_qs),
        .debut = jour("2026-06-13"),
        .fin = jour("2026-06-13"),
        .hebergements = {p.bleue}});

    // The guest extends by that night; the two others swap their dates.
    serveur.publier(u"a.ics"_qs,
        calendrier({{"a", "20260610", "20260614"}, {"b", "20260701", "20260704"}, {"c", "20260620", "20260623"}}));
    // Event a now reaches the owner's night, while b and c swap their dates.
    const ResultatSynchro r = p.calendriers.Synchroniser(id);
    ASSERT_TRUE(r.reussi) << r.erreur.toStdString();
    // Two moves (b and c) and one conflict for a's blocked extra night.
    EXPECT_EQ(r.ligne().section(u" : "_qs, 1), u"ajouts 0, déplacements 2, suppressions 0, adoptions 0, conflits 1"_qs)
        << joindre(r.remarques).toStdString();
    EXPECT_TRUE(joindre(r.remarques)
                    .contains(u"les nuits du 13/06/2026 au 14/06/2026 sont déjà prises par la réservation n° %1"_qs.arg(
                        proprietaire)))
        << joindre(r.remarques).toStdString();
    EXPECT_EQ(numero("2026-06-10"), a);
    EXPECT_EQ(numero("2026-06-12"), a) << "the nights already imported are kept";
    EXPECT_EQ(numero("2026-06-13"), proprietaire);
    // b took c's old dates while c left them; both moves apply in the same update.
    EXPECT_EQ(numero("2026-07-01"), b) << "a swap in one update imports both";
    EXPECT_GT(numero("2026-06-20"), 0);
    // That night now holds c's moved stay.
    EXPECT_NE(numero("2026-06-20"), b);
    const QList<ConflitFlux> conflits = p.calendriers.Conflits();
    ASSERT_EQ(conflits.size(), 1);
    EXPECT_EQ(conflits[0].DateDeb, jour("2026-06-13"));
    EXPECT_EQ(conflits[0].DateFin, jour("2026-06-13"));

    // A completed stay that leaves the calendar once and comes back is its own, not a conflict.
    p.sql("UPDATE Reservation SET PrixTotal = 300 WHERE Identifiant = ?", {b});
    serveur.publier(u"a.ics"_qs, calendrier({{"a", "20260610", "20260614"}, {"c", "20260620", "20260623"}}));
    ASSERT_EQ(p.calendriers.Synchroniser(id).adoptes, 1);
    serveur.publier(u"a.ics"_qs,
        calendrier({{"a", "20260610", "20260614"}, {"b", "20260701", "20260704"}, {"c", "20260620", "20260623"}}));
    // When b returns, it is matched to its own reservation. Only a's conflict remains, sync after
    // sync.
    for (int fois = 0; fois < 2; ++fois) {
        const ResultatSynchro encore = p.calendriers.Synchroniser(id);
        EXPECT_EQ(encore.ligne().section(u" : "_qs, 1),
            u"ajouts 0, déplacements 0, suppressions 0, adoptions 0, conflits 1"_qs)
            << joindre(encore.remarques).toStdString();
    }
    EXPECT_EQ(numero("2026-07-01"), b);
}

TEST(CalendriersPlateformes, AllerRetourParLeCalendrierPublie)
{
    PensionWeb source;
    // The source publishes iCal files for the period it is given.
    TOptionsPlanning o = source.periode("2026-07-01", "2026-08-31");
    ASSERT_TRUE(
        PagesWeb(source.velorin.commun(), source.velorin.acces(), source.velorin.options()).CreerCalendriersICal(o));
    const QList<TFichierCalendrier> publies
        = PagesWeb(source.velorin.commun(), source.velorin.acces(), source.velorin.options())
              .FichiersCalendriers(false);
    const QString ics = source.fichier(publies.at(0).Fichier);
    const QString ics2 = source.fichier(publies.at(2).Fichier);

    PensionCalendriers cible;
    const int id = cible.flux(cible.bleue, ics, u"Velorin"_qs);
    // The third published file is read as blocks into the green room.
    const int id2 = cible.flux(cible.verte, ics2, u"Velorin"_qs, GenreFlux::Blocages);
    for (const ResultatSynchro& r : cible.calendriers.SynchroniserTout())
        ASSERT_TRUE(r.reussi) << r.erreur.toStdString();
    const auto nuits = [](Pension& p, int idPrest) {
        QStringList l;
        QSqlQuery q = p.commun.base().executer(
            QStringLiteral("SELECT Jour FROM Planning WHERE IdPrest = ? AND Jour >= '2026-07-01' ORDER BY Jour"),
            {idPrest});
        while (q.next()) l << q.value(0).toString();
        return l;
    };
    // From the first day of the period on, each room's nights match the source rooms.
    EXPECT_EQ(nuits(cible, cible.bleue), nuits(source, source.bleue));
    EXPECT_EQ(nuits(cible, cible.verte), nuits(source, source.longue));
    EXPECT_EQ(cible.calendriers.ChargerFlux(id).NbAjoutes, 3);
    EXPECT_EQ(cible.calendriers.ChargerFlux(id2).NbAjoutes, 2);
}

// The sync writes through the reservations' own rules: a feed whose accommodation has left the
// catalogue fails with the reason, and writes nothing.
TEST(CalendriersPlateformes, UnFluxDUnHebergementSupprimeEchoueSansRienEcrire)
{
    PensionCalendriers p;
    const int id = p.flux(p.bleue, p.local(u"airbnb.ics"_qs, calendrier(reservationsAirbnb)), u"Airbnb"_qs);
    // The room is deleted by SQL directly, leaving the feed pointing at an accommodation that no
    // longer exists.
    p.sql("DELETE FROM prestation WHERE Identifiant = ?", {p.bleue});

    const ResultatSynchro r = p.calendriers.Synchroniser(id);
    EXPECT_FALSE(r.reussi);
    EXPECT_EQ(
        r.erreur, u"erreur lors de l'écriture dans le planning : l'hébergement n° %1 n'existe plus."_qs.arg(p.bleue));
    // Nothing is written in Reservation, Planning or ElementFlux.
    EXPECT_EQ(p.nombre("SELECT COUNT(*) FROM Reservation"), 0);
    EXPECT_EQ(p.nombre("SELECT COUNT(*) FROM Planning"), 0);
    EXPECT_EQ(p.nombre("SELECT COUNT(*) FROM ElementFlux"), 0);
    EXPECT_EQ(p.calendriers.ChargerFlux(id).DerniereErreur, r.erreur);
}
