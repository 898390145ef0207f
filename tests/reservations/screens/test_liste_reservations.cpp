/*
 * Tests the reservation list. It covers the SQL that ListeReservations::instruction builds from
 * TCriteresListe, the TSelDates period selector, and the TListeReservations screen with its
 * filters, printed subtitle, delete, add, chooser mode and spreadsheet export. The fixture writes
 * Reservation and Planning rows directly, with its own counter for identifiers. Tests compare row
 * identifiers or exported cells with expected values. Modal forms are scripted with quandModal
 * before the click that opens them, and answers or file choices are queued in env.dialogues
 * beforehand. The export test also converts the file to CSV with the soffice program and checks
 * each line.
 */
#include "EditeurTest.h"

#include "reservations/ListeReservations.h"
#include "reservations/screens/TFrmReserv.h"
#include "reservations/screens/TListeReservations.h"
#include "support/CellulesTableur.h"
#include "support/Modaux.h"
#include "ui/ChampDate.h"
#include "ui/TFrmSelChamps.h"
#include "ui/TSelDates.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QProcess>
#include <QProgressBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QtEndian>

#include <sys/fsuid.h>
#include <unistd.h>

using namespace velorin;
using namespace velorin::test;

namespace {

// The guest house of the editor's tests on 1 July 2026, with stays written as stored.
class ListeReservationsTest : public EditeurTest {
protected:
    // Inserts a stay under the next identifier from derniere_, so ids follow call order from 1.
    // NbPers is always 2 and Acompte 0. Returns the id for later expectations.
    int sejour(int idContact, const QDate& deb, const QDate& fin, int etat = EtatReservation::Reserve, double prix = 0,
        double paye = 0, const QDate& envoye = {}, const QDate& recu = {}, const QDate& saisie = {})
    {
        const int id = ++derniere_;
        sql("INSERT INTO Reservation (Identifiant, IdContact, DateDeb, DateFin, Etat, PrixTotal, DejaPaye, Acompte, "
            "DateEnvContrat, DateRecContrat, DateSaisie, NbPers, IdReg) VALUES (?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?, 2, 0)",
            {id, idContact, iso(deb), iso(fin), etat, prix, paye, iso(envoye), iso(recu), iso(saisie)});
        return id;
    }
    // One planning row per night in the room, at that price.
    void nuits(int idReservation, int idPrest, const QDate& deb, const QDate& fin, double prix)
    {
        // Day by day from deb to fin inclusive, so 10 to 12 July gives three rows. TTC1 is the
        // full price, HT1 is round2(prix / 1.1) and TVA1 is round2(prix - prix / 1.1). For 80 that
        // is 72.727… and 7.272… before rounding.
        for (QDate jour = deb; jour <= fin; jour = jour.addDays(1))
            sql("INSERT INTO Planning (IdPrest, Jour, IdReservation, Etat, IdTarif, PrixUnit, HT1, TVA1, TTC1, Taux1) "
                "VALUES (?, ?, ?, 3, -1, ?, ?, ?, ?, 10)",
                {idPrest, iso(jour), idReservation, prix, round2(prix / 1.1), round2(prix - prix / 1.1), prix});
    }
    // Runs the condition's SQL with its bound values and returns column 0 of every row in query
    // order, so the criteria's sort is checked too.
    QList<int> identifiants(const ConditionListe& instruction)
    {
        QList<int> ids;
        QSqlQuery requete = base().executer(instruction.sql, instruction.valeurs);
        while (requete.next()) ids.append(requete.value(0).toInt());
        return ids;
    }
    // Identifiant of each model row, in display order.
    static QList<int> lignesListe(TListeReservations& liste)
    {
        QList<int> ids;
        for (int i = 0; i < liste.modele().rowCount(); ++i) ids.append(liste.modele().valeur(i, "Identifiant").toInt());
        return ids;
    }
    // Finds a named child of type T and records a non-fatal failure naming it when absent. The
    // caller then receives nullptr.
    template <typename T> static T* dans(QWidget& ecran, const char* nom)
    {
        T* w = ecran.findChild<T*>(QString::fromLatin1(nom));
        EXPECT_NE(w, nullptr) << nom;
        return w;
    }

