/*
 * Exercises the search list T_FrmRecherchePI and its ModeleListe through TFrmContactsEssai, a
 * contacts list over a Contact table. The Listes fixture fills that table with seven rows, six of
 * them of TypeContact 2. Tests cover model conformance, display texts by declared column type,
 * sorting in French order, and filtering and direct search with bound values. They also cover the
 * selection modes, the column chooser and its persistence in ColGrille, reloading on reactivation
 * or by button, and printing through an Edition or the built-in list report. Search boxes are
 * found by the object name "edRecherche" plus the column name, and results are read as the
 * Identifiant of each model row.
 */
#include "ui/FixtureEcrans.h"

#include "editions/EtatListe.h"
#include "editions/ListeGroupee.h"
#include "editions/Rendu.h"
#include "editions/screens/ApercuEtat.h"
#include "support/ImprimanteEnregistreuse.h"
#include "support/Modaux.h"
#include "ui/EditMajuscules.h"
#include "ui/Edition.h"
#include "ui/ModeleListe.h"
#include "ui/TFrmSelChamps.h"
#include "ui/T_FrmRecherchePI.h"

#include <QAbstractItemModelTester>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <algorithm>

using namespace velorin;
using namespace velorin::test;

namespace {

// A stand-in contact list over a small table.
class TFrmContactsEssai : public T_FrmRecherchePI {
    Q_OBJECT
public:
    // The fixed condition TypeContact = 2 leaves contact 5 out, so the list holds six rows. The
    // sort "Nom, Ville" is the same column list as "Nom;Ville", so the sort combo ends up with two
    // entries.
    explicit TFrmContactsEssai(ContexteEcrans& contexte, QWidget* parent = nullptr)
        : T_FrmRecherchePI(contexte, parent)
    {
        setWindowTitle(u"Liste des hôtes"_qs);
        setTable("Contact");
        setConditionFixe("TypeContact = ?", {2});
        AjouterColonne("Nom", "Nom", 150);
        AjouterColonne("Ville", "Ville");
        AjouterColonne("DateNaiss", "Naissance");
        AjouterRecherche("Nom", "Nom", nullptr, 30);
        AjouterRecherche("Ville", "Ville", nullptr, 30);
        AjouterRecherche("DateNaiss", "Naissance", nullptr, 10);
        AjouterTri("Nom;Ville", "Nom");
        AjouterTri("Ville", "Ville");
        AjouterTri("Nom, Ville", "Nom encore");
    }

    // One entry per EnregistrementDisponible call; tests read last() for the latest found or
    // not-found state.
    QList<bool> disponibles;

protected:
    void EnregistrementDisponible(bool trouve) override { disponibles.append(trouve); }
};

// Records each text given to the edition as "label=text" and counts previews instead of rendering
// anything.
class EditionEssai : public Edition {
public:
    void definirTexte(const QString& libelle, const QString& texte) override { textes.append(libelle + "=" + texte); }
    void apercu(QWidget*) override { ++apercus; }
    QStringList textes;
    int apercus = 0;
};

class Listes : public FixtureEcrans {
protected:
    Listes()
    {
        base().executer("CREATE TABLE Contact (Identifiant Integer, Nom Char(30), Prenom Char(30), Ville Char(30), "
                        "DateNaiss date, Societe Char(50), TypeContact Integer, Remarque blob(0), HT1 Float, "
                        "Client boolean, Adresse Char(80))");
        // Rows 2 and 3 share the date 1982-12-25, row 4 has a lower-case "dup" for case tests, row
        // 5 is the only one of TypeContact 3, and row 6 holds a quote.
        const QList<QVariantList> lignes{{1, "DUP", "Jean", "PARIS", "1970-05-12", "", 2},
            {2, "DUP", "Marie", "LYON", "1982-12-25", "", 2}, {3, "DUPONT", "Paul", "PARIS", "1982-12-25", "", 2},
            {4, "dup", "Luc", "PARIS", "1990-01-01", "", 2}, {5, "DUP", "Anne", "PARIS", "1975-03-03", "ACME", 3},
            {6, "O'HARA", "Kim", "PARIS", "1960-07-14", "", 2}, {7, "MARTIN", "Eve", "NANTES", "1999-09-09", "", 2}};
        for (const QVariantList& l : lignes)
            base().executer("INSERT INTO Contact (Identifiant, Nom, Prenom, Ville, DateNaiss, Societe, TypeContact) "
                            "VALUES (?, ?, ?, ?, ?, ?, ?)",
                l);
    }

