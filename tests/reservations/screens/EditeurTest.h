/*
 * Builds the fixture every editor test runs on. The constructor fills the tables through the
 * shared builders and its own inserts, sets the deposit and booking options, and points the screen
 * context at a recording main window. The reservation frame is created on first use by cadre(),
 * and its catalogue choices come from the articlesChoisis and repasChoisis queues, so a test fills
 * a queue before clicking the button that asks for a choice. Helpers find widgets by object name,
 * type the way a user does, and read the accommodation list back as texts. reservationStockee
 * writes reservations directly through the data module, which lets tests cover loading and
 * conflicts.
 */
#pragma once

#include "../GiteTest.h"
#include "support/FenetrePrincipaleTest.h"

#include "base/DatesFr.h"
#include "reservations/screens/TCadreReserv.h"
#include "ui/ChampsSaisie.h"
#include "ui/ContexteEcrans.h"
#include "ui/GrillesLignes.h"
#include "ui/MessagesFenetre.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace velorin::test {

// The guest house of the editor's tests, on tables built by the real verification: two rooms
// priced by tariff ("Haute saison" 100 a night from June to August, "Semaine" 630 for seven
// nights), a room at a single price, a breakfast, a dinner, the half-board item, two guests
// and a commission type; deposits of 30 %, new reservations booked firm, usual times
// 17:00 and 10:00. The program's French conventions apply while a test runs.
class EditeurTest : public GiteTest {
protected:
    EditeurTest()
    {
        // The default locale is saved before the French conventions replace it, so the destructor
        // can restore it and one test's formats do not leak into the next.
        localeAvant_ = QLocale();
        dates::appliquerConventions();

        // hebergementTarife clears TarifSimple, so these two rooms get their price only from the
        // Tarifs rows added below.
        bleue = hebergementTarife("Chambre bleue");
        verte = hebergementTarife("Chambre verte");
        gite = chambre("Gîte", 80); // single price
        // Both tariff types cover June to August 2026, and the last argument is the number of
        // nights a tariff covers. A seven-night stay offers Semaine, and on five nights it is left
        // without price.
        hauteSaison = typeTarif("Haute saison", QDate(2026, 6, 1), QDate(2026, 8, 31), 1);
        semaine = typeTarif("Semaine", QDate(2026, 6, 1), QDate(2026, 8, 31), 7);
        for (const int h : {bleue, verte}) {
            // Each price is given as HT, VAT and TTC at the 10 % rate: 90.91 + 9.09 = 100 a night,
            // and 572.73 + 57.27 = 630 for the week.
            tarif(h, hauteSaison, 90.91, 9.09, 100);
            tarif(h, semaine, 572.73, 57.27, 630);
        }
        petitDejeuner = article(1, "Petit déjeuner", 8, true, true);
        parking = article(1, "Parking", 11);
        diner = article(2, "Dîner", 22);
        dupont = hote("Dupont", "Jean");
        martin = hote("Martin", "Paul");
        agence = typeCom("Agence", 2, 25);
        // With a 30 % deposit, three nights in one room at 100 give 90,00, and two rooms give
        // 180,00. ModeReserv is the state a new entry takes once a name is typed.
        reglerOptions([](Options& o) {
            o.AvecAcompte = true;
            o.ModeArrhes = 0;
            o.PourcentAcompte = 30;
            o.ArrondiAcompte = 0;
            o.ModeReserv = EtatReservation::Reserve;
            o.HeureArr = QTime(17, 0);
            o.HeureDep = QTime(10, 0);
            o.AffRepas = true;
        });
        // The frame posts its refresh events to principale, whose recus list the tests compare
        // after saving.
        contexte.fenetrePrincipale = &principale;
        env.dialogues.vider();
    }
    ~EditeurTest() override { QLocale::setDefault(localeAvant_); }

