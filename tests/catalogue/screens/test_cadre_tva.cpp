/*
 * Drives the VAT detail frame and its dialog through simulated keys, focus and clicks, with a
 * service line bound by lier. The fixture puts the frame in a plain window under the French
 * conventions, so the decimal separator is the comma. ligneService builds a line whose net and VAT
 * parts are derived from its gross part 1. The tests check what the edits accept, and how typing
 * on the net or gross side rewrites the bound record and the labels. They also check the question
 * asked when a line's rates differ from the options' 10 and 20, and how the rate titles follow the
 * amounts shown.
 */
#include "EcransCatalogue.h"

#include "base/DatesFr.h"
#include "catalogue/LignesTable.h"
#include "catalogue/screens/TCadreDetailTVA.h"
#include "catalogue/screens/TFicheDetTVA.h"
#include "ui/EditNombre.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace velorin;
using namespace velorin::test;

namespace {

class CadreTVA : public EcransCatalogue {
protected:
    CadreTVA()
    {
        // Applied before any typing, so the edits accept and show the comma as decimal separator.
        dates::appliquerConventions();
        auto* disposition = new QVBoxLayout(&fenetre);
        // The frame is parented to fenetre, which deletes it; cadre is only a pointer to it.
        cadre = new TCadreDetailTVA(contexte, &fenetre);
        disposition->addWidget(cadre);
    }

    // A service line at the rates given, gross part 1 = ttc1.
    QSqlRecord ligneService(double taux1, double taux2, double ttc1 = 0)
    {
        // A new PrestCompl record with the table's columns. calculerDepuisTTC then fills the net
        // and VAT amounts from TTC1 and the rates.
        QSqlRecord l = lignes::nouvelle(t.base(), "PrestCompl");
        l.setValue("Taux1", taux1);
        l.setValue("Taux2", taux2);
        l.setValue("TTC1", ttc1);
        calculerDepuisTTC(l, 1);
        return l;
    }
    QString texte(const char* nom) const { return cadre->findChild<QLabel*>(nom)->text(); }
    QString titre1() const { return texte("LblTitreTaux1"); }

    // The bound line outlives the window, which may still send focus events as it goes.
    QSqlRecord ligne;
    // Declared after ligne, so it is destroyed first and its widgets never reach a destroyed line.
    QWidget fenetre;
    TCadreDetailTVA* cadre = nullptr;
};

} // namespace

TEST_F(CadreTVA, ToucheesRefuseesOuAcceptees)
{
    struct Cas {
        const char* frappe;
        QString attendu;
    };
    // The locale's separator is the comma once the French conventions apply.
    const Cas lesCas[] = {
        {"12.5", "12,5"},
        {"12,5", "12,5"},
        {"1.2.3", "1,23"},
        {"1,5,", "1,5"},
        {"-5", "-5"},
        {"5-", "5"},
        {"--1", "-1"},
        {"a1b", "1"},
        {"4 2", "42"},
        {".5", ",5"},
    };
    ligne = ligneService(10, 20);
    cadre->lier(&ligne);
    // Each case starts from an empty box, so the result depends only on its own keys. In 1.2.3 the
    // first dot becomes the comma and later dots are dropped, giving 1,23. A minus after a digit
    // or a second minus is refused, and letters and spaces are skipped.
    for (const Cas& cas : lesCas) {
        EditNombre* ht1 = cadre->edHT(1);
        ht1->clear();
        QTest::keyClicks(ht1, cas.frappe);
        EXPECT_EQ(ht1->text(), cas.attendu) << cas.frappe;
    }
    // Backspace is taken, and a "-" only goes into an empty box.
    EditNombre* ttc2 = cadre->edTTC(2);
    // 34 then Backspace leaves 3, and the minus typed next is refused as the box is not empty.
    // After a second Backspace the box is empty, so -7 goes in whole.
    ttc2->clear();
    QTest::keyClicks(ttc2, "34");
    QTest::keyClick(ttc2, Qt::Key_Backspace);
    QTest::keyClicks(ttc2, "-");
    EXPECT_EQ(ttc2->text(), "3");
    QTest::keyClick(ttc2, Qt::Key_Backspace);
    QTest::keyClicks(ttc2, "-7");
    EXPECT_EQ(ttc2->text(), "-7");
}

