/*
 * Drives the parameter screens for colours, sites, mail and connection settings through their
 * widgets, much as a user would, and checks what each shows, refuses and writes. The Parametres
 * fixture hands every screen one ContexteEcrans, whose main window is a FenetreTemoin that records
 * the window messages a screen sends in their order. Scripted answers, colours and paths are
 * queued on env.dialogues before the click that needs them. Each check then reads the messages
 * shown, the stored colours, the info.ini sections or the database tables.
 */
#include "app/FixturePrincipale.h"

#include "base/FichierIni.h"
#include "settings/screens/TFrmParamConnect.h"
#include "settings/screens/TFrmParamCouleurs.h"
#include "settings/screens/TFrmParamMessagerie.h"
#include "store/VerificationTables.h"
#include "store/screens/TFrmGestSites.h"
#include "support/Modaux.h"
#include "ui/MessagesFenetre.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace velorin;
using namespace velorin::test;

namespace {

// A bare T_FrmPI with its constructors inherited, which a test opens to check that open screens
// repaint. Its Q_OBJECT in a .cpp is why the moc output is included at the end.
class TFrmTemoin : public T_FrmPI {
    Q_OBJECT
public:
    using T_FrmPI::T_FrmPI;
};

// Receives the window messages as the main window would.
class FenetreTemoin : public QWidget {
public:
    // The window message types received, in arrival order, so tests can check both which were sent
    // and their sequence.
    QList<QEvent::Type> recus;

protected:
    // Window messages are recorded and marked handled. Every other event still goes to QWidget, so
    // the widget keeps behaving normally.
    bool event(QEvent* evenement) override
    {
        // Without this forward, ordinary events such as show or paint would be swallowed too.
        if (!estMessageFenetre(evenement->type())) return QWidget::event(evenement);
        recus.append(evenement->type());
        return true;
    }
};

class Parametres : public FixturePrincipale {
protected:
    // contexte is built from the base class's commun, velorin and env, which already exist because
    // bases are constructed before members. Only temoin's address is taken here, so it does not
    // matter that temoin is declared after contexte.
    Parametres() { contexte.fenetrePrincipale = &temoin; }

    ContexteEcrans contexte{commun, velorin, env.services()};
    FenetreTemoin temoin;
};

// Clicks the centre of column 0 of a row. visualRect is in viewport coordinates, which is why the
// events go to the viewport rather than the table.
void cliquerLigne(QTableWidget* grille, int ligne, bool double_ = false)
{
    const QPoint point = grille->visualRect(grille->model()->index(ligne, 0)).center();
    QTest::mouseClick(grille->viewport(), Qt::LeftButton, {}, point);
    if (double_) QTest::mouseDClick(grille->viewport(), Qt::LeftButton, {}, point);
}

// Builds the full refusal text: this fixed prefix followed by the phrases, each of which starts
// with "\n - ".
QString messageCouleurs(const QString& phrases)
{
    return "Le programme ne peut pas enregistrer votre paramétrage de couleurs pour la ou les raisons suivantes, qui "
           "conduiraient à masquer certaines informations : "
        + phrases;
}

// The three phrases carry their leading newline. raisonsRefus returns them without it, hence the
// .mid(1) in the cases below.
const QString phraseFond = "\n - La couleur de fond des fenêtres ne peut pas être identique à la couleur des titres "
                           "de zones.";
const QString phraseTitres = "\n - La couleur des titres de zones ne peut pas être identique à la couleur de fond des "
                             "jours fériés, ou des week-end, ou des jours avec repas, ou les couleurs 1 et 2 des "
                             "grilles, ou le blanc.";
const QString phraseNonConfirmees = "\n - La couleur des réservations non confirmées ne peut pas être identique à la "
                                    "couleur de fond des jours fériés, ou des week-end, ou des jours avec repas, ou le "
                                    "blanc.";

} // namespace

// ---- Colours ----

TEST(ReglesCouleurs, CombinaisonsRefusees)
{
    // One case is a list of (colour number, value) overrides on top of the defaults, plus the
    // phrases expected back, in the order they are given.
    struct Cas {
        std::vector<std::pair<int, int>> changements;
        QStringList phrases;
    };
    // The defaults give no reason. Giving 4 and 6 the same value gives the background phrase.
    // Putting 6 equal to white, default 8 or default 3 gives the titles phrase. Putting 11 on
    // default 9 gives the unconfirmed phrase. When two rules fail, the phrases come in the order
    // background or titles first, unconfirmed last.
    const QList<Cas> cas{
        {{}, {}},
        {{{6, 0xFFFFFF}}, {phraseTitres.mid(1)}},
        {{{4, 0x123456}, {6, 0x123456}}, {phraseFond.mid(1)}},
        {{{6, couleurs::defaut(8)}}, {phraseTitres.mid(1)}},
        {{{6, couleurs::defaut(3)}}, {phraseTitres.mid(1)}},
        {{{11, couleurs::defaut(9)}}, {phraseNonConfirmees.mid(1)}},
        {{{11, 0xFFFFFF}, {4, 0x505050}, {6, 0x505050}}, {phraseFond.mid(1), phraseNonConfirmees.mid(1)}},
        {{{11, couleurs::defaut(7)}, {6, couleurs::defaut(7)}}, {phraseTitres.mid(1), phraseNonConfirmees.mid(1)}},
    };
    for (const Cas& c : cas) {
        // Each case starts again from the defaults, so overrides from one case never leak into the
        // next.
        TCouleurs valeurs = couleursParDefaut();
        for (const auto& [numero, valeur] : c.changements) valeurs[std::size_t(numero)] = valeur;
        EXPECT_EQ(TFrmParamCouleurs::raisonsRefus(valeurs), c.phrases);
    }
}

