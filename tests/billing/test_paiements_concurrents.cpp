/*
 * Runs two child processes on one data folder: one records forty receipts of 10 against a
 * reservation while the other saves that same reservation forty times from a single load. The
 * parent creates the reservation, starts both through lancerPostes and checks that the
 * reservation's paid amount still equals the sum of its ledger lines afterwards.
 */
#include "FacturationTest.h"

#include "billing/Recettes.h"
#include "reservations/Reservations.h"
#include "support/PostesConcurrents.h"

using namespace velorin;
using namespace velorin::test;

// One workstation takes payments for a reservation while another saves that reservation again
// and again from what its editor read: the paid amount stays the ledger's sum.

namespace {
const char* const variableDossier = "VELORIN_TEST_DOSSIER_PAIEMENTS";
const char* const variableReservation = "VELORIN_TEST_RESERVATION_PAYEE";
const char* const variablePaiements = "VELORIN_TEST_POSTE_PAIEMENTS";
constexpr int operationsParPoste = 40;
} // namespace

// One workstation: takes forty payments of 10, or saves the reservation forty times from what it
// read once, as its editor would. Runs only as a child process of the test below.
TEST(PaiementsConcurrents, Poste)
{
    const QString dossier = qEnvironmentVariable(variableDossier);
    if (dossier.isEmpty()) GTEST_SKIP() << "started by UnPaiementPendantLEnregistrementDeLaReservation";
    const int reservation = qEnvironmentVariableIntValue(variableReservation);
    EnvironnementTest env(false);
    DMCommun commun(env.services(), env.programme());
    commun.setDossierDonnees(dossier);
    DMVelorin velorin(commun);
    // Only the child whose environment has variablePaiements takes payments; the other runs the
    // editor loop below.
    if (qEnvironmentVariableIsSet(variablePaiements)) {
        for (int i = 0; i < operationsParPoste; ++i) {
            TEcriture e = velorin.recettes().CreerEcriture(TypeEcriture::Recette);
            e.IdRef = reservation;
            e.DateEcr = QDate(2026, 7, 1);
            e.Montant = 10;
            e.ModePaie = 1;
            ASSERT_TRUE(velorin.recettes().EnregistrerEcriture(e)) << env.dialogues.textes().join("\n").toStdString();
        }
        return;
    }
    // Loaded once, so every later save is built from a copy that does not see the payments made
    // meanwhile.
    TReservation r = velorin.reservations().ChargerReservation(reservation);
    ASSERT_EQ(r.Identifiant, reservation);
    for (int i = 0; i < operationsParPoste; ++i) {
        // NbPers cycles 1, 2, 3, 4 so consecutive saves differ.
        r.NbPers = 1 + i % 4;
        ASSERT_TRUE(velorin.reservations().EnregistrerReservation(r))
            << env.dialogues.textes().join("\n").toStdString();
    }
}

TEST_F(FacturationTest, UnPaiementPendantLEnregistrementDeLaReservation)
{
    velorin.creerModesPaiement();
    sql("INSERT INTO Prestation (Identifiant, TypePrest, Nom) VALUES (1, 0, 'Chambre bleue')");
    TReservation r;
    r.IdContact = hote("Dupont", "Jean");
    r.DateDeb = juillet(20);
    r.DateFin = juillet(23);
    r.Etat = EtatReservation::Reserve;
    r.hebergements.append({1, -1, {909.09, 0, 90.91, 0, 1000, 0, 0}, 1000});
    r.montants = {3636.36, 0, 363.64, 0, 4000, 0, 4000};
    ASSERT_TRUE(velorin.reservations().EnregistrerReservation(r));

    QList<QProcessEnvironment> postes;
    for (int i = 0; i < 2; ++i) {
        QProcessEnvironment environnement;
        environnement.insert(variableDossier, env.donnees());
        environnement.insert(variableReservation, QString::number(r.Identifiant));
        postes.append(environnement);
    }
    // Marks only the first environment, making that child the payer.
    postes.first().insert(variablePaiements, QStringLiteral("1"));
    lancerPostes("PaiementsConcurrents.Poste", postes);

    // 40 payments of 10 give 400, expected both in the ledger and in DejaPaye; NumModif must equal
    // the forty accepted saves.
    EXPECT_EQ(valeur("SELECT SUM(Montant) FROM DepRec WHERE IdRef = ?", {r.Identifiant}).toDouble(),
        10.0 * operationsParPoste);
    EXPECT_EQ(valeur("SELECT DejaPaye FROM Reservation WHERE Identifiant = ?", {r.Identifiant}).toDouble(),
        10.0 * operationsParPoste);
    EXPECT_EQ(
        valeur("SELECT NumModif FROM Reservation WHERE Identifiant = ?", {r.Identifiant}).toInt(), operationsParPoste);
}
