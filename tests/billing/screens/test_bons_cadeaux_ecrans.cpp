/*
 * GUI tests of the gift-voucher screen, the voucher list and the ledger entry form, run on real
 * widgets against the test database. Vouchers are stored through the BonsCadeau calls and paid
 * through Recettes, where a ledger entry points at a voucher by its identifier negated. Widgets
 * are found by object name, typed into and then sent editingFinished. Each modal window is handled
 * by the quandModal callback set before the click that opens it. The dialog stub records every
 * message and question and answers questions from its queue or its default answer.
 */
#include "reservations/screens/EditeurTest.h"

#include "billing/BonsCadeau.h"
#include "billing/Facturation.h"
#include "billing/Recettes.h"
#include "billing/screens/TFrmBonC.h"
#include "billing/screens/TFrmDepRec.h"
#include "billing/screens/TFrmListeDepRec.h"
#include "billing/screens/TFrmListeFact.h"
#include "billing/screens/TListeBonsC.h"
#include "catalogue/screens/TFrmPrest.h"
#include "reservations/screens/TFrmSaisieRecettes.h"
#include "support/Modaux.h"
#include "ui/EditNombre.h"
#include "ui/Navigateur.h"

#include <QRadioButton>
#include <QTableView>

using namespace velorin;
using namespace velorin::test;

namespace {

// The voucher screen, its list and the ledger's voucher choice, on the editor's guest house
// (today 1 July 2026, "Haute saison" at 100 a night from June to August).
class EcransBons : public EditeurTest {
protected:
    // The clock is fixed so validity dates and payment dates are the same on every run. The cheque
    // mode's identifier is kept for payments, and the dialog record is cleared so no message from
    // the setup is counted.
    EcransBons()
    {
        env.horloge.reglerJour(juillet(1));
        velorin.creerModesPaiement();
        cheque = velorin.acces().ChercherIdentifiant(u"Chèque"_qs, "ModePaie");
        env.dialogues.vider();
    }

    // A voucher of the donor for the beneficiary, in the blue room under "Haute saison".
    int bonStocke(int donateur, int beneficiaire, const QDate& valide, int nuits = 2)
    {
        // Two guests sharing the voucher; the single accommodation line has one unit per night.
        TBonCadeau b;
        b.IdDonateur = donateur;
        b.IdBenef = beneficiaire;
        b.NbJours = nuits;
        b.NbPers = 2;
        b.DateValid = valide;
        TLigneBonCadeau l;
        l.Genre = GenreLigneBonC::Hebergement;
        l.IdPrest = bleue;
        l.IdTarif = hauteSaison;
        l.Qte = nuits;
        b.lignes.append(l);
        // The price is computed before saving. With two nights at 100 it comes to 200, as a later
        // test asserts.
        velorin.bonsCadeau().CalculerPrixBonC(b);
        EXPECT_TRUE(velorin.bonsCadeau().EnregistrerBonCadeau(b)) << dernierMessage().toStdString();
        return b.Identifiant;
    }
    void payer(int bon, double montant)
    {
        TEcriture e = velorin.recettes().CreerEcriture(TypeEcriture::Recette);
        // A negative IdRef marks the entry as a payment on a voucher rather than on a reservation.
        e.IdRef = -bon;
        e.Montant = montant;
        e.DateEcr = juillet(1);
        e.ModePaie = cheque;
        ASSERT_TRUE(velorin.recettes().EnregistrerEcriture(e)) << dernierMessage().toStdString();
    }
    template <typename T> static T* dans(QWidget& ecran, const char* nom)
    {
        // The lookup is by object name; a missing widget is reported with its name.
        T* w = ecran.findChild<T*>(QString::fromLatin1(nom));
        EXPECT_NE(w, nullptr) << nom;
        return w;
    }
    static void saisir(QWidget& ecran, const char* nom, const QString& texte)
    {
        auto* e = dans<QLineEdit>(ecran, nom);
        // Selecting the whole text makes the typing replace it. An empty text is typed as
        // Backspace, which clears the selection, because keyClicks with no characters would leave
        // the old text.
        e->setFocus();
        e->selectAll();
        if (texte.isEmpty())
            QTest::keyClick(e, Qt::Key_Backspace);
        else
            QTest::keyClicks(e, texte);
        // The signal is sent by hand because focus never leaves the field, and the screen reacts
        // to editingFinished.
        emit e->editingFinished();
    }
    // The voucher list's donors, in list order.
    static QStringList donateurs(TListeBonsC& liste)
    {
        QStringList noms;
        for (int l = 0; l < liste.modele().rowCount(); ++l) noms << liste.modele().valeur(l, "NomDon").toString();
        // The names are sorted, so the expectations hold whatever order the list shows its rows
        // in.
        noms.sort();
        return noms;
    }