// Stores changed colours, checks that an open screen paints its window background with colour 4,
// then refuses white for colour 6. Défaut followed by OK then writes all colours and repaints the
// open screen.
TEST_F(Parametres, CouleursBlancRefusePourLesTitresPuisDefautEnregistreLes21)
{
    TCouleurs stockees = couleursParDefaut();
    stockees[4] = 0x00FF00;
    stockees[15] = 0x111111;
    commun.EnregistrerCouleurs(stockees);

    auto fenetre = creerFenetre();
    fenetre->show();
    // Registers TFrmTemoin under the Hebergeur entry, so triggering that action opens one. It is
    // the first open screen, and the colours screen is opened after it.
    fenetre->registre().enfant<TFrmTemoin>(EntreeMenu::Hebergeur);
    fenetre->action(EntreeMenu::Hebergeur)->trigger();
    T_FrmPI* temoinOuvert = fenetre->ecransOuverts().first();
    EXPECT_EQ(temoinOuvert->palette().color(QPalette::Window), QColor(0, 0xFF, 0));

    fenetre->action(EntreeMenu::ParamCouleurs)->trigger();
    auto* ecran = qobject_cast<TFrmParamCouleurs*>(fenetre->ecransOuverts().last());
    ASSERT_NE(ecran, nullptr);
    EXPECT_EQ(ecran->windowTitle(), "Paramétrage des couleurs");
    EXPECT_EQ(ecran->selection(), 0) << "the first row is selected";
    // The working copy starts from the stored colours, including the changed 4 and 15, not from
    // the defaults.
    EXPECT_EQ(ecran->copieTravail(), stockees);
    // The help pane shows the content of ParamCoul.txt, compared with surrounding whitespace
    // trimmed.
    EXPECT_EQ(fenetre->texteAide().trimmed(), QString::fromUtf8(lireFichier(env.chemin("ParamCoul.txt"))).trimmed());

    cliquerLigne(ecran->grille(), ecran->ligneDe(6));
    EXPECT_EQ(ecran->selection(), 6);
    // The next colour dialog returns white. Queuing it before the click is what lets the modal
    // dialog return at once.
    env.dialogues.couleurs.enqueue(Qt::white);
    ecran->findChild<QPushButton*>("BtnModifier")->click();
    EXPECT_EQ(env.dialogues.messages.last().texte, couleurs::versQColor(couleurs::defaut(6)).name())
        << "the dialog opens at the selected colour";
    EXPECT_EQ(ecran->copieTravail()[6], 0xFFFFFF);
    EXPECT_EQ(ecran->couleurEchantillon(6), QColor(Qt::white));
    // OK with colour 6 white fails the titles rule: one message is shown, the screen stays open
    // and the stored colours are untouched.
    ecran->btnOK()->click();
    EXPECT_EQ(env.dialogues.textes(), QStringList{messageCouleurs(phraseTitres)});
    EXPECT_TRUE(ecran->isVisible()) << "the screen stays open";
    EXPECT_EQ(commun.couleurs(), stockees) << "nothing stored";

    // Clears the recorded dialogs so the next check sees only what Défaut and OK produce.
    env.dialogues.vider();
    ecran->findChild<QPushButton*>("BtnDefaut")->click();
    // Défaut resets every entry, including 4 and 15 that were stored differently, and the sample
    // cells follow.
    EXPECT_EQ(ecran->copieTravail(), couleursParDefaut());
    EXPECT_EQ(ecran->couleurEchantillon(4), couleurs::versQColor(couleurs::defaut(4)));
    ecran->btnOK()->click();
    EXPECT_TRUE(env.dialogues.textes().isEmpty());
    // Closed screens are removed before counting, so only the témoin screen remains.
    supprimerFenetresFermees();
    EXPECT_EQ(fenetre->ecransOuverts().size(), 1) << "the colours screen closed";

    // Reads the Couleurs table directly. It must hold one row per colour, each named by
    // couleurs::nom, including colours equal to their default.
    QSqlQuery q = base().executer("SELECT Nom, Valeur FROM Couleurs");
    QMap<QString, int> lues;
    while (q.next()) lues[q.value(0).toString()] = q.value(1).toInt();
    ASSERT_EQ(lues.size(), couleurs::nombre);
    for (int i = 0; i < couleurs::nombre; ++i) EXPECT_EQ(lues.value(couleurs::nom(i)), couleurs::defaut(i)) << i;
    EXPECT_EQ(temoinOuvert->palette().color(QPalette::Window), couleurs::versQColor(couleurs::defaut(4)))
        << "every open screen repaints";
}

