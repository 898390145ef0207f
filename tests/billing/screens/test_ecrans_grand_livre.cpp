/*
 * Tests the ledger screens: the list and entry card for income and expenses, the picker of
 * reservations and gift vouchers, the payment-mode screen and the dialog that prints income and
 * expense listings. The fixture stores a guest, a supplier with a company name, the payment modes
 * and a July stay with a piece reference. Each test drives a screen, answers its modal cards
 * through quandModal and checks the database with SQL. The amount already paid on the stay is read
 * after each change to show that income entries recompute it. The entry card's reservation chooser
 * is static and is restored by the fixture's destructor.
 */
#include "billing/FacturationTest.h"

#include "billing/EditionEcritures.h"
#include "billing/ModesPaiement.h"
#include "billing/Recettes.h"
#include "billing/screens/TFrmDepRec.h"
#include "billing/screens/TFrmListeDepRec.h"
#include "billing/screens/TFrmListeModeP.h"
#include "billing/screens/TListeBonsC.h"
#include "editions/screens/ApercuEtat.h"
#include "reservations/screens/TFrmClient.h"
#include "reservations/screens/TListeReservations.h"
#include "statistics/screens/TFrmEditPlanning.h"
#include "support/Modaux.h"
#include "ui/ChampDate.h"
#include "ui/ContexteEcrans.h"
#include "ui/EditNombre.h"
#include "ui/TfrmContact.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <optional>
#include <tuple>

using namespace velorin;
using namespace velorin::test;

namespace {

// Builds the shared data in the constructor and clears the messages its setup produced, so each
// test starts with no recorded dialog text.
class EcransGrandLivre : public FacturationTest {
protected:
    EcransGrandLivre()
    {
        dupont = hote("Dupont", "Jean");
        fournisseur = contact(TypeContact::Fournisseur, "Boulanger");
        sql("UPDATE Contact SET Societe = 'Boulangerie du Pont' WHERE Identifiant = ?", {fournisseur});
        velorin.creerModesPaiement();
        // 300 is the stay's price and "FA2026-7" its piece reference, which an income entry on
        // this stay must copy into RefPiece.
        sejour = reservation(dupont, juillet(10), juillet(12), 300, 0, "FA2026-7");
        env.dialogues.vider();
    }
    // The reservation chooser is static and outlives the test, so the value saved at construction
    // is put back or later tests would inherit a test's empty chooser.
    ~EcransGrandLivre() override { TFrmDepRec::setChoixReservation(choixOrigine); }
    // Members initialize before the constructor body, so this captures the chooser as it was
    // before any test changes it.
    const TFrmDepRec::ChoixReservation choixOrigine = TFrmDepRec::choixReservation();

    // Fills the entry screen as the user would.
    static void remplir(TFrmDepRec& fiche, const QString& montant, const QString& mode, const QDate& jour = juillet(2))
    {
        fiche.findChild<ChampDate*>("edDateEcr")->saisir(jour);
        fiche.findChild<EditNombre*>("edMontant")->setText(montant);
        auto* modes = fiche.findChild<QComboBox*>("cbModePaie");
        modes->setCurrentIndex(modes->findText(mode));
    }
    // Reads the paid amount stored on the reservation, which the ledger keeps up to date from its
    // income entries.
    double dejaPaye(int idReserv)
    {
        return valeur("SELECT DejaPaye FROM Reservation WHERE Identifiant = ?", {idReserv}).toDouble();
    }
    // All recorded dialog texts in one string, so "" means no message at all.
    QString messages() const { return env.dialogues.textes().join("\n"); }

    ContexteEcrans contexte{commun, velorin, env.services()};
    int dupont = 0;
    int fournisseur = 0;
    int sejour = 0;
};

} // namespace

