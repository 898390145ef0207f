// "Envoi du planning sur Internet" and the planning screen's "&Màj planning internet", driven
// headless.

#include "planning/PensionWeb.h"

#include "planning/PublicationWeb.h"
#include "planning/screens/TFrmExportPlanning.h"
#include "planning/screens/TFrmPlanning.h"
#include "ui/ChampDate.h"
#include "ui/ContexteEcrans.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

using namespace velorin;
using namespace velorin::test;

namespace {

// Fixture that builds on PensionWeb and adds lookups into the export screen by object name or by
// radio-button label. contexte is made from the base's commun and velorin objects and the
// environment's services, and every screen in these tests is built on it.
struct EcranExport : PensionWeb {
    // Finds a child of type T by its object name. If the widget is missing, a non-fatal failure
    // naming it is recorded and null is returned.
    template <typename T> T* w(TFrmExportPlanning& e, const char* nom)
    {
        T* trouve = e.findChild<T*>(QString::fromLatin1(nom));
        EXPECT_NE(trouve, nullptr) << nom;
        return trouve;
    }
    // The action radio buttons are matched on their visible label rather than their object name.
    // The first match in findChildren order is used; if none matches, a failure carrying the label
    // is added and null is returned.
    QRadioButton* choix(TFrmExportPlanning& e, const QString& libelle)
    {
        for (QRadioButton* r : e.findChildren<QRadioButton*>())
            if (r->text() == libelle) return r;
        ADD_FAILURE() << libelle.toStdString();
        return nullptr;
    }
    // The base class is built before this member, so the commun, velorin and env it reads already
    // exist when it is initialised.
    ContexteEcrans contexte{commun, velorin, env.services()};
};

} // namespace