TEST_F(CadreTVA, SaisieHTPuisTTCSelonLeCote)
{
    // Rate 2 at 5.5 differs from the current 20, so binding asks once; the queued false keeps it.
    ligne = ligneService(10, 5.5);
    dialogues().reponses.enqueue(false); // keeps 5.5 %, which is not a current rate
    cadre->lier(&ligne);
    QSignalSpy modifications(cadre, &TCadreDetailTVA::ligneModifiee);

    // On the net side, 45.45 at 10 % gives VAT 4.545, stored as 4.55, and gross 50.00. The gross
    // edit, the total label and PrixUnit all follow.
    cadre->saisie().setCote(CoteSaisie::HT);
    QTest::keyClicks(cadre->edHT(1), "45.45");
    EXPECT_DOUBLE_EQ(ligne.value("TVA1").toDouble(), 4.55);
    EXPECT_DOUBLE_EQ(ligne.value("TTC1").toDouble(), 50.00);
    EXPECT_DOUBLE_EQ(ligne.value("PrixUnit").toDouble(), 50.00);
    EXPECT_EQ(texte("LblTVA1"), "4,55");
    EXPECT_EQ(cadre->edTTC(1)->text(), "50");
    EXPECT_EQ(texte("LblTotalTTC"), "50");
    EXPECT_FALSE(modifications.isEmpty());

    // On the gross side, 100 at 5.5 % gives net 100 / 1.055 = 94.786, stored as 94.79, and VAT
    // 5.21. The totals add both parts: 45.45 + 94.79 = 140.24 net, 4.55 + 5.21 = 9.76 VAT and 50 +
    // 100 = 150 gross.
    cadre->saisie().setCote(CoteSaisie::TTC);
    QTest::keyClicks(cadre->edTTC(2), "100");
    EXPECT_DOUBLE_EQ(ligne.value("HT2").toDouble(), 94.79);
    EXPECT_DOUBLE_EQ(ligne.value("TVA2").toDouble(), 5.21);
    EXPECT_EQ(cadre->edHT(2)->text(), "94,79");
    EXPECT_EQ(texte("LblTotalHT"), "140,24");
    EXPECT_EQ(texte("LblTotalTVA"), "9,76");
    EXPECT_EQ(texte("LblTotalTTC"), "150");

    // On the gross side a net part typed changes nothing else.
    cadre->edHT(1)->clear();
    QTest::keyClicks(cadre->edHT(1), "30");
    EXPECT_DOUBLE_EQ(ligne.value("HT1").toDouble(), 30);
    EXPECT_DOUBLE_EQ(ligne.value("TVA1").toDouble(), 4.55);
    EXPECT_DOUBLE_EQ(ligne.value("TTC1").toDouble(), 50);
}

TEST_F(CadreTVA, EntreeDansUneCaseEtFlechesEntreLesLignes)
{
    ligne = ligneService(10, 20);
    cadre->lier(&ligne);
    // Focus changes need a shown and active window, so the test waits for activation before
    // setting focus.
    fenetre.show();
    fenetre.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&fenetre));

    // Entering a box chooses the side: a gross box sets TTC, a net box HT. The arrows then move
    // within the same column between parts 1 and 2.
    cadre->edTTC(1)->setFocus();
    EXPECT_EQ(cadre->saisie().cote(), CoteSaisie::TTC);
    cadre->edHT(1)->setFocus();
    EXPECT_EQ(cadre->saisie().cote(), CoteSaisie::HT);
    QTest::keyClick(cadre->edHT(1), Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), cadre->edHT(2));
    QTest::keyClick(cadre->edHT(2), Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), cadre->edHT(1));
    cadre->edTTC(1)->setFocus();
    QTest::keyClick(cadre->edTTC(1), Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), cadre->edTTC(2));
    EXPECT_EQ(cadre->saisie().cote(), CoteSaisie::TTC);
    QTest::keyClick(cadre->edTTC(2), Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), cadre->edTTC(1));
}

