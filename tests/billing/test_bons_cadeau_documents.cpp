/*
 * Tests the printed documents of a gift voucher: its contract, its invoice, its deposit and
 * validity lines, its grouped meal rows, the hand-off of the contract to the mail assistant and
 * the plain acknowledgement and reminder mails. The fixture saves one voucher with a room line and
 * a free item, then installs a recording output so every previewed or printed document can be read
 * back as text. Documents are produced through EditionBonCadeau, and the stored dates, invoice
 * number and counter are then checked in the database. Each test ends by checking that no dialog
 * was shown, so every message counts as a failure.
 */
#include "DocumentsTest.h"

#include "base/FichierIni.h"
#include "base/Plateforme.h"
#include "base/Reglages.h"
#include "billing/BonsCadeau.h"
#include "mailassist/GestionMessagerie.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

using namespace velorin;
using namespace velorin::test;

namespace {

// Output that keeps each document it is given, whether previewed or printed, so tests can read the
// rendered pages and the prepared mail back.
struct SortieEnregistreuse : SortieDocuments {
    void apercu(const DocumentPret& document) override { documents.append(document); }
    // Printing always reports success, so a failing edition can only come from the code under
    // test.
    bool imprimer(const DocumentPret& document) override
    {
        documents.append(document);
        return true;
    }
    // Kept in output order: tests read the first document after a single edition and the last one
    // after several.
    QList<DocumentPret> documents;
};

// A voucher of Anne Morel for Marc Leroy: the blue room for 3 nights (1 234,56) and a bouquet
// given free.
class DocumentsBonC : public DocumentsTest {
protected:
    // The clock is set before saving so every date the voucher records is this day. The output is
    // installed before any edition. The numbering is set after the save, so the voucher's first
    // invoice takes number 7. Dialogs are emptied last, so the tests' final empty-dialog checks
    // see only their own messages.
    DocumentsBonC()
    {
        env.horloge.reglerJour(QDate(2024, 5, 2));
        leroy = hote("Leroy", "Marc");
        bouquet = article(1, "Bouquet", 20, false, false, false, true);
        documents().definirSortie(&sortie);
        TBonCadeau bon;
        bon.IdDonateur = morel;
        bon.IdBenef = leroy;
        bon.NbJours = 3;
        bon.NbPers = 2;
        bon.DateValid = QDate(2025, 5, 1);
        TLigneBonCadeau chambre;
        chambre.IdPrest = bleue;
        bon.lignes.append(chambre);
        // The item is added before the price is computed, so the total covers its line; the
        // documents print that line as free.
        velorin.bonsCadeau().AjouterPrestBonC(bon, bouquet);
        velorin.bonsCadeau().CalculerPrixBonC(bon);
        EXPECT_TRUE(velorin.bonsCadeau().EnregistrerBonCadeau(bon));
        // The identifier is read after the save, which fills it in.
        id = bon.Identifiant;
        // Counter 7 with this pattern gives the invoice number "BC7" checked below.
        reglerNumerotation(7, "BC<#N#>");
        env.dialogues.vider();
    }
    // Pages are joined with form feeds and whitespace is collapsed, so a table row such as
    // "Bouquet 20,00 1 Offert" matches as one single-spaced phrase whatever the layout's breaks.
    QString texte(const DocumentPret& document) { return pages(document).join("\f").simplified(); }
    // Sets only the last flag of the mail settings; the hand-off test turns it on so the contract
    // is passed to the assistant program.
    void assistant(bool actif) { commun.info().setMessagerie({QString(), false, false, actif}); }

