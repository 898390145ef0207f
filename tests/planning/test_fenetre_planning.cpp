/*
 * Tests the data behind the planning window. It covers day kinds from fixed holidays, weekends and
 * the holidays table. It covers the per-accommodation day arrays filled by ChargerFenetre and
 * ChargerPlanningChambre, with state, guest, contract, balance, mid-stay, meal and service-colour
 * fields, and the counts of booked rooms and meals per day. It also covers day remarks. Each test
 * fills a Pension with accommodations, contacts, reservations and options, then reads back through
 * p.planning. Arrays are indexed by days from the window's first day and cover 45 days, so jourDe
 * turns a date into that offset for one accommodation.
 */
#include "PlanningTest.h"

#include "base/Erreur.h"
#include "planning/Calendrier.h"

#include <gtest/gtest.h>

using namespace velorin;
using namespace velorin::test;

namespace {

// d must fall inside the loaded days; an accommodation missing from the list throws Erreur.
const TJourPlan& jourDe(const TListeChambres& liste, int idPrest, const QDate& debut, const QDate& d)
{
    for (const TMoisChambre& c : liste)
        if (c.Identifiant == idPrest) return c.Jours[static_cast<size_t>(debut.daysTo(d))];
    throw Erreur(u"hébergement absent"_qs);
}

} // namespace

// ---------------------------------------------------------------- day kinds

TEST(TypeDeJour, FeriesFixesWeekEndsEtJoursOrdinaires)
{
    Pension p;
    struct Cas {
        const char* jour;
        int type;
    };
    // Day kinds: 0 ordinary, 1 holiday, 2 weekend. Fixed holidays need no table row, a weekend
    // wins over a holiday, and movable holidays come only from the table.
    const Cas cas[] = {
        {"2024-05-08", 1}, // a Wednesday: holiday without any holidays-table row
        {"2021-05-08", 2}, // a Saturday: the weekend wins
        {"2029-07-14", 2}, // Saturday 14 July
        {"2024-12-25", 1},
        {"2025-01-01", 1},
        {"2025-11-11", 1},
        {"2024-05-09", 0}, // Ascension: movable, it comes from the holidays table only
        {"2024-03-12", 0},
        {"2024-03-10", 2},
    };
    for (const Cas& c : cas) {
        EXPECT_EQ(p.planning.TypeDeJour(jour(c.jour)), c.type) << c.jour;
        // The planning and the standalone calendar must agree on every case.
        EXPECT_EQ(calendrier::JoursFeries().typeDeJour(jour(c.jour)), c.type) << c.jour;
    }
    EXPECT_EQ(calendrier::nomJour(jour("2024-05-08")), u"Me"_qs);
    EXPECT_EQ(calendrier::nomJour(jour("2024-03-10")), u"Di"_qs);
}

TEST(TypeDeJour, PeriodeDuCalendrierAChevalSurUneFinDeMois)
{
    Pension p;
    // Table holidays across the end of a leap February; Saturday 2 March stays a weekend, and the
    // 5th falls back to ordinary.
    p.ferie(jour("2024-02-27"), jour("2024-03-04"));
    const int h = p.hebergement(u"Lavande"_qs, 1);
    TMoisPlan jours;
    p.planning.ChargerPlanningChambre(h, jour("2024-02-20"), jours);
    struct Cas {
        const char* jour;
        int type;
    };
    const Cas cas[] = {{"2024-02-26", 0}, {"2024-02-27", 1}, {"2024-02-29", 1}, {"2024-03-01", 1}, {"2024-03-02", 2},
        {"2024-03-04", 1}, {"2024-03-05", 0}};
    for (const Cas& c : cas) {
        EXPECT_EQ(p.planning.TypeDeJour(jour(c.jour)), c.type) << c.jour;
        EXPECT_EQ(jours[static_cast<size_t>(jour("2024-02-20").daysTo(jour(c.jour)))].TypeJour, c.type) << c.jour;
    }
}

// ---------------------------------------------------------------- the window