// Checks the keyboard walk over the grid, the selection highlight, the double click that opens the
// dialog, and that Annuler stores nothing.
TEST_F(Parametres, CouleursSelectionAuClavierDoubleClicEtAnnulation)
{
    TFrmParamCouleurs ecran(contexte);
    ecran.show();
    // The meal option is off in this fixture, so colour 9 has no row and ligneDe returns -1.
    EXPECT_EQ(ecran.ligneDe(9), -1) << "no meals shown: colour 9 is not listed";
    EXPECT_EQ(ecran.grille()->rowCount(), couleurs::nombre - 1 + 4) << "20 colours under 4 headings";
    EXPECT_EQ(ecran.grille()->item(0, 0)->text(), "Programme");

    ecran.grille()->setFocus();
    // Up on the first colour does not wrap; the selection stays at 0.
    QTest::keyClick(ecran.grille(), Qt::Key_Up);
    EXPECT_EQ(ecran.selection(), 0) << "stays on the first";
    // Selection counts colour numbers, not rows. Nine Down presses go 0→1→…→8 (eight presses) and
    // then skip the heading and the unlisted 9 to land on 10. Up from 10 skips 9 again and gives
    // 8.
    for (int i = 0; i < 9; ++i) QTest::keyClick(ecran.grille(), Qt::Key_Down);
    EXPECT_EQ(ecran.selection(), 10) << "over the heading and the hidden colour 9";
    QTest::keyClick(ecran.grille(), Qt::Key_Up);
    EXPECT_EQ(ecran.selection(), 8);
    // The selected row is painted with colour 2, every other row with colour 4.
    const QColor selectionnee = couleurs::versQColor(commun.couleurs()[2]);
    const QColor autre = couleurs::versQColor(commun.couleurs()[4]);
    EXPECT_EQ(ecran.grille()->item(ecran.ligneDe(8), 0)->background().color(), selectionnee);
    EXPECT_EQ(ecran.grille()->item(ecran.ligneDe(0), 0)->background().color(), autre);

    // A double click picks the row and opens the dialog; cancelling it changes nothing.
    cliquerLigne(ecran.grille(), ecran.ligneDe(13), true);
    // No colour is queued, so the dialog is recorded as a message but the working copy stays equal
    // to the stored colours.
    EXPECT_EQ(ecran.selection(), 13);
    EXPECT_EQ(env.dialogues.messages.size(), 1);
    EXPECT_EQ(ecran.copieTravail(), commun.couleurs());
    env.dialogues.couleurs.enqueue(QColor(0x12, 0x34, 0x56));
    cliquerLigne(ecran.grille(), ecran.ligneDe(13), true);
    // QColor(0x12, 0x34, 0x56) is stored as 0x563412: red 0x12 in the low byte, green 0x34 in the
    // middle, blue 0x56 on top.
    EXPECT_EQ(ecran.copieTravail()[13], 0x563412) << "red in the low byte";

    ecran.btnAnnuler()->click();
    EXPECT_EQ(commun.couleurs(), couleursParDefaut());
    // Cancelling sends no colour-change message to the main window.
    EXPECT_FALSE(temoin.recus.contains(WMChangementCouleur));
}

TEST_F(Parametres, CouleurDesRepasListeeAvecLesRepas)
{
    // Makes sure the tables exist before the AffRepas option is written. ChargerOptions then
    // reloads the options so the screen sees meals as shown.
    VerificationTables(commun).VerifierTables();
    ASSERT_TRUE(velorin.options().ecrireOption("AffRepas", 1));
    velorin.options().ChargerOptions();
    TFrmParamCouleurs ecran(contexte);
    ecran.show();
    EXPECT_GE(ecran.ligneDe(9), 0);
    // With meals shown, colour 9 is listed too, so the grid has every colour plus the 4 headings.
    EXPECT_EQ(ecran.grille()->rowCount(), couleurs::nombre + 4);
    ecran.btnOK()->click();
    // OK with valid colours sends exactly two messages: the colour change first, then the help
    // hide.
    EXPECT_EQ(temoin.recus, (QList<QEvent::Type>{WMChangementCouleur, WMCacherAide}));
}

// ---- Sites ----

TEST_F(Parametres, SitesDeuxNouveauxSitesNumerotes)
{
    // The second argument names the site currently in use. With no info.ini written it is the only
    // row.
    TFrmGestSites ecran(contexte, "Principal");
    ecran.show();
    ASSERT_EQ(ecran.grille()->rowCount(), 1);
    EXPECT_EQ(ecran.sites().first().nom, "Principal");
    // Each new site gets the lowest free "Nouveau site N" number and an empty folder.
    ecran.findChild<QPushButton*>("BtnAjouterSite")->click();
    ecran.findChild<QPushButton*>("BtnAjouterSite")->click();
    QStringList noms;
    for (const Site& s : ecran.sites()) noms << s.nom;
    EXPECT_EQ(noms, (QStringList{"Principal", "Nouveau site 1", "Nouveau site 2"}));
    EXPECT_TRUE(ecran.sites().last().dossier.isEmpty());

    // A freed number is taken again.
    ecran.grille()->item(1, 0)->setText("Gîte");
    ecran.findChild<QPushButton*>("BtnAjouterSite")->click();
    EXPECT_EQ(ecran.sites().last().nom, "Nouveau site 1");
}