    // The frame, shown, with the catalogue choices scripted from the queues below.
    TCadreReserv& cadre()
    {
        // The frame is built on first use, so a test can set options or callbacks before it
        // exists. recreerCadre drops it, and the next call builds a frame that reads the options
        // again.
        if (!cadre_) {
            cadre_ = std::make_unique<TCadreReserv>(contexte);
            // Each request takes the next queued article, and an empty queue answers -1.
            cadre_->choisirArticle
                = [this](int) { return articlesChoisis.isEmpty() ? -1 : articlesChoisis.takeFirst(); };
            cadre_->choisirRepas = [this]() -> std::optional<ChoixRepas> {
                if (repasChoisis.isEmpty()) return std::nullopt;
                return repasChoisis.takeFirst();
            };
            cadre_->resize(560, 900);
            // The frame is shown because QWidget::isVisible is false for any child of a hidden
            // window, and the tests check lbVerrou and PanelRegroupement by visibility.
            cadre_->show();
        }
        return *cadre_;
    }
    void recreerCadre() { cadre_.reset(); }

    template <typename T> T* champ(const char* nom)
    {
        // Looks the widget up by object name among the frame's descendants. A missing widget
        // records a test failure naming it, and the helper still returns null.
        T* w = cadre().findChild<T*>(QString::fromLatin1(nom));
        EXPECT_NE(w, nullptr) << nom;
        return w;
    }
    QLineEdit* edit(const char* nom) { return champ<QLineEdit>(nom); }
    ChampDate* date(const char* nom) { return champ<ChampDate>(nom); }
    QComboBox* liste(const char* nom) { return champ<QComboBox>(nom); }
    QPushButton* bouton(const char* nom) { return champ<QPushButton>(nom); }
    QTableWidget* hebergements() { return champ<QTableWidget>("ListeHebergements"); }
    GrilleLignes* grille(const char* nom) { return champ<GrilleLignes>(nom); }

