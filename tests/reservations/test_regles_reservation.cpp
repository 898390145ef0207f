/*
 * Exercises the reservation rules in two settings. First, Reservations::Verifier runs on records
 * held in memory: each case applies one change to a valid stay and gives the exact list of reasons
 * expected. Second, the same rules run where reservations are written, through a GiteTest fixture
 * backed by a database. In the write tests, a refused save must leave a snapshot of the stay
 * tables unchanged, and its message is read from the dialogue texts the environment captures. The
 * write fixture's constructor creates two rooms and two guests, which every test in it shares.
 */
#include "GiteTest.h"

#include "reservations/Reservations.h"

#include <functional>

using namespace velorin;
using namespace velorin::test;

namespace {

// Gives a July day in the year the tests use, so that cases can name a night by its day number
// alone.
QDate juillet(int jour)
{
    return QDate(2026, 7, jour);
}

// Dupont's stay in the blue room, nights of 10 to 12 July, 300 in all, 90 paid, 60 of deposit,
// a dinner on the 11th: nothing to say.
TReservation sejourValide()
{
    TReservation r;
    r.IdContact = 1;
    r.Nom = "Dupont";
    r.DateDeb = juillet(10);
    r.DateFin = juillet(12);
    r.Etat = EtatReservation::Reserve;
    // One accommodation line at 100 a night with its fixed split. montants holds the totals for
    // the three nights, 10 to 12 inclusive, so 300 is the price the paid-amount and deposit rules
    // compare against.
    r.hebergements.append({1, -1, {90.91, 0, 9.09, 0, 100, 0, 0}, 100});
    r.montants = {272.73, 0, 27.27, 0, 300, 0, 300};
    // 90 paid and 60 of deposit are both below 300, so neither money rule fires on the unchanged
    // stay.
    r.DejaPaye = 90;
    r.Acompte = 60;
    // The dinner falls inside the stay, so the meal cases only have to move its day to trigger or
    // avoid the out-of-stay reason.
    r.repas.append({juillet(11), 2, 2, 25, 50});
    return r;
}

// One row of the table: a label for SCOPED_TRACE, a change applied to a valid stay, and the
// reasons Verifier must return; an empty list means the stay is accepted.
struct CasRegle {
    const char* nom;
    std::function<void(TReservation&)> changer;
    QStringList raisons;
};

// Text of the out-of-stay meal reason; %1 takes the meal's day in the dd/MM/yyyy form that
// Verifier writes.
const QString repasHors = "- Le repas saisi le %1 ne correspond pas aux dates du séjour.";

} // namespace

// ---------------------------------------------------------------------------------------------
// The rules, alone

