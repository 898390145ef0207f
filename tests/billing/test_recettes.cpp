/*
 * Checks the ledger of income and expense entries against the fixture's database. Each test saves,
 * edits, moves or deletes entries, then reads back the DejaPaye columns of Reservation and
 * BonsCadeau, the RefPiece column of DepRec and the texts recorded by env.dialogues. The
 * GrandLivre fixture builds two hosts, a supplier, the payment modes and two July stays, a and b.
 * Its payer helper goes through CreerEcriture and then EnregistrerEcriture, the same path the
 * screen takes. The last two tests list the ledger from two child processes on one data folder, to
 * check that concurrent listings never mix their rows.
 */
#include "FacturationTest.h"

#include "billing/Recettes.h"
#include "reservations/Reservations.h"
#include "support/PostesConcurrents.h"

using namespace velorin;
using namespace velorin::test;

namespace {

// Google Test builds a new GrandLivre for each test, so every test starts from the same two stays,
// the same supplier and the same payment modes.
class GrandLivre : public FacturationTest {
protected:
    // The supplier's Societe is set because the expense listing shows that company name.
    // creerModesPaiement supplies the mode names the listing test expects for modes 1 and 2,
    // "Espèces" and "Chèque".
    GrandLivre()
    {
        dupont = hote("Dupont", "Jean");
        martin = hote("Martin", "Paul");
        fournisseur = contact(4, "Boulanger");
        sql("UPDATE Contact SET Societe = 'Boulangerie du Pont' WHERE Identifiant = ?", {fournisseur});
        velorin.creerModesPaiement();
        // Two stays of different hosts: moving an entry from a to b shows in both DejaPaye
        // columns, and the listing shows each host's name.
        a = reservation(dupont, juillet(1), juillet(3));
        b = reservation(martin, juillet(5), juillet(6));
    }

    Recettes& recettes() { return velorin.recettes(); }

    // An entry saved through the ledger; its identifier.
    int payer(int idRef, double montant, int typeEcr = TypeEcriture::Recette, const QDate& jour = QDate(2026, 6, 10),
        int mode = 2, const QString& nature = {})
    {
        // CreerEcriture already gives the entry an identifier, which payer returns so that a test
        // can later edit or delete the entry. Mode 2 and 10 June 2026 are defaults that any test
        // may override.
        TEcriture e = recettes().CreerEcriture(typeEcr);
        EXPECT_GT(e.Identifiant, 0);
        e.DateEcr = jour;
        e.Montant = montant;
        e.ModePaie = mode;
        e.IdRef = idRef;
        e.Nature = nature;
        // On a refusal, the recorded dialogue texts are printed, so the failure shows the ledger's
        // own reason.
        EXPECT_TRUE(recettes().EnregistrerEcriture(e)) << env.dialogues.textes().join("\n").toStdString();
        return e.Identifiant;
    }
    // Reads the stored column rather than asking the ledger, so a test sees what the last save or
    // delete actually wrote.
    double dejaPaye(int idReserv)
    {
        return valeur("SELECT DejaPaye FROM Reservation WHERE Identifiant = ?", {idReserv}).toDouble();
    }

    // Identifiers filled by the constructor, 0 until then.
    int dupont = 0;
    int martin = 0;
    int fournisseur = 0;
    int a = 0;
    int b = 0;
};

} // namespace

// Each change recomputes the paid amount of every stay it touches. 100 + 50 = 150. Editing the
// first entry to 120 gives 120 + 50 = 170, not 150 + 120. Moving the second to b leaves 120 on a
// and 50 on b. Deleting the first leaves a at 0.
TEST_F(GrandLivre, LePayeEstLaSommeDesRecettesQuandOnLesModifieOuLesDeplace)
{
    const int premier = payer(a, 100);
    const int second = payer(a, 50);
    EXPECT_EQ(dejaPaye(a), 150.0);

    // ModifierEcriture returns an optional copy of the stored entry; saving that copy back
    // replaces the old amount.
    auto e = recettes().ModifierEcriture(premier);
    ASSERT_TRUE(e);
    e->Montant = 120;
    ASSERT_TRUE(recettes().EnregistrerEcriture(*e));
    EXPECT_EQ(dejaPaye(a), 170.0);

    e = recettes().ModifierEcriture(second);
    ASSERT_TRUE(e);
    e->IdRef = b;
    ASSERT_TRUE(recettes().EnregistrerEcriture(*e));
    EXPECT_EQ(dejaPaye(a), 120.0);
    EXPECT_EQ(dejaPaye(b), 50.0);

    ASSERT_TRUE(recettes().SupprimerEcriture(premier));
    EXPECT_EQ(dejaPaye(a), 0.0);
    // None of these steps may show a message.
    EXPECT_TRUE(env.dialogues.textes().isEmpty());
}

