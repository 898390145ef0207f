/*
 * Tests of LotSejours, which writes a batch of unpriced stays into one room inside an open
 * Transaction. A lot is built on the Reservations service and a room id. Creer, Deplacer, Reduire,
 * ChangerRemarque and Supprimer change stays, and Occupant tells which reservation holds a night
 * in the lot's current view. In these tests Envoyer is called last, before the transaction is
 * validated. The tests read Reservation, Planning and ExonerationTaxe back with SQL, compare
 * refusals with the wording of the availability rules, and check that a copy read before the lot
 * changed a reservation can no longer be saved.
 */
#include "GiteTest.h"

#include "base/Erreur.h"
#include "reservations/Reservations.h"

#include <functional>

using namespace velorin;
using namespace velorin::test;

namespace {

class LotSejoursTest : public GiteTest {
protected:
    // Sets up two rooms, one guest and a contact of kind 3 kept as plateforme, whose ids the tests
    // reuse.
    LotSejoursTest()
    {
        bleue = chambre("Chambre bleue");
        verte = chambre("Chambre verte");
        dupont = hote("Dupont", "Jean");
        plateforme = contact(3, "Airbnb");
    }

    Reservations& reservations() { return velorin.reservations(); }

    // Builds an unpriced stay with the remark Reserved. TaxePlateforme is set for every state but
    // Fermee, which is why the closing row below stores 0.
    static SejourSansPrix sejour(const QDate& deb, const QDate& fin, int idContact, int etat = EtatReservation::Reserve)
    {
        SejourSansPrix s;
        s.DateDeb = deb;
        s.DateFin = fin;
        s.IdContact = idContact;
        s.Etat = etat;
        s.Remarque = "Reserved";
        s.TaxePlateforme = etat != EtatReservation::Fermee;
        return s;
    }
    // A stay of the editor's kind, at 100 a night.
    int enregistrer(int idPrest, const QDate& deb, const QDate& fin, int idContact, int etat)
    {
        TReservation r;
        r.IdContact = idContact;
        r.DateDeb = deb;
        r.DateFin = fin;
        r.Etat = etat;
        r.hebergements.append({idPrest, -1, {90.91, 0, 9.09, 0, 100, 0, 0}, 100});
        // The dialog texts travel with the failure, so a refused save shows its reason.
        EXPECT_TRUE(reservations().EnregistrerReservation(r)) << env.dialogues.textes().join("\n").toStdString();
        return r.Identifiant;
    }
    // The message of what the lot threw.
    QString erreur(const std::function<void()>& f)
    {
        try {
            f();
        } catch (const Erreur& e) {
            return e.texte();
        }
        return {};
    }

    int bleue = 0;
    int verte = 0;
    int dupont = 0;
    int plateforme = 0;
};

} // namespace

TEST_F(LotSejoursTest, CreerEcritLaReservationSansPrixEtSesNuits)
{
    int booking = 0;
    int fermeture = 0;
    {
        Transaction transaction(base());
        LotSejours lot(reservations(), bleue);
        lot.Prevoir(2);
        // Creer returns the new reservation's Identifiant at once, and Occupant already sees its
        // nights before Envoyer.
        booking = lot.Creer(sejour(juillet(1), juillet(3), plateforme));
        // A one-night closing, with first and last day equal, so it gets one Planning row; with
        // contact -1 and state Fermee it is accepted.
        fermeture = lot.Creer(sejour(juillet(4), juillet(4), -1, EtatReservation::Fermee));
        EXPECT_EQ(lot.Occupant(juillet(3)), booking);
        EXPECT_EQ(lot.Occupant(juillet(4)), fermeture);
        EXPECT_EQ(lot.Occupant(juillet(5)), -1);
        lot.Envoyer();
        transaction.valider();
    }
    // The booking stores Etat 3 and Taux1 10, and the closing stores Etat 0 and Taux1 0. Both have
    // PrixTotal 0, IdReg 0 and NumModif 0.
    EXPECT_EQ(lignes("SELECT Identifiant, IdContact, DateDeb, DateFin, Etat, PrixTotal, Taux1, Remarque, "
                     "TaxePlateforme, IdReg, NumModif, DateSaisie FROM Reservation ORDER BY Identifiant"),
        (QList<QVariantList>{
            {booking, plateforme, "2026-07-01", "2026-07-03", 3, 0.0, 10.0, "Reserved", 1, 0, 0, "2026-07-01"},
            {fermeture, -1, "2026-07-04", "2026-07-04", 0, 0.0, 0.0, "Reserved", 0, 0, 0, "2026-07-01"}}));
    // There is one Planning row per night, first to last inclusive, each with IdTarif -1 and
    // PrixUnit 0.
    EXPECT_EQ(lignes("SELECT Jour, IdReservation, Etat, IdTarif, PrixUnit FROM Planning ORDER BY Jour"),
        (QList<QVariantList>{{"2026-07-01", booking, 3, -1, 0.0}, {"2026-07-02", booking, 3, -1, 0.0},
            {"2026-07-03", booking, 3, -1, 0.0}, {"2026-07-04", fermeture, 0, -1, 0.0}}));
    // The editor opens it as any other.
    const TReservation lue = reservations().ChargerReservation(booking);
    EXPECT_EQ(lue.Etat, EtatReservation::Reserve);
    EXPECT_EQ(lue.hebergements.size(), 1);
}

