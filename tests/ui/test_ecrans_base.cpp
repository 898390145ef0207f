/*
 * Checks the behaviour shared by entry screens built on T_FrmSaisieStd, using TFrmEssai, a small
 * screen with two line edits, a label and a grid. Each test builds the screen over the fixture's
 * contexte. It shows the screen either on its own or as an MDI child through afficherEnfant,
 * closes it, then reads back what was written to TaillePos or TailleCols through base(). Window
 * layout is stored under the key "TFrmEssai_0", and grid widths under the class name plus the
 * grid's object name. Several tests reopen the screen to check that the stored state is applied
 * again. Other tests cover minimum size, the Enter and Escape keys, colour refresh on a message,
 * and OK/Cancel over a bound SourceTable.
 */
#include "support/FenetrePrincipaleTest.h"
#include "ui/FixtureEcrans.h"

#include "ui/MessagesFenetre.h"
#include "ui/Navigateur.h"
#include "ui/PanneauDegrade.h"
#include "ui/T_FrmPI.h"
#include "ui/T_FrmSaisieStd.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace velorin;
using namespace velorin::test;

namespace {

// A screen with two edit boxes, a label and a text grid.
class TFrmEssai : public T_FrmSaisieStd {
    Q_OBJECT
public:
    // Builds the widgets inside centre(). The object name "GrilleTexte" becomes the Grille value
    // in TailleCols, so renaming it would orphan the widths already stored for it.
    explicit TFrmEssai(ContexteEcrans& contexte)
        : T_FrmSaisieStd(contexte)
    {
        setWindowTitle(QStringLiteral("Essai"));
        auto* disposition = new QVBoxLayout(centre());
        titre = new QLabel(QStringLiteral("Nom"), centre());
        premier = new QLineEdit(centre());
        premier->setObjectName(QStringLiteral("edPremier"));
        second = new QLineEdit(centre());
        second->setObjectName(QStringLiteral("edSecond"));
        grille = new QTableWidget(2, 3, centre());
        grille->setObjectName(QStringLiteral("GrilleTexte"));
        // Each pointer is cast to QWidget* so that the braced list has a single element type; the
        // four pointers have different static types.
        for (QWidget* w : {static_cast<QWidget*>(titre), static_cast<QWidget*>(premier), static_cast<QWidget*>(second),
                 static_cast<QWidget*>(grille)})
            disposition->addWidget(w);
        // 520×340 is the design size. A first opening with nothing stored keeps exactly this size,
        // as PremiereOuvertureALaTailleDeConception expects.
        resize(520, 340);
    }

    // Set refuser to make Valider fail, so that OK leaves the screen open. validations counts how
    // many times OK reached Valider.
    bool refuser = false;
    int validations = 0;

    QLabel* titre;
    QLineEdit* premier;
    QLineEdit* second;
    QTableWidget* grille;

protected:
    // Returning false keeps the screen visible and nothing is written to the bound table, as the
    // OK test shows with refuser set.
    bool Valider() override
    {
        ++validations;
        return !refuser;
    }
};

class EcransBase : public FixtureEcrans {
protected:
    // Reads the single TaillePos row for a window key, with fields in the order PosX, PosY, Larg,
    // Haut, Autre. When no row exists it returns a value-initialised TDisposition, so callers can
    // compare it directly against an expected value.
    TDisposition dispositionStockee(const QString& fenetre)
    {
        QSqlQuery q
            = base().executer("SELECT PosX, PosY, Larg, Haut, Autre FROM TaillePos WHERE Fenetre = ?", {fenetre});
        if (!q.next()) return {};
        return {q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt(), q.value(3).toInt(), q.value(4).toInt()};
    }
};

} // namespace