    // Lists the Identifier of each model row in displayed order, so it reflects both the sort and
    // the filter.
    static QList<int> identifiants(T_FrmRecherchePI& liste)
    {
        QList<int> ids;
        for (int i = 0; i < liste.modele().rowCount(); ++i) ids.append(liste.modele().valeur(i, "Identifiant").toInt());
        return ids;
    }
    static QLineEdit* champ(T_FrmRecherchePI& liste, const QString& colonne)
    {
        return liste.findChild<QLineEdit*>("edRecherche" + colonne);
    }
};

} // namespace

// With Fatal reporting, QAbstractItemModelTester aborts the test on any model-contract violation
// during the steps below.
TEST_F(Listes, ModeleVerifie)
{
    ModeleListe modele;
    QAbstractItemModelTester testeur(&modele, QAbstractItemModelTester::FailureReportingMode::Fatal);
    modele.setColonnesGrille({{"Nom", "Nom", 0}, {"Ville", "Ville", 0}, {"Absente", "Absente", 0}});
    modele.charger(base(), "SELECT * FROM Contact ORDER BY Identifiant", {});
    EXPECT_EQ(modele.rowCount(), 7);
    EXPECT_EQ(modele.columnCount(), 3);
    EXPECT_EQ(modele.headerData(0, Qt::Horizontal).toString(), "Nom  ");
    EXPECT_EQ(modele.data(modele.index(1, 1)).toString(), "LYON");
    // A grid column missing from the query ("Absente") shows as empty text rather than failing.
    EXPECT_EQ(modele.data(modele.index(1, 2)).toString(), "");
    modele.setCochable(true);
    EXPECT_TRUE(modele.setData(modele.index(2, 0), Qt::Checked, Qt::CheckStateRole));
    EXPECT_TRUE(modele.setData(modele.index(0, 0), Qt::Checked, Qt::CheckStateRole));
    // The ticks were on ids 3 and 1. The reload excludes id 1, so only 3 stays ticked, and in
    // descending order 7, 6, 5, 4, 3, 2 it is now row 4.
    modele.charger(base(), "SELECT * FROM Contact WHERE Identifiant > ? ORDER BY Identifiant DESC", {1});
    // Ticks follow the records across reloads.
    EXPECT_EQ(modele.identifiantsCoches(), QList<int>{3});
    EXPECT_EQ(modele.data(modele.index(4, 0), Qt::CheckStateRole).toInt(), Qt::Checked);
    modele.vider();
    EXPECT_EQ(modele.rowCount(), 0);
}

TEST_F(Listes, TextesAffiches)
{
    int taille = 0;
    // typeDeclare also reports the declared length of a Char column: 50 here.
    EXPECT_EQ(typeDeclare("Char(50)", &taille), TypeColonne::Texte);
    EXPECT_EQ(taille, 50);
    EXPECT_EQ(typeDeclare(" date"), TypeColonne::Date);
    EXPECT_EQ(typeDeclare("blob(0)"), TypeColonne::TexteLong);
    EXPECT_EQ(typeDeclare("boolean"), TypeColonne::Booleen);
    EXPECT_EQ(typeDeclare("Float"), TypeColonne::Reel);
    EXPECT_EQ(typeDeclare("time"), TypeColonne::Heure);
    // Dates display as dd/mm/yyyy, reals with a comma and two decimals, true as "Oui", and null as
    // an empty text.
    EXPECT_EQ(ModeleListe::texteParDefaut("2024-12-25", TypeColonne::Date), "25/12/2024");
    EXPECT_EQ(ModeleListe::texteParDefaut(1234.5, TypeColonne::Reel), "1234,50");
    EXPECT_EQ(ModeleListe::texteParDefaut(1, TypeColonne::Booleen), "Oui");
    EXPECT_EQ(ModeleListe::texteParDefaut(QVariant(), TypeColonne::Entier), "");
}