TEST(VerifierReservation, ChaqueRegleDonneSaRaison)
{
    // The cases sit on both sides of each rule's edge. A meal on the arrival day or the departure
    // day is accepted, and the day before or after is refused. A paid amount or deposit equal to
    // the 300 total is accepted, and one cent more is refused.
    const QList<CasRegle> cas{
        {"séjour valide", [](TReservation&) {}, {}},
        {"une seule nuit, le repas ce jour-là",
            [](TReservation& r) {
                // Equal dates make a one-night stay, which is valid; the meal is moved onto that
                // single day so it stays inside.
                r.DateFin = r.DateDeb;
                r.repas.first().Jour = r.DateDeb;
            },
            {}},
        {"repas le premier et le dernier jour",
            [](TReservation& r) {
                // Meals on both end days show that the range is inclusive at each end.
                r.repas.append({juillet(10), 2, 2, 25, 50});
                r.repas.append({juillet(12), 2, 2, 25, 50});
            },
            {}},
        {"sans dernière nuit", [](TReservation& r) { r.DateFin = {}; },
            {"- les deux dates de début et de fin doivent être renseignées"}},
        {"sans première nuit", [](TReservation& r) { r.DateDeb = {}; },
            {"- les deux dates de début et de fin doivent être renseignées"}},
        {"fin avant le début",
            [](TReservation& r) {
                // The meal is cleared so the date reason comes alone; the test below shows that
                // meals are still checked against reversed dates.
                r.DateFin = juillet(9);
                r.repas.clear();
            },
            {"- la date de début doit être antérieure à la date de fin"}},
        {"réservé sans hôte",
            [](TReservation& r) {
                r.IdContact = -1;
                // A name made only of a space, with no contact id, still counts as no guest.
                r.Nom = " ";
            },
            {"- vous devez renseigner le nom ou le prénom de l'hôte."}},
        {"option sans hôte",
            [](TReservation& r) {
                r.IdContact = -1;
                r.Nom.clear();
                // An option needs a guest just as a firm reservation does.
                r.Etat = EtatReservation::Option;
            },
            {"- vous devez renseigner le nom ou le prénom de l'hôte."}},
        {"hôte seulement nommé (à créer)",
            [](TReservation& r) {
                r.IdContact = -1;
                r.Nom.clear();
                // A first name alone, with no contact id, is enough: the guest is still to be
                // created, so no reason is given.
                r.Prenom = "Marc";
            },
            {}},
        {"fermeture sans hôte",
            [](TReservation& r) {
                r.IdContact = -1;
                r.Nom.clear();
                // A closure needs no guest at all.
                r.Etat = EtatReservation::Fermee;
            },
            {}},
        {"sans hébergement", [](TReservation& r) { r.hebergements.clear(); },
            {"- Vous devez sélectionner au moins un hébergement"}},
        {"sans état", [](TReservation& r) { r.Etat = -1; }, {"- Vous devez sélectionner un type de réservation"}},
        {"état inconnu", [](TReservation& r) { r.Etat = 7; }, {"- Vous devez sélectionner un type de réservation"}},
        {"repas la veille de l'arrivée", [](TReservation& r) { r.repas.first().Jour = juillet(9); },
            {repasHors.arg("09/07/2026")}},
        {"repas le jour du départ", [](TReservation& r) { r.repas.first().Jour = juillet(13); },
            {repasHors.arg("13/07/2026")}},
        {"déjà payé : le prix total", [](TReservation& r) { r.DejaPaye = 300; }, {}},
        {"déjà payé : un demi-centime de trop, arrondi", [](TReservation& r) { r.DejaPaye = 300.004; }, {}},
        {"déjà payé : un centime de trop", [](TReservation& r) { r.DejaPaye = 300.01; },
            {"- Le montant déjà payé ne peut pas être supérieur au prix total."}},
        {"arrhes : le prix total", [](TReservation& r) { r.Acompte = 300; }, {}},
        {"arrhes : un centime de trop", [](TReservation& r) { r.Acompte = 300.01; },
            {"- Le montant des arrhes ne peut pas être supérieur au prix total."}},
    };
    // Each case starts again from sejourValide, so no change leaks into the next case;
    // SCOPED_TRACE adds the label to any failure.
    for (const CasRegle& c : cas) {
        SCOPED_TRACE(c.nom);
        TReservation r = sejourValide();
        c.changer(r);
        // The whole list is compared, so an extra reason or a wrong order fails too. The money
        // cases show the comparison is made to the cent: 300.004 paid passes, 300.01 does not.
        EXPECT_EQ(Reservations::Verifier(r), c.raisons);
    }
}

