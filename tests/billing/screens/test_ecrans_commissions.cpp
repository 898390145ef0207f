/*
 * Tests the commission screens: the list of commission types, the card that adds or edits one, and
 * the dialog that prints the commissions of a period. The fixture gives each screen a context tied
 * to a test main window, which counts the planning-refresh messages the screens send. Stored types
 * and reservations are set up with the CommissionsTest helpers. Modal cards are answered by
 * handlers registered with quandModal before the action that opens them. Checks on stored data and
 * refresh counts come after the list screen's scope has closed.
 */
#include "billing/CommissionsTest.h"

#include "billing/screens/TFicheCom.h"
#include "billing/screens/TFrmEditionCom.h"
#include "billing/screens/TFrmListeCom.h"
#include "support/FenetrePrincipaleTest.h"
#include "support/Modaux.h"
#include "ui/ChampDate.h"
#include "ui/ContexteEcrans.h"
#include "ui/EditNombre.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

using namespace velorin;
using namespace velorin::test;

namespace {

// Same context setup as the other screen tests, with a test main window receiving the screens'
// messages.
class EcransCommissions : public CommissionsTest {
protected:
    EcransCommissions() { contexte.fenetrePrincipale = &principale; }

    // Reads the "Nom" column of every row of the list's model, in model order, so tests can
    // compare the whole visible list at once.
    static QStringList noms(TFrmListeCom& liste)
    {
        QStringList resultat;
        for (int i = 0; i < liste.modele().rowCount(); ++i) resultat.append(liste.modele().valeur(i, "Nom").toString());
        return resultat;
    }
    // Finds a button by its exact text, accelerator ampersand included, such as "&Supprimer". When
    // no button matches it records a test failure and returns null.
    static QPushButton* bouton(QWidget& ecran, const QString& texte)
    {
        for (auto* b : ecran.findChildren<QPushButton*>())
            if (b->text() == texte) return b;
        ADD_FAILURE() << "pas de bouton " << texte.toStdString();
        return nullptr;
    }

    FenetrePrincipaleTest principale;
    ContexteEcrans contexte{commun, velorin, env.services()};
};

} // namespace

TEST_F(EcransCommissions, AjoutAvecLExplicationDeChaqueMode)
{
    // One type already exists, so the list opens with one row and the new one is added second.
    typeCom("Agence", ModeCalcCom::FixeParReservation, 20);
    {
        TFrmListeCom liste(contexte);
        liste.show();
        EXPECT_EQ(noms(liste), QStringList{"Agence"});
        EXPECT_EQ(liste.modele().headerData(0, Qt::Horizontal).toString().trimmed(), "Nom du calcul");
        bool vu = false;
        quandModal<TFicheCom>([&](TFicheCom* fiche) {
            vu = true;
            EXPECT_EQ(fiche->windowTitle(), "Mode de calcul d'une commission");
            auto* mode = fiche->findChild<QComboBox*>("cbModeCalc");
            auto* explication = fiche->findChild<QLabel*>("lblExplication");
            ASSERT_EQ(mode->count(), 5);
            // The first explanation is shown before any choice, so index 0 is the card's default;
            // modes 1–2 ask for a fixed amount and 3–4 for a rate.
            const QStringList attendues{"Saisissez le montant par défaut, ou zéro s'il n'y en a pas.",
                "Saisissez le montant de la commission fixe.", "Saisissez le montant de la commission fixe.",
                "Saisissez le taux de commission.", "Saisissez le taux de commission."};
            EXPECT_EQ(explication->text(), attendues.at(0));
            // After the loop the last mode, index 4, stays selected; it is the mode stored for
            // "Booking" below.
            for (int i = 0; i < 5; ++i) {
                mode->setCurrentIndex(i);
                EXPECT_EQ(explication->text(), attendues.at(i)) << i;
            }
            // Refused entries keep the screen open with what was typed.
            fiche->btnOK()->click();
            EXPECT_EQ(env.dialogues.textes(), QStringList{"Vous devez donner un nom."});
            fiche->findChild<QLineEdit*>("edNom")->setText("Booking");
            fiche->findChild<EditNombre*>("edValeurCalc")->setText("120");
            fiche->btnOK()->click();
            EXPECT_TRUE(env.dialogues.contient("Le pourcentage doit être compris entre 0 et 100."));
            EXPECT_TRUE(fiche->isVisible());
            // The comma is the decimal separator, so "15,5" is stored as 15.5.
            fiche->findChild<EditNombre*>("edValeurCalc")->setText("15,5");
            fiche->btnOK()->click();
        });
        liste.Ajouter();
        EXPECT_TRUE(vu);
        EXPECT_EQ(noms(liste), (QStringList{"Agence", "Booking"}));
        EXPECT_EQ(liste.valeurCourante("Nom").toString(), "Booking");
        liste.close();
    }
    // The stored row is identifier, name, mode and value: the second type, in mode 4, at 15.5.
    EXPECT_EQ(typesStockes().last(), (QVariantList{2, "Booking", 4, 15.5}));
    // One refresh message for the planning after one stored change.
    EXPECT_EQ(principale.recus.count(WMActualiserPlanning), 1);
}