TEST_F(EcransBase, PremiereOuvertureALaTailleDeConception)
{
    TFrmEssai ecran(contexte);
    ecran.show();
    EXPECT_EQ(ecran.cleFenetre(), "TFrmEssai");
    EXPECT_FALSE(ecran.dispositionTrouvee());
    // With nothing stored, the first disposition holds -1 in all five fields, and
    // dispositionTrouvee reports false.
    EXPECT_EQ(ecran.dispositions().first(), (TDisposition{-1, -1, -1, -1, -1}));
    EXPECT_EQ(ecran.size(), QSize(520, 340));
    EXPECT_GE(ecran.minimumWidth(), 400);
    EXPECT_GE(ecran.minimumHeight(), 250);
    ecran.close();
    EXPECT_TRUE(env.dialogues.messages.isEmpty());
}

TEST_F(EcransBase, RouverteOuElleAEteLaisseeDansLaZoneDesEcrans)
{
    QMainWindow principale;
    auto* zone = new QMdiArea;
    principale.setCentralWidget(zone);
    principale.resize(1200, 800);
    principale.show();
    // zoneEcrans must be set before afficherEnfant so that the screen opens as a subwindow of this
    // area.
    contexte.zoneEcrans = zone;

    // A QPointer is used because the closed child deletes itself; isNull becomes true only once
    // the deferred deletion has run.
    QPointer<TFrmEssai> ecran = new TFrmEssai(contexte);
    QMdiSubWindow* sous = ecran->afficherEnfant();
    ASSERT_NE(sous, nullptr);
    EXPECT_TRUE(sous->isVisible());
    sous->move(35, 45);
    sous->resize(610, 430);
    ecran->close();
    // Flushes pending deleteLater calls so that the closed child is really destroyed before the
    // area and the stored row are checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(ecran.isNull());
    EXPECT_TRUE(zone->subWindowList().isEmpty());
    // The stored place is the subwindow's geometry: move(35,45) and resize(610,430) give
    // {35,45,610,430,0}.
    EXPECT_EQ(dispositionStockee("TFrmEssai_0"), (TDisposition{35, 45, 610, 430, 0}));

    auto* rouvert = new TFrmEssai(contexte);
    QMdiSubWindow* sous2 = rouvert->afficherEnfant();
    EXPECT_TRUE(rouvert->dispositionTrouvee());
    EXPECT_EQ(sous2->geometry(), QRect(35, 45, 610, 430));

    // Maximised, then reopened maximised.
    sous2->showMaximized();
    sous2->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // A maximised window is stored as position 0,0 with width and height -2, and reopening with
    // that row gives a maximised subwindow.
    EXPECT_EQ(dispositionStockee("TFrmEssai_0"), (TDisposition{0, 0, -2, -2, 0}));
    auto* maximise = new TFrmEssai(contexte);
    QMdiSubWindow* sous3 = maximise->afficherEnfant();
    EXPECT_TRUE(sous3->isMaximized());
    // The window is restored and given a known geometry first, so the minimised close below has a
    // definite normal place to store.
    sous3->showNormal();
    sous3->setGeometry(50, 60, 620, 440);

    // Closed while minimised (the program quit with it as an icon): the place it had is kept.
    sous3->showMinimized();
    sous3->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(dispositionStockee("TFrmEssai_0"), (TDisposition{50, 60, 620, 440, 0}));
}

// Each inner block destroys its screen at scope end. A standalone window uses the same key
// "TFrmEssai_0" as an MDI child.
TEST_F(EcransBase, FenetreIndependanteRouverteOuElleAEteLaissee)
{
    {
        TFrmEssai ecran(contexte);
        ecran.show();
        ecran.move(120, 90);
        ecran.resize(700, 450);
        ecran.close();
    }
    {
        TFrmEssai ecran(contexte);
        ecran.show();
        EXPECT_EQ(ecran.pos(), QPoint(120, 90));
        EXPECT_EQ(ecran.size(), QSize(700, 450));
        ecran.showMaximized();
        ecran.close();
    }
    // A standalone window closed maximised is stored exactly like an MDI child: {0,0,-2,-2,0}.
    EXPECT_EQ(dispositionStockee("TFrmEssai_0"), (TDisposition{0, 0, -2, -2, 0}));
    TFrmEssai ecran(contexte);
    ecran.show();
    EXPECT_TRUE(ecran.isMaximized());
    ecran.close();
}

