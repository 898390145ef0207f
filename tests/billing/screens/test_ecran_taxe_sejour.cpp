/*
 * Drives the tourist-tax screen the way a user would, then checks the helper that picks the
 * previous whole period. The fixture builds a ContexteEcrans from the shared billing test objects
 * and points it at a test main window. The screen test follows one path: fill the tariff grid, get
 * refused on a bad number, preview, export the CSV, then press OK and read the stored settings
 * back through TaxeSejour. The period test is a table of clock days and period lengths, each with
 * its expected first and last day.
 */
#include "billing/FacturationTest.h"

#include "billing/TaxeSejour.h"
#include "billing/screens/TFrmTaxeSejour.h"
#include "editions/screens/ApercuEtat.h"
#include "support/FenetrePrincipaleTest.h"
#include "support/Modaux.h"
#include "ui/ChampDate.h"
#include "ui/ContexteEcrans.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>

using namespace velorin;
using namespace velorin::test;

namespace {

// Gives the screen under test a context whose main window is the test double, so messages sent to
// the main window go to an object the test owns.
class EcranTaxeSejour : public FacturationTest {
protected:
    // The braced initializer of contexte has already run when the body runs; only the main-window
    // pointer is still unset. principale is a member, so it lives as long as the context that
    // points to it.
    EcranTaxeSejour() { contexte.fenetrePrincipale = &principale; }

    FenetrePrincipaleTest principale;
    ContexteEcrans contexte{commun, velorin, env.services()};
};

} // namespace

// The owner sets the commune's tariff with the department's 10 %, then declares the last
// quarter: the preview shows the stays, the CSV file holds the tax due, and a typing error in
// a tariff is said and stores nothing.
TEST_F(EcranTaxeSejour, LeProprietaireRegleLaTaxeEtDeclareSonTrimestre)
{
    const int bleue = chambre("Chambre bleue");
    const int morel = hote("Morel", "Anne");
    const int a = reservation(morel, QDate(2026, 7, 10), QDate(2026, 7, 12));
    nuits(a, bleue, QDate(2026, 7, 10), QDate(2026, 7, 12));
    sql("UPDATE Reservation SET NbPers = 2 WHERE Identifiant = ?", {a});
    // With the clock on 5 October 2026, the last finished quarter is July to September, which is
    // what the date fields must offer.
    env.horloge.reglerJour(QDate(2026, 10, 5));

    TFrmTaxeSejour ecran(contexte);
    ecran.show();
    // The last whole quarter is offered.
    EXPECT_EQ(ecran.findChild<ChampDate*>("edDebut")->valeur(), QDate(2026, 7, 1));
    EXPECT_EQ(ecran.findChild<ChampDate*>("edFin")->valeur(), QDate(2026, 9, 30));
    auto* grille = ecran.findChild<QTableWidget*>("grilleTarifs");
    ASSERT_EQ(grille->rowCount(), 1) << "the options' tariff while none is set";
    ecran.findChild<QLineEdit*>("edCommune")->setText("Nyons");
    grille->item(0, 0)->setText("01/01/2026");
    grille->item(0, 2)->setText("0,88");
    grille->item(0, 4)->setText("10 %");

    // A tariff cell holding a word must be refused with a message while the screen stays open; it
    // is reset to a number before going on.
    grille->item(0, 3)->setText("cinq");
    ecran.btnOK()->click();
    EXPECT_TRUE(env.dialogues.textes().last().contains("n'est pas un nombre"));
    EXPECT_TRUE(ecran.isVisible());
    grille->item(0, 3)->setText("0");
    // A screenshot is saved only when the environment variable names a folder; otherwise this step
    // does nothing.
    if (const QString capture = qEnvironmentVariable("VELORIN_CAPTURE"); !capture.isEmpty())
        ecran.grab().save(capture + "/taxe-sejour.png");

    int lignes = 0;
    // The handler is registered before the click because the preview is modal and blocks until
    // closed; lignes becomes 1 only if the preview really opened.
    quandModal<ApercuEtat>([&](ApercuEtat* apercu) {
        lignes = 1;
        EXPECT_EQ(apercu->textePage(), "Page 1 sur 1");
        apercu->accept();
    });
    ecran.findChild<QPushButton*>("BtnApercu")->click();
    EXPECT_EQ(lignes, 1);

    QTemporaryDir dossier;
    // The queued choice answers the save-file dialog; the screen adds ".csv" to the chosen name,
    // as the expected message shows.
    env.dialogues.choix.enqueue(dossier.filePath("trimestre"));
    ecran.findChild<QPushButton*>("BtnCsv")->click();
    EXPECT_EQ(env.dialogues.textes().last(),
        u"La déclaration est enregistrée dans le fichier « %1 ». Taxe due : 5,81 €."_qs.arg(
            dossier.filePath("trimestre.csv")));
    EXPECT_TRUE(lireFichier(dossier.filePath("trimestre.csv")).contains("Total dû;;;;;;;;;5,81"));

    // Preview and CSV export must not persist the tariff: the commune read back is still empty
    // until OK is pressed.
    EXPECT_TRUE(TaxeSejour(commun.base(), env.dialogues, 0).lireParam().commune.isEmpty()) << "stored by OK only";
    ecran.btnOK()->click();
    EXPECT_FALSE(ecran.isVisible());
    const ParamTaxeSejour lu = TaxeSejour(commun.base(), env.dialogues, 0).lireParam();
    EXPECT_EQ(lu.commune, "Nyons");
    ASSERT_EQ(lu.tarifs.size(), 1);
    EXPECT_DOUBLE_EQ(lu.tarifs.first().tarif, 0.88);
    EXPECT_DOUBLE_EQ(lu.tarifs.first().departement, 10);
}

TEST(TaxeSejourPeriodes, LaDernierePeriodeTerminee)
{
    struct Cas {
        QDate aujourdhui;
        int mois;
        QDate debut;
        QDate fin;
    };
    // Each row is the day, the period length in months, and the expected period; periods start in
    // January, so with 4 months, 1 May lies in May–August and the previous period is
    // January–April.
    const QList<Cas> cas{
        {QDate(2026, 10, 5), 3, QDate(2026, 7, 1), QDate(2026, 9, 30)},
        {QDate(2026, 2, 15), 3, QDate(2025, 10, 1), QDate(2025, 12, 31)},
        {QDate(2026, 5, 1), 4, QDate(2026, 1, 1), QDate(2026, 4, 30)},
        {QDate(2026, 3, 31), 1, QDate(2026, 2, 1), QDate(2026, 2, 28)},
        {QDate(2026, 12, 13), 12, QDate(2025, 1, 1), QDate(2025, 12, 31)},
    };
    for (const Cas& c : cas) {
        // The 15 February row crosses a year, giving October–December 2025; the 31 March row shows
        // that a month is not finished on its last day, so February is returned.
        const auto [debut, fin] = TFrmTaxeSejour::periodePrecedente(c.aujourdhui, c.mois);
        EXPECT_EQ(debut, c.debut) << c.aujourdhui.toString().toStdString();
        EXPECT_EQ(fin, c.fin) << c.aujourdhui.toString().toStdString();
    }
}
