/*
 * Drives the planning screen's group button without a display, against the test database. The
 * fixture writes three stays directly into Reservation and Planning, shows July and keeps
 * BtnRegrouper. Each test picks a cell, which loads that night's stay into the editor frame, and
 * queues a handler for the reservation list that opens modally. It then clicks the button, and the
 * handler ticks rows and confirms or rejects. Results are read from IdReg, the Regroupements table
 * and the button caption, which switches between grouping and ungrouping.
 */
#include "reservations/screens/EditeurTest.h"

#include "planning/screens/ModelePlanning.h"
#include "planning/screens/TFrmPlanning.h"
#include "reservations/screens/TCadreReserv.h"
#include "reservations/screens/TListeReservations.h"
#include "support/Modaux.h"

#include <QPushButton>

namespace velorin::test {

namespace {

// The planning from 1 July 2026 over three stays: Dupont in the blue room from the 10th to the
// 11th and in the cottage on the 20th, Martin in the green room from the 15th to the 16th.
class RegroupementPlanning : public EditeurTest {
protected:
    // The clock is set before the stays and the screen exist. Dialogs are cleared last, so each
    // test sees only its own messages.
    RegroupementPlanning()
    {
        env.horloge.reglerJour(juillet(1));
        // premier and troisieme share the contact dupont, but troisieme is never ticked, so it
        // must stay out of the group.
        premier = sejour(bleue, 10, 11, dupont, 200);
        second = sejour(verte, 15, 16, martin, 150);
        troisieme = sejour(gite, 20, 20, dupont, 80);
        planning = std::make_unique<TFrmPlanning>(contexte);
        planning->show();
        planning->AfficherAPartirDu(juillet(1));
        bouton = planning->findChild<QPushButton*>("BtnRegrouper");
        env.dialogues.vider();
    }

    // Takes the next free Identifiant (MAX + 1, or 1 on an empty table) and inserts a state-3
    // reservation with IdReg 0. It then adds one Planning row per day from premierJour to
    // dernierJour inclusive; for example 10 to 11 gives two rows.
    int sejour(int chambre, int premierJour, int dernierJour, int idContact, double prix)
    {
        const int id = valeur("SELECT COALESCE(MAX(Identifiant), 0) + 1 FROM Reservation").toInt();
        sql("INSERT INTO Reservation (Identifiant, IdContact, DateDeb, DateFin, Etat, PrixTotal, DejaPaye, Acompte, "
            "IdReg, NbPers) VALUES (?, ?, ?, ?, 3, ?, 0, 0, 0, 2)",
            {id, idContact, iso(juillet(premierJour)), iso(juillet(dernierJour)), prix});
        for (int j = premierJour; j <= dernierJour; ++j)
            sql("INSERT INTO Planning (IdPrest, Jour, IdReservation, Etat) VALUES (?, ?, ?, 3)",
                {chambre, iso(juillet(j)), id});
        return id;
    }
    // Shows the stay of that room on that day of July in the editor.
    void montrer(int colonne, int jour)
    {
        // The second coordinate is jour - 1 because the display starts on day 1. Column 0 is the
        // blue room and column 1 the green one, as the tests use them.
        const QModelIndex cellule = planning->modele()->indexDe({colonne, jour - 1});
        // A one-cell range selects that night's stay into the editor frame.
        planning->ChoisirPlage(cellule, cellule);
    }
    // Ticks the reservations in the list that opens, then confirms it.
    void cocherDansLaListe(const QList<int>& reservations, QString* message = nullptr)
    {
        // The handler runs when the list opens modally during the next click. It captures by value
        // so it can outlive this call, and it fills message with the list's prompt before ticking,
        // if one was asked for.
        quandModal<TListeReservations>([reservations, message](TListeReservations* liste) {
            if (message) *message = liste->findChild<QLabel*>("LblMessage")->text();
            // Rows are found by reservation id, so the list's order does not matter.
            for (const int id : reservations) liste->modele().setCochee(liste->modele().ligneIdentifiant(id), true);
            liste->findChild<QPushButton*>("BtnOk")->click();
        });
    }
    int groupeDe(int reservation)
    {
        // IdReg 0 means the reservation is in no group.
        return valeur("SELECT IdReg FROM Reservation WHERE Identifiant = ?", {reservation}).toInt();
    }