TEST_F(EcransBase, UneTailleTropPetiteDonneLeMinimum)
{
    // Stores a 100×80 size, which is below the minimum. On reopening, the screen is raised to at
    // least 400×250 rather than shrunk to the stored size.
    base().executer("INSERT INTO TaillePos VALUES ('POSTE-TEST', 'TFrmEssai_0', 10, 10, 100, 80, 0)");
    TFrmEssai ecran(contexte);
    ecran.show();
    EXPECT_GE(ecran.width(), 400);
    EXPECT_GE(ecran.height(), 250);
    ecran.close();
}

TEST_F(EcransBase, EchapFermeEtEntreePasseAuControleSuivant)
{
    FenetrePrincipaleTest principale;
    // Assigned before the screen is built so that closing can notify this window.
    // FenetrePrincipaleTest lists in recus the event types it receives.
    contexte.fenetrePrincipale = &principale;
    TFrmEssai ecran(contexte);
    ecran.show();
    ecran.activateWindow();
    // Keyboard focus checks need an active window; without it, hasFocus would stay false even
    // after setFocus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&ecran));
    ecran.premier->setFocus();
    // Enter moves focus to the next control, as Tab would.
    QTest::keyClick(ecran.premier, Qt::Key_Return);
    EXPECT_TRUE(ecran.second->hasFocus());

    // Escape hides the standalone screen with result Rejected and sends WMCacherAide to the main
    // window. The layout is still saved: exactly one row.
    QTest::keyClick(ecran.second, Qt::Key_Escape);
    EXPECT_FALSE(ecran.isVisible());
    EXPECT_EQ(ecran.result(), QDialog::Rejected);
    EXPECT_EQ(principale.recus, QList<QEvent::Type>{WMCacherAide});
    EXPECT_EQ(compter("SELECT COUNT(*) FROM TaillePos WHERE Fenetre = 'TFrmEssai_0'"), 1);
}