// Sets every choice on a first screen and closes it. Then it checks what was stored: the layout
// rows, the welcome-text file, the site for the style and panel colour 15. A second screen must
// show the same choices, and its create button must write and open the page.
TEST(EcranExportPlanning, ChoixGardesEtRestitues)
{
    EcranExport t;
    {
        // The inner scope closes and destroys this screen before the stored values are read, so
        // the checks after it see only what was persisted.
        TFrmExportPlanning e(t.contexte);
        e.show();
        EXPECT_EQ(e.windowTitle(), u"Envoi du planning sur Internet"_qs);
        // The start date defaults to the fixture's current day, the same day the menu export in
        // MajDepuisLePlanning starts from.
        EXPECT_EQ(t.w<ChampDate>(e, "edDateDeb")->valeur(), jour("2026-07-10"));
        EXPECT_EQ(t.w<ChampDate>(e, "edDateFin")->valeur(), jour("2026-12-31"));
        EXPECT_EQ(t.w<QComboBox>(e, "cbStylePlan")->itemText(2), u"Calendrier mois par mois global"_qs);
        EXPECT_EQ(t.w<QLabel>(e, "CoulTitre")->text(), u"Couleur de fond des titres de mois"_qs);
        EXPECT_EQ(t.w<QSpinBox>(e, "speTrait")->value(), 1);
        // The welcome-text memo stays disabled until cbAvecTexte is ticked.
        EXPECT_FALSE(t.w<QPlainTextEdit>(e, "TexteAcc")->isEnabled());

        // Detaille is index 5 of cbStylePlan; the restored currentIndex check on the second screen
        // relies on this.
        t.w<QComboBox>(e, "cbStylePlan")->setCurrentIndex(stylesPlanning::Detaille);
        t.w<QCheckBox>(e, "cbNoms")->setChecked(true);
        t.w<QCheckBox>(e, "cbAvecTexte")->setChecked(true);
        auto* memo = t.w<QPlainTextEdit>(e, "TexteAcc");
        EXPECT_TRUE(memo->isEnabled());
        memo->setFocus();
        QTest::keyClicks(memo, u"Ligne 1"_qs);
        QTest::keyClick(memo, Qt::Key_Return); // starts a line, does not leave the memo
        memo->insertPlainText(u"été"_qs);
        // The memo joins lines with "\n"; the saved file uses "\r\n", as checked after closing.
        EXPECT_EQ(memo->toPlainText(), u"Ligne 1\nété"_qs);
        t.w<QRadioButton>(e, "rbBas")->setChecked(true);
        t.w<QSpinBox>(e, "speTrait")->setValue(3);
        t.choix(e, u"Ouvrir le site :"_qs)->setChecked(true);
        t.w<QLineEdit>(e, "edNomSite")->setText(u"https://exemple.fr"_qs);
        // Colour dialogs are scripted: each queued colour answers the next colour request. The
        // double click on CoulFond therefore sets panel colour 15 without any user.
        t.env.dialogues.couleurs.enqueue(QColor(0x12, 0x34, 0x56));
        QTest::mouseDClick(t.w<QLabel>(e, "CoulFond"), Qt::LeftButton);
        EXPECT_EQ(e.couleurPanneau(15), QColor(0x12, 0x34, 0x56));
        e.close();
    }
    // The choices are stored as three TDisposition rows under PublicationWeb::cleEcran(). Rows 1
    // and 2 are compared as whole values; row 0 is not checked.
    const auto rangs = t.commun.disposition().LireDisposition(PublicationWeb::cleEcran());
    ASSERT_TRUE(rangs && rangs->size() == 3);
    EXPECT_EQ(rangs->at(1), (TDisposition{0, 0, 1, 0, 3}));
    EXPECT_EQ(rangs->at(2), (TDisposition{5, 1, 0, 1, 0}));
    // The file holds UTF-8 bytes with "\r\n" between the lines, even though the memo used "\n".
    EXPECT_EQ(lireFichier(t.fichier(PublicationWeb::fichierTexte())), u"Ligne 1\r\nété"_qs.toUtf8());
    // The site to open is kept per style, and slot 5 is the style chosen above. Its program entry
    // stays empty because the site action was picked.
    EXPECT_EQ(t.commun.info().siteAOuvrir(5), u"https://exemple.fr"_qs);
    EXPECT_EQ(t.commun.info().progAOuvrir(5), QString());
    // Colours are reloaded from storage, so the check reads what was saved and not the value the
    // screen held.
    t.commun.LireCouleurs();
    EXPECT_EQ(CouleurHtml(t.commun.couleurs()[15]), u"#123456"_qs);

    // A fresh screen on the same context must read every choice back from storage.
    TFrmExportPlanning e(t.contexte);
    e.show();
    EXPECT_EQ(t.w<QComboBox>(e, "cbStylePlan")->currentIndex(), 5);
    EXPECT_TRUE(t.w<QCheckBox>(e, "cbNoms")->isChecked());
    EXPECT_TRUE(t.w<QRadioButton>(e, "rbBas")->isChecked());
    EXPECT_EQ(t.w<QSpinBox>(e, "speTrait")->value(), 3);
    EXPECT_EQ(t.w<QPlainTextEdit>(e, "TexteAcc")->toPlainText(), u"Ligne 1\nété"_qs);
    EXPECT_EQ(t.w<QLineEdit>(e, "edNomSite")->text(), u"https://exemple.fr"_qs);
    // Another style has no action: "Ne rien faire", fields emptied; back again, the site.
    t.w<QComboBox>(e, "cbStylePlan")->setCurrentIndex(0);
    EXPECT_TRUE(t.choix(e, u"Ne rien faire"_qs)->isChecked());
    EXPECT_TRUE(t.w<QLineEdit>(e, "edNomSite")->text().isEmpty());
    // Going back to style 5 reloads that style's stored action and site name, which choosing style
    // 0 had cleared from the fields.
    t.w<QComboBox>(e, "cbStylePlan")->setCurrentIndex(5);
    EXPECT_TRUE(t.choix(e, u"Ouvrir le site :"_qs)->isChecked());
    EXPECT_EQ(t.w<QLineEdit>(e, "edNomSite")->text(), u"https://exemple.fr"_qs);

    // "&Créer et tester": the page of the whole months, shown in the browser.
    t.w<ChampDate>(e, "edDateFin")->setValeur(jour("2026-08-20"));
    // Creating the page opens exactly one file through the platform layer, which records it:
    // planning.html in the data folder.
    t.w<QPushButton>(e, "BtnCreer")->click();
    EXPECT_EQ(t.env.plateforme.ouverts, QStringList{t.fichier(u"planning.html"_qs)});
    // The end date now lies in the next month, and the page offers an option for that month.
    EXPECT_TRUE(lireFichier(t.fichier(u"planning.html"_qs)).contains("<option value=\"mois202608\">"));
    EXPECT_FALSE(lireFichier(t.fichier(u"affdetail.js"_qs)).contains("Brien")) << "names in the page cells only";
    EXPECT_TRUE(lireFichier(t.fichier(u"planning.html"_qs)).contains("Brien"));
}