    int cheque = 0;
};

} // namespace

// Each case opens a new empty voucher screen and checks that one refusal message lists every
// reason at once.
TEST_F(EcransBons, LaValidationDonneToutesLesRaisonsDuRefus)
{
    // Each row: what is typed, then the reasons expected after the common heading.
    struct Cas {
        // Labels the case in SCOPED_TRACE output.
        const char* nom;
        QString nomDon, nomBen, nuits;
        QDate valide;
        bool hebergement;
        bool creerInconnu; // the answer to "Ce contact n'existe pas, voulez-vous le créer ?"
        QStringList raisons;
    };
    // The second case is too close: three nights valid only until 2 July, with today 1 July.
    const QList<Cas> cas{
        {"rien de saisi", "", "", "", {}, false, false,
            {u" - vous devez renseigner une date de fin de validité."_qs,
                u"- vous devez renseigner le nom ou le prénom du donateur."_qs,
                u"- vous devez renseigner le nom ou le prénom du bénéficiaire."_qs,
                u"- Vous devez sélectionner au moins un hébergement"_qs}},
        {"validité trop proche", "Dupont", "Martin", "3", juillet(2), true, false,
            {u"- la date de fin de validité est trop proche de la date actuelle, par rapport au nombre de jours."_qs}},
        {"donateur inconnu, création refusée", "Inconnu", "Martin", "2", juillet(31), true, false,
            {u"- Vous avez renoncé à créer le contact inconnu"_qs}},
    };
    // Each case starts with no recorded dialog and no queued answer, so only the default answer
    // replies to the create-contact question.
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        env.dialogues.vider();
        env.dialogues.reponses.clear();
        env.dialogues.reponseParDefaut = c.creerInconnu;
        TFrmBonC fiche(contexte, -1);
        fiche.show();
        saisir(fiche, "edNomDon", c.nomDon);
        // A first name is typed only with a last name, so the empty case leaves both name fields
        // blank.
        saisir(fiche, "edPrenomDon", c.nomDon.isEmpty() ? QString() : u"Jean"_qs);
        saisir(fiche, "edNomBen", c.nomBen);
        saisir(fiche, "edPrenomBen", c.nomBen.isEmpty() ? QString() : u"Paul"_qs);
        saisir(fiche, "edNbJours", c.nuits);
        dans<ChampDate>(fiche, "edDateValid")->saisir(c.valide);
        if (c.hebergement) {
            // The callback must be set before the click that opens the accommodation window; OK
            // there takes the line already selected.
            quandModal<TFrmPrest>([](TFrmPrest* p) { p->findChild<QPushButton*>("BtnOk")->click(); });
            dans<QPushButton>(fiche, "BtnAjouterHebergement")->click();
        }
        // Clears what typing the names produced, such as the create-contact question, so the last
        // message is the refusal itself.
        env.dialogues.vider();
        // OK on a voucher typed into checks it; one nothing was typed into is simply left.
        if (c.hebergement)
            fiche.btnOK()->click();
        else
            EXPECT_FALSE(fiche.ValiderBon());
        EXPECT_TRUE(fiche.isVisible()) << "refused: the screen stays open";
        // The expected text is built by the same function from the reasons, so only the reasons
        // and their order are compared.
        EXPECT_EQ(dernierMessage(), BonsCadeau::MessageRefusBonC(c.raisons));
        // A refused voucher is never written.
        EXPECT_EQ(valeur("SELECT COUNT(*) FROM BonsCadeau").toInt(), 0);
    }
}