// Only a free night is given; a held one is refused in the availability rules' words, whatever
// the state asked, and the lot writes nothing of that stay.
TEST_F(LotSejoursTest, UneNuitTenueEstRefuseeAvecLesMotsDesRegles)
{
    // A guest's reservation holds night 2 and a closing holds night 3; the closing is reservation
    // n° 2 in the messages below.
    enregistrer(bleue, juillet(2), juillet(2), dupont, EtatReservation::Reserve);
    enregistrer(bleue, juillet(3), juillet(3), -1, EtatReservation::Fermee);
    const struct {
        const char* nom;
        SejourSansPrix sejour;
        QString message;
    } cas[] = {
        {"réservation sur les nuits d'un hôte", sejour(juillet(1), juillet(2), plateforme),
            "L'hébergement Chambre bleue est déjà pré-réservé ou réservé par un autre hôte le 02/07/2026"},
        {"réservation sur une fermeture", sejour(juillet(3), juillet(4), plateforme),
            "L'hébergement Chambre bleue est fermé le 03/07/2026"},
        {"fermeture sur les nuits d'un hôte", sejour(juillet(2), juillet(2), -1, EtatReservation::Fermee),
            "L'hébergement Chambre bleue est pré-réservé ou réservé le 02/07/2026"},
        {"fermeture sur une fermeture", sejour(juillet(3), juillet(3), -1, EtatReservation::Fermee),
            "L'hébergement Chambre bleue est déjà pris par la réservation n° 2 le 03/07/2026"},
        {"fin avant le début", sejour(juillet(9), juillet(8), plateforme),
            "la réservation ne peut pas être enregistrée pour les raisons suivantes : \n"
            "- la date de début doit être antérieure à la date de fin"},
        {"réservation sans hôte", sejour(juillet(9), juillet(9), -1),
            "la réservation ne peut pas être enregistrée pour les raisons suivantes : \n"
            "- vous devez renseigner le nom ou le prénom de l'hôte."},
        {"libre", sejour(juillet(9), juillet(9), plateforme, EtatReservation::Libre),
            "la réservation ne peut pas être enregistrée pour les raisons suivantes : \n"
            "- une réservation doit être fermée, en option ou réservée pour être enregistrée."},
        {"hôte inconnu", sejour(juillet(9), juillet(9), 99), "l'hôte de la réservation n'existe plus."},
    };
    // Snapshot of the stay tables. Each case runs in its own transaction, never validated, and
    // must leave them exactly as they were, even after Envoyer.
    const QStringList avant = instantane(tablesSejour());
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        Transaction transaction(base());
        LotSejours lot(reservations(), bleue);
        // Each refused Creer throws Erreur with the given text. The wording depends on what holds
        // the night and on whether a reservation or a closing was asked for; dates, state and
        // contact are checked as well.
        EXPECT_EQ(erreur([&] { lot.Creer(c.sejour); }), c.message);
        lot.Envoyer();
        EXPECT_EQ(instantane(tablesSejour()), avant);
    }
}

TEST_F(LotSejoursTest, UnLotSEcritSousLeVerrouSurUnHebergementQuiExiste)
{
    // Outside any Transaction, the constructor itself throws.
    EXPECT_EQ(erreur([&] { LotSejours lot(reservations(), bleue); }),
        "les séjours d'un lot s'écrivent dans une transaction.");
    Transaction transaction(base());
    // Inside one, an unknown room id is refused when the lot is built.
    EXPECT_EQ(erreur([&] { LotSejours lot(reservations(), 77); }), "l'hébergement n° 77 n'existe plus.");
}