// Every broken rule is reported in one call, in a fixed order: dates, guest, accommodation, meals
// in list order, then paid amount and deposit.
TEST(VerifierReservation, ToutesLesRaisonsEnsembleDansLOrdreDeLEditeur)
{
    TReservation r = sejourValide();
    // The stay now starts on the 14th and still ends on the 12th, so the dates are reversed. The
    // existing meal on the 11th and the meal added on the 13th both fall outside the stay.
    r.DateDeb = juillet(14);
    r.IdContact = -1;
    r.Nom.clear();
    r.hebergements.clear();
    r.repas.append({juillet(13), 2, 2, 25, 50});
    // Lowering the total to 50 puts both the 90 paid and the 60 deposit above it, so the two money
    // reasons close the list.
    r.montants.Total = 50;
    EXPECT_EQ(Reservations::Verifier(r),
        (QStringList{"- la date de début doit être antérieure à la date de fin",
            "- vous devez renseigner le nom ou le prénom de l'hôte.",
            "- Vous devez sélectionner au moins un hébergement", repasHors.arg("11/07/2026"),
            repasHors.arg("13/07/2026"), "- Le montant déjà payé ne peut pas être supérieur au prix total.",
            "- Le montant des arrhes ne peut pas être supérieur au prix total."}));
}

// ---------------------------------------------------------------------------------------------
// The rules where reservations are written

namespace {

// Fixture for the write path. Each test gets two rooms and two guests, and the helpers below build
// and save stays on them.
class ReglesEcritureTest : public GiteTest {
protected:
    ReglesEcritureTest()
    {
        bleue = chambre("Chambre bleue");
        verte = chambre("Chambre verte");
        dupont = hote("Dupont", "Jean");
        martin = hote("Martin", "Paul");
    }

    Reservations& reservations() { return velorin.reservations(); }

    // Dupont's stay on the room, at 100 a night.
    TReservation sejour(
        int idPrest, const QDate& deb, const QDate& fin, int idContact = -2, int etat = EtatReservation::Reserve)
    {
        TReservation r;
        // -2 means no guest was given, which leaves -1 free to be passed for a stay with no guest,
        // as the closures use.
        r.IdContact = idContact == -2 ? dupont : idContact;
        r.DateDeb = deb;
        r.DateFin = fin;
        r.Etat = etat;
        r.hebergements.append({idPrest, -1, {90.91, 0, 9.09, 0, 100, 0, 0}, 100});
        // Nights count both ends: 5 to 5 is one night and 1 to 3 is three. Totals are therefore
        // 100 per night, for example 300 for three nights.
        const int nuits = static_cast<int>(deb.daysTo(fin)) + 1;
        r.montants = {90.91 * nuits, 0, 9.09 * nuits, 0, 100.0 * nuits, 0, 100.0 * nuits};
        return r;
    }
    int enregistrer(TReservation r)
    {
        // On a refused save, the captured dialogues are streamed into the failure message.
        // Identifiant is read back from the record, because the save fills it in on the record it
        // is given.
        EXPECT_TRUE(reservations().EnregistrerReservation(r)) << env.dialogues.textes().join("\n").toStdString();
        return r.Identifiant;
    }

    // Start of the dialogue text for a save refused by the rules; the reasons follow it.
    const QString refus = "Erreur lors de l'enregistrement d'une réservation : la réservation ne peut pas être "
                          "enregistrée pour les raisons suivantes : \n";
    int bleue = 0;
    int verte = 0;
    int dupont = 0;
    int martin = 0;
};

} // namespace