// A new voucher is priced from its accommodation, then paid from its own screen. With
// RecMontantAuto set, the payment window proposes the deposit as the amount.
TEST_F(EcransBons, UnBonSaisiEstTarifeEnregistrePuisPayeDepuisLaFiche)
{
    reglerOptions([](Options& o) { o.RecMontantAuto = true; });
    TFrmBonC fiche(contexte, -1);
    fiche.show();
    // No price yet: no payment.
    dans<QPushButton>(fiche, "BtnPaiements")->click();
    // Checked before anything is typed, while the voucher has no price.
    EXPECT_EQ(dernierMessage(),
        u"Vous n'avez pas encore saisi le prix du bon cadeau, vous ne pouvez pas saisir des paiements."_qs);

    saisir(fiche, "edNomDon", "Dupont");
    saisir(fiche, "edPrenomDon", "Jean");
    saisir(fiche, "edNomBen", "Martin");
    saisir(fiche, "edPrenomBen", "Paul");
    saisir(fiche, "edNbJours", "2");
    saisir(fiche, "edNbPers", "2");
    dans<ChampDate>(fiche, "edDateValid")->saisir(QDate(2026, 8, 31));
    // The row whose first column reads "Chambre bleue" is made current before OK, so the choice
    // does not depend on the grid's order.
    quandModal<TFrmPrest>([this](TFrmPrest* p) {
        auto* grille = p->findChild<QTableView*>("Grille");
        for (int l = 0; l < grille->model()->rowCount(); ++l)
            if (grille->model()->index(l, 0).data().toString() == u"Chambre bleue"_qs)
                grille->setCurrentIndex(grille->model()->index(l, 0));
        p->findChild<QPushButton*>("BtnOk")->click();
    });
    dans<QPushButton>(fiche, "BtnAjouterHebergement")->click();
    auto* liste = dans<QTableWidget>(fiche, "ListeHebergements");
    ASSERT_EQ(liste->rowCount(), 1);
    EXPECT_EQ(liste->item(0, 0)->text(), u"Chambre bleue"_qs);
    EXPECT_EQ(dans<QComboBox>(fiche, "cbTarif")->currentText(), u"Haute saison"_qs);
    // Two nights at 100 make 200,00. The deposit shown is 60,00, and the amount still due is the
    // whole price since nothing is paid yet.
    EXPECT_EQ(liste->item(0, 2)->text(), "200,00");
    EXPECT_EQ(dans<QLineEdit>(fiche, "edPrixTotal")->text(), "200,00");
    EXPECT_EQ(dans<QLineEdit>(fiche, "edAcompte")->text(), "60,00");
    EXPECT_EQ(dans<QLineEdit>(fiche, "edResteDu")->text(), "200,00");

    // A payment saves the voucher first, then the ledger's entry shows in "Déjà payé".
    quandModal<TFrmSaisieRecettes>([](TFrmSaisieRecettes* d) {
        // Inserting a new entry fills in the proposed amount, checked before it is overwritten.
        d->navigateur()->findChild<QToolButton*>("BtnInserer")->click();
        EXPECT_EQ(d->findChild<QLineEdit*>("edMontant")->text(), "60,00") << "the deposit is proposed";
        auto* modes = d->findChild<QComboBox*>("cbModePaie");
        modes->setCurrentText(u"Chèque"_qs);
        // setCurrentText does not emit activated, so the signal the screen listens to is sent by
        // hand.
        emit modes->activated(modes->currentIndex());
        auto* montant = d->findChild<QLineEdit*>("edMontant");
        montant->selectAll();
        // The selected 60,00 is replaced by 80; the amount due becomes 200 − 80 = 120.
        QTest::keyClicks(montant, "80");
        d->navigateur()->findChild<QToolButton*>("BtnEnregistrer")->click();
        d->findChild<QPushButton*>("BtnQuitter")->click();
    });
    dans<QPushButton>(fiche, "BtnPaiements")->click();
    const int bon = fiche.identifiant();
    // A positive identifier shows the payment click saved the voucher. On failure the recorded
    // dialogs are printed.
    ASSERT_GT(bon, 0) << env.dialogues.textes().join("\n").toStdString();
    EXPECT_EQ(dans<QLineEdit>(fiche, "edDejaPaye")->text(), "80,00");
    EXPECT_EQ(dans<QLineEdit>(fiche, "edResteDu")->text(), "120,00");
    EXPECT_EQ(valeur("SELECT DejaPaye FROM BonsCadeau WHERE Identifiant = ?", {bon}).toDouble(), 80.0);
    // The ledger row points at the voucher by its negated identifier.
    EXPECT_EQ(valeur("SELECT IdRef FROM DepRec").toInt(), -bon);
    // OK on a valid voucher closes the screen.
    fiche.btnOK()->click();
    EXPECT_FALSE(fiche.isVisible());

    // The income list names the voucher.
    TFrmListeDepRec recettes(contexte, TypeEcriture::Recette);
    recettes.show();
    ASSERT_EQ(recettes.modele().rowCount(), 1);
    // The reference text is built from the nights, the donor and the beneficiary.
    EXPECT_EQ(recettes.findChild<QLineEdit*>("edReferences")->text(), u"2 nuit(s) par Dupont pour Martin"_qs);
}

