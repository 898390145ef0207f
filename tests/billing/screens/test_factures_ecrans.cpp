/*
 * Drives invoicing through the reservation editor frame and through the invoice list screen, then
 * checks what each action leaves in the Reservation, Factures, FactLig and DepRec tables and in
 * the options counter. The fixture sets today to 14 July and the invoice counter to 41 with a
 * year-and-number format, so the first invoice in each test is expected as FA2026-41 and the
 * counter should then read 42. Dialog answers are queued on env.dialogues before the action that
 * asks, and the questions are read back afterwards to count how often each one was shown.
 */
#include "reservations/screens/EditeurTest.h"

#include "billing/Facturation.h"
#include "billing/screens/TFrmListeFact.h"

#include <QTableView>

using namespace velorin;
using namespace velorin::test;

namespace {

// The invoice asked for from the reservation editor, and the invoice list.
class FacturesEcrans : public EditeurTest {
protected:
    FacturesEcrans()
    {
        env.horloge.reglerJour(juillet(14));
        // Tests that refuse to invoice expect the counter to still read 41. Tests that number an
        // invoice expect 42.
        sql("UPDATE options SET NumFac = 41, FormatNumFac = 'FA<#AAAA#>-<#N#>'");
    }
    // Reads the next invoice number stored in options, so a test can tell whether a call used up a
    // number.
    QVariant compteur() { return valeur("SELECT NumFac FROM options"); }
};

} // namespace

TEST_F(FacturesEcrans, LaFactureEnregistreNumeroteFactureEtMontreLeNumero)
{
    const int id = reservationStockee(dupont, {bleue}, juillet(10), juillet(12));
    ASSERT_TRUE(cadre().OuvrirReservation(id));
    taper("edNbPers", "3"); // saved first
    // Clears what the main window has received so far, so the final size check counts only what
    // invoicing sent.
    principale.recus.clear();

    EXPECT_EQ(cadre().Facturer(), "FA2026-41");

    EXPECT_EQ(edit("edNumFacture")->text(), "FA2026-41");
    EXPECT_EQ(lignes("SELECT NbPers, NumFac, IdFact FROM Reservation"), (QList<QVariantList>{{3, "FA2026-41", 1}}));
    // DateFact is today's date from the fixture (14 July), not a stay date, and the invoice goes
    // to the reservation's contact.
    EXPECT_EQ(lignes("SELECT Identifiant, NumFac, DateFact, IdContact, PrixTotal FROM Factures"),
        (QList<QVariantList>{{1, "FA2026-41", "2026-07-14", dupont, 300.0}}));
    EXPECT_EQ(compteur(), 42);
    EXPECT_FALSE(cadre().modifiee());
    EXPECT_FALSE(cadre().verrouillee()); // invoiced reservations stay open by default
    EXPECT_TRUE(env.dialogues.messages.isEmpty()) << env.dialogues.textes().join("\n").toStdString();
    EXPECT_GE(principale.recus.size(), 1);
}

TEST_F(FacturesEcrans, UneFactureDejaImprimeeDemandeConfirmationEtGardeSonNumero)
{
    const int id = reservationStockee(dupont, {bleue}, juillet(10), juillet(12));
    ASSERT_TRUE(cadre().OuvrirReservation(id));
    ASSERT_EQ(cadre().Facturer(), "FA2026-41");
    // The second Facturer call comes six days later. The Factures row keeps its first DateFact and
    // the counter stays at 42, so the rebuild reuses the number.
    env.horloge.reglerJour(juillet(20));
    const QString question = u"La facture a déjà été imprimée, voulez-vous continuer ?"_qs;

    // The first answer refuses and Facturer returns an empty string. The second accepts and
    // returns the same number again.
    env.dialogues.reponses.enqueue(false);
    EXPECT_EQ(cadre().Facturer(), "");
    env.dialogues.reponses.enqueue(true);
    EXPECT_EQ(cadre().Facturer(), "FA2026-41");

    EXPECT_EQ(env.dialogues.questions(), QStringList(2, question));
    EXPECT_EQ(lignes("SELECT Identifiant, NumFac, DateFact FROM Factures"),
        (QList<QVariantList>{{1, "FA2026-41", "2026-07-14"}}));
    EXPECT_EQ(compteur(), 42);
}

TEST_F(FacturesEcrans, AvecLeVerrouDesFacturesLEditeurSeBloqueAussitot)
{
    // BloqueFact locks the editor as soon as an invoice exists. The test also checks the
    // reservation was open before invoicing.
    reglerOptions([](Options& o) { o.BloqueFact = true; });
    const int id = reservationStockee(dupont, {bleue}, juillet(10), juillet(12));
    ASSERT_TRUE(cadre().OuvrirReservation(id));
    ASSERT_FALSE(cadre().verrouillee());

    ASSERT_EQ(cadre().Facturer(), "FA2026-41");

    EXPECT_TRUE(cadre().verrouillee());
    EXPECT_TRUE(champ<QLabel>("lbVerrou")->isVisible());
    EXPECT_FALSE(edit("edNom")->isEnabled());
    // Locked, asked again: not saved, the invoice rebuilt.
    env.dialogues.reponses.enqueue(true);
    // Only the already-printed question is answered. The locked reservation is not saved again,
    // and rebuilding adds no second Factures row.
    EXPECT_EQ(cadre().Facturer(), "FA2026-41");
    EXPECT_EQ(valeur("SELECT COUNT(*) FROM Factures").toInt(), 1);
}