// A negative IdRef designates a voucher: -3 is the BonsCadeau row with identifier 3, which is
// inserted directly with DejaPaye 0.
TEST_F(GrandLivre, LeDernierPaiementDunBonSupprimeRemetSonPayeAZero)
{
    sql("INSERT INTO BonsCadeau (Identifiant, IdDonateur, IdBenef, NbJours, DejaPaye) VALUES (3, ?, ?, 2, 0)",
        {dupont, martin});
    const int paiement = payer(-3, 80);
    EXPECT_EQ(valeur("SELECT DejaPaye FROM BonsCadeau").toDouble(), 80.0);
    // Deleting the voucher's only payment brings DejaPaye back to 0 rather than leaving the 80.
    ASSERT_TRUE(recettes().SupprimerEcriture(paiement));
    EXPECT_EQ(valeur("SELECT DejaPaye FROM BonsCadeau").toDouble(), 0.0);
    // DescriptionBonC builds the text from the nights and from the donor's and beneficiary's
    // surnames. Once the beneficiary's contact is gone, it returns an empty string rather than a
    // partial text.
    EXPECT_EQ(recettes().DescriptionBonC(3), "2 nuit(s) par Dupont pour Martin");
    sql("DELETE FROM Contact WHERE Identifiant = ?", {martin});
    EXPECT_EQ(recettes().DescriptionBonC(3), "");
}

TEST_F(GrandLivre, UneDepenseNeChangeAucunPayeMemeQuandSaReferenceEstCelleDUneReservation)
{
    payer(a, 40);
    // An expense's reference is a supplier, even when a reservation has the same identifier.
    sql("UPDATE Reservation SET DejaPaye = 40");
    const int depense = payer(a, 30, TypeEcriture::Depense);
    const int autre = payer(b, 12, TypeEcriture::Depense);
    EXPECT_EQ(dejaPaye(a), 40.0);
    EXPECT_EQ(dejaPaye(b), 40.0);
    // Deleting the expenses must not recompute either stay.
    ASSERT_TRUE(recettes().SupprimerEcriture(depense));
    ASSERT_TRUE(recettes().SupprimerEcriture(autre));
    EXPECT_EQ(dejaPaye(a), 40.0);
    EXPECT_EQ(dejaPaye(b), 40.0);
}

// Each pass leaves out one field in turn: pass 0 has no date, pass 1 no amount, pass 2 no mode.
// Each refusal shows the same message once and writes nothing.
TEST_F(GrandLivre, UneEcritureSansDateMontantOuModeNestPasEnregistree)
{
    const QStringList avant = instantane({"DepRec", "Reservation"});
    for (int manque = 0; manque < 3; ++manque) {
        TEcriture e = recettes().CreerEcriture(TypeEcriture::Recette);
        e.IdRef = a;
        if (manque != 0) e.DateEcr = juillet(1);
        if (manque != 1) e.Montant = 10;
        if (manque != 2) e.ModePaie = 1;
        EXPECT_FALSE(recettes().EnregistrerEcriture(e));
    }
    EXPECT_EQ(
        env.dialogues.textes(), QStringList(3, u"Vous devez saisir une date, un montant et le mode de paiement."_qs));
    // The snapshots compare DepRec and Reservation as wholes, so neither the entry nor a paid
    // amount may have been written.
    EXPECT_EQ(instantane({"DepRec", "Reservation"}), avant);
}