// Four vouchers for one beneficiary, each in a different state. Arnaud's is open with its contract
// sent and received. Bernard's expired on 30 June with its contract only sent. Colin's is fully
// paid, and Durand's is part paid and then converted to a stay.
TEST_F(EcransBons, LesFiltresDeLaListe)
{
    const int a = hote("Arnaud", "Anne");
    const int b = hote("Bernard", "Marc");
    const int c = hote("Colin", "Luc");
    const int d = hote("Durand", "Eve");
    const int ouvert = bonStocke(a, martin, QDate(2026, 8, 31));
    const int perime = bonStocke(b, martin, QDate(2026, 6, 30));
    const int paye = bonStocke(c, martin, QDate(2026, 8, 31));
    const int converti = bonStocke(d, martin, QDate(2026, 8, 31));
    // Paying the stored total makes this voucher fully paid, whatever its price comes to.
    payer(paye, valeur("SELECT PrixTotal FROM BonsCadeau WHERE Identifiant = ?", {paye}).toDouble());
    payer(converti, 50);
    ASSERT_GT(velorin.bonsCadeau().BonVersReservation(converti, juillet(20)), 0) << dernierMessage().toStdString();
    sql("UPDATE BonsCadeau SET DateEnvContrat = ? WHERE Identifiant IN (?, ?)", {iso(juillet(1)), ouvert, perime});
    sql("UPDATE BonsCadeau SET DateRecContrat = ? WHERE Identifiant = ?", {iso(juillet(1)), ouvert});

    TListeBonsC liste(contexte);
    liste.show();
    EXPECT_EQ(liste.windowTitle(), u"Liste des bons cadeaux"_qs);
    EXPECT_EQ(donateurs(liste), (QStringList{"Arnaud", "Bernard", "Colin", "Durand"}));
    auto* etat = dans<QComboBox>(liste, "cbEtat");
    // setCurrentIndex alone does not emit activated, so the signal is sent by hand before the list
    // is read back.
    const auto etatChoisi = [&](int i) {
        etat->setCurrentIndex(i);
        emit etat->activated(i);
        return donateurs(liste);
    };
    EXPECT_EQ(etatChoisi(1), (QStringList{"Arnaud", "Bernard"})) << "Contrat envoyé";
    EXPECT_EQ(etatChoisi(2), (QStringList{"Arnaud"})) << "Contrat reçu";
    // Bernard's contract was sent but never received: the only one sent and not confirmed.
    EXPECT_EQ(etatChoisi(3), (QStringList{"Bernard"})) << "Non confirmés";
    etatChoisi(0);
    dans<QCheckBox>(liste, "cbPerimes")->setChecked(true);
    // Hiding expired vouchers drops Bernard's, whose validity ended the day before today.
    EXPECT_EQ(donateurs(liste), (QStringList{"Arnaud", "Colin", "Durand"}));
    // A converted voucher counts as paid: its payments went to the stay.
    dans<QCheckBox>(liste, "cbPayes")->setChecked(true);
    EXPECT_EQ(donateurs(liste), (QStringList{"Arnaud"}));

    // Deleting asks first; the entries of the ledger stay.
    dans<QCheckBox>(liste, "cbPerimes")->setChecked(false);
    dans<QCheckBox>(liste, "cbPayes")->setChecked(false);
    liste.allerLigne(liste.modele().ligneIdentifiant(paye));
    // The queued true answers the confirmation question, so the deletion goes ahead.
    env.dialogues.reponses.enqueue(true);
    dans<QAbstractButton>(liste, "BtnSupprimer")->click();
    EXPECT_EQ(env.dialogues.questions().value(0), u"Confirmez-vous la suppression du bon cadeau sélectionné ?"_qs);
    EXPECT_EQ(donateurs(liste), (QStringList{"Arnaud", "Bernard", "Durand"}));
    // The ledger entry of the deleted voucher is still there.
    EXPECT_EQ(valeur("SELECT COUNT(*) FROM DepRec WHERE IdRef = ?", {-paye}).toInt(), 1);
}

