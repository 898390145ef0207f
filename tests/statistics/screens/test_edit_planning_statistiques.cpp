/*
 * Checks TFrmEditPlanning in each statistic mode on one set of data: two stays, one in 2023 and
 * one in 2026, so the planning has those two years. A parameterised test walks through each mode's
 * title, explanation, shown panels, year list, default start and option boxes. It then prints
 * without preview to the recording printer and expects a landscape page and rows in Editions.
 * Further tests compare window heights, watch the progress label and bar while the preview is
 * open, and check that a failed calculation or an unavailable printer gives one message and no
 * page.
 */
#include "statistics/StatistiquesTest.h"

#include "editions/screens/ApercuEtat.h"
#include "statistics/screens/TFrmEditPlanning.h"
#include "support/ImprimanteEnregistreuse.h"
#include "support/Modaux.h"
#include "ui/ChampDate.h"
#include "ui/ContexteEcrans.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace velorin::test {
namespace {

// One mode's expected screen: mois tells whether the month list shows, and options whether the two
// check boxes exist at all.
struct CasMode {
    int mode;
    const char* titre;
    const char* explication;
    bool mois;
    bool options; // the activity report's two check boxes
};

class EcranStatistiques : public StatistiquesTest, public ::testing::WithParamInterface<CasMode> {
protected:
    EcranStatistiques()
    {
        const int bleue = chambre("Bleue");
        const int client = hote("Martin");
        // There is no WHERE clause, so every contact gets the country, postcode and origin.
        sql("UPDATE Contact SET Pays = 'France', CodPost = '35000', Origine = 'Internet'");
        // Planning years 2023 to 2026; today is 1 July 2026.
        sejour(client, 3, 2, 200, 0, QDate(2023, 5, 1), QDate(2023, 5, 2), {bleue});
        sejour(client, 3, 2, 300, 0, QDate(2026, 3, 3), QDate(2026, 3, 5), {bleue});
    }
    // Returns null when no child of that type has the given name.
    template <typename T> T* enfant(QWidget& w, const char* nom) { return w.findChild<T*>(QString::fromLatin1(nom)); }

