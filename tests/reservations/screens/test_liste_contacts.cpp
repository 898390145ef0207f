/*
 * Drives the contact list screen TFrmClients against a test database seeded with six contacts. For
 * each contact type it checks the title, window key, rows, column titles, search fields and sorts,
 * then the delete, add, double-click edit and selection flows. Each test builds a list for one
 * type, shows it, acts through named child widgets or the scripted dialogues of env.dialogues, and
 * reads results back from the list's model or from the database with valeur and lignes. Dialogue
 * answers must be queued before the click that raises them, and vider empties the record between
 * cases.
 */
#include "EcransContacts.h"

#include "reservations/Contacts.h"
#include "reservations/screens/TFrmClient.h"
#include "reservations/screens/TFrmClients.h"
#include "ui/Navigateur.h"
#include "ui/TfrmContact.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace velorin;
using namespace velorin::test;

namespace {

// Fixture whose constructor adds contacts of types 0, 2, 3 and 4. The tests then expect type 2 to
// list DUPONT and MARTIN, type 3 to list OFFICE, and type 4 to list ABEL and BOULANGER. The type 0
// row GITE appears in none of the three lists opened.
class ListeContacts : public EcransContacts {
protected:
    ListeContacts()
    {
        // Only row 1 carries an RCS value; the first test checks that this column is never
        // offered.
        sql("INSERT INTO Contact (Identifiant, TypeContact, Nom, Prenom, Societe, Ville, RCS) VALUES "
            "(1, 0, 'GITE', '', 'Le Gîte', 'AVIGNON', '123'), "
            "(2, 2, 'MARTIN', 'Eve', '', 'NANTES', ''), (3, 2, 'DUPONT', 'Jean', '', 'PARIS', ''), "
            "(4, 3, 'OFFICE', 'Anne', 'Office de tourisme', 'ARLES', ''), "
            "(5, 4, 'BOULANGER', 'Paul', 'Boulangerie', 'ORANGE', ''), (6, 4, 'ABEL', '', 'Vins Abel', 'GORDES', '')");
    }

    // Reads one named field of every model row in display order, so comparing it checks both which
    // contacts are listed and their sort order.
    static QStringList colonne(TFrmClients& liste, const QString& nom)
    {
        QStringList valeurs;
        for (int ligne = 0; ligne < liste.modele().rowCount(); ++ligne)
            valeurs.append(liste.modele().valeur(ligne, nom).toString());
        return valeurs;
    }
    // Collects the grid's horizontal header texts, trimmed, as the view shows them rather than the
    // model's field names.
    static QStringList titres(TFrmClients& liste)
    {
        QStringList resultat;
        const auto* modele = liste.grille()->model();
        for (int i = 0; i < modele->columnCount(); ++i)
            resultat.append(modele->headerData(i, Qt::Horizontal).toString().trimmed());
        return resultat;
    }
    // Moves to the first row whose Nom equals nom. ASSERT_TRUE only returns from this helper, so
    // after a failure the caller goes on with the current row unchanged.
    void choisirLigne(TFrmClients& liste, const QString& nom)
    {
        const QStringList noms = colonne(liste, "Nom");
        ASSERT_TRUE(noms.contains(nom));
        liste.allerLigne(int(noms.indexOf(nom)));
    }
};

} // namespace