TEST_F(EcransGrandLivre, UneRecetteSaisieParLaFicheRegleLaReservationChoisie)
{
    // An empty chooser stands for a program without a reservation picker.
    TFrmDepRec::setChoixReservation({});
    {
        TFrmListeDepRec liste(contexte, TypeEcriture::Recette);
        liste.show();
        bool ouverte = false;
        // The signal fires before the card runs modally, so its state can be checked here, while
        // the modal handler only cancels it.
        QObject::connect(&liste, &TFrmListeDepRec::ficheOuverte, [&](TFrmDepRec* fiche) {
            ouverte = true;
            EXPECT_EQ(fiche->windowTitle(), "Saisie d'une recette");
            // Without a reservation chooser the search cannot be offered.
            EXPECT_FALSE(fiche->findChild<QToolButton*>("BtnRechercher")->isEnabled());
            EXPECT_FALSE(fiche->findChild<QLineEdit*>("edRefPiece")->isVisibleTo(fiche));
        });
        quandModal<TFrmDepRec>([](TFrmDepRec* fiche) { fiche->btnAnnuler()->click(); });
        liste.Ajouter();
        EXPECT_TRUE(ouverte);
        EXPECT_EQ(valeur("SELECT COUNT(*) FROM DepRec"), 0) << "cancelled: nothing written";
    }

    // The reservation is picked in the reservation list.
    TFrmDepRec::setChoixReservation(choixOrigine);
    TFrmListeDepRec liste(contexte, TypeEcriture::Recette);
    liste.show();
    quandModal<TFrmDepRec>([this](TFrmDepRec* fiche) {
        auto* rechercher = fiche->findChild<QToolButton*>("BtnRechercher");
        ASSERT_TRUE(rechercher->isEnabled());
        // The nested handler answers the reservation list that the search button opens, selecting
        // the stay's row.
        quandModal<TListeReservations>([this](TListeReservations* reservations) {
            reservations->allerLigne(reservations->modele().ligneIdentifiant(sejour));
            reservations->findChild<QPushButton*>("BtnOk")->click();
        });
        rechercher->click();
        EXPECT_EQ(
            fiche->findChild<QLineEdit*>("edReference")->text(), velorin.reservations().LibelleReservation(sejour));
        remplir(*fiche, "1234,5", "Chèque");
        fiche->btnOK()->click();
    });
    liste.Ajouter();
    EXPECT_EQ(messages(), "");
    // "1234,5" is read with a decimal comma, and the stay's paid amount equals this single income
    // entry.
    EXPECT_DOUBLE_EQ(dejaPaye(sejour), 1234.5);
    EXPECT_EQ(valeur("SELECT RefPiece FROM DepRec WHERE IdRef = ?", {sejour}), "FA2026-7");
    ASSERT_EQ(liste.modele().rowCount(), 1) << "the entry of the month is listed";
    EXPECT_EQ(liste.findChild<QLineEdit*>("edReferences")->text(), velorin.reservations().LibelleReservation(sejour));

    // Changed by a double click: the paid amount follows.
    quandModal<TFrmDepRec>([](TFrmDepRec* fiche) {
        EXPECT_EQ(fiche->findChild<EditNombre*>("edMontant")->valeur().toDouble(), 1234.5);
        fiche->findChild<EditNombre*>("edMontant")->setText("100");
        fiche->btnOK()->click();
    });
    liste.Modifier();
    EXPECT_DOUBLE_EQ(dejaPaye(sejour), 100);

    // A month without entries lists none.
    liste.setPeriode(juillet(31), QDate(2026, 8, 31));
    EXPECT_EQ(liste.modele().rowCount(), 0);
}

// A voucher turned into a stay takes no more money: the ledger does not offer it, even with
// "Masquer les bons déjà payés" unticked.
TEST_F(EcransGrandLivre, LeChoixDUnBonAPayerNOffrePasLesBonsTransformes)
{
    // Voucher 1 has no destination stay; voucher 2 is already turned into the stay, so only
    // voucher 1 may be offered for payment.
    sql("INSERT INTO BonsCadeau (Identifiant, IdDonateur, IdBenef, NbJours, PrixTotal, DejaPaye, IdReservDest, "
        "DateSaisie) VALUES (1, ?, ?, 2, 200, 0, -1, '2026-06-01'), (2, ?, ?, 2, 200, 0, ?, '2026-06-02')",
        {dupont, dupont, dupont, dupont, sejour});
    TFrmListeDepRec liste(contexte, TypeEcriture::Recette);
    liste.show();
    bool offerts = false;
    quandModal<TFrmDepRec>([&](TFrmDepRec* fiche) {
        fiche->findChild<QRadioButton*>("rbBonCadeau")->click();
        quandModal<TListeBonsC>([&](TListeBonsC* bons) {
            offerts = true;
            EXPECT_FALSE(bons->findChild<QCheckBox*>("cbPayes")->isChecked());
            EXPECT_EQ(bons->modele().rowCount(), 1);
            // ligneIdentifiant returns a negative row for an identifier that is not in the list.
            EXPECT_LT(bons->modele().ligneIdentifiant(2), 0) << "the converted voucher";
            bons->allerLigne(bons->modele().ligneIdentifiant(1));
            bons->findChild<QPushButton*>("BtnOk")->click();
        });
        fiche->findChild<QToolButton*>("BtnRechercher")->click();
        EXPECT_EQ(fiche->findChild<QLineEdit*>("edReference")->text(), velorin.recettes().DescriptionBonC(1));
        fiche->btnAnnuler()->click();
    });
    liste.Ajouter();
    EXPECT_TRUE(offerts);
    EXPECT_EQ(messages(), "");
}