TEST(FenetrePlanning, EtatsHotesContratsEtSoldes)
{
    Pension p;
    p.option(u"MilieuSej"_qs, 5);
    const int olivier = p.hebergement(u"Olivier"_qs, 2);
    const int lavande = p.hebergement(u"Lavande"_qs, 1, true, 0x3366CC);
    const int cabane = p.hebergement(u"Cabane"_qs, 3);
    const int durand = p.contact(u"Durand"_qs, u"Jean"_qs);
    const int zoe = p.contact(QString(), u"Zoé"_qs);

    const int sejour = p.reservation({.contact = durand,
        .debut = jour("2025-03-10"),
        .fin = jour("2025-03-19"),
        .etat = 3,
        .hebergements = {lavande},
        .prix = 800,
        .dejaPaye = 800,
        .nbPers = 3,
        .recu = jour("2025-02-01"),
        .envoye = jour("2025-01-20"),
        .idReg = 4});
    const int option = p.reservation({.contact = zoe,
        .debut = jour("2025-03-12"),
        .fin = jour("2025-03-13"),
        .etat = 2,
        .hebergements = {olivier},
        .prix = 150,
        .dejaPaye = 50});
    const int fermeture = p.reservation({.debut = jour("2025-03-01"),
        .fin = jour("2025-03-05"),
        .etat = 0,
        .hebergements = {cabane},
        .nbPers = 0,
        .idReg = 7});
    // A planning row whose reservation is gone; the checks below expect 20 March to read as free.
    p.nuit(cabane, jour("2025-03-20"), 99, 3); // its reservation no longer exists

    TListeChambres liste;
    p.planning.ChargerListeHebergements(liste);
    ASSERT_EQ(liste.size(), 3);
    EXPECT_EQ(liste[0].Nom, u"Lavande"_qs);
    EXPECT_EQ(liste[0].Couleur, 0x3366CC);
    EXPECT_EQ(liste[1].Nom, u"Olivier"_qs);
    EXPECT_EQ(liste[1].Couleur, -1);
    EXPECT_EQ(liste[2].Capacite, 2);

    const QDate debut = jour("2025-03-03");
    const FenetrePlanning fenetre = p.planning.ChargerFenetre(liste, debut);

    // Contract received from the receipt date, balanced because 800 of 800 are paid, with IdReg
    // taken from the reservation.
    const TJourPlan& reserve = jourDe(liste, lavande, debut, jour("2025-03-11"));
    EXPECT_EQ(reserve.Jour, jour("2025-03-11"));
    EXPECT_EQ(reserve.NomJour, u"Ma"_qs);
    EXPECT_EQ(reserve.Etat, 3);
    EXPECT_EQ(reserve.IdReservation, sejour);
    EXPECT_EQ(reserve.NomHote, u"Durand"_qs);
    EXPECT_TRUE(reserve.ContratRecu);
    EXPECT_EQ(reserve.NbPers, 3);
    EXPECT_TRUE(reserve.Solde);
    EXPECT_FALSE(reserve.ContratNonEnvoye);
    EXPECT_EQ(reserve.IdReg, 4);
    EXPECT_EQ(reserve.CouleurPrest, -1);
    EXPECT_FALSE(reserve.MilieuSejour);
    // With MilieuSej 5, the stay from 10 to 19 March is marked on the 14th only.
    EXPECT_TRUE(jourDe(liste, lavande, debut, jour("2025-03-14")).MilieuSejour);

    const TJourPlan& opt = jourDe(liste, olivier, debut, jour("2025-03-12"));
    EXPECT_EQ(opt.Etat, 2);
    EXPECT_EQ(opt.IdReservation, option);
    // No send date on the option, so its contract counts as not sent.
    EXPECT_EQ(opt.NomHote, u"Zoé"_qs) << "the first name stands in for an empty name";
    EXPECT_FALSE(opt.ContratRecu);
    EXPECT_FALSE(opt.Solde);
    EXPECT_TRUE(opt.ContratNonEnvoye);

    // A closure reads as contract received with no guest, and its IdReg 7 comes out as 0.
    const TJourPlan& ferme = jourDe(liste, cabane, debut, jour("2025-03-04"));
    EXPECT_EQ(ferme.Etat, 0);
    EXPECT_EQ(ferme.IdReservation, fermeture);
    EXPECT_TRUE(ferme.NomHote.isEmpty());
    EXPECT_TRUE(ferme.ContratRecu);
    EXPECT_EQ(ferme.NbPers, 0);
    EXPECT_EQ(ferme.IdReg, 0);

    // Free days, whether orphan rows or days with no row, read as state 1 with no reservation and
    // all flags off except ContratRecu.
    for (const QDate& libre : {jour("2025-03-20"), jour("2025-03-06")}) {
        const TJourPlan& l = jourDe(liste, cabane, debut, libre);
        EXPECT_EQ(l.Etat, 1) << l.Jour.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(l.IdReservation, 0);
        EXPECT_TRUE(l.ContratRecu);
        EXPECT_FALSE(l.Solde);
        EXPECT_FALSE(l.ContratNonEnvoye);
    }
    const TJourPlan& dernier = liste[0].Jours.back();
    // The window holds 45 days, the first day plus 44.
    EXPECT_EQ(dernier.Jour, debut.addDays(44));

    // Booked accommodations per day: options and closures do not count.
    EXPECT_EQ(fenetre.ChambresReservees[static_cast<size_t>(debut.daysTo(jour("2025-03-12")))], 1);
    EXPECT_EQ(fenetre.ChambresReservees[static_cast<size_t>(debut.daysTo(jour("2025-03-04")))], 0);

    // One accommodation alone gives the same days as the whole list.
    TMoisPlan seul;
    p.planning.ChargerPlanningChambre(olivier, debut, seul);
    // Loading one accommodation must give exactly the days the whole-window load gave it.
    EXPECT_EQ(seul, liste[1].Jours);
    EXPECT_TRUE(p.env.dialogues.textes().isEmpty());
}