    // Last identifier given out by sejour. gtest builds a fresh fixture per test, so it starts at
    // 0 each time.
    int derniere_ = 0;
};

} // namespace

// Stays around today, 1 July. hier ends 30 June, ceSoir ends 1 July, and aout is in August. Two
// closures, one with contact -1 and one named for DUPONT, appear in no expected list.
TEST_F(ListeReservationsTest, LesCriteresChoisissentLesSejoursDesHotesDansLOrdreDuTri)
{
    const int hier = sejour(dupont, QDate(2026, 6, 20), QDate(2026, 6, 30));
    const int ceSoir
        = sejour(martin, QDate(2026, 6, 25), juillet(1), EtatReservation::Reserve, 0, 0, {}, {}, QDate(2026, 5, 1));
    const int envoye = sejour(
        dupont, juillet(10), juillet(12), EtatReservation::Option, 300, 100, juillet(1), {}, QDate(2026, 6, 15));
    const int solde = sejour(martin, juillet(15), juillet(20), EtatReservation::Reserve, 500, 500, QDate(2026, 6, 20),
        QDate(2026, 6, 25), QDate(2026, 6, 2));
    sejour(-1, juillet(5), juillet(6), EtatReservation::Fermee);
    sejour(dupont, juillet(7), juillet(7), EtatReservation::Fermee); // a closure given a name
    const int aout = sejour(
        dupont, QDate(2026, 8, 3), QDate(2026, 8, 5), EtatReservation::Reserve, 0, 0, {}, {}, QDate(2026, 6, 1));

    using L = ListeReservations;
    struct Cas {
        const char* nom;
        ConditionListe recherche;
        bool masquerPassees;
        bool masquerSoldees;
        QDate debut;
        int tri;
        QList<int> attendus;
    };
    // finPeriode gives a calendar month from a 1st and 30 days from any other day, so 15 July
    // covers up to 14 August and aout (3 August) is kept. Sorting by departure brings in ceSoir,
    // which ends 1 July. The June saisie case orders aout (1 June), solde (2 June), envoye (15
    // June). Only envoye survives hiding settled stays: solde is paid 500 of 500. MARTIN matches
    // the host stored as Martin. By name, DUPONT's stays come before MARTIN's, each in arrival
    // order.
    const Cas cas[] = {
        {"tout, sans les passées: la dernière nuit ce soir reste", {}, true, false, {}, L::TriArrivee,
            {ceSoir, envoye, solde, aout}},
        {"tout, avec les passées", {}, false, false, {}, L::TriArrivee, {hier, ceSoir, envoye, solde, aout}},
        {"juillet par arrivée", {}, true, false, juillet(1), L::TriArrivee, {envoye, solde}},
        {"juillet par départ", {}, true, false, juillet(1), L::TriDepart, {ceSoir, envoye, solde}},
        {"juin par date de réservation", {}, true, false, QDate(2026, 6, 1), L::TriSaisie, {aout, solde, envoye}},
        {"du 15 juillet au 14 août", {}, true, false, juillet(15), L::TriArrivee, {solde, aout}},
        {"contrat envoyé", L::recherche({}, L::ContratEnvoye, {}, {}), true, false, {}, L::TriArrivee, {envoye, solde}},
        {"contrat reçu", L::recherche({}, L::ContratRecu, {}, {}), true, false, {}, L::TriArrivee, {solde}},
        {"non confirmées", L::recherche({}, L::NonConfirmees, {}, {}), true, false, {}, L::TriArrivee, {envoye}},
        // Nothing to pay and nothing paid is settled too.
        {"sans les soldées", {}, true, true, {}, L::TriArrivee, {envoye}},
        {"arrivée dès le 12", L::recherche({}, L::Toutes, juillet(12), {}), true, false, {}, L::TriArrivee,
            {solde, aout}},
        {"départ au plus tard le 20", L::recherche({}, L::Toutes, {}, juillet(20)), true, false, {}, L::TriArrivee,
            {ceSoir, envoye, solde}},
        {"nom en capitales", L::recherche(u"MARTIN"_qs, L::Toutes, {}, {}), false, false, {}, L::TriArrivee,
            {ceSoir, solde}},
        {"par nom", {}, true, false, {}, L::TriNom, {envoye, aout, ceSoir, solde}},
    };
    // SCOPED_TRACE tags every failure in this loop with the case name.
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        TCriteresListe criteres;
        criteres.recherche = c.recherche;
        criteres.masquerPassees = c.masquerPassees;
        criteres.masquerSoldees = c.masquerSoldees;
        criteres.debutPeriode = c.debut;
        criteres.finPeriode = TSelDates::finPeriode(c.debut);
        criteres.tri = c.tri;
        EXPECT_EQ(identifiants(L::instruction(criteres, juillet(1))), c.attendus);
    }
}