// An income entry made from the ledger list can be attached to a voucher instead of a reservation.
// The entry stores the voucher's negated identifier, and the voucher's amount already paid follows
// it.
TEST_F(EcransBons, LaFicheDuGrandLivreChoisitUnBonEtGardeMoinsSonIdentifiant)
{
    const int bon = bonStocke(dupont, martin, QDate(2026, 8, 31));
    TFrmListeDepRec liste(contexte, TypeEcriture::Recette);
    liste.show();
    // Each quandModal is set before the click that opens its window: the entry form before
    // Ajouter, and inside it the voucher list before BtnRechercher.
    quandModal<TFrmDepRec>([this, bon](TFrmDepRec* fiche) {
        auto* choixBon = fiche->findChild<QRadioButton*>("rbBonCadeau");
        ASSERT_NE(choixBon, nullptr);
        EXPECT_TRUE(fiche->findChild<QRadioButton*>("rbReservation")->isChecked()) << "a reservation by default";
        choixBon->click();
        quandModal<TListeBonsC>([bon](TListeBonsC* bons) {
            // Opened from the ledger form, the list is in selection mode and returns the row
            // chosen with OK.
            EXPECT_TRUE(bons->modeSelection());
            bons->allerLigne(bons->modele().ligneIdentifiant(bon));
            bons->findChild<QPushButton*>("BtnOk")->click();
        });
        fiche->findChild<QToolButton*>("BtnRechercher")->click();
        EXPECT_EQ(fiche->findChild<QLineEdit*>("edReference")->text(), u"2 nuit(s) par Dupont pour Martin"_qs);
        fiche->findChild<ChampDate*>("edDateEcr")->saisir(juillet(1));
        fiche->findChild<EditNombre*>("edMontant")->setText("75");
        auto* modes = fiche->findChild<QComboBox*>("cbModePaie");
        modes->setCurrentIndex(modes->findText(u"Chèque"_qs));
        fiche->btnOK()->click();
    });
    // Ajouter opens the entry form handled above, which records 75 by cheque.
    liste.Ajouter();
    EXPECT_EQ(valeur("SELECT IdRef FROM DepRec").toInt(), -bon);
    EXPECT_EQ(valeur("SELECT DejaPaye FROM BonsCadeau WHERE Identifiant = ?", {bon}).toDouble(), 75.0);

    // Opened again, the entry still says it is a voucher's.
    quandModal<TFrmDepRec>([](TFrmDepRec* fiche) {
        EXPECT_TRUE(fiche->findChild<QRadioButton*>("rbBonCadeau")->isChecked());
        fiche->btnAnnuler()->click();
    });
    // Modifier opens the only entry for editing; the callback checks the voucher choice and
    // cancels.
    liste.Modifier();
}