// A receipt's RefPiece takes the NumFac of the stay it pays. It follows the entry when the entry
// is moved, and it is refreshed when TotalEncaisse recomputes the stay.
TEST_F(GrandLivre, UneRecettePorteLeNumeroDeFactureDeCeQuElleRegle)
{
    sql("UPDATE Reservation SET NumFac = 'FA2026-9' WHERE Identifiant = ?", {a});
    const int paiement = payer(a, 25);
    EXPECT_EQ(valeur("SELECT RefPiece FROM DepRec").toString(), "FA2026-9");
    // Moved to an unnumbered reservation, it no longer carries the number.
    auto e = recettes().ModifierEcriture(paiement);
    e->IdRef = b;
    ASSERT_TRUE(recettes().EnregistrerEcriture(*e));
    EXPECT_EQ(valeur("SELECT RefPiece FROM DepRec").toString(), "");
    // TotalEncaisse sums b's receipts, here the single 25.
    EXPECT_EQ(recettes().TotalEncaisse(b), 25.0);
    // An entry written without it receives it at the next recomputation.
    sql("UPDATE Reservation SET NumFac = 'FA2026-10' WHERE Identifiant = ?", {b});
    // Setting NumFac by SQL bypasses the ledger; the next TotalEncaisse call copies the number
    // into the entry's RefPiece.
    EXPECT_EQ(recettes().TotalEncaisse(b), 25.0);
    EXPECT_EQ(valeur("SELECT RefPiece FROM DepRec").toString(), "FA2026-10");
}

// Identifier 404 does not exist. Each call shows its own message, in call order, and the recorder
// is emptied before the second part.
TEST_F(GrandLivre, EcritureIntrouvableOuPanneDuRecalcul)
{
    EXPECT_FALSE(recettes().ModifierEcriture(404));
    EXPECT_FALSE(recettes().SupprimerEcriture(404));
    EXPECT_EQ(env.dialogues.textes(),
        (QStringList{u"Mise à jour impossible, la dépense ou la recette n'a pas été trouvée."_qs,
            u"Erreur lors de la suppression d'une dépense ou d'une recette : la dépense ou la recette n'a pas été "
            u"trouvée."_qs}));
    env.dialogues.vider();

    // The entry and the paid amount go together or not at all.
    panne("UPDATE OF DejaPaye", "Reservation");
    // panne makes the update of DejaPaye on Reservation fail with the error text seen in the
    // expected message. The snapshot taken after it shows that the inserted entry was undone along
    // with the failed update.
    const QStringList avant = instantane({"DepRec", "Reservation"});
    TEcriture e = recettes().CreerEcriture(TypeEcriture::Recette);
    e.DateEcr = juillet(1);
    e.Montant = 10;
    e.ModePaie = 1;
    e.IdRef = a;
    // Every field is valid here, so the refusal can only come from the failed update.
    EXPECT_FALSE(recettes().EnregistrerEcriture(e));
    EXPECT_EQ(instantane({"DepRec", "Reservation"}), avant);
    EXPECT_EQ(env.dialogues.textes(),
        QStringList{u"Erreur lors de l'enregistrement d'une dépense ou d'une recette : disque plein"_qs});
}

