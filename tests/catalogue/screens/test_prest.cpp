/*
 * Exercises the accommodation, service and meal screens: the TFrmPrest list in its three modes and
 * its selection dialogs, and the TFrmPrestation record with its VAT frames and tariff grid. Rows
 * come from the CatalogueTest builders through t. Dialogs are answered through queued replies and
 * through quandModal handlers set before the call that opens them. Results are checked against the
 * database, the list model and the messages shown. The tests cover name checks, deletion rules,
 * display order, tariff copying, the controls each kind of item shows, detailed tariffs, items
 * without VAT, colour and navigation, a failing save and change detection.
 */
#include "EcransCatalogue.h"

#include "base/DatesFr.h"
#include "catalogue/screens/TCadreDetailTVA.h"
#include "catalogue/screens/TFrmPrest.h"
#include "catalogue/screens/TFrmPrestation.h"
#include "ui/EditNombre.h"
#include "ui/Navigateur.h"
#include "ui/TFrmSelChamps.h"

#include <QCheckBox>
#include <QFocusEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

using namespace velorin;
using namespace velorin::test;

namespace {

class EcransPrest : public EcransCatalogue {
protected:
    EcransPrest() { dates::appliquerConventions(); }

    // Reads the Identifiant column row by row, so the list comes out in display order.
    static QList<int> identifiants(TFrmPrest& liste)
    {
        QList<int> ids;
        for (int i = 0; i < liste.modele().rowCount(); ++i) ids.append(liste.modele().valeur(i, "Identifiant").toInt());
        return ids;
    }
    static void quitterNom(TFrmPrestation* fiche)
    {
        // Sends the focus-out event straight to the name edit, so the name check runs without a
        // real focus change.
        QFocusEvent sortie(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(fiche->findChild<QLineEdit*>("edNom"), &sortie);
    }
    static QLineEdit* nom(TFrmPrestation* fiche) { return fiche->findChild<QLineEdit*>("edNom"); }
};

} // namespace

TEST_F(EcransPrest, ModesDeLaListe)
{
    struct Cas {
        int mode;
        QString titre;
        QString cle;
        QStringList colonnes;
        bool ordre;
        bool copier;
    };
    const Cas lesCas[] = {
        {TFrmPrest::Hebergements, u"Liste des hébergements"_qs, "TFrmPrestChambres", {"Nom"}, true, true},
        {TFrmPrest::Prestations, u"Liste des prestations"_qs, "TFrmPrestPresta", {"Nom", "Prix"}, true, false},
        {TFrmPrest::Repas, u"Liste des Repas"_qs, "TFrmPrestRepas", {"Nom", "Prix"}, false, false},
    };
    // One item of each kind plus a half-board item. The expected counts, two rows in meal mode and
    // one otherwise, keep the half-board item out of every list.
    t.hebergement(u"Chambre bleue"_qs);
    const int petit = t.item(typeprest::Repas, u"Petit déjeuner"_qs, 8);
    const int diner = t.item(typeprest::Repas, u"Dîner"_qs, 25);
    t.item(typeprest::Prestation, u"Lit bébé"_qs, 5);
    t.item(typeprest::DemiPension, u"Inclus 1/2 P"_qs);
    for (const Cas& cas : lesCas) {
        TFrmPrest liste(contexte, cas.mode);
        liste.show();
        EXPECT_EQ(liste.windowTitle(), cas.titre);
        EXPECT_EQ(liste.cleFenetre(), cas.cle);
        QStringList colonnes;
        // Grid columns are compared by field name: accommodations show only Nom, services and
        // meals also Prix.
        for (const auto& c : liste.modele().colonnesGrille()) colonnes.append(c.nomChamp);
        EXPECT_EQ(colonnes, cas.colonnes) << cas.cle.toStdString();
        // Order buttons are hidden for meals and the tariff copy is offered only for
        // accommodations; the meal panel stays hidden in these browsing modes.
        EXPECT_EQ(liste.findChild<QToolButton*>("BtnOrdreHaut")->isVisible(), cas.ordre);
        EXPECT_EQ(liste.findChild<QToolButton*>("BtnOrdreBas")->isVisible(), cas.ordre);
        EXPECT_EQ(liste.findChild<QPushButton*>("BtnCopierTarifs")->isVisible(), cas.copier);
        EXPECT_FALSE(liste.findChild<QFrame*>("PanelRepas")->isVisible());
        EXPECT_EQ(liste.modele().rowCount(), cas.mode == TFrmPrest::Repas ? 2 : 1);
        liste.close();
    }
    // Meals in display order; the half-board item is never listed.
    TFrmPrest repas(contexte, TFrmPrest::Repas);
    repas.show();
    EXPECT_EQ(identifiants(repas), (QList<int>{petit, diner}));
    // The column chooser does not offer what is not a meal's.
    repas.construireListeColonnes();
    QStringList offertes;
    for (const TColonneGrille& c : repas.colonnes()) offertes.append(c.NomChamp.toLower());
    for (const char* exclue : {"propnuits", "offert", "numordre", "couleur", "capacite", "sanstva", "ht1", "typeprest"})
        EXPECT_FALSE(offertes.contains(exclue)) << exclue;
    EXPECT_TRUE(offertes.contains("nom"));
    repas.close();
}

TEST_F(EcransPrest, NomEnDoubleRefuse)
{
    t.hebergement(u"Chambre bleue"_qs);
    TFrmPrest liste(contexte, TFrmPrest::Prestations);
    liste.show();
    bool vu = false;
    // The handler runs when BtnAjouter opens the record, and vu proves it ran.
    quandModal<TFrmPrestation>([&](TFrmPrestation* fiche) {
        vu = true;
        EXPECT_EQ(fiche->windowTitle(), u"Création / modification d'une prestation"_qs);
        // An empty name is refused first.
        fiche->btnOK()->click();
        EXPECT_EQ(dialogues().textes(), QStringList{u"Vous devez indiquer un nom."_qs});
        dialogues().vider();

        // Same name as an accommodation, letter case aside: a warning when leaving the field.
        nom(fiche)->setText(u"chambre bleue"_qs);
        quitterNom(fiche);
        const QString pris = u"Il existe déjà un hébergement, une prestation ou un repas portant ce nom.\n"
                             u"Vous devez donner un autre nom."_qs;
        EXPECT_EQ(dialogues().textes(), QStringList{pris});
        dialogues().vider();

        // Exactly the same name: refused on saving, the screen stays open.
        nom(fiche)->setText(u"Chambre bleue"_qs);
        fiche->btnOK()->click();
        EXPECT_EQ(dialogues().textes(), QStringList{pris});
        EXPECT_TRUE(fiche->isVisible());
        EXPECT_EQ(valeur("SELECT COUNT(*) FROM prestation WHERE TypePrest = 1").toInt(), 0);

        // A free name passes the focus check and OK saves it; the new row gets order 1 and becomes
        // the list's current row.
        nom(fiche)->setText(u"Lit bébé"_qs);
        quitterNom(fiche);
        fiche->btnOK()->click();
    });
    liste.findChild<QPushButton*>("BtnAjouter")->click();
    ASSERT_TRUE(vu);
    EXPECT_EQ(t.lignes("SELECT Nom, NumOrdre FROM prestation WHERE TypePrest = 1"),
        (QList<QVariantList>{{u"Lit bébé"_qs, 1}}));
    EXPECT_EQ(liste.valeurCourante("Nom").toString(), u"Lit bébé"_qs);

    // A name differing only by letter case warns but can be saved.
    dialogues().vider();
    quandModal<TFrmPrestation>([&](TFrmPrestation* fiche) {
        nom(fiche)->setText(u"LIT BÉBÉ"_qs);
        quitterNom(fiche);
        EXPECT_TRUE(dialogues().textes().isEmpty()) << "É is not folded";
        // Ordinary letters fold, so lit bébé matches the saved name and warns.
        nom(fiche)->setText(u"lit bébé"_qs);
        quitterNom(fiche);
        EXPECT_EQ(dialogues().textes().size(), 1);
        // Warned once: the cursor may now leave the field.
        quitterNom(fiche);
        EXPECT_EQ(dialogues().textes().size(), 1);
        fiche->btnOK()->click();
    });
    // Ajouter opens the record as the button did, and the second row is saved beside the first.
    liste.Ajouter();
    EXPECT_EQ(valeur("SELECT COUNT(*) FROM prestation WHERE TypePrest = 1").toInt(), 2);
    liste.close();
}

TEST_F(EcransPrest, SuppressionRefuseeOuConfirmee)
{
    const int occupe = t.hebergement(u"Chambre bleue"_qs);
    const int ferme = t.hebergement(u"Chambre verte"_qs);
    const int res = t.reservation(jour(2024, 7, 1), jour(2024, 7, 2));
    // Bleue has a night in a reservation in state 3. Verte has only a night without reservation in
    // state 0, plus a tariff.
    t.planning(occupe, jour(2024, 7, 1), res, 3);
    t.planning(ferme, jour(2024, 7, 10), -1, 0);
    const int type = t.typeTarif("Saison", jour(2024, 1, 1), jour(2024, 12, 31));
    t.tarif(ferme, type, 90.91, 9.09, 100);

    TFrmPrest liste(contexte, TFrmPrest::Hebergements);
    liste.show();
    // allerLigne takes a list row, found here from the identifier.
    liste.allerLigne(liste.modele().ligneIdentifiant(occupe));
    // A booked accommodation is refused with a message and no question, and both rows stay.
    liste.findChild<QPushButton*>("BtnSupprimer")->click();
    EXPECT_EQ(dialogues().textes(),
        QStringList{u"Vous ne pouvez pas supprimer cet hébergement, car il est soit réservé, soit pré-réservé."_qs});
    EXPECT_TRUE(dialogues().questions().isEmpty());
    EXPECT_EQ(valeur("SELECT COUNT(*) FROM prestation").toInt(), 2);

    dialogues().vider();
    // The queued false answers the confirmation, so this deletion is abandoned.
    dialogues().reponses.enqueue(false);
    liste.allerLigne(liste.modele().ligneIdentifiant(ferme));
    liste.Supprimer();
    EXPECT_EQ(dialogues().questions(), QStringList{u"Confirmez-vous la suppression de cet hébergement ?"_qs});
    EXPECT_EQ(valeur("SELECT COUNT(*) FROM prestation").toInt(), 2);

    // Once confirmed, the row goes with its planning nights and tariffs. The main window gets no
    // message while the list stays open.
    dialogues().reponses.enqueue(true);
    liste.Supprimer();
    EXPECT_EQ(identifiants(liste), QList<int>{occupe});
    EXPECT_EQ(valeur("SELECT COUNT(*) FROM Planning WHERE IdPrest = ?", {ferme}).toInt(), 0);
    EXPECT_EQ(valeur("SELECT COUNT(*) FROM Tarifs WHERE IdPrest = ?", {ferme}).toInt(), 0);
    EXPECT_TRUE(principale.recus.isEmpty());
    liste.close();
    // Open plannings reload once the list closes.
    EXPECT_TRUE(principale.recus.contains(WMActualiserPlanning));
}

TEST_F(EcransPrest, SelectionPourLEditeur)
{
    t.hebergement(u"Chambre bleue"_qs);
    const int lit = t.item(typeprest::Prestation, u"Lit bébé"_qs, 5);
    const int diner = t.item(typeprest::Repas, u"Dîner"_qs, 25);

    // In selection mode adding and tariff copy are hidden, and OK takes the current row, here the
    // only accommodation, returned by name.
    quandModal<TFrmPrest>([](TFrmPrest* liste) {
        EXPECT_FALSE(liste->findChild<QPushButton*>("BtnAjouter")->isVisible());
        EXPECT_FALSE(liste->findChild<QPushButton*>("BtnCopierTarifs")->isVisible());
        EXPECT_TRUE(liste->findChild<QPushButton*>("BtnOk")->isVisible());
        liste->findChild<QPushButton*>("BtnOk")->click();
    });
    EXPECT_EQ(TFrmPrest::ChoisirHebergement(contexte, nullptr), u"Chambre bleue"_qs);

    quandModal<TFrmPrest>(
        [](TFrmPrest* liste) { emit liste->grille()->doubleClicked(liste->grille()->model()->index(0, 0)); });
    EXPECT_EQ(TFrmPrest::ChoisirPrestation(contexte, nullptr), lit);

    // Meal mode shows the check box that applies the meal to every day of the stay; its state
    // comes back in TousLesJours.
    quandModal<TFrmPrest>([](TFrmPrest* liste) {
        auto* tous = liste->findChild<QCheckBox*>("cbTousLesJours");
        EXPECT_TRUE(tous->isVisible());
        EXPECT_EQ(tous->text(), u"Ajouter le repas sélectionné à tous les jours de la réservation"_qs);
        tous->setChecked(true);
        liste->findChild<QPushButton*>("BtnOk")->click();
    });
    const TFrmPrest::ChoixRepas repas = TFrmPrest::ChoisirRepas(contexte, nullptr);
    EXPECT_EQ(repas.Identifiant, diner);
    EXPECT_TRUE(repas.TousLesJours);

    // Cancelled: no name, no identifier.
    quandModal<TFrmPrest>([](TFrmPrest* liste) { liste->findChild<QPushButton*>("BtnQuitter")->click(); });
    EXPECT_EQ(TFrmPrest::ChoisirHebergement(contexte, nullptr), QString());
    quandModal<TFrmPrest>([](TFrmPrest* liste) { liste->findChild<QPushButton*>("BtnQuitter")->click(); });
    EXPECT_EQ(TFrmPrest::ChoisirRepas(contexte, nullptr).Identifiant, -1);
}

TEST_F(EcransPrest, OrdreDAffichage)
{
    // Created in this order, A, B and C get order numbers 1, 2 and 3.
    const int a = t.hebergement("A");
    const int b = t.hebergement("B");
    const int c = t.hebergement("C");
    TFrmPrest liste(contexte, TFrmPrest::Hebergements);
    liste.show();
    // Row 1 is B. Moving it down swaps it with C, and the current row follows B to its new place.
    liste.allerLigne(1);
    liste.findChild<QToolButton*>("BtnOrdreBas")->click();
    EXPECT_EQ(identifiants(liste), (QList<int>{a, c, b}));
    EXPECT_EQ(liste.valeurCourante("Identifiant").toInt(), b);
    // The last cannot go down; the first cannot go up.
    liste.Deplacer(1);
    EXPECT_EQ(identifiants(liste), (QList<int>{a, c, b}));
    liste.allerLigne(0);
    liste.findChild<QToolButton*>("BtnOrdreHaut")->click();
    EXPECT_EQ(identifiants(liste), (QList<int>{a, c, b}));
    // The new order is written to NumOrdre, not only shown.
    EXPECT_EQ(t.lignes("SELECT Identifiant FROM prestation ORDER BY NumOrdre"), (QList<QVariantList>{{a}, {c}, {b}}));
    liste.close();
    // Closing after a reorder also asks open plannings to reload.
    EXPECT_TRUE(principale.recus.contains(WMActualiserPlanning));
}

TEST_F(EcransPrest, CopieDesTarifs)
{
    const int source = t.hebergement("Source");
    const int dest = t.hebergement("Destination");
    const int autre = t.hebergement("Autre");
    const int haute = t.typeTarif("Haute", jour(2024, 7, 1), jour(2024, 8, 31));
    const int basse = t.typeTarif("Basse", jour(2024, 1, 1), jour(2024, 6, 30));
    const int semaine = t.typeTarif("Semaine", jour(2024, 1, 1), jour(2024, 12, 31), 7);
    t.tarif(source, haute, 90.91, 9.09, 100);
    t.tarif(source, basse, 72.73, 7.27, 80);
    t.tarif(source, semaine, 545.45, 54.55, 600, false);
    // Destination starts with three tariffs of its own and Autre with one. The check below shows
    // the copy replaces rows rather than adding them.
    for (int type : {haute, basse, semaine}) t.tarif(dest, type, 1, 0.1, 1.1);
    t.tarif(autre, haute, 2, 0.2, 2.2);

    TFrmPrest liste(contexte, TFrmPrest::Hebergements);
    liste.show();
    bool vu = false;
    // Source and destinations are picked in TFrmSelChamps; vu proves the handler ran.
    quandModal<TFrmSelChamps>([&](TFrmSelChamps* choix) {
        vu = true;
        // Accommodations by name: Autre, Destination, Source.
        ASSERT_EQ(choix->boutonsSource().size(), 3);
        EXPECT_EQ(choix->boutonsSource().at(2)->text(), "Source");
        // A destination ticked with no source chosen is refused with a message, and the chooser
        // stays open for the second try.
        choix->casesDestination().at(1)->setChecked(true);
        choix->btnOK()->click();
        EXPECT_EQ(dialogues().textes(), QStringList{u"Vous devez sélectionner un seul hébergement source."_qs});
        choix->boutonsSource().at(2)->setChecked(true);
        choix->btnOK()->click();
    });
    liste.findChild<QPushButton*>("BtnCopierTarifs")->click();
    ASSERT_TRUE(vu);
    // The last message reports the end of the copy, and the progress bar is hidden again.
    EXPECT_EQ(dialogues().textes().last(), u"La copie des tarifs est terminée."_qs);
    EXPECT_FALSE(liste.findChild<QProgressBar*>("BarreProgression")->isVisible());
    const QString tarifs
        = "SELECT IdTarif, Applicable, Prix, HT1, TVA1, TTC1 FROM Tarifs WHERE IdPrest = ? ORDER BY IdTarif";
    // Destination now matches the source row for row, including the week tariff that is not
    // applicable; Autre keeps its single row.
    EXPECT_EQ(t.lignes(tarifs, {dest}), t.lignes(tarifs, {source}));
    EXPECT_EQ(valeur("SELECT COUNT(*) FROM Tarifs WHERE IdPrest = ?", {autre}).toInt(), 1);

    // Cancelling the chooser copies nothing.
    dialogues().vider();
    // A cancelled chooser gives no message, not even the end-of-copy one.
    quandModal<TFrmSelChamps>([](TFrmSelChamps* choix) { choix->btnAnnuler()->click(); });
    liste.CopierTarifs();
    EXPECT_TRUE(dialogues().textes().isEmpty());
    EXPECT_EQ(valeur("SELECT COUNT(*) FROM Tarifs WHERE IdPrest = ?", {autre}).toInt(), 1);
    liste.close();
}

TEST_F(EcransPrest, ControlesSelonLeGenre)
{
    struct Cas {
        int type;
        bool capacite, proportion, tarifUnique, offert, couleur, sansTva;
    };
    const Cas lesCas[] = {
        {typeprest::Hebergement, true, false, true, false, true, false},
        {typeprest::Prestation, false, true, false, true, true, true},
        {typeprest::Repas, false, false, false, false, false, false},
    };
    for (const Cas& cas : lesCas) {
        // The record comes from CreerPrestation, and the screen is opened with true as for every
        // creation in this file.
        const QSqlRecord ligne = t.catalogue().CreerPrestation(cas.type);
        TFrmPrestation fiche(contexte, cas.type, ligne, true);
        fiche.show();
        EXPECT_EQ(fiche.windowTitle(), TFrmPrestation::titre(cas.type));
        EXPECT_EQ(fiche.findChild<QFrame*>("PanelCapacite")->isVisible(), cas.capacite) << cas.type;
        EXPECT_EQ(fiche.findChild<QFrame*>("PanelProportion")->isVisible(), cas.proportion) << cas.type;
        EXPECT_EQ(fiche.findChild<QCheckBox*>("cbTarifSimple")->isVisible(), cas.tarifUnique) << cas.type;
        EXPECT_EQ(fiche.findChild<QCheckBox*>("cbOffert")->isVisible(), cas.offert) << cas.type;
        EXPECT_EQ(fiche.findChild<QCheckBox*>("cbAffCouleur")->isVisible(), cas.couleur) << cas.type;
        EXPECT_EQ(fiche.findChild<QFrame*>("PanelCouleur")->isVisible(), cas.couleur) << cas.type;
        EXPECT_EQ(fiche.findChild<QCheckBox*>("cbSansTVA")->isVisible(), cas.sansTva) << cas.type;
        // A single price: typed in the item's VAT frame.
        EXPECT_TRUE(fiche.cadreTVA()->isVisible()) << cas.type;
        EXPECT_FALSE(fiche.findChild<QTableWidget*>("GrilleTarifs")->isVisible()) << cas.type;
        EXPECT_FALSE(fiche.findChild<EditNombre*>("edPrix")->isVisible()) << cas.type;
        // Annuler closes each creation without writing, which the count after the loop checks.
        fiche.Annuler();
    }
    EXPECT_EQ(valeur("SELECT COUNT(*) FROM prestation").toInt(), 0) << "cancelled creations write nothing";
}

TEST_F(EcransPrest, HebergementATarifsDetailles)
{
    // tarifSimple false makes this accommodation priced per tariff type.
    const int chambre = t.hebergement(u"Chambre bleue"_qs, 0, false);
    const int haute = t.typeTarif("Haute", jour(2024, 7, 1), jour(2024, 8, 31));
    t.tarif(chambre, haute, 90.91, 9.09, 100, true, 10);
    // A type created after the accommodation, and rates changed since.
    const int semaine = t.typeTarif("Semaine", jour(2024, 1, 1), jour(2024, 12, 31), 7);
    // Every tariff row is moved to 5.5 %, so opening has to bring rate 1 back to the current 10.
    t.sql("UPDATE Tarifs SET Taux1 = 5.5");

    const QSqlRecord ligne = t.catalogue().ModifierPrestation(typeprest::Hebergement, chambre);
    {
        // The screen lives in a block, so it is closed and destroyed before the stored rows are
        // read.
        TFrmPrestation fiche(contexte, typeprest::Hebergement, ligne, false);
        fiche.show();
        auto* grille = fiche.findChild<QTableWidget*>("GrilleTarifs");
        ASSERT_TRUE(grille->isVisible());
        EXPECT_FALSE(fiche.cadreTVA()->isVisible());
        EXPECT_TRUE(fiche.cadreTVATarif()->isVisible());
        EXPECT_EQ(fiche.findChild<QLabel*>("LblTarif")->text(),
            u"Tarif détaillé, saisissez les composantes du tarif sous la grille, pour chaque type de tarif."_qs);
        // Completed on opening: the new type applicable at price 0, every row at the current rates.
        ASSERT_EQ(grille->rowCount(), 2);
        EXPECT_EQ(grille->item(0, 1)->text(), "Haute");
        EXPECT_EQ(grille->item(1, 1)->text(), "Semaine");
        EXPECT_EQ(grille->item(1, 0)->checkState(), Qt::Checked);
        EXPECT_EQ(grille->item(1, 2)->text(), "0,00");
        // The completed rows are already stored at opening, both at rate 10, and unlike the
        // single-price frame no question is asked.
        EXPECT_EQ(valeur("SELECT COUNT(*) FROM Tarifs WHERE Taux1 = 10").toInt(), 2);
        EXPECT_TRUE(dialogues().questions().isEmpty());
        EXPECT_EQ(fiche.cadreTVATarif()->findChild<QLabel*>("LblTitreTaux1")->text(), u"TVA à 10 %"_qs);

        // The week package typed in the frame under the grid, the high season made not applicable.
        grille->setCurrentCell(1, 1);
        fiche.cadreTVATarif()->saisie().setCote(CoteSaisie::TTC);
        QTest::keyClicks(fiche.cadreTVATarif()->edTTC(1), "550");
        EXPECT_EQ(grille->item(1, 2)->text(), "550,00");
        // Unticking only clears Applicable: the high season keeps its price of 100 and its split.
        grille->item(0, 0)->setCheckState(Qt::Unchecked);
        // Nothing is written before OK.
        EXPECT_EQ(valeur("SELECT Prix FROM Tarifs WHERE IdTarif = ?", {semaine}).toDouble(), 0);
        fiche.btnOK()->click();
        EXPECT_EQ(fiche.result(), QDialog::Accepted);
        EXPECT_TRUE(fiche.changementPlanning());
    }
    EXPECT_EQ(
        t.lignes("SELECT IdTarif, Applicable, Prix, HT1, TVA1, TTC1 FROM Tarifs WHERE IdPrest = ? ORDER BY IdTarif",
            {chambre}),
        (QList<QVariantList>{{haute, 0, 100.0, 90.91, 9.09, 100.0}, {semaine, 1, 550.0, 500.0, 50.0, 550.0}}));
}

TEST_F(EcransPrest, NouvelHebergementAvecSesTarifs)
{
    const int haute = t.typeTarif("Haute", jour(2024, 7, 1), jour(2024, 8, 31));
    const int basse = t.typeTarif("Basse", jour(2024, 1, 1), jour(2024, 6, 30));
    const QSqlRecord ligne = t.catalogue().CreerPrestation(typeprest::Hebergement);
    TFrmPrestation fiche(contexte, typeprest::Hebergement, ligne, true);
    fiche.show();
    fiche.findChild<QLineEdit*>("edNom")->setText(u"Gîte"_qs);
    fiche.findChild<QSpinBox*>("edCapacite")->setValue(4);
    fiche.findChild<QCheckBox*>("cbDansPourcent")->click();
    // Unticking the single price shows the tariff grid, one row per tariff type.
    fiche.findChild<QCheckBox*>("cbTarifSimple")->setChecked(false);
    auto* grille = fiche.findChild<QTableWidget*>("GrilleTarifs");
    ASSERT_EQ(grille->rowCount(), 2);
    // The grid rows are sorted by name, Basse first, so row 1 is the high season.
    grille->setCurrentCell(1, 1); // Haute, by name
    fiche.cadreTVATarif()->saisie().setCote(CoteSaisie::TTC);
    QTest::keyClicks(fiche.cadreTVATarif()->edTTC(1), "110");
    fiche.btnOK()->click();
    ASSERT_EQ(fiche.result(), QDialog::Accepted) << dialogues().textes().join('\n').toStdString();
    const int id = fiche.identifiant();
    EXPECT_EQ(t.lignes("SELECT Nom, Capacite, DansPourcent, TarifSimple FROM prestation WHERE Identifiant = ?", {id}),
        (QList<QVariantList>{{u"Gîte"_qs, 4, 1, 0}}));
    // Both types get a tariff row, applicable and at rate 10; only Haute has a price.
    EXPECT_EQ(t.lignes("SELECT IdTarif, Applicable, Prix, Taux1 FROM Tarifs WHERE IdPrest = ? ORDER BY IdTarif", {id}),
        (QList<QVariantList>{{haute, 1, 110.0, 10.0}, {basse, 1, 0.0, 10.0}}));
}

TEST_F(EcransPrest, PrestationNonSoumiseATVA)
{
    const QSqlRecord ligne = t.catalogue().CreerPrestation(typeprest::Prestation);
    TFrmPrestation fiche(contexte, typeprest::Prestation, ligne, true);
    fiche.show();
    fiche.findChild<QLineEdit*>("edNom")->setText(u"Taxe de séjour"_qs);
    // Without VAT the plain price edit replaces the VAT frame. 1.5 is stored as price, net and
    // gross, with zero rates and VAT.
    fiche.findChild<QCheckBox*>("cbSansTVA")->click();
    auto* prix = fiche.findChild<EditNombre*>("edPrix");
    EXPECT_TRUE(prix->isVisible());
    EXPECT_FALSE(fiche.cadreTVA()->isVisible());
    QTest::keyClicks(prix, "1.5");
    fiche.btnOK()->click();
    ASSERT_EQ(fiche.result(), QDialog::Accepted);
    EXPECT_EQ(t.lignes("SELECT SansTVA, Prix, HT1, TTC1, Taux1, Taux2, TVA1 FROM prestation"),
        (QList<QVariantList>{{1, 1.5, 1.5, 1.5, 0.0, 0.0, 0.0}}));

    // Opened again: the rates read 0; back under VAT, the price becomes gross at the current rates.
    const QSqlRecord stockee = t.catalogue().ModifierPrestation(typeprest::Prestation, fiche.identifiant());
    TFrmPrestation modification(contexte, typeprest::Prestation, stockee, false);
    modification.show();
    EXPECT_TRUE(modification.findChild<QCheckBox*>("cbSansTVA")->isChecked());
    EXPECT_EQ(modification.ligne().value("Taux1").toDouble(), 0);
    // Back under VAT, 1.5 is kept as the gross at 10 %: 1.5 / 1.1 = 1.3636, stored as 1.36 net and
    // 0.14 VAT.
    modification.findChild<QCheckBox*>("cbSansTVA")->click();
    EXPECT_TRUE(modification.cadreTVA()->isVisible());
    EXPECT_EQ(modification.cadreTVA()->findChild<QLabel*>("LblTitreTaux1")->text(), u"TVA à 10 %"_qs);
    modification.btnOK()->click();
    EXPECT_EQ(t.lignes("SELECT SansTVA, Prix, HT1, TVA1, TTC1, Taux1 FROM prestation"),
        (QList<QVariantList>{{0, 1.5, 1.36, 0.14, 1.5, 10.0}}));
}

TEST_F(EcransPrest, CouleurEtNavigateur)
{
    // Both accommodations have a single price; row 0 of the list is A.
    const int a = t.hebergement("A", 50, true);
    const int b = t.hebergement("B", 60, true);
    TFrmPrest liste(contexte, TFrmPrest::Hebergements);
    liste.show();
    liste.allerLigne(0);
    quandModal<TFrmPrestation>([&](TFrmPrestation* fiche) {
        // Without a colour of its own the panel shows the zone titles' colour.
        EXPECT_EQ(fiche->couleur(), couleurs::versQColor(t.commun.couleurs()[6]));
        EXPECT_FALSE(fiche->findChild<QFrame*>("PanelCouleur")->isEnabled());
        // The check box enables the panel, and setChoixCouleur swaps the colour dialog for a
        // function returning red 0x12, green 0x34 and blue 0x56.
        fiche->findChild<QCheckBox*>("cbAffCouleur")->click();
        fiche->setChoixCouleur([](const QColor&) { return QColor(0x12, 0x34, 0x56); });
        fiche->choisirCouleur();
        // The navigator saves the change before moving on.
        fiche->navigateur()->findChild<QToolButton*>("BtnSuivant")->click();
        EXPECT_EQ(fiche->identifiant(), b);
        fiche->btnAnnuler()->click();
    });
    liste.Modifier();
    // The colour is stored with red in the low byte, so these components read 0x563412. Cancelling
    // on B does not undo what was saved for A.
    EXPECT_EQ(t.lignes("SELECT AffCouleur, Couleur FROM prestation WHERE Identifiant = ?", {a}),
        (QList<QVariantList>{{1, 0x563412}}));
    // ListerChambres reads the stored colour back.
    EXPECT_EQ(t.catalogue().ListerChambres().first().Couleur, 0x563412);
    liste.close();
    EXPECT_TRUE(principale.recus.contains(WMActualiserPlanning));
}

TEST_F(EcransPrest, EchecDesTarifsHebergementNonEnregistre)
{
    t.typeTarif("Haute", jour(2024, 7, 1), jour(2024, 8, 31));
    const QSqlRecord ligne = t.catalogue().CreerPrestation(typeprest::Hebergement);
    TFrmPrestation fiche(contexte, typeprest::Hebergement, ligne, true);
    fiche.show();
    fiche.findChild<QLineEdit*>("edNom")->setText(u"Gîte"_qs);
    // The tariff rows cannot be written: the accommodation is not saved either.
    t.sql("ALTER TABLE Tarifs RENAME TO TarifsAbsents");
    fiche.btnOK()->click();
    EXPECT_TRUE(fiche.isVisible());
    ASSERT_EQ(dialogues().textes().size(), 1);
    // One error message, the record stays open and no prestation row remains, so the item and its
    // tariffs are saved together or not at all.
    EXPECT_TRUE(dialogues().textes().first().startsWith(u"Erreur lors de l'enregistrement d'une prestation : "_qs));
    EXPECT_EQ(valeur("SELECT COUNT(*) FROM prestation").toInt(), 0);
    // Once the table is back, OK saves both.
    t.sql("ALTER TABLE TarifsAbsents RENAME TO Tarifs");
    // The same screen saves both once the table is back: one item and one tariff row, for the only
    // type.
    fiche.btnOK()->click();
    EXPECT_EQ(fiche.result(), QDialog::Accepted);
    EXPECT_EQ(valeur("SELECT COUNT(*) FROM prestation").toInt(), 1);
    EXPECT_EQ(valeur("SELECT COUNT(*) FROM Tarifs").toInt(), 1);
}

TEST_F(EcransPrest, ChangementsDetectesAvantDeNaviguer)
{
    const int a = t.hebergement("A", 50, true);
    t.hebergement("B", 60, true);
    // Columns never filled read as unchanged.
    {
        // Items made by item() leave Capacite empty, and the screen reads it as unchanged until
        // the spin box is set.
        TFrmPrestation fiche(contexte, typeprest::Hebergement, t.catalogue().ModifierPrestation(0, a), false);
        fiche.show();
        EXPECT_FALSE(fiche.modifie());
        fiche.findChild<QSpinBox*>("edCapacite")->setValue(2);
        EXPECT_TRUE(fiche.modifie());
        fiche.Annuler();
    }
    // Annuler leaves the column empty.
    EXPECT_TRUE(valeur("SELECT Capacite FROM prestation WHERE Identifiant = ?", {a}).isNull());
    // Accepting the current rates is a change the navigator saves.
    t.sql("UPDATE prestation SET Taux1 = 19.6 WHERE Identifiant = ?", {a});
    // The queued true accepts the current rates when the screen binds the line, which counts as a
    // change.
    dialogues().reponses.enqueue(true);
    TFrmPrestation fiche(contexte, typeprest::Hebergement, t.catalogue().ModifierPrestation(0, a), false);
    fiche.show();
    EXPECT_EQ(dialogues().questions(), QStringList{TCadreDetailTVA::questionTaux()});
    EXPECT_TRUE(fiche.modifie());
    // Moving to the last record saves first: rate 1 is stored as 10 and the change flag is
    // cleared.
    fiche.navigateur()->findChild<QToolButton*>("BtnDernier")->click();
    EXPECT_EQ(valeur("SELECT Taux1 FROM prestation WHERE Identifiant = ?", {a}).toDouble(), 10);
    EXPECT_FALSE(fiche.modifie());
    fiche.Annuler();
}