TEST_F(Listes, AffichageTriEtEtatsDesBoutons)
{
    TFrmContactsEssai liste(contexte);
    liste.show();
    // The first sort, the fixed condition.
    // Texts in French order: "dup" with the other DUP, before DUPONT.
    EXPECT_EQ(liste.instruction().sql,
        "SELECT * FROM Contact WHERE (TypeContact = ?) ORDER BY Nom COLLATE FRANCAIS, Ville COLLATE FRANCAIS");
    // In French order, ignoring case: DUP LYON (2), DUP PARIS (1), dup PARIS (4), DUPONT (3),
    // MARTIN (7), O'HARA (6).
    EXPECT_EQ(identifiants(liste), (QList<int>{2, 1, 4, 3, 7, 6}));
    // "Nom, Ville" is the same column list as "Nom;Ville".
    EXPECT_EQ(liste.findChild<QComboBox*>("CbTri")->count(), 2);
    EXPECT_FALSE(liste.findChild<QPushButton*>("BtnOk")->isVisible());
    EXPECT_FALSE(liste.findChild<QPushButton*>("BtnImprimer")->isVisible());
    EXPECT_TRUE(liste.findChild<QPushButton*>("BtnExporter")->isVisible());
    EXPECT_FALSE(liste.findChild<QProgressBar*>("BarreProgression")->isVisible());
    EXPECT_FALSE(liste.findChild<QToolButton*>("BtnActualiser")->isVisible());
    EXPECT_TRUE(liste.findChild<QGroupBox*>("PanelRecherche")->isVisible());
    EXPECT_EQ(liste.grille()->model()->headerData(1, Qt::Horizontal).toString(), "Ville  ");
    EXPECT_EQ(liste.grille()->columnWidth(0), 150);

    liste.findChild<QComboBox*>("CbTri")->setCurrentIndex(1);
    // The Ville sort puts LYON (2), then NANTES (7), first.
    EXPECT_EQ(identifiants(liste).mid(0, 2), (QList<int>{2, 7}));
    // Entering a search box whose column is a sort choice selects that sort.
    liste.findChild<QComboBox*>("CbTri")->setCurrentIndex(0);
    QFocusEvent entree(QEvent::FocusIn);
    QCoreApplication::sendEvent(champ(liste, "Ville"), &entree);
    EXPECT_EQ(liste.findChild<QComboBox*>("CbTri")->currentIndex(), 1);
    liste.close();
}

TEST_F(Listes, FiltreDupParisSurLesSeulesLignesVoulues)
{
    TFrmContactsEssai liste(contexte);
    liste.show();
    champ(liste, "Nom")->setText("DUP ");
    champ(liste, "Ville")->setText("PARIS");
    liste.findChild<QPushButton*>("BtnFiltrer")->click();

    // The typed "DUP " is trimmed and lower-cased before being bound, and the match is exact.
    // DUPONT (3) is therefore not found, and 5 stays excluded by the fixed condition.
    EXPECT_EQ(liste.filtre().valeurs, (QVariantList{"dup", "paris"}));
    EXPECT_EQ(identifiants(liste), (QList<int>{1, 4})) << "letter case aside";

    // A value holding a quote is only a value.
    champ(liste, "Nom")->setText("O'HARA");
    liste.Filtrer();
    // The quote is passed as a bound value; only record 6 matches.
    EXPECT_EQ(identifiants(liste), QList<int>{6});

    // Dates are typed dd/mm/yyyy and compared with the stored day.
    champ(liste, "Nom")->clear();
    champ(liste, "Ville")->clear();
    champ(liste, "DateNaiss")->setText("25/12/1982");
    liste.Filtrer();
    EXPECT_EQ(identifiants(liste), (QList<int>{2, 3}));
    // An invalid date shows a message and leaves the previous result in place.
    champ(liste, "DateNaiss")->setText("31/02/1982");
    liste.Filtrer();
    EXPECT_EQ(env.dialogues.textes(), QStringList{u"« 31/02/1982 » n'est pas une date valide."_qs});
    EXPECT_EQ(identifiants(liste), (QList<int>{2, 3}));

    champ(liste, "DateNaiss")->clear();
    liste.Filtrer();
    // With every box empty the filter is empty and all six rows come back.
    EXPECT_TRUE(liste.filtre().estVide());
    EXPECT_EQ(identifiants(liste).size(), 6);
    liste.close();
}