TEST_F(Parametres, SitesSuppression)
{
    // Three sites are listed. Principal and Copie share the data folder in use, and Ancien has its
    // own folder with two files and a file inside a sub-folder.
    const QString ancien = env.chemin("ancien");
    ecrireFichier(ancien + "/Velorin.db", "x");
    ecrireFichier(ancien + "/verif.ini", "x");
    ecrireFichier(ancien + "/contrats/c1.pdf", "x");
    ecrireFichier(env.chemin("info.ini"),
        "[Sites]\nPrincipal=" + env.donnees().toUtf8() + "\nAncien=" + ancien.toUtf8()
            + "\nCopie=" + env.donnees().toUtf8() + "\n");
    TFrmGestSites ecran(contexte, "Principal");
    ecran.show();
    auto* supprimer = ecran.findChild<QPushButton*>("BtnSupprimerSite");

    // With no row selected, Supprimer only shows a message.
    ecran.grille()->clearSelection();
    supprimer->click();
    EXPECT_EQ(env.dialogues.textes(), QStringList{"Sélectionnez tout d'abord un site pour le supprimer."});

    env.dialogues.vider();
    // Row 0 is the site in use. It is refused with a message, and no confirmation is even asked.
    cliquerLigne(ecran.grille(), 0);
    supprimer->click();
    EXPECT_EQ(env.dialogues.textes(),
        QStringList{"Il n'est pas possible de supprimer ce site car il est actuellement le site sélectionné."});
    EXPECT_TRUE(env.dialogues.questions().isEmpty());
    EXPECT_EQ(ecran.grille()->rowCount(), 3);
    // Renamed, the site in use is still the one in use.
    env.dialogues.vider();
    ecran.grille()->item(0, 0)->setText("Renommé");
    supprimer->click();
    EXPECT_EQ(env.dialogues.textes(),
        QStringList{"Il n'est pas possible de supprimer ce site car il est actuellement le site sélectionné."});
    EXPECT_EQ(ecran.grille()->rowCount(), 3);
    // Restores the name so the rows read as they did before the next steps.
    ecran.grille()->item(0, 0)->setText("Principal");

    // No to the confirmation keeps the row.
    env.dialogues.vider();
    cliquerLigne(ecran.grille(), 1);
    // Answers to confirmations are used in order, one per question. A single "no" stops after the
    // first question.
    env.dialogues.reponses.append({false});
    supprimer->click();
    EXPECT_EQ(env.dialogues.questions(), QStringList{"Confirmez-vous la suppresion du site Ancien"});
    EXPECT_EQ(ecran.grille()->rowCount(), 3);

    // Yes, Yes: the row goes and the folder's files with it, not its sub-folders.
    env.dialogues.vider();
    cliquerLigne(ecran.grille(), 1);
    // Two answers are needed: one to remove the row and one to delete the data.
    env.dialogues.reponses.append({true, true});
    supprimer->click();
    EXPECT_EQ(env.dialogues.questions(),
        (QStringList{"Confirmez-vous la suppresion du site Ancien",
            "Voulez-vous également supprimer les données associées à ce "
            "site ?"}));
    EXPECT_EQ(ecran.grille()->rowCount(), 2);
    EXPECT_FALSE(QFileInfo::exists(ancien + "/Velorin.db"));
    EXPECT_FALSE(QFileInfo::exists(ancien + "/verif.ini"));
    EXPECT_TRUE(QFileInfo::exists(ancien + "/contrats/c1.pdf"));

    // A site sharing the folder in use loses its row, never that folder's data.
    env.dialogues.vider();
    // Row 1 is now Copie, whose folder is the one in use. The row goes, but only one message is
    // shown, the data file stays and the open base still has its tables.
    cliquerLigne(ecran.grille(), 1);
    env.dialogues.reponses.append({true, true});
    supprimer->click();
    EXPECT_EQ(ecran.grille()->rowCount(), 1);
    EXPECT_EQ(env.dialogues.textes().size(), 1);
    EXPECT_TRUE(QFileInfo::exists(env.donnees() + "/Velorin.db"));
    EXPECT_TRUE(commun.base().tableExiste("TaillePos"));

    // Nothing is written before OK.
    EXPECT_EQ(commun.info().sites().size(), 3);
}

// Opens the sites screen from the main window's button and saves a new site whose folder does not
// exist yet, checking that the folder is created with its parents and that the main window reloads
// its site list.
TEST_F(Parametres, SitesOkCreeLeDossierManquantEtReecritLaSection)
{
    auto fenetre = creerFenetre();
    fenetre->show();
    fenetre->findChild<QToolButton*>("BtnGererSites")->click();
    ASSERT_EQ(fenetre->ecransOuverts().size(), 1);
    auto* ecran = qobject_cast<TFrmGestSites*>(fenetre->ecransOuverts().first());
    ASSERT_NE(ecran, nullptr);
    EXPECT_EQ(ecran->windowTitle(), "Gestion des sites");
    EXPECT_EQ(fenetre->texteAide().trimmed(), QString::fromUtf8(lireFichier(env.chemin("Sites.txt"))).trimmed());

    ecran->findChild<QPushButton*>("BtnAjouterSite")->click();
    // A new site with no folder blocks OK. The message names the site, and focus goes back to the
    // grid.
    ecran->btnOK()->click();
    EXPECT_EQ(env.dialogues.textes(),
        QStringList{"Vous devez indiquer un dossier de destination pour le site \"Nouveau site 1\"."});
    EXPECT_TRUE(ecran->isVisible());
    EXPECT_EQ(ecran->focusWidget(), ecran->grille());

    // The folder picker starts at the program folder and fills the cell.
    const QString nouveau = env.chemin("sites/gite/donnees");
    env.dialogues.vider();
    env.dialogues.choix.enqueue(nouveau);
    // The folder button lives in the cell widget of row 1, column 1. It takes the queued path and
    // shows it with native separators.
    ecran->grille()->cellWidget(1, 1)->findChild<QToolButton*>("BtnChoisirDossier")->click();
    EXPECT_EQ(ecran->editionDossier(1)->text(), QDir::toNativeSeparators(nouveau));

    // The "yes" answers the create-folder question asked during OK.
    env.dialogues.reponses.append({true});
    ecran->btnOK()->click();
    EXPECT_EQ(env.dialogues.questions(),
        QStringList{"Le dossier spécifié pour le site \"Nouveau site 1\" n'existe pas, "
                    "voulez-vous le créer"});
    EXPECT_TRUE(QFileInfo(nouveau).isDir()) << "created with its parents";
    const QList<Site> ecrits = commun.info().sites();
    ASSERT_EQ(ecrits.size(), 2);
    EXPECT_EQ(ecrits.at(1).nom, "Nouveau site 1");
    // Both paths are cleaned before comparing, so separator differences do not matter.
    EXPECT_EQ(QDir::cleanPath(ecrits.at(1).dossier), QDir::cleanPath(nouveau));
    supprimerFenetresFermees();
    EXPECT_TRUE(fenetre->ecransOuverts().isEmpty());
    auto* sites = fenetre->findChild<QComboBox*>("cbSites");
    // After OK the main window's combo holds both sites and keeps the current one selected.
    EXPECT_EQ(sites->count(), 2) << "the main window reloaded its list";
    EXPECT_EQ(sites->currentText(), "Principal");
}