// Three cases. Type 2 (hosts) shows the plain columns and a print button. Types 3 and 4 put an
// Organisme column first and hide printing.
TEST_F(ListeContacts, ChaqueListeMontreSesContactsSousSonTitreEtSaCle)
{
    struct Cas {
        int type;
        QString titre;
        QString cle;
        QStringList noms;
        QStringList colonnes;
        bool impression;
    };
    const QStringList colonnesHotes{"Nom", "Prénom", "Code postal", "Ville", "Tél.", "Pays"};
    const QList<Cas> cas{
        {2, "Liste des hôtes", "TFrmClientsClients", {"DUPONT", "MARTIN"}, colonnesHotes, true},
        {3, "Liste des organismes extérieurs", "TFrmClientsExt", {"OFFICE"}, QStringList{"Organisme"} + colonnesHotes,
            false},
        {4, "Liste des fournisseurs", "TFrmClientsFour", {"ABEL", "BOULANGER"},
            QStringList{"Organisme"} + colonnesHotes, false},
    };
    for (const Cas& c : cas) {
        TFrmClients liste(contexte, c.type);
        liste.show();
        EXPECT_EQ(liste.windowTitle(), c.titre);
        EXPECT_EQ(liste.cleFenetre(), c.cle);
        EXPECT_EQ(colonne(liste, "Nom"), c.noms) << c.type;
        EXPECT_EQ(titres(liste), c.colonnes) << c.type;
        EXPECT_EQ(liste.findChild<QPushButton*>("BtnImprimer")->isVisible(), c.impression) << c.type;

        // Company identifiers and the kind are never offered; Societe is "Organisme".
        liste.construireListeColonnes();
        // Field names are lowered so the exclusion checks below ignore letter case.
        QStringList offertes;
        for (const TColonneGrille& col : liste.colonnes()) offertes.append(col.NomChamp.toLower());
        for (const char* exclue : {"rcs", "siret", "numtva", "ape", "site", "typecontact", "notes"})
            EXPECT_FALSE(offertes.contains(exclue)) << exclue;
        EXPECT_TRUE(offertes.contains("societe"));
        for (const TColonneGrille& col : liste.colonnes()) {
            if (col.NomChamp.compare("Societe", Qt::CaseInsensitive) == 0) {
                EXPECT_EQ(col.Titre, "Organisme");
            }
        }
        liste.close();
    }
    // Each kind keeps its own layout.
    EXPECT_EQ(valeur("SELECT COUNT(DISTINCT Fenetre) FROM TaillePos WHERE Fenetre LIKE 'TFrmClients%'"), 3);
}

// The host list offers four search fields (Nom, CodPost, Ville, Pays), a postal code limited to 5
// characters, four sort choices and a Ville filter.
TEST_F(ListeContacts, RechercheFiltreEtTris)
{
    TFrmClients liste(contexte, TypeContact::Hote);
    liste.show();
    QStringList champs;
    for (const ChampRecherche& champ : liste.champsRecherche()) champs.append(champ.colonne);
    EXPECT_EQ(champs, (QStringList{"Nom", "CodPost", "Ville", "Pays"}));
    auto* codePostal = qobject_cast<QLineEdit*>(liste.champsRecherche().at(1).controle.data());
    ASSERT_NE(codePostal, nullptr);
    EXPECT_EQ(codePostal->maxLength(), 5);

    auto* tri = liste.findChild<QComboBox*>("CbTri");
    ASSERT_NE(tri, nullptr);
    QStringList tris;
    for (int i = 0; i < tri->count(); ++i) tris.append(tri->itemText(i));
    EXPECT_EQ(tris, (QStringList{"Nom", "Ville", "Code Postal", "Pays"}));
    tri->setCurrentIndex(1);
    // Sort index 1 is Ville, so NANTES (MARTIN) comes before PARIS (DUPONT).
    EXPECT_EQ(colonne(liste, "Ville"), (QStringList{"NANTES", "PARIS"}));

    auto* ville = qobject_cast<QLineEdit*>(liste.champsRecherche().at(2).controle.data());
    // Typed in lower case against the stored PARIS, so keeping DUPONT shows the filter ignores
    // letter case.
    QTest::keyClicks(ville, "paris");
    liste.findChild<QPushButton*>("BtnFiltrer")->click();
    EXPECT_EQ(colonne(liste, "Nom"), QStringList{"DUPONT"});
    liste.close();
}

