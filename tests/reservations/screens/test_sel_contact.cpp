/*
 * Drives the guest selection frame TfrmSelContact through its named child widgets, the way a user
 * would. The fixture stores four type 2 guests, one type 3 contact that must never be listed, and
 * stays for two of the guests. Each test builds a fresh frame over that data, then changes combo
 * boxes, check boxes, date fields or buttons and reads the resulting rows. Every read goes through
 * noms, which also checks that the grid model shows exactly the frame's record list, so filtering
 * and display cannot drift apart.
 */
#include "EcransContacts.h"

#include "reservations/Contacts.h"
#include "support/SaisieClavier.h"
#include "ui/ChampDate.h"
#include "ui/TfrmSelContact.h"

#include <QComboBox>
#include <QDateEdit>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QVBoxLayout>

using namespace velorin;
using namespace velorin::test;

namespace {

class SelectionHotes : public EcransContacts {
protected:
    // MARTIN is created with neither mail nor address, and ABEL with an empty street line; the
    // mail and complete-address tests rely on both. DUPONT's stay starts on the test clock's
    // today, 1 July, and ZOLA's is a single day in August.
    SelectionHotes()
    {
        dupont = contactComplet(2, "DUPONT", "Jean", "FRANCE", "84000", "jean@exemple.fr", "1 rue Haute", "AVIGNON");
        martin = contactComplet(2, "MARTIN", "Eve", "BELGIQUE", "1000");
        zola = contactComplet(2, "ZOLA", "Emile", "FRANCE", "13000", "emile@exemple.fr", "2 quai", "MARSEILLE");
        abel = contactComplet(2, "ABEL", "Anne", "SUISSE", "1200", "anne@exemple.ch", "", "GENEVE");
        contactComplet(3, "OFFICE", "", "FRANCE", "84000", "office@exemple.fr", "place", "AVIGNON");
        sejour(dupont, juillet(1), juillet(3));
        sejour(zola, QDate(2026, 8, 10), QDate(2026, 8, 10));
    }

    QStringList noms(const TfrmSelContact& cadre)
    {
        QStringList resultat;
        for (const QSqlRecord& ligne : cadre.lignes()) resultat.append(ligne.value("Nom").toString());
        // The grid shows the same rows, Nom in its third column.
        const auto* modele = cadre.grille()->model();
        EXPECT_EQ(modele->rowCount(), resultat.size());
        // Bounded by both sizes so that a row-count mismatch, already reported just above, does
        // not index past either list.
        for (int i = 0; i < modele->rowCount() && i < resultat.size(); ++i)
            EXPECT_EQ(modele->data(modele->index(i, 2)).toString(), resultat.at(i));
        return resultat;
    }
    // ASSERT only returns from this helper when the text is absent, so the caller carries on with
    // the combo box unchanged.
    static void choisir(QComboBox* liste, const QString& texte)
    {
        const int index = liste->findText(texte);
        ASSERT_GE(index, 0) << texte.toStdString();
        liste->setCurrentIndex(index);
    }
    static QStringList elements(const QComboBox* liste)
    {
        QStringList textes;
        for (int i = 0; i < liste->count(); ++i) textes.append(liste->itemText(i));
        return textes;
    }
    // A missing widget is reported as a test failure, and nullptr is still returned to the caller.
    template <class W> static W* controle(const TfrmSelContact& cadre, const char* nom)
    {
        auto* w = cadre.findChild<W*>(nom);
        EXPECT_NE(w, nullptr) << nom;
        return w;
    }

    int dupont = 0;
    int martin = 0;
    int zola = 0;
    int abel = 0;
};

} // namespace