// The pages are public: names, and the guests' phones, e-mails and prices, are published only
// once the owner has confirmed each choice.
TEST(EcranExportPlanning, NomsEtCoordonneesApresAvertissement)
{
    // Each guarded checkbox asks a question when clicked, and the queued answers decide the
    // outcome.
    EcranExport t;
    {
        TFrmExportPlanning e(t.contexte);
        e.show();
        auto* noms = t.w<QCheckBox>(e, "cbNoms");
        auto* coordonnees = t.w<QCheckBox>(e, "cbCoordonnees");
        // Both boxes start off, and the details box is greyed while names are off.
        EXPECT_FALSE(noms->isChecked());
        EXPECT_FALSE(coordonnees->isEnabled()) << "nothing about guests without their names";
        t.w<QComboBox>(e, "cbStylePlan")->setCurrentIndex(stylesPlanning::Detaille);

        // A "no" answer leaves the box unchecked but still counts as one question asked.
        t.env.dialogues.reponses.enqueue(false);
        noms->click();
        EXPECT_FALSE(noms->isChecked()) << "the owner said no";
        ASSERT_EQ(t.env.dialogues.questions().size(), 1);
        EXPECT_TRUE(t.env.dialogues.questions().first().contains(u"page publique"_qs));
        t.env.dialogues.reponses.enqueue(true);
        // Second question, answered yes: names go on and the details box becomes available.
        noms->click();
        EXPECT_TRUE(noms->isChecked());
        EXPECT_TRUE(coordonnees->isEnabled());

        // With names on and details off, the generated script must hold neither the sample guest's
        // e-mail nor the phone.
        t.w<QPushButton>(e, "BtnCreer")->click();
        QByteArray script = lireFichier(t.fichier(u"affdetail.js"_qs));
        EXPECT_FALSE(script.contains("zoe@exemple.fr"));
        EXPECT_FALSE(script.contains("01 02"));

        t.env.dialogues.reponses.enqueue(true);
        coordonnees->click();
        EXPECT_TRUE(coordonnees->isChecked());
        // Three questions so far: two for names and one for details, the last mentioning the
        // phone.
        EXPECT_EQ(t.env.dialogues.questions().size(), 3);
        EXPECT_TRUE(t.env.dialogues.questions().last().contains(u"téléphone"_qs));
        t.w<QPushButton>(e, "BtnCreer")->click();
        script = lireFichier(t.fichier(u"affdetail.js"_qs));
        EXPECT_TRUE(script.contains("zoe@exemple.fr"));
        EXPECT_TRUE(script.contains("01 02"));

        // Names off: the details go with them.
        noms->click();
        // Unticking names clears the details box and disables it.
        EXPECT_FALSE(coordonnees->isChecked());
        EXPECT_FALSE(coordonnees->isEnabled());
        // These are set in code rather than clicked, so both boxes are on when the screen closes
        // and saves.
        noms->setChecked(true);
        coordonnees->setChecked(true);
        t.w<QSpinBox>(e, "speHorizon")->setValue(24);
        e.close();
    }
    const auto rangs = t.commun.disposition().LireDisposition(PublicationWeb::cleEcran());
    ASSERT_TRUE(rangs && rangs->size() == 3);
    // Field Autre of layout row 2 holds the details choice, here 1.
    EXPECT_EQ(rangs->at(2).Autre, 1);
    // The horizon spin box is saved in the program options, not in the layout rows.
    EXPECT_EQ(t.velorin.options().lire().HorizonCalendriers, 24);

    // Restored as saved, without a question.
    t.env.dialogues.vider();
    TFrmExportPlanning e(t.contexte);
    e.show();
    EXPECT_TRUE(t.w<QCheckBox>(e, "cbNoms")->isChecked());
    EXPECT_TRUE(t.w<QCheckBox>(e, "cbCoordonnees")->isChecked());
    EXPECT_EQ(t.w<QSpinBox>(e, "speHorizon")->value(), 24);
    EXPECT_TRUE(t.env.dialogues.questions().isEmpty());
}