TEST_F(Parametres, SitesNomsRefuses)
{
    // Each case gives a name that OK must refuse, with the exact message expected.
    struct Cas {
        QString nom;
        QString message;
    };
    // "principal" clashes with "Principal", so duplicates are found regardless of case. "=" is
    // refused anywhere in a name.
    const QList<Cas> cas{
        {"", "Vous devez indiquer un nom pour chaque site."},
        {"principal", "Le nom de site \"principal\" est utilisé plusieurs fois."},
        {"a=b", "Le nom du site \"a=b\" ne peut pas contenir le caractère = ni commencer par ; ou [."},
    };
    // A fresh screen for each case. The folder is set to an existing one, so only the name can be
    // at fault.
    for (const Cas& c : cas) {
        env.dialogues.vider();
        TFrmGestSites ecran(contexte, "Principal");
        ecran.show();
        ecran.findChild<QPushButton*>("BtnAjouterSite")->click();
        ecran.grille()->item(1, 0)->setText(c.nom);
        ecran.editionDossier(1)->setText(env.donnees());
        ecran.btnOK()->click();
        EXPECT_EQ(env.dialogues.textes(), QStringList{c.message});
        EXPECT_TRUE(ecran.isVisible());
        EXPECT_EQ(commun.info().sites().size(), 1);
        ecran.btnAnnuler()->click();
    }
    // None of the refused or cancelled screens told the main window to reload its sites.
    EXPECT_FALSE(temoin.recus.contains(WMMajSites));
}

// ---- Mail settings ----

TEST_F(Parametres, MessagerieModeAffiche)
{
    // One case is an info.ini content, the radio button it must check, and the program path the
    // edit must show.
    struct Cas {
        QByteArray ini;
        const char* bouton;
        QString chemin;
    };
    // With no Missivo section, the first mode is chosen. EnvoiDirect wins over Assistant, and
    // Assistant wins over NomProgMail. The path is shown only in the rbVista mode.
    const QList<Cas> cas{
        {"", "rbAncien", ""},
        {"[Missivo]\nNomProgMail=/opt/courrier\nFermerProg=1\n", "rbVista", "/opt/courrier"},
        {"[Missivo]\nNomProgMail=/opt/courrier\nAssistant=1\n", "rbAssistant", ""},
        {"[Missivo]\nAssistant=1\nEnvoiDirect=1\n", "rbCompte", ""},
    };
    for (const Cas& c : cas) {
        ecrireFichier(env.chemin("info.ini"), c.ini);
        TFrmParamMessagerie ecran(contexte);
        ecran.show();
        EXPECT_TRUE(ecran.findChild<QRadioButton*>(c.bouton)->isChecked()) << c.bouton;
        EXPECT_EQ(ecran.findChild<QLineEdit*>("edProgMail")->text(), c.chemin);
        // Closing before the next loop lets the next screen read the newly written file afresh.
        ecran.close();
    }
    TFrmParamMessagerie ecran(contexte);
    // Worded for this system, not for versions of Windows.
    EXPECT_EQ(ecran.findChild<QRadioButton*>("rbAncien")->text(),
        "Ouvrir le mail dans le logiciel de messagerie de l'ordinateur");
    EXPECT_EQ(ecran.findChild<QRadioButton*>("rbVista")->text(),
        "Ouvrir le mail dans le logiciel de messagerie de l'ordinateur, en fermant d'abord ce programme :");
}