TEST_F(SelectionHotes, OuvertureSurTousLesHotes)
{
    TfrmSelContact cadre(contexte, velorin.contacts());
    EXPECT_EQ(noms(cadre), (QStringList{"ABEL", "DUPONT", "MARTIN", "ZOLA"})) << "guests only, by name";
    EXPECT_EQ(cadre.compteur()->text(), "4 hôtes affichés");
    QStringList titres;
    for (int i = 0; i < cadre.grille()->model()->columnCount(); ++i)
        titres.append(cadre.grille()->model()->headerData(i, Qt::Horizontal).toString());
    EXPECT_EQ(titres,
        (QStringList{"Civilité", "Prénom", "Nom", "Adresse", "Suite adresse", "Code Postal", "Ville", "Pays", "Mail"}));
    // The bounds offer the values of the guests shown, in display order.
    EXPECT_EQ(elements(controle<QComboBox>(cadre, "cbPaysDe")), (QStringList{"SUISSE", "FRANCE", "BELGIQUE"}));
    EXPECT_EQ(elements(controle<QComboBox>(cadre, "cbCodePostalA")), (QStringList{"1200", "84000", "1000", "13000"}));
    // In the default mode none of the four range bounds can be edited.
    for (const char* borne : {"cbPaysDe", "cbPaysA", "cbCodePostalDe", "cbCodePostalA"})
        EXPECT_FALSE(controle<QComboBox>(cadre, borne)->isEnabled()) << borne;
    EXPECT_EQ(elements(controle<QComboBox>(cadre, "cbSejour")),
        (QStringList{"Toutes les dates", "Ont séjourné ", "N'ont pas séjourné"}));
    EXPECT_EQ(elements(controle<QComboBox>(cadre, "cbMail")),
        (QStringList{"Tous", "Sans adresse mail", "Avec adresse mail"}));
    EXPECT_EQ(elements(controle<QComboBox>(cadre, "cbTri")), (QStringList{"Nom", "Code postal"}));
}

TEST_F(SelectionHotes, PlagesDePaysEtDeCodesPostaux)
{
    TfrmSelContact cadre(contexte, velorin.contacts());
    auto* mode = controle<QComboBox>(cadre, "cbModePays");
    auto* de = controle<QComboBox>(cadre, "cbPaysDe");
    auto* a = controle<QComboBox>(cadre, "cbPaysA");
    choisir(mode, "Résident");
    EXPECT_TRUE(de->isEnabled());
    EXPECT_TRUE(a->isEnabled());
    choisir(de, "FRANCE");
    EXPECT_EQ(a->currentText(), "FRANCE") << "an empty A takes the value chosen in De";
    EXPECT_EQ(noms(cadre), (QStringList{"DUPONT", "ZOLA"}));
    EXPECT_EQ(cadre.compteur()->text(), "2 hôtes affichés");
    // The FRANCE to FRANCE range is kept, and the result is its complement among the guests.
    choisir(mode, "Non résident");
    EXPECT_EQ(noms(cadre), (QStringList{"ABEL", "MARTIN"}));
    // The range is now BELGIQUE to FRANCE, both bounds included. Excluding it leaves only SUISSE,
    // so MARTIN drops out along with the two French guests.
    choisir(de, "BELGIQUE");
    EXPECT_EQ(a->currentText(), "FRANCE") << "A already chosen stays";
    EXPECT_EQ(noms(cadre), (QStringList{"ABEL"}));
    // Going back to Tous empties and disables both bounds, and the country filter no longer
    // applies.
    choisir(mode, "Tous");
    EXPECT_EQ(de->currentText(), "");
    EXPECT_EQ(a->currentText(), "");
    EXPECT_FALSE(de->isEnabled());
    EXPECT_EQ(noms(cadre).size(), 4);

    auto* modeCp = controle<QComboBox>(cadre, "cbModeCodePostal");
    // With 13000 to 84000, ZOLA and DUPONT fall inside, while 1000 and 1200 fall below the start.
    choisir(modeCp, "Résident");
    choisir(controle<QComboBox>(cadre, "cbCodePostalDe"), "13000");
    choisir(controle<QComboBox>(cadre, "cbCodePostalA"), "84000");
    EXPECT_EQ(noms(cadre), (QStringList{"DUPONT", "ZOLA"})) << "postal codes compared as text";
    choisir(modeCp, "Non résident");
    EXPECT_EQ(noms(cadre), (QStringList{"ABEL", "MARTIN"}));
}

