/*
 * Drives the demonstration data through the real main window, from the reservation list to the
 * printed income listing, as one path in a single test. The fixture pins the test clock to 15 June
 * 2025, creates the store, fills it with demonstration data for that day and loads the options.
 * ouvrir, fermer, valeur and payer are the helpers the test chains together. Each step checks both
 * the screens and the database through valeur. Later steps reuse the ids, prices and invoice
 * number found earlier, so the steps must run in order.
 */
#include "support/DossiersTest.h"

#include "app/screens/TfrmPrincipale.h"
#include "base/DatesFr.h"
#include "billing/screens/TFrmListeDepRec.h"
#include "billing/screens/TFrmListeFact.h"
#include "composition/DMVelorin.h"
#include "editions/OutilsPdf.h"
#include "editions/screens/ApercuEtat.h"
#include "outils/DonneesDemo.h"
#include "planning/screens/ModelePlanning.h"
#include "planning/screens/TFrmPlanning.h"
#include "reservations/screens/TCadreReserv.h"
#include "reservations/screens/TFrmReserv.h"
#include "reservations/screens/TFrmSaisieRecettes.h"
#include "reservations/screens/TListeReservations.h"
#include "statistics/screens/TFrmEditPlanning.h"
#include "store/DMCommun.h"
#include "support/Modaux.h"
#include "ui/ChampDate.h"
#include "ui/Navigateur.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace velorin;
using namespace velorin::test;

namespace {

// The demonstration guest house in the real main window, worked as its owner does in the
// season: a stay found in the reservation list and paid, grouped with another on the planning,
// the group invoiced, then the month's income listing printed.
class ParcoursFacturation : public ::testing::Test {
protected:
    ParcoursFacturation()
    {
        // French dates and amounts, as the program sets them at start.
        dates::appliquerConventions();
        // The clock is pinned before anything reads it, and the generator gets the same day as its
        // reference, so the data and the screens agree that the current month is June 2025.
        env.horloge.reglerJour(aujourdhui);
        commun.creer();
        ParametresDemo p;
        p.reference = aujourdhui;
        GenerateurDemo(velorin).generer(p);
        velorin.options().ChargerOptions();
        // Messages raised during setup are discarded, so the final check that no dialog text
        // appeared covers only the path itself.
        env.dialogues.vider();
    }

    // Triggers the menu entry, lets the event loop run, then returns the first open screen that
    // casts to T. When none does, the test fails with the dialog texts, which show any message
    // that kept the screen from opening, and nullptr is returned for the caller's ASSERT_NE.
    template <typename T> T* ouvrir(TfrmPrincipale& fenetre, EntreeMenu entree)
    {
        fenetre.action(entree)->trigger();
        QApplication::processEvents();
        for (T_FrmPI* e : fenetre.ecransOuverts())
            if (auto* ecran = qobject_cast<T*>(e)) return ecran;
        ADD_FAILURE() << env.dialogues.textes().join("\n").toStdString();
        return nullptr;
    }