// A reservation save never takes DejaPaye from the caller. The 500 set on r is stored as 0. A copy
// loaded before a payment is saved with the ledger's 100, which is also written back into the
// copy.
TEST_F(GrandLivre, EnregistrerUneReservationGardeLePayeDuGrandLivre)
{
    sql("INSERT INTO Prestation (Identifiant, TypePrest, Nom) VALUES (1, 0, 'Chambre bleue')");
    TReservation r;
    r.IdContact = dupont;
    r.DateDeb = juillet(20);
    r.DateFin = juillet(21);
    r.Etat = EtatReservation::Option;
    r.hebergements.append({1, -1, {90.91, 0, 9.09, 0, 100, 0, 0}, 100});
    r.montants = {181.82, 0, 18.18, 0, 200, 0, 200};
    r.DejaPaye = 500; // whatever the screen says
    ASSERT_TRUE(velorin.reservations().EnregistrerReservation(r));
    EXPECT_EQ(dejaPaye(r.Identifiant), 0.0);

    // The editor loaded it; meanwhile a payment is taken elsewhere; the editor then saves.
    const TReservation affichee = velorin.reservations().ChargerReservation(r.Identifiant);
    // The payment recomputes DejaPaye to 100 while affichee still holds 0.
    payer(r.Identifiant, 100);
    TReservation enregistree = affichee;
    enregistree.Etat = EtatReservation::Reserve;
    ASSERT_TRUE(velorin.reservations().EnregistrerReservation(enregistree));
    EXPECT_EQ(dejaPaye(r.Identifiant), 100.0);
    EXPECT_EQ(enregistree.DejaPaye, 100.0);
    // The editor's other change, the state, is still saved.
    EXPECT_EQ(valeur("SELECT Etat FROM Reservation WHERE Identifiant = ?", {r.Identifiant}).toInt(),
        EtatReservation::Reserve);
}

// Seven entries are saved, but only four appear in the receipt listing. The expense has another
// type, the 31 July receipt lies after the range, and the mode-8 receipt drops out once its mode
// is deleted.
TEST_F(GrandLivre, LaListeTrieeParModeAvecSesRupturesEtSesNoms)
{
    sql("INSERT INTO ModePaie (Identifiant, Nom) VALUES (8, 'Troc')");
    payer(a, 100, TypeEcriture::Recette, juillet(3), 2, "Séjour");
    payer(b, 50, TypeEcriture::Recette, juillet(2), 1, "Séjour");
    payer(a, 20, TypeEcriture::Recette, juillet(1), 2, "Repas");
    payer(0, 7, TypeEcriture::Recette, juillet(4), 1, "Divers");
    payer(a, 9, TypeEcriture::Recette, juillet(5), 8);
    payer(fournisseur, 30, TypeEcriture::Depense, juillet(2), 2, "Pain");
    payer(a, 1000, TypeEcriture::Recette, juillet(31));
    sql("DELETE FROM ModePaie WHERE Identifiant = 8");

    // Dates in reverse order are swapped.
    const auto liste
        = recettes().ListeEcritures(TypeEcriture::Recette, TriEcritures::ModeEtDate, juillet(30), juillet(1));
    ASSERT_TRUE(liste);
    EXPECT_EQ(liste->Titre, "Liste des recettes");
    EXPECT_EQ(liste->ColonneNom, "Client");
    // The subtitle shows the dates swapped into order, from 01/07 to 30/07.
    EXPECT_EQ(liste->SousTitre, "du 01/07/2026 au 30/07/2026\ntriées par mode de paiement et date");
    EXPECT_TRUE(liste->sousTotaux);
    // Sorted by mode, then date: mode 1 (Espèces) on 2 and 4 July, then mode 2 (Chèque) on 1 and 3
    // July. The mode name is repeated in the break column that drives the subtotals, and the entry
    // with IdRef 0 has no client name.
    EXPECT_EQ(liste->lignes,
        (QList<TLigneListeEcritures>{{1, juillet(2), "", "Séjour", "Espèces", 50, "Espèces", "Paul Martin"},
            {2, juillet(4), "", "Divers", "Espèces", 7, "Espèces", ""},
            {3, juillet(1), "", "Repas", "Chèque", 20, "Chèque", "Jean Dupont"},
            {4, juillet(3), "", "Séjour", "Chèque", 100, "Chèque", "Jean Dupont"}}));
    // The listing's rows are also written to TmpLDepRec, four of them here.
    EXPECT_EQ(valeur("SELECT COUNT(*) FROM TmpLDepRec").toInt(), 4);

    const auto depenses
        = recettes().ListeEcritures(TypeEcriture::Depense, TriEcritures::Saisie, juillet(1), juillet(30));
    ASSERT_TRUE(depenses);
    EXPECT_EQ(depenses->Titre, "Liste des dépenses");
    EXPECT_EQ(depenses->ColonneNom, "Fournisseur");
    // Sorted in entry order, the expense listing has no subtotals and leaves the break column
    // empty; its name column shows the supplier's company.
    EXPECT_FALSE(depenses->sousTotaux);
    ASSERT_EQ(depenses->lignes.size(), 1);
    EXPECT_EQ(depenses->lignes.first().Nom, "Boulangerie du Pont");
    EXPECT_EQ(depenses->lignes.first().Rupture, "");

    // There is no expense from 20 to 25 July, so the call returns an empty result and shows a
    // message.
    EXPECT_FALSE(recettes().ListeEcritures(TypeEcriture::Depense, TriEcritures::Date, juillet(20), juillet(25)));
    EXPECT_EQ(env.dialogues.textes(),
        QStringList{u"Le programme n'a trouvé aucune recette ou dépense pour la sélection de dates."_qs});
}

