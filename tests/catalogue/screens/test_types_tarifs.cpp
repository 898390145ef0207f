/*
 * Exercises the screens that list and edit tariff types through their widgets, with the fixture's
 * clock set to 15 June 2024. Each test seeds rows through `t` and opens a TFrmTypesTarifs list or
 * a TFrmTypeTarif sheet on the shared `contexte`. It then drives child widgets found by object
 * name and checks both the grid and the TypeTarif, Tarifs and prestation tables. A sheet opened
 * from the list is handled by a callback given to quandModal before the click that opens it. Texts
 * and questions shown on the way are read back from dialogues(), which is emptied between steps so
 * each check sees only its own messages.
 */
#include "EcransCatalogue.h"

#include "catalogue/screens/TFrmTypeTarif.h"
#include "catalogue/screens/TFrmTypesTarifs.h"
#include "support/SaisieClavier.h"
#include "ui/ChampDate.h"
#include "ui/Navigateur.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QToolButton>

using namespace velorin;
using namespace velorin::test;

namespace {

class EcransTypesTarifs : public EcransCatalogue {
protected:
    // Fixing the day makes the end dates 14, 15 and 16 June below fall before, on and after today,
    // which decides what counts as obsolete.
    EcransTypesTarifs() { t.env.horloge.reglerJour(QDate(2024, 6, 15)); }

    // Reads the "Nom" column row by row from the list's model, so the result follows the order the
    // grid shows.
    static QStringList noms(TFrmTypesTarifs& liste)
    {
        QStringList resultat;
        for (int i = 0; i < liste.modele().rowCount(); ++i) resultat.append(liste.modele().valeur(i, "Nom").toString());
        return resultat;
    }
};

} // namespace

TEST_F(EcransTypesTarifs, MasquerLesTypesObsoletes)
{
    // Ends the day before the fixed today, so it is the only obsolete one of the three.
    t.typeTarif("Hier", jour(2024, 1, 1), jour(2024, 6, 14));
    t.typeTarif("Aujourd'hui", jour(2024, 1, 1), jour(2024, 6, 15));
    t.typeTarif("Demain", jour(2024, 6, 1), jour(2024, 6, 16));
    {
        TFrmTypesTarifs liste(contexte);
        liste.show();
        EXPECT_EQ(liste.findChild<QLabel*>("LblMessage")->text(),
            u"Les types de tarifs servent à définir la structure de votre tarif. La saisie des prix se fait "
            u"dans la définition des hébergements."_qs);
        // With the box unticked all three show, sorted by name rather than by date.
        EXPECT_EQ(noms(liste), (QStringList{"Aujourd'hui", "Demain", "Hier"}));
        auto* masquer = liste.findChild<QCheckBox*>("cbMasquer");
        EXPECT_EQ(masquer->text(), u"Masquer les types de tarifs obsolètes"_qs);
        masquer->click();
        // Only the type ended before today disappears; one ending today still counts as current.
        EXPECT_EQ(noms(liste), (QStringList{"Aujourd'hui", "Demain"}));
        liste.close();
    }
    // The box's state comes back with the screen.
    TFrmTypesTarifs liste(contexte);
    liste.show();
    EXPECT_TRUE(liste.masquerObsoletes());
    EXPECT_EQ(noms(liste), (QStringList{"Aujourd'hui", "Demain"}));
    // Unticking through the setter brings "Hier" back, giving 3 rows.
    liste.setMasquerObsoletes(false);
    EXPECT_EQ(noms(liste).size(), 3);
    liste.close();
}