// A voucher converted into a stay locks its screen. Three nights come to 300, and 100 is paid
// before the conversion.
TEST_F(EcransBons, UnBonTransformeEstEnLectureSeule)
{
    const int bon = bonStocke(dupont, martin, QDate(2026, 8, 31), 3);
    payer(bon, 100);
    TFrmBonC fiche(contexte, bon);
    fiche.show();
    EXPECT_FALSE(fiche.lectureSeule());
    // Without a start date the conversion is refused.
    dans<QPushButton>(fiche, "BtnConvertir")->click();
    EXPECT_EQ(dernierMessage(), u"Vous devez tout d'abord choisir la date de début de la réservation."_qs);

    dans<ChampDate>(fiche, "edDateDebRes")->saisir(juillet(10));
    env.dialogues.vider();
    // The start date is now set, so the conversion goes through.
    dans<QPushButton>(fiche, "BtnConvertir")->click();
    EXPECT_EQ(dernierMessage(), BonsCadeau::messageSucces());
    // Exactly one planning refresh is sent to the main window.
    EXPECT_EQ(principale.recus.count(WMActualiserPlanning), 1);
    const int reservation = valeur("SELECT IdReservDest FROM BonsCadeau WHERE Identifiant = ?", {bon}).toInt();
    // The new stay belongs to the beneficiary, not the donor.
    EXPECT_EQ(valeur("SELECT IdContact FROM Reservation WHERE Identifiant = ?", {reservation}).toInt(), martin);
    EXPECT_TRUE(fiche.lectureSeule());
    auto* converti = dans<QLabel>(fiche, "lbConverti");
    EXPECT_TRUE(converti->isVisible());
    // The label joins the fixed wording, the conversion date and the reservation number.
    EXPECT_EQ(converti->text(),
        BonsCadeau::messageTransforme() + "10/07/2026" + " - transformé en réservation n° "
            + QString::number(reservation));
    // Each field and button that could change the voucher or its payments is disabled.
    for (const char* nom : {"edNomDon", "edNbJours", "BtnAjouterHebergement", "BtnAjouterRepas", "BtnPaiements"})
        EXPECT_FALSE(dans<QWidget>(fiche, nom)->isEnabled()) << nom;
    // What the donor paid moved to the stay with the voucher: still shown as paid for it.
    EXPECT_EQ(valeur("SELECT DejaPaye FROM BonsCadeau WHERE Identifiant = ?", {bon}).toDouble(), 0.0);
    EXPECT_EQ(dans<QLineEdit>(fiche, "edPrixTotal")->text(), "300,00");
    EXPECT_EQ(dans<QLineEdit>(fiche, "edDejaPaye")->text(), "100,00");
    // The screen still shows 300 − 100 = 200 due, though the voucher row's DejaPaye is now 0.
    EXPECT_EQ(dans<QLineEdit>(fiche, "edResteDu")->text(), "200,00");
    // Reopened later, the same.
    TFrmBonC relu(contexte, bon);
    relu.show();
    EXPECT_EQ(dans<QLineEdit>(relu, "edDejaPaye")->text(), "100,00");
    // A new screen on the same voucher shows the same paid amount and label.
    EXPECT_EQ(dans<QLabel>(relu, "lbConverti")->text(), converti->text());
}

// The stay made from a voucher keeps the voucher's accommodation and price, though no tariff is
// offered for its dates: the donor paid them. It is invoiced at that price, with nothing due.
TEST_F(EcransBons, LeSejourIssuDUnBonEstFactureAuPrixDuBon)
{
    // Two nights under "Haute saison" at 100 come to 200.
    const int bon = bonStocke(dupont, martin, QDate(2026, 12, 31), 2);
    ASSERT_EQ(valeur("SELECT PrixTotal FROM BonsCadeau WHERE Identifiant = ?", {bon}).toDouble(), 200.0);
    payer(bon, 200);
    // The rate goes up before the beneficiary books: the voucher was priced at 10 %.
    reglerOptions([](Options& o) { o.Taux1 = 20; });
    // November: "Haute saison" ends in August.
    const int reservation = velorin.bonsCadeau().BonVersReservation(bon, QDate(2026, 11, 10));
    ASSERT_GT(reservation, 0) << dernierMessage().toStdString();
    env.dialogues.vider();

    ASSERT_TRUE(cadre().OuvrirReservation(reservation));
    // The tariff combo is disabled and keeps the voucher's tariff, so no price is looked up for
    // November.
    EXPECT_EQ(edit("edPrixTotal")->text(), "200,00");
    EXPECT_EQ(liste("cbTarif")->currentText(), "Haute saison");
    EXPECT_FALSE(liste("cbTarif")->isEnabled());
    hebergements()->selectRow(0); // a click on the line offers no other tariff
    EXPECT_EQ(edit("edPrixTotal")->text(), "200,00");

    // The invoice number is empty on failure; the recorded dialogs then say why.
    const QString numero = cadre().Facturer();
    EXPECT_FALSE(numero.isEmpty()) << env.dialogues.textes().join("\n").toStdString();
    EXPECT_EQ(lignes("SELECT PrixTotal, DejaPaye FROM Reservation WHERE Identifiant = ?", {reservation}),
        (QList<QVariantList>{{200.0, 200.0}}));
    EXPECT_EQ(lignes("SELECT SUM(PrixUnit), SUM(TTC1) FROM Planning WHERE IdReservation = ?", {reservation}),
        (QList<QVariantList>{{200.0, 200.0}}));
    EXPECT_EQ(lignes("SELECT NumFac, PrixTotal FROM Factures"), (QList<QVariantList>{{numero, 200.0}}));
    // Its rows carry the rate their VAT was priced at.
    EXPECT_EQ(lignes("SELECT DISTINCT Taux1, TVA1 FROM Reservation WHERE Identifiant = ?", {reservation}),
        (QList<QVariantList>{{10.0, 18.18}}));
    EXPECT_EQ(lignes("SELECT DISTINCT Taux1 FROM Planning WHERE IdReservation = ?", {reservation}),
        (QList<QVariantList>{{10.0}}));
    // The 200 paid on the voucher came with it to the stay, so nothing is left to pay.
    EXPECT_EQ(edit("edResteDu")->text(), "0,00");
    for (const QString& texte : env.dialogues.textes())
        EXPECT_NE(texte, u"Aucun tarif n'a été trouvé pour les dates mentionnées."_qs);
}

