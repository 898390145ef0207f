/*
 * Tests the reservation window TFrmReserv when it is opened on one stored reservation or on a list
 * of them. OK saves and closes only when the entry is valid. Moving through the list saves the
 * current reservation first. The meal panel follows the AffRepas option, and grid column widths
 * carry over from one opening to the next. Each test stores its reservations directly through the
 * reservations service, drives widgets found by object name, and then reads the database back with
 * valeur().
 */
#include "EditeurTest.h"

#include "reservations/screens/TFrmReserv.h"
#include "ui/Navigateur.h"

using namespace velorin;
using namespace velorin::test;

namespace {

class EditeurFenetre : public EditeurTest {
protected:
    // Stores a reserved stay for two people on the blue room, with one tariff line, without going
    // through the window. It returns r.Identifiant as it stands after EnregistrerReservation; a
    // failed save is only recorded as a test failure.
    int reservationDe(int idContact, const QDate& deb, const QDate& fin)
    {
        TReservation r;
        r.IdContact = idContact;
        r.DateDeb = deb;
        r.DateFin = fin;
        r.Etat = EtatReservation::Reserve;
        r.NbPers = 2;
        r.hebergements.append({bleue, hauteSaison, {90.91, 0, 9.09, 0, 100, 0, 0}, 100});
        EXPECT_TRUE(velorin.reservations().EnregistrerReservation(r));
        return r.Identifiant;
    }
    // Searches every child of the window for the object name. A missing widget is reported with
    // that name, and null is returned.
    template <typename T> T* dans(TFrmReserv& fenetre, const char* nom)
    {
        T* w = fenetre.findChild<T*>(QString::fromLatin1(nom));
        EXPECT_NE(w, nullptr) << nom;
        return w;
    }
};

} // namespace

TEST_F(EditeurFenetre, OkEnregistreUneReservationValideEtGardeLaFenetreOuverteSinon)
{
    const int id = reservationDe(dupont, juillet(10), juillet(12));
    TFrmReserv fenetre(contexte, id);
    fenetre.show();
    EXPECT_EQ(fenetre.windowTitle(), "Reservation");
    EXPECT_EQ(fenetre.cadre()->reservationCourante(), id);
    EXPECT_EQ(fenetre.cadre()->disposition(), 1);
    // With a single identifier the navigator stays hidden; the next test passes a list and expects
    // it to be shown.
    EXPECT_FALSE(fenetre.navigateur()->isVisible());
    auto* nbPers = dans<QLineEdit>(fenetre, "edNbPers");

    nbPers->setText("trois");
    // setText does not emit textEdited, so the signal a user's typing would send is emitted by
    // hand to make the frame see the edit.
    emit nbPers->textEdited("trois");
    fenetre.btnOK()->click();
    EXPECT_TRUE(fenetre.isVisible());
    // A non-numeric count is refused: the window stays open and the stored count is still 2.
    EXPECT_EQ(valeur("SELECT NbPers FROM Reservation"), 2);

    nbPers->setText("3");
    emit nbPers->textEdited("3");
    fenetre.btnOK()->click();
    EXPECT_FALSE(fenetre.isVisible());
    EXPECT_EQ(fenetre.result(), QDialog::Accepted);
    EXPECT_EQ(valeur("SELECT NbPers FROM Reservation"), 3);
    // A successful save sends exactly one WMActualiserPlanning to the main window.
    EXPECT_EQ(principale.recus.count(WMActualiserPlanning), 1);
}

TEST_F(EditeurFenetre, PasserAUneAutreReservationEnregistreDAbordLaPremiere)
{
    const int premiere = reservationDe(dupont, juillet(10), juillet(12));
    const int seconde = reservationDe(martin, juillet(20), juillet(21));
    TFrmReserv fenetre(contexte, {premiere, seconde});
    fenetre.show();
    EXPECT_TRUE(fenetre.navigateur()->isVisible());
    auto* remarques = dans<QPlainTextEdit>(fenetre, "edRemarques");
    remarques->setPlainText("Lit bébé");

    // Moving to the next reservation must first save the remark typed on the first one, which the
    // query below reads back.
    fenetre.navigateur()->findChild<QToolButton*>("BtnSuivant")->click();

    EXPECT_EQ(fenetre.cadre()->reservationCourante(), seconde);
    EXPECT_EQ(dans<QLineEdit>(fenetre, "edNom")->text(), "Martin");
    EXPECT_EQ(valeur("SELECT Remarque FROM Reservation WHERE Identifiant = ?", {premiere}), "Lit bébé");

    // A reservation that cannot be saved keeps the window on it.
    dans<QLineEdit>(fenetre, "edNbPers")->setText("x");
    emit dans<QLineEdit>(fenetre, "edNbPers")->textEdited("x");
    fenetre.navigateur()->findChild<QToolButton*>("BtnPrecedent")->click();
    // The count "x" cannot be saved, so Previous leaves the window on the second reservation.
    EXPECT_EQ(fenetre.cadre()->reservationCourante(), seconde);
    fenetre.btnAnnuler()->click();
    EXPECT_EQ(fenetre.result(), QDialog::Rejected);
    // Cancel closes the window as rejected and writes nothing: the second reservation keeps its
    // count of 2.
    EXPECT_EQ(valeur("SELECT NbPers FROM Reservation WHERE Identifiant = ?", {seconde}), 2);
}

TEST_F(EditeurFenetre, LeRepasSuitLOption)
{
    const int id = reservationDe(dupont, juillet(10), juillet(12));
    {
        TFrmReserv fenetre(contexte, id);
        fenetre.show();
        EXPECT_TRUE(dans<QWidget>(fenetre, "PanelRepas")->isVisible());
    }
    reglerOptions([](Options& o) { o.AffRepas = false; });
    TFrmReserv fenetre(contexte, id);
    fenetre.show();
    EXPECT_FALSE(dans<QWidget>(fenetre, "PanelRepas")->isVisible());
}

TEST_F(EditeurFenetre, LesLargeursDesGrillesDuCadreSontGardeesAvecLaFenetre)
{
    const int id = reservationDe(dupont, juillet(10), juillet(12));
    {
        TFrmReserv fenetre(contexte, id);
        fenetre.show();
        dans<QTableView>(fenetre, "GrillePrestations")->setColumnWidth(0, 222);
        // The width is changed and then cancelled. The test expects the width to survive Cancel
        // and the destruction of the window at the end of the scope.
        fenetre.btnAnnuler()->click();
    }
    // Keeping the widths must not show any message; if one appears, the last message is printed.
    EXPECT_TRUE(env.dialogues.textes().isEmpty()) << dernierMessage().toStdString();
    TFrmReserv fenetre(contexte, id);
    fenetre.show();
    EXPECT_EQ(dans<QTableView>(fenetre, "GrillePrestations")->columnWidth(0), 222);
}