TEST_F(ListeReservationsTest, LeSelecteurDonneLeMoisOuTrenteJoursEtPasseDUneAnneeALAutre)
{
    TSelDates sel(contexte);
    sel.setSource("Reservation", "DateDeb");
    int changements = 0;
    QObject::connect(&sel, &TSelDates::periodeChangee, [&] { ++changements; });

    // A start on the 1st gives that calendar month, 1 to 31 March 2025. Any other day gives 30
    // days on, 15 March to 14 April. Each change emits periodeChangee once.
    sel.setDate(QDate(2025, 3, 1));
    EXPECT_EQ(sel.debut(), QDate(2025, 3, 1));
    EXPECT_EQ(sel.fin(), QDate(2025, 3, 31));
    sel.setDate(QDate(2025, 3, 15));
    EXPECT_EQ(sel.fin(), QDate(2025, 4, 14));
    EXPECT_EQ(changements, 2);

    sel.setDate(QDate(2025, 1, 1));
    // Going back from January 2025 wraps to December 2024 and updates both the month and the year
    // combos.
    sel.MoisPrecedent();
    EXPECT_EQ(sel.debut(), QDate(2024, 12, 1));
    EXPECT_EQ(sel.fin(), QDate(2024, 12, 31));
    EXPECT_EQ(sel.listeMois()->currentText(), "Décembre");
    EXPECT_EQ(sel.listeAnnees()->currentText(), "2024");
    QStringList annees;
    for (int i = 0; i < sel.listeAnnees()->count(); ++i) annees.append(sel.listeAnnees()->itemText(i));
    EXPECT_EQ(annees, (QStringList{"2024", "2025", "2026", "2027"}));
    sel.MoisSuivant();
    EXPECT_EQ(sel.debut(), QDate(2025, 1, 1));

    // Choosing a month or a year starts on its 1st.
    sel.listeMois()->setCurrentIndex(5);
    EXPECT_EQ(sel.debut(), QDate(2025, 6, 1));
    sel.listeAnnees()->setCurrentIndex(sel.listeAnnees()->findText("2026"));
    EXPECT_EQ(sel.debut(), QDate(2026, 6, 1));

    // Show-all emits one change, clears both dates and disables the month list and date field.
    // Turning it off restores the last start, 1 June 2026.
    const int avant = changements;
    sel.setToutAfficher(true);
    EXPECT_EQ(changements, avant + 1);
    EXPECT_FALSE(sel.debut().isValid());
    EXPECT_FALSE(sel.fin().isValid());
    EXPECT_FALSE(sel.listeMois()->isEnabled());
    EXPECT_FALSE(sel.champDate()->isEnabled());
    EXPECT_TRUE(sel.champDate()->estVide());
    sel.setToutAfficher(false);
    EXPECT_EQ(sel.debut(), QDate(2026, 6, 1));
    EXPECT_EQ(sel.champDate()->valeur(), QDate(2026, 6, 1));
    EXPECT_TRUE(sel.listeMois()->isEnabled());
}