TEST_F(FacturesEcrans, UneReservationRefuseeALaValidationNEstNiNumeroteeNiFacturee)
{
    const int id = reservationStockee(dupont, {bleue}, juillet(10), juillet(12));
    ASSERT_TRUE(cadre().OuvrirReservation(id));
    date("edDateFin")->saisir(juillet(8)); // before the arrival

    // The save fails validation, so no number is taken: NumFac stays empty, no Factures row is
    // added and the counter stays at 41.
    EXPECT_EQ(cadre().Facturer(), "");

    EXPECT_TRUE(dernierMessage().startsWith("La réservation ne peut pas être enregistrée"))
        << dernierMessage().toStdString();
    EXPECT_EQ(valeur("SELECT NumFac FROM Reservation").toString(), "");
    EXPECT_EQ(valeur("SELECT COUNT(*) FROM Factures").toInt(), 0);
    EXPECT_EQ(compteur(), 41);
}

// ---------------------------------------------------------------------------------------------
// Invoice list

TEST_F(FacturesEcrans, LaListeMontreLesFacturesLeurDetailEtSupprimeApresConfirmation)
{
    const int premiere = reservationStockee(dupont, {bleue}, juillet(1), juillet(2));
    const int seconde = reservationStockee(martin, {bleue, verte}, juillet(10), juillet(12));
    // Invoices are created through the billing service on 3 and 13 July, so the period filter
    // further down can separate them.
    ASSERT_EQ(velorin.facturation().Facturer(premiere, juillet(3)).NumFac, "FA2026-41");
    ASSERT_EQ(velorin.facturation().Facturer(seconde, juillet(13)).NumFac, "FA2026-42");
    // A ledger entry of 600 names the second invoice in RefPiece. Deleting that invoice is
    // expected to clear the reference.
    sql("INSERT INTO DepRec (Identifiant, TypeEcr, DateEcr, Montant, ModePaie, IdRef, RefPiece) "
        "VALUES (1, 1, '2026-07-13', 600, 1, ?, 'FA2026-42')",
        {seconde});

    TFrmListeFact liste(contexte);
    liste.show();
    EXPECT_EQ(liste.windowTitle(), "Liste des factures");
    // These buttons exist on the list but must stay hidden, and the failure message names the
    // button.
    for (const char* cache : {"BtnAjouter", "BtnExporter", "BtnSelChamps", "BtnImprimer"})
        EXPECT_FALSE(liste.findChild<QWidget*>(cache)->isVisible()) << cache;
    QAbstractItemModel* factures = liste.grille()->model();
    QStringList titres;
    // Every header text ends with two spaces, and the expected list keeps them.
    for (int c = 0; c < factures->columnCount(); ++c) titres.append(factures->headerData(c, Qt::Horizontal).toString());
    EXPECT_EQ(titres,
        (QStringList{"Date facture  ", "Numéro facture  ", "Nom  ", "Prénom  ", "Prix total  ", "Déjà payé  "}));
    ASSERT_EQ(factures->rowCount(), 2);
    QStringList seconde_ligne;
    for (int c = 0; c < factures->columnCount(); ++c) seconde_ligne.append(factures->index(1, c).data().toString());
    // Row 1 holds the second invoice. Dates are shown day first, and amounts use a comma and two
    // decimals.
    EXPECT_EQ(seconde_ligne, (QStringList{"13/07/2026", "FA2026-42", "Martin", "Paul", "600,00", "0,00"}));

    // A period keeps the invoices dated in it.
    liste.setPeriode(juillet(10), juillet(31));
    ASSERT_EQ(factures->rowCount(), 1);
    EXPECT_EQ(factures->index(0, 1).data().toString(), "FA2026-42");
    // Empty dates remove the period filter and bring back both invoices.
    liste.setPeriode({}, {});
    ASSERT_EQ(factures->rowCount(), 2);

    // Selecting row 1 makes the detail grid load that invoice's lines, and there are two of them.
    liste.allerLigne(1);
    QAbstractItemModel* detail = liste.grilleDetail()->model();
    EXPECT_EQ(detail->headerData(0, Qt::Horizontal).toString(), u"Libellé  "_qs);
    ASSERT_EQ(detail->rowCount(), 2);
    EXPECT_EQ(detail->index(0, 0).data().toString(), "Chambre bleue");
    EXPECT_EQ(detail->index(0, 2).data().toString(), "3");
    EXPECT_EQ(detail->index(1, 3).data().toString(), "300,00");

    // Two answers for two clicks: the first refuses and keeps both rows, the second confirms. Both
    // questions name FA2026-42, so the selection stayed on row 1.
    env.dialogues.reponses.enqueue(false);
    env.dialogues.reponses.enqueue(true);
    liste.findChild<QPushButton*>("BtnSupprimer")->click();
    EXPECT_EQ(factures->rowCount(), 2);
    liste.findChild<QPushButton*>("BtnSupprimer")->click();
    EXPECT_EQ(env.dialogues.questions(), QStringList(2, u"Confirmez-vous la suppression de la facture FA2026-42 ?"_qs));
    EXPECT_EQ(factures->rowCount(), 1);
    // Deletion clears NumFac only on the reservation of the deleted invoice. The other reservation
    // keeps FA2026-41.
    EXPECT_EQ(lignes("SELECT Identifiant, NumFac FROM Reservation ORDER BY Identifiant"),
        (QList<QVariantList>{{premiere, "FA2026-41"}, {seconde, ""}}));
    EXPECT_EQ(valeur("SELECT RefPiece FROM DepRec").toString(), "");
    EXPECT_EQ(valeur("SELECT COUNT(*) FROM FactLig WHERE IdFact = 2").toInt(), 0);
    // The detail follows the invoice left.
    EXPECT_EQ(detail->rowCount(), 1);
    // No message or question is left other than the two deletion questions, which are checked
    // above.
    EXPECT_TRUE(env.dialogues.textes().isEmpty()) << env.dialogues.textes().join("\n").toStdString();
    liste.close();
}