    ContexteEcrans contexte{commun, velorin, env.services()};
    // Kept as a member so its jobs and pages can be read after the screen prints.
    ImprimanteEnregistreuse imprimante;
};

TEST_P(EcranStatistiques, CaptionPanelsAndDefaults)
{
    const CasMode& c = GetParam();
    TFrmEditPlanning ecran(contexte, c.mode);
    ecran.show();
    EXPECT_EQ(ecran.windowTitle(), QString::fromUtf8(c.titre));
    EXPECT_EQ(enfant<QLabel>(ecran, "lbExplication")->text(), QString::fromUtf8(c.explication));
    auto* mois = enfant<QComboBox>(ecran, "cbMois");
    auto* annee = enfant<QComboBox>(ecran, "cbAnnee");
    ASSERT_TRUE(mois && annee);
    EXPECT_EQ(mois->isVisible(), c.mois);
    EXPECT_TRUE(annee->isVisible());
    // The month list holds the twelve months from Janvier even in the mode where it is hidden.
    EXPECT_EQ(mois->count(), 12);
    EXPECT_EQ(mois->itemText(0), "Janvier");
    EXPECT_EQ(mois->itemText(11), "Décembre");
    EXPECT_EQ(mois->currentText(), "Janvier");
    // The planning's years, the current one and the next, in order.
    ASSERT_EQ(annee->count(), 3);
    EXPECT_EQ(annee->itemText(0), "2023");
    EXPECT_EQ(annee->itemText(1), "2026");
    EXPECT_EQ(annee->itemText(2), "2027");
    // Comparison of years starts from the first planning year and the other modes from the current
    // year, each on 1 January.
    EXPECT_EQ(annee->currentText(), c.mode == TFrmEditPlanning::ComparaisonAnnees ? "2023" : "2026");
    EXPECT_EQ(ecran.debutStatistique(),
        c.mode == TFrmEditPlanning::ComparaisonAnnees ? QDate(2023, 1, 1) : QDate(2026, 1, 1));

    auto* prec = enfant<QCheckBox>(ecran, "cbAnneePrec");
    auto* fermees = enfant<QCheckBox>(ecran, "cbFermees");
    // Outside the activity report the boxes must be absent, not just hidden.
    EXPECT_EQ(prec != nullptr, c.options);
    EXPECT_EQ(fermees != nullptr, c.options);
    if (c.options) {
        EXPECT_EQ(prec->text(), "Avec rappel des totaux année précédente, et écarts");
        EXPECT_TRUE(prec->isChecked());
        EXPECT_EQ(fermees->text(), "Diminuer le nombre de nuitées possibles, du nombre de nuitées fermées");
        EXPECT_FALSE(fermees->isChecked());
    }
    EXPECT_TRUE(enfant<QCheckBox>(ecran, "cbApercu")->isChecked());
    EXPECT_EQ(enfant<QCheckBox>(ecran, "cbApercu")->text(), "Aperçu");
    EXPECT_EQ(enfant<QPushButton>(ecran, "BtnImprimer")->text(), "&Imprimer");
    EXPECT_EQ(enfant<QPushButton>(ecran, "BtnQuitter")->text(), "&Quitter");
    // There is no date field: the start is chosen only through the two lists.
    EXPECT_EQ(ecran.findChildren<ChampDate*>().size(), 0);

    // Printed straight to the printer: the statistic of the mode, landscape.
    enfant<QCheckBox>(ecran, "cbApercu")->setChecked(false);
    ecran.setImprimante(&imprimante);
    enfant<QPushButton>(ecran, "BtnImprimer")->click();
    // On failure, the recorded texts are printed with the assertion.
    EXPECT_TRUE(env.dialogues.messages.isEmpty()) << env.dialogues.textes().join("\n").toStdString();
    ASSERT_EQ(imprimante.travaux.size(), 1);
    ASSERT_FALSE(imprimante.pages.empty());
    // Landscape means the page is wider than it is high.
    EXPECT_GT(imprimante.pages.front().width(), imprimante.pages.front().height());
    EXPECT_GT(valeur("SELECT COUNT(*) FROM Editions").toInt(), 0);
}

// Across these rows, only mode 0 has the option boxes and only mode 8 hides the month list.
INSTANTIATE_TEST_SUITE_P(Modes, EcranStatistiques,
    ::testing::Values(CasMode{0, "Impression du bilan d'activité",
                          "Imprimer le bilan d'activité sur 12 mois à partir de :", true, true},
        CasMode{
            1, "Impression de la répartition par pays", "Répartition par pays sur 12 mois à partir de :", true, false},
        CasMode{6, "Impression des durées de séjour", "Imprimer les durées de séjour sur 12 mois à partir de :", true,
            false},
        CasMode{7, "Impression de la répartition par origine",
            "Répartition par origine sur 12 mois à partir de :", true, false},
        CasMode{8, "Impression de la comparaison des années", "Comparer les années à partir de :", false, false}));

TEST_F(EcranStatistiques, ShrinksToThePanelsShown)
{
    TFrmEditPlanning bilan(contexte, TFrmEditPlanning::BilanActivite);
    TFrmEditPlanning annees(contexte, TFrmEditPlanning::ComparaisonAnnees);
    bilan.show();
    annees.show();
    // Without the month list and the option boxes, the comparison screen is shorter.
    EXPECT_LT(annees.height(), bilan.height());
}

TEST_F(EcranStatistiques, PreviewShowsTheChosenWindow)
{
    TFrmEditPlanning ecran(contexte, TFrmEditPlanning::RepartitionOrigine);
    ecran.show();
    // The window runs from March 2026 to February 2027, which holds the stay of 3 to 5 March 2026.
    enfant<QComboBox>(ecran, "cbMois")->setCurrentIndex(2); // March
    QString page;
    // While the report is prepared the screen shows the step reached and keeps painting.
    auto* libelle = enfant<QLabel>(ecran, "lbProgression");
    auto* barre = enfant<QProgressBar>(ecran, "barreProgression");
    EXPECT_FALSE(libelle->isVisible());
    // The count is taken before the click, so the check below sees at least two event-processing
    // rounds during preparation.
    const int traitements = env.horloge.traitements;
    QString etape;
    quandModal<ApercuEtat>([&](ApercuEtat* apercu) {
        page = apercu->textePage();
        // Read inside the handler, while the preview is still open; the result stays empty unless
        // both the label and the bar are showing.
        etape = libelle->isVisible() && barre->isVisible()
            ? libelle->text() + QStringLiteral(" %1/%2").arg(barre->value()).arg(barre->maximum())
            : QString();
        apercu->reject();
    });
    enfant<QPushButton>(ecran, "BtnImprimer")->click();
    EXPECT_EQ(page, "Page 1 sur 1");
    EXPECT_EQ(etape, "Mise en page... 1/2");
    EXPECT_GE(env.horloge.traitements, traitements + 2);
    // Both are hidden again once the preview is closed.
    EXPECT_FALSE(libelle->isVisible());
    EXPECT_FALSE(barre->isVisible());
    EXPECT_EQ(valeur("SELECT Valeur1 FROM Editions WHERE Ident1 = 1").toDouble(), 3);
    EXPECT_TRUE(env.dialogues.messages.isEmpty());
}

TEST_F(EcranStatistiques, AFailedStatisticIsTracedAndNothingPrinted)
{
    TFrmEditPlanning ecran(contexte, TFrmEditPlanning::BilanActivite);
    ecran.setImprimante(&imprimante);
    ecran.show();
    enfant<QCheckBox>(ecran, "cbApercu")->setChecked(false);
    // Removing a table the activity report reads makes its calculation fail.
    sql("DROP TABLE DepRec");
    enfant<QPushButton>(ecran, "BtnImprimer")->click();
    ASSERT_EQ(env.dialogues.messages.size(), 1);
    const QString message = env.dialogues.messages.first().texte;
    EXPECT_TRUE(message.startsWith("Erreur pendant le calcul du bilan d'activité : ")) << message.toStdString();
    // The message is traced word for word in Trace, exactly once.
    EXPECT_EQ(valeur("SELECT COUNT(*) FROM Trace WHERE Evenement = ?", {message}).toInt(), 1);
    EXPECT_TRUE(imprimante.travaux.isEmpty());
}

TEST_F(EcranStatistiques, APrinterFailureIsTheReportsSentence)
{
    TFrmEditPlanning ecran(contexte, TFrmEditPlanning::RepartitionPays);
    imprimante.disponible = false;
    // The printer's own text is shown unchanged as the only dialogue.
    imprimante.messageIndisponible = "Aucune imprimante n'est installée.";
    ecran.setImprimante(&imprimante);
    ecran.show();
    enfant<QCheckBox>(ecran, "cbApercu")->setChecked(false);
    enfant<QPushButton>(ecran, "BtnImprimer")->click();
    EXPECT_EQ(env.dialogues.textes(), QStringList{"Aucune imprimante n'est installée."});
    EXPECT_TRUE(imprimante.pages.empty());
}

} // namespace
} // namespace velorin::test