TEST_F(Parametres, MessagerieSecondModeSansProgrammeRefuse)
{
    TFrmParamMessagerie ecran(contexte);
    ecran.show();
    ecran.findChild<QRadioButton*>("rbVista")->click();
    ecran.btnOK()->click();
    EXPECT_EQ(env.dialogues.textes(),
        QStringList{"Vous devez indiquer le nom du programme de messagerie à ouvrir, en "
                    "cliquant sur le bouton Parcourir."});
    EXPECT_TRUE(ecran.isVisible());
    EXPECT_FALSE(QFileInfo::exists(env.chemin("info.ini"))) << "nothing written";

    env.dialogues.vider();
    ecran.findChild<QLineEdit*>("edProgMail")->setText(env.chemin("absent/courrier"));
    ecran.btnOK()->click();
    EXPECT_EQ(env.dialogues.textes(), QStringList{"Le programme de messagerie que vous avez indiqué n'existe pas."});
    EXPECT_FALSE(QFileInfo::exists(env.chemin("info.ini")));

    // "Parcourir" selects the second mode and fills the path.
    const QString programme = env.chemin("courrier");
    ecrireFichier(programme, "#!/bin/sh\n");
    ecran.findChild<QRadioButton*>("rbAssistant")->click();
    env.dialogues.vider();
    env.dialogues.choix.enqueue(programme);
    // Although rbAssistant was checked just before, choosing a program through Parcourir switches
    // back to rbVista.
    ecran.findChild<QPushButton*>("BtnParcourir")->click();
    EXPECT_TRUE(ecran.findChild<QRadioButton*>("rbVista")->isChecked());
    EXPECT_EQ(ecran.findChild<QLineEdit*>("edProgMail")->text(), programme);
    ecran.findChild<QCheckBox*>("cbFermerProg")->setChecked(true);
    ecran.btnOK()->click();
    EXPECT_FALSE(ecran.isVisible());
    FichierIni info(env.chemin("info.ini"));
    EXPECT_EQ(info.lireTexte("Missivo", "NomProgMail"), programme);
    EXPECT_EQ(info.lireTexte("Missivo", "FermerProg"), "1");
    // The flags this mode does not set are written as "0" rather than left out.
    EXPECT_EQ(info.lireTexte("Missivo", "GarderFerme"), "0");
    EXPECT_EQ(info.lireTexte("Missivo", "Assistant"), "0");
}

// Straight through the account: not without a server to send through, which the screen's own
// button sets; then only EnvoiDirect is on.
TEST_F(Parametres, MessagerieParLeCompteDemandeSonServeur)
{
    // Without a host, the account mode is refused with a pointer to the account button.
    TFrmParamMessagerie ecran(contexte);
    ecran.show();
    ecran.findChild<QRadioButton*>("rbCompte")->click();
    ecran.btnOK()->click();
    EXPECT_EQ(env.dialogues.textes(),
        QStringList{"Indiquez le serveur d'envoi (SMTP) de votre compte de messagerie, en "
                    "cliquant sur le bouton « Compte de messagerie »."});
    EXPECT_TRUE(ecran.isVisible());

    // Registers the handling for the account dialog before the click that opens it modally: it
    // fills the host and confirms.
    quandModal<TFrmParamConnect>([](TFrmParamConnect* compte) {
        compte->findChild<QLineEdit*>("edHote")->setText("smtp.example.org");
        compte->btnOK()->click();
    });
    ecran.findChild<QPushButton*>("BtnCompte")->click();
    // A screenshot is saved only when VELORIN_CAPTURE names a folder; otherwise nothing is
    // written.
    if (const QString capture = qEnvironmentVariable("VELORIN_CAPTURE"); !capture.isEmpty())
        ecran.grab().save(capture + "/messagerie.png");
    ecran.btnOK()->click();
    EXPECT_FALSE(ecran.isVisible());
    FichierIni info(env.chemin("info.ini"));
    EXPECT_EQ(info.lireTexte("Missivo", "EnvoiDirect"), "1");
    EXPECT_EQ(info.lireTexte("Missivo", "Assistant"), "0");
    EXPECT_EQ(info.lireTexte("ParamMail", "Hote"), "smtp.example.org");
}

TEST_F(Parametres, MessagerieAssistantEfface)
{
    // Starts from the program mode with every flag set, to show that choosing the assistant clears
    // them.
    ecrireFichier(env.chemin("info.ini"), "[Missivo]\nNomProgMail=/opt/courrier\nFermerProg=1\nGarderFerme=1\n");
    TFrmParamMessagerie ecran(contexte);
    ecran.show();
    ecran.findChild<QRadioButton*>("rbAssistant")->click();
    ecran.btnOK()->click();
    FichierIni info(env.chemin("info.ini"));
    // The assistant mode empties the program path and resets both closing flags to "0".
    EXPECT_EQ(info.lireTexte("Missivo", "NomProgMail"), "");
    EXPECT_EQ(info.lireTexte("Missivo", "FermerProg"), "0");
    EXPECT_EQ(info.lireTexte("Missivo", "GarderFerme"), "0");
    EXPECT_EQ(info.lireTexte("Missivo", "Assistant"), "1");
}

// A folder sits where info.ini should be. Both the mail screen and the connection screen must then
// stay open and show the same save-failure message.
TEST_F(Parametres, UnInfoIniQuiNePeutEtreEcritLaisseLEcranOuvertAvecLeMessage)
{
    // A folder where the file should be: it can be neither read nor replaced.
    QDir().mkpath(env.chemin("info.ini"));
    const QString message
        = "Vos paramètres n'ont pas pu être enregistrés dans le fichier info.ini du dossier du programme.";
    {
        TFrmParamMessagerie ecran(contexte);
        ecran.show();
        ecran.findChild<QRadioButton*>("rbAssistant")->click();
        ecran.btnOK()->click();
        EXPECT_TRUE(ecran.isVisible());
        EXPECT_EQ(env.dialogues.textes().value(0), message);
    }
    env.dialogues.vider();
    {
        // Even with all fields left empty, OK reaches the write and fails on it, showing only the
        // save-failure message.
        TFrmParamConnect ecran(contexte, InfoIni::Connexion::Mail);
        ecran.show();
        ecran.btnOK()->click();
        EXPECT_TRUE(ecran.isVisible());
        EXPECT_EQ(env.dialogues.textes(), QStringList{message});
    }
}

