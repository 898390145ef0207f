// The company, holidays and document texts screens, driven headless.

#include "support/BaseVerifiee.h"
#include "support/DossiersTest.h"
#include "support/FenetrePrincipaleTest.h"
#include "support/Modaux.h"
#include "support/SaisieClavier.h"

#include "base/DatesFr.h"
#include "composition/DMVelorin.h"
#include "editions/EtatFichier.h"
#include "editions/OutilsPdf.h"
#include "editions/Rendu.h"
#include "settings/TextesDocuments.h"
#include "settings/screens/TFrmEditeurTexte.h"
#include "settings/screens/TFrmFicheFerie.h"
#include "settings/screens/TFrmInsertChamps.h"
#include "settings/screens/TFrmJourFerie.h"
#include "settings/screens/TFrmSociete.h"
#include "settings/screens/TFrmTexteVariable.h"
#include "settings/screens/TFrmTraduction.h"
#include "store/DMCommun.h"
#include "ui/ChampDate.h"
#include "ui/ContexteEcrans.h"
#include "ui/TfrmContact.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace velorin;
using namespace velorin::test;

namespace {

class EcransTextes : public ::testing::Test {
protected:
    // Each fixture instance gets its own test data folder and database; env.dialogues is cleared
    // after the base is opened, so each test's message checks start empty. The main window is set
    // in the context before any screen is built from it.
    EcransTextes()
    {
        dates::appliquerConventions();
        ouvrirBaseVerifiee(commun, env.donnees());
        env.dialogues.vider();
        contexte.fenetrePrincipale = &principale;
    }

