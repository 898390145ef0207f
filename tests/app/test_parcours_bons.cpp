/*
 * Walks the demonstration guest house, generated for a fixed day, through selling a gift voucher
 * in the real main window. The menu opens the voucher list, and the voucher card is filled through
 * saisir. A room is picked in the services screen, a payment of 50 is recorded and the contract is
 * previewed. The voucher is then converted into a stay, and the database and the planning are
 * checked for that stay. Nested quandModal handlers are each registered before the click that
 * opens their dialog. With VELORIN_CAPTURE set, screenshots are saved there.
 */
#include "support/DossiersTest.h"

#include "app/screens/TfrmPrincipale.h"
#include "base/DatesFr.h"
#include "billing/screens/TFrmBonC.h"
#include "billing/screens/TListeBonsC.h"
#include "catalogue/screens/TFrmPrest.h"
#include "composition/DMVelorin.h"
#include "editions/screens/ApercuEtat.h"
#include "outils/DonneesDemo.h"
#include "planning/screens/ModelePlanning.h"
#include "planning/screens/TFrmPlanning.h"
#include "reservations/screens/TCadreReserv.h"
#include "reservations/screens/TFrmSaisieRecettes.h"
#include "store/DMCommun.h"
#include "support/Modaux.h"
#include "ui/ChampDate.h"
#include "ui/Navigateur.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace velorin;
using namespace velorin::test;

namespace {

// The demonstration guest house in the real main window: a new owner sells a gift voucher,
// takes its payment, previews its contract, books the stay from it and finds it on the planning.
class ParcoursBons : public ::testing::Test {
protected:
    // The date conventions and the clock are set before the base is created and the demonstration
    // generated, so the data is laid out around aujourdhui. Options are loaded once the data
    // exists.
    ParcoursBons()
    {
        dates::appliquerConventions();
        env.horloge.reglerJour(aujourdhui);
        commun.creer();
        ParametresDemo p;
        p.reference = aujourdhui;
        GenerateurDemo(velorin).generer(p);
        velorin.options().ChargerOptions();
        env.dialogues.vider();
    }

    // Shortcut to the base's valeur, with positional ? parameters taken from valeurs.
    QVariant valeur(const QString& sql, const QVariantList& valeurs = {}) { return commun.base().valeur(sql, valeurs); }
    // An ASSERT in this void helper returns from the helper only. A missing field is reported as a
    // failure, but the calling test keeps running.
    static void saisir(QWidget& ecran, const char* nom, const QString& texte)
    {
        auto* e = ecran.findChild<QLineEdit*>(QString::fromLatin1(nom));
        ASSERT_NE(e, nullptr) << nom;
        // Accented names are beyond QTest's keys: the text goes in as typed.
        e->setFocus();
        e->setText(texte);
        // setText emits neither textEdited nor editingFinished, so both are emitted by hand for
        // the screen's handlers to react as if the text had been typed.
        emit e->textEdited(texte);
        emit e->editingFinished();
    }

    // A fixed day keeps the generated demonstration and the free-room search the same on every
    // run.
    const QDate aujourdhui{2025, 6, 15};
    EnvironnementTest env;
    DMCommun commun{env.services(), env.programme()};
    DMVelorin velorin{commun};
};

} // namespace