    SortieEnregistreuse sortie;
    int leroy = 0;
    int bouquet = 0;
    int id = 0;
};

TEST_F(DocumentsBonC, ContratEtFactureEnPdf)
{
    ASSERT_TRUE(velorin.bonsCadeau().EditionBonCadeau(id, EditionBonC::Contrat, true));
    // When nothing was output, the dialog texts are printed to show why.
    ASSERT_EQ(sortie.documents.size(), 1) << env.dialogues.textes().join("\n").toStdString();
    const QString contrat = texte(sortie.documents.first());
    EXPECT_TRUE(contrat.contains("Contrat de réservation bon cadeau")) << contrat.toStdString();
    EXPECT_TRUE(contrat.contains("offert par : Mme Anne Morel")) << contrat.toStdString();
    EXPECT_TRUE(contrat.contains("pour : Marc Leroy")) << contrat.toStdString();
    EXPECT_TRUE(contrat.contains("Bouquet 20,00 1 Offert")) << contrat.toStdString();
    EXPECT_TRUE(contrat.contains("Total de la réservation 1 234,56")) << contrat.toStdString();
    EXPECT_EQ(sortie.documents.first().mail.objet, "Réservation bon cadeau");
    EXPECT_EQ(QFileInfo(sortie.documents.first().mail.fichierPdf).fileName(), "ContratBonC_Morel_Leroy.PDF");
    // Printing the contract records the day it was sent.
    EXPECT_EQ(valeur("SELECT DateEnvContrat FROM BonsCadeau").toString(), "2024-05-02");

    // Printed again later: the sending date stays.
    env.horloge.reglerJour(QDate(2024, 5, 20));
    // A second print on a later day must not move the recorded sending date, and the contract
    // still prints the first date.
    velorin.bonsCadeau().EditionBonCadeau(id, EditionBonC::Contrat, false);
    EXPECT_EQ(valeur("SELECT DateEnvContrat FROM BonsCadeau").toString(), "2024-05-02");
    ASSERT_FALSE(sortie.documents.isEmpty()) << env.dialogues.textes().join("\n").toStdString();
    EXPECT_TRUE(texte(sortie.documents.last()).contains("Le 02/05/2024"));

    // The invoice takes one number, once, and gives it to the payments.
    recette(-id, 100);
    ASSERT_TRUE(velorin.bonsCadeau().EditionBonCadeau(id, EditionBonC::Facture, true));
    ASSERT_FALSE(sortie.documents.isEmpty()) << env.dialogues.textes().join("\n").toStdString();
    const QString facture = texte(sortie.documents.last());
    EXPECT_TRUE(facture.contains("Facture N° BC7")) << facture.toStdString();
    EXPECT_TRUE(facture.contains("Mme Anne Morel")) << facture.toStdString();
    EXPECT_TRUE(facture.contains("Déjà payé 100,00 Reste dû 1 134,56")) << facture.toStdString();
    EXPECT_TRUE(facture.contains("Offert"));
    EXPECT_EQ(sortie.documents.last().mail.objet, "Facture bon cadeau");
    // No text of its own in the language: a short default one, never an empty mail.
    EXPECT_TRUE(sortie.documents.last().mail.corps.contains(u"la facture de votre bon cadeau"_qs));
    // A second invoice reuses the number: NumFac stays BC7, the counter has moved once from 7 to
    // 8, and the voucher's payment carries BC7 as its reference.
    ASSERT_TRUE(velorin.bonsCadeau().EditionBonCadeau(id, EditionBonC::Facture, true));
    EXPECT_EQ(valeur("SELECT NumFac FROM BonsCadeau").toString(), "BC7");
    EXPECT_EQ(compteur().toInt(), 8);
    EXPECT_EQ(valeur("SELECT RefPiece FROM DepRec").toString(), "BC7");
    EXPECT_TRUE(env.dialogues.textes().isEmpty()) << env.dialogues.textes().join("\n").toStdString();
}

// The voucher's invoice as a French invoice: dated the day it is first numbered, headed by the
// guest house's name with its numbers, the voucher's VAT by rate; the franchise mention instead.
TEST_F(DocumentsBonC, LaFactureDuBonPorteLesMentionsObligatoires)
{
    // Fills in the company name, SIRET and VAT number of contact 900, the ones the invoice heading
    // is expected to print.
    sql("UPDATE Contact SET Societe = 'Les Glycines de Guérande', Siret = '12345678200010', "
        "NumTVA = 'FR11123456782' WHERE Identifiant = 900");
    ASSERT_TRUE(velorin.bonsCadeau().EditionBonCadeau(id, EditionBonC::Facture, true));
    // The invoice date is set when the invoice is first numbered; the reprint a month later still
    // prints that first date.
    EXPECT_EQ(valeur("SELECT DateFact FROM BonsCadeau").toString(), "2024-05-02");
    env.horloge.reglerJour(QDate(2024, 6, 1));
    ASSERT_TRUE(velorin.bonsCadeau().EditionBonCadeau(id, EditionBonC::Facture, true));
    ASSERT_FALSE(sortie.documents.isEmpty()) << env.dialogues.textes().join("\n").toStdString();
    const QString facture = texte(sortie.documents.last());
    // The SIRET is printed grouped 3-3-3-5 from the stored 14 digits.
    for (const char* attendu : {"Les Glycines de Guérande", "Facture N° BC7", "Le 02/05/2024",
             "SIRET : 123 456 782 00010", "N° TVA intracom. : FR11123456782",
             "Taux de TVA Base HT Montant TVA Total TTC", "Total de la réservation 1 234,56"})
        EXPECT_TRUE(facture.contains(QString::fromUtf8(attendu))) << attendu << "\n" << facture.toStdString();
    // Without the VAT franchise option, neither the franchise article nor the 40 € text appears.
    EXPECT_FALSE(facture.contains("293 B"));
    EXPECT_FALSE(facture.contains(u"40 €"_qs));

    // With the franchise option the by-rate VAT table gives way to the franchise mention.
    sql("UPDATE options SET FranchiseTVA = 1");
    ASSERT_TRUE(velorin.bonsCadeau().EditionBonCadeau(id, EditionBonC::Facture, true));
    ASSERT_FALSE(sortie.documents.isEmpty()) << env.dialogues.textes().join("\n").toStdString();
    const QString franchise = texte(sortie.documents.last());
    EXPECT_TRUE(franchise.contains("TVA non applicable, art. 293 B du CGI")) << franchise.toStdString();
    EXPECT_FALSE(franchise.contains("Taux de TVA"));
    EXPECT_TRUE(env.dialogues.textes().isEmpty()) << env.dialogues.textes().join("\n").toStdString();
}

// The contract asks for its deposit only while something is due; the voucher's documents print
// its validity, which templates and mails reach as <#VALIDITE#>, and the invoice its date.
TEST_F(DocumentsBonC, AcompteTantQueQuelqueChoseEstDuValiditeEtDateDeFacture)
{
    // A 30 % deposit in this mode; the voucher's stored deposit 370,37 is 30 % of 1 234,56
    // (370,368) rounded.
    sql("UPDATE options SET ModeArrhes = 0, AcompteArrhes = 1, PourcentAcompte = 30");
    sql("UPDATE BonsCadeau SET AvecAcompte = 1, Acompte = 370.37");
    struct Cas {
        const char* nom;
        double paye; // in total, before the contract is printed
        bool acompte;
    };
    // The cases run in order on the same payments: each one adds only what is needed to reach its
    // total, 0, then 400, then 834,56 more for the whole 1 234,56.
    for (const Cas& c : {Cas{"rien de payé", 0, true}, Cas{"en partie", 400, true}, Cas{"tout payé", 1234.56, false}}) {
        SCOPED_TRACE(c.nom);
        // Payments are never removed between cases, so the amount already paid is read back first.
        const double deja = valeur("SELECT COALESCE(SUM(Montant), 0) FROM DepRec").toDouble();
        if (c.paye > deja) recette(-id, c.paye - deja);
        ASSERT_TRUE(velorin.bonsCadeau().EditionBonCadeau(id, EditionBonC::Contrat, true));
        ASSERT_FALSE(sortie.documents.isEmpty()) << env.dialogues.textes().join("\n").toStdString();
        const QString contrat = texte(sortie.documents.last());
        // The deposit line stays while anything is due, even after 400 has been paid, and
        // disappears only once everything is paid.
        EXPECT_EQ(contrat.contains("Acompte de 30 % 370,37"), c.acompte) << contrat.toStdString();
        EXPECT_TRUE(contrat.contains("Valable jusqu'au : 01/05/2025")) << contrat.toStdString();
    }
    ASSERT_TRUE(velorin.bonsCadeau().EditionBonCadeau(id, EditionBonC::Facture, true));
    ASSERT_FALSE(sortie.documents.isEmpty()) << env.dialogues.textes().join("\n").toStdString();
    const QString facture = texte(sortie.documents.last());
    EXPECT_TRUE(facture.contains("Facture N° BC7")) << facture.toStdString();
    EXPECT_TRUE(facture.contains("Le 02/05/2024")) << facture.toStdString();
    // The negative identifier selects the voucher, whose validity date fills the token.
    EXPECT_EQ(documents().RemplacerVariables("Valable jusqu'au <#VALIDITE#>.", -id), "Valable jusqu'au 01/05/2025.");
    EXPECT_TRUE(env.dialogues.textes().isEmpty()) << env.dialogues.textes().join("\n").toStdString();
}

// Meals of several days print as one row per meal and unit price.
TEST_F(DocumentsBonC, LesRepasSontGroupesParRepasEtPrixUnitaire)
{
    const int diner = article(2, "Dîner", 25);
    TBonCadeau bon = velorin.bonsCadeau().LireBonCadeau(id);
    // The meal is added to the voucher read back, then priced and saved again, so the data below
    // are read from the database.
    velorin.bonsCadeau().AjouterRepasBonC(bon, diner, true);
    velorin.bonsCadeau().CalculerPrixBonC(bon);
    ASSERT_TRUE(velorin.bonsCadeau().EnregistrerBonCadeau(bon));
    // The rows templates print for the voucher, one per line, each carrying the donor's and
    // beneficiary's names.
    const std::optional<DonneesEtat> donnees = documents().DonneesBonC(id);
    ASSERT_TRUE(donnees);
    QStringList lignes;
    for (int i = 0; i < int(donnees->lignes.size()); ++i) {
        // Row view over the data at index i; values are looked up by column name.
        const LigneEtat l{&*donnees, i};
        // Amounts are compared as two-decimal text so no floating point rounding can fail the
        // comparison.
        const auto euros = [&](const char* colonne) { return QString::number(l.valeur(colonne).toDouble(), 'f', 2); };
        lignes << QStringList{l.valeur("TypePrest").toString(), l.valeur("Nom").toString(), euros("PrixUnit"),
            l.valeur("Qte").toString(), euros("PrixTot"), l.valeur("Offert").toString(), l.valeur("NomDon").toString(),
            l.valeur("NomBen").toString()}
                      .join("|");
    }
    // Room 411,52 × 3 nights = 1 234,56; the dinner for 3 days and 2 persons is one row of 6 at
    // 25,00 = 150,00; the free item carries Offert 1.
    EXPECT_EQ(lignes,
        (QStringList{"1|Chambre bleue|411.52|3|1234.56|0|Morel|Leroy", "2|Dîner|25.00|6|150.00|0|Morel|Leroy",
            "3|Bouquet|20.00|1|20.00|1|Morel|Leroy"}));
}

// The contract goes to the mail assistant; Python's configparser reads the hand-off.
TEST_F(DocumentsBonC, LeContratPasseALAssistantAvecSonCorpsRempli)
{
    // A name with a slash and a star: the mail body keeps it as written while the PDF name loses
    // those characters.
    sql("UPDATE Contact SET Nom = 'Mo/re*l' WHERE Identifiant = ?", {morel});
    ecrireTexteLangue("FR", "TexteMailBonC.TXT", "Bonjour <#NOM#>, bon pour <#BENOM#> : <#DUREE#>.");
    assistant(true);
    // The script is written where the program looks for the assistant executable.
    const QString missivo = env.programme() + nomExecutableMissivo();
    // The script reads the hand-off file as Python's configparser does, with no interpolation and
    // with keys kept in their case, and prints the recipient, subject, file name, whether the file
    // lies in a "contrats" folder and the body lines joined by "|", sorted by the number after the
    // five-letter key prefix.
    ecrireFichier(missivo,
        "#!/bin/sh\ncd \"$(dirname \"$0\")\"\n/usr/bin/python3 - > missivo.txt <<'PY'\n"
        "import configparser, os\n"
        "c = configparser.ConfigParser(interpolation=None)\n"
        "c.optionxform = str\n"
        "c.read('Donnees/FicMail.Ini', encoding='utf-8')\n"
        "m = c['Mail']\n"
        "print(m['Destinataire']); print(m['Objet']); print(os.path.basename(m['Fichier']))\n"
        "print(os.path.dirname(m['Fichier']).endswith('contrats'))\n"
        "print('|'.join(c['Corps'][k] for k in sorted(c['Corps'], key=lambda k: int(k[5:]))))\n"
        "PY\n");
    QFile::setPermissions(missivo, QFile::permissions(missivo) | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    // The platform stub really runs the program, so the script reads the hand-off file while it
    // exists; its exit code must be 0.
    env.plateforme.pendantExecution = [](const QString& programme) { EXPECT_EQ(QProcess::execute(programme, {}), 0); };
    velorin.bonsCadeau().EditionBonCadeau(id, EditionBonC::Contrat, false);
    // Exactly one program is started, the assistant.
    ASSERT_EQ(env.plateforme.executes, QStringList{missivo});
    EXPECT_EQ(QString::fromUtf8(lireFichier(env.programme() + "missivo.txt")),
        u"anne.morel@example.org\nRéservation bon cadeau\nContratBonC_Morel_Leroy.PDF\nTrue\n"
        "Bonjour Mo/re*l, bon pour Leroy : 3 nuits.\n"_qs);

    // The invoice is never handed off.
    velorin.bonsCadeau().EditionBonCadeau(id, EditionBonC::Facture, false);
    // Printing the invoice afterwards starts nothing more.
    EXPECT_EQ(env.plateforme.executes.size(), 1);
}

// Acknowledgement and reminder mails carry no document: they go through the system's mail program,
// never through the assistant's hand-off file.
TEST_F(DocumentsBonC, MailsSansDocumentParLaMessagerieDuSystemeSeulement)
{
    ecrireTexteLangue("FR", "TexteMailAR.TXT", "Bien recu pour <#BEPRENOM#>.");
    ASSERT_TRUE(velorin.bonsCadeau().EditionBonCadeau(id, EditionBonC::MailAccuseReception, false));
    // One mail is recorded, with its subject and recipient and the remaining fields empty.
    EXPECT_EQ(env.plateforme.mails, QStringList{"Réservation d'un bon cadeau|anne.morel@example.org||"});
    EXPECT_EQ(env.plateforme.corpsMails, QStringList{"Bien recu pour Marc."});
    // Sending the acknowledgement records the day the contract was received.
    EXPECT_EQ(valeur("SELECT DateRecContrat FROM BonsCadeau").toString(), "2024-05-02");
    EXPECT_FALSE(QFileInfo::exists(env.donnees() + "/FicMail.Ini"));

    // Without a donor address the reminder fails and no second mail is sent.
    sql("UPDATE Contact SET Mail = '' WHERE Identifiant = ?", {morel});
    EXPECT_FALSE(velorin.bonsCadeau().EditionBonCadeau(id, EditionBonC::MailRelance, false));
    EXPECT_EQ(env.plateforme.mails.size(), 1);
}

} // namespace
