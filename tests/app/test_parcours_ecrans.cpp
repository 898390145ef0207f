#include "support/DossiersTest.h"

#include "app/screens/TfrmPrincipale.h"
#include "app/screens/ZoneEcrans.h"
#include "base/DatesFr.h"
#include "editions/screens/ApercuEtat.h"
#include "maintenance/DonneesDemo.h"
#include "store/DMCommun.h"
#include "store/DMVelorin.h"
#include "support/Modaux.h"
#include "ui/T_FrmPI.h"
#include "ui/T_FrmRecherchePI.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTableWidget>
#include <QTreeView>

#include <gtest/gtest.h>

using namespace velorin;
using namespace velorin::test;

namespace {

// The demonstration guest house in the main window at 1280 × 800, as a new owner opens it.
class ParcoursEcrans : public ::testing::Test {
protected:
    ParcoursEcrans()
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

    const QDate aujourdhui{2025, 6, 15};
    EnvironnementTest env;
    DMCommun commun{env.services(), env.programme()};
    DMVelorin velorin{commun};
};

QString sansEsperluette(QString texte)
{
    return texte.remove(QLatin1Char('&'));
}

// What a screen hides of what it holds, measured with the fonts it is drawn with: buttons
// out of the visible area or too narrow for their caption, column titles cut, and the
// values of the columns that must be read whole (invoice numbers, references) cut.
QStringList defauts(QWidget* ecran, const QRect& visible, QWidget* repere)
{
    QStringList trouves;
    const QString nom = ecran->windowTitle();
    for (QAbstractButton* bouton : ecran->findChildren<QAbstractButton*>()) {
        if (!bouton->isVisibleTo(ecran) || bouton->text().isEmpty()) continue;
        if (qobject_cast<QAbstractButton*>(bouton) && bouton->inherits("QCheckBox")) continue;
        if (bouton->inherits("QRadioButton")) continue;
        const QRect place(bouton->mapTo(repere, QPoint(0, 0)), bouton->size());
        if (!visible.contains(place))
            trouves
                << QStringLiteral("%1 : bouton « %2 » hors de la fenêtre").arg(nom, sansEsperluette(bouton->text()));
        if (bouton->inherits("QPushButton")
            && bouton->fontMetrics().horizontalAdvance(sansEsperluette(bouton->text())) + 8 > bouton->width())
            trouves << QStringLiteral("%1 : bouton « %2 » coupé").arg(nom, sansEsperluette(bouton->text()));
    }
    for (QTableView* grille : ecran->findChildren<QTableView*>()) {
        if (!grille->isVisibleTo(ecran) || !grille->model()) continue;
        const QHeaderView* entetes = grille->horizontalHeader();
        const int colonnes = grille->model()->columnCount();
        for (int c = 0; c < colonnes; ++c) {
            if (entetes->isSectionHidden(c)) continue;
            // The last column fills what is left of the grid.
            if (c == colonnes - 1 && entetes->stretchLastSection()) continue;
            const QString titre = grille->model()->headerData(c, Qt::Horizontal).toString();
            if (entetes->fontMetrics().horizontalAdvance(titre) + 8 > entetes->sectionSize(c))
                trouves << QStringLiteral("%1 : titre « %2 » coupé").arg(nom, titre);
        }
        auto* liste = qobject_cast<T_FrmRecherchePI*>(ecran);
        if (!liste || grille != liste->grille()) continue;
        for (const char* champ : {"NumFac", "RefPiece"}) {
            const int index = liste->modele().indexSource(QString::fromLatin1(champ));
            int colonne = -1;
            for (int c = 0; c < liste->modele().colonnesGrille().size(); ++c)
                if (liste->modele().colonnesGrille().at(c).nomChamp.compare(QLatin1String(champ), Qt::CaseInsensitive)
                    == 0)
                    colonne = c;
            if (index < 0 || colonne < 0) continue;
            for (int ligne = 0; ligne < liste->modele().rowCount(); ++ligne) {
                const QString valeur = liste->modele().texte(ligne, index);
                if (grille->fontMetrics().horizontalAdvance(valeur) + 6 > entetes->sectionSize(colonne)) {
                    trouves << QStringLiteral("%1 : « %2 » coupé dans « %3 »")
                                   .arg(nom, valeur, grille->model()->headerData(colonne, Qt::Horizontal).toString());
                    break;
                }
            }
        }
    }
    return trouves;
}

} // namespace