TEST_F(Listes, FiltrerIgnoreLaCasseAccentsComprisSansRapprocherLesLettresDifferentes)
{
    // Adds rows 10 to 14, all of TypeContact 2, with accented capitals, a quote, and % in a name.
    for (const QVariantList& l : QList<QVariantList>{{10, "Martin", "ROUEN"}, {11, "O'Brien", "Été"},
             {12, "Ete", "Ete"}, {13, "ÉTÉ", "Œuvre"}, {14, "Dupont%", "Ça"}})
        base().executer("INSERT INTO Contact (Identifiant, Nom, Ville, TypeContact) VALUES (?, ?, ?, 2)", l);
    TFrmContactsEssai liste(contexte);
    liste.show();
    struct Cas {
        const char* colonne;
        QString tape;
        QList<int> trouves;
    };
    // Case is ignored for accented letters too, but É and E stay different: "ÉTÉ" finds Été (11)
    // and not Ete (12). Underscore and percent match only themselves, so "DUPONT_" and "%" find
    // nothing.
    for (const Cas& cas : {Cas{"Nom", "MARTIN", {7, 10}}, Cas{"Nom", "O'BRIEN", {11}}, Cas{"Ville", "ÉTÉ", {11}},
             Cas{"Nom", "été", {13}}, Cas{"Ville", "ŒUVRE", {13}}, Cas{"Ville", "ça", {14}}, Cas{"Nom", "ETE", {12}},
             Cas{"Nom", "DUPONT_", {}}, Cas{"Nom", "%", {}}}) {
        champ(liste, "Nom")->clear();
        champ(liste, "Ville")->clear();
        champ(liste, cas.colonne)->setText(cas.tape);
        liste.Filtrer();
        QList<int> trouves = identifiants(liste);
        // Sorted because the list's own sort order is irrelevant here; only the set of matches is
        // checked.
        std::sort(trouves.begin(), trouves.end());
        EXPECT_EQ(trouves, cas.trouves) << cas.colonne << " " << cas.tape.toStdString();
        // The typed text stays a bound value.
        EXPECT_FALSE(liste.filtre().sql.contains(cas.tape)) << liste.filtre().sql.toStdString();
    }
    EXPECT_TRUE(env.dialogues.textes().isEmpty());
    liste.close();
}

TEST_F(Listes, RechercheDirecteEtBoutonRechercher)
{
    TFrmContactsEssai liste(contexte);
    liste.show();
    QTest::keyClicks(champ(liste, "Nom"), "dupo");
    // The Nom box upper-cases what is typed. Unlike the filter, direct search matches by prefix,
    // so "DUPO" lands on DUPONT (3).
    EXPECT_EQ(champ(liste, "Nom")->text(), "DUPO");
    EXPECT_EQ(liste.valeurCourante("Identifiant").toInt(), 3);
    EXPECT_EQ(liste.disponibles.last(), true);
    QTest::keyClicks(champ(liste, "Nom"), "X");
    // A failed direct search reports not found but leaves the current record where it was.
    EXPECT_EQ(liste.disponibles.last(), false);
    EXPECT_EQ(liste.valeurCourante("Identifiant").toInt(), 3);

    champ(liste, "Nom")->clear();
    champ(liste, "Ville")->setText("LY");
    liste.findChild<QPushButton*>("BtnRechercher")->click();
    EXPECT_EQ(liste.valeurCourante("Identifiant").toInt(), 2);
    EXPECT_TRUE(env.dialogues.textes().isEmpty());

    liste.allerLigne(3);
    champ(liste, "Ville")->setText("BREST");
    // A failed search from the button shows a message, moves to row 0, and reports not found.
    liste.Rechercher();
    EXPECT_EQ(env.dialogues.textes(), QStringList{u"Enregistrement non trouvé."_qs});
    EXPECT_EQ(liste.ligneCourante(), 0);
    EXPECT_EQ(liste.disponibles.last(), false);
    liste.close();
}