TEST_F(Parametres, CouleursNonEnregistreesLEcranResteOuvertEtRienNeChange)
{
    // SQLite triggers abort every UPDATE and INSERT on Couleurs, so any save of colours fails
    // whichever statement the screen uses.
    for (const char* operation : {"UPDATE", "INSERT"})
        commun.base().executer(QStringLiteral("CREATE TRIGGER refus%1 BEFORE %1 ON Couleurs "
                                              "BEGIN SELECT RAISE(ABORT, 'disque plein'); END")
                                   .arg(QLatin1String(operation)));
    const TCouleurs avant = commun.couleurs();
    TFrmParamCouleurs ecran(contexte);
    ecran.show();
    cliquerLigne(ecran.grille(), ecran.ligneDe(8));
    env.dialogues.couleurs.enqueue(QColor(0x12, 0x34, 0x56));
    ecran.findChild<QPushButton*>("BtnModifier")->click();
    env.dialogues.vider();
    // One colour was changed, so OK really has something to write.
    ecran.btnOK()->click();
    EXPECT_TRUE(ecran.isVisible());
    ASSERT_EQ(env.dialogues.textes().size(), 1);
    EXPECT_TRUE(env.dialogues.textes().first().startsWith("Erreur lors de l'enregistrement des couleurs : "));
    // The colours held in commun stay as stored. The failed save does not leave them out of step
    // with the table.
    EXPECT_EQ(commun.couleurs(), avant) << "the screens keep the colours stored";
}

// ---- Connection settings ----

TEST_F(Parametres, ConnexionLibellesDesDeuxGenres)
{
    // One case gives, per connection kind, the title, the labels and whether the destination
    // folder and the port are visible.
    struct Cas {
        InfoIni::Connexion genre;
        QString titre, invite, premier, troisieme;
        bool repDest, port;
    };
    // Mail hides the destination folder; FTP shows it. Both show the port.
    const QList<Cas> cas{
        {InfoIni::Connexion::Mail, "Paramètres de connexion à la messagerie",
            "Indiquez les paramètres de connexion à votre compte de messagerie :", "Adresse de messagerie",
            "Courrier sortant (SMTP)", false, true},
        {InfoIni::Connexion::Ftp, "Paramètres de connexion FTP",
            "Indiquez les paramètres de connexion à votre serveur FTP :", "Utilisateur", "Nom serveur", true, true},
    };
    for (const Cas& c : cas) {
        TFrmParamConnect ecran(contexte, c.genre);
        // isVisible only holds for a shown window, which is why each screen is shown before its
        // checks.
        ecran.show();
        EXPECT_EQ(ecran.windowTitle(), c.titre);
        EXPECT_EQ(ecran.findChild<QLabel*>("lbInvite")->text(), c.invite);
        EXPECT_EQ(ecran.findChild<QLabel*>("lbUtilisateur")->text(), c.premier);
        EXPECT_EQ(ecran.findChild<QLabel*>("lbMotPasse")->text(), "Mot de passe");
        EXPECT_EQ(ecran.findChild<QLabel*>("lbHote")->text(), c.troisieme);
        EXPECT_EQ(ecran.findChild<QLineEdit*>("edRepDest")->isVisible(), c.repDest);
        EXPECT_EQ(ecran.findChild<QLabel*>("lbRepDest")->isVisible(), c.repDest);
        EXPECT_EQ(ecran.findChild<QLineEdit*>("edPort")->isVisible(), c.port);
        EXPECT_EQ(ecran.findChild<QLineEdit*>("edMotPasse")->echoMode(), QLineEdit::Password);
        EXPECT_EQ(ecran.findChild<QLabel*>("lbPort")->text(), "Port");
        EXPECT_EQ(ecran.findChild<QLabel*>("lbRepDest")->text(), "Dossier destination");
        EXPECT_TRUE(ecran.findChild<QCheckBox*>("cbChiffrement")->isVisible());
        if (const QString capture = qEnvironmentVariable("VELORIN_CAPTURE"); !capture.isEmpty())
            ecran.grab().save(capture + (c.repDest ? "/connexion-ftp.png" : "/connexion-mail.png"));
        ecran.close();
    }
}