// The voucher screen and the reservation editor show the lines of a stay in the same frames:
// the stay made from a voucher shows, line for line, what the voucher showed.
TEST_F(EcransBons, LeBonEtLeSejourQuiEnEstFaitMontrentLesMemesLignes)
{
    TBonCadeau b;
    b.IdDonateur = dupont;
    b.IdBenef = martin;
    b.NbJours = 2;
    b.NbPers = 2;
    b.DateValid = QDate(2026, 8, 31);
    TLigneBonCadeau chambreBleue;
    chambreBleue.Genre = GenreLigneBonC::Hebergement;
    chambreBleue.IdPrest = bleue;
    chambreBleue.IdTarif = hauteSaison;
    chambreBleue.Qte = 2;
    b.lignes.append(chambreBleue);
    velorin.bonsCadeau().AjouterPrestBonC(b, parking);
    velorin.bonsCadeau().AjouterPrestBonC(b, petitDejeuner);
    velorin.bonsCadeau().AjouterRepasBonC(b, diner, 2, 2);
    velorin.bonsCadeau().CalculerPrixBonC(b);
    ASSERT_TRUE(velorin.bonsCadeau().EnregistrerBonCadeau(b)) << dernierMessage().toStdString();
    const int reservation = velorin.bonsCadeau().BonVersReservation(b.Identifiant, juillet(10));
    ASSERT_GT(reservation, 0) << dernierMessage().toStdString();

    TFrmBonC fiche(contexte, b.Identifiant);
    fiche.show();
    ASSERT_TRUE(cadre().OuvrirReservation(reservation));

    // Each screen's grid as texts, the columns given (the day is a number on the voucher, a date
    // in the stay).
    const auto textes = [](QTableView* grille, const QList<int>& colonnes) {
        QList<QStringList> lignes;
        QStringList titres;
        for (const int c : colonnes) titres << grille->model()->headerData(c, Qt::Horizontal).toString();
        lignes << titres;
        for (int l = 0; l < grille->model()->rowCount(); ++l) {
            QStringList ligne;
            for (const int c : colonnes) ligne << grille->model()->index(l, c).data().toString();
            lignes << ligne;
        }
        return lignes;
    };
    struct Cas {
        const char* grille;
        QList<int> colonnes;
        int lignes;
    };
    // Column 1 is left out of the meal grid, where the voucher and the stay show the day
    // differently; the counts give the expected data rows.
    const QList<Cas> cas{
        {"ListeHebergements", {0, 1, 2}, 1},
        {"GrillePrestations", {0, 1, 2, 3, 4}, 2},
        {"GrilleRepas", {0, 2, 3, 4}, 1},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.grille);
        const QList<QStringList> duBon = textes(dans<QTableView>(fiche, c.grille), c.colonnes);
        // The extra row is the titles.
        EXPECT_EQ(duBon.size(), c.lignes + 1);
        EXPECT_EQ(textes(champ<QTableView>(c.grille), c.colonnes), duBon);
    }
    EXPECT_EQ(textes(champ<QTableView>("ListeHebergements"), {0, 1, 2}).last(),
        (QStringList{"Chambre bleue", "Haute saison", "200,00"}));
}