TEST_F(CadreTVA, TauxDifferentsDesTauxActuels)
{
    struct Cas {
        const char* libelle;
        double taux1;
        double taux2;
        bool reponse;
        bool question;
        QString titre;
    };
    const Cas lesCas[] = {
        {"taux actuels", 10, 20, true, false, u"TVA à 10 %"_qs},
        {"19,6 gardé", 19.6, 20, false, true, u"TVA à 19,6 %"_qs},
        {"19,6 remplacé", 19.6, 20, true, true, u"TVA à 10 %"_qs},
        {"taux 2 différent", 10, 5.5, true, true, u"TVA à 10 %"_qs},
        {"taux nul", 0, 0, true, false, u"TVA à 0 %"_qs},
    };
    // Each case resets the dialogue log and answers, and a fresh spy counts only the signals sent
    // while binding. In these cases a question comes when a rate differs from the current 10 and
    // 20, and none for zero rates, which are titled 0 %.
    for (const Cas& cas : lesCas) {
        dialogues().vider();
        dialogues().reponses.clear();
        dialogues().reponses.enqueue(cas.reponse);
        ligne = ligneService(cas.taux1, cas.taux2, 110);
        QSignalSpy modifications(cadre, &TCadreDetailTVA::ligneModifiee);
        cadre->lier(&ligne);
        EXPECT_EQ(dialogues().questions(), cas.question ? QStringList{TCadreDetailTVA::questionTaux()} : QStringList())
            << cas.libelle;
        EXPECT_EQ(titre1(), cas.titre) << cas.libelle;
        // The line changes, and ligneModifiee fires once, only when the question was asked and
        // answered yes. Keeping the old rate or having nothing to ask leaves it untouched.
        const bool remplace = cas.question && cas.reponse;
        EXPECT_EQ(modifications.size(), remplace ? 1 : 0) << cas.libelle;
        if (remplace) {
            EXPECT_EQ(ligne.value("Taux2").toDouble(), 20) << cas.libelle;
            // What the guest pays stays; the net and VAT parts follow the new rates.
            EXPECT_DOUBLE_EQ(ligne.value("TTC1").toDouble(), 110) << cas.libelle;
        }
    }
}

// The titles agree with the amounts shown beside them. A room priced at older rates whose new
// rates are applied is split again at once from its gross price; a row whose VAT contradicts its rate
// shows the rate its amounts carry; a stay's total summed from rounded nights shows its rate.
TEST_F(CadreTVA, LesTitresSAccordentAvecLesMontants)
{
    struct Cas {
        const char* libelle;
        double taux1, ht1, tva1, ttc1;
        bool question;
        QString titre, ht, tva;
    };
    const Cas lesCas[] = {
        {"prix à 5,5 %, nouveaux taux appliqués", 5.5, 227.49, 12.51, 240, true, u"TVA à 10 %"_qs, "218,18", "21,82"},
        {"taux de 10 % sans TVA", 10, 240, 0, 240, false, u"TVA à 0 %"_qs, "240", "0"},
        {"en accord", 10, 218.18, 21.82, 240, false, u"TVA à 10 %"_qs, "218,18", "21,82"},
    };
    // In the first case the 5.5 % prices are replaced at 10 %, so 240 is split again as 240 / 1.1
    // = 218.18 net and 21.82 VAT. In the second, rate 10 with no VAT is titled with the 0 % its
    // amounts carry. In the third, the amounts already fit 10 %.
    for (const Cas& cas : lesCas) {
        SCOPED_TRACE(cas.libelle);
        dialogues().vider();
        dialogues().reponses.clear();
        dialogues().reponses.enqueue(true);
        ligne = lignes::nouvelle(t.base(), "PrestCompl");
        // Columns are set one by one so the split can contradict the rate; nothing recalculates
        // them before lier.
        for (const auto& [colonne, valeur] : {std::pair{"Taux1", cas.taux1}, {"Taux2", 20.0}, {"HT1", cas.ht1},
                 {"TVA1", cas.tva1}, {"TTC1", cas.ttc1}, {"HT2", 0.0}, {"TVA2", 0.0}, {"TTC2", 0.0}})
            ligne.setValue(colonne, valeur);
        cadre->lier(&ligne);
        EXPECT_EQ(dialogues().questions().size(), cas.question ? 1 : 0);
        EXPECT_EQ(titre1(), cas.titre);
        EXPECT_EQ(cadre->edHT(1)->text(), cas.ht);
        EXPECT_EQ(texte("LblTVA1"), cas.tva);
        EXPECT_DOUBLE_EQ(ligne.value("TTC1").toDouble(), cas.ttc1) << "what the guest pays is kept";
    }
    // With fixed amounts, 9.1 VAT over 90.9 net is 10.01 %, titled 10 %; no VAT over 240 is titled
    // 0 %.
    cadre->AfficherMontants(TMontantsTVA{90.9, 0, 9.1, 0, 100, 0, 100});
    EXPECT_EQ(titre1(), u"TVA à 10 %"_qs);
    cadre->AfficherMontants(TMontantsTVA{240, 0, 0, 0, 240, 0, 240});
    EXPECT_EQ(titre1(), u"TVA à 0 %"_qs);
}