TEST_F(Listes, ModeSelectionRenvoieLaValeurDemandee)
{
    {
        TFrmContactsEssai liste(contexte);
        liste.EntrerModeSelection("Identifiant", true);
        liste.show();
        EXPECT_TRUE(liste.findChild<QPushButton*>("BtnOk")->isVisible());
        for (const char* nom : {"BtnAjouter", "BtnSupprimer", "BtnImprimer", "BtnExporter"})
            EXPECT_FALSE(liste.findChild<QPushButton*>(nom)->isVisible()) << nom;
        // Row 5 of the sorted list is O'HARA, id 6, returned both as an integer and as text.
        liste.allerLigne(5); // O'HARA
        liste.findChild<QPushButton*>("BtnOk")->click();
        EXPECT_EQ(liste.result(), QDialog::Accepted);
        EXPECT_EQ(liste.resultatEntier(), 6);
        EXPECT_EQ(liste.resultatTexte(), "6");
    }
    {
        TFrmContactsEssai liste(contexte);
        liste.EntrerModeSelection("Nom;Ville");
        liste.show();
        liste.allerLigne(0);
        emit liste.grille()->doubleClicked(liste.grille()->model()->index(0, 0));
        EXPECT_EQ(liste.result(), QDialog::Accepted);
        // A list of fields joined by ';' returns their values joined the same way. Row 0 is DUP
        // LYON, and a double-click accepts as OK does.
        EXPECT_EQ(liste.resultatTexte(), "DUP;LYON");
    }
    {
        TFrmContactsEssai liste(contexte);
        liste.EntrerModeMultiSelection();
        liste.show();
        auto* modele = liste.grille()->model();
        modele->setData(modele->index(5, 0), Qt::Checked, Qt::CheckStateRole);
        modele->setData(modele->index(0, 0), Qt::Checked, Qt::CheckStateRole);
        liste.findChild<QPushButton*>("BtnOk")->click();
        // Ticks rows 5 and 0; the ticked identifiers come back as 2 and 6.
        EXPECT_EQ(liste.identifiantsSelectionnes(), (QList<int>{2, 6}));
    }
    TFrmContactsEssai liste(contexte);
    liste.EntrerModeSelection("Identifiant", true);
    liste.show();
    liste.findChild<QPushButton*>("BtnQuitter")->click();
    EXPECT_EQ(liste.result(), QDialog::Rejected);
    // Quitting rejects the dialog, and resultatEntier is -1.
    EXPECT_EQ(liste.resultatEntier(), -1);
}

TEST_F(Listes, EchapFermeLaListe)
{
    TFrmContactsEssai liste(contexte);
    liste.show();
    QTest::keyClick(&liste, Qt::Key_Escape);
    EXPECT_FALSE(liste.isVisible());
    EXPECT_EQ(liste.result(), QDialog::Rejected);
}

TEST_F(Listes, ListeDesColonnes)
{
    TFrmContactsEssai liste(contexte);
    liste.show();
    liste.construireListeColonnes();
    QStringList noms;
    for (const TColonneGrille& c : liste.colonnes()) noms.append(c.NomChamp);
    // Long texts, kinds and VAT columns are never offered.
    EXPECT_EQ(
        noms, (QStringList{"Identifiant", "Nom", "Prenom", "Ville", "DateNaiss", "Societe", "Client", "Adresse"}));
    const auto entree = [&liste](const QString& nom) {
        for (const TColonneGrille& c : liste.colonnes())
            if (c.NomChamp == nom) return c;
        return TColonneGrille{};
    };
    EXPECT_EQ(entree("Nom"), (TColonneGrille{0, "Nom", "Nom", true, 150}));
    EXPECT_EQ(entree("DateNaiss").NumOrdre, 2);
    EXPECT_EQ(entree("DateNaiss").Titre, "Naissance");
    // Columns not shown get NumOrdre 3, the number of shown columns, plus their position in the
    // table: Identifiant 0 gives 3, Societe 5 gives 8.
    EXPECT_EQ(entree("Identifiant"), (TColonneGrille{3 + 0, "Identifiant", "Identifiant", false, 80}));
    EXPECT_EQ(entree("Societe"), (TColonneGrille{3 + 5, "Societe", "Organisme", false, 130}));
    EXPECT_EQ(entree("Client").Larg, 50);
    EXPECT_EQ(entree("Prenom").Larg, 80);
    EXPECT_EQ(entree("Adresse").Larg, 130);

    liste.setColonnesTvaOffertes(true);
    // The exclusion matches Adresse despite the different letter case.
    liste.ajouterExclusion("ADRESSE");
    liste.construireListeColonnes();
    noms.clear();
    for (const TColonneGrille& c : liste.colonnes()) noms.append(c.NomChamp);
    EXPECT_TRUE(noms.contains("HT1"));
    EXPECT_FALSE(noms.contains("Adresse"));
    liste.close();
}