// juin arrives in June and leaves 2 July, envoye is an option whose contract was sent 1 July, and
// solde is fully paid. Under the default criteria only envoye and solde are listed, and past stays
// are hidden.
TEST_F(ListeReservationsTest, LEcranSuitSesCriteresEtNommeSaSelectionDansLeSousTitreImprime)
{
    const int juin
        = sejour(dupont, QDate(2026, 6, 28), juillet(2), EtatReservation::Reserve, 100, 0, {}, {}, QDate(2026, 6, 1));
    const int envoye = sejour(martin, juillet(10), juillet(12), EtatReservation::Option, 300, 0, juillet(1));
    const int solde = sejour(dupont, juillet(20), juillet(22), EtatReservation::Reserve, 200, 200);

    TListeReservations liste(contexte);
    liste.show();
    EXPECT_EQ(liste.windowTitle(), "Liste des réservations");
    EXPECT_EQ(lignesListe(liste), (QList<int>{envoye, solde}));
    QStringList titres;
    for (int c = 0; c < liste.modele().columnCount(); ++c)
        titres.append(liste.modele().headerData(c, Qt::Horizontal).toString().trimmed());
    EXPECT_EQ(titres, (QStringList{"Date réserv.", "Confirmée le", "Nom", "Prénom", "Du", "Au", "Nb pers."}));
    EXPECT_TRUE(dans<QCheckBox>(liste, "cbMasquer")->isChecked());

    // Sorted by departure, the period applies to the last night.
    dans<QComboBox>(liste, "CbTri")->setCurrentIndex(ListeReservations::TriDepart);
    EXPECT_EQ(liste.selDates()->colonne(), "DateFin");
    EXPECT_EQ(lignesListe(liste), (QList<int>{juin, envoye, solde}));

    // Hiding settled stays drops solde, paid 200 of 200.
    dans<QCheckBox>(liste, "cbSoldees")->setChecked(true);
    EXPECT_EQ(lignesListe(liste), (QList<int>{juin, envoye}));

    // Choosing a state filters at once.
    auto* etat = dans<QComboBox>(liste, "cbEtat");
    etat->setCurrentIndex(ListeReservations::ContratEnvoye);
    // QComboBox emits activated only on user choice, not on setCurrentIndex, so it is emitted here
    // the way a click would.
    emit etat->activated(ListeReservations::ContratEnvoye);
    EXPECT_EQ(lignesListe(liste), (QList<int>{envoye}));

    // The date is applied through BtnFiltrer. The subtitle then joins state, period, past-stay
    // filter and sort with " - ".
    dans<ChampDate>(liste, "edDu")->setValeur(juillet(5));
    dans<QPushButton>(liste, "BtnFiltrer")->click();
    EXPECT_EQ(liste.sousTitre(),
        "Réservations dont le contrat a été envoyé - Séjour du 05/07/2026 - Sans les réservations passées - "
        "Triées par date de départ");
    dans<QCheckBox>(liste, "cbMasquer")->setChecked(false);
    dans<ChampDate>(liste, "edAu")->setValeur(juillet(31));
    dans<QComboBox>(liste, "CbTri")->setCurrentIndex(ListeReservations::TriNom);
    etat->setCurrentIndex(ListeReservations::Toutes);
    emit etat->activated(ListeReservations::Toutes);
    EXPECT_EQ(liste.sousTitre(),
        "Toutes les réservations - Séjour du 05/07/2026 au 31/07/2026 - Avec les réservations passées - "
        "Triées par date nom");

    // The edition reads the subtitle through the callback. The printed text starts with the title
    // line, then the current subtitle.
    EditionListeReservations edition(liste.modele(), [&] { return liste.sousTitre(); });
    edition.definirTexte(EditionListe::libelleTitre(), "Liste des réservations");
    const ListeGroupee imprimee = edition.liste();
    EXPECT_TRUE(imprimee.sousTitre.startsWith("Toutes les réservations - Séjour du 05/07/2026"));
    const QString texte = documentListe(imprimee)->toPlainText();
    EXPECT_TRUE(texte.startsWith("Liste des réservations\nToutes les réservations - Séjour du 05/07/2026"))
        << texte.toStdString();
    EXPECT_TRUE(texte.contains("Martin")) << texte.toStdString();
}