TEST_F(CadreTVA, SansLigneEtMontantsFixes)
{
    // With no line bound, both edits of each part are read-only and keys typed in them change
    // nothing.
    cadre->lier(nullptr);
    for (int partie : {1, 2}) {
        EXPECT_TRUE(cadre->edHT(partie)->isReadOnly());
        EXPECT_TRUE(cadre->edTTC(partie)->isReadOnly());
    }
    QTest::keyClicks(cadre->edHT(1), "12");
    EXPECT_EQ(cadre->edHT(1)->text(), "");

    // Fixed amounts show in labels while the edits are hidden: 100 net and 10 VAT at part 1 give
    // the 10 % title.
    TMontantsTVA montants{100, 0, 10, 0, 110, 0, 110};
    cadre->AfficherMontants(montants);
    fenetre.show();
    EXPECT_FALSE(cadre->edHT(1)->isVisible());
    EXPECT_EQ(texte("LblHT1"), "100");
    EXPECT_EQ(texte("LblTTC1"), "110");
    EXPECT_EQ(titre1(), u"TVA à 10 %"_qs);
    // No net part at rate 2: the column shows the current rate.
    EXPECT_EQ(texte("LblTitreTaux2"), u"TVA à 20 %"_qs);
    EXPECT_EQ(texte("LblTotalTTC"), "110");
}

TEST_F(CadreTVA, FicheSurUneLigne)
{
    // Gross 22 at 10 % gives net 20 for part 1.
    ligne = ligneService(10, 20, 22);
    // The handler is set up before EditerLigne opens the modal dialog. It checks the dialog opens
    // on the net box of part 1, replaces the selected 20 with 40 and accepts, so the line gets net
    // 40 and PrixUnit 44.
    quandModal<TFicheDetTVA>([](TFicheDetTVA* fiche) {
        EXPECT_EQ(fiche->windowTitle(), u"Détail du prix TTC"_qs);
        EXPECT_EQ(fiche->focusWidget(), fiche->cadre()->edHT(1));
        EXPECT_EQ(fiche->cadre()->saisie().cote(), CoteSaisie::HT);
        fiche->cadre()->edHT(1)->selectAll();
        QTest::keyClicks(fiche->cadre()->edHT(1), "40");
        fiche->btnOK()->click();
    });
    ASSERT_TRUE(TFicheDetTVA::EditerLigne(contexte, ligne, nullptr));
    EXPECT_DOUBLE_EQ(ligne.value("HT1").toDouble(), 40);
    EXPECT_DOUBLE_EQ(ligne.value("PrixUnit").toDouble(), 44);

    // Cancelling returns false, and the 9 typed does not reach the line, which keeps net 40.
    quandModal<TFicheDetTVA>([](TFicheDetTVA* fiche) {
        QTest::keyClicks(fiche->cadre()->edHT(1), "9");
        fiche->btnAnnuler()->click();
    });
    EXPECT_FALSE(TFicheDetTVA::EditerLigne(contexte, ligne, nullptr));
    EXPECT_DOUBLE_EQ(ligne.value("HT1").toDouble(), 40);
}
