/*
 * Exercises the payment entry dialog TFrmSaisieRecettes through insert, type, save, cancel, delete
 * and close. The dialog is opened directly on a reservation or a voucher, and also modally from
 * the reservation editor's payments button. Entries land in DepRec. The tests check the DejaPaye
 * recomputed on the reservation or voucher and the dialog's totalEncaisse after closing. The
 * fixture sets today to 4 July and creates the payment modes, keeping the cheque and cash ids to
 * compare with ModePaie. Helpers click navigator buttons by object name, only after asserting they
 * exist and are enabled, and type a payment the way a user would.
 */
#include "reservations/screens/EditeurTest.h"

#include "billing/Facturation.h"
#include "billing/screens/TFrmSaisieRecettes.h"
#include "reservations/screens/BranchementEcrans.h"
#include "support/Modaux.h"
#include "ui/Navigateur.h"

#include <QCheckBox>
#include <QComboBox>
#include <QTableView>

using namespace velorin;
using namespace velorin::test;

namespace {

// The payment dialog of the ledger, alone and from the reservation editor.
class SaisieRecettes : public EditeurTest {
protected:
    SaisieRecettes()
    {
        env.horloge.reglerJour(juillet(4));
        velorin.creerModesPaiement();
        // The ids are looked up by name, so ModePaie columns are compared with real rows rather
        // than fixed numbers.
        cheque = velorin.acces().ChercherIdentifiant(u"Chèque"_qs, "ModePaie");
        especes = velorin.acces().ChercherIdentifiant(u"Espèces"_qs, "ModePaie");
    }

    static void cliquer(TFrmSaisieRecettes& d, const char* bouton)
    {
        // Navigation buttons are searched on the dialog's navigator. A failed ASSERT here returns
        // only from this helper, so the test goes on.
        auto* b = d.navigateur()->findChild<QToolButton*>(QString::fromLatin1(bouton));
        ASSERT_NE(b, nullptr) << bouton;
        ASSERT_TRUE(b->isEnabled()) << bouton;
        b->click();
    }
    template <typename T> static T* dans(TFrmSaisieRecettes& d, const char* nom)
    {
        // EXPECT is used instead of ASSERT because the helper returns a value. A missing widget is
        // recorded as a failure and nullptr is returned.
        T* w = d.findChild<T*>(QString::fromLatin1(nom));
        EXPECT_NE(w, nullptr) << nom;
        return w;
    }
    // A payment typed as the user does: "insert", the mode, the amount, "save".
    static void payer(TFrmSaisieRecettes& d, const QString& mode, const QString& montant)
    {
        cliquer(d, "BtnInserer");
        auto* modes = dans<QComboBox>(d, "cbModePaie");
        modes->setCurrentText(mode);
        // setCurrentText does not emit activated, so the signal is emitted by hand to follow the
        // same path as a user's choice.
        emit modes->activated(modes->currentIndex());
        auto* edMontant = dans<QLineEdit>(d, "edMontant");
        // Selecting everything first makes the typed amount replace any amount the dialog
        // proposed.
        edMontant->selectAll();
        QTest::keyClicks(edMontant, montant);
        cliquer(d, "BtnEnregistrer");
    }
    QList<QVariantList> ecritures()
    {
        // Ordering by Identifiant returns entries in the order they were saved.
        return lignes("SELECT IdRef, DateEcr, Montant, ModePaie, Libelle, Nature, RefPiece FROM DepRec "
                      "ORDER BY Identifiant");
    }
    double dejaPaye(int id)
    {
        return valeur("SELECT DejaPaye FROM Reservation WHERE Identifiant = ?", {id}).toDouble();
    }

    int cheque = 0;
    int especes = 0;
};

} // namespace