// The tourist tax a guest pays is the commune's: it names its stay and carries its invoice
// number, but never counts in what the stay has paid nor in the house's income listing.
TEST_F(GrandLivre, LaTaxeDeSejourEncaisseeResteHorsDuPayeEtDesRecettes)
{
    sql("UPDATE Reservation SET NumFac = 'FA2026-7' WHERE Identifiant = ?", {a});
    payer(a, 100, TypeEcriture::Recette, juillet(1));
    // The 5.28 is saved as a tourist-tax entry on stay a.
    const int taxe = payer(a, 5.28, TypeEcriture::TaxeSejour, juillet(2));
    EXPECT_EQ(dejaPaye(a), 100.0);
    EXPECT_EQ(recettes().TotalEncaisse(a), 100.0);
    // The tax entry still carries a's invoice number.
    EXPECT_EQ(valeur("SELECT RefPiece FROM DepRec WHERE Identifiant = ?", {taxe}).toString(), "FA2026-7");
    const auto liste = recettes().ListeEcritures(TypeEcriture::Recette, TriEcritures::Date, juillet(1), juillet(30));
    ASSERT_TRUE(liste);
    ASSERT_EQ(liste->lignes.size(), 1);
    EXPECT_EQ(liste->lignes.first().Montant, 100.0);

    // Typed as a payment of the stay by mistake, then put back: the paid amount follows.
    auto e = recettes().ModifierEcriture(taxe);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->TypeEcr, TypeEcriture::TaxeSejour);
    e->TypeEcr = TypeEcriture::Recette;
    ASSERT_TRUE(recettes().EnregistrerEcriture(*e));
    // Counted as income, the tax entry adds to a: 100 + 5.28 = 105.28. Set back to tourist tax, a
    // returns to 100.
    EXPECT_EQ(dejaPaye(a), 105.28);
    e->TypeEcr = TypeEcriture::TaxeSejour;
    ASSERT_TRUE(recettes().EnregistrerEcriture(*e));
    EXPECT_EQ(dejaPaye(a), 100.0);

    // Received for no stay, or for a stay deleted meanwhile: refused, nothing stored.
    const QStringList avant = instantane({"DepRec", "Reservation"});
    // 0 names no stay, and 999 a stay that does not exist. Each is refused with its own message;
    // only the first message's opening is checked.
    for (const int idRef : {0, 999}) {
        TEcriture sansSejour = recettes().CreerEcriture(TypeEcriture::TaxeSejour);
        sansSejour.DateEcr = juillet(3);
        sansSejour.Montant = 2;
        sansSejour.ModePaie = 1;
        sansSejour.IdRef = idRef;
        EXPECT_FALSE(recettes().EnregistrerEcriture(sansSejour)) << idRef;
    }
    EXPECT_EQ(instantane({"DepRec", "Reservation"}), avant);
    EXPECT_EQ(env.dialogues.textes().size(), 2);
    EXPECT_TRUE(env.dialogues.textes().first().startsWith(u"La taxe de séjour encaissée concerne une réservation"_qs));
}