TEST(FenetrePlanning, MilieuDeSejour)
{
    struct Cas {
        const char* fin; // the stay starts on 10 March 2025
        int milieuSej;
        const char* marque; // nullptr: no day marked
    };
    // The cases fit a mark on DateDeb plus half of DateFin minus DateDeb, once that gap reaches
    // MilieuSej and MilieuSej is above 1: 9 / 2 = 4 gives the 14th, and 2 / 2 = 1 gives the 11th.
    const Cas cas[] = {
        {"2025-03-19", 5, "2025-03-14"},
        {"2025-03-19", 9, "2025-03-14"},
        {"2025-03-19", 10, nullptr},
        {"2025-03-19", 0, nullptr},
        {"2025-03-19", 1, nullptr},
        {"2025-03-11", 2, nullptr},
        {"2025-03-12", 2, "2025-03-11"},
    };
    Pension p;
    const int h = p.hebergement(u"Lavande"_qs, 1);
    const int c = p.contact(u"Durand"_qs, u"Jean"_qs);
    for (const Cas& k : cas) {
        // Both tables are emptied each round, so only this case's stay is read.
        p.sql("DELETE FROM Planning");
        p.sql("DELETE FROM Reservation");
        p.option(u"MilieuSej"_qs, k.milieuSej);
        p.reservation({.contact = c, .debut = jour("2025-03-10"), .fin = jour(k.fin), .hebergements = {h}});
        TMoisPlan jours;
        p.planning.ChargerPlanningChambre(h, jour("2025-03-01"), jours);
        QStringList marques;
        for (const TJourPlan& j : jours)
            if (j.MilieuSejour) marques << j.Jour.toString(Qt::ISODate);
        EXPECT_EQ(marques, k.marque ? QStringList{QString::fromLatin1(k.marque)} : QStringList())
            << k.fin << " MilieuSej " << k.milieuSej;
    }
}

TEST(FenetrePlanning, JourAvecRepasEtRepasParJour)
{
    Pension p;
    const int lavande = p.hebergement(u"Lavande"_qs, 1);
    const int olivier = p.hebergement(u"Olivier"_qs, 2);
    const int c = p.contact(u"Durand"_qs, u"Jean"_qs);
    const int r1 = p.reservation(
        {.contact = c, .debut = jour("2025-03-10"), .fin = jour("2025-03-12"), .hebergements = {lavande}});
    const int r2 = p.reservation(
        {.contact = c, .debut = jour("2025-03-11"), .fin = jour("2025-03-11"), .hebergements = {olivier}});
    p.repas(r1, jour("2025-03-11"), 2);
    p.repas(r2, jour("2025-03-11"), 3);
    p.repas(r1, jour("2025-03-12"), 1);
    p.repas(r1, jour("2025-03-12"), 1);

    const QDate debut = jour("2025-03-10");
    const auto type = [&](int h, const char* d) {
        TMoisPlan jours;
        p.planning.ChargerPlanningChambre(h, debut, jours);
        return jours[static_cast<size_t>(debut.daysTo(jour(d)))].TypeJour;
    };
    // Day kind 3 marks a meal of the accommodation's own stay, and only once the AffRepas option
    // is set.
    EXPECT_EQ(type(lavande, "2025-03-11"), 0) << "meals show only with AffRepas";
    p.option(u"AffRepas"_qs, 1);
    EXPECT_EQ(type(lavande, "2025-03-10"), 0);
    EXPECT_EQ(type(lavande, "2025-03-11"), 3);
    EXPECT_EQ(type(olivier, "2025-03-11"), 3);
    EXPECT_EQ(type(lavande, "2025-03-12"), 3);
    EXPECT_EQ(type(olivier, "2025-03-12"), 0) << "another reservation's meal does not mark a free day";

    // Meals per day add up across reservations and across repeated entries: 2 + 3 = 5 on the 11th,
    // and 1 + 1 = 2 on the 12th.
    const auto repas = p.planning.NbRepasParJour(debut);
    EXPECT_EQ(repas[0], 0);
    EXPECT_EQ(repas[1], 5);
    EXPECT_EQ(repas[2], 2);
    EXPECT_EQ(repas[44], 0);
}