// Deletion is refused with a message listing the blocking records, and no confirmation question
// comes first. DUPONT (id 3) has two stays; BOULANGER (id 5) is the IdRef of one DepRec row.
TEST_F(ListeContacts, SuppressionRefuseeAvecSesRaisons)
{
    // The expected message gives these stays as 01/07 to 04/07 and 20/07 to 21/07, one day past
    // the date passed as the end.
    sejour(3, juillet(1), juillet(3));
    sejour(3, juillet(20), juillet(20));
    // Amount 42.5 appears as 42,5 in the message.
    sql("INSERT INTO DepRec (Identifiant, TypeEcr, DateEcr, Montant, IdRef) VALUES (1, 0, '2026-06-15', 42.5, 5)");
    struct Cas {
        int type;
        QString nom;
        QString message;
    };
    const QList<Cas> cas{
        {2, "DUPONT",
            "Vous ne pouvez pas supprimer cet hôte, car il a effectué les réservations suivantes : \n"
            "  - du 01/07/2026 au 04/07/2026\n  - du 20/07/2026 au 21/07/2026"},
        {4, "BOULANGER",
            "Vous ne pouvez pas supprimer ce fournisseur, car vous avez saisi des dépensesdont il est le "
            "destinataire :\n  - le 15/06/2026 pour 42,5"},
    };
    for (const Cas& c : cas) {
        env.dialogues.vider();
        TFrmClients liste(contexte, c.type);
        liste.show();
        choisirLigne(liste, c.nom);
        liste.findChild<QPushButton*>("BtnSupprimer")->click();
        EXPECT_EQ(env.dialogues.textes(), QStringList{c.message});
        EXPECT_TRUE(env.dialogues.questions().isEmpty()) << "no confirmation is asked";
        EXPECT_TRUE(colonne(liste, "Nom").contains(c.nom));
        liste.close();
    }
    // All six contacts remain after both refusals.
    EXPECT_EQ(valeur("SELECT COUNT(*) FROM Contact"), 6);
}

// Each type words its confirmation with its own article and noun. A first No leaves the contact. A
// second click answered Yes removes it from the list and the table and shows no information
// message.
TEST_F(ListeContacts, SuppressionConfirmeeParGenre)
{
    struct Cas {
        int type;
        QString nom;
        QString question;
    };
    const QList<Cas> cas{
        {2, "MARTIN", "Confirmez-vous la suppression de cet hôte ?"},
        {3, "OFFICE", "Confirmez-vous la suppression de cet organisme extérieur ?"},
        {4, "ABEL", "Confirmez-vous la suppression de ce fournisseur ?"},
    };
    for (const Cas& c : cas) {
        TFrmClients liste(contexte, c.type);
        liste.show();
        choisirLigne(liste, c.nom);
        // Cleared after choisirLigne and before the click, so questions() holds only this click's
        // question.
        env.dialogues.vider();
        env.dialogues.reponses.enqueue(false);
        liste.findChild<QPushButton*>("BtnSupprimer")->click();
        EXPECT_EQ(env.dialogues.questions(), QStringList{c.question});
        EXPECT_TRUE(colonne(liste, "Nom").contains(c.nom)) << "No keeps the contact";

        // The record is not cleared again, so only the deletion effects are checked after this
        // second click.
        env.dialogues.reponses.enqueue(true);
        liste.findChild<QPushButton*>("BtnSupprimer")->click();
        EXPECT_FALSE(colonne(liste, "Nom").contains(c.nom));
        EXPECT_EQ(valeur("SELECT COUNT(*) FROM Contact WHERE Nom = ?", {c.nom}), 0);
        EXPECT_TRUE(env.dialogues.textes().isEmpty());
        liste.close();
    }
}