// Moves, trims, remarks and deletions: each night given back is free for the next stay, and an
// editor holding a reservation the lot changed is refused its save.
TEST_F(LotSejoursTest, DeplacerReduireChangerEtSupprimer)
{
    int a = 0;
    int b = 0;
    {
        Transaction transaction(base());
        LotSejours lot(reservations(), bleue);
        a = lot.Creer(sejour(juillet(1), juillet(4), plateforme));
        b = lot.Creer(sejour(juillet(6), juillet(7), plateforme));
        lot.Envoyer();
        transaction.valider();
    }
    TReservation ouverte = reservations().ChargerReservation(a);
    // A tax-exemption row for b, so the deletion below can be seen to remove it too.
    sql("INSERT INTO ExonerationTaxe (IdReserv) VALUES (?)", {b});
    {
        Transaction transaction(base());
        LotSejours lot(reservations(), bleue);
        // a gives up its last two nights, b moves into them and a's first one stays held.
        lot.Reduire(a, juillet(1), juillet(2));
        EXPECT_EQ(lot.Occupant(juillet(3)), -1);
        // b leaves nights 6 and 7 for nights 3 to 5, into the nights just freed.
        lot.Deplacer(b, sejour(juillet(3), juillet(5), plateforme));
        // Refused before anything moves: b keeps its nights.
        EXPECT_EQ(erreur([&] { lot.Deplacer(b, sejour(juillet(2), juillet(3), plateforme)); }),
            "L'hébergement Chambre bleue est déjà pré-réservé ou réservé par un autre hôte le 02/07/2026");
        // The refused move changed nothing: night 5 is still b's.
        EXPECT_EQ(lot.Occupant(juillet(5)), b);
        lot.Deplacer(a, sejour(juillet(1), juillet(2), plateforme));
        lot.ChangerRemarque(a, "Reserved - 2 voyageurs");
        // An unknown reservation id is refused with its own message.
        EXPECT_EQ(erreur([&] { lot.Deplacer(50, sejour(juillet(20), juillet(21), plateforme)); }),
            "la réservation n° 50 n'existe plus.");
        lot.Envoyer();
        transaction.valider();
    }
    // Planning holds exactly a's two nights and b's three, with nothing left of b's old nights 6
    // and 7.
    EXPECT_EQ(lignes("SELECT Jour, IdReservation FROM Planning ORDER BY Jour"),
        (QList<QVariantList>{
            {"2026-07-01", a}, {"2026-07-02", a}, {"2026-07-03", b}, {"2026-07-04", b}, {"2026-07-05", b}}));
    EXPECT_EQ(lignes("SELECT Identifiant, DateDeb, DateFin, Remarque FROM Reservation ORDER BY Identifiant"),
        (QList<QVariantList>{
            {a, "2026-07-01", "2026-07-02", "Reserved - 2 voyageurs"}, {b, "2026-07-03", "2026-07-05", "Reserved"}}));
    ouverte.Remarque = "Vue du poste d'à côté";
    // ouverte was read before the lot changed a, so saving it is refused with the
    // other-workstation message.
    EXPECT_FALSE(reservations().EnregistrerReservation(ouverte)) << "changed by the lot since it was read";
    EXPECT_TRUE(env.dialogues.contient("modifiée sur un autre poste"));

    {
        Transaction transaction(base());
        LotSejours lot(reservations(), bleue);
        // Supprimer frees b's nights in the lot at once; after validation, b's Reservation,
        // Planning and ExonerationTaxe rows are all gone.
        lot.Supprimer(b);
        EXPECT_EQ(lot.Occupant(juillet(4)), -1);
        lot.Envoyer();
        transaction.valider();
    }
    EXPECT_EQ(valeur("SELECT COUNT(*) FROM Reservation WHERE Identifiant = ?", {b}), 0);
    EXPECT_EQ(valeur("SELECT COUNT(*) FROM Planning WHERE IdReservation = ?", {b}), 0);
    EXPECT_EQ(valeur("SELECT COUNT(*) FROM ExonerationTaxe WHERE IdReserv = ?", {b}), 0);
}