    // Types into an edit box as the user does.
    void taper(const char* nom, const QString& texte)
    {
        // Focus and select-all make the typed keys replace the whole text. For an empty text, a
        // Backspace erases the selection, so the frame sees a keyboard edit rather than a setText.
        QLineEdit* e = edit(nom);
        e->setFocus();
        e->selectAll();
        if (texte.isEmpty())
            QTest::keyClick(e, Qt::Key_Backspace);
        else
            QTest::keyClicks(e, texte);
    }
    // The accommodation list as texts: name, tariff, price.
    QList<QStringList> lignesHebergement()
    {
        QList<QStringList> lignes;
        QTableWidget* l = hebergements();
        // Reads the name, tariff and price columns of each row. A line without tariff reads as
        // empty strings in the last two.
        for (int i = 0; i < l->rowCount(); ++i)
            lignes.append({l->item(i, 0)->text(), l->item(i, 1)->text(), l->item(i, 2)->text()});
        return lignes;
    }
    void selectionnerLigne(int ligne)
    {
        // ClearAndSelect with Rows selects the whole line and drops any other selection.
        hebergements()->setCurrentCell(ligne, 0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    // The last message shown (not a question).
    QString dernierMessage() const
    {
        // Only information texts are read here; questions are kept apart in
        // env.dialogues.questions().
        const QStringList textes = env.dialogues.textes();
        return textes.isEmpty() ? QString() : textes.last();
    }

    // A new reservation of the guest on the rooms, typed as the user does.
    void nouvelleReservationDe(
        const QString& nom, const QString& prenom, const QList<int>& chambres, const QDate& deb, const QDate& fin)
    {
        // The entry opens in the Libre state. Typing the names afterwards is what moves it to the
        // options' default state and marks it modified.
        cadre().NouvelleReservation(deb, fin, chambres);
        taper("edNom", nom);
        taper("edPrenom", prenom);
        taper("edNbPers", "2");
    }

    // A reservation of the guest stored by the data module, at 100 a night per room under
    // "Haute saison".
    int reservationStockee(int idContact, const QList<int>& chambres, const QDate& deb, const QDate& fin,
        int etat = EtatReservation::Reserve)
    {
        TReservation r;
        r.IdContact = idContact;
        r.DateDeb = deb;
        r.DateFin = fin;
        r.Etat = etat;
        r.NbPers = 2;
        r.HeureArr = QTime(18, 30);
        r.HeureDep = QTime(11, 0);
        // Nights count both ends, so 10 to 12 July gives 3. One room then totals 300, and two
        // rooms 600.
        const int nuits = static_cast<int>(deb.daysTo(fin)) + 1;
        // The times 18:30 and 11:00 differ from the options' 17:00 and 10:00, so a loaded
        // reservation is seen to read its own times.
        for (const int id : chambres) r.hebergements.append({id, hauteSaison, {90.91, 0, 9.09, 0, 100, 0, 0}, 100});
        const double total = 100.0 * nuits * chambres.size();
        r.montants = {90.91 * nuits * chambres.size(), 0, 9.09 * nuits * chambres.size(), 0, total, 0, total};
        // Storing sets r.Identifiant. A refusal fails the test and prints the last message shown.
        EXPECT_TRUE(velorin.reservations().EnregistrerReservation(r)) << dernierMessage().toStdString();
        return r.Identifiant;
    }

    int hebergementTarife(const QString& nom)
    {
        const int id = chambre(nom);
        sql("UPDATE Prestation SET TarifSimple = 0 WHERE Identifiant = ?", {id});
        return id;
    }
    int typeTarif(const QString& nom, const QDate& debut, const QDate& fin, int nbJours, bool avecRepas = false)
    {
        // Identifiers come from a per-fixture counter starting at 1, not from the table.
        const int id = ++dernierTypeTarif_;
        // All seven day-of-week columns are written 0.
        sql("INSERT INTO TypeTarif (Identifiant, Nom, NbJours, Per_Deb, Per_Fin, AvecRepas, Lu, Ma, Me, Je, Ve, Sa, "
            "Di) VALUES (?, ?, ?, ?, ?, ?, 0, 0, 0, 0, 0, 0, 0)",
            {id, nom, nbJours, iso(debut), iso(fin), avecRepas ? 1 : 0});
        return id;
    }
    void tarif(int idPrest, int idTarif, double ht1, double tva1, double ttc1)
    {
        const int id = ++dernierTarif_;
        // Every tariff row is written applicable, with rates 10 and 20 of which only the first
        // carries an amount, and Prix equal to the TTC price.
        sql("INSERT INTO Tarifs (Identifiant, IdPrest, IdTarif, Prix, Applicable, HT1, HT2, Taux1, Taux2, TVA1, TVA2, "
            "TTC1, TTC2) VALUES (?, ?, ?, ?, 1, ?, 0, 10, 20, ?, 0, ?, 0)",
            {id, idPrest, idTarif, ttc1, ht1, tva1, ttc1});
    }
    int typeCom(const QString& nom, int mode, double valeur)
    {
        const int id = ++dernierTypeCom_;
        sql("INSERT INTO TypeCom (Identifiant, Nom, ModeCalc, ValeurCalc) VALUES (?, ?, ?, ?)",
            {id, nom, mode, valeur});
        return id;
    }
    template <typename Modification> void reglerOptions(Modification&& modification)
    {
        // Read, change, store, then reload, so the data module works with the new values. Tests
        // that change options after the frame exists call recreerCadre.
        Options o = velorin.options().lire();
        modification(o);
        velorin.options().enregistrer(o);
        velorin.options().ChargerOptions();
    }
    int compter(const QString& instruction, const QVariantList& valeurs = {})
    {
        return valeur(instruction, valeurs).toInt();
    }

    FenetrePrincipaleTest principale;
    ContexteEcrans contexte{commun, velorin, env.services()};
    QList<int> articlesChoisis; // taken in order
    QList<ChoixRepas> repasChoisis;

    int bleue = 0;
    int verte = 0;
    int gite = 0;
    int hauteSaison = 0;
    int semaine = 0;
    int petitDejeuner = 0;
    int parking = 0;
    int diner = 0;
    int dupont = 0;
    int martin = 0;
    int agence = 0;

private:
    std::unique_ptr<TCadreReserv> cadre_;
    QLocale localeAvant_;
    int dernierTypeTarif_ = 0;
    int dernierTarif_ = 0;
    int dernierTypeCom_ = 0;
};

} // namespace velorin::test