// The save checks the rules again on what it stores, under its write lock: the paid amount is
// the ledger's, and what the reservation names must still exist.
TEST_F(ReglesEcritureTest, LEnregistrementRefuseCeQueLesReglesRefusent)
{
    // The stay from the 1st to the 3rd costs 300, and a DepRec receipt of 250 is then recorded
    // against its id.
    const int id = enregistrer(sejour(bleue, juillet(1), juillet(3)));
    sql("INSERT INTO DepRec (Identifiant, TypeEcr, IdRef, Montant, DateEcr) VALUES (1, 1, ?, 250, '2026-06-01')", {id});
    // This guest is deleted right after being created, so its id names nothing. Prestation 40 has
    // TypePrest 1, which the save refuses as an accommodation.
    const int supprime = hote("Petit", "Luc");
    sql("DELETE FROM Contact WHERE Identifiant = ?", {supprime});
    sql("INSERT INTO Prestation (Identifiant, TypePrest, Nom) VALUES (40, 1, 'Vélo')");

    const struct {
        const char* nom;
        std::function<TReservation()> reservation;
        QString message;
    } cas[] = {
        {"fin avant le début", [&] { return sejour(verte, juillet(5), juillet(4)); },
            refus + "- la date de début doit être antérieure à la date de fin"},
        {"sans dernière nuit", [&] { return sejour(verte, juillet(5), QDate()); },
            refus + "- les deux dates de début et de fin doivent être renseignées"},
        {"déjà payé selon les encaissements, plus que le nouveau prix",
            [&] {
                TReservation r = reservations().ChargerReservation(id);
                // The price is lowered to 200, below the 250 the receipts hold; zeroing DejaPaye
                // shows that the save still sees those 250.
                r.montants.Total = 200;
                r.DejaPaye = 0; // the record's word does not count
                return r;
            },
            refus + "- Le montant déjà payé ne peut pas être supérieur au prix total."},
        {"arrhes plus grandes que le prix",
            [&] {
                // A one-night stay costs 100, so a deposit of 150 exceeds it.
                TReservation r = sejour(verte, juillet(5), juillet(5));
                r.Acompte = 150;
                return r;
            },
            refus + "- Le montant des arrhes ne peut pas être supérieur au prix total."},
        {"repas hors du séjour",
            [&] {
                TReservation r = sejour(verte, juillet(5), juillet(6));
                r.repas.append({juillet(8), 9, 2, 20, 40});
                return r;
            },
            refus + "- Le repas saisi le 08/07/2026 ne correspond pas aux dates du séjour."},
        {"hébergement supprimé entre-temps", [&] { return sejour(77, juillet(5), juillet(6)); },
            "Erreur lors de l'enregistrement d'une réservation : l'hébergement n° 77 n'existe plus."},
        {"un service au lieu d'un hébergement", [&] { return sejour(40, juillet(5), juillet(6)); },
            "Erreur lors de l'enregistrement d'une réservation : l'hébergement n° 40 n'existe plus."},
        {"hôte supprimé entre-temps", [&] { return sejour(verte, juillet(5), juillet(6), supprime); },
            "Erreur lors de l'enregistrement d'une réservation : l'hôte de la réservation n'existe plus."},
    };
    // The snapshot is taken once: every refused case must leave the stay tables exactly as they
    // were and keep the record's Identifiant.
    const QStringList avant = instantane(tablesSejour());
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        // Cleared so that each case sees only its own message.
        env.dialogues.vider();
        TReservation r = c.reservation();
        const TReservation copie = r;
        EXPECT_FALSE(reservations().EnregistrerReservation(r));
        EXPECT_EQ(env.dialogues.textes(), QStringList{c.message});
        EXPECT_EQ(instantane(tablesSejour()), avant);
        EXPECT_EQ(r.Identifiant, copie.Identifiant);
    }

    // The paid amount within the new price: saved.
    env.dialogues.vider();
    TReservation r = reservations().ChargerReservation(id);
    // A price of 250, equal to the receipts, is accepted, and the DejaPaye stored is the 250 from
    // the receipts.
    r.montants.Total = 250;
    ASSERT_TRUE(reservations().EnregistrerReservation(r)) << env.dialogues.textes().join("\n").toStdString();
    EXPECT_EQ(valeur("SELECT DejaPaye FROM Reservation WHERE Identifiant = ?", {id}), 250.0);
}