// A No answer keeps both rows, and closing that list sends no WMActualiserPlanning. A Yes answer
// removes the row-0 reservation, a, and closing then sends exactly one refresh.
TEST_F(ListeReservationsTest, SupprimerDemandeConfirmationEtLaFermetureActualiseLesPlannings)
{
    const int a = sejour(dupont, juillet(10), juillet(12));
    const int b = sejour(martin, juillet(15), juillet(16));
    {
        TListeReservations liste(contexte);
        liste.show();
        liste.allerLigne(0);
        env.dialogues.reponses.enqueue(false);
        dans<QPushButton>(liste, "BtnSupprimer")->click();
        EXPECT_EQ(compter("SELECT COUNT(*) FROM Reservation"), 2);
        liste.close();
        EXPECT_EQ(principale.recus.count(WMActualiserPlanning), 0);
    }
    // The first list is destroyed at the end of the block above, before this one opens.
    TListeReservations liste(contexte);
    liste.show();
    liste.allerLigne(0);
    env.dialogues.reponses.enqueue(true);
    dans<QPushButton>(liste, "BtnSupprimer")->click();
    EXPECT_EQ(env.dialogues.questions().last(), "Confirmez-vous la suppression de la réservation sélectionnée ?");
    EXPECT_EQ(compter("SELECT COUNT(*) FROM Reservation WHERE Identifiant = ?", {a}), 0);
    EXPECT_EQ(lignesListe(liste), QList<int>{b});
    liste.close();
    EXPECT_EQ(principale.recus.count(WMActualiserPlanning), 1);
}

// Add opens TFrmReserv with no current reservation (-1). instantane snapshots every stay table, so
// Cancel is checked to write nothing anywhere.
TEST_F(ListeReservationsTest, AjouterOuvreUneReservationNeuveQuiNEstEcriteQuAuOk)
{
    TListeReservations liste(contexte);
    liste.show();
    const QStringList tables = tablesSejour();
    const QStringList avant = instantane(tables);

    quandModal<TFrmReserv>([](TFrmReserv* fenetre) {
        EXPECT_EQ(fenetre->cadre()->reservationCourante(), -1);
        fenetre->btnAnnuler()->click();
    });
    dans<QPushButton>(liste, "BtnAjouter")->click();
    EXPECT_EQ(instantane(tables), avant);
    EXPECT_FALSE(liste.reservationsModifiees());

    quandModal<TFrmReserv>([this](TFrmReserv* fenetre) {
        fenetre->cadre()->NouvelleReservation(juillet(10), juillet(12), {bleue});
        // setText does not emit textEdited, so each edit emits it by hand and any handler on user
        // edits runs.
        for (const auto& [nom, texte] : {std::pair{"edNom", "Dupont"}, {"edPrenom", "Jean"}, {"edNbPers", "2"}}) {
            auto* e = fenetre->cadre()->findChild<QLineEdit*>(nom);
            e->setText(texte);
            emit e->textEdited(texte);
        }
        // Nothing is written while the form is open; the stay is stored only on OK.
        EXPECT_EQ(compter("SELECT COUNT(*) FROM Reservation"), 0);
        fenetre->btnOK()->click();
    });
    dans<QPushButton>(liste, "BtnAjouter")->click();
    ASSERT_EQ(compter("SELECT COUNT(*) FROM Reservation"), 1) << dernierMessage().toStdString();
    const int id = valeur("SELECT Identifiant FROM Reservation").toInt();
    EXPECT_EQ(lignesListe(liste), QList<int>{id});
    EXPECT_EQ(liste.valeurCourante("Identifiant").toInt(), id);
    // Cleared before close so the count measures only the refresh sent on closing.
    principale.recus.clear();
    liste.close();
    EXPECT_EQ(principale.recus.count(WMActualiserPlanning), 1);
}

TEST_F(ListeReservationsTest, LeChoixDUneReservationRendSonIdentifiantOuMoinsUn)
{
    sejour(dupont, juillet(10), juillet(12));
    const int b = sejour(martin, juillet(15), juillet(16));
    // This August stay stays out of the two rows the chooser lists.
    sejour(martin, QDate(2026, 8, 15), QDate(2026, 8, 16)); // another month

    quandModal<TListeReservations>([b](TListeReservations* liste) {
        EXPECT_EQ(lignesListe(*liste).size(), 2);
        EXPECT_FALSE(liste->findChild<QPushButton*>("BtnAjouter")->isVisible());
        liste->allerLigne(liste->modele().ligneIdentifiant(b));
        liste->findChild<QPushButton*>("BtnOk")->click();
    });
    EXPECT_EQ(TListeReservations::choisirReservation(contexte, nullptr), b);

    quandModal<TListeReservations>(
        [](TListeReservations* liste) { liste->findChild<QPushButton*>("BtnQuitter")->click(); });
    EXPECT_EQ(TListeReservations::choisirReservation(contexte, nullptr), -1);
}