// Adding from the type 3 list opens a modal TFrmClient on a new contact. surModal scripts that
// form, and *vu is checked after the click to make sure the form was reached.
TEST_F(ListeContacts, AjouterOuvreLaFicheEtMontreLeNouveauContact)
{
    TFrmClients liste(contexte, TypeContact::OrganismeExterieur);
    liste.show();
    auto vu = surModal<TFrmClient>([](TFrmClient& fiche) {
        EXPECT_EQ(fiche.windowTitle(), "Organisme extérieur");
        EXPECT_TRUE(fiche.contact().nouveau);
        QTest::keyClicks(fiche.frmContact()->edNom(), "GITES DE FRANCE");
        fiche.findChild<QLineEdit*>("edSociete")->setText("Gîtes de France");
        fiche.btnOK()->click();
    });
    liste.findChild<QPushButton*>("BtnAjouter")->click();
    ASSERT_TRUE(*vu);
    // The stored row takes type 3 from the list it was added from and gets Langue FR without the
    // form setting it.
    EXPECT_EQ(lignes("SELECT TypeContact, Nom, Societe, Langue FROM Contact WHERE Nom = 'GITES DE FRANCE'"),
        (QList<QVariantList>{{3, "GITES DE FRANCE", "Gîtes de France", "FR"}}));
    // The list is read again in name order, GITES DE FRANCE before OFFICE, and its current row
    // follows the new contact.
    EXPECT_EQ(colonne(liste, "Nom"), (QStringList{"GITES DE FRANCE", "OFFICE"}));
    EXPECT_EQ(liste.valeurCourante("Nom"), "GITES DE FRANCE") << "the list stands on the new contact";

    // Cancelled: nothing is stored.
    vu = surModal<TFrmClient>([](TFrmClient& fiche) {
        QTest::keyClicks(fiche.frmContact()->edNom(), "ABANDON");
        fiche.btnAnnuler()->click();
    });
    liste.findChild<QPushButton*>("BtnAjouter")->click();
    ASSERT_TRUE(*vu);
    EXPECT_EQ(valeur("SELECT COUNT(*) FROM Contact WHERE Nom = 'ABANDON'"), 0);
    // Still the two rows left by the first add: the cancelled form stored nothing.
    EXPECT_EQ(colonne(liste, "Nom").size(), 2);
    liste.close();
}

// Two triggers abort every insert and update on Compteurs. The click then reports the creation
// error first and Opération annulée second.
TEST_F(ListeContacts, UneCreationImpossibleEstAnnulee)
{
    // The identifier cannot be drawn.
    sql("CREATE TRIGGER PlusDePlaceI BEFORE INSERT ON Compteurs BEGIN SELECT RAISE(ABORT, 'disque plein'); END");
    sql("CREATE TRIGGER PlusDePlaceU BEFORE UPDATE ON Compteurs BEGIN SELECT RAISE(ABORT, 'disque plein'); END");
    TFrmClients liste(contexte, TypeContact::Hote);
    liste.show();
    env.dialogues.vider();
    liste.findChild<QPushButton*>("BtnAjouter")->click();
    ASSERT_EQ(env.dialogues.textes().size(), 2);
    EXPECT_TRUE(env.dialogues.textes().at(0).startsWith("Erreur lors de la création d'un nouveau contact : "));
    EXPECT_EQ(env.dialogues.textes().at(1), "Opération annulée");
    liste.close();
}

// A double click opens the form on the current row with a navigator. Moving to the next contact
// writes DUPONT's (id 3) LYON edit even though the form is then cancelled. The list ends on
// MARTIN, the next row in name order.
TEST_F(ListeContacts, DoubleClicOuvreLaFicheEtLeNavigateurEnregistreEnPassant)
{
    TFrmClients liste(contexte, TypeContact::Hote);
    liste.show();
    choisirLigne(liste, "DUPONT");
    auto vu = surModal<TFrmClient>([](TFrmClient& fiche) {
        EXPECT_EQ(fiche.frmContact()->edNom()->text(), "DUPONT");
        EXPECT_TRUE(fiche.navigateur()->isVisible());
        fiche.frmContact()->edVille()->setText("LYON");
        emit fiche.navigateur()->suivant();
        EXPECT_EQ(fiche.frmContact()->edNom()->text(), "MARTIN");
        fiche.btnAnnuler()->click();
    });
    // Double-clicks column 0 of the current row, which choisirLigne set to DUPONT.
    doubleClic(liste.grille(), liste.grille()->model()->index(liste.ligneCourante(), 0));
    ASSERT_TRUE(*vu);
    EXPECT_EQ(valeur("SELECT Ville FROM Contact WHERE Identifiant = 3"), "LYON") << "written when moving on";
    EXPECT_EQ(liste.valeurCourante("Nom"), "MARTIN") << "the list follows the navigator";
    liste.close();
}

