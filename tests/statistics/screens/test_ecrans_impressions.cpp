/*
 * Drives two print screens through their widgets, found by object name, on the billing fixture
 * with its set clock, recorded dialogues and recording printer. TFrmEditPlanning in register mode
 * is checked first for the month it opens on, the stored tax price and the filtering of keys typed
 * in the price field. It is then checked for a preview in which a negative price is reported and
 * replaced by zero for that edition only. TFrmEtiquettes is checked for the switch between label
 * and envelope layouts, for refusing zero counts or sizes, and for the French dictionary order of
 * addresses, both on screen and on the rendered sheet.
 */
#include "billing/FacturationTest.h"

#include "base/NombresFr.h"
#include "editions/Rendu.h"
#include "editions/screens/ApercuEtat.h"
#include "statistics/screens/TFrmEditPlanning.h"
#include "statistics/screens/TFrmEtiquettes.h"
#include "support/ImprimanteEnregistreuse.h"
#include "support/Modaux.h"
#include "ui/ContexteEcrans.h"
#include "ui/TfrmSelContact.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

namespace velorin::test {
namespace {

class EcransImpressions : public FacturationTest {
protected:
    // Joins every dialogue text recorded so far, so one comparison also proves that no other
    // message was shown.
    QString messages() const { return env.dialogues.textes().join("\n"); }
    // Built from the fixture's members and handed to each screen's constructor.
    ContexteEcrans contexte{commun, velorin, env.services()};
};

// Mode 9: the previous month, the stored price, a field taking only a price.
TEST_F(EcransImpressions, RegisterSelectionOpensOnThePreviousMonthWithTheStoredPrice)
{
    // Mid January, so the previous month crosses the year: December 2025, and moisChoisi gives its
    // first day.
    env.horloge.reglerJour(QDate(2026, 1, 15));
    sql("UPDATE options SET PrixTaxeSej = 0.8");
    // Options are loaded again after the direct UPDATE, so the screen is expected to read 0.8.
    velorin.options().ChargerOptions();
    TFrmEditPlanning ecran(contexte, TFrmEditPlanning::Registre);
    ecran.show();
    EXPECT_EQ(ecran.windowTitle(), "Impression du Registre du logeur");
    EXPECT_EQ(ecran.findChild<QLabel*>("lbExplication")->text(), "Registre du logeur pour le mois de :");
    EXPECT_EQ(ecran.findChild<QComboBox*>("cbMois")->currentText(), "Décembre");
    EXPECT_EQ(ecran.findChild<QComboBox*>("cbAnnee")->currentText(), "2025");
    EXPECT_EQ(ecran.moisChoisi(), QDate(2025, 12, 1));
    EXPECT_FALSE(ecran.findChild<QComboBox*>("cbTri")->isVisible());
    EXPECT_TRUE(ecran.findChild<QCheckBox*>("cbApercu")->isChecked());
    auto* prix = ecran.findChild<QLineEdit*>("edPrixTaxe");
    ASSERT_NE(prix, nullptr);
    EXPECT_EQ(prix->toolTip(), "Indiquez le prix de la taxe de séjour par jour et par personne");
    // Compared with nombres::texte rather than a literal, so the expectation follows that helper's
    // number format.
    EXPECT_EQ(prix->text(), nombres::texte(0.8));

    // Typed keys: "." and "," become one separator, a second one and letters are refused,
    // a minus only first.
    const QString separateur = QLocale().decimalPoint();
    // Expected texts use the locale's separator. With a comma locale, "1.5.2" gives "1,52": the
    // second point is dropped and its digits are kept.
    const struct {
        const char* frappe;
        QString attendu;
    } cas[] = {{"1.5", "1" + separateur + "5"}, {"1,5", "1" + separateur + "5"}, {"1.5.2", "1" + separateur + "52"},
        {"a1b2", "12"}, {"-3", "-3"}, {"3-", "3"}};
    for (const auto& c : cas) {
        // Cleared each time, so each case types into an empty field and not after the previous
        // case's text.
        prix->clear();
        QTest::keyClicks(prix, c.frappe);
        EXPECT_EQ(prix->text(), c.attendu) << c.frappe;
    }
}

TEST_F(EcransImpressions, RegisterIsPreviewedAndABadPriceTold)
{
    // Today is 10 March 2026. The stay, for 2 persons, overlaps February, the previous month that
    // register mode opens on.
    env.horloge.reglerJour(QDate(2026, 3, 10));
    const int martin = hote("Martin", "Anne");
    const int id = reservation(martin, QDate(2026, 1, 28), QDate(2026, 2, 2));
    sql("UPDATE Reservation SET NbPers = 2 WHERE Identifiant = ?", {id});
    nuits(id, chambre("Bleue"), QDate(2026, 1, 28), QDate(2026, 2, 2));
    sql("UPDATE options SET PrixTaxeSej = 1");
    TFrmEditPlanning ecran(contexte, TFrmEditPlanning::Registre);
    ecran.show();
    auto* prix = ecran.findChild<QLineEdit*>("edPrixTaxe");
    prix->setText("-1");
    QString page;
    // Set before the click, which opens the preview as a modal. The handler records the page text
    // and rejects the preview so that click can return.
    quandModal<ApercuEtat>([&](ApercuEtat* apercu) {
        page = apercu->textePage();
        apercu->reject();
    });
    ecran.findChild<QPushButton*>("BtnImprimer")->click();
    EXPECT_EQ(page, "Page 1 sur 1");
    EXPECT_EQ(
        messages(), "Le prix de taxe de séjour indiqué est incorrect. Il sera remplacé par zéro dans cette édition.");
    // The replacement holds only for this edition: the stored price is still 1.
    EXPECT_EQ(valeur("SELECT PrixTaxeSej FROM options").toDouble(), 1);
    EXPECT_EQ(valeur("SELECT Valeur2 || '|' || Valeur3 FROM Editions").toString(), "2.0|0.0");
}

TEST_F(EcransImpressions, LabelsScreenSwitchesBetweenLabelsAndEnvelopes)
{
    const int martin = hote("Martin", "Anne");
    sql("UPDATE Contact SET Adr1 = '1 rue Haute', CodPost = '35000', Ville = 'Rennes' WHERE Identifiant = ?", {martin});
    hote("Durand", "Paul");
    TFrmEtiquettes ecran(contexte);
    ecran.show();
    EXPECT_EQ(ecran.windowTitle(), "Etiquettes adresses");
    EXPECT_EQ(ecran.btnOK()->text(), "&Quitter");
    EXPECT_FALSE(ecran.btnAnnuler()->isVisible());
    auto* nbL = ecran.findChild<QSpinBox*>("SpNbEtL");
    auto* nbH = ecran.findChild<QSpinBox*>("SpNbEtH");
    auto* dimL = ecran.findChild<QSpinBox*>("SpDimL");
    auto* dimH = ecran.findChild<QSpinBox*>("SpDimH");
    // The screen opens on a grid of 3 by 7 labels of 70 by 42. The dimensions follow the counts,
    // so the width box is disabled.
    EXPECT_EQ(nbL->value(), 3);
    EXPECT_EQ(nbH->value(), 7);
    EXPECT_EQ(dimL->value(), 70);
    EXPECT_EQ(dimH->value(), 42);
    EXPECT_FALSE(dimL->isEnabled());
    EXPECT_TRUE(ecran.findChild<QCheckBox*>("cbPreview")->isChecked());
    nbL->setValue(4);
    nbH->setValue(10);
    // The numbers fit a fixed span split by the count and truncated: 3 × 70 = 4 × 52.5 and 7 × 42
    // = 10 × 29.4.
    EXPECT_EQ(dimL->value(), 52);
    EXPECT_EQ(dimH->value(), 29);
    // Durand is listed even though no address was set for him, and he comes first by name.
    EXPECT_EQ(ecran.adresses().size(), 2);
    EXPECT_EQ(ecran.adresses().first().Nom, "Durand");

    // A count at 0: the message, nothing printed.
    ImprimanteEnregistreuse imprimante;
    // Printing goes to the recording printer with preview off, so jobs and pages can be counted.
    ecran.definirImprimante(&imprimante);
    ecran.findChild<QCheckBox*>("cbPreview")->setChecked(false);
    nbH->setValue(0);
    EXPECT_FALSE(ecran.Imprimer());
    EXPECT_EQ(messages(), "Vous devez indiquer le nombre d'étiquettes par page, en largeur et en hauteur.");
    EXPECT_EQ(imprimante.travaux.size(), 0);

    ecran.findChild<QRadioButton*>("rbEnveloppes")->setChecked(true);
    // Envelopes force one per page in each direction and disable the counts.
    EXPECT_EQ(nbL->value(), 1);
    EXPECT_EQ(nbH->value(), 1);
    EXPECT_FALSE(nbL->isEnabled());
    EXPECT_EQ(dimL->value(), 220);
    EXPECT_EQ(dimH->value(), 110);
    // Emptied so that messages() holds only the envelope message that follows.
    env.dialogues.vider();
    dimH->setValue(0);
    EXPECT_FALSE(ecran.Imprimer());
    EXPECT_EQ(messages(), "Vous devez indiquer les dimensions en hauteur et largeur des enveloppes.");
    EXPECT_EQ(imprimante.travaux.size(), 0);
    dimH->setValue(110);
    EXPECT_TRUE(ecran.Imprimer());
    ASSERT_EQ(imprimante.travaux, QStringList{"Adresses"});
    // One job, with one page for each of the two addresses.
    EXPECT_EQ(imprimante.pages.size(), 2u);

    // Going back to labels brings back the label defaults.
    ecran.findChild<QRadioButton*>("rbEtiquettes")->setChecked(true);
    EXPECT_EQ(nbL->value(), 3);
    EXPECT_EQ(dimH->value(), 42);
}

// The address labels in the order of a French dictionary, as the owner files them.
TEST_F(EcransImpressions, LesEtiquettesSuiventLOrdreDuDictionnaire)
{
    // Accents and a lower-case particle make code-point order differ from dictionary order:
    // "Éluard" and "van den Berg" would sort after "Willems" by code point.
    for (const char* nom : {"Willems", "van den Berg", "Chloé", "Céline", "Éluard", "Dubois"}) {
        const int id = hote(QString::fromUtf8(nom), "Anne");
        sql("UPDATE Contact SET Adr1 = '1 rue Haute', CodPost = '35000', Ville = 'Rennes' WHERE Identifiant = ?", {id});
    }
    TFrmEtiquettes ecran(contexte);
    ecran.show();
    QStringList noms;
    for (const AdresseEtiquette& a : ecran.adresses()) noms.append(a.Nom);
    EXPECT_EQ(noms, (QStringList{"Céline", "Chloé", "Dubois", "Éluard", "van den Berg", "Willems"}));

    // The printed sheet: the labels run along its lines in that order.
    const TParamEtiquettes p{false, 3, 7, 70, 42, true};
    const Rendu rendu(etiquettes::etat(p), etiquettes::donnees(ecran.adresses(), p));
    QStringList imprimes;
    // Taking page 0's texts that start with the first name "Anne " and cutting those five
    // characters leaves the names in print order.
    for (const QString& texte : rendu.textes(0))
        if (texte.startsWith("Anne ")) imprimes.append(texte.mid(5));
    EXPECT_EQ(imprimes, noms);
}

} // namespace
} // namespace velorin::test