// Each reservation row holds its own columns. Each contract line takes its own row, using only
// columns 7 onward. Row 5, after Bézier's three lines, holds no cell at all.
TEST_F(ListeReservationsTest, LExportEcritChaqueReservationSesLignesDeContratPuisUneLigneVide)
{
    dates::appliquerConventions();
    const int helene = hote("Bézier", "Hélène");
    const int premiere
        = sejour(helene, juillet(10), juillet(12), EtatReservation::Reserve, 412.5, 100, {}, juillet(2), juillet(1));
    sql("UPDATE Reservation SET Acompte = 120, NumFac = 'FA2026-7' WHERE Identifiant = ?", {premiere});
    nuits(premiere, gite, juillet(10), juillet(12), 80);
    nuits(premiere, bleue, juillet(10), juillet(11), 100);
    sql("INSERT INTO Repas (Identifiant, IdReservation, IdPrest, Jour, Nombre, PrixUnit, PrixTot) "
        "VALUES (1, ?, ?, ?, 2, 22, 44)",
        {premiere, diner, iso(juillet(10))});
    const int seconde = sejour(martin, juillet(20), juillet(21));

    TListeReservations liste(contexte);
    liste.show();
    ASSERT_EQ(lignesListe(liste), (QList<int>{premiere, seconde}));
    const QString fichier = env.donnees() + "/séjours.xls";
    // Queued as the path answered by the save dialogue.
    env.dialogues.choix.enqueue(fichier);
    dans<QPushButton>(liste, "BtnExporter")->click();
    EXPECT_EQ(dernierMessage(), "Le fichier est disponible dans " + fichier);

    const auto c = cellules(lireFichier(fichier));
    QSet<int> rangees;
    for (auto it = c.cbegin(); it != c.cend(); ++it) rangees.insert(it.key().first);
    EXPECT_EQ(rangees, (QSet<int>{0, 1, 2, 3, 4, 6}));
    EXPECT_EQ(c.value({0, 7}), "Inititulé");
    EXPECT_EQ(c.value({0, 14}), "Num Facture");
    // The reservation's row leaves the line columns out, the lines the reservation's.
    EXPECT_FALSE(c.contains({1, 7}));
    EXPECT_FALSE(c.contains({2, 0}));
    EXPECT_TRUE(c.contains({1, 1}));
    // Martin's row has no contract reception date, yet its empty cell is still written, unlike row
    // 5.
    EXPECT_EQ(c.value({6, 1}), ""); // written, empty

    // Read back by a spreadsheet program.
    QTemporaryDir sortie;
    const QString soffice = QStandardPaths::findExecutable("soffice");
    ASSERT_FALSE(soffice.isEmpty()) << "libreoffice-calc-nogui is installed by scripts/installer-dependances";
    QProcess conversion;
    // The profile is placed inside the temporary dir, so conversion does not use an existing user
    // profile. waitForFinished allows up to three minutes.
    conversion.start(soffice,
        {"--headless", "-env:UserInstallation=file://" + sortie.filePath("profil"), "--convert-to",
            "csv:Text - txt - csv (StarCalc):44,34,76", "--outdir", sortie.path(), fichier});
    ASSERT_TRUE(conversion.waitForFinished(180000));
    // SkipEmptyParts drops only the trailing empty string here, because the blank row 5 still
    // carries its commas.
    const QStringList csv
        = QString::fromUtf8(lireFichier(sortie.filePath("séjours.csv"))).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(csv.size(), 7) << csv.join('\n').toStdString();
    EXPECT_EQ(csv.at(0),
        "Date réserv.,Confirmée le,Nom,Prénom,Du,Au,Nb Pers.,Inititulé,Prix unitaire,Quantité,"
        "Montant total,Montant arrhes,Déjà payé,Reste dû,Num Facture");
    // Reste dû is PrixTotal minus DejaPaye: 412,5 − 100 = 312,5. Values with a decimal comma are
    // quoted because comma is the separator.
    EXPECT_EQ(csv.at(1),
        "01/07/2026,02/07/2026,Bézier,Hélène,10/07/2026,12/07/2026,2,,,,\"412,5\",120,100,\"312,5\","
        "FA2026-7");
    // Nights group by room, with the night count as quantity. The blue room gives 2 × 100 = 200,
    // the Gîte 3 × 80 = 240, and the dinner 2 × 22 = 44.
    EXPECT_EQ(csv.at(2), ",,,,,,,Chambre bleue,100,2,200,,,,");
    EXPECT_EQ(csv.at(3), ",,,,,,,Gîte,80,3,240,,,,");
    EXPECT_EQ(csv.at(4), ",,,,,,,Dîner,22,2,44,,,,");
    EXPECT_EQ(csv.at(5), ",,,,,,,,,,,,,,");
    EXPECT_EQ(csv.at(6), ",,Martin,Paul,20/07/2026,21/07/2026,2,,,,0,0,0,0,");
}

