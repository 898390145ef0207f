/*
 * Tests the contact form TFrmClient and the address frame TfrmContact inside it. They cover the
 * name rule applied on OK for each contact type, the input filters on phone, fax, postcode and
 * country, the choice lists and the language, and the stay history grid and how it opens
 * reservations. They also cover keeping the form open after a failed save, the tab order, and that
 * texts fit and colours follow the shared palette. Contacts are prepared with CreerContact for a
 * new one and ModifierContact for a stored one, and each form is closed with OK or Cancel before
 * the database is read.
 */
#include "EcransContacts.h"

#include "reservations/Contacts.h"
#include "reservations/screens/TFrmClient.h"
#include "store/Disposition.h"
#include "ui/Navigateur.h"
#include "ui/TfrmContact.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

using namespace velorin;
using namespace velorin::test;

namespace {

class FicheContact : public EcransContacts {
protected:
    TContact nouveau(int type) { return velorin.contacts().CreerContact(type, -1); }
    TContact existant(int type, int identifiant) { return velorin.contacts().ModifierContact(type, identifiant); }

    // Collects a combo box's item texts in order, so a whole list can be compared at once.
    static QStringList elements(const QComboBox* liste)
    {
        QStringList textes;
        for (int i = 0; i < liste->count(); ++i) textes.append(liste->itemText(i));
        return textes;
    }
};

} // namespace

TEST_F(FicheContact, SansNomNiPrenomLOkEstRefuseSaufOrganismeOuFournisseurNommeParSaSociete)
{
    for (int type : {TypeContact::Hote, TypeContact::OrganismeExterieur, TypeContact::Fournisseur}) {
        env.dialogues.vider();
        TFrmClient fiche(contexte, nouveau(type));
        fiche.show();
        // A guest needs a name; an organisation or a supplier may go by its company name, but
        // not by nothing at all.
        fiche.findChild<QLineEdit*>("edSociete")->setText(type == TypeContact::Hote ? "Société seule" : "");
        // An empty name and a name of spaces are both refused, even with a first name that is one
        // space.
        for (const char* nom : {"", "   "}) {
            fiche.frmContact()->edNom()->setText(nom);
            fiche.findChild<QLineEdit*>("edPrenom")->setText(" ");
            fiche.btnOK()->click();
            EXPECT_TRUE(fiche.isVisible()) << type;
            // The dialog was never accepted, so result() stays 0, the value of QDialog::Rejected.
            EXPECT_EQ(fiche.result(), 0);
        }
        // The two refused attempts give two identical messages.
        EXPECT_EQ(env.dialogues.textes(), QStringList(2, "Vous devez renseigner soit le nom, soit le prénom.")) << type;
        EXPECT_EQ(valeur("SELECT COUNT(*) FROM Contact"), 0) << "nothing is written";

        if (type == TypeContact::Hote) {
            // A first name alone is enough.
            fiche.findChild<QLineEdit*>("edPrenom")->setText("Zoé");
        } else {
            fiche.findChild<QLineEdit*>("edSociete")->setText("Société seule");
        }
        fiche.btnOK()->click();
        EXPECT_FALSE(fiche.isVisible());
        EXPECT_EQ(fiche.result(), QDialog::Accepted);
        EXPECT_EQ(
            lignes("SELECT TypeContact, Societe FROM Contact WHERE Identifiant = ?", {fiche.contact().Identifiant}),
            (QList<QVariantList>{{type, "Société seule"}}));
        // The table is emptied so the count check for the next type starts from zero.
        sql("DELETE FROM Contact");
    }
}

TEST_F(FicheContact, LesChampsNAcceptentQueCeQuIlsPeuventGarder)
{
    TFrmClient fiche(contexte, nouveau(TypeContact::Hote));
    fiche.show();
    TfrmContact& adresse = *fiche.frmContact();
    QTest::keyClicks(adresse.edTel(), "+33 (0)6-ab.12");
    // The phone field keeps digits, spaces, plus signs and parentheses. Here the dash, the letters
    // and the dot are dropped, so "+33 (0)6-ab.12" becomes "+33 (0)612".
    EXPECT_EQ(adresse.edTel()->text(), "+33 (0)612");
    QTest::keyClicks(adresse.edFax(), "06 x 77");
    // The x is dropped but both spaces around it stay, giving two spaces in a row.
    EXPECT_EQ(adresse.edFax()->text(), "06  77");
    QTest::keyClick(adresse.edFax(), Qt::Key_Backspace);
    EXPECT_EQ(adresse.edFax()->text(), "06  7") << "editing keys work";
    QTest::keyClicks(adresse.edCodPost(), "840000");
    // The sixth digit of "840000" is not accepted, leaving five.
    EXPECT_EQ(adresse.edCodPost()->text(), "84000");
    QTest::keyClicks(adresse.cbPays()->lineEdit(), "belgique");
    // Typed country text is shown in capitals.
    EXPECT_EQ(adresse.cbPays()->currentText(), "BELGIQUE");
    // texteTelephoneValide accepts the empty string and any text made only of digits, spaces, plus
    // signs and parentheses; a dot, a dash or a letter makes it fail.
    for (const char* texte : {"0", "+33 (0)4 90", "", " ()+"}) EXPECT_TRUE(TfrmContact::texteTelephoneValide(texte));
    for (const char* texte : {"06.12", "06-12", "a"}) EXPECT_FALSE(TfrmContact::texteTelephoneValide(texte));
    fiche.btnAnnuler()->click();
}