    static void fermer(T_FrmPI* ecran)
    {
        ecran->close();
        // Flushing DeferredDelete events runs any deletion that closing scheduled, so the screen
        // is gone before the next one is opened.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }

    // Returns a single value from the shared database; each ? placeholder takes the next entry of
    // valeurs in order.
    QVariant valeur(const QString& sql, const QVariantList& valeurs = {}) { return commun.base().valeur(sql, valeurs); }

    // A payment typed as the owner does: "insert", the first mode of payment, the amount, "save".
    static void payer(TFrmSaisieRecettes& d, const QString& montant)
    {
        d.navigateur()->findChild<QToolButton*>("BtnInserer")->click();
        auto* modes = d.findChild<QComboBox*>("cbModePaie");
        ASSERT_GT(modes->count(), 1);
        // Picks the entry whose text is Chèque when the list has one, and index 1 otherwise; the
        // ASSERT above guarantees that index 1 exists.
        modes->setCurrentIndex(modes->findText(u"Chèque"_qs) >= 0 ? modes->findText(u"Chèque"_qs) : 1);
        // In Qt, setCurrentIndex does not emit activated, which comes only from user interaction,
        // so the signal is emitted by hand for the screen to react as it would to a real choice.
        emit modes->activated(modes->currentIndex());
        auto* edMontant = d.findChild<QLineEdit*>("edMontant");
        // Selecting the text first makes the typed keys replace whatever amount the new row starts
        // with, instead of appending to it.
        edMontant->selectAll();
        QTest::keyClicks(edMontant, montant);
        d.navigateur()->findChild<QToolButton*>("BtnEnregistrer")->click();
    }

    // Members are initialised in declaration order. env must exist before commun takes its
    // services and programme, and commun must exist before velorin is built on it; reordering
    // these lines would hand out references to objects not yet built.
    const QDate aujourdhui{2025, 6, 15};
    EnvironnementTest env;
    DMCommun commun{env.services(), env.programme()};
    DMVelorin velorin{commun};
};

} // namespace

TEST_F(ParcoursFacturation, ListerPayerRegrouperFacturerEtImprimerLesRecettes)
{
    // When VELORIN_CAPTURE names a folder, each step saves a screenshot there; when it is empty,
    // no image is written.
    const QString capture = qEnvironmentVariable("VELORIN_CAPTURE");
    TfrmPrincipale fenetre(ContexteEcrans(commun, velorin, env.services()));
    fenetre.setWindowState(Qt::WindowNoState);
    fenetre.show();
    // A fixed 1280 by 800 window that is not maximised gives the screenshots and the planning the
    // same size on every run.
    fenetre.setGeometry(0, 0, 1280, 800);
    QApplication::processEvents();

    // 1. The reservation list opens on this month's arrivals; an option not yet paid and a
    // second stay, neither grouped nor invoiced, are picked from it.
    auto* liste = ouvrir<TListeReservations>(fenetre, EntreeMenu::Reservations);
    ASSERT_NE(liste, nullptr);
    ModeleListe& lignes = liste->modele();
    ASSERT_GT(lignes.rowCount(), 2);
    int ligneOption = -1;
    int autre = -1;
    // True when the stay is not grouped (IdReg null or not positive), has no invoice number and
    // has nothing paid yet, so every later step can still change it.
    const auto libre = [&](int id) {
        return valeur("SELECT COUNT(*) FROM Reservation WHERE Identifiant = ? AND COALESCE(IdReg, 0) <= 0 "
                      "AND COALESCE(NumFac, '') = '' AND DejaPaye = 0",
                   {id})
                   .toInt()
            == 1;
    };
    // Scans in list order. The first free row in state 2 becomes the option and is kept as a row
    // index, because allerLigne needs one. The first other free row, even one in state 2, becomes
    // the other stay and is kept as an identifier.
    for (int l = 0; l < lignes.rowCount(); ++l) {
        const int id = lignes.valeur(l, "Identifiant").toInt();
        if (!libre(id)) continue;
        if (ligneOption < 0 && lignes.valeur(l, "Etat").toInt() == 2)
            ligneOption = l;
        else if (autre < 0)
            autre = id;
    }
    ASSERT_GE(ligneOption, 0) << "an unpaid option among this month's arrivals";
    ASSERT_GT(autre, 0);
    const int option = lignes.valeur(ligneOption, "Identifiant").toInt();
    const double prixOption = valeur("SELECT PrixTotal FROM Reservation WHERE Identifiant = ?", {option}).toDouble();
    const double prixAutre = valeur("SELECT PrixTotal FROM Reservation WHERE Identifiant = ?", {autre}).toDouble();
    // A price above 100 keeps the 100 paid below under the price of the stay.
    ASSERT_GT(prixOption, 100);
    if (!capture.isEmpty()) fenetre.grab().save(capture + "/parcours-liste.png");

    // 2. Opened from the list, it is paid 100 by cheque: the option becomes a booking.
    liste->allerLigne(ligneOption);
    bool paye = false;
    // The handler is set up before Modifier opens the editor. Inside it, a second handler answers
    // the payment dialog that BtnPaiements opens, so the nesting follows the order in which the
    // modal dialogs appear.
    quandModal<TFrmReserv>([&](TFrmReserv* reservation) {
        auto* paiements = reservation->findChild<QPushButton*>("BtnPaiements");
        ASSERT_TRUE(paiements->isEnabled());
        quandModal<TFrmSaisieRecettes>([&](TFrmSaisieRecettes* d) {
            if (!capture.isEmpty()) d->grab().save(capture + "/parcours-paiement.png");
            payer(*d, "100");
            d->findChild<QPushButton*>("BtnQuitter")->click();
            paye = true;
        });
        paiements->click();
        // Checked while the editor is still open: after the payment, the state combo reads Réservé
        // and the amount paid shows a decimal comma, as the French conventions format it.
        EXPECT_EQ(reservation->findChild<QComboBox*>("cbEtat")->currentText(), u"Réservé"_qs);
        EXPECT_EQ(reservation->findChild<QLineEdit*>("edDejaPaye")->text(), "100,00");
        if (!capture.isEmpty()) reservation->grab().save(capture + "/parcours-reservation.png");
        reservation->btnOK()->click();
    });
    // Opens the row chosen by allerLigne in the editor; the handlers above run while it is modal,
    // so the flag and the database checks below come only after it returns.
    liste->Modifier();
    ASSERT_TRUE(paye);
    // State 3, DejaPaye of 100 and entries of type 1 for the stay summing to 100 are the database
    // side of the same payment.
    EXPECT_EQ(valeur("SELECT Etat FROM Reservation WHERE Identifiant = ?", {option}).toInt(), 3);
    EXPECT_EQ(valeur("SELECT DejaPaye FROM Reservation WHERE Identifiant = ?", {option}).toDouble(), 100.0);
    EXPECT_EQ(valeur("SELECT SUM(Montant) FROM DepRec WHERE TypeEcr = 1 AND IdRef = ?", {option}).toDouble(), 100.0);
    fermer(liste);

    // 3. On the planning, the stay is shown and grouped with the other one.
    auto* planning = ouvrir<TFrmPlanning>(fenetre, EntreeMenu::Planning);
    ASSERT_NE(planning, nullptr);
    // The stay's first day and the lowest room id it occupies in Planning together locate its
    // cell.
    const QDate debut = valeur("SELECT DateDeb FROM Reservation WHERE Identifiant = ?", {option}).toDate();
    const int chambre = valeur("SELECT MIN(IdPrest) FROM Planning WHERE IdReservation = ?", {option}).toInt();
    planning->AfficherAPartirDu(debut);
    const ModelePlanning* modele = planning->modele();
    int colonne = -1;
    // Column of that room in the planning model: if the room is listed twice the last match wins,
    // and -1 means it is not shown.
    for (int c = 0; c < modele->chambres().size(); ++c)
        if (modele->chambres().at(c).Identifiant == chambre) colonne = c;
    ASSERT_GE(colonne, 0);
    // The row is the day offset from the window start: a window starting 1 June and a stay from 10
    // June give row 9.
    const QModelIndex cellule = modele->indexDe({colonne, int(modele->fenetre().Debut.daysTo(debut))});
    // Selecting a single cell makes the stay under it current in the editor frame, which the next
    // ASSERT checks before grouping.
    planning->ChoisirPlage(cellule, cellule);
    ASSERT_EQ(planning->cadre()->reservationCourante(), option);
    auto* regrouper = planning->findChild<QPushButton*>("BtnRegrouper");
    ASSERT_EQ(regrouper->text(), "&Regrouper");
    // Clicking Regrouper opens a list of stays as a modal dialog; the handler ticks the other stay
    // by its identifier and confirms.
    quandModal<TListeReservations>([&](TListeReservations* choix) {
        const int l = choix->modele().ligneIdentifiant(autre);
        ASSERT_GE(l, 0) << "the other stay offered";
        choix->modele().setCochee(l, true);
        choix->findChild<QPushButton*>("BtnOk")->click();
    });
    regrouper->click();
    // Grouping gives both stays the same positive IdReg, and the group's price is the sum of the
    // two, within half a cent.
    const int groupe = valeur("SELECT IdReg FROM Reservation WHERE Identifiant = ?", {option}).toInt();
    ASSERT_GT(groupe, 0);
    EXPECT_EQ(valeur("SELECT IdReg FROM Reservation WHERE Identifiant = ?", {autre}).toInt(), groupe);
    EXPECT_NEAR(valeur("SELECT PrixTotal FROM Regroupements WHERE Identifiant = ?", {groupe}).toDouble(),
        prixOption + prixAutre, 0.005);
    // After grouping, the same button offers to ungroup.
    EXPECT_EQ(regrouper->text(), "&Dégrouper");
    if (!capture.isEmpty()) fenetre.grab().save(capture + "/parcours-planning.png");

    // 4. The group is invoiced from the editor's "Editions / Mails": one number for both stays,
    // the invoice previewed and saved, the 100 paid deducted, and the invoice in the list.
    QAction* facture = nullptr;
    // The invoice entry is found by its text in the editor's MenuEditions, so a renamed entry
    // makes the ASSERT below fail.
    for (QAction* a : planning->cadre()->findChild<QMenu*>("MenuEditions")->actions())
        if (a->text() == "Facture") facture = a;
    ASSERT_NE(facture, nullptr);
    ASSERT_TRUE(facture->isEnabled());
    const QString pdfFacture = env.donnees() + "/facture.pdf";
    QString pageFacture;
    // The preview's page text is kept, then it is saved to pdfFacture, the queued path answering
    // the file choice that enregistrerPdf asks for, and the preview is dismissed.
    quandModal<ApercuEtat>([&](ApercuEtat* apercu) {
        pageFacture = apercu->textePage();
        if (!capture.isEmpty()) apercu->grab().save(capture + "/parcours-facture.png");
        env.dialogues.choix.enqueue(pdfFacture);
        EXPECT_TRUE(apercu->enregistrerPdf());
        apercu->reject();
    });
    facture->trigger();
    // The number is read back from the editor; an empty number means no invoice was made, and the
    // dialog texts explain why.
    const QString numero = planning->cadre()->findChild<QLineEdit*>("edNumFacture")->text();
    ASSERT_FALSE(numero.isEmpty()) << env.dialogues.textes().join("\n").toStdString();
    EXPECT_EQ(valeur("SELECT NumFac FROM Reservation WHERE Identifiant = ?", {option}).toString(), numero);
    EXPECT_EQ(valeur("SELECT NumFac FROM Reservation WHERE Identifiant = ?", {autre}).toString(), numero);
    EXPECT_TRUE(pageFacture.startsWith("Page 1 sur ")) << pageFacture.toStdString();
    // The text of every page of the saved PDF, joined, must show the same number.
    const QString texteFacture = pagesTexte(pdfFacture).join("\n");
    EXPECT_TRUE(texteFacture.contains(numero)) << texteFacture.toStdString();
    fermer(planning);

    auto* factures = ouvrir<TFrmListeFact>(fenetre, EntreeMenu::Factures);
    ASSERT_NE(factures, nullptr);
    factures->setPeriode({}, {});
    const int ligneFacture = [&] {
        for (int l = 0; l < factures->modele().rowCount(); ++l)
            if (factures->modele().valeur(l, "NumFac").toString() == numero) return l;
        return -1;
    }();
    ASSERT_GE(ligneFacture, 0);
    // The invoice line carries the group's total and the 100 already paid.
    EXPECT_NEAR(factures->modele().valeur(ligneFacture, "PrixTotal").toDouble(), prixOption + prixAutre, 0.005);
    EXPECT_NEAR(factures->modele().valeur(ligneFacture, "DejaPaye").toDouble(), 100.0, 0.005);
    if (!capture.isEmpty()) fenetre.grab().save(capture + "/parcours-factures.png");
    fermer(factures);

    // 5. The income list of the month prints its listing: previewed, saved as a PDF that
    // shows the cheque with its invoice number.
    auto* recettes = ouvrir<TFrmListeDepRec>(fenetre, EntreeMenu::Recettes);
    ASSERT_NE(recettes, nullptr);
    if (!capture.isEmpty()) fenetre.grab().save(capture + "/parcours-recettes.png");
    const QString pdf = env.donnees() + "/recettes.pdf";
    QString page;
    // The print button opens a selection dialog in ListeRecettes mode whose start date is the
    // first of the clock's month, 1 June 2025. Its Imprimer button opens the preview, which is
    // handled like the invoice one, then Quitter closes the selection.
    quandModal<TFrmEditPlanning>([&](TFrmEditPlanning* selection) {
        EXPECT_EQ(selection->mode(), TFrmEditPlanning::ListeRecettes);
        EXPECT_EQ(selection->findChild<ChampDate*>("edDateDeb")->valeur(), QDate(2025, 6, 1));
        quandModal<ApercuEtat>([&](ApercuEtat* apercu) {
            page = apercu->textePage();
            if (!capture.isEmpty()) apercu->grab().save(capture + "/parcours-apercu.png");
            env.dialogues.choix.enqueue(pdf);
            EXPECT_TRUE(apercu->enregistrerPdf());
            apercu->reject();
        });
        selection->findChild<QPushButton*>("BtnImprimer")->click();
        selection->findChild<QPushButton*>("BtnQuitter")->click();
    });
    recettes->findChild<QPushButton*>("BtnImprimer")->click();
    EXPECT_TRUE(page.startsWith("Page 1 sur ")) << page.toStdString();
    const QStringList pages = pagesTexte(pdf);
    ASSERT_FALSE(pages.isEmpty());
    const QString tout = pages.join("\n");
    EXPECT_TRUE(tout.contains(u"Liste des recettes"_qs)) << tout.toStdString();
    // Collects the listing lines that show both the invoice number and 100,00; exactly one is
    // expected, the cheque from step 2.
    const QStringList lignesCheque = [&] {
        QStringList trouvees;
        for (const QString& l : tout.split('\n'))
            if (l.contains(numero) && l.contains("100,00")) trouvees.append(l);
        return trouvees;
    }();
    EXPECT_EQ(lignesCheque.size(), 1) << tout.toStdString();
    // The footer of the last page ends with Page N sur N, where N is the page count, e.g. Page 2
    // sur 2 for two pages.
    EXPECT_TRUE(derniereLigne(pages.last()).endsWith(u"Page %1 sur %1"_qs.arg(pages.size())));
    fermer(recettes);
    // No dialog message appeared anywhere along the path, since setup emptied the list.
    EXPECT_TRUE(env.dialogues.textes().isEmpty()) << env.dialogues.textes().join("\n").toStdString();
    fenetre.close();
}