// A line given for free is listed as the contract lists it, but at no amount: the stay's
// lines add up to its total, as its invoice's do.
TEST_F(ListeReservationsTest, UneLigneOfferteSExporteSansMontantEtLesLignesFontLeTotal)
{
    dates::appliquerConventions();
    // Total 282 = Gîte 3 × 80 (240) + dinner 2 × 21 (42). The offered parking at 10 therefore has
    // to count 0 for the lines to add up.
    const int id = sejour(dupont, juillet(10), juillet(12), EtatReservation::Reserve, 282);
    nuits(id, gite, juillet(10), juillet(12), 80);
    sql("INSERT INTO Repas (Identifiant, IdReservation, IdPrest, Jour, Nombre, PrixUnit, PrixTot) "
        "VALUES (1, ?, ?, ?, 2, 21, 42)",
        {id, diner, iso(juillet(10))});
    sql("INSERT INTO PrestCompl (Identifiant, IdReservation, IdPrest, Nom, TypePrest, PrixUnit, Qte, PrixTot, Offert) "
        "VALUES (1, ?, ?, 'Parking', 3, 10, 1, 10, 1)",
        {id, parking});

    TListeReservations liste(contexte);
    liste.show();
    ASSERT_EQ(lignesListe(liste), QList<int>{id});
    const QString fichier = env.donnees() + "/offert.xls";
    env.dialogues.choix.enqueue(fichier);
    dans<QPushButton>(liste, "BtnExporter")->click();
    const auto c = cellules(lireFichier(fichier));

    EXPECT_EQ(c.value({1, 10}), "282");
    QStringList libelles;
    double somme = 0;
    // Walks rows from 2 while column 7 holds a label, and turns the decimal comma into a point
    // before reading each amount.
    for (int rangee = 2; c.contains({rangee, 7}); ++rangee) {
        libelles << c.value({rangee, 7}) + " = " + c.value({rangee, 10});
        somme += c.value({rangee, 10}).replace(',', '.').toDouble();
    }
    EXPECT_EQ(libelles, (QStringList{"Gîte = 240", "Dîner = 42", "Parking (offert) = 0"}));
    EXPECT_DOUBLE_EQ(somme, 282);
    // Its price is still read on its line.
    EXPECT_EQ(c.value({4, 8}), "10");
    EXPECT_EQ(c.value({4, 9}), "1");
}