TEST_F(EcransTypesTarifs, CreationAvecSesControles)
{
    TFrmTypesTarifs liste(contexte);
    liste.show();
    bool vu = false;
    // The callback runs while the modal sheet is open; it must be registered before the click on
    // BtnAjouter, which returns only once the sheet has closed.
    quandModal<TFrmTypeTarif>([&](TFrmTypeTarif* fiche) {
        vu = true;
        EXPECT_EQ(fiche->windowTitle(), "Type de tarif");
        EXPECT_EQ(fiche->findChild<QSpinBox*>("edNbJours")->value(), 1);
        // The day count starts at 1 and cannot go below it.
        EXPECT_EQ(fiche->findChild<QSpinBox*>("edNbJours")->minimum(), 1);
        // The meals box is shown only with the meal display option.
        EXPECT_FALSE(fiche->findChild<QCheckBox*>("cbAvecRepas")->isVisible());
        // OK with an empty name is refused with a message and the sheet stays open for the next
        // attempt.
        fiche->btnOK()->click();
        EXPECT_EQ(dialogues().textes(), QStringList{u"Vous devez indiquer un nom pour le type de tarif."_qs});
        // The surrounding spaces are dropped on save: the row is stored as "Week-end".
        fiche->findChild<QLineEdit*>("edNom")->setText(" Week-end ");
        fiche->findChild<QDateEdit*>("edPerDeb")->setDate(QDate(2024, 1, 1));
        fiche->findChild<QDateEdit*>("edPerFin")->setDate(QDate(2024, 12, 31));
        fiche->findChild<QSpinBox*>("edNbJours")->setValue(2);
        fiche->findChild<QCheckBox*>("cbSa")->setChecked(true);
        fiche->btnOK()->click();
    });
    liste.findChild<QPushButton*>("BtnAjouter")->click();
    ASSERT_TRUE(vu);
    // Dates are stored as ISO text and the day boxes as 0/1, so only Sa, ticked above, is 1.
    EXPECT_EQ(t.lignes("SELECT Nom, Per_Deb, Per_Fin, NbJours, Lu, Sa, AvecRepas FROM TypeTarif"),
        (QList<QVariantList>{{"Week-end", "2024-01-01", "2024-12-31", 2, 0, 1, 0}}));
    EXPECT_EQ(noms(liste), QStringList{"Week-end"});

    // A second type of the same name is refused by the save.
    dialogues().vider();
    quandModal<TFrmTypeTarif>([&](TFrmTypeTarif* fiche) {
        // Differs from "Week-end" only by case and is still refused below.
        fiche->findChild<QLineEdit*>("edNom")->setText("week-end");
        fiche->btnOK()->click();
        EXPECT_TRUE(fiche->isVisible());
        fiche->btnAnnuler()->click();
    });
    // Calling Ajouter() directly opens the same sheet as the button.
    liste.Ajouter();
    // The refusal text is checked after the callback has cancelled the sheet; the count below
    // confirms nothing was added.
    EXPECT_EQ(dialogues().textes(),
        QStringList{u"Il existe déjà un type de tarif portant ce nom.\nVous devez donner un autre nom."_qs});
    EXPECT_EQ(valeur("SELECT COUNT(*) FROM TypeTarif").toInt(), 1);
    liste.close();
}

TEST_F(EcransTypesTarifs, RepasInclusEtDemiPension)
{
    // The AffRepas option is what makes the meal box visible on the sheet.
    t.options({{"AffRepas", 1}});
    const int type = t.typeTarif("Demi-pension", jour(2024, 1, 1), jour(2024, 12, 31));
    int demandes = 0;
    // Opens the sheet on the existing type, ticks the meal box, saves and expects acceptance; it
    // runs twice to show the half-board item is created only once.
    const auto ouvrir = [&] {
        TFrmTypeTarif fiche(contexte, t.tarification().ModifierTypeTarif(type), false);
        // Replaces the name prompt with a counter that returns a fixed name, so the number of
        // prompts can be checked.
        fiche.setDemandeNom([&demandes] {
            ++demandes;
            return u"Repas du soir"_qs;
        });
        fiche.show();
        auto* repas = fiche.findChild<QCheckBox*>("cbAvecRepas");
        EXPECT_TRUE(repas->isVisible());
        EXPECT_EQ(repas->text(), u"Ce tarif inclut des repas pour toute la durée du séjour"_qs);
        // Clicking toggles, so the box is clicked only when not yet ticked.
        if (!repas->isChecked()) repas->click();
        fiche.btnOK()->click();
        EXPECT_EQ(fiche.result(), QDialog::Accepted);
    };
    ouvrir();
    EXPECT_EQ(demandes, 1);
    // The first save created the half-board item with the answered name, a simple tariff and a
    // price of 0.
    EXPECT_EQ(t.lignes("SELECT Nom, TypePrest, TarifSimple, Prix FROM prestation"),
        (QList<QVariantList>{{"Repas du soir", 3, 1, 0.0}}));
    EXPECT_EQ(valeur("SELECT AvecRepas FROM TypeTarif").toInt(), 1);
    // With the half-board item present, ticking asks nothing.
    t.sql("UPDATE TypeTarif SET AvecRepas = 0");
    ouvrir();
    EXPECT_EQ(demandes, 1);
    EXPECT_EQ(valeur("SELECT COUNT(*) FROM prestation").toInt(), 1);
}