TEST_F(SaisieRecettes, UnPaiementSaisiPrendLesSuggestionsDesOptionsEtDevientLePaye)
{
    // The expected fields show the effect of these options: RecRempLib fills the label with the
    // client's full name, RecRempNat fills the nature with the stay period, and RecMontantAuto
    // proposes an amount.
    reglerOptions([](Options& o) {
        o.RecRempLib = 1;
        o.RecRempNat = 2;
        o.RecMontantAuto = true;
    });
    const int id = reservationStockee(dupont, {bleue}, juillet(10), juillet(12));
    // With RecMontantAuto set, the amount field is pre-filled with the 90 passed here, formatted
    // as 90,00.
    TFrmSaisieRecettes d(contexte, id, 90);
    d.show();
    EXPECT_EQ(d.windowTitle(), "Liste des recettes de la réservation du 10/07/2026 au 12/07/2026 - Jean Dupont");
    EXPECT_FALSE(dans<QWidget>(d, "edMontant")->isEnabled()); // nothing to change yet

    cliquer(d, "BtnInserer");
    EXPECT_TRUE(d.enEdition());
    EXPECT_EQ(dans<ChampDate>(d, "edDateEcr")->valeur(), juillet(4));
    EXPECT_EQ(dans<QLineEdit>(d, "edLibelle")->text(), "Jean Dupont");
    EXPECT_EQ(dans<QLineEdit>(d, "edNature")->text(), "du 10/07/2026 au 12/07/2026");
    EXPECT_EQ(dans<QLineEdit>(d, "edMontant")->text(), "90,00");
    auto* modes = dans<QComboBox>(d, "cbModePaie");
    modes->setCurrentText(u"Chèque"_qs);
    emit modes->activated(modes->currentIndex());
    cliquer(d, "BtnEnregistrer");

    EXPECT_FALSE(d.enEdition());
    EXPECT_EQ(ecritures(),
        (QList<QVariantList>{{id, "2026-07-04", 90.0, cheque, "Jean Dupont", "du 10/07/2026 au 12/07/2026", ""}}));
    // Saving an entry recomputes the reservation's DejaPaye at once.
    EXPECT_EQ(dejaPaye(id), 90.0);
    EXPECT_EQ(d.grille()->model()->rowCount(), 1);
    EXPECT_EQ(d.grille()->model()->index(0, 0).data().toString(), "04/07/2026");
    EXPECT_EQ(d.grille()->model()->index(0, 2).data().toString(), u"Chèque"_qs);

    // Changed in place: the paid amount follows.
    auto* edMontant = dans<QLineEdit>(d, "edMontant");
    // Editing the current entry puts the dialog back in edit mode without pressing insert. The
    // save updates the same row, so DejaPaye becomes 120, not 210.
    edMontant->selectAll();
    QTest::keyClicks(edMontant, "120");
    EXPECT_TRUE(d.enEdition());
    cliquer(d, "BtnEnregistrer");
    EXPECT_EQ(dejaPaye(id), 120.0);
    d.close();
    // totalEncaisse is still readable after close and reflects the amended entry.
    EXPECT_EQ(d.totalEncaisse(), 120.0);
    EXPECT_TRUE(env.dialogues.messages.isEmpty());
}

TEST_F(SaisieRecettes, UnPaiementSansModeEstRefuseEtResteEnSaisieAnnulerLOublie)
{
    const int id = reservationStockee(dupont, {bleue}, juillet(10), juillet(12));
    // Passing 0 as the amount means no amount is proposed, and the test types 50 itself.
    TFrmSaisieRecettes d(contexte, id, 0);
    d.show();
    cliquer(d, "BtnInserer");
    QTest::keyClicks(dans<QLineEdit>(d, "edMontant"), "50");
    cliquer(d, "BtnEnregistrer");
    // Without a payment mode the save is refused with a single message. The dialog stays in edit
    // mode and keeps the typed amount.
    EXPECT_EQ(env.dialogues.textes(), QStringList{"Vous devez saisir une date, un montant et le mode de paiement."});
    EXPECT_TRUE(d.enEdition());
    EXPECT_EQ(dans<QLineEdit>(d, "edMontant")->text(), "50");
    cliquer(d, "BtnAnnuler");
    EXPECT_FALSE(d.enEdition());
    // Cancel drops the unsaved entry, and an Identifiant of 0 means there is no current entry.
    EXPECT_EQ(d.ecritureCourante().Identifiant, 0);
    EXPECT_TRUE(ecritures().isEmpty());
}

TEST_F(SaisieRecettes, SupprimerUnPaiementDemandeDAbordPuisRecalculeLePaye)
{
    const int id = reservationStockee(dupont, {bleue}, juillet(10), juillet(12));
    TFrmSaisieRecettes d(contexte, id, 0);
    d.show();
    payer(d, u"Chèque"_qs, "100");
    payer(d, u"Espèces"_qs, "50");
    ASSERT_EQ(dejaPaye(id), 150.0);
    // Clears what the two payments left, so only the deletion questions are counted below.
    env.dialogues.vider();

    // The first one, on its row; refused, then confirmed.
    emit d.grille()->clicked(d.grille()->model()->index(0, 0));
    ASSERT_EQ(d.ecritureCourante().ModePaie, cheque);
    env.dialogues.reponses.enqueue(false);
    env.dialogues.reponses.enqueue(true);
    cliquer(d, "BtnSupprimer");
    // The refused deletion leaves both entries and the total of 150.
    EXPECT_EQ(dejaPaye(id), 150.0);
    cliquer(d, "BtnSupprimer");
    EXPECT_EQ(env.dialogues.questions(),
        (QStringList{
            "Confirmez-vous la suppression de cette recette ?", "Confirmez-vous la suppression de cette recette ?"}));
    EXPECT_EQ(lignes("SELECT Montant, ModePaie FROM DepRec"), (QList<QVariantList>{{50.0, especes}}));
    EXPECT_EQ(dejaPaye(id), 50.0);
    // After the deletion, the remaining cash entry becomes the current one.
    EXPECT_EQ(d.ecritureCourante().ModePaie, especes);
    d.close();
    EXPECT_EQ(d.totalEncaisse(), 50.0);
}