// Every list and print selection of the menus, opened from them on the demonstration house
// at 1280 × 800: every button inside the window and wide enough for its caption, every
// column title whole, and the invoice numbers and references whole. With VELORIN_CAPTURE
// set, each screen is pictured there.
TEST_F(ParcoursEcrans, ChaqueListeEtSelectionMontreCeQuElleContient)
{
    TfrmPrincipale fenetre(ContexteEcrans(commun, velorin, env.services()));
    fenetre.setWindowState(Qt::WindowNoState);
    fenetre.show();
    fenetre.setGeometry(0, 0, 1280, 800);
    QApplication::processEvents();
    const QString capture = qEnvironmentVariable("VELORIN_CAPTURE");

    const QList<EntreeMenu> listes{EntreeMenu::TypesTarifs, EntreeMenu::Hebergements, EntreeMenu::Prestations,
        EntreeMenu::Repas, EntreeMenu::JoursFeries, EntreeMenu::ModesPaiement, EntreeMenu::CalculCommissions,
        EntreeMenu::Hotes, EntreeMenu::Organismes, EntreeMenu::Fournisseurs, EntreeMenu::Etiquettes,
        EntreeMenu::Reservations, EntreeMenu::BonsCadeaux, EntreeMenu::CalendriersPlateformes, EntreeMenu::Factures,
        EntreeMenu::Recettes, EntreeMenu::Depenses};
    const QList<EntreeMenu> selections{EntreeMenu::EditionPlanning, EntreeMenu::BilanActivite, EntreeMenu::HotesParPays,
        EntreeMenu::DureeSejour, EntreeMenu::ListeCommissions, EntreeMenu::RepartitionOrigine,
        EntreeMenu::ComparaisonAnnees, EntreeMenu::RegistreLogeur};

    QStringList trouves;
    int ouverts = 0;
    for (const EntreeMenu entree : listes) {
        const QString libelle = TfrmPrincipale::libelle(entree);
        fenetre.action(entree)->trigger();
        QApplication::processEvents();
        const QList<T_FrmPI*> ecrans = fenetre.ecransOuverts();
        if (ecrans.size() != 1) {
            trouves << libelle + QStringLiteral(" : pas d'écran ouvert");
            continue;
        }
        ++ouverts;
        T_FrmPI* ecran = ecrans.first();
        QWidget* vue = fenetre.zoneEcrans()->viewport();
        trouves << defauts(ecran, vue->rect(), vue);
        if (!capture.isEmpty())
            fenetre.grab().save(QDir(capture).filePath(QStringLiteral("ecran-%1.png").arg(static_cast<int>(entree))));
        ecran->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
    for (const EntreeMenu entree : selections) {
        const QString libelle = TfrmPrincipale::libelle(entree);
        bool vu = false;
        quandModal<QDialog>([&](QDialog* dialogue) {
            vu = true;
            QApplication::processEvents();
            if (dialogue->width() > 1280 || dialogue->height() > 800)
                trouves << libelle + QStringLiteral(" : plus grand que l'écran");
            trouves << defauts(dialogue, dialogue->rect(), dialogue);
            if (!capture.isEmpty())
                dialogue->grab().save(
                    QDir(capture).filePath(QStringLiteral("selection-%1.png").arg(static_cast<int>(entree))));
            dialogue->reject();
        });
        fenetre.action(entree)->trigger();
        if (vu)
            ++ouverts;
        else
            trouves << libelle + QStringLiteral(" : pas de sélection ouverte");
    }
    EXPECT_EQ(ouverts, listes.size() + selections.size());
    EXPECT_TRUE(trouves.isEmpty()) << trouves.join("\n").toStdString();
    EXPECT_TRUE(env.dialogues.textes().isEmpty()) << env.dialogues.textes().join("\n").toStdString();
}

// A print selection is as tall as its controls, and keeps its size and the places of its
// controls over a preview and back: its progress line, shown while the printout is prepared,
// neither grows it nor leaves its controls spread over the height it took.
TEST_F(ParcoursEcrans, UneSelectionGardeSaTailleEtSaDispositionApresUnApercu)
{
    TfrmPrincipale fenetre(ContexteEcrans(commun, velorin, env.services()));
    fenetre.setWindowState(Qt::WindowNoState);
    fenetre.show();
    fenetre.setGeometry(0, 0, 1280, 800);
    QApplication::processEvents();

    const auto disposition = [](QDialog* dialogue) -> std::string {
        QStringList places;
        places << QStringLiteral("taille %1 x %2").arg(dialogue->width()).arg(dialogue->height());
        for (QWidget* w : dialogue->findChildren<QWidget*>())
            if (w->isVisibleTo(dialogue) && !w->objectName().isEmpty())
                places << QStringLiteral("%1 %2,%3 %4 x %5")
                              .arg(w->objectName())
                              .arg(w->mapTo(dialogue, QPoint(0, 0)).x())
                              .arg(w->mapTo(dialogue, QPoint(0, 0)).y())
                              .arg(w->width())
                              .arg(w->height());
        return places.join('\n').toStdString();
    };
    const QList<EntreeMenu> selections{EntreeMenu::EditionPlanning, EntreeMenu::BilanActivite, EntreeMenu::HotesParPays,
        EntreeMenu::DureeSejour, EntreeMenu::ListeCommissions, EntreeMenu::RepartitionOrigine,
        EntreeMenu::ComparaisonAnnees, EntreeMenu::RegistreLogeur};
    for (const EntreeMenu entree : selections) {
        const QString libelle = TfrmPrincipale::libelle(entree);
        SCOPED_TRACE(libelle.toStdString());
        int apercus = 0;
        quandModal<QDialog>([&](QDialog* dialogue) {
            // A selection's list (the commission types) printed whole.
            if (auto* liste = dialogue->findChild<QListWidget*>("Grille"))
                for (int i = 0; i < liste->count(); ++i) liste->item(i)->setCheckState(Qt::Checked);
            QApplication::processEvents();
            // No height spread between its controls: each is about as tall as it asks to be (a line may
            // be as tall as the list box beside it).
            for (QWidget* w : dialogue->findChildren<QWidget*>()) {
                const bool controle = qobject_cast<QLabel*>(w) || qobject_cast<QComboBox*>(w)
                    || qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w);
                if (!controle || !w->isVisibleTo(dialogue)) continue;
                const auto* etiquette = qobject_cast<QLabel*>(w);
                EXPECT_LE(w->height(), w->sizeHint().height() + 10)
                    << (etiquette ? etiquette->text() : w->objectName()).toStdString();
            }
            const std::string avant = disposition(dialogue);
            auto* bouton = dialogue->findChild<QPushButton*>("BtnApercu");
            if (!bouton) bouton = dialogue->findChild<QPushButton*>("BtnImprimer");
            ASSERT_NE(bouton, nullptr);
            for (int fois = 0; fois < 2; ++fois) {
                quandModal<ApercuEtat>([&](ApercuEtat* apercu) {
                    ++apercus;
                    // The selection behind the preview lays itself out meanwhile, as on a screen.
                    QApplication::processEvents();
                    apercu->reject();
                });
                bouton->click();
                QApplication::processEvents();
                EXPECT_EQ(disposition(dialogue), avant) << "après l'aperçu " << fois + 1;
            }
            dialogue->reject();
        });
        fenetre.action(entree)->trigger();
        EXPECT_EQ(apercus, 2);
    }
    EXPECT_TRUE(env.dialogues.textes().isEmpty()) << env.dialogues.textes().join("\n").toStdString();
}