// A voucher past its validity date is converted only after the owner says so.
TEST_F(EcransBons, UnBonPerimeNEstTransformeQuApresConfirmation)
{
    // The expected question names the validity date in day/month/year form.
    const QString question = BonsCadeau::questionBonPerime(juillet(20));
    EXPECT_EQ(question,
        u"Ce bon cadeau n'était valable que jusqu'au 20/07/2026. Voulez-vous quand même le transformer en "
        u"réservation ?"_qs);
    struct Cas {
        const char* nom;
        bool reponse;
        bool transforme;
    };
    // In each case the voucher is stored on 1 July, when 20 July is still ahead. The clock then
    // moves to 1 August, so the voucher has expired when conversion is asked.
    for (const Cas& c : {Cas{"refusé", false, false}, Cas{"accepté", true, true}}) {
        SCOPED_TRACE(c.nom);
        env.horloge.reglerJour(juillet(1));
        const int bon = bonStocke(dupont, martin, juillet(20), 2);
        env.horloge.reglerJour(QDate(2026, 8, 1));
        TFrmBonC fiche(contexte, bon);
        fiche.show();
        dans<ChampDate>(fiche, "edDateDebRes")->saisir(QDate(2026, 8, 10));
        env.dialogues.vider();
        env.dialogues.reponses.clear();
        // Exactly one answer is queued, for the one question expected.
        env.dialogues.reponses.enqueue(c.reponse);
        dans<QPushButton>(fiche, "BtnConvertir")->click();
        EXPECT_EQ(env.dialogues.questions(), QStringList{question});
        // COALESCE turns a missing destination into −1, so an unconverted voucher reads false.
        EXPECT_EQ(valeur("SELECT COALESCE(IdReservDest, -1) > 0 FROM BonsCadeau WHERE Identifiant = ?", {bon}).toBool(),
            c.transforme);
        EXPECT_EQ(fiche.lectureSeule(), c.transforme);
        if (c.transforme) {
            EXPECT_EQ(dernierMessage(), BonsCadeau::messageSucces());
        }
    }
}

// A new voucher is valid for the options' months from today; its invoice, once numbered, is
// dated and listed among the invoices under its donor.
TEST_F(EcransBons, ValiditeParDefautEtFactureDuBonDansLesFactures)
{
    for (const int mois : {12, 6}) {
        // The first pass keeps the options as set up, where that value is 12: 1 July 2026 plus 12
        // months is 1 July 2027.
        if (mois != 12) reglerOptions([mois](Options& o) { o.MoisValidBonC = mois; });
        TFrmBonC fiche(contexte, -1);
        fiche.show();
        EXPECT_EQ(dans<ChampDate>(fiche, "edDateValid")->valeur(), juillet(1).addMonths(mois)) << mois;
    }

    const int bon = bonStocke(dupont, martin, QDate(2026, 12, 31), 2);
    payer(bon, 50);
    env.horloge.reglerJour(juillet(3));
    // Numbering on 3 July dates the invoice that day.
    const QString numero = velorin.facturation().NumeroterBonCadeau(bon);
    ASSERT_FALSE(numero.isEmpty());
    EXPECT_EQ(valeur("SELECT DateFact FROM BonsCadeau WHERE Identifiant = ?", {bon}).toString(), "2026-07-03");
    // Printed again later: its date stays.
    env.horloge.reglerJour(juillet(9));
    // Numbering again on 9 July returns the same number and keeps the first date.
    EXPECT_EQ(velorin.facturation().NumeroterBonCadeau(bon), numero);
    EXPECT_EQ(valeur("SELECT DateFact FROM BonsCadeau WHERE Identifiant = ?", {bon}).toString(), "2026-07-03");

    TFrmListeFact factures(contexte);
    factures.show();
    factures.setPeriode({}, {});
    QAbstractItemModel* modele = factures.grille()->model();
    ASSERT_EQ(modele->rowCount(), 1);
    QStringList ligne;
    for (int c = 0; c < modele->columnCount(); ++c) ligne.append(modele->index(0, c).data().toString());
    // The row shows the invoice date, number, donor's name and first name, the voucher's price of
    // 200 and the 50 paid.
    EXPECT_EQ(ligne, (QStringList{"03/07/2026", numero, "Dupont", "Jean", "200,00", "50,00"}));
    // Selecting the invoice fills the detail grid with its one accommodation line.
    factures.allerLigne(0);
    QAbstractItemModel* detail = factures.grilleDetail()->model();
    ASSERT_EQ(detail->rowCount(), 1);
    EXPECT_EQ(detail->index(0, 0).data().toString(), "Chambre bleue");
}