TEST_F(SelectionHotes, LesBornesSontDesValeursLieesPasDuTexteColle)
{
    // KONE has an apostrophe in the country and no postal code. The filter must still match
    // exactly and raise no dialog.
    contactComplet(2, "KONE", "Awa", "COTE D'IVOIRE", "");
    TfrmSelContact cadre(contexte, velorin.contacts());
    choisir(controle<QComboBox>(cadre, "cbModePays"), "Résident");
    choisir(controle<QComboBox>(cadre, "cbPaysDe"), "COTE D'IVOIRE");
    EXPECT_EQ(noms(cadre), QStringList{"KONE"});
    EXPECT_TRUE(env.dialogues.textes().isEmpty());
}

TEST_F(SelectionHotes, AdresseMailAdresseCompleteEtTri)
{
    TfrmSelContact cadre(contexte, velorin.contacts());
    auto* mail = controle<QComboBox>(cadre, "cbMail");
    // MARTIN is the only guest created without a mail address.
    choisir(mail, "Sans adresse mail");
    EXPECT_EQ(noms(cadre), QStringList{"MARTIN"});
    choisir(mail, "Avec adresse mail");
    EXPECT_EQ(noms(cadre), (QStringList{"ABEL", "DUPONT", "ZOLA"}));
    choisir(mail, "Tous");

    // ABEL's street line is empty and MARTIN has no address at all, so only DUPONT and ZOLA count
    // as complete.
    controle<QCheckBox>(cadre, "chkAdresseComplete")->setChecked(true);
    EXPECT_EQ(noms(cadre), (QStringList{"DUPONT", "ZOLA"}));
    controle<QCheckBox>(cadre, "chkAdresseComplete")->setChecked(false);

    // Codes in order 1000, 1200, 13000, 84000 give MARTIN, ABEL, ZOLA, DUPONT.
    choisir(controle<QComboBox>(cadre, "cbTri"), "Code postal");
    EXPECT_EQ(noms(cadre), (QStringList{"MARTIN", "ABEL", "ZOLA", "DUPONT"}));
}

TEST_F(SelectionHotes, DatesDeSejour)
{
    TfrmSelContact cadre(contexte, velorin.contacts());
    auto* de = controle<QDateEdit>(cadre, "edSejourDe");
    auto* a = controle<QDateEdit>(cadre, "edSejourA");
    EXPECT_EQ(de->text().trimmed(), "") << "no date at first";
    choisir(controle<QComboBox>(cadre, "cbSejour"), "Ont séjourné ");
    // Empty dates become today (1 July 2026 on the test clock).
    EXPECT_EQ(de->date(), juillet(1));
    EXPECT_EQ(a->date(), juillet(1));
    // The one-day range on 1 July overlaps only DUPONT's stay from 1 to 3 July.
    EXPECT_EQ(noms(cadre), QStringList{"DUPONT"});

    // Dates given in reverse order.
    de->setDate(QDate(2026, 8, 31));
    a->setDate(juillet(2));
    // Swapped, the range runs from 2 July to 31 August. It catches DUPONT's stay on 2 and 3 July
    // and ZOLA's on 10 August.
    EXPECT_EQ(noms(cadre), (QStringList{"DUPONT", "ZOLA"}));
    choisir(controle<QComboBox>(cadre, "cbSejour"), "N'ont pas séjourné");
    EXPECT_EQ(de->date(), QDate(2026, 8, 31)) << "dates already set are kept";
    EXPECT_EQ(noms(cadre), (QStringList{"ABEL", "MARTIN"}));

    // A stay added meanwhile shows with the button.
    sejour(martin, QDate(2026, 8, 1), QDate(2026, 8, 2));
    // MARTIN's new stay on 1 and 2 August lies inside the kept range, so N'ont pas séjourné now
    // leaves only ABEL.
    controle<QPushButton>(cadre, "BtnActualiserDates")->click();
    EXPECT_EQ(noms(cadre), QStringList{"ABEL"});
}