TEST(FenetrePlanning, PrestationEnCouleurDePlusPetitNumOrdre)
{
    Pension p;
    const int h = p.hebergement(u"Lavande"_qs, 1);
    const int c = p.contact(u"Durand"_qs, u"Jean"_qs);
    const int velo = p.service(u"Vélo"_qs, 5, true, 0x00AA00);
    const int chien = p.service(u"Chien"_qs, 2, true, 0x0000BB);
    const int linge = p.service(u"Linge"_qs, 1, false, 0xCC0000);
    const int r
        = p.reservation({.contact = c, .debut = jour("2025-03-10"), .fin = jour("2025-03-11"), .hebergements = {h}});
    // The colour shown is that of Chien, the flagged service with the lowest order; Linge has a
    // lower order but is not flagged.
    p.prestationDuSejour(r, velo);
    p.prestationDuSejour(r, chien);
    p.prestationDuSejour(r, linge);
    TMoisPlan jours;
    p.planning.ChargerPlanningChambre(h, jour("2025-03-09"), jours);
    // The window starts on the 9th, so indexes 1 and 2 are the stay and the days either side of it
    // have no colour.
    EXPECT_EQ(jours[0].CouleurPrest, -1);
    EXPECT_EQ(jours[1].CouleurPrest, 0x0000BB);
    EXPECT_EQ(jours[2].CouleurPrest, 0x0000BB);
    EXPECT_EQ(jours[3].CouleurPrest, -1);
}

// ---------------------------------------------------------------- remarks

TEST(Remarques, LectureEnregistrementEtTexteTropLong)
{
    Pension p;
    const QDate d = jour("2025-03-12");
    EXPECT_EQ(p.planning.LireRemarque(d), QString());
    p.planning.EnregistrerRemarque(d, u"Livraison de bois"_qs);
    // A second save replaces the day's text and keeps a single row.
    p.planning.EnregistrerRemarque(d, u"Marché de Noël"_qs);
    EXPECT_EQ(p.planning.LireRemarque(d), u"Marché de Noël"_qs);
    EXPECT_EQ(p.valeur("SELECT COUNT(*) FROM Remarques").toInt(), 1);

    // A 251-character text throws and keeps the previous remark.
    EXPECT_THROW(p.planning.EnregistrerRemarque(d, QString(251, QLatin1Char('x'))), Erreur);
    EXPECT_EQ(p.planning.LireRemarque(d), u"Marché de Noël"_qs);

    // An empty text is stored as an empty row, not deleted.
    p.planning.EnregistrerRemarque(d, QString());
    EXPECT_EQ(p.lignes("SELECT Jour, Remarque FROM Remarques"), (QList<QVariantList>{{u"2025-03-12"_qs, u""_qs}}));

    p.planning.EnregistrerRemarque(jour("2025-03-01"), u"Hors fenêtre"_qs);
    p.planning.EnregistrerRemarque(jour("2025-03-14"), u"Anniversaire"_qs);
    // Remarks are indexed from the given day: the 14th lands at 4, and the 1st, before the start,
    // does not appear.
    const auto remarques = p.planning.LireRemarques(jour("2025-03-10"));
    EXPECT_EQ(remarques[4], u"Anniversaire"_qs);
    EXPECT_EQ(remarques[0], QString());
}