TEST_F(SaisieRecettes, FermerPendantUneSaisieDemandeSiLOnAbandonne)
{
    const int id = reservationStockee(dupont, {bleue}, juillet(10), juillet(12));
    TFrmSaisieRecettes d(contexte, id, 0);
    d.show();
    cliquer(d, "BtnInserer");
    QTest::keyClicks(dans<QLineEdit>(d, "edMontant"), "80");

    // Closing during an unsaved entry asks first. A refusal keeps the dialog visible and the entry
    // in progress.
    env.dialogues.reponses.enqueue(false);
    d.findChild<QPushButton*>("BtnQuitter")->click();
    EXPECT_TRUE(d.isVisible());
    EXPECT_TRUE(d.enEdition());

    env.dialogues.reponses.enqueue(true);
    d.findChild<QPushButton*>("BtnQuitter")->click();
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(env.dialogues.questions(),
        QStringList(2,
            "Vous n'avez pas validé la saisie en cours. Voulez-vous fermer la fenêtre et abandonner la "
            "saisie en cours ?"));
    EXPECT_TRUE(ecritures().isEmpty());
    EXPECT_EQ(d.totalEncaisse(), 0.0);
}

TEST_F(SaisieRecettes, UnPaiementDUneReservationFactureePorteLeNumeroDeFacture)
{
    // With this format only the counter appears, so the invoice is expected as F7.
    sql("UPDATE options SET NumFac = 7, FormatNumFac = 'F<#N#>'");
    const int id = reservationStockee(dupont, {bleue}, juillet(10), juillet(12));
    ASSERT_EQ(velorin.facturation().Facturer(id, juillet(4)).NumFac, "F7");

    TFrmSaisieRecettes d(contexte, id, 0);
    d.show();
    payer(d, u"Virement"_qs, "300");
    d.close();

    // The payment's RefPiece takes the invoice number of the reservation.
    EXPECT_EQ(lignes("SELECT Montant, RefPiece FROM DepRec"), (QList<QVariantList>{{300.0, "F7"}}));
    EXPECT_EQ(d.totalEncaisse(), 300.0);
}

TEST_F(SaisieRecettes, UnBonCadeauSeDecritParSesNuitsSonDonateurEtSonBeneficiaire)
{
    reglerOptions([](Options& o) { o.RecRempLib = 1; });
    sql("INSERT INTO BonsCadeau (Identifiant, NbJours, IdDonateur, IdBenef, DejaPaye) VALUES (4, 2, ?, ?, 0)",
        {dupont, martin});
    // A negative id opens the dialog on voucher 4 instead of a reservation. The entry is stored
    // with IdRef -4, and the voucher's own DejaPaye is updated.
    TFrmSaisieRecettes d(contexte, -4, 0);
    d.show();
    EXPECT_EQ(d.windowTitle(), "Liste des recettes du bon cadeau 2 nuit(s) par Dupont pour Martin");
    EXPECT_FALSE(dans<QCheckBox>(d, "cbTaxeSejour")->isVisible()); // a voucher has no tourist tax
    payer(d, u"Chèque"_qs, "150");
    // With RecRempLib at 1, a voucher's label is the donor's name alone, as expected here.
    EXPECT_EQ(lignes("SELECT IdRef, Libelle FROM DepRec"), (QList<QVariantList>{{-4, "Dupont"}}));
    EXPECT_EQ(valeur("SELECT DejaPaye FROM BonsCadeau").toDouble(), 150.0);
}