TEST_F(EcransTypesTarifs, SuppressionRefuseeAvecSesRaisons)
{
    // Haute is applicable to both rooms and used by a reservation; Libre has one tariff row,
    // marked by the last argument `false`, and no use.
    const int type = t.typeTarif("Haute", jour(2024, 7, 1), jour(2024, 8, 31));
    const int libre = t.typeTarif("Libre", jour(2024, 7, 1), jour(2024, 8, 31));
    const int bleue = t.hebergement(u"Chambre bleue"_qs);
    const int verte = t.hebergement(u"Chambre verte"_qs);
    t.tarif(bleue, type, 90.91, 9.09, 100);
    t.tarif(verte, type, 90.91, 9.09, 100);
    t.tarif(verte, libre, 90.91, 9.09, 100, false);
    const int res = t.reservation(jour(2024, 7, 1), jour(2024, 7, 7));
    // Seven planning days for one reservation, all under type Haute.
    for (int j = 1; j <= 7; ++j) t.planning(bleue, jour(2024, 7, j), res, 3, type);

    TFrmTypesTarifs liste(contexte);
    liste.show();
    // Row 0 is Haute because the grid sorts by name.
    liste.allerLigne(0); // Haute
    liste.findChild<QPushButton*>("BtnSupprimer")->click();
    // The message names both rooms and lists the reservation once, though seven planning days
    // point to it.
    EXPECT_EQ(dialogues().textes(),
        QStringList{u"Ce type de tarif ne peut pas être supprimé pour les raisons suivantes\n"
                    u"Le type de tarif est applicable au(x) hébergements suivant(s) : \n"
                    u"- l'hébergement Chambre bleue\n"
                    u"- l'hébergement Chambre verte\n"
                    u"Le type de tarif est utilisé dans la ou les réservations suivantes : \n"
                    u"- du 01/07/2024 au 07/07/2024"_qs});
    // A refused deletion asks no confirmation.
    EXPECT_TRUE(dialogues().questions().isEmpty());
    EXPECT_EQ(valeur("SELECT COUNT(*) FROM TypeTarif").toInt(), 2);

    // A type applicable nowhere goes after the confirmation, with its tariff rows.
    dialogues().vider();
    liste.allerLigne(1);
    liste.Supprimer();
    EXPECT_EQ(dialogues().questions(), QStringList{u"Confirmez-vous la suppression de ce type de tarif ?"_qs});
    EXPECT_EQ(noms(liste), QStringList{"Haute"});
    // Deleting Libre also removed its tariff row.
    EXPECT_EQ(valeur("SELECT COUNT(*) FROM Tarifs WHERE IdTarif = ?", {libre}).toInt(), 0);
    liste.close();
}

TEST_F(EcransTypesTarifs, ModificationParDoubleClicEtNavigateur)
{
    t.typeTarif("Basse", jour(2024, 1, 1), jour(2024, 6, 30));
    // The trailing 7 is the day count, as the sheet shows after navigating.
    t.typeTarif("Haute", jour(2024, 7, 1), jour(2024, 8, 31), 7);
    TFrmTypesTarifs liste(contexte);
    liste.show();
    liste.allerLigne(0);
    // The day count of Basse is changed to 3 before jumping to the last record; the saved 3 below
    // shows the move keeps the change, while cancelling on Haute leaves it at 7.
    quandModal<TFrmTypeTarif>([](TFrmTypeTarif* fiche) {
        EXPECT_EQ(fiche->findChild<QLineEdit*>("edNom")->text(), "Basse");
        EXPECT_EQ(fiche->findChild<QDateEdit*>("edPerFin")->date(), QDate(2024, 6, 30));
        fiche->findChild<QSpinBox*>("edNbJours")->setValue(3);
        fiche->navigateur()->findChild<QToolButton*>("BtnDernier")->click();
        EXPECT_EQ(fiche->findChild<QLineEdit*>("edNom")->text(), "Haute");
        EXPECT_EQ(fiche->findChild<QSpinBox*>("edNbJours")->value(), 7);
        fiche->btnAnnuler()->click();
    });
    // Emitting the signal stands in for a real double click on row 0, Basse.
    emit liste.grille()->doubleClicked(liste.grille()->model()->index(0, 0));
    EXPECT_EQ(
        t.lignes("SELECT Nom, NbJours FROM TypeTarif ORDER BY Nom"), (QList<QVariantList>{{"Basse", 3}, {"Haute", 7}}));
    liste.close();
}