TEST_F(EcransCommissions, ModificationParDoubleClicEtAnnulation)
{
    typeCom("Agence", ModeCalcCom::PourcentageNuitees, 10);
    {
        TFrmListeCom liste(contexte);
        liste.show();
        quandModal<TFicheCom>([&](TFicheCom* fiche) {
            EXPECT_EQ(fiche->findChild<QLineEdit*>("edNom")->text(), "Agence");
            EXPECT_EQ(fiche->findChild<QComboBox*>("cbModeCalc")->currentIndex(), 3);
            EXPECT_EQ(fiche->findChild<QLabel*>("lblExplication")->text(), "Saisissez le taux de commission.");
            fiche->findChild<QLineEdit*>("edNom")->setText("Agence du lac");
            fiche->btnAnnuler()->click();
        });
        // A double click on the first row opens the card for that row, filled with the stored name
        // and mode 3.
        emit liste.grille()->doubleClicked(liste.grille()->model()->index(0, 0));
        // The card was cancelled, so the name typed there must not reach the list.
        EXPECT_EQ(noms(liste), QStringList{"Agence"});
        liste.close();
    }
    EXPECT_EQ(principale.recus.count(WMActualiserPlanning), 0) << "nothing changed, nothing to refresh";
}

TEST_F(EcransCommissions, SuppressionSansQuestion)
{
    const int agence = typeCom("Agence", ModeCalcCom::FixeParNuit, 2);
    typeCom("Guide", ModeCalcCom::FixeParNuit, 2);
    const int dupont = hote("Dupont", "Jean");
    // 17 weekly one-night reservations all use the "Agence" commission, so deleting that type must
    // be refused.
    for (int i = 0; i < 17; ++i)
        avecCommission(dupont, QDate(2026, 3, 1).addDays(7 * i), QDate(2026, 3, 2).addDays(7 * i), agence, 200, 4);
    {
        TFrmListeCom liste(contexte);
        liste.show();
        liste.allerLigne(0);
        bouton(liste, "&Supprimer")->click();
        // The refusal is a single message; it ends by counting 2 other reservations, so with 17 in
        // use it does not name them all.
        ASSERT_EQ(env.dialogues.textes().size(), 1);
        EXPECT_TRUE(env.dialogues.textes().first().endsWith("et 2 autres réservations"));
        EXPECT_EQ(noms(liste), (QStringList{"Agence", "Guide"}));
        // Clears the recorded messages so the next check sees only what the second deletion
        // produces.
        env.dialogues.vider();
        liste.allerLigne(1);
        bouton(liste, "&Supprimer")->click();
        // "Guide" is used by no reservation and goes without any confirmation.
        EXPECT_TRUE(env.dialogues.messages.isEmpty()) << "no question is asked";
        EXPECT_EQ(noms(liste), QStringList{"Agence"});
        liste.close();
    }
    // Only the one real deletion sends a refresh; the refused one sends none.
    EXPECT_EQ(principale.recus.count(WMActualiserPlanning), 1);
}

TEST_F(EcransCommissions, EditionDeLaListe)
{
    // The clock sets the default period to the current month, 1–28 February 2026.
    env.horloge.reglerJour(QDate(2026, 2, 14));
    const int agence = typeCom("Agence", ModeCalcCom::FixeParReservation, 10);
    typeCom("Booking", ModeCalcCom::PourcentageReservation, 15);
    // The stay is in March but was entered on 10 February, the last argument.
    avecCommission(hote("Dupont", "Jean"), QDate(2026, 3, 2), QDate(2026, 3, 4), agence, 300, 10, QDate(2026, 2, 10));

    TFrmEditionCom dialogue(contexte);
    QList<std::pair<ListeGroupee, bool>> sorties;
    // Output goes to this callback instead of a printer, recording the list and whether it was a
    // preview.
    dialogue.setSortie([&](const ListeGroupee& liste, bool apercu, QWidget*) { sorties.append({liste, apercu}); });
    dialogue.show();
    EXPECT_EQ(dialogue.windowTitle(), "Edition de la liste des commissions");
    auto* debut = dialogue.findChild<ChampDate*>("edDateDeb");
    auto* fin = dialogue.findChild<ChampDate*>("edDateFin");
    EXPECT_EQ(debut->valeur(), QDate(2026, 2, 1));
    EXPECT_EQ(fin->valeur(), QDate(2026, 2, 28));
    EXPECT_TRUE(dialogue.findChild<QRadioButton*>("rbTypeDate0")->isChecked());
    auto* grille = dialogue.findChild<QListWidget*>("Grille");
    ASSERT_EQ(grille->count(), 2);
    EXPECT_EQ(grille->item(0)->text(), "Agence");

    // With no type ticked the dialog refuses; with "Agence" ticked and the default date choice the
    // March stay is outside February, so nothing is found.
    bouton(dialogue, "Aperçu")->click();
    EXPECT_EQ(env.dialogues.textes(), QStringList{"Vous devez sélectionner au moins un type de commission."});
    grille->item(0)->setCheckState(Qt::Checked);
    env.dialogues.vider();
    bouton(dialogue, "Aperçu")->click();
    EXPECT_EQ(env.dialogues.textes(), QStringList{"Il n'y a aucune réservation correspondant à votre demande."});
    EXPECT_TRUE(sorties.isEmpty());

    // The third date choice filters on the entry date, so the stay entered on 10 February is now
    // found, as the subtitle confirms.
    dialogue.findChild<QRadioButton*>("rbTypeDate2")->click();
    bouton(dialogue, "&Imprimer")->click();
    ASSERT_EQ(sorties.size(), 1);
    EXPECT_FALSE(sorties.first().second) << "printed, not previewed";
    EXPECT_EQ(sorties.first().first.sousTitre, "Réservations saisies entre le 01/02/2026 et le 28/02/2026");
    EXPECT_EQ(sorties.first().first.nombreLignes(), 1);
    bouton(dialogue, "&Quitter")->click();
    EXPECT_FALSE(dialogue.isVisible());
}