TEST_F(EcransGrandLivre, UneEcritureIncompleteResteALaSaisie)
{
    TFrmListeDepRec liste(contexte, TypeEcriture::Recette);
    liste.show();
    quandModal<TFrmDepRec>([this](TFrmDepRec* fiche) {
        // An empty amount makes the entry incomplete; the card shows the message and stays open
        // until cancelled.
        remplir(*fiche, "", "Chèque");
        fiche->btnOK()->click();
        EXPECT_TRUE(fiche->isVisible()) << "the entry stays on screen";
        EXPECT_EQ(messages(), "Vous devez saisir une date, un montant et le mode de paiement.");
        fiche->btnAnnuler()->click();
    });
    liste.Ajouter();
    EXPECT_EQ(valeur("SELECT COUNT(*) FROM DepRec"), 0);
}

TEST_F(EcransGrandLivre, UnFournisseurInconnuEstProposeALaCreation)
{
    TFrmListeDepRec liste(contexte, TypeEcriture::Depense);
    liste.show();
    // Enters one expense through the card and returns the IdRef of the newest entry, which names
    // the supplier or is 0 for nobody.
    const auto saisir = [&](const QString& societe, const QString& montant) {
        quandModal<TFrmDepRec>([=](TFrmDepRec* fiche) {
            EXPECT_EQ(fiche->windowTitle(), "Saisie d'une dépense");
            fiche->findChild<QLineEdit*>("edReference")->setText(societe);
            fiche->findChild<QLineEdit*>("edRefPiece")->setText("F-88");
            remplir(*fiche, montant, "Espèces");
            fiche->btnOK()->click();
        });
        liste.Ajouter();
        return valeur("SELECT IdRef FROM DepRec ORDER BY Identifiant DESC LIMIT 1").toInt();
    };

    // A supplier's name in other letter case is that supplier: no question.
    EXPECT_EQ(saisir("BOULANGERIE DU PONT", "12"), fournisseur);
    EXPECT_TRUE(env.dialogues.questions().isEmpty());
    EXPECT_EQ(liste.findChild<QLineEdit*>("edReferences")->text(), "Boulangerie du Pont");

    // No: the entry is saved naming nobody.
    env.dialogues.reponses.enqueue(false);
    EXPECT_EQ(saisir("Épicerie Fine", "30"), 0);
    EXPECT_EQ(env.dialogues.questions(), QStringList{"Ce fournisseur n'existe pas, voulez-vous le créer ?"});

    // Yes: the supplier's card opens with the name, and the entry names the new supplier.
    env.dialogues.vider();
    env.dialogues.reponses.enqueue(true);
    // After a yes the client card opens with the typed company; giving a name and pressing OK
    // creates the supplier that the entry then names.
    quandModal<TFrmClient>([](TFrmClient* carte) {
        EXPECT_EQ(carte->findChild<QLineEdit*>("edSociete")->text(), "Épicerie Fine");
        carte->frmContact()->edNom()->setText("MOREL");
        carte->btnOK()->click();
    });
    const int nouveau = saisir("Épicerie Fine", "45");
    EXPECT_GT(nouveau, 0);
    // Searching by company in lower case finds the new supplier.
    EXPECT_EQ(velorin.contacts().FournisseurParSociete("épicerie fine"), nouveau);
    EXPECT_EQ(valeur("SELECT RefPiece FROM DepRec WHERE IdRef = ?", {nouveau}), "F-88");
    // An expense pays nothing.
    EXPECT_DOUBLE_EQ(dejaPaye(sejour), 0);
}