TEST_F(SelectionHotes, SelectionMultipleEtCompteur)
{
    TfrmSelContact cadre(contexte, velorin.contacts());
    auto* annuler = controle<QPushButton>(cadre, "BtnAnnulerSelection");
    EXPECT_TRUE(annuler->isHidden());
    cadre.setMultiSelection(true);
    EXPECT_FALSE(annuler->isHidden());
    QSignalSpy changements(&cadre, &TfrmSelContact::selectionModifiee);
    auto* selection = cadre.grille()->selectionModel();
    const auto* modele = cadre.grille()->model();
    // Rows 1 and 3 in name order are DUPONT and ZOLA, which is what the counter and the
    // identifiers then report.
    selection->select(modele->index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    selection->select(modele->index(3, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_EQ(cadre.compteur()->text(), "2 hôtes sélectionnés");
    EXPECT_EQ(cadre.identifiantsSelectionnes(), (QList<int>{dupont, zola}));
    EXPECT_FALSE(changements.isEmpty());
    // Cancelling clears the selection, so the counter falls back to the displayed count. The
    // displayed identifiers stay in name order.
    annuler->click();
    EXPECT_EQ(cadre.compteur()->text(), "4 hôtes affichés");
    EXPECT_TRUE(cadre.identifiantsSelectionnes().isEmpty());
    EXPECT_EQ(cadre.identifiantsAffiches(), (QList<int>{abel, dupont, martin, zola}));
}

TEST_F(SelectionHotes, PublipostageForceLAdresseMail)
{
    TfrmSelContact cadre(contexte, velorin.contacts());
    // Forcing mail hides the mail combo box and fixes the criterion to AvecAdresse, which drops
    // MARTIN.
    cadre.forcerAvecAdresseMail();
    EXPECT_TRUE(controle<QComboBox>(cadre, "cbMail")->isHidden());
    EXPECT_EQ(noms(cadre), (QStringList{"ABEL", "DUPONT", "ZOLA"}));
    EXPECT_EQ(cadre.criteres().mail, CriteresSelectionHotes::AdresseMail::AvecAdresse);
}

TEST_F(SelectionHotes, TextesEntiers)
{
    QWidget fenetre;
    auto* disposition = new QVBoxLayout(&fenetre);
    auto* cadre = new TfrmSelContact(contexte, velorin.contacts(), &fenetre);
    disposition->addWidget(cadre);
    // Multi-selection is turned on before showing, so the cancel button is visible in the window
    // passed to verifierTextesEntiers.
    cadre->setMultiSelection(true);
    fenetre.show();
    verifierTextesEntiers(fenetre);
}

TEST_F(SelectionHotes, DatesDeSejourTapees)
{
    TfrmSelContact cadre(contexte, velorin.contacts());
    cadre.show();
    choisir(controle<QComboBox>(cadre, "cbSejour"), "Ont séjourné ");
    struct Cas {
        QString tape;
        QDate gardee; // null: the box empty
        bool refuse;
    };
    for (const Cas& cas : {Cas{"", QDate(), false}, Cas{"31032027", QDate(2027, 3, 31), false},
             Cas{"31/03/2027", QDate(2027, 3, 31), false}, Cas{"31/02/2027", juillet(1), true},
             Cas{"juillet", juillet(1), true}}) {
        // Each case restarts from 1 July with an empty dialog log. A refused entry keeps 1 July
        // and shows one message quoting the typed text, while Delete empties the box. 31/02/2027
        // is refused for its impossible day, since 31/03/2027 in the same format is kept.
        SCOPED_TRACE(cas.tape.toStdString());
        auto* de = controle<ChampDate>(cadre, "edSejourDe");
        de->setValeur(juillet(1));
        env.dialogues.vider();
        de->setFocus();
        if (cas.tape.isEmpty())
            touche(de, Qt::Key_Delete);
        else
            taper(de, cas.tape);
        touche(de, Qt::Key_Return);
        EXPECT_EQ(de->valeur(), cas.gardee);
        EXPECT_EQ(env.dialogues.textes().size(), cas.refuse ? 1 : 0) << env.dialogues.textes().join("\n").toStdString();
        if (cas.refuse) {
            EXPECT_TRUE(
                env.dialogues.textes().value(0).startsWith(u"« "_qs + cas.tape + u" » n'est pas une date valide"_qs));
        }
    }
}
