/*
 * Checks that the planning, its reservation editor and the tariff type screens stay readable
 * inside the real main window, using the demonstration guest house built on a fixed day. The
 * fixture opens the planning through its menu entry, closes it with any pending deletions carried
 * out, and checks the grid, editor and bottom bar against the screen area. Each test loops over
 * window sizes and first empties TaillePos, where window sizes and positions are stored, so one
 * size does not inherit what the last one saved. Several tests open the planning, change it, close
 * it and open it again, checking what the next opening restores.
 */
#include "support/DossiersTest.h"

#include "app/screens/TfrmPrincipale.h"
#include "app/screens/ZoneEcrans.h"
#include "catalogue/screens/TFrmTypeTarif.h"
#include "catalogue/screens/TFrmTypesTarifs.h"
#include "maintenance/DonneesDemo.h"
#include "planning/screens/ModelePlanning.h"
#include "planning/screens/TFrmPlanning.h"
#include "reservations/screens/TCadreReserv.h"
#include "store/DMCommun.h"
#include "store/DMVelorin.h"
#include "support/Modaux.h"
#include "ui/ChampDate.h"
#include "ui/PanneauDegrade.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QSqlQuery>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace velorin;
using namespace velorin::test;

namespace {

// The demonstration guest house in the real main window, the planning opened from its menu as
// a new owner does. With VELORIN_CAPTURE set to a folder, each step is saved there as a picture.
class DispositionPlanning : public ::testing::Test {
protected:
    // The clock is set to the day before the demonstration is generated for that same day, so
    // stays fall around the day the planning shows. Options are loaded once the data exists, and
    // dialog texts are cleared so later checks see only what a test itself raises.
    DispositionPlanning()
    {
        env.horloge.reglerJour(QDate(2025, 6, 15));
        commun.creer();
        ParametresDemo p;
        p.reference = QDate(2025, 6, 15);
        GenerateurDemo(velorin).generer(p);
        velorin.options().ChargerOptions();
        env.dialogues.vider();
    }

    // Opens the planning as a user does and returns the first planning among the open screens.
    // When none is found, the failure lists any dialog texts, which usually say why, and null is
    // returned; callers that dereference it assert first.
    TFrmPlanning* ouvrir(TfrmPrincipale& fenetre)
    {
        fenetre.action(EntreeMenu::Planning)->trigger();
        QApplication::processEvents();
        for (T_FrmPI* e : fenetre.ecransOuverts())
            if (auto* planning = qobject_cast<TFrmPlanning*>(e)) return planning;
        ADD_FAILURE() << env.dialogues.textes().join("\n").toStdString();
        return nullptr;
    }