TEST_F(EcransBase, EchapFermeLaFenetreEnfant)
{
    QMdiArea zone;
    zone.resize(900, 600);
    zone.show();
    contexte.zoneEcrans = &zone;
    QPointer<TFrmEssai> ecran = new TFrmEssai(contexte);
    ecran->afficherEnfant();
    // On an MDI child, Escape closes and destroys both the screen and its subwindow.
    QTest::keyClick(ecran.data(), Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(ecran.isNull());
    EXPECT_TRUE(zone.subWindowList().isEmpty());
}

TEST_F(EcransBase, CouleursAppliqueesEtRappliqueesSurMessage)
{
    TFrmEssai ecran(contexte);
    ecran.show();
    // Reads colour slot n from commun.couleurs(), converting n to std::size_t for indexing. Slot 4
    // colours the window background and the grid header, slot 6 the label text, and slot 5 the end
    // colour of panelBas.
    const auto couleur = [this](int n) { return couleurs::versQColor(commun.couleurs()[std::size_t(n)]); };
    EXPECT_EQ(ecran.palette().color(QPalette::Window), couleur(4));
    EXPECT_EQ(ecran.titre->palette().color(QPalette::WindowText), couleur(6));
    EXPECT_EQ(ecran.panelBas()->couleurFin(), couleur(5));
    EXPECT_EQ(ecran.grille->horizontalHeader()->palette().color(QPalette::Button), couleur(4));

    TCouleurs nouvelles = commun.couleurs();
    nouvelles[4] = 0x00FF00;
    nouvelles[6] = 0x0000FF;
    commun.EnregistrerCouleurs(nouvelles);
    // The colours are reapplied only on WMChangementCouleur. With the new values, 0x00FF00 gives
    // QColor(0,255,0) and 0x0000FF gives QColor(255,0,0).
    envoyerMessage(&ecran, WMChangementCouleur);
    EXPECT_EQ(ecran.palette().color(QPalette::Window), QColor(0, 0xFF, 0));
    EXPECT_EQ(ecran.titre->palette().color(QPalette::WindowText), QColor(0xFF, 0, 0));
    ecran.close();
}

TEST_F(EcransBase, LargeursDesGrillesConservees)
{
    {
        TFrmEssai ecran(contexte);
        ecran.show();
        ecran.grille->setColumnWidth(0, 140);
        ecran.grille->setColumnWidth(1, 60);
        ecran.grille->setColumnWidth(2, 75);
        ecran.close();
    }
    // A text grid keeps every column.
    EXPECT_EQ(compter("SELECT COUNT(*) FROM TailleCols WHERE Fenetre = 'TFrmEssai' AND Grille = 'GrilleTexte'"), 3);
    TFrmEssai ecran(contexte);
    ecran.show();
    EXPECT_EQ(ecran.grille->columnWidth(0), 140);
    EXPECT_EQ(ecran.grille->columnWidth(1), 60);
    // The last column is never given a stored width.
    EXPECT_NE(ecran.grille->columnWidth(2), 75);
    ecran.close();
}

TEST_F(EcransBase, OkEnregistreLEnregistrementEtAnnulerLAbandonne)
{
    base().executer("CREATE TABLE Fiche (Identifiant Integer, Nom Char(30), Ville Char(30))");
    base().executer("INSERT INTO Fiche VALUES (1, 'Dupont', 'Paris'), (2, 'Martin', 'Lyon')");

    {
        TFrmEssai ecran(contexte);
        // Binds records 1 and 2 of Fiche, then ties each line edit to a column. DefinirSource
        // makes the navigator visible and fills the edits from the first record.
        auto* source = new SourceTable(base(), "Fiche", {1, 2}, &ecran);
        source->lier(ecran.premier, "Nom");
        source->lier(ecran.second, "Ville");
        ecran.DefinirSource(source);
        ecran.show();
        EXPECT_TRUE(ecran.navigateur()->isVisible());
        EXPECT_EQ(ecran.premier->text(), "Dupont");
        // BtnSuivant moves to record 2, so the edits now show Martin and Lyon.
        ecran.navigateur()->findChild<QToolButton*>("BtnSuivant")->click();
        EXPECT_EQ(ecran.premier->text(), "Martin");
        ecran.second->setText("Lille");
        ecran.refuser = true;
        // With Valider refusing, OK leaves the screen open and Lille is not written.
        ecran.btnOK()->click();
        EXPECT_TRUE(ecran.isVisible());
        EXPECT_EQ(compter("SELECT COUNT(*) FROM Fiche WHERE Ville = 'Lille'"), 0);
        ecran.refuser = false;
        ecran.btnOK()->click();
        EXPECT_FALSE(ecran.isVisible());
        EXPECT_EQ(ecran.result(), QDialog::Accepted);
        EXPECT_FALSE(ecran.annule());
    }
    // After the accepted OK, only record 2 has Ville Lille; record 1 is untouched.
    EXPECT_EQ(compter("SELECT COUNT(*) FROM Fiche WHERE Identifiant = 2 AND Ville = 'Lille'"), 1);

    TFrmEssai ecran(contexte);
    auto* source = new SourceTable(base(), "Fiche", {1}, &ecran);
    source->lier(ecran.premier, "Nom");
    ecran.DefinirSource(source);
    ecran.show();
    ecran.premier->setText("O'Hara");
    // Cancel rejects the dialog and sets annule(). It also puts the original value Dupont back
    // into the edit, and the typed "O'Hara" never reaches the table.
    ecran.btnAnnuler()->click();
    EXPECT_EQ(ecran.result(), QDialog::Rejected);
    EXPECT_TRUE(ecran.annule());
    EXPECT_EQ(ecran.premier->text(), "Dupont");
    EXPECT_EQ(compter("SELECT COUNT(*) FROM Fiche WHERE Nom = 'Dupont'"), 1);
}

#include "test_ecrans_base.moc"