TEST_F(EcransGrandLivre, SupprimerUneRecetteDemandeConfirmation)
{
    // Two income entries of 80 and 20 on the stay, moved to 3 July so they fall in the month the
    // list shows.
    const int premiere = recette(sejour, 80);
    recette(sejour, 20);
    sql("UPDATE DepRec SET DateEcr = '2026-07-03'");
    // Recomputes the paid amount from both entries, giving 100, before the screen removes one.
    velorin.recettes().MajDejaPaye(sejour);
    TFrmListeDepRec liste(contexte, TypeEcriture::Recette);
    liste.show();
    liste.allerLigne(liste.modele().ligneIdentifiant(premiere));

    // The queued false refuses the confirmation, so both entries stay.
    env.dialogues.reponses.enqueue(false);
    liste.Supprimer();
    EXPECT_EQ(env.dialogues.questions(), QStringList{"Confirmez-vous la suppression de cette recette ?"});
    EXPECT_EQ(valeur("SELECT COUNT(*) FROM DepRec"), 2);

    env.dialogues.reponses.enqueue(true);
    liste.Supprimer();
    EXPECT_EQ(valeur("SELECT COUNT(*) FROM DepRec"), 1);
    EXPECT_EQ(liste.modele().rowCount(), 1);
    // Removing the 80 entry leaves a paid amount of 20.
    EXPECT_DOUBLE_EQ(dejaPaye(sejour), 20);
}

TEST_F(EcransGrandLivre, SelectionDeLaListeDesRecettes)
{
    // Without this hook the list has no print button to press.
    brancherImpressionEcritures(); // as the main window does
    TFrmListeDepRec liste(contexte, TypeEcriture::Recette);
    liste.show();
    ASSERT_TRUE(liste.findChild<QPushButton*>("BtnImprimer")->isVisible());
    quandModal<TFrmEditPlanning>([](TFrmEditPlanning* selection) {
        EXPECT_EQ(selection->mode(), TFrmEditPlanning::ListeRecettes);
        EXPECT_EQ(selection->windowTitle(), "Liste des recettes");
        // The current month, by the clock.
        EXPECT_EQ(selection->findChild<ChampDate*>("edDateDeb")->valeur(), juillet(1));
        EXPECT_EQ(selection->findChild<ChampDate*>("edDateFin")->valeur(), juillet(31));
        EXPECT_TRUE(selection->findChild<QCheckBox*>("cbApercu")->isChecked());
        selection->findChild<QPushButton*>("BtnQuitter")->click();
    });
    liste.findChild<QPushButton*>("BtnImprimer")->click();

    // Dates typed the other way round are put in order, on screen too.
    TFrmEditPlanning selection(contexte, TFrmEditPlanning::ListeRecettes);
    selection.show();
    struct Demande {
        int typeEcr;
        bool apercu;
        int tri;
        QDate debut;
        QDate fin;
    };
    QList<Demande> demandes;
    // The callback records each print request instead of printing; returning true reports success.
    selection.setImpressionEcritures([&](int typeEcr, bool apercu, int tri, QDate debut, QDate fin) {
        demandes.append({typeEcr, apercu, tri, debut, fin});
        return true;
    });
    selection.findChild<ChampDate*>("edDateDeb")->saisir(QDate(2026, 9, 30));
    selection.findChild<ChampDate*>("edDateFin")->saisir(QDate(2026, 6, 1));
    selection.findChild<QComboBox*>("cbTri")->setCurrentText("Par mode de paiement et date");
    selection.findChild<QCheckBox*>("cbApercu")->setChecked(false);
    selection.findChild<QPushButton*>("BtnImprimer")->click();
    ASSERT_EQ(demandes.size(), 1);
    EXPECT_EQ(demandes[0].typeEcr, TypeEcriture::Recette);
    EXPECT_FALSE(demandes[0].apercu);
    EXPECT_EQ(demandes[0].tri, TriEcritures::ModeEtDate);
    EXPECT_EQ(demandes[0].debut, QDate(2026, 6, 1));
    EXPECT_EQ(demandes[0].fin, QDate(2026, 9, 30));
    EXPECT_EQ(selection.findChild<ChampDate*>("edDateDeb")->valeur(), QDate(2026, 6, 1));
    EXPECT_EQ(selection.findChild<ChampDate*>("edDateFin")->valeur(), QDate(2026, 9, 30));

    // A printout that fails is told, and the screen stays.
    selection.setImpressionEcritures(
        [](int, bool, int, QDate, QDate) -> bool { throw Erreur(u"imprimante absente"_qs); });
    selection.findChild<QPushButton*>("BtnImprimer")->click();
    EXPECT_EQ(messages(), "Une erreur est survenue lors de l'édition du rapport : imprimante absente");
}

