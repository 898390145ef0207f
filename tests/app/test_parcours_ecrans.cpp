#include "support/DossiersTest.h"

#include "app/screens/TfrmPrincipale.h"
#include "app/screens/ZoneEcrans.h"
#include "base/DatesFr.h"
#include "composition/DMVelorin.h"
#include "outils/DonneesDemo.h"
#include "store/DMCommun.h"
#include "support/Modaux.h"
#include "ui/T_FrmPI.h"
#include "ui/T_FrmRecherchePI.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmap>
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