// An operation that creates a reservation among its own writes hears every reason at once,
// the nights' among them, and nothing is written until there is none.
TEST_F(ReglesEcritureTest, CreerDansUneTransactionDonneToutesLesRaisons)
{
    // Martin holds the blue room on the 2nd and 3rd, and the green room is closed on the 1st. A
    // stay from the 1st to the 3rd on both rooms therefore collides on three nights.
    enregistrer(sejour(bleue, juillet(2), juillet(3), martin));
    enregistrer(sejour(verte, juillet(1), juillet(1), -1, EtatReservation::Fermee));
    const QStringList avant = instantane(tablesSejour());

    TReservation r = sejour(bleue, juillet(1), juillet(3));
    r.hebergements.append({verte, -1, {90.91, 0, 9.09, 0, 100, 0, 0}, 100});
    r.Acompte = 1000;
    {
        // All three attempts run inside one transaction that the test owns; CreerDansTransaction
        // returns its reasons instead of showing them.
        Transaction transaction(base());
        // While the deposit rule fails, only that reason is returned; the taken nights are not
        // reported yet.
        EXPECT_EQ(reservations().CreerDansTransaction(r),
            QStringList{"- Le montant des arrhes ne peut pas être supérieur au prix total."});
        // With the deposit fixed, every taken night comes back at once, one reason per room and
        // night.
        r.Acompte = 0;
        EXPECT_EQ(reservations().CreerDansTransaction(r),
            (QStringList{"L'hébergement Chambre bleue est déjà pré-réservé ou réservé par un autre hôte le 02/07/2026",
                "L'hébergement Chambre bleue est déjà pré-réservé ou réservé par un autre hôte le 03/07/2026",
                "L'hébergement Chambre verte est fermé le 01/07/2026"}));
        // A refused creation keeps Identifiant at -1 and writes nothing, even inside the open
        // transaction.
        EXPECT_EQ(r.Identifiant, -1);
        EXPECT_EQ(instantane(tablesSejour()), avant);

        // Moved to the 10th and 11th, the stay is free on both rooms. Two rooms times two nights
        // gives the four Planning rows checked below.
        r.DateDeb = juillet(10);
        r.DateFin = juillet(11);
        EXPECT_EQ(reservations().CreerDansTransaction(r), QStringList{});
        transaction.valider();
    }
    EXPECT_GT(r.Identifiant, 0);
    EXPECT_EQ(valeur("SELECT COUNT(*) FROM Planning WHERE IdReservation = ?", {r.Identifiant}), 4);
    // Creating this way raises no dialogue and asks no question; the caller receives the reasons
    // instead.
    EXPECT_TRUE(env.dialogues.textes().isEmpty()) << env.dialogues.textes().join("\n").toStdString();
    EXPECT_TRUE(env.dialogues.questions().isEmpty());
}

// An accommodation leaves the catalogue with its closures: no closure stays without a night.
TEST_F(ReglesEcritureTest, UnHebergementSupprimeEmporteSesFermetures)
{
    // One closure has the blue room alone; the other, on the 5th, covers both rooms.
    const int seule = enregistrer(sejour(bleue, juillet(1), juillet(2), -1, EtatReservation::Fermee));
    TReservation deux = sejour(bleue, juillet(5), juillet(5), -1, EtatReservation::Fermee);
    deux.hebergements.append({verte, -1, {0, 0, 0, 0, 0, 0, 0}, 0});
    const int partagee = enregistrer(deux);

    // Deleting the blue room removes the closure that had only that room. From the shared closure
    // it removes only the blue night, and the green night remains.
    ASSERT_TRUE(velorin.catalogue().SupprimerPrestation(bleue)) << env.dialogues.textes().join("\n").toStdString();
    EXPECT_EQ(valeur("SELECT COUNT(*) FROM Reservation WHERE Identifiant = ?", {seule}), 0);
    EXPECT_EQ(lignes("SELECT IdPrest, Jour FROM Planning WHERE IdReservation = ?", {partagee}),
        (QList<QVariantList>{{verte, "2026-07-05"}}));
    EXPECT_EQ(valeur("SELECT COUNT(*) FROM Planning WHERE IdPrest = ?", {bleue}), 0);
}