TEST_F(EcransGrandLivre, ModesDePaiement)
{
    recette(sejour, 50); // paid by cheque (mode 2)
    TFrmListeModeP ecran(contexte);
    ecran.show();
    // creerModesPaiement stores 7 modes; row 1 is "Chèque", which the income entry above uses.
    ASSERT_EQ(ecran.modes().size(), 7);
    auto* grille = ecran.findChild<QTableWidget*>("Grille");
    EXPECT_EQ(grille->item(1, 0)->text(), "Chèque");

    // A mode in use stays.
    ecran.allerLigne(1);
    ecran.SupprimerMode();
    EXPECT_EQ(messages(),
        "Vous ne pouvez pas supprimer ce mode de paiement, car il est utilisé pour des encaissements ou des dépenses.");
    EXPECT_EQ(valeur("SELECT COUNT(*) FROM ModePaie WHERE Nom = 'Chèque'"), 1);

    // An unused one goes at once.
    env.dialogues.vider();
    // "Paypal" is used by no entry and is removed at once, with no message.
    ecran.allerLigne(4);
    ASSERT_EQ(ecran.modes().at(4).Nom, "Paypal");
    ecran.SupprimerMode();
    EXPECT_EQ(messages(), "");
    EXPECT_EQ(valeur("SELECT COUNT(*) FROM ModePaie WHERE Nom = 'Paypal'"), 0);

    // A new mode, named and saved; a renamed one is saved when another is chosen.
    ecran.findChild<QPushButton*>("BtnAjouter")->click();
    auto* nom = ecran.findChild<QLineEdit*>("edNom");
    QTest::keyClicks(nom, "Bon d'achat");
    ASSERT_TRUE(ecran.enEdition());
    ecran.findChild<QToolButton*>("BtnEnregistrer")->click();
    EXPECT_EQ(valeur("SELECT Identifiant FROM ModePaie WHERE Nom = 'Bon d''achat'"), 8);
    // Row 0 holds the mode with identifier 1; renaming it is saved only when another row is
    // chosen.
    ecran.allerLigne(0);
    nom->clear();
    QTest::keyClicks(nom, "Liquide");
    ecran.allerLigne(1);
    EXPECT_EQ(valeur("SELECT Nom FROM ModePaie WHERE Identifiant = 1"), "Liquide");

    // An empty name is refused and the stored one kept.
    nom->clear();
    QTest::keyClicks(nom, " ");
    EXPECT_FALSE(ecran.Enregistrer());
    EXPECT_EQ(valeur("SELECT Nom FROM ModePaie WHERE Identifiant = 2"), "Chèque");
    ecran.Annuler();
    EXPECT_EQ(nom->text(), "Chèque");
}

TEST_F(EcransGrandLivre, LApercuMontreLaListeDeLaPeriode)
{
    TFrmEditPlanning selection(contexte, TFrmEditPlanning::ListeDepenses);
    selection.show();
    EXPECT_EQ(selection.windowTitle(), "Liste des dépenses");
    // With no entry in the period, printing is refused with a message.
    selection.findChild<QPushButton*>("BtnImprimer")->click();
    EXPECT_EQ(messages(), "Le programme n'a trouvé aucune recette ou dépense pour la sélection de dates.");

    // A 35 expense for the supplier, moved to 15 July so it falls in the dialog's period; the
    // preview then opens with a single page and is closed by reject.
    recette(fournisseur, 35, TypeEcriture::Depense);
    sql("UPDATE DepRec SET DateEcr = '2026-07-15'");
    bool vu = false;
    quandModal<ApercuEtat>([&](ApercuEtat* apercu) {
        vu = true;
        EXPECT_EQ(apercu->windowTitle(), "Liste des dépenses");
        EXPECT_EQ(apercu->textePage(), "Page 1 sur 1");
        apercu->reject();
    });
    selection.findChild<QPushButton*>("BtnImprimer")->click();
    EXPECT_TRUE(vu);
}