TEST_F(FicheContact, ListesDeChoixEtLangue)
{
    sql("INSERT INTO Contact (Identifiant, TypeContact, Nom, Civilite, Pays, Origine, Langue) VALUES "
        "(1, 2, 'A', 'Docteur', 'SUISSE', 'Salon', 'FR'), (2, 4, 'B', 'Madame', 'BELGIQUE', 'Internet', 'DE')");
    TFrmClient fiche(contexte, existant(TypeContact::Hote, 1));
    fiche.show();
    EXPECT_EQ(fiche.windowTitle(), "Coordonnées hôte");
    EXPECT_EQ(elements(fiche.findChild<QComboBox*>("cbCivilite")),
        (QStringList{"", "Docteur", "Famille", "Madame", "Mademoiselle", "Monsieur", "Monsieur et Madame"}));
    EXPECT_EQ(fiche.findChild<QComboBox*>("cbCivilite")->currentText(), "Docteur");
    // The countries of both stored contacts appear, sorted, with no blank entry, unlike the
    // civility list.
    EXPECT_EQ(elements(fiche.frmContact()->cbPays()), (QStringList{"BELGIQUE", "SUISSE"}));
    EXPECT_EQ(elements(fiche.findChild<QComboBox*>("cbOrigine")), (QStringList{"Internet", "Salon"}));
    auto* langue = fiche.findChild<QComboBox*>("cbLangue");
    EXPECT_TRUE(langue->isVisible());
    EXPECT_FALSE(langue->isEditable());
    EXPECT_EQ(elements(langue), (QStringList{"EN", "FR"})) << "the language folders";
    EXPECT_EQ(langue->currentText(), "FR");
    // Index 0 is EN in the sorted list, and OK stores it.
    langue->setCurrentIndex(0);
    fiche.btnOK()->click();
    EXPECT_EQ(valeur("SELECT Langue FROM Contact WHERE Identifiant = 1"), "EN");

    // A language whose folder is gone stays the contact's.
    sql("UPDATE Contact SET Langue = 'IT' WHERE Identifiant = 1");
    TFrmClient autre(contexte, existant(TypeContact::Hote, 1));
    autre.show();
    EXPECT_EQ(autre.findChild<QComboBox*>("cbLangue")->currentText(), "IT");
    autre.btnOK()->click();
    EXPECT_EQ(valeur("SELECT Langue FROM Contact WHERE Identifiant = 1"), "IT");

    // Suppliers and organisations have neither language nor history.
    TFrmClient fournisseur(contexte, existant(TypeContact::Fournisseur, 2));
    fournisseur.show();
    EXPECT_EQ(fournisseur.windowTitle(), "Fournisseur");
    EXPECT_FALSE(fournisseur.findChild<QComboBox*>("cbLangue")->isVisible());
    EXPECT_FALSE(fournisseur.findChild<QGroupBox*>("PanelHistorique")->isVisible());
    fournisseur.btnOK()->click();
    // OK leaves the hidden language untouched, so DE stays.
    EXPECT_EQ(valeur("SELECT Langue FROM Contact WHERE Identifiant = 2"), "DE") << "kept as it was";
}