TEST_F(ListeReservationsTest, UnExportImpossibleLeDitEtGardeLAncienFichier)
{
    // More reservations than the worksheet has rows: two rows each.
    sql("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 33000) "
        "INSERT INTO Reservation (Identifiant, IdContact, DateDeb, DateFin, Etat, PrixTotal, DejaPaye, IdReg) "
        "SELECT i, ?, ?, ?, 3, 0, 0, 0 FROM n",
        {dupont, iso(juillet(10)), iso(juillet(12))});
    QTemporaryDir dossier;
    const QString fichier = dossier.filePath("liste.xls");
    ecrireFichier(fichier, "ancien");

    TListeReservations liste(contexte);
    liste.show();
    ASSERT_EQ(liste.modele().rowCount(), 33000);
    env.dialogues.choix.enqueue(fichier);
    env.dialogues.reponses.enqueue(true);
    dans<QPushButton>(liste, "BtnExporter")->click();
    EXPECT_EQ(dernierMessage(),
        "Erreur lors de l'exportation vers le fichier " + fichier
            + " : Le tableau dépasse les 65536 lignes ou colonnes que le format permet.");
    // The file still holds "ancien", so nothing was written over it, and the progress bar is
    // hidden again.
    EXPECT_EQ(lireFichier(fichier), "ancien");
    EXPECT_FALSE(dans<QProgressBar>(liste, "BarreProgression")->isVisible());

    // A folder that cannot be written (root is made an ordinary user for the files meanwhile).
    sql("DELETE FROM Reservation WHERE Identifiant > 2");
    // Down to two reservations, so size is no longer the cause. The folder is then left without
    // write permission.
    liste.RelireSource();
    QFile::setPermissions(dossier.path(),
        QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    QFile::setPermissions(fichier, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther | QFile::WriteOwner);
    env.dialogues.vider();
    env.dialogues.choix.enqueue(fichier);
    env.dialogues.reponses.enqueue(true);
    const bool root = ::geteuid() == 0;
    // setfsuid changes only the file-system user id, so even a root run meets the permissions. It
    // is set back to 0 right after the click.
    if (root) ::setfsuid(65534);
    dans<QPushButton>(liste, "BtnExporter")->click();
    if (root) ::setfsuid(0);
    // The folder is made writable again so QTemporaryDir can remove it.
    QFile::setPermissions(dossier.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_TRUE(dernierMessage().startsWith("Erreur lors de l'exportation vers le fichier " + fichier + " : "))
        << dernierMessage().toStdString();
    EXPECT_EQ(lireFichier(fichier), "ancien");
}

// "Afficher tout" over many stays reads the columns the list uses and those its grid shows,
// not every column of each reservation; the column chooser still offers the others, and a
// column chosen there is read at once.
TEST_F(ListeReservationsTest, LaListeNeLitQueSesColonnesEtLeChoixEnAjoute)
{
    const int id = sejour(dupont, juillet(10), juillet(12), EtatReservation::Reserve, 300, 100, juillet(1));
    sql("UPDATE Reservation SET Remarque = 'Arrivée tardive', HT1 = 272.73 WHERE Identifiant = ?", {id});

    TListeReservations liste(contexte);
    liste.show();
    ASSERT_EQ(lignesListe(liste), QList<int>{id});
    const ModeleListe& modele = liste.modele();
    for (const char* lue : {"Identifiant", "DateSaisie", "DateRecContrat", "Nom", "Prenom", "DateDeb", "DateFin",
             "NbPers", "PrixTotal", "Acompte", "DejaPaye", "NumFac"})
        EXPECT_GE(modele.indexSource(QString::fromLatin1(lue)), 0) << lue;
    for (const char* laissee : {"Remarque", "HT1", "TTC2", "HeureArr", "IdCom", "MontantCom"})
        EXPECT_LT(modele.indexSource(QString::fromLatin1(laissee)), 0) << laissee;

    bool vu = false;
    QStringList offertes;
    // The chooser is modal, so a zero-delay timer scripts it once its event loop runs. It records
    // every offered checkbox name, ticks ChkRemarque and accepts.
    QTimer::singleShot(0, [&] {
        auto* choix = qobject_cast<TFrmSelChamps*>(QApplication::activeModalWidget());
        if (!choix) return;
        vu = true;
        for (QCheckBox* c : choix->casesColonnes()) {
            offertes.append(c->objectName());
            if (c->objectName() == "ChkRemarque") c->setChecked(true);
        }
        choix->btnOK()->click();
    });
    liste.findChild<QToolButton*>("BtnSelChamps")->click();
    ASSERT_TRUE(vu);
    for (const char* offerte : {"ChkRemarque", "ChkHeureArr", "ChkNbPers", "ChkNom"})
        EXPECT_TRUE(offertes.contains(QString::fromLatin1(offerte)))
            << offerte << " " << offertes.join(' ').toStdString();
    // A column offered twice would make the list longer than its set.
    EXPECT_EQ(offertes.size(), QSet<QString>(offertes.cbegin(), offertes.cend()).size()) << "each column offered once";
    // Unread columns give a negative index. After the choice, Remarque is read and becomes the
    // grid's last column.
    const int remarque = modele.indexSource("Remarque");
    ASSERT_GE(remarque, 0) << "the column chosen is read";
    EXPECT_EQ(modele.valeur(0, remarque).toString(), "Arrivée tardive");
    EXPECT_EQ(modele.colonnesGrille().last().nomChamp, "Remarque");
}