TEST_F(ParcoursBons, UnBonVenduPayeApercuPuisTransformeEnSejourVisibleAuPlanning)
{
    const QString capture = qEnvironmentVariable("VELORIN_CAPTURE");
    TfrmPrincipale fenetre(ContexteEcrans(commun, velorin, env.services()));
    // A normal window state and a fixed 1280 × 800 geometry make the screenshots comparable.
    fenetre.setWindowState(Qt::WindowNoState);
    fenetre.show();
    fenetre.setGeometry(0, 0, 1280, 800);
    QApplication::processEvents();

    // 1. The menu opens the voucher list, with the demonstration's vouchers.
    fenetre.action(EntreeMenu::BonsCadeaux)->trigger();
    QApplication::processEvents();
    TListeBonsC* liste = nullptr;
    for (T_FrmPI* e : fenetre.ecransOuverts())
        if (auto* l = qobject_cast<TListeBonsC*>(e)) liste = l;
    ASSERT_NE(liste, nullptr) << env.dialogues.textes().join("\n").toStdString();
    // The row count is kept so the new voucher can be seen later as one more row.
    const int avant = liste->modele().rowCount();
    EXPECT_GE(avant, 3);
    if (!capture.isEmpty()) fenetre.grab().save(capture + "/bons-liste.png");

    // Two guests of the demonstration, and a room free for two nights a month from now.
    QString nomDon, prenomDon, nomBen, prenomBen;
    {
        // The first two contacts of TypeContact 2 with a non-empty name and first name, in
        // Identifiant order, become the giver and the beneficiary.
        QSqlQuery q = commun.base().executer("SELECT Nom, Prenom FROM Contact WHERE TypeContact = 2 AND Nom <> '' AND "
                                             "Prenom <> '' ORDER BY Identifiant");
        ASSERT_TRUE(q.next());
        nomDon = q.value(0).toString();
        prenomDon = q.value(1).toString();
        ASSERT_TRUE(q.next());
        nomBen = q.value(0).toString();
        prenomBen = q.value(1).toString();
    }
    const int chambre = valeur("SELECT MIN(Identifiant) FROM Prestation WHERE TypePrest = 0").toInt();
    // Starting 30 days ahead, the start moves one day at a time until the room has no planning row
    // on the start day or the next. For example, if day 30 is taken, day 31 is tried, covering
    // days 31 and 32.
    QDate debut = aujourdhui.addDays(30);
    while (valeur("SELECT COUNT(*) FROM Planning WHERE IdPrest = ? AND Jour >= ? AND Jour <= ?",
               {chambre, debut.toString(Qt::ISODate), debut.addDays(1).toString(Qt::ISODate)})
               .toInt()
        > 0)
        debut = debut.addDays(1);

    // 2. "Ajouter": the voucher is typed, priced, paid and its contract previewed.
    int bon = -1;
    QString apercu;
    // This body runs when the card opens from the BtnAjouter click further down. Until the card
    // closes, that click does not return.
    quandModal<TFrmBonC>([&](TFrmBonC* fiche) {
        saisir(*fiche, "edNomDon", nomDon);
        saisir(*fiche, "edPrenomDon", prenomDon);
        saisir(*fiche, "edNomBen", nomBen);
        saisir(*fiche, "edPrenomBen", prenomBen);
        saisir(*fiche, "edNbJours", "2");
        saisir(*fiche, "edNbPers", "2");
        fiche->findChild<ChampDate*>("edDateValid")->saisir(aujourdhui.addDays(120));
        // Answers the services picker opened by BtnAjouterHebergement: it selects the chosen
        // room's row and confirms.
        quandModal<TFrmPrest>([&](TFrmPrest* p) {
            p->allerLigne(p->modele().ligneIdentifiant(chambre));
            p->findChild<QPushButton*>("BtnOk")->click();
        });
        fiche->findChild<QPushButton*>("BtnAjouterHebergement")->click();
        const double prix = fiche->findChild<QLineEdit*>("edPrixTotal")->text().replace(',', '.').toDouble();
        ASSERT_GT(prix, 0) << env.dialogues.textes().join("\n").toStdString();

        // setCurrentIndex does not emit activated, so the signal is sent by hand to select the
        // second payment mode. The amount is then typed over the selected text and saved.
        quandModal<TFrmSaisieRecettes>([](TFrmSaisieRecettes* d) {
            d->navigateur()->findChild<QToolButton*>("BtnInserer")->click();
            auto* modes = d->findChild<QComboBox*>("cbModePaie");
            modes->setCurrentIndex(1);
            emit modes->activated(1);
            auto* montant = d->findChild<QLineEdit*>("edMontant");
            montant->selectAll();
            QTest::keyClicks(montant, "50");
            d->navigateur()->findChild<QToolButton*>("BtnEnregistrer")->click();
            d->findChild<QPushButton*>("BtnQuitter")->click();
        });
        fiche->findChild<QPushButton*>("BtnPaiements")->click();
        // The voucher has an identifier once its payment has been saved.
        bon = fiche->identifiant();
        ASSERT_GT(bon, 0);
        EXPECT_EQ(fiche->findChild<QLineEdit*>("edDejaPaye")->text(), "50,00");

        // The contract print is found by its caption in the card's print menu.
        QAction* contrat = nullptr;
        for (QAction* a : fiche->findChild<QMenu*>("MenuEditions")->actions())
            if (a->text() == "Contrat") contrat = a;
        ASSERT_NE(contrat, nullptr);
        quandModal<ApercuEtat>([&](ApercuEtat* a) {
            apercu = a->textePage();
            if (!capture.isEmpty()) a->grab().save(capture + "/bons-contrat.png");
            a->reject();
        });
        contrat->trigger();
        EXPECT_FALSE(fiche->findChild<ChampDate*>("edDateEnvoi")->estVide()) << "the contract's sending date";
        if (!capture.isEmpty()) fiche->grab().save(capture + "/bons-fiche.png");

        // 3. The beneficiary books: the voucher becomes a stay and is read-only.
        fiche->findChild<ChampDate*>("edDateDebRes")->saisir(debut);
        fiche->findChild<QPushButton*>("BtnConvertir")->click();
        EXPECT_TRUE(fiche->lectureSeule()) << env.dialogues.textes().join("\n").toStdString();
        if (!capture.isEmpty()) fiche->grab().save(capture + "/bons-transforme.png");
        fiche->btnOK()->click();
    });
    liste->findChild<QAbstractButton*>("BtnAjouter")->click();
    ASSERT_GT(bon, 0);
    EXPECT_FALSE(apercu.isEmpty());
    EXPECT_TRUE(env.dialogues.contient(u"La réservation a été créée avec succès !"_qs));
    EXPECT_EQ(liste->modele().rowCount(), avant + 1);
    // IdReservDest links the voucher to its new stay, and the 50 paid on the voucher must appear
    // as that stay's DejaPaye.
    const int reservation = valeur("SELECT IdReservDest FROM BonsCadeau WHERE Identifiant = ?", {bon}).toInt();
    ASSERT_GT(reservation, 0);
    EXPECT_EQ(valeur("SELECT DejaPaye FROM Reservation WHERE Identifiant = ?", {reservation}).toDouble(), 50.0);
    liste->close();

    // 4. On the planning, the room holds the stay on its first night.
    fenetre.action(EntreeMenu::Planning)->trigger();
    QApplication::processEvents();
    TFrmPlanning* planning = nullptr;
    for (T_FrmPI* e : fenetre.ecransOuverts())
        if (auto* p = qobject_cast<TFrmPlanning*>(e)) planning = p;
    ASSERT_NE(planning, nullptr);
    // The grid is shown from debut. The room's column is searched by Identifiant, and the second
    // index value is the day offset from the window's start. If Debut equals debut, that offset is
    // 0.
    planning->AfficherAPartirDu(debut);
    const ModelePlanning* modele = planning->modele();
    int colonne = -1;
    for (int c = 0; c < modele->chambres().size(); ++c)
        if (modele->chambres().at(c).Identifiant == chambre) colonne = c;
    ASSERT_GE(colonne, 0);
    const QModelIndex cellule = modele->indexDe({colonne, int(modele->fenetre().Debut.daysTo(debut))});
    // Selecting the first night's cell must make the new stay the booking frame's current
    // reservation.
    planning->ChoisirPlage(cellule, cellule);
    EXPECT_EQ(planning->cadre()->reservationCourante(), reservation);
    if (!capture.isEmpty()) fenetre.grab().save(capture + "/bons-planning.png");
}