TEST_F(FicheContact, HistoriqueDesSejours)
{
    const int jean = hote("DUPONT", "Jean");
    const int eve = hote("MARTIN", "Eve");
    const int ete = sejour(jean, juillet(20), juillet(22), 300, 100);
    // The April stay is stored after the July one but is shown first, because rows are checked in
    // order of their start dates.
    const int printemps = sejour(jean, QDate(2026, 4, 1), QDate(2026, 4, 1), 80.5, 80.5);
    sejour(eve, juillet(1), juillet(2), 150);

    TFrmClient fiche(contexte, existant(TypeContact::Hote, jean), {jean, eve});
    fiche.show();
    QTableWidget* grille = fiche.grilleHistorique();
    ASSERT_EQ(grille->rowCount(), 2);
    QStringList titres;
    for (int i = 0; i < grille->columnCount(); ++i) titres.append(grille->horizontalHeaderItem(i)->text());
    EXPECT_EQ(titres, (QStringList{"Du", "Au", "Prix Total", "Déjà Payé"}));
    const auto ligne = [grille](int rang) {
        QStringList textes;
        for (int i = 0; i < grille->columnCount(); ++i) textes.append(grille->item(rang, i)->text());
        return textes;
    };
    // Amounts are shown with a decimal comma and two places, so 80.5 becomes "80,50".
    EXPECT_EQ(ligne(0), (QStringList{"01/04/2026", "01/04/2026", "80,50", "80,50"}));
    EXPECT_EQ(ligne(1), (QStringList{"20/07/2026", "22/07/2026", "300,00", "100,00"}));

    // Opening a reservation waits for the reservation window.
    auto* bouton = fiche.findChild<QPushButton*>("BtnReservation");
    // The button stays disabled, even with a row selected, until an opening function is set.
    EXPECT_FALSE(bouton->isEnabled());
    QSignalSpy demandes(&fiche, &TFrmClient::reservationDemandee);
    grille->setCurrentCell(0, 0);
    EXPECT_FALSE(bouton->isEnabled());
    // A double click emits reservationDemandee with the reservation of the clicked row, whether or
    // not an opening function is set.
    doubleClic(grille, grille->model()->index(0, 1));
    ASSERT_EQ(demandes.size(), 1);
    EXPECT_EQ(demandes.at(0).at(0).toInt(), printemps);

    QList<int> ouvertes;
    // The opening function is static, so it is cleared again after the click and does not carry
    // into other tests.
    TFrmClient::setOuvertureReservation([&ouvertes](ContexteEcrans&, int id, QWidget*) { ouvertes.append(id); });
    grille->setCurrentCell(1, 0);
    EXPECT_TRUE(bouton->isEnabled());
    bouton->click();
    TFrmClient::setOuvertureReservation({});
    EXPECT_EQ(ouvertes, QList<int>{ete});

    // The navigator reloads the history of the contact shown.
    emit fiche.navigateur()->suivant();
    EXPECT_EQ(fiche.frmContact()->edNom()->text(), "MARTIN");
    ASSERT_EQ(grille->rowCount(), 1);
    EXPECT_EQ(grille->item(0, 0)->text(), "01/07/2026");
    fiche.btnAnnuler()->click();

    // A new guest has no history.
    TFrmClient vide(contexte, nouveau(TypeContact::Hote));
    vide.show();
    // A new guest opens with an empty history grid.
    EXPECT_EQ(vide.grilleHistorique()->rowCount(), 0);
    vide.btnAnnuler()->click();
}

TEST_F(FicheContact, UnEchecDEnregistrementLaisseLaFicheOuverte)
{
    const int jean = hote("DUPONT", "Jean");
    TFrmClient fiche(contexte, existant(TypeContact::Hote, jean));
    fiche.show();
    sql("DELETE FROM Contact"); // by another workstation
    fiche.frmContact()->edVille()->setText("LYON");
    fiche.btnOK()->click();
    // The stored row is gone, so the update fails with this message instead of saving.
    EXPECT_EQ(env.dialogues.textes(),
        QStringList{"Erreur lors de la mise à jour d'un contact : le contact a été supprimé sur un autre poste depuis "
                    "son ouverture. Vos changements ne sont pas enregistrés : pour le garder, annulez puis "
                    "saisissez-le à nouveau."});
    EXPECT_TRUE(fiche.isVisible());
    // The form stays open with the typed city, and Cancel afterwards writes nothing back.
    EXPECT_EQ(fiche.frmContact()->edVille()->text(), "LYON") << "the entry is kept";
    fiche.btnAnnuler()->click();
    EXPECT_EQ(valeur("SELECT COUNT(*) FROM Contact"), 0);
}

TEST_F(FicheContact, LesChampsSeSuiventDansLOrdreDeLecture)
{
    TFrmClient fiche(contexte, nouveau(TypeContact::Hote));
    fiche.show();
    // The form is made the active window so that focusWidget() reports the form's own focus.
    QApplication::setActiveWindow(&fiche);
    EXPECT_EQ(QApplication::focusWidget(), fiche.frmContact()->edNom()) << "the name first";
    QStringList parcours;
    for (int i = 0; i < 5; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        parcours.append(QApplication::focusWidget()->objectName());
    }
    // Five Tabs from the name run through the first name, three address lines, and then the
    // postcode.
    EXPECT_EQ(parcours, (QStringList{"edPrenom", "edAdr1", "edAdr2", "edAdr3", "edCodPost"}));
    // Enter moves on as Tab does.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), "edVille");
    fiche.btnAnnuler()->click();
}

TEST_F(FicheContact, TextesEntiersEtCouleurs)
{
    for (int type : {TypeContact::Hote, TypeContact::OrganismeExterieur, TypeContact::Fournisseur}) {
        TFrmClient fiche(contexte, nouveau(type));
        fiche.show();
        verifierTextesEntiers(fiche);
        // For each type, the window colour and the address frame's text colour come from the
        // shared colour list.
        EXPECT_EQ(fiche.palette().color(QPalette::Window), couleurs::versQColor(commun.couleurs()[4]));
        EXPECT_EQ(
            fiche.frmContact()->palette().color(QPalette::WindowText), couleurs::versQColor(commun.couleurs()[6]));
        fiche.btnAnnuler()->click();
    }
}