    // The fixture owns the screen; bouton points to one of its children and is valid only while
    // the screen lives.
    std::unique_ptr<TFrmPlanning> planning;
    QPushButton* bouton = nullptr;
    int premier = 0;
    int second = 0;
    int troisieme = 0;
};

} // namespace

TEST_F(RegroupementPlanning, RegrouperPuisDegrouperDepuisLePlanning)
{
    montrer(0, 10);
    // Makes sure the blue room's night loaded the first stay before grouping.
    ASSERT_EQ(planning->cadre()->reservationCourante(), premier);
    EXPECT_EQ(bouton->text(), "&Regrouper");

    QString message;
    // Only the second stay is ticked; the current reservation joins the group through the action
    // itself.
    cocherDansLaListe({second}, &message);
    bouton->click();
    EXPECT_EQ(message,
        "Sélectionnez les réservations à regrouper avec la réservation actuelle, en cochant la ou les "
        "cases sur la gauche.");
    const int groupe = groupeDe(premier);
    ASSERT_GT(groupe, 0);
    EXPECT_EQ(groupeDe(second), groupe);
    EXPECT_EQ(groupeDe(troisieme), 0);
    // The group takes the current reservation's contact and the sum of the two prices, 200 + 150 =
    // 350.
    EXPECT_EQ(valeur("SELECT IdContact FROM Regroupements WHERE Identifiant = ?", {groupe}).toInt(), dupont);
    EXPECT_EQ(valeur("SELECT PrixTotal FROM Regroupements WHERE Identifiant = ?", {groupe}).toDouble(), 350);
    EXPECT_EQ(bouton->text(), "&Dégrouper");
    EXPECT_EQ(planning->cadre()->reservationCourante(), premier);
    // Exactly one WMActualiserPlanning reached principale.
    EXPECT_EQ(principale.recus.count(WMActualiserPlanning), 1);

    // From another member, the whole group is undone.
    montrer(1, 16);
    // The green stay belongs to the group, so picking it shows the ungroup caption.
    EXPECT_EQ(bouton->text(), "&Dégrouper");
    bouton->click();
    EXPECT_EQ(groupeDe(premier), 0);
    EXPECT_EQ(groupeDe(second), 0);
    // Ungrouping clears IdReg on every member and deletes the group row.
    EXPECT_EQ(compter("SELECT COUNT(*) FROM Regroupements"), 0);
    EXPECT_EQ(bouton->text(), "&Regrouper");
}

TEST_F(RegroupementPlanning, SansAutreReservationCocheeAucunGroupeNeSeFait)
{
    montrer(0, 10);
    // Two runs with no other stay ticked: first only the current stay itself, then nothing at all.
    // Neither run makes a group.
    for (const QList<int>& coches : {QList<int>{premier}, QList<int>{}}) {
        cocherDansLaListe(coches);
        bouton->click();
        EXPECT_EQ(compter("SELECT COUNT(*) FROM Regroupements"), 0);
        EXPECT_EQ(groupeDe(premier), 0);
        EXPECT_EQ(bouton->text(), "&Regrouper");
    }
    // Rejecting the list makes no group and shows no message.
    quandModal<TListeReservations>([](TListeReservations* liste) { liste->reject(); });
    bouton->click();
    EXPECT_EQ(compter("SELECT COUNT(*) FROM Regroupements"), 0);
    EXPECT_TRUE(env.dialogues.messages.isEmpty());
}

} // namespace velorin::test