// The fixture has already called creerModesPaiement once. Calling it again here, and from a second
// DMVelorin on the same data folder, still leaves 7 modes and no message.
TEST_F(GrandLivre, LesModesDePaiementNeSontCreesQuUneFois)
{
    velorin.creerModesPaiement();
    DMCommun autreCommun(env.services(), env.programme());
    autreCommun.setDossierDonnees(env.donnees());
    DMVelorin autrePoste(autreCommun);
    autrePoste.creerModesPaiement();
    EXPECT_EQ(valeur("SELECT COUNT(*) FROM ModePaie").toInt(), 7);
    EXPECT_TRUE(env.dialogues.textes().isEmpty());
}

// ---------------------------------------------------------------------------------------------
// Two workstations printing a listing at once

namespace {
// Names the data folder a child process lists the ledger of, and the kind it lists.
const char* const variableDossierListes = "VELORIN_TEST_DOSSIER_LISTES";
const char* const variableTypeListe = "VELORIN_TEST_TYPE_LISTE";
// The parent stores this many entries of each kind, and each child checks that its listing has
// exactly that count.
constexpr int recettesListees = 30;
constexpr int depensesListees = 20;
} // namespace

// One workstation: lists its kind of entries twenty times. Runs only as a child process of the
// test below.
TEST(ListesConcurrentes, Poste)
{
    // Without the variable, the test was run directly rather than by lancerPostes, so it skips.
    const QString dossier = qEnvironmentVariable(variableDossierListes);
    if (dossier.isEmpty()) GTEST_SKIP() << "started by DeuxListesALaFoisNeSeMelangentPas";
    const int type = qEnvironmentVariableIntValue(variableTypeListe);
    // Opens the parent's data folder through its own DMCommun, as a separate workstation would.
    EnvironnementTest env(false);
    DMCommun commun(env.services(), env.programme());
    commun.setDossierDonnees(dossier);
    DMVelorin velorin(commun);
    const QString nature = type == TypeEcriture::Recette ? u"Recette"_qs : u"Dépense"_qs;
    // Every row must carry this process's Nature; a row of the other kind would mean the two
    // listings mixed.
    for (int i = 0; i < 20; ++i) {
        const auto liste
            = velorin.recettes().ListeEcritures(type, TriEcritures::Saisie, QDate(2026, 1, 1), QDate(2026, 12, 31));
        ASSERT_TRUE(liste) << env.dialogues.textes().join("\n").toStdString();
        ASSERT_EQ(liste->lignes.size(), type == TypeEcriture::Recette ? recettesListees : depensesListees);
        for (const TLigneListeEcritures& ligne : liste->lignes) ASSERT_EQ(ligne.Nature, nature);
    }
}

// The parent creates the tables through ouvrirBaseVerifiee and fills them. It then starts one
// child per kind, passing the folder and the type in the child's environment.
TEST(ListesConcurrentes, DeuxListesALaFoisNeSeMelangentPas)
{
    // With the shipped description, which the verification builds the tables from.
    EnvironnementTest env;
    {
        // The enclosing block ends commun before the children open the folder.
        DMCommun commun(env.services(), env.programme());
        ouvrirBaseVerifiee(commun, env.donnees());
        BaseDonnees& base = commun.base();
        base.executer("INSERT INTO ModePaie (Identifiant, Nom) VALUES (1, 'Espèces')");
        // Identifiers 1 to 30 are receipts and 31 to 50 are expenses, all dated 4 March with mode
        // 1 and no reference.
        for (int i = 1; i <= recettesListees + depensesListees; ++i) {
            const bool recette = i <= recettesListees;
            base.executer("INSERT INTO DepRec (Identifiant, TypeEcr, DateEcr, Montant, ModePaie, IdRef, Nature) "
                          "VALUES (?, ?, '2026-03-04', 10, 1, 0, ?)",
                {i, recette ? 1 : 0, recette ? u"Recette"_qs : u"Dépense"_qs});
        }
    }
    QList<QProcessEnvironment> postes;
    for (const int type : {TypeEcriture::Recette, TypeEcriture::Depense}) {
        QProcessEnvironment environnement;
        environnement.insert(variableDossierListes, env.donnees());
        environnement.insert(variableTypeListe, QString::number(type));
        postes.append(environnement);
    }
    lancerPostes("ListesConcurrentes.Poste", postes);
}