TEST_F(EcransTypesTarifs, DatesTapeesDansUneBoiteVide)
{
    const int type = t.typeTarif("Été", jour(2024, 1, 1), jour(2024, 6, 30));
    // Tail of the refusal text; the message opens with the typed text in French quotes.
    const QString refus = u" » n'est pas une date valide : tapez la date sous la forme jj/mm/aaaa (par exemple "
                          u"31/03/2027) ou choisissez-la dans le calendrier."_qs;
    struct Cas {
        QString tape;
        QVariant stocke; // Per_Deb once "&OK" is pressed; null when the box stays empty
        bool refuse;
    };
    // Eight digits are read as ddmmyyyy, a two-digit year gives 2027, 31 February and four digits
    // are refused, and an empty box saves NULL.
    for (const Cas& cas : {Cas{"", QVariant(), false}, Cas{"31032027", "2027-03-31", false},
             Cas{"31/03/2027", "2027-03-31", false}, Cas{"1/3/27", "2027-03-01", false},
             Cas{"31/02/2027", QVariant(), true}, Cas{"abc", QVariant(), true}, Cas{"3103", QVariant(), true}}) {
        SCOPED_TRACE(cas.tape.toStdString());
        // Reset before each case so the box always starts empty.
        t.sql("UPDATE TypeTarif SET Per_Deb = NULL");
        dialogues().vider();
        TFrmTypeTarif fiche(contexte, t.tarification().ModifierTypeTarif(type), false);
        fiche.show();
        auto* debut = fiche.findChild<ChampDate*>("edPerDeb");
        ASSERT_NE(debut, nullptr);
        ASSERT_TRUE(debut->estVide());
        debut->setFocus();
        // taper sends keystrokes, so the text goes through the same parsing as typing.
        taper(debut, cas.tape);
        fiche.btnOK()->click();
        if (cas.refuse) {
            EXPECT_EQ(dialogues().textes(), QStringList{u"« "_qs + cas.tape + refus});
            EXPECT_TRUE(fiche.isVisible()) << "the screen stays open";
            EXPECT_TRUE(debut->estVide()) << "the box shows what it showed before";
            fiche.btnAnnuler()->click();
        } else {
            EXPECT_TRUE(dialogues().textes().isEmpty()) << dialogues().textes().join("\n").toStdString();
            EXPECT_EQ(fiche.result(), QDialog::Accepted);
        }
        const QVariant stocke = valeur("SELECT Per_Deb FROM TypeTarif WHERE Identifiant = ?", {type});
        // Both sides are turned into text with "NULL" for a null value, so stored and expected
        // compare in one check.
        EXPECT_EQ(stocke.isNull() ? u"NULL"_qs : stocke.toString(),
            cas.stocke.isValid() ? cas.stocke.toString() : u"NULL"_qs);
        // Typing in the start box never touches the end date.
        EXPECT_EQ(valeur("SELECT Per_Fin FROM TypeTarif WHERE Identifiant = ?", {type}).toString(), "2024-06-30");
    }

    // A date replaced by an unreadable one stays as it was; the calendar of an empty box opens
    // on today.
    dialogues().vider();
    TFrmTypeTarif fiche(contexte, t.tarification().ModifierTypeTarif(type), false);
    fiche.show();
    auto* fin = fiche.findChild<ChampDate*>("edPerFin");
    fin->setFocus();
    // The letter O in place of a zero makes the text unreadable.
    taper(fin, "30/06/2O24");
    // Leaving the box with Tab triggers the check: one message, and the previous date is kept.
    touche(fin, Qt::Key_Tab);
    EXPECT_EQ(dialogues().textes().size(), 1);
    EXPECT_EQ(fin->valeur(), jour(2024, 6, 30));
    auto* debut = fiche.findChild<ChampDate*>("edPerDeb");
    // Sending a show event to the calendar imitates opening its popup; with the box empty it shows
    // June 2024, the fixed today.
    QShowEvent ouverture;
    QCoreApplication::sendEvent(debut->calendarWidget(), &ouverture);
    EXPECT_EQ(debut->calendarWidget()->yearShown(), 2024);
    EXPECT_EQ(debut->calendarWidget()->monthShown(), 6);
    EXPECT_TRUE(debut->estVide()) << "opening the calendar chooses nothing";
    fiche.btnAnnuler()->click();
}