TEST_F(Listes, ColonnesChoisiesRetrouveesALaReouverture)
{
    {
        TFrmContactsEssai liste(contexte);
        liste.show();
        liste.construireListeColonnes();
        QList<TColonneGrille> colonnes = liste.colonnes();
        for (TColonneGrille& c : colonnes) {
            if (c.NomChamp == "Ville") c.AffGrille = false;
            if (c.NomChamp == "Prenom") {
                c.AffGrille = true;
                // NumOrdre -1 puts Prenom ahead of Nom (0) after the stable sort, so the grid
                // becomes Prenom, Nom, Naissance.
                c.NumOrdre = -1;
            }
        }
        std::stable_sort(
            colonnes.begin(), colonnes.end(), [](const auto& a, const auto& b) { return a.NumOrdre < b.NumOrdre; });
        liste.appliquerColonnes(colonnes);
        EXPECT_EQ(liste.grille()->model()->columnCount(), 3);
        liste.grille()->setColumnWidth(0, 111);
        liste.close();
    }
    EXPECT_EQ(compter("SELECT COUNT(*) FROM ColGrille WHERE Fenetre = 'TFrmContactsEssai' AND AffGrille = 1"), 3);
    TFrmContactsEssai liste(contexte);
    liste.show();
    const auto* modele = liste.grille()->model();
    ASSERT_EQ(modele->columnCount(), 3);
    EXPECT_EQ(modele->headerData(0, Qt::Horizontal).toString(), "Prenom  ");
    EXPECT_EQ(modele->headerData(1, Qt::Horizontal).toString(), "Nom  ");
    EXPECT_EQ(modele->headerData(2, Qt::Horizontal).toString(), "Naissance  ");
    EXPECT_EQ(liste.grille()->columnWidth(0), 111);
    // The width set by hand (111) is restored, and Nom keeps its declared 150.
    EXPECT_EQ(liste.grille()->columnWidth(1), 150);
    liste.close();
}

TEST_F(Listes, LeBoutonDesColonnesReconstruitLaGrille)
{
    TFrmContactsEssai liste(contexte);
    liste.show();
    bool vu = false;
    // The column chooser is modal, so this zero-delay timer runs inside its event loop. It ticks
    // only Nom and Prenom and then presses OK.
    QTimer::singleShot(0, [&vu] {
        auto* choix = qobject_cast<TFrmSelChamps*>(QApplication::activeModalWidget());
        if (!choix) return;
        vu = true;
        for (QCheckBox* c : choix->casesColonnes())
            c->setChecked(c->objectName() == "ChkPrenom" || c->objectName() == "ChkNom");
        choix->btnOK()->click();
    });
    liste.findChild<QToolButton*>("BtnSelChamps")->click();
    ASSERT_TRUE(vu);
    const auto* modele = liste.grille()->model();
    ASSERT_EQ(modele->columnCount(), 2);
    // Columns follow the table's order, Nom then Prenom, not the order they were ticked. Row 0 is
    // id 2, Marie.
    EXPECT_EQ(modele->headerData(0, Qt::Horizontal).toString(), "Nom  ");
    EXPECT_EQ(modele->headerData(1, Qt::Horizontal).toString(), "Prenom  ");
    EXPECT_EQ(modele->data(modele->index(0, 1)).toString(), "Marie");
    liste.close();
}

TEST_F(Listes, RelueQuandElleRedevientActive)
{
    QMdiArea zone;
    zone.resize(1000, 700);
    zone.show();
    contexte.zoneEcrans = &zone;
    auto* liste = new TFrmContactsEssai(contexte);
    QMdiSubWindow* sousListe = liste->afficherEnfant();
    auto* autre = new TFrmContactsEssai(contexte);
    // The second list gets its own window key "Autre".
    autre->setCleFenetre("Autre");
    QMdiSubWindow* sousAutre = autre->afficherEnfant();
    zone.setActiveSubWindow(sousAutre);
    base().executer("INSERT INTO Contact (Identifiant, Nom, Ville, TypeContact) VALUES (8, 'ABEL', 'PAU', 2)");
    EXPECT_EQ(liste->modele().rowCount(), 6);
    zone.setActiveSubWindow(sousListe);
    // The row added while the other list was active appears only when this list becomes active
    // again: 6 rows, then 7.
    EXPECT_EQ(liste->modele().rowCount(), 7);
    zone.closeAllSubWindows();
}