TEST_F(Parametres, ConnexionFtpPortEtDossierVerifies)
{
    // Fills the FTP section so the screen opens with values to edit and with a RepDest to compare
    // against after the refusals.
    ecrireFichier(env.chemin("info.ini"),
        "[ParamFTP]\nUtilisateur=jean\nMotPasse=secret\nHote=ftp.exemple.fr\nRepDest=/www\nPort=2121\n");
    TFrmParamConnect ecran(contexte, InfoIni::Connexion::Ftp);
    ecran.show();
    EXPECT_EQ(ecran.findChild<QLineEdit*>("edHote")->text(), "ftp.exemple.fr");
    EXPECT_EQ(ecran.findChild<QLineEdit*>("edPort")->text(), "2121");
    // A folder above the log-in one, a port that is no port: refused, nothing written.
    const struct {
        const char* repDest;
        const char* port;
        const char* hote;
        const char* message;
    } refus[] = {
        {"www/../../sortie", "2121", "ftp.exemple.fr", "Le dossier de destination ne peut pas contenir « .. »"},
        {"/public", "99999", "ftp.exemple.fr", "Le port doit être un nombre de 1 à 65535."},
        {"/public", "", "ftp.exemple.fr:abc", "Le port doit être un nombre de 1 à 65535."},
    };
    for (const auto& r : refus) {
        env.dialogues.vider();
        ecran.findChild<QLineEdit*>("edRepDest")->setText(QString::fromUtf8(r.repDest));
        ecran.findChild<QLineEdit*>("edPort")->setText(QString::fromUtf8(r.port));
        ecran.findChild<QLineEdit*>("edHote")->setText(QString::fromUtf8(r.hote));
        ecran.btnOK()->click();
        ASSERT_EQ(env.dialogues.textes().size(), 1) << r.repDest;
        EXPECT_TRUE(env.dialogues.textes().first().startsWith(QString::fromUtf8(r.message)))
            << env.dialogues.textes().first().toStdString();
        EXPECT_TRUE(ecran.isVisible());
    }
    // No refused attempt wrote anything, so RepDest still holds the value from the file.
    EXPECT_EQ(FichierIni(env.chemin("info.ini")).lireTexte("ParamFTP", "RepDest"), "/www");

    // The encryption box starts ticked. Unticking it is saved as chiffrementExige false.
    EXPECT_TRUE(ecran.findChild<QCheckBox*>("cbChiffrement")->isChecked()) << "encrypted unless unticked";
    ecran.findChild<QCheckBox*>("cbChiffrement")->setChecked(false);
    ecran.findChild<QLineEdit*>("edHote")->setText("ftp.exemple.fr");
    ecran.findChild<QLineEdit*>("edRepDest")->setText("/public");
    ecran.findChild<QLineEdit*>("edPort")->setText("2121");
    ecran.btnOK()->click();
    // Re-reads the connection through InfoIni to check the saved flag, while the other keys are
    // checked raw through FichierIni.
    EXPECT_FALSE(InfoIni(env.programme()).connexion(InfoIni::Connexion::Ftp).chiffrementExige);
    EXPECT_EQ(ecran.valeurs().port, "2121");
    FichierIni info(env.chemin("info.ini"));
    EXPECT_EQ(info.lireTexte("ParamFTP", "RepDest"), "/public");
    EXPECT_EQ(info.lireTexte("ParamFTP", "Port"), "2121");
    // Fields the user did not touch, such as the user name, are written back unchanged.
    EXPECT_EQ(info.lireTexte("ParamFTP", "Utilisateur"), "jean");
}

TEST_F(Parametres, ConnexionObtenirCompletSansDialogue)
{
    ecrireFichier(
        env.chemin("info.ini"), "[ParamMail]\nUtilisateur=moi@exemple.fr\nMotPasse=x\nHote=smtp.exemple.fr\n");
    // A zero-delay timer that would reject any modal dialog and note that one appeared, so a
    // wrongly opened dialog fails the test instead of hanging it.
    bool dialogue = false;
    QTimer surveillance;
    surveillance.setSingleShot(true);
    QObject::connect(&surveillance, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            dialogue = true;
            static_cast<QDialog*>(modal)->reject();
        }
    });
    surveillance.start(0);
    // The section holds user, password and host, so Obtenir returns the values read without asking
    // anything.
    const ParamConnexion compte = TFrmParamConnect::Obtenir(contexte, InfoIni::Connexion::Mail);
    EXPECT_FALSE(dialogue);
    EXPECT_EQ(compte.utilisateur, "moi@exemple.fr");
    EXPECT_EQ(compte.motPasse, "x");
    EXPECT_EQ(compte.hote, "smtp.exemple.fr");
}

TEST_F(Parametres, ConnexionObtenirIncompletOuvreLeDialogue)
{
    // Host is missing, so Obtenir must ask for it.
    ecrireFichier(env.chemin("info.ini"), "[ParamMail]\nUtilisateur=moi@exemple.fr\nMotPasse=x\nPort=587\n");
    // Cancelled: the incomplete values read.
    QTimer::singleShot(0, [] {
        auto* ecran = qobject_cast<TFrmParamConnect*>(QApplication::activeModalWidget());
        ASSERT_NE(ecran, nullptr);
        ecran->findChild<QLineEdit*>("edHote")->setText("oublie");
        ecran->btnAnnuler()->click();
    });
    ParamConnexion compte = TFrmParamConnect::Obtenir(contexte, InfoIni::Connexion::Mail);
    // Cancelling returns what was read, keeps the port 587 and writes nothing. The host typed
    // before cancelling is dropped.
    EXPECT_EQ(compte.hote, "");
    EXPECT_EQ(compte.port, "587");
    EXPECT_EQ(FichierIni(env.chemin("info.ini")).lireTexte("ParamMail", "Hote"), "");

    // Confirmed: the values of the dialog, written.
    QTimer::singleShot(0, [] {
        auto* ecran = qobject_cast<TFrmParamConnect*>(QApplication::activeModalWidget());
        ASSERT_NE(ecran, nullptr);
        ecran->findChild<QLineEdit*>("edHote")->setText("smtp.exemple.fr");
        ecran->btnOK()->click();
    });
    // Confirming returns the dialog's values and writes them to info.ini.
    compte = TFrmParamConnect::Obtenir(contexte, InfoIni::Connexion::Mail);
    EXPECT_EQ(compte.hote, "smtp.exemple.fr");
    EXPECT_EQ(FichierIni(env.chemin("info.ini")).lireTexte("ParamMail", "Hote"), "smtp.exemple.fr");

    // "edit" always shows the dialog; Cancel gives nothing.
    QTimer::singleShot(0, [] { static_cast<QDialog*>(QApplication::activeModalWidget())->reject(); });
    EXPECT_FALSE(TFrmParamConnect::Editer(contexte, InfoIni::Connexion::Mail).has_value());
}

#include "test_ecrans_parametres.moc"