// Creates the pages, picks the site action without naming a site, then sends them over FTP.
// Success is reported first, then the missing-site warning, and the uploaded page equals the local
// one.
TEST(EcranExportPlanning, EnvoiEtSiteManquant)
{
    EcranExport t;
    ServeurFtp serveur;
    // Points the connection settings at the local FTP test server so the send goes there.
    t.commun.info().setConnexion(InfoIni::Connexion::Ftp, serveur.compte());
    TFrmExportPlanning e(t.contexte);
    e.show();
    t.w<QPushButton>(e, "BtnCreer")->click();
    t.choix(e, u"Ouvrir le site :"_qs)->setChecked(true);
    // Clears the messages from creation, so only the send's messages are compared, in their order.
    t.env.dialogues.vider();
    t.w<QPushButton>(e, "BtnEnvoi")->click();
    EXPECT_EQ(t.env.dialogues.textes(),
        (QStringList{u"L'envoi s'est terminé sans erreur."_qs,
            u"Vous n'avez pas indiqué le nom du site à ouvrir à la fin de l'exportation"_qs}));
    // On the server the page lands under the velorin/ folder.
    EXPECT_EQ(lireFichier(serveur.chemin(u"velorin/planning.html"_qs)), lireFichier(t.fichier(u"planning.html"_qs)));
}

// Runs the export from the planning screen's menu without opening the export screen, using choices
// stored beforehand.
TEST(EcranExportPlanning, MajDepuisLePlanning)
{
    EcranExport t;
    ServeurFtp serveur;
    t.commun.info().setConnexion(InfoIni::Connexion::Ftp, serveur.compte());
    // Stored layout rows are written first; the menu path reads them instead of a screen.
    t.commun.disposition().EnregistrerDisposition(
        PublicationWeb::cleEcran(), {{-1, -1, -1, -1, -1}, {1, 1, 0, 1, 1}, {0, 1, 0, 0, -1}});
    TFrmPlanning planning(t.contexte);
    planning.show();
    auto* bouton = planning.findChild<QPushButton*>(u"btnCreeEnvPlanning"_qs);
    ASSERT_TRUE(bouton);
    EXPECT_TRUE(bouton->isEnabled());
    auto* menu = planning.findChild<QMenu*>(u"MenuExport"_qs);
    ASSERT_TRUE(menu);
    // Entry 2 carries the same text as item 2 of the export screen's cbStylePlan.
    ASSERT_EQ(menu->actions().size(), 7);
    EXPECT_EQ(menu->actions().at(2)->text(), u"Calendrier mois par mois global"_qs);
    EXPECT_EQ(menu->actions().at(6)->text(), u"Calendrier iCal 1 par chambre"_qs);
    planning.findChild<QComboBox*>(u"cbMajPlanning"_qs)->setCurrentIndex(1);
    t.env.dialogues.vider();
    // Entry 0 both creates and sends the page, and only the success message appears.
    menu->actions().at(0)->trigger();
    EXPECT_EQ(t.env.dialogues.textes(), QStringList{u"L'envoi s'est terminé sans erreur."_qs});
    const QByteArray page = lireFichier(serveur.chemin(u"velorin/planning.html"_qs));
    // The sent page runs from the current day to the last day of the current month and stops
    // before the next month.
    EXPECT_TRUE(page.contains("<td>10/07/2026</td>"));
    EXPECT_TRUE(page.contains("<td>31/07/2026</td>"));
    EXPECT_FALSE(page.contains("<td>01/08/2026</td>"));
    EXPECT_FALSE(page.contains("<td>09/07/2026</td>")) << "style 0 starts today";
}