TEST_F(Listes, ImpressionDeLaListe)
{
    {
        TFrmContactsEssai liste(contexte);
        liste.show();
        liste.ImprimerListe();
        // Without an edition, printing shows only this message.
        EXPECT_EQ(env.dialogues.textes(),
            QStringList{u"Impossible d'imprimer, car aucune édition n'a été définie pour cette fenêtre."_qs});
        liste.close();
    }
    auto edition = std::make_shared<EditionEssai>();
    TFrmContactsEssai liste(contexte);
    liste.setEdition(edition, "LblTitre", u"Liste des hôtes"_qs);
    liste.show();
    auto* imprimer = liste.findChild<QPushButton*>("BtnImprimer");
    EXPECT_TRUE(imprimer->isVisible());
    imprimer->click();
    // The print button gives the edition its title under the label name, then previews once.
    EXPECT_EQ(edition->textes, QStringList{u"LblTitre=Liste des hôtes"_qs});
    EXPECT_EQ(edition->apercus, 1);

    // The ready-made list printout lays out the grid's columns.
    EditionListe simple(liste.modele());
    simple.definirTexte("Titre", u"Liste des hôtes"_qs);
    const auto document = simple.document();
    const QString texte = document->toPlainText();
    EXPECT_TRUE(texte.contains(u"Liste des hôtes"_qs));
    EXPECT_TRUE(texte.contains("Naissance"));
    EXPECT_TRUE(texte.contains("25/12/1982"));
    EXPECT_TRUE(texte.contains("O'HARA"));
    // The report holds only the grid's columns, so the first name Jean, which is not shown, is
    // absent.
    EXPECT_FALSE(texte.contains("Jean"));

    // Laid out by the report layer: the grid's texts, numbered pages; its preview prints on
    // the printer it is given.
    const QStringList page = renduListe(simple.liste())->textes(0);
    for (const QString& attendu :
        {u"Liste des hôtes"_qs, u"Naissance"_qs, u"25/12/1982"_qs, u"O'HARA"_qs, u"Page 1 sur 1"_qs})
        EXPECT_TRUE(page.contains(attendu)) << attendu.toStdString();
    ImprimanteEnregistreuse imprimante;
    auto reelle = std::make_shared<EditionListe>(liste.modele());
    reelle->definirImprimante(&imprimante);
    liste.setEdition(reelle, EditionListe::libelleTitre(), u"Liste des hôtes"_qs);
    QString pageAffichee;
    // Handles the preview when it opens modally: it reads the page text, prints to the recording
    // printer, and closes the preview.
    quandModal<ApercuEtat>([&](ApercuEtat* apercu) {
        pageAffichee = apercu->textePage();
        apercu->imprimer();
        apercu->accept();
    });
    liste.findChild<QPushButton*>("BtnImprimer")->click();
    EXPECT_EQ(pageAffichee, u"Page 1 sur 1"_qs);
    EXPECT_EQ(imprimante.travaux, QStringList{u"Liste des hôtes"_qs});
    // One print job, named after the title, with a single page.
    EXPECT_EQ(imprimante.pages.size(), 1u);
    liste.close();
}

TEST_F(Listes, BoutonActualiserSurUneInstallationReseau)
{
    ASSERT_TRUE(installationReseau(env));

    TFrmContactsEssai liste(contexte);
    liste.show();
    auto* actualiser = liste.findChild<QToolButton*>("BtnActualiser");
    EXPECT_TRUE(actualiser->isVisible());
    liste.allerLigne(3); // DUPONT
    base().executer("INSERT INTO Contact (Identifiant, Nom, Ville, TypeContact) VALUES (8, 'ABEL', 'PAU', 2)");
    actualiser->click();
    // The reload picks up ABEL (8) first in the Nom sort, while the current record stays DUPONT
    // (3) rather than the same row index.
    EXPECT_EQ(identifiants(liste).first(), 8);
    EXPECT_EQ(liste.valeurCourante("Identifiant").toInt(), 3);
    liste.close();
}

#include "test_liste.moc"