// The tourist tax received is typed in the same box, its amount proposed, and kept apart from
// the stay's payments.
TEST_F(SaisieRecettes, LaTaxeDeSejourSeSaisitAPartEtNEntrePasDansLePaye)
{
    // PrixTaxeSej is the tax price the dialog multiplies by persons and nights when it proposes an
    // amount.
    reglerOptions([](Options& o) { o.PrixTaxeSej = 0.88; });
    const int id = reservationStockee(dupont, {bleue}, juillet(10), juillet(12));
    TFrmSaisieRecettes d(contexte, id, 0);
    d.show();
    payer(d, u"Chèque"_qs, "100");
    cliquer(d, "BtnInserer");
    auto* taxe = dans<QCheckBox>(d, "cbTaxeSejour");
    ASSERT_TRUE(taxe->isVisible());
    EXPECT_FALSE(taxe->isChecked());
    taxe->click();
    EXPECT_EQ(dans<QLineEdit>(d, "edMontant")->text(), "5,28"); // 2 persons, 3 nights at 0,88
    EXPECT_EQ(dans<QLineEdit>(d, "edLibelle")->text(), u"Taxe de séjour"_qs);
    auto* modes = dans<QComboBox>(d, "cbModePaie");
    modes->setCurrentText(u"Espèces"_qs);
    emit modes->activated(modes->currentIndex());
    cliquer(d, "BtnEnregistrer");
    EXPECT_EQ(lignes("SELECT TypeEcr, Montant FROM DepRec ORDER BY Identifiant"),
        (QList<QVariantList>{{TypeEcriture::Recette, 100.0}, {TypeEcriture::TaxeSejour, 5.28}}));
    // The tax entry is typed TaxeSejour and left out of DejaPaye, which stays at 100 and not
    // 105.28.
    EXPECT_EQ(dejaPaye(id), 100.0);
    ASSERT_EQ(d.grille()->model()->rowCount(), 2);
    EXPECT_EQ(d.grille()->model()->index(0, 6).data().toString(), u"le séjour"_qs);
    EXPECT_EQ(d.grille()->model()->index(1, 6).data().toString(), u"la commune (taxe de séjour)"_qs);
    // After the save, the tax entry stays current, so its box shows checked again.
    EXPECT_TRUE(taxe->isChecked()); // the stored entry shown again

    // Once the whole tax is received, none is proposed any more.
    cliquer(d, "BtnInserer");
    // The 5.28 already received covers the whole tax, so checking the box leaves the amount empty.
    taxe->click();
    EXPECT_EQ(dans<QLineEdit>(d, "edMontant")->text(), "");
    cliquer(d, "BtnAnnuler");
    d.close();
    // totalEncaisse also excludes the tourist tax.
    EXPECT_EQ(d.totalEncaisse(), 100.0);
    EXPECT_TRUE(env.dialogues.messages.isEmpty()) << env.dialogues.textes().join("\n").toStdString();
}

// ---------------------------------------------------------------------------------------------
// From the reservation editor

TEST_F(SaisieRecettes, CentPayesSurUneOptionLaReserventEtLEditeurMontreLaSommeDuGrandLivre)
{
    // The reservation starts as an Option, and the test checks that a payment confirms it.
    const int id = reservationStockee(dupont, {bleue}, juillet(10), juillet(12), EtatReservation::Option);
    // Connects the editor's screens so that BtnPaiements opens the payment dialog.
    brancherEcransReservation(cadre(), contexte);
    ASSERT_TRUE(cadre().OuvrirReservation(id));
    // Another workstation took 20 meanwhile.
    sql("INSERT INTO DepRec (Identifiant, TypeEcr, DateEcr, Montant, ModePaie, IdRef) VALUES (90, 1, '2026-07-01', "
        "20, 1, ?)",
        {id});
    ASSERT_TRUE(bouton("BtnPaiements")->isEnabled());
    // quandModal registers what to do when the modal dialog opens, so it has to be set up before
    // the click.
    quandModal<TFrmSaisieRecettes>([this](TFrmSaisieRecettes* d) {
        payer(*d, u"Chèque"_qs, "100");
        d->findChild<QPushButton*>("BtnQuitter")->click();
    });
    bouton("BtnPaiements")->click();

    // The payment turns the Option into Réservé and sets the confirmation date to today, 4 July.
    EXPECT_EQ(liste("cbEtat")->currentText(), "Réservé");
    EXPECT_EQ(date("edDateConfirmation")->valeur(), juillet(4));
    // DejaPaye is re-read from the ledger: 20 from the other entry plus 100 gives 120. A total of
    // 300 leaves 180 due.
    EXPECT_EQ(edit("edDejaPaye")->text(), "120,00");
    EXPECT_EQ(edit("edResteDu")->text(), "180,00");
    EXPECT_EQ(lignes("SELECT Etat, DejaPaye, DateRecContrat FROM Reservation"),
        (QList<QVariantList>{{EtatReservation::Reserve, 120.0, "2026-07-04"}}));
    // Refreshing from the stored reservation does not mark the editor as modified.
    EXPECT_FALSE(cadre().modifiee());
    EXPECT_TRUE(env.dialogues.textes().isEmpty()) << env.dialogues.textes().join("\n").toStdString();
}