    static void fermer(TFrmPlanning* planning)
    {
        planning->close();
        // Objects whose deletion the close deferred are deleted now; processEvents alone does not
        // do this outside a running event loop, and the old screen must be gone before the next
        // opening.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }

    // True only when the whole of w lies inside zone: a button 80 wide at x 900 in a zone 960 wide
    // fails, since 900 + 80 > 960.
    static bool dans(const QWidget* w, const QWidget* zone)
    {
        return zone->rect().contains(QRect(w->mapTo(zone, QPoint()), w->size()));
    }

    // What a new owner must be able to read: the grid with its header and columns, the whole
    // editor without scrolling across, every button of the bottom bar, inside the screen area.
    void verifier(TfrmPrincipale& fenetre, TFrmPlanning* planning, const QString& etape)
    {
        SCOPED_TRACE(etape.toStdString());
        QApplication::processEvents();
        const QString capture = qEnvironmentVariable("VELORIN_CAPTURE");
        // Each step's picture is named after the step, such as 1280-premiere.png.
        if (!capture.isEmpty()) fenetre.grab().save(capture + "/" + etape + ".png");

        QWidget* zone = fenetre.zoneEcrans()->viewport();
        // The planning's window, in the viewport's coordinates, must lie wholly inside the visible
        // screen area.
        EXPECT_TRUE(zone->rect().contains(planning->fenetre()->geometry())) << "the planning within the screen area";
        QTableView* grille = planning->grille();
        const int premiereColonne = grille->verticalHeader()->width();
        EXPECT_GE(premiereColonne, 60);
        // Three accommodations at 100 pixels each, so at least 300 pixels of grid.
        EXPECT_GE(grille->viewport()->width(), 3 * 100) << "the grid shows at least three accommodations";
        EXPECT_GE(grille->horizontalHeader()->count(), 13);

        TCadreReserv* cadre = planning->cadre();
        auto* defilement = cadre->findChild<QScrollArea*>("DefilementReservation");
        // A maximum of 0 means the content fits across and the scroll bar has nothing to move.
        EXPECT_EQ(defilement->horizontalScrollBar()->maximum(), 0) << "the editor needs no scrolling across";
        EXPECT_TRUE(dans(cadre->findChild<QToolButton*>("BtnRechercherHote"), defilement->viewport()));
        auto* liste = cadre->findChild<QTableWidget*>("ListeHebergements");
        EXPECT_EQ(liste->horizontalScrollBar()->maximum(), 0);
        // Column 2 must be at least as wide as its title "Prix" in the list's font.
        EXPECT_GE(liste->columnWidth(2), liste->fontMetrics().horizontalAdvance("Prix")) << "the \"Prix\" column";

        // Hidden buttons are skipped; each visible one must sit inside the bar and not be squeezed
        // below its minimum size hint.
        for (QPushButton* b : planning->panelBas()->findChildren<QPushButton*>()) {
            if (!b->isVisible()) continue;
            EXPECT_TRUE(dans(b, planning->panelBas())) << b->objectName().toStdString();
            EXPECT_GE(b->width(), b->minimumSizeHint().width()) << b->objectName().toStdString();
        }
        // Every accommodation's name is read whole in its header, on two lines at most: the
        // header is two lines high, and the name's lines, cut at a space, each fit the column.
        const QFontMetrics mesures(grille->horizontalHeader()->font());
        // The header needs room for two lines of its font.
        EXPECT_GE(grille->horizontalHeader()->height(), 2 * mesures.lineSpacing());
        // The columns checked are those before the model's ligneObservations, which the last test
        // also counts as accommodations.
        for (int c = 0; c < planning->modele()->ligneObservations(); ++c) {
            const QString nom = planning->modele()->headerData(c, Qt::Horizontal).toString();
            // The text area is the column less 8 pixels of margin and two lines high; a name that
            // wraps onto a third line would get a bounding box taller than that, failing contains.
            const QRect place(0, 0, grille->horizontalHeader()->sectionSize(c) - 8, 2 * mesures.lineSpacing());
            const QRect lu = mesures.boundingRect(place, Qt::AlignCenter | Qt::TextWordWrap, nom);
            EXPECT_TRUE(place.contains(lu)) << nom.toStdString();
            // Word wrap cannot break a single word, so each word alone must also fit the column.
            for (const QString& mot : nom.split(' '))
                EXPECT_LE(mesures.horizontalAdvance(mot), place.width()) << nom.toStdString();
        }
    }

    // Declaration order is initialisation order: commun uses env's services and velorin uses
    // commun, so these three must stay in this order.
    EnvironnementTest env;
    DMCommun commun{env.services(), env.programme()};
    DMVelorin velorin{commun};
};

} // namespace

TEST_F(DispositionPlanning, LaGrilleEtLEditeurSeLisentAChaqueOuverture)
{
    // Each size names its pictures by its width, such as 1600-agrandie.
    for (const QSize taille : {QSize(1280, 800), QSize(1600, 1000)}) {
        const QString nom = QString::number(taille.width());
        commun.base().executer("DELETE FROM TaillePos");
        TfrmPrincipale fenetre(ContexteEcrans(commun, velorin, env.services()));
        // The offscreen screen is small: the window of a screen of that size, not maximised.
        fenetre.setWindowState(Qt::WindowNoState);
        fenetre.show();
        // The geometry is set after show, so it overrides whatever position the window took when
        // shown.
        fenetre.setGeometry(QRect(QPoint(0, 0), taille));
        QApplication::processEvents();

        TFrmPlanning* planning = ouvrir(fenetre);
        ASSERT_NE(planning, nullptr);
        verifier(fenetre, planning, nom + "-premiere");
        fermer(planning);
        // The second opening reads the sizes the first one stored on closing.
        planning = ouvrir(fenetre);
        verifier(fenetre, planning, nom + "-reouverte");

        planning->fenetre()->showMaximized();
        verifier(fenetre, planning, nom + "-agrandie");
        fermer(planning);
        planning = ouvrir(fenetre);
        // The maximised state was stored on closing and comes back on the next opening.
        EXPECT_TRUE(planning->fenetre()->isMaximized());
        verifier(fenetre, planning, nom + "-rouverte-agrandie");
        planning->fenetre()->showNormal();
        verifier(fenetre, planning, nom + "-restauree");
        fermer(planning);

        // An editor stored wider than the window, the window maximised or not.
        for (const bool agrandie : {false, true}) {
            // TFrmPlanning_1 holds the editor's stored width; 5000 is far wider than either
            // window.
            commun.base().executer("UPDATE TaillePos SET Larg = 5000 WHERE Fenetre = 'TFrmPlanning_1'");
            if (agrandie)
                commun.base().executer("UPDATE TaillePos SET Larg = -2, Haut = -2 WHERE Fenetre = 'TFrmPlanning_0'");
            planning = ouvrir(fenetre);
            EXPECT_EQ(planning->fenetre()->isMaximized(), agrandie);
            const QString etape = nom + (agrandie ? "-large-agrandie" : "-large");
            // Neither the grid nor the editor may be squeezed to nothing by the oversized width.
            EXPECT_GE(planning->grille()->viewport()->width(), 300) << etape.toStdString();
            EXPECT_GT(planning->cadre()->width(), 300) << etape.toStdString();
            fermer(planning);
            // Closing stored the sizes again, so the next opening gets the full check on what was
            // kept.
            planning = ouvrir(fenetre);
            verifier(fenetre, planning, etape + "-reouverte");
            fermer(planning);
        }

        // Docked below, in the horizontal presentation: the option cells name their guests.
        planning = ouvrir(fenetre);
        // The grid's presentation goes to index 0 and the editor's position to index 1, the
        // position the next test calls bas.
        planning->findChild<QComboBox*>("cbPresGrille")->setCurrentIndex(0);
        planning->findChild<QComboBox*>("CBPosReserv")->setCurrentIndex(1);
        QApplication::processEvents();
        // At least five rows of 20 pixels remain for the grid under the docked editor.
        EXPECT_GE(planning->grille()->viewport()->height(), 5 * 20) << "the grid keeps some accommodations";
        const QString capture = qEnvironmentVariable("VELORIN_CAPTURE");
        if (!capture.isEmpty()) fenetre.grab().save(capture + "/" + nom + "-horizontale.png");
        fermer(planning);
        fenetre.close();
    }
}

// Docked above or below the grid, the editor takes its wide layout: every column, field and
// button is read across the window without scrolling sideways, at both sizes and again at the
// next opening.
TEST_F(DispositionPlanning, LEditeurEnHautOuEnBasTientEnLargeur)
{
    const QString capture = qEnvironmentVariable("VELORIN_CAPTURE");
    for (const QSize taille : {QSize(1280, 800), QSize(1600, 1000)}) {
        commun.base().executer("DELETE FROM TaillePos");
        TfrmPrincipale fenetre(ContexteEcrans(commun, velorin, env.services()));
        fenetre.setWindowState(Qt::WindowNoState);
        fenetre.show();
        fenetre.setGeometry(QRect(QPoint(0, 0), taille));
        QApplication::processEvents();
        // Place 1 docks the editor below, 3 above; each place is checked on the opening that sets
        // it and again on the next one.
        for (const int place : {1, 3}) {
            for (const bool reouverte : {false, true}) {
                // Steps read like 1280-bas, then 1280-bas-reouverte.
                const QString etape = QStringLiteral("%1-%2%3")
                                          .arg(taille.width())
                                          .arg(place == 1 ? "bas" : "haut")
                                          .arg(reouverte ? "-reouverte" : "");
                SCOPED_TRACE(etape.toStdString());
                TFrmPlanning* planning = ouvrir(fenetre);
                ASSERT_NE(planning, nullptr);
                // The position is chosen only on the first opening; the reopened pass relies on
                // the stored choice.
                if (!reouverte) {
                    planning->findChild<QComboBox*>("CBPosReserv")->setCurrentIndex(place);
                    QApplication::processEvents();
                }
                QApplication::processEvents();
                if (!capture.isEmpty()) fenetre.grab().save(capture + "/" + etape + ".png");

                TCadreReserv* cadre = planning->cadre();
                auto* defilement = cadre->findChild<QScrollArea*>("DefilementReservation");
                EXPECT_EQ(defilement->horizontalScrollBar()->maximum(), 0) << "the editor needs no scrolling across";
                EXPECT_LE(cadre->width(), planning->fenetre()->width());
                for (QAbstractButton* b : cadre->findChildren<QAbstractButton*>()) {
                    if (!b->isVisibleTo(cadre)) continue;
                    // Across only: the editor may scroll down.
                    const int x = b->mapTo(defilement->viewport(), QPoint()).x();
                    EXPECT_TRUE(x >= 0 && x + b->width() <= defilement->viewport()->width())
                        << b->objectName().toStdString();
                    EXPECT_GE(b->width(), b->minimumSizeHint().width()) << b->objectName().toStdString();
                }
                for (auto* table : cadre->findChildren<QTableView*>()) {
                    if (!table->isVisibleTo(cadre)) continue;
                    EXPECT_EQ(table->horizontalScrollBar()->maximum(), 0) << table->objectName().toStdString();
                    // Each column is wide enough for its title.
                    const QFontMetrics mesures(table->horizontalHeader()->font());
                    // Each column must be at least 8 pixels wider than its trimmed title.
                    for (int c = 0; c < table->model()->columnCount(); ++c) {
                        const QString titre = table->model()->headerData(c, Qt::Horizontal).toString().trimmed();
                        EXPECT_GE(table->columnWidth(c), mesures.horizontalAdvance(titre) + 8)
                            << table->objectName().toStdString() << " " << titre.toStdString();
                    }
                }
                EXPECT_GE(planning->grille()->viewport()->height(), 5 * 20) << "the grid keeps some accommodations";
                fermer(planning);
            }
        }
        fenetre.close();
    }
}

// The tariff types as a new owner opens them: the list, then a type's screen, at both sizes;
// every date box wide enough for its date.
TEST_F(DispositionPlanning, LesTypesDeTarifsSeLisent)
{
    const QString capture = qEnvironmentVariable("VELORIN_CAPTURE");
    // Unlike the other tests, TaillePos is not emptied, so the second size opens with what the
    // first stored.
    for (const QSize taille : {QSize(1280, 800), QSize(1600, 1000)}) {
        TfrmPrincipale fenetre(ContexteEcrans(commun, velorin, env.services()));
        fenetre.setWindowState(Qt::WindowNoState);
        fenetre.show();
        fenetre.setGeometry(QRect(QPoint(0, 0), taille));
        fenetre.action(EntreeMenu::TypesTarifs)->trigger();
        QApplication::processEvents();
        TFrmTypesTarifs* liste = nullptr;
        for (T_FrmPI* e : fenetre.ecransOuverts())
            if (auto* l = qobject_cast<TFrmTypesTarifs*>(e)) liste = l;
        ASSERT_NE(liste, nullptr);
        EXPECT_TRUE(fenetre.zoneEcrans()->viewport()->rect().contains(liste->fenetre()->geometry()));
        if (!capture.isEmpty()) fenetre.grab().save(capture + QStringLiteral("/types-%1.png").arg(taille.width()));
        bool vu = false;
        // The handler is registered before Modifier runs, so it is ready when the type's screen
        // opens; vu proves that it did open.
        quandModal<TFrmTypeTarif>([&](TFrmTypeTarif* fiche) {
            vu = true;
            for (ChampDate* date : fiche->findChildren<ChampDate*>()) {
                // A date box needs the width of a full date in its font plus 20 pixels, and every
                // date is filled.
                EXPECT_GE(date->width(), date->fontMetrics().horizontalAdvance("00/00/0000") + 20);
                EXPECT_FALSE(date->estVide());
            }
            if (!capture.isEmpty()) fiche->grab().save(capture + QStringLiteral("/type-%1.png").arg(taille.width()));
            // Cancelling closes the type's screen so Modifier can return.
            fiche->btnAnnuler()->click();
        });
        // The first type in the list is the one edited.
        liste->allerLigne(0);
        liste->Modifier();
        EXPECT_TRUE(vu);
        liste->close();
        fenetre.close();
    }
}

// The dozen accommodations of the demonstration are seen side by side beside the editor at
// 1600 x 900, and most of them at 1280 x 800; the name search brings the found stay's
// accommodation into view, on its first day, as the grid's current cell.
TEST_F(DispositionPlanning, LesHebergementsTiennentEtLaRechercheMontreLeSejour)
{
    struct Cas {
        QSize taille;
        bool aide; // the help panel beside the screens
        int visibles; // accommodations seen whole, at least
    };
    // Without the help panel all twelve accommodations must fit at 1600 x 900; the panel costs one
    // of them, and at 1280 x 800 six must still show.
    const QList<Cas> cas{{QSize(1600, 900), false, 12}, {QSize(1600, 900), true, 11}, {QSize(1280, 800), true, 6}};
    for (const Cas& c : cas) {
        // Names read 1600x900-sans-aide, 1600x900 and 1280x800.
        const QString nom = QStringLiteral("%1x%2%3")
                                .arg(c.taille.width())
                                .arg(c.taille.height())
                                .arg(c.aide ? QString() : QStringLiteral("-sans-aide"));
        SCOPED_TRACE(nom.toStdString());
        commun.base().executer("DELETE FROM TaillePos");
        TfrmPrincipale fenetre(ContexteEcrans(commun, velorin, env.services()));
        fenetre.setWindowState(Qt::WindowNoState);
        fenetre.show();
        fenetre.setGeometry(QRect(QPoint(0, 0), c.taille));
        // The help action is toggled only when its checked state differs from the case.
        if (fenetre.actionPanneauAide()->isChecked() != c.aide) fenetre.actionPanneauAide()->trigger();
        QApplication::processEvents();
        TFrmPlanning* planning = ouvrir(fenetre);
        ASSERT_NE(planning, nullptr);
        planning->fenetre()->showMaximized();
        QApplication::processEvents();
        const QString capture = qEnvironmentVariable("VELORIN_CAPTURE");
        if (!capture.isEmpty()) fenetre.grab().save(capture + "/planning-" + nom + ".png");

        QTableView* grille = planning->grille();
        const int chambres = planning->modele()->ligneObservations();
        ASSERT_EQ(chambres, 12);
        // A column counts as seen only when it starts at or after the viewport's left edge and
        // ends inside it; a column scrolled off to the left has a negative position.
        const auto visible = [grille](int colonne) {
            const int x = grille->columnViewportPosition(colonne);
            return x >= 0 && x + grille->columnWidth(colonne) <= grille->viewport()->width();
        };
        int vues = 0;
        for (int colonne = 0; colonne < chambres; ++colonne) vues += visible(colonne) ? 1 : 0;
        EXPECT_GE(vues, c.visibles);

        // The guest whose next stay lies furthest right in the grid, the grid at its first column.
        QHash<int, int> colonnes;
        // Maps each accommodation's Identifiant to its column, so a stay's IdPrest gives its
        // column.
        for (int colonne = 0; colonne < chambres; ++colonne)
            colonnes.insert(planning->modele()->chambres().at(colonne).Identifiant, colonne);
        // Stays beginning on or after the demonstration day, joined to the planning row of their
        // first day, ordered by start and then by identifier.
        QSqlQuery sejours
            = commun.base().executer("SELECT C.Nom, R.DateDeb, P.IdPrest FROM Reservation R "
                                     "JOIN Contact C ON C.Identifiant = R.IdContact "
                                     "JOIN Planning P ON P.IdReservation = R.Identifiant AND P.Jour = R.DateDeb "
                                     "WHERE R.DateDeb >= ? ORDER BY R.DateDeb, R.Identifiant",
                {QStringLiteral("2025-06-15")});
        QSet<QString> vus;
        QString hote;
        QDate arrivee;
        int colonneSejour = -1;
        while (sejours.next()) {
            const QString n = sejours.value(0).toString();
            // Names are compared without case, and only a guest's first row counts, which is their
            // next stay.
            if (vus.contains(n.toLower())) continue;
            vus.insert(n.toLower());
            const int colonne = colonnes.value(sejours.value(2).toInt(), -1);
            // Only a column further right than any so far replaces the choice: guests in columns
            // 3, 7 and 5 leave the one in column 7. Accommodations with no column get -1 and never
            // win.
            if (colonne <= colonneSejour) continue;
            colonneSejour = colonne;
            hote = n;
            // The first ten characters of the start date, read as an ISO date.
            arrivee = QDate::fromString(sejours.value(1).toString().left(10), Qt::ISODate);
        }
        // Releases the query before the screen runs its own queries.
        sejours.finish();
        ASSERT_FALSE(hote.isEmpty()) << "a guest with a stay to come";
        grille->horizontalScrollBar()->setValue(0);
        QApplication::processEvents();
        // When every column fits, the target is already in view, so only the smaller cases check
        // that it starts hidden.
        if (c.visibles < chambres) {
            EXPECT_FALSE(visible(colonneSejour)) << "the stay's accommodation starts out of view";
        }

        // The search by name must move the planning to the arrival date and scroll the stay's
        // column into view.
        planning->findChild<QLineEdit*>("edRechNom")->setText(hote);
        planning->findChild<QPushButton*>("BtnRechNom")->click();
        QApplication::processEvents();
        EXPECT_EQ(planning->dateAffichage(), arrivee) << hote.toStdString();
        EXPECT_TRUE(visible(colonneSejour)) << hote.toStdString();
        const QModelIndex courant = grille->currentIndex();
        // The current cell is the stay's accommodation on day 0, the first day shown, which is the
        // arrival.
        EXPECT_EQ(planning->modele()->position(courant).chambre, colonneSejour);
        EXPECT_EQ(planning->modele()->position(courant).jour, 0);
        EXPECT_TRUE(grille->viewport()->rect().contains(grille->visualRect(courant)));
        EXPECT_TRUE(env.dialogues.textes().isEmpty()) << env.dialogues.textes().join("\n").toStdString();
        if (!capture.isEmpty()) fenetre.grab().save(capture + "/planning-recherche-" + nom + ".png");
        fermer(planning);
        fenetre.close();
    }
}