// ChoisirContact shows the list as a modal chooser, with the add, delete and print buttons hidden
// and BtnOk shown. OK returns the chosen row's identifier, 2 for MARTIN; BtnQuitter returns -1.
TEST_F(ListeContacts, ModeSelectionRendLIdentifiantChoisi)
{
    auto vu = surModal<TFrmClients>([this](TFrmClients& choix) {
        EXPECT_FALSE(choix.findChild<QPushButton*>("BtnAjouter")->isVisible());
        EXPECT_FALSE(choix.findChild<QPushButton*>("BtnSupprimer")->isVisible());
        EXPECT_FALSE(choix.findChild<QPushButton*>("BtnImprimer")->isVisible());
        EXPECT_TRUE(choix.findChild<QPushButton*>("BtnOk")->isVisible());
        choisirLigne(choix, "MARTIN");
        choix.findChild<QPushButton*>("BtnOk")->click();
    });
    EXPECT_EQ(TFrmClients::ChoisirContact(contexte, TypeContact::Hote, nullptr), 2);
    EXPECT_TRUE(*vu);

    vu = surModal<TFrmClients>([](TFrmClients& choix) { choix.findChild<QPushButton*>("BtnQuitter")->click(); });
    EXPECT_EQ(TFrmClients::ChoisirContact(contexte, TypeContact::Fournisseur, nullptr), -1);
    EXPECT_TRUE(*vu);
}

// Same sentence for each type; only the plural noun changes.
TEST_F(ListeContacts, MessageDUneAutreListeOuverte)
{
    EXPECT_EQ(TFrmClients::messageAutreGenre(TypeContact::Hote),
        "Vous devez tout d'abord refermer la saisie des hôtes avant de passer à cette saisie.");
    EXPECT_EQ(TFrmClients::messageAutreGenre(TypeContact::OrganismeExterieur),
        "Vous devez tout d'abord refermer la saisie des organismes extérieurs avant de passer à cette saisie.");
    EXPECT_EQ(TFrmClients::messageAutreGenre(TypeContact::Fournisseur),
        "Vous devez tout d'abord refermer la saisie des fournisseurs avant de passer à cette saisie.");
}

// Names as a French reader looks them up: letter case, accents and particles do not put a
// name after the whole alphabet ("van den Berg" before "Willems", "Céline" before "Chloé").
TEST_F(ListeContacts, LesNomsSuiventLOrdreDuDictionnaire)
{
    // Drops the fixture's hosts so only the nine names below, ids 10 to 18, are listed.
    sql("DELETE FROM Contact WHERE TypeContact = 2");
    int id = 10;
    for (const char* nom :
        {"Willems", "van den Berg", "Chloé", "Céline", "Éluard", "DUBOIS", "d'Alembert", "Zoé", "eric"})
        sql("INSERT INTO Contact (Identifiant, TypeContact, Nom, Prenom) VALUES (?, 2, ?, '')",
            {id++, QString::fromUtf8(nom)});
    TFrmClients liste(contexte, TypeContact::Hote);
    liste.show();
    // Case and accents are ignored: Céline comes before Chloé because é ranks with e. d'Alembert
    // and DUBOIS fall between C and É, eric comes after Éluard, and van den Berg sorts under V.
    const QStringList attendus{
        "Céline", "Chloé", "d'Alembert", "DUBOIS", "Éluard", "eric", "van den Berg", "Willems", "Zoé"};
    EXPECT_EQ(colonne(liste, "Nom"), attendus);
    // The same order on the other sorts' ties, and back on "Nom".
    auto* tri = liste.findChild<QComboBox*>("CbTri");
    tri->setCurrentIndex(1);
    tri->setCurrentIndex(0);
    EXPECT_EQ(colonne(liste, "Nom"), attendus);
    liste.close();
}