// The listings of income and expenses offer their order ("Tri") and print in the one chosen:
// by payment mode with a sub-total each, or by date; the other selections have no order.
TEST_F(EcransGrandLivre, LeTriDesListesEstProposeEtApplique)
{
    int id = 100;
    // Four income entries, identifiers 101 to 104, entered out of date order: modes 1 and 2 get
    // two entries each.
    for (const auto& [jour, mode, montant] : {std::tuple{juillet(20), 2, 40.0}, std::tuple{juillet(3), 1, 10.0},
             std::tuple{juillet(12), 2, 25.0}, std::tuple{juillet(8), 1, 5.0}})
        sql("INSERT INTO DepRec (Identifiant, TypeEcr, DateEcr, Montant, ModePaie, IdRef, RefPiece) "
            "VALUES (?, 1, ?, ?, ?, ?, '')",
            {++id, iso(jour), montant, mode, sejour});
    // The income and expense listings show the "Tri" combo and its label; the Registre shows
    // neither.
    for (const int mode :
        {TFrmEditPlanning::ListeRecettes, TFrmEditPlanning::ListeDepenses, TFrmEditPlanning::Registre}) {
        SCOPED_TRACE(mode);
        TFrmEditPlanning selection(contexte, mode);
        selection.show();
        const bool avecTri = mode != TFrmEditPlanning::Registre;
        auto* tri = selection.findChild<QComboBox*>("cbTri");
        EXPECT_EQ(tri->isVisible(), avecTri);
        bool libelle = false;
        for (QLabel* l : selection.findChildren<QLabel*>())
            if (l->text() == "Tri") libelle = l->isVisible();
        EXPECT_EQ(libelle, avecTri);
    }

    TFrmEditPlanning selection(contexte, TFrmEditPlanning::ListeRecettes);
    selection.show();
    std::optional<ListeGroupee> imprimee;
    // The callback builds the listing as it would be printed and keeps it for the checks below.
    selection.setImpressionEcritures([&](int typeEcr, bool, int tri, QDate debut, QDate fin) {
        imprimee = ListeEcrituresImprimee(velorin.recettes(), typeEcr, tri, debut, fin);
        return imprimee.has_value();
    });
    selection.findChild<ChampDate*>("edDateDeb")->saisir(juillet(1));
    selection.findChild<ChampDate*>("edDateFin")->saisir(juillet(31));
    const auto jours = [](const GroupeListe& g) {
        QList<int> resultat;
        for (const QVariantList& ligne : g.lignes) resultat.append(ligne.at(0).toDate().day());
        return resultat;
    };

    // By payment mode: "Espèces" entries on the 3rd and 8th sum to 10 + 5 = 15, "Chèque" entries
    // on the 12th and 20th to 40 + 25 = 65, each group sorted by date with a "Sous-total" footer.
    selection.findChild<QComboBox*>("cbTri")->setCurrentText("Par mode de paiement et date");
    selection.findChild<QPushButton*>("BtnImprimer")->click();
    ASSERT_TRUE(imprimee);
    ASSERT_EQ(imprimee->groupes.size(), 2u);
    EXPECT_EQ(imprimee->groupes[0].entete, "Espèces");
    EXPECT_EQ(imprimee->groupes[0].pied, "Sous-total");
    EXPECT_EQ(jours(imprimee->groupes[0]), (QList<int>{3, 8}));
    EXPECT_DOUBLE_EQ(imprimee->totalGroupe(imprimee->groupes[0], 4), 15);
    EXPECT_EQ(imprimee->groupes[1].entete, "Chèque");
    EXPECT_EQ(jours(imprimee->groupes[1]), (QList<int>{12, 20}));
    EXPECT_DOUBLE_EQ(imprimee->totalGroupe(imprimee->groupes[1], 4), 65);

    imprimee.reset();
    // By date: one group, no footer, all four days in order 3, 8, 12, 20.
    selection.findChild<QComboBox*>("cbTri")->setCurrentText("Par date");
    selection.findChild<QPushButton*>("BtnImprimer")->click();
    ASSERT_TRUE(imprimee);
    ASSERT_EQ(imprimee->groupes.size(), 1u);
    EXPECT_EQ(imprimee->groupes[0].pied, "");
    EXPECT_EQ(jours(imprimee->groupes[0]), (QList<int>{3, 8, 12, 20}));
}