    // Runs a query and returns a single value. The tests read counts and single columns with it,
    // so a query matching several rows gives only the one value.
    QVariant valeur(const QString& sql, const QVariantList& valeurs = {}) { return commun.base().valeur(sql, valeurs); }
    void sql(const QString& instruction, const QVariantList& valeurs = {})
    {
        commun.base().executer(instruction, valeurs);
    }
    // The language folder. Each language is a sub-folder whose name is the code the screens list,
    // for example Langues/FR.
    QString langues() const { return env.donnees() + QStringLiteral("/Langues"); }
    // Creates any missing parent folders, then writes the bytes as given, with no encoding
    // conversion. This lets a test lay down legacy Windows-1252 or raw RTF content. An ASSERT
    // failure here returns from this helper only, not from the calling test.
    void fichier(const QString& chemin, const QByteArray& octets)
    {
        QDir().mkpath(QFileInfo(chemin).absolutePath());
        QFile f(chemin);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(octets);
    }
    // Returns an empty array when the file cannot be opened. An absent file therefore compares
    // equal to empty content.
    QByteArray contenu(const QString& chemin)
    {
        QFile f(chemin);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Looks the widget up by object name. When it is absent, the failure is recorded with the name
    // and nullptr is returned to the caller.
    template <typename T> static T* controle(QWidget& ecran, const char* nom)
    {
        T* trouve = ecran.findChild<T*>(nom);
        EXPECT_NE(trouve, nullptr) << nom;
        return trouve;
    }

    // Members are built in declaration order, and that order is required. commun needs env's
    // services, velorin needs commun, and contexte needs commun, velorin and env, so moving a line
    // above what it uses breaks construction.
    EnvironnementTest env;
    DMCommun commun{env.services(), env.programme()};
    DMVelorin velorin{commun};
    FenetrePrincipaleTest principale;
    ContexteEcrans contexte{commun, velorin, env.services()};
};

// A contract template with fixed words, as the documents print it.
Etat contratSimple()
{
    Etat etat;
    // A title band 20 high named Entete holds both labels. Their names, LabelTitre and
    // LabelNbPers, are what the translation grids list in column 0.
    Bande& titre = etat.ajouter(TypeBande::Titre, 20, QStringLiteral("Entete"));
    // p is reused for the second label. Every field set for the first label is set again before
    // the second ajouter.
    Place p;
    p.nom = QStringLiteral("LabelTitre");
    p.cadre = QRectF(0, 0, 150, 8);
    p.taille = 14;
    p.texte = QStringLiteral("Confirmation de réservation");
    titre.ajouter(p);
    p.nom = QStringLiteral("LabelNbPers");
    p.cadre = QRectF(0, 10, 80, 6);
    p.taille = 9;
    p.texte = QStringLiteral("Nombre de personnes :");
    titre.ajouter(p);
    return etat;
}

} // namespace

// ---------------------------------------------------------------- variables

TEST_F(EcransTextes, ChampsVariablesSelonLeTexte)
{
    // One row per insertion mode. It gives the codes expected visible, in the order of codes
    // below, and the caption the NOM box should carry.
    struct Cas {
        TFrmInsertChamps::Mode mode;
        QStringList visibles;
        QString libelleNom;
    };
    using M = TFrmInsertChamps::Mode;
    // Reservation shows arrival and departure dates but not the beneficiary. The gift voucher
    // swaps them: no DATEARR or DATEDEP, but BENOM and BEPRENOM, with NOM captioned as the donor.
    const Cas cas[] = {
        // A reservation has a stay length: only the beneficiary's names are hidden.
        {M::Reservation, {"NOM", "PRENOM", "DATERES", "DATEARR", "DATEDEP", "TOTAL", "ARRHES", "DUREE"}, u"Nom"_qs},
        {M::BonCadeau, {"NOM", "PRENOM", "DATERES", "TOTAL", "ARRHES", "BENOM", "BEPRENOM", "DUREE"},
            u"Nom donateur"_qs},
    };
    // The reference order. visibles is built by walking this list, so the comparison also checks
    // order, not only membership.
    const QStringList codes{
        "NOM", "PRENOM", "DATERES", "DATEARR", "DATEDEP", "TOTAL", "ARRHES", "BENOM", "BEPRENOM", "DUREE"};
    for (const Cas& c : cas) {
        TFrmInsertChamps choix(contexte, c.mode);
        choix.show();
        EXPECT_EQ(choix.windowTitle(), u"Insertion d'un champs variable"_qs);
        QStringList visibles;
        // Boxes are looked up by the full field tag, the code wrapped in <# and #>.
        for (const QString& code : codes)
            if (choix.caseChamp(u"<#"_qs + code + u"#>"_qs)->isVisible()) visibles << code;
        EXPECT_EQ(visibles, c.visibles);
        EXPECT_EQ(choix.caseChamp(u"<#NOM#>"_qs)->text(), c.libelleNom);
        // Ticked in any order, inserted in the list's order.
        choix.caseChamp(u"<#TOTAL#>"_qs)->setChecked(true);
        // TOTAL was ticked first, yet champs() yields NOM before TOTAL. Each tag is followed by
        // one space, giving "<#NOM#> <#TOTAL#> ".
        choix.caseChamp(u"<#NOM#>"_qs)->setChecked(true);
        EXPECT_EQ(choix.champs(), u"<#NOM#> <#TOTAL#> "_qs);
        // The chooser is cancelled so the next case builds a fresh one.
        choix.Annuler();
    }
}

TEST_F(EcransTextes, TexteDeMailSaisiAvecSesVariablesEnUtf8)
{
    QDir().mkpath(langues() + "/FR");
    // An older file in Windows-1252.
    fichier(langues() + "/FR/TexteMailRelance.TXT", "Bonjour,\r\nvotre s\xe9jour approche.");
    TFrmTraduction ecran(contexte);
    ecran.show();
    // Index 5 is the text whose file is TexteMailRelance.TXT, as the preview check proves.
    ecran.selectionnerTexte(5);
    EXPECT_EQ(controle<QTextEdit>(ecran, "Apercu")->toPlainText(), u"Bonjour,\nvotre séjour approche."_qs);
    EXPECT_TRUE(controle<QLabel>(ecran, "lblExplication")
                    ->text()
                    .startsWith(u"Ce texte est utilisé dans un des types de mail"_qs));

    // Set only inside the nested chooser's handler. It proves the chooser was actually shown and
    // driven, not skipped.
    bool choixVu = false;
    // The modal handler is registered when the screen signals that it opens a text. The nested
    // chooser handler is registered before BtnInsererVariable is clicked, so it is in place when
    // that chooser opens.
    QObject::connect(&ecran, &TFrmTraduction::texteOuvert, [&](TFrmTexteVariable* dialogue) {
        quandModal<TFrmTexteVariable>([&](TFrmTexteVariable* d) {
            EXPECT_EQ(d->texte(), u"Bonjour,\nvotre séjour approche."_qs);
            // The cursor goes to the end of "Bonjour" and a space is inserted there. "Bonjour,"
            // becomes "Bonjour ," with the cursor after the space; inserting "<#NOM#> <#TOTAL#> "
            // then yields "Bonjour <#NOM#> <#TOTAL#> ,".
            QTextCursor curseur = d->memo()->textCursor();
            curseur.movePosition(QTextCursor::Start);
            curseur.movePosition(QTextCursor::EndOfWord);
            d->memo()->setTextCursor(curseur);
            d->memo()->insertPlainText(u" "_qs);
            quandModal<TFrmInsertChamps>([&](TFrmInsertChamps* choix) {
                choixVu = true;
                // A mail text offers the reservation fields: stay length yes, beneficiary no.
                EXPECT_FALSE(choix->caseChamp(u"<#BENOM#>"_qs)->isVisible());
                EXPECT_TRUE(choix->caseChamp(u"<#DUREE#>"_qs)->isVisible());
                choix->caseChamp(u"<#TOTAL#>"_qs)->click();
                choix->caseChamp(u"<#NOM#>"_qs)->click();
                choix->btnOK()->click();
            });
            controle<QPushButton>(*d, "BtnInsererVariable")->click();
            // OK saves the edited text back to the language file.
            d->btnOK()->click();
        });
        Q_UNUSED(dialogue);
    });
    controle<QPushButton>(ecran, "BtnEditeur")->click();
    EXPECT_TRUE(choixVu);
    // The file is rewritten as UTF-8, the é now two bytes, and its line break is now \n alone
    // where it was CRLF.
    EXPECT_EQ(contenu(langues() + "/FR/TexteMailRelance.TXT"),
        QByteArray("Bonjour <#NOM#> <#TOTAL#> ,\nvotre s\xc3\xa9jour approche."));
    EXPECT_EQ(
        controle<QTextEdit>(ecran, "Apercu")->toPlainText(), u"Bonjour <#NOM#> <#TOTAL#> ,\nvotre séjour approche."_qs);
}

// ---------------------------------------------------------------- texts screen

TEST_F(EcransTextes, OuvertureSurFrEtFlechesEntreLesTextes)
{
    // Folders are created in DE, FR, EN order, but the list below expects them sorted.
    for (const char* l : {"DE", "FR", "EN"}) QDir().mkpath(langues() + "/" + l);
    // The RTF hex escape must decode to the accented letter in the preview checked below.
    fichier(langues() + "/FR/EnteteContrat.RTF", "{\\rtf1\\ansi {\\b G\\'eete} du Moulin}");
    TFrmTraduction ecran(contexte);
    ecran.show();
    EXPECT_EQ(ecran.windowTitle(), "Traductions");
    auto* liste = controle<QComboBox>(ecran, "cbLangue");
    QStringList noms;
    for (int i = 0; i < liste->count(); ++i) noms << liste->itemText(i);
    EXPECT_EQ(noms, QStringList({"DE", "EN", "FR"}));
    // FR is selected on opening even though DE is listed first.
    EXPECT_EQ(ecran.langue(), "FR");
    // Text 0 is the contract header, the file just written, so its preview shows.
    EXPECT_EQ(ecran.texteSelectionne(), 0);
    EXPECT_EQ(controle<QTextEdit>(ecran, "Apercu")->toPlainText(), u"Gîte du Moulin"_qs);

    // Down from the last contract text goes past the "Mail" heading, Up comes back.
    QTreeWidget* textes = ecran.listeTextes();
    ecran.selectionnerTexte(3);
    // Text 3 has no file in FR, and a missing file gives an empty preview rather than an error.
    EXPECT_TRUE(controle<QTextEdit>(ecran, "Apercu")->toPlainText().isEmpty()); // no file
    QTest::keyClick(textes, Qt::Key_Down);
    // Index 4 follows 3 even though a heading row sits between them in the tree, so the arrow keys
    // skip headings.
    EXPECT_EQ(ecran.texteSelectionne(), 4);
    QTest::keyClick(textes, Qt::Key_Up);
    EXPECT_EQ(ecran.texteSelectionne(), 3);
    // Another language shows its own file.
    ecran.selectionnerTexte(0);
    ecran.choisirLangue("EN");
    // EN has no EnteteContrat file, so its preview is empty although FR has one.
    EXPECT_TRUE(controle<QTextEdit>(ecran, "Apercu")->toPlainText().isEmpty());
}

TEST_F(EcransTextes, NouvelleLangueCopieLesModeles)
{
    QDir().mkpath(langues() + "/FR");
    // The language being copied holds two .rtm templates and one RTF text. Only the templates are
    // expected in the new language.
    ASSERT_TRUE(enregistrerEtat(contratSimple(), langues() + "/FR/contrat.rtm"));
    fichier(langues() + "/FR/factureTVA.rtm", versJson(Etat{}));
    fichier(langues() + "/FR/CondGen.RTF", "{\\rtf1 Conditions}");
    TFrmTraduction ecran(contexte);
    ecran.show();
    auto* nom = controle<QLineEdit>(ecran, "edLangue");
    auto* ajouter = controle<QPushButton>(ecran, "BtnAjouter");

    struct Cas {
        QString saisie; // typed key by key
        QString message; // shown, empty when the language is created
    };
    // Empty name, then "fr", which clashes with FR despite the case difference, then EN, which
    // succeeds. Messages use \r as their line break.
    const Cas cas[] = {
        {u""_qs, u"Vous devez saisir un nom de langue avant de l'ajouter."_qs},
        {u"fr"_qs, u"Il existe déjà une langue portant le même nom."_qs},
        {u"EN"_qs,
            u"Création terminée. \rVous devez maintenant saisir les textes variables dans la nouvelle langue,\ret "
            u"saisir les traductions de mots pour le contrat de réservation et la facture."_qs},
    };
    // Each case clears the box, types key by key, and clears the dialogue record before clicking.
    // Exactly one message is then expected per click.
    for (const Cas& c : cas) {
        nom->clear();
        taper(nom, c.saisie);
        env.dialogues.vider();
        ajouter->click();
        EXPECT_EQ(env.dialogues.textes(), QStringList{c.message}) << c.saisie.toStdString();
    }
    // The newly created language becomes the selected one.
    EXPECT_EQ(ecran.langue(), "EN");
    QStringList copies = QDir(langues() + "/EN").entryList(QDir::Files);
    copies.sort();
    // CondGen.RTF is not copied; only the two .rtm templates are.
    EXPECT_EQ(copies, QStringList({"contrat.rtm", "factureTVA.rtm"}));
    // The copy's words are listed for translation.
    QTableWidget* grille = ecran.grilleLibelles(TFrmTraduction::modeleContrat());
    // One row per label of contratSimple: name in column 0, text to translate in column 1.
    ASSERT_EQ(grille->rowCount(), 2);
    EXPECT_EQ(grille->item(0, 0)->text(), "LabelTitre");
    EXPECT_EQ(grille->item(0, 1)->text(), u"Confirmation de réservation"_qs);

    // Accented letters and signs cannot be typed into the name.
    nom->clear();
    // É, ñ and - are dropped as typed, leaving "spaol2": s, p, a, o, l and 2 survive.
    taper(nom, u"Éspañol-2"_qs);
    EXPECT_EQ(nom->text(), "spaol2");
}

TEST_F(EcransTextes, SuppressionDUneLangue)
{
    QDir().mkpath(langues() + "/FR");
    TFrmTraduction ecran(contexte);
    ecran.show();
    // With FR as the only language, deletion is refused and the folder stays.
    auto* supprimer = controle<QPushButton>(ecran, "BtnSupprimer");
    supprimer->click();
    EXPECT_EQ(env.dialogues.textes(), QStringList{u"Vous devez obligatoirement conserver au moins une langue."_qs});
    EXPECT_TRUE(QFileInfo::exists(langues() + "/FR"));

    fichier(langues() + "/EN/TexteMailAR.TXT", "Thank you");
    // Two contacts are given EN in different case. The message checks below only look for Brown,
    // who has 'EN'.
    sql("INSERT INTO Contact (Identifiant, TypeContact, Nom, Langue) VALUES (1, 2, 'Smith', 'en')");
    sql("INSERT INTO Contact (Identifiant, TypeContact, Nom, Langue) VALUES (2, 2, 'Brown', 'EN')");
    // The first screen is closed and a new one built now that EN's folder exists.
    ecran.close();
    TFrmTraduction suite(contexte);
    suite.show();
    suite.choisirLangue("EN");
    env.dialogues.vider();
    controle<QPushButton>(suite, "BtnSupprimer")->click();
    // In use: refused, with the contacts named, and nothing asked.
    ASSERT_EQ(env.dialogues.textes().size(), 1);
    EXPECT_TRUE(env.dialogues.textes().first().startsWith(
        u"Vous ne pouvez pas supprimer cette langue, car elle est attribuée à ces contacts :"_qs));
    EXPECT_TRUE(env.dialogues.textes().first().contains("Brown"));
    // A refusal in use asks no confirmation question.
    EXPECT_TRUE(env.dialogues.questions().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(langues() + "/EN/TexteMailAR.TXT"));

    // No longer used: asked, and No keeps it.
    sql("UPDATE Contact SET Langue = 'FR'");
    env.dialogues.vider();
    // The queued answer is consumed by the confirmation question; false means No.
    env.dialogues.reponses.enqueue(false);
    controle<QPushButton>(suite, "BtnSupprimer")->click();
    EXPECT_EQ(env.dialogues.questions(),
        QStringList{u"ATTENTION : la suppression de cette langue est définitive.\rConfirmez-vous ?"_qs});
    EXPECT_TRUE(QFileInfo::exists(langues() + "/EN/TexteMailAR.TXT"));
    env.dialogues.vider();
    env.dialogues.reponses.enqueue(true);
    controle<QPushButton>(suite, "BtnSupprimer")->click();
    EXPECT_EQ(env.dialogues.textes(), QStringList{u"Suppression terminée"_qs});
    // The whole EN folder is removed, and the selection falls back to the remaining FR.
    EXPECT_FALSE(QFileInfo::exists(langues() + "/EN"));
    EXPECT_EQ(suite.langue(), "FR");
}

TEST_F(EcransTextes, EditeurDeTexteRicheAllerRetour)
{
    QDir().mkpath(langues() + "/FR");
    TFrmTraduction ecran(contexte);
    ecran.show();
    ecran.selectionnerTexte(3); // "CondGen.RTF", missing: the editor starts empty
    // Queued for the colour dialog that ActCouleur opens.
    env.dialogues.couleurs.enqueue(QColor(0xC0, 0x10, 0x20));
    quandModal<TFrmEditeurTexte>([&](TFrmEditeurTexte* editeur) {
        EXPECT_EQ(editeur->windowTitle(), "Editeur de texte");
        QTextEdit* memo = editeur->memo();
        EXPECT_TRUE(memo->toPlainText().isEmpty());
        // Non-ASCII text including € and ✓ checks that the RTF write and read keep every
        // character.
        taper(memo, u"Arrhes non remboursables : 30 %, œuvre € ✓"_qs);
        // Everything is selected so bold, colour and centring apply to the whole text.
        memo->selectAll();
        editeur->action("ActGras")->trigger();
        editeur->action("ActCouleur")->trigger();
        editeur->action("ActCentre")->trigger();
        // Undo takes the centring back, redo puts it again.
        editeur->action("ActAnnuler")->trigger();
        EXPECT_FALSE(memo->alignment().testFlag(Qt::AlignHCenter));
        editeur->action("ActRefaire")->trigger();
        EXPECT_TRUE(memo->alignment().testFlag(Qt::AlignHCenter));
        editeur->btnOK()->click();
    });
    controle<QPushButton>(ecran, "BtnEditeur")->click();
    const QByteArray rtf = contenu(langues() + "/FR/CondGen.RTF");
    ASSERT_TRUE(rtf.startsWith("{\\rtf"));
    QTextDocument relu;
    // The saved file is parsed back into a document to check content and formatting, not just the
    // header bytes.
    ASSERT_TRUE(lireTexteRiche(langues() + "/FR/CondGen.RTF", relu));
    EXPECT_EQ(relu.toPlainText(), u"Arrhes non remboursables : 30 %, œuvre € ✓"_qs);
    QTextCursor curseur(&relu);
    // Position 3 lies inside "Arrhes", so its character format carries the bold and colour applied
    // to the selection.
    curseur.setPosition(3);
    EXPECT_EQ(curseur.charFormat().fontWeight(), QFont::Bold);
    EXPECT_EQ(curseur.charFormat().foreground().color(), QColor(0xC0, 0x10, 0x20));
    EXPECT_TRUE(relu.begin().blockFormat().alignment().testFlag(Qt::AlignHCenter));
    // After OK the screen's preview shows the same plain text as the file.
    EXPECT_EQ(controle<QTextEdit>(ecran, "Apercu")->toPlainText(), relu.toPlainText());

    // Opened again and cancelled: the file stays as it was.
    quandModal<TFrmEditeurTexte>([&](TFrmEditeurTexte* editeur) {
        EXPECT_EQ(editeur->memo()->toPlainText(), relu.toPlainText());
        // The memo is emptied before Cancel. The byte comparison after this proves nothing is
        // written on cancel.
        editeur->memo()->clear();
        editeur->btnAnnuler()->click();
    });
    controle<QPushButton>(ecran, "BtnEditeur")->click();
    EXPECT_EQ(contenu(langues() + "/FR/CondGen.RTF"), rtf);
}

TEST_F(EcransTextes, TexteImpossibleAEnregistrerDonneUnMessage)
{
    QDir().mkpath(langues() + "/FR");
    QDir().mkpath(langues() + "/EN");
    TFrmTraduction ecran(contexte);
    ecran.show();
    ecran.choisirLangue("EN");
    // Text 6 opens the plain-text dialog, not the rich-text editor.
    ecran.selectionnerTexte(6);
    // The language folder goes (another workstation removed it) while the text is typed.
    quandModal<TFrmTexteVariable>([&](TFrmTexteVariable* d) {
        d->memo()->setPlainText(u"Bien reçu"_qs);
        QDir(langues() + "/EN").removeRecursively();
        d->btnOK()->click();
    });
    controle<QPushButton>(ecran, "BtnEditeur")->click();
    // Exactly one message; the removed folder is not recreated silently.
    ASSERT_EQ(env.dialogues.textes().size(), 1);
    EXPECT_TRUE(env.dialogues.textes().first().startsWith(u"Impossible d'enregistrer le fichier"_qs))
        << env.dialogues.textes().first().toStdString();
}

TEST_F(EcransTextes, LibelleTraduitImprime)
{
    QDir().mkpath(langues() + "/FR");
    ASSERT_TRUE(enregistrerEtat(contratSimple(), langues() + "/FR/contrat.rtm"));
    TFrmTraduction ecran(contexte);
    ecran.show();
    QTableWidget* grille = ecran.grilleLibelles(TFrmTraduction::modeleContrat());
    ASSERT_EQ(grille->rowCount(), 2);
    // Translations go into column 1, one per label row of contratSimple.
    grille->item(0, 1)->setText(u"Booking confirmation"_qs);
    grille->item(1, 1)->setText(u"Number of guests:"_qs);
    auto* appliquer = controle<QPushButton>(ecran, "BtnAppliquerContrat");
    EXPECT_EQ(appliquer->toolTip(), "Appliquer les traductions saisies");
    appliquer->click();
    // A successful apply shows no message.
    EXPECT_TRUE(env.dialogues.textes().isEmpty());

    // The FR template file is reloaded from disk, so the print below uses what apply wrote there.
    // Etat{} is what chargerEtat is given as fallback.
    const Etat etat = chargerEtat(langues() + "/FR/contrat.rtm", Etat{});
    QTemporaryDir dossier;
    const QString pdf = dossier.filePath("contrat.pdf");
    // One data row with Identifiant 1 is enough to render the title band once.
    ASSERT_TRUE(Rendu(etat, DonneesEtat{{"Identifiant"}, {{1}}}).ecrirePdf(pdf, "Contrat"));
    const QString texte = pagesTexte(pdf).join('\n');
    EXPECT_TRUE(texte.contains("Booking confirmation")) << texte.toStdString();
    EXPECT_TRUE(texte.contains("Number of guests:"));
    EXPECT_FALSE(texte.contains(u"Confirmation de réservation"_qs));
}

TEST_F(EcransTextes, LangueSansModeleListeLesLibellesIntegres)
{
    // IT is the only language and holds no .rtm file, so both grids must come from the built-in
    // layouts.
    QDir().mkpath(langues() + "/IT");
    // The invoice's built-in layout is registered as contratSimple with its title changed to
    // FACTURE.
    enregistrerEtatIntegre(TFrmTraduction::modeleFacture(), [] {
        Etat etat = contratSimple();
        etat.trouver("LabelTitre")->texte = "FACTURE";
        return etat;
    });
    TFrmTraduction ecran(contexte);
    ecran.show();
    EXPECT_EQ(ecran.langue(), "IT");
    // The contract's built-in layout, registered by the documents, gives its labels.
    const auto contratIntegre = etatIntegre(TFrmTraduction::modeleContrat());
    ASSERT_TRUE(contratIntegre);
    EXPECT_GT(ecran.grilleLibelles(TFrmTraduction::modeleContrat())->rowCount(), 0);
    EXPECT_EQ(
        ecran.grilleLibelles(TFrmTraduction::modeleContrat())->rowCount(), libellesModele(*contratIntegre).size());
    QTableWidget* grille = ecran.grilleLibelles(TFrmTraduction::modeleFacture());
    ASSERT_EQ(grille->rowCount(), 2);
    EXPECT_EQ(grille->item(0, 1)->text(), "FACTURE");
    grille->item(0, 1)->setText("FATTURA");
    // Apply creates factureTVA.rtm in IT from the built-in layout.
    controle<QPushButton>(ecran, "BtnAppliquerFacture")->click();
    const auto ecrit = lireEtat(langues() + "/IT/factureTVA.rtm");
    ASSERT_TRUE(ecrit.has_value());
    EXPECT_EQ(ecrit->trouver("LabelTitre")->texte, "FATTURA");
    // The untranslated row keeps its built-in text.
    EXPECT_EQ(ecrit->trouver("LabelNbPers")->texte, "Nombre de personnes :");
    // Clears the invoice registration made at the top of this test.
    enregistrerEtatIntegre(TFrmTraduction::modeleFacture(), nullptr);
}

// ---------------------------------------------------------------- holidays

TEST_F(EcransTextes, PeriodesDeVacances)
{
    TFrmJourFerie liste(contexte);
    liste.show();
    EXPECT_EQ(liste.windowTitle(), u"Liste des périodes de vacances et jours fériés"_qs);
    EXPECT_EQ(liste.cleFenetre(), "JourFerie");

    struct Cas {
        QDate debut;
        QDate fin;
        QString message; // empty: saved
    };
    // Kept aside because the focus-out check later expects the same message.
    const QString ordre = u"La date de fin ne peut pas être antérieure à la date de départ."_qs;
    // Both dates empty, end missing, end before start, and finally the same day. A one-day period
    // is accepted, so only a strictly earlier end is refused.
    const Cas cas[] = {
        {{}, {}, u"Vous devez saisir les deux dates."_qs},
        {{2026, 12, 20}, {}, u"Vous devez saisir les deux dates."_qs},
        {{2026, 12, 20}, {2026, 12, 18}, ordre},
        {{2026, 12, 18}, {2026, 12, 18}, {}},
    };
    // Numbers each case in failure output through SCOPED_TRACE.
    int essai = 0;
    for (const Cas& c : cas) {
        SCOPED_TRACE(essai++);
        env.dialogues.vider();
        // A single-shot connection, so each iteration's handler fires once for its own Ajouter and
        // uses that iteration's c. Without it, handlers from earlier cases would pile up and run
        // again.
        QObject::connect(
            &liste, &TFrmJourFerie::ficheOuverte, &liste,
            [&](TFrmFicheFerie* fiche) {
                quandModal<TFrmFicheFerie>([&](TFrmFicheFerie* f) {
                    EXPECT_EQ(f->windowTitle(), u"Période de vacances ou jour férié"_qs);
                    f->edLibelle()->setText(u"Vacances de Noël"_qs);
                    f->edDateDeb()->saisir(c.debut);
                    f->edDateFin()->saisir(c.fin);
                    f->btnOK()->click();
                    // A refused OK leaves the form open; Cancel then closes it.
                    if (f->isVisible()) f->btnAnnuler()->click();
                });
                Q_UNUSED(fiche);
            },
            Qt::SingleShotConnection);
        liste.Ajouter();
        EXPECT_EQ(env.dialogues.textes(), c.message.isEmpty() ? QStringList() : QStringList{c.message});
        // A new period left by Cancel is not kept.
        EXPECT_EQ(valeur("SELECT COUNT(*) FROM JoursFerie").toInt(), c.message.isEmpty() ? 1 : 0);
    }
    // The start date is stored as an ISO yyyy-MM-dd string.
    EXPECT_EQ(valeur("SELECT DateDeb FROM JoursFerie").toString(), "2026-12-18");
    EXPECT_EQ(valeur("SELECT Libelle FROM JoursFerie").toString(), u"Vacances de Noël"_qs);

    // Leaving a date box with the dates the wrong way round says so at once.
    const int identifiant = valeur("SELECT Identifiant FROM JoursFerie").toInt();
    // The form is opened on the stored record, so its dates are loaded.
    TFrmFicheFerie fiche(contexte, identifiant);
    fiche.show();
    EXPECT_EQ(fiche.edDateFin()->valeur(), QDate(2026, 12, 18));
    env.dialogues.vider();
    fiche.edDateDeb()->saisir(QDate(2026, 12, 20));
    // The focus-out event is sent straight to the start box, so the check runs when the box is
    // left, before any OK.
    QFocusEvent sortie(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(fiche.edDateDeb(), &sortie);
    EXPECT_EQ(env.dialogues.textes(), QStringList{ordre});
    fiche.Annuler();
    // Cancel keeps the stored start date, even though the box held a later one.
    EXPECT_EQ(valeur("SELECT DateDeb FROM JoursFerie").toString(), "2026-12-18");

    // Deleting asks first.
    liste.RelireSource();
    env.dialogues.vider();
    // Two answers queued, one per Supprimer: No first, then Yes.
    env.dialogues.reponses.enqueue(false);
    env.dialogues.reponses.enqueue(true);
    liste.Supprimer();
    EXPECT_EQ(env.dialogues.questions(),
        QStringList{u"Confirmez-vous la suppression de cette période de vacances ou jour férié ?"_qs});
    EXPECT_EQ(valeur("SELECT COUNT(*) FROM JoursFerie").toInt(), 1);
    liste.Supprimer();
    EXPECT_EQ(valeur("SELECT COUNT(*) FROM JoursFerie").toInt(), 0);
}

// ---------------------------------------------------------------- company

TEST_F(EcransTextes, CoordonneesCreeesSurUneTableVide)
{
    sql("DELETE FROM Contact");
    {
        TFrmSociete ecran(contexte);
        ecran.show();
        EXPECT_EQ(ecran.windowTitle(), u"Vos coordonnées"_qs);
        EXPECT_EQ(valeur("SELECT COUNT(*) FROM Contact").toInt(), 0); // nothing written before OK
        ecran.cadreContact()->edNom()->setText(u"Gîte du Moulin"_qs);
        ecran.cadreContact()->edVille()->setText("Gordes");
        controle<QLineEdit>(ecran, "edSiret")->setText("123 456 782 00010");
        controle<QLineEdit>(ecran, "edSite")->setText("https://moulin.example.org");
        ecran.btnOK()->click();
        EXPECT_EQ(ecran.result(), QDialog::Accepted);
    }
    EXPECT_EQ(valeur("SELECT COUNT(*) FROM Contact").toInt(), 1);
    // The company record is written with TypeContact 0, the value later queries select it by.
    EXPECT_EQ(valeur("SELECT TypeContact FROM Contact").toInt(), 0);
    EXPECT_EQ(valeur("SELECT Nom FROM Contact").toString(), u"Gîte du Moulin"_qs);
    EXPECT_EQ(valeur("SELECT Siret FROM Contact").toString(), "123 456 782 00010");

    // Opened again: the same record, changed; Cancel keeps what is stored.
    sql("INSERT INTO Contact (Identifiant, TypeContact, Nom) VALUES (50, 2, 'Morel')");
    TFrmSociete ecran(contexte);
    ecran.show();
    EXPECT_EQ(ecran.cadreContact()->edNom()->text(), u"Gîte du Moulin"_qs);
    EXPECT_EQ(controle<QLineEdit>(ecran, "edSite")->text(), "https://moulin.example.org");
    controle<QLineEdit>(ecran, "edRCS")->setText("Avignon B 123");
    ecran.Annuler();
    EXPECT_TRUE(valeur("SELECT RCS FROM Contact WHERE TypeContact = 0").toString().isEmpty());
    TFrmSociete encore(contexte);
    encore.show();
    controle<QLineEdit>(encore, "edRCS")->setText("Avignon B 123");
    encore.btnOK()->click();
    EXPECT_EQ(valeur("SELECT RCS FROM Contact WHERE TypeContact = 0").toString(), "Avignon B 123");
    // Saving again updates the one type-0 record; no second one appears.
    EXPECT_EQ(valeur("SELECT COUNT(*) FROM Contact WHERE TypeContact = 0").toInt(), 1);
}

// The seller's identity an invoice carries: the guest house's name and legal form are kept; a
// SIRET or VAT number of the wrong shape is refused with its reason, the cursor on it and
// nothing written; the VAT number must name the SIRET's SIREN.
TEST_F(EcransTextes, IdentiteDuVendeurControlee)
{
    sql("DELETE FROM Contact");
    // An existing company record with a person's name. Nom must survive every save below.
    sql("INSERT INTO Contact (Identifiant, TypeContact, Civilite, Nom, Prenom) VALUES (1, 0, 'Mme', 'Arnaud', "
        "'Claire')");
    struct Cas {
        const char* siret;
        const char* numTVA;
        // Compared as a prefix of the single message shown.
        const char* debutMessage; // nullptr: accepted
        const char* champRefuse;
    };
    // The first SIRET fails its check digit. By the Luhn sum, 12345678200010 totals 40, a multiple
    // of 10, while ending in 1 gives 41. The VAT key for SIREN 123456782 is (12 + 3 × (123456782
    // mod 97)) mod 97 = (12 + 3 × 32) mod 97 = 11, so FR12 is refused and FR11 accepted. A
    // nine-digit SIREN alone is accepted, and spaces in either number are allowed.
    const Cas cas[] = {
        {"123 456 782 00011", "", "Le numéro SIRET « 123 456 782 00011 » n'est pas valide", "edSiret"},
        {"123 456 782 0001", "", "Le numéro SIRET « 123 456 782 0001 » doit compter 14 chiffres", "edSiret"},
        {"123 456 78A 00010", "", "Le numéro SIRET « 123 456 78A 00010 » ne doit contenir que des chiffres", "edSiret"},
        {"123 456 782 00010", "FR12123456782", "La clé du numéro de TVA intracommunautaire « FR12123456782 »",
            "edNumTVA"},
        {"123 456 782 00010", "FR 44 732829320",
            "Le numéro de TVA intracommunautaire « FR 44 732829320 » ne correspond pas au numéro SIRET", "edNumTVA"},
        {"123 456 782", "FR11123456782", nullptr, nullptr},
        {"123 456 782 00010", "FR 11 123 456 782", nullptr, nullptr},
    };
    for (const Cas& c : cas) {
        env.dialogues.vider();
        TFrmSociete ecran(contexte);
        ecran.show();
        controle<QLineEdit>(ecran, "edSociete")->setText(u"Le Mas des Glycines"_qs);
        controle<QComboBox>(ecran, "cbFormeJuridique")->setCurrentText(u"Entrepreneur individuel (EI)"_qs);
        controle<QLineEdit>(ecran, "edSiret")->setText(QString::fromUtf8(c.siret));
        controle<QLineEdit>(ecran, "edNumTVA")->setText(QString::fromUtf8(c.numTVA));
        // Captured before OK so a refusal can be shown to leave the stored value untouched.
        const QVariant avant = valeur("SELECT Siret FROM Contact WHERE TypeContact = 0");
        ecran.btnOK()->click();
        if (c.debutMessage) {
            EXPECT_NE(ecran.result(), QDialog::Accepted) << c.siret << " " << c.numTVA;
            ASSERT_EQ(env.dialogues.textes().size(), 1) << c.siret;
            EXPECT_TRUE(env.dialogues.textes().first().startsWith(QString::fromUtf8(c.debutMessage)))
                << env.dialogues.textes().first().toStdString();
            EXPECT_EQ(valeur("SELECT Siret FROM Contact WHERE TypeContact = 0"), avant);
            // The cursor is placed on the field whose value was refused.
            EXPECT_EQ(ecran.focusWidget(), controle<QLineEdit>(ecran, c.champRefuse)) << c.champRefuse;
        } else {
            EXPECT_EQ(ecran.result(), QDialog::Accepted) << env.dialogues.textes().join("\n").toStdString();
            // Accepted values are stored as typed, spaces included.
            EXPECT_EQ(valeur("SELECT Siret FROM Contact WHERE TypeContact = 0").toString(), QString::fromUtf8(c.siret));
            EXPECT_EQ(
                valeur("SELECT NumTVA FROM Contact WHERE TypeContact = 0").toString(), QString::fromUtf8(c.numTVA));
        }
    }
    EXPECT_EQ(valeur("SELECT Societe FROM Contact WHERE TypeContact = 0").toString(), u"Le Mas des Glycines"_qs);
    EXPECT_EQ(valeur("SELECT FormeJuridique FROM Contact WHERE TypeContact = 0").toString(),
        u"Entrepreneur individuel (EI)"_qs);
    // Setting the business name does not overwrite the person's name.
    EXPECT_EQ(valeur("SELECT Nom FROM Contact WHERE TypeContact = 0").toString(), u"Arnaud"_qs);

    // VELORIN_CAPTURE names a folder that receives the screen as a picture.
    const QString capture = qEnvironmentVariable("VELORIN_CAPTURE");
    // Runs only when the variable is set, so ordinary runs write no picture.
    if (!capture.isEmpty()) {
        TFrmSociete ecran(contexte);
        ecran.show();
        QDir().mkpath(capture);
        EXPECT_TRUE(ecran.grab().save(QDir(capture).filePath("hebergeur.png")));
    }
}
