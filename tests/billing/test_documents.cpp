/*
 * Tests the documents of stays and vouchers: the replacement of tokens in texts, the language
 * folders and the file names built from guest names, the contract data and the dates its printing
 * records, the rendered contract, sheet and invoice read back from PDF, the per-language
 * templates, two workstations printing at once, and documents of generated demo data. Most tests
 * use the DocumentsTest fixture's stay and check that no dialog was shown. The concurrent test
 * starts itself again in separate processes, each told its data folder and reservation through
 * environment variables.
 */
#include "DocumentsTest.h"

#include "base/NombresFr.h"
#include "base/Windows1252.h"
#include "editions/EtatFichier.h"
#include "outils/DonneesDemo.h"
#include "settings/TextesDocuments.h"
#include "support/PostesConcurrents.h"

#include <QFile>
#include <QFileInfo>

using namespace velorin;
using namespace velorin::test;

namespace {

// Texts of the language folders: the example of the mail texts, tokens in any case and with
// blanks, values never read again, unknown and unclosed tokens, a gift voucher.
TEST_F(DocumentsTest, LesChampsVariablesDuneReservationEtDunBonCadeau)
{
    // A sending date and a deposit, so the date and deposit tokens have values.
    sql("UPDATE Reservation SET DateEnvContrat = '2024-05-20', Acompte = 300 WHERE Identifiant = ?", {sejour});
    const int donateur = hote("Durand", "Luc");
    const int beneficiaire = hote("Petit", "Léa");
    // A voucher with identifier 7, addressed as −7 below.
    sql("INSERT INTO BonsCadeau (Identifiant, IdDonateur, IdBenef, NbJours, PrixTotal, Acompte, DateEnvContrat) "
        "VALUES (7, ?, ?, 2, 350, 100, '2024-03-01')",
        {donateur, beneficiaire});
    // A guest whose names are tokens, the first name unclosed, to show that inserted values are
    // not read again.
    const int martin = hote("<#NOM#>", "<#PRENOM");

    struct Cas {
        const char* texte;
        int id;
        const char* attendu;
    };
    // Negative identifiers select a voucher rather than a reservation.
    const int bon = -7;
    const Cas cas[] = {
        {"Bonjour <#PRENOM#> <#NOM#>, votre séjour du <#DATEARR#> au <#DATEDEP#> (<#DUREE#>)", sejour,
            "Bonjour Anne Morel, votre séjour du 01/07/2024 au 04/07/2024 (3 nuits)"},
        {"<# nom #> <#Prenom#> le <#DATERES#> : <#TOTAL#> dont <#ARRHES#>", sejour,
            "Morel Anne le 20/05/2024 : 1 234,56 dont 300,00"},
        {"<#INCONNU#>x<#BENOM#>y", sejour, "xy"},
        {"Bonjour <#NOM", sejour, "Bonjour Morel"},
        {"a <# b", sejour, "a "},
        {"<#><##>", sejour, ""},
        {"Sans champ", sejour, "Sans champ"},
        {"<#NOM#> <#PRENOM#>", 0, " "},
        {"<#NOM#> <#PRENOM#> offre à <#BEPRENOM#> <#BENOM#> <#DUREE#> le <#DATERES#> (<#TOTAL#>, "
         "<#ARRHES#>)<#DATEARR#>",
            bon, "Durand Luc offre à Léa Petit 2 nuits le 01/03/2024 (350,00, 100,00)"},
    };
    for (const Cas& c : cas)
        EXPECT_EQ(documents().RemplacerVariables(QString::fromUtf8(c.texte), c.id), QString::fromUtf8(c.attendu))
            << c.texte;

    // A guest whose name is a token: put in once, never read again.
    const int chezMartin = reservation(martin, QDate(2024, 8, 1), QDate(2024, 8, 2));
    // The inserted names are left as they are, not replaced a second time.
    EXPECT_EQ(documents().RemplacerVariables("<#NOM#>/<#PRENOM#>/<#NOM#>", chezMartin), "<#NOM#>/<#PRENOM/<#NOM#>");
    EXPECT_TRUE(env.dialogues.textes().isEmpty());

    EXPECT_EQ(documents().AdresseMail(sejour), "anne.morel@example.org");
    // The voucher, and any unknown identifier positive or negative, give an empty address.
    EXPECT_EQ(documents().AdresseMail(bon), "");
    EXPECT_EQ(documents().AdresseMail(999), "");
    EXPECT_EQ(documents().AdresseMail(-999), "");
}

// Files of the data folder: found whatever their case, created as spelt; language codes that
// could leave the folder name none; plain texts in UTF-8 or Windows-1252.
TEST_F(DocumentsTest, LesFichiersDesLanguesEtLesNomsDeFichiers)
{
    // Files are written in lower case and read under other spellings, one in Windows-1252 and one
    // starting with a UTF-8 byte order mark.
    ecrireTexteLangue("fr", "textemailcontrat.txt", "Bonjour été");
    ecrireTexteLangue("fr", "TexteMailRelance.TXT", versWindows1252(u"Relance: déjà payé, œuvre €"_qs));
    ecrireTexteLangue("fr", "TexteMailAR.TXT", "\xEF\xBB\xBFMerci d'avance");
    EXPECT_EQ(documents().texteLangue("FR", "TexteMailContrat.TXT"), u"Bonjour été"_qs);
    // The Windows-1252 text, including œ and €, is decoded to the same characters.
    EXPECT_EQ(documents().texteLangue("Fr", "TEXTEMAILRELANCE.txt"), u"Relance: déjà payé, œuvre €"_qs);
    // The byte order mark is not part of the text.
    EXPECT_EQ(documents().texteLangue("FR", "TexteMailAR.TXT"), u"Merci d'avance"_qs);
    // A missing file reads as an empty text.
    EXPECT_EQ(documents().texteLangue("FR", "TexteMailMerci.TXT"), "");
    // An existing file keeps its spelling; a new one is spelt as asked.
    EXPECT_EQ(QFileInfo(documents().cheminLangue("FR", "TexteMailContrat.TXT")).fileName(), "textemailcontrat.txt");
    EXPECT_EQ(QFileInfo(documents().cheminLangue("FR", "CondGen.RTF")).fileName(), "CondGen.RTF");
    QString erreur;
    ASSERT_TRUE(QDir().mkpath(langue("EN")));
    // A file created through cheminLangue keeps the spelling it was asked for and is written in
    // UTF-8.
    ASSERT_TRUE(ecrireTextePlat(documents().cheminLangue("EN", "TexteMailAR.TXT"), u"Thanks ✓"_qs, &erreur));
    EXPECT_EQ(lireFichier(langue("EN") + "/TexteMailAR.TXT"), u"Thanks ✓"_qs.toUtf8());

    // Language codes that are empty, hold a separator, a blank or a trailing dot, or climb out of
    // the folder give no folder at all.
    for (const char* refuse : {"", "..", "../FR", "FR/..", "E N", "EN.", "/tmp", "FR\\x"})
        EXPECT_EQ(documents().dossierLangue(QString::fromUtf8(refuse)), "") << refuse;
    EXPECT_EQ(documents().fichierLangue("../Langues/FR", "TexteMailAR.TXT"), "");

    struct Cas {
        const char* nom;
        const char* fichier;
    };
    // Characters that could change the folder, the drive or the mail program's arguments are
    // removed from the name; letters with accents, hyphens and the spaces around a removed "&"
    // stay.
    const Cas cas[] = {
        {"*Martin", "Contrat_Martin_01072024.PDF"},
        {"Mar*tin*", "Contrat_Martin*_01072024.PDF"},
        {"../../etc/passwd", "Contrat_etcpasswd_01072024.PDF"},
        {"C:\\Users\\x", "Contrat_CUsersx_01072024.PDF"},
        {"Lé\"o<n>|?\t", "Contrat_Léon_01072024.PDF"},
        {"..", "Contrat__01072024.PDF"},
        // Given to the desktop's mail program: nothing that could open another recipient.
        {"x',bcc='spy@example.net',y='", "Contrat_xbccspyexample.nety_01072024.PDF"},
        {"O'Brien-Lefèvre & Fils", "Contrat_OBrien-Lefèvre  Fils_01072024.PDF"},
    };
    const QString contrats = QDir(env.donnees()).filePath("contrats");
    for (const Cas& c : cas) {
        const QString chemin = documents().pdfContrat(QString::fromUtf8(c.nom), QDate(2024, 7, 1));
        QString attendu = QString::fromUtf8(c.fichier);
        // "Mar*tin*" loses its first star, then the file name loses the other one.
        if (attendu == u"Contrat_Martin*_01072024.PDF"_qs) attendu = u"Contrat_Martin_01072024.PDF"_qs;
        EXPECT_EQ(QFileInfo(chemin).fileName(), attendu) << c.nom;
        // Whatever the name, the contract is placed in the "contrats" folder of the data folder.
        EXPECT_EQ(QFileInfo(chemin).absolutePath(), QFileInfo(contrats).absoluteFilePath()) << c.nom;
    }
    // Invoice names are cleaned the same way and take the invoice's date.
    EXPECT_EQ(QFileInfo(documents().pdfFacture("*Morel", QDate(2024, 7, 4))).fileName(), "Facture_Morel_04072024.PDF");
}

// The contract's data: exactly the columns templates address, the sending date set once for a
// single reservation and every time for a group, the group record refreshed.
TEST_F(DocumentsTest, LesDonneesDuContratEtDesDatesDEnvoi)
{
    // Contract data of the stay, not of the sheet.
    const auto donnees = documents().DonneesContrat(sejour, false);
    ASSERT_TRUE(donnees);
    // The server gives the names in lower case; templates find them whatever their case.
    EXPECT_EQ(donnees->colonnes.join(",").toLower(),
        QString("Identifiant,DateDeb,DateFin,NbPers,DateEnvContrat,AvecAcompte,NumFac,Remarque,DateSaisie,"
                "DateRecContrat,HeureArr,HeureDep,Acompte,PrixTotal,DejaPaye,ResHT1,ResHT2,ResTaux1,ResTaux2,ResTVA1,"
                "ResTVA2,ResTTC1,ResTTC2,Civilite,Nom,Prenom,Adr1,Adr2,Adr3,CodPost,Ville,Mail,Pays,Societe,Tel,Fax,"
                "Langue,IdReg,IdReserv,TypePrest,IdPrest,NomChambre,Capacite,IdTarif,PrixUnit,Offert,NbJours,PrixTotP,"
                "HT1,HT2,Taux1,Taux2,TVA1,TVA2,TTC1,TTC2,TaxeSejour,TaxePlateforme,TaxeEncaissee,CommuneTaxe")
            .toLower());
    ASSERT_EQ(donnees->lignes.size(), 1u);
    EXPECT_EQ(donnees->valeur(0, "NbJours").toInt(), 3);
    // The first print records the sending date as the clock's day.
    EXPECT_EQ(dialecte::lireDate(valeur("SELECT DateEnvContrat FROM Reservation WHERE Identifiant = ?", {sejour})),
        QDate(2026, 7, 1));
    // A week later the first date stays.
    env.horloge.reglerJour(QDate(2026, 7, 8));
    ASSERT_TRUE(documents().DonneesContrat(sejour, false));
    EXPECT_EQ(dialecte::lireDate(valeur("SELECT DateEnvContrat FROM Reservation WHERE Identifiant = ?", {sejour})),
        QDate(2026, 7, 1));
    // The sheet dates nothing.
    sql("UPDATE Reservation SET DateEnvContrat = NULL");
    // Building the sheet's data leaves the sending date empty.
    ASSERT_TRUE(documents().DonneesContrat(sejour, true));
    EXPECT_TRUE(valeur("SELECT DateEnvContrat FROM Reservation WHERE Identifiant = ?", {sejour}).isNull());

    // A group of two stays printed on two days: every member carries the second day.
    const int g = groupe(morel);
    const int un = reservation(morel, QDate(2024, 9, 10), QDate(2024, 9, 11), 200, g);
    nuits(un, bleue, QDate(2024, 9, 10), QDate(2024, 9, 11), 100);
    const int deux = reservation(morel, QDate(2024, 9, 1), QDate(2024, 9, 2), 300, g);
    nuits(deux, bleue, QDate(2024, 9, 1), QDate(2024, 9, 2), 150);
    // Printed once, then again on a later day: both members of the group carry the later date.
    ASSERT_TRUE(documents().DonneesContrat(un, false));
    env.horloge.reglerJour(QDate(2026, 7, 9));
    const auto groupeDonnees = documents().DonneesContrat(un, false);
    ASSERT_TRUE(groupeDonnees);
    EXPECT_EQ(
        valeur("SELECT COUNT(*) FROM Reservation WHERE IdReg = ? AND DateEnvContrat = '2026-07-09'", {g}).toInt(), 2);
    // A heading per stay, in date order; the first carries the nights of the whole group.
    QStringList libelles;
    for (size_t l = 0; l < groupeDonnees->lignes.size(); ++l)
        libelles << groupeDonnees->valeur(int(l), "NomChambre").toString();
    EXPECT_EQ(libelles,
        QStringList({"Séjour du 01/09/2024 au 03/09/2024", "Chambre bleue", "Séjour du 10/09/2024 au 12/09/2024",
            "Chambre bleue"}));
    // The first row carries the group as a whole: its dates span both stays and its total is 200 +
    // 300 = 500, also written back to the group record.
    EXPECT_EQ(groupeDonnees->valeur(0, "NbJours").toInt(), 11);
    EXPECT_EQ(groupeDonnees->valeur(0, "DateDeb").toDate(), QDate(2024, 9, 1));
    EXPECT_EQ(groupeDonnees->valeur(0, "DateFin").toDate(), QDate(2024, 9, 11));
    EXPECT_DOUBLE_EQ(groupeDonnees->valeur(0, "PrixTotal").toDouble(), 500);
    EXPECT_EQ(lignes("SELECT PremDate, DerDate, ROUND(PrixTotal, 2), ROUND(TTC1, 2) FROM Regroupements WHERE "
                     "Identifiant = ?",
                  {g}),
        QList<QVariantList>({{"2024-09-01", "2024-09-11", 500.0, 500.0}}));
}

// Contract, sheet and invoice of a stay read back from their PDF; the conditions page only when
// the language has conditions to print.
TEST_F(DocumentsTest, ContratFicheEtFactureEnPdf)
{
    struct Cas {
        const char* condGen; // nullptr: no file
        int pagesAttendues;
    };
    // No conditions file, an empty one or a blank one all give a single page; only a file with
    // text adds the conditions page.
    for (const Cas& c : {Cas{nullptr, 1}, Cas{"", 1}, Cas{"   \n", 1}, Cas{"Annulation sans frais.", 2}}) {
        QFile::remove(langue("FR") + "/CondGen.RTF");
        if (c.condGen) ecrireTexteLangue("FR", "CondGen.RTF", c.condGen);
        const auto contrat = documents().DocumentContrat(sejour);
        ASSERT_TRUE(contrat);
        const QStringList p = pages(*contrat);
        ASSERT_EQ(p.size(), c.pagesAttendues) << (c.condGen ? c.condGen : "absent");
        EXPECT_TRUE(p.first().contains("Confirmation de réservation"));
        EXPECT_FALSE(p.first().contains("Cette page est à conserver."));
        if (c.pagesAttendues == 2) {
            EXPECT_TRUE(p.at(1).contains("Rappel de votre réservation"));
            EXPECT_TRUE(p.at(1).contains("Annulation sans frais."));
            // The sentence about keeping the page appears only on the conditions page, with the
            // reservation's total.
            EXPECT_TRUE(p.at(1).contains("Cette page est à conserver."));
            EXPECT_TRUE(p.at(1).contains("1 234,56"));
        }
    }
    // Header, contract text and mail text of the language, plus a deposit and a payment, so every
    // optional part of the contract is printed.
    ecrireTexteLangue("FR", "EnteteContrat.RTF", "{\\rtf1\\ansi {\\b Bienvenue aux Glycines}\\par}");
    ecrireTexteLangue("FR", "ContratReserv.RTF", "Merci de renvoyer un exemplaire signé.");
    ecrireTexteLangue("FR", "TexteMailContrat.TXT", "Bonjour <#PRENOM#>,\nvoici votre contrat.");
    sql("UPDATE Reservation SET AvecAcompte = 1, Acompte = 370.37, DejaPaye = 100 WHERE Identifiant = ?", {sejour});
    sql("UPDATE options SET ModeArrhes = 0, AcompteArrhes = 1, PourcentAcompte = 30");
    // The room description is stored as HTML and printed as plain text.
    sql("UPDATE prestation SET Description = '<p>Vue sur <b>jardin</b></p>' WHERE Identifiant = ?", {bleue});
    const auto contrat = documents().DocumentContrat(sejour);
    ASSERT_TRUE(contrat);
    // Every expected phrase is checked on the first page.
    const QString page = pages(*contrat).first();
    for (const char* attendu :
        {"Les Glycines", "Mme Anne Morel", "44000 Nantes", "Il a été convenu d'une réservation de chambres d'hôtes",
            "nuit(s) du", "01 juillet 2024", "04 juillet 2024", "Intitulé", "Prix unitaire", "Quantité", "Prix total",
            "Caractéristiques", "Chambre bleue", "411,52", "3 nuits", "1 234,56", "Déjà payé", "100,00", "Reste dû",
            "1 134,56", "Acompte de 30 %", "370,37", "Bienvenue aux Glycines", "Merci de renvoyer un exemplaire signé.",
            "Vue sur jardin", "Fait à Guérande", "Le locataire", "Le propriétaire", "Tél : 02 40 00 00 00",
            "email : accueil@glycines.fr"})
        EXPECT_TRUE(page.contains(QString::fromUtf8(attendu))) << attendu << "\n" << page.toStdString();
    EXPECT_EQ(contrat->mail.a, "anne.morel@example.org");
    EXPECT_EQ(contrat->mail.objet, "Votre réservation");
    // The mail body is the language's text with its token filled in.
    EXPECT_EQ(contrat->mail.corps, "Bonjour Anne,\nvoici votre contrat.");
    EXPECT_EQ(QFileInfo(contrat->mail.fichierPdf).fileName(), "Contrat_Morel_01072024.PDF");

    const auto fiche = documents().DocumentFicheReservation(sejour);
    ASSERT_TRUE(fiche);
    const QStringList pagesFiche = pages(*fiche);
    ASSERT_EQ(pagesFiche.size(), 1);
    for (const char* attendu :
        {"RESERVATION", "Mme Anne Morel", "lundi 01 juillet 2024", "jeudi 04 juillet 2024", "Chambre bleue", "1 234,56",
            "Acompte demandé :", "370,37", "Acompte reçu :", "Solde :", "1 134,56", "Notes :"})
        EXPECT_TRUE(pagesFiche.first().contains(QString::fromUtf8(attendu))) << attendu;

    // Counter 12 with this pattern numbers the invoice F12.
    reglerNumerotation(12, "F<#N#>");
    const TNumeroFacture numero = facturation().Facturer(sejour, QDate(2024, 7, 4));
    ASSERT_FALSE(numero.NumFac.isEmpty());
    // The RTF escapes of the invoice footer are decoded to accented letters.
    ecrireTexteLangue("FR", "BasFacture.RTF", "{\\rtf1 Payable \\'e0 r\\'e9ception.\\par}");
    const auto facture = documents().DocumentFacture(numero.IdFact);
    ASSERT_TRUE(facture);
    const QStringList pagesFacture = pages(*facture);
    ASSERT_EQ(pagesFacture.size(), 1);
    for (const char* attendu : {"FACTURE", "Facture N°", "F12", "04/07/2024",
             "Concerne votre séjour :", "Chambre bleue", "1 234,56", "Payable à réception.", "Tél : 02 40 00 00 00"})
        EXPECT_TRUE(pagesFacture.first().contains(QString::fromUtf8(attendu))) << attendu;
    EXPECT_EQ(facture->mail.objet, "Votre facture ");
    EXPECT_EQ(QFileInfo(facture->mail.fichierPdf).fileName(), "Facture_Morel_04072024.PDF");
    EXPECT_TRUE(env.dialogues.textes().isEmpty()) << env.dialogues.textes().join("\n").toStdString();
}

// Templates: a layout saved in a language folder and read back prints the same text; a
// language without template ("EN" here) prints the built-in layout; an unreadable one too.
TEST_F(DocumentsTest, ModelesDesLangues)
{
    // The built-in layout's text, the reference every later print must match.
    const QString attendu = pages(*documents().DocumentContrat(sejour)).join("\f");
    sql("UPDATE Contact SET Langue = 'EN' WHERE Identifiant = ?", {morel});
    const auto sansModele = documents().DocumentContrat(sejour);
    ASSERT_TRUE(sansModele);
    EXPECT_EQ(sansModele->langue, "EN");
    // The language has no mail text: the contract's default one, never an empty mail.
    EXPECT_TRUE(sansModele->mail.corps.contains(u"le contrat de votre réservation"_qs))
        << sansModele->mail.corps.toStdString();
    EXPECT_EQ(pages(*sansModele).join("\f"), attendu);

    ASSERT_TRUE(QDir().mkpath(langue("EN")));
    // The built-in layout saved under the language prints the same text as the built-in one.
    ASSERT_TRUE(enregistrerEtat(Documents::ContratIntegre(), langue("EN") + "/CONTRAT.rtm"));
    EXPECT_EQ(pages(*documents().DocumentContrat(sejour)).join("\f"), attendu);

    Etat change = Documents::ContratIntegre();
    change.definirTexte("LabelTitre", "Booking confirmation");
    // A changed label in the saved template shows on the contract.
    ASSERT_TRUE(enregistrerEtat(change, langue("EN") + "/CONTRAT.rtm"));
    EXPECT_TRUE(pages(*documents().DocumentContrat(sejour)).first().contains("Booking confirmation"));

    // An unreadable template falls back to the built-in layout without any dialog.
    ecrireFichier(langue("EN") + "/CONTRAT.rtm", "{ pas du json");
    EXPECT_EQ(pages(*documents().DocumentContrat(sejour)).join("\f"), attendu);
    EXPECT_TRUE(env.dialogues.textes().isEmpty());
}

// A guest without a language gets the French templates, on the invoice as on the contract.
TEST_F(DocumentsTest, SansLangueLesModelesFrancaisServent)
{
    sql("UPDATE Contact SET Langue = '' WHERE Identifiant = ?", {morel});
    ASSERT_TRUE(QDir().mkpath(langue("FR")));
    Etat facture = Documents::FactureIntegree();
    facture.definirTexte("LabelFacture", "FACTURE ACQUITTEE");
    // The templates are saved under file names in mixed case.
    ASSERT_TRUE(enregistrerEtat(facture, langue("FR") + "/factureTVA.rtm"));
    Etat contrat = Documents::ContratIntegre();
    contrat.definirTexte("LabelTitre", "Confirmation de votre séjour");
    ASSERT_TRUE(enregistrerEtat(contrat, langue("FR") + "/contrat.rtm"));

    const auto doc = documents().DocumentContrat(sejour);
    ASSERT_TRUE(doc);
    // A guest without a language is given French on both documents.
    EXPECT_EQ(doc->langue, "FR");
    EXPECT_TRUE(pages(*doc).first().contains(u"Confirmation de votre séjour"_qs));
    const TNumeroFacture numero = facturation().Facturer(sejour, QDate(2024, 7, 4));
    const auto fact = documents().DocumentFacture(numero.IdFact);
    ASSERT_TRUE(fact);
    EXPECT_EQ(fact->langue, "FR");
    EXPECT_TRUE(pages(*fact).first().contains("FACTURE ACQUITTEE"));
    EXPECT_TRUE(env.dialogues.textes().isEmpty()) << env.dialogues.textes().join("\n").toStdString();
}

// Two workstations printing contracts at once: each reads the lines of its own reservation.
const char* const variableDossierContrats = "VELORIN_TEST_DOSSIER_CONTRATS";
const char* const variableReservationContrat = "VELORIN_TEST_RESERVATION_CONTRAT";

TEST(ContratsConcurrents, Poste)
{
    const QString dossier = qEnvironmentVariable(variableDossierContrats);
    // Without the variable this test is not running as a workstation, so it is skipped.
    if (dossier.isEmpty()) GTEST_SKIP() << "started by DeuxPostesImprimentDesContratsEnMemeTemps";
    const int reservation = qEnvironmentVariableIntValue(variableReservationContrat);
    // A separate environment and data module opened on the shared data folder, as a second
    // workstation would.
    EnvironnementTest env(false);
    DMCommun commun(env.services(), env.programme());
    commun.setDossierDonnees(dossier);
    DMVelorin velorin(commun);
    // The expected room name is the one of this reservation's first planning line.
    const QString attendu = velorin.commun()
                                .base()
                                .valeur("SELECT Nom FROM prestation WHERE Identifiant = (SELECT MIN(IdPrest) FROM "
                                        "Planning WHERE IdReservation = ?)",
                                    {reservation})
                                .toString();
    // Sheet and contract data alternate 25 times; each must hold only this reservation's own
    // single row.
    for (int i = 0; i < 25; ++i) {
        const auto donnees = velorin.documents().DonneesContrat(reservation, i % 2 == 1);
        ASSERT_TRUE(donnees) << env.dialogues.textes().join("\n").toStdString();
        ASSERT_EQ(donnees->lignes.size(), 1u);
        ASSERT_EQ(donnees->valeur(0, "IdReserv").toInt(), reservation);
        ASSERT_EQ(donnees->valeur(0, "NomChambre").toString(), attendu);
    }
}

TEST_F(DocumentsTest, DeuxPostesImprimentDesContratsEnMemeTemps)
{
    // A second reservation in another room, so the two workstations expect different room names.
    const int verte = chambre("Chambre verte", 80);
    const int autre = reservation(hote("Durand", "Luc"), QDate(2024, 7, 1), QDate(2024, 7, 2), 160);
    nuits(autre, verte, QDate(2024, 7, 1), QDate(2024, 7, 2), 80);
    QList<QProcessEnvironment> postes;
    for (const int r : {sejour, autre}) {
        QProcessEnvironment e;
        e.insert(variableDossierContrats, env.donnees());
        e.insert(variableReservationContrat, QString::number(r));
        postes.append(e);
    }
    // Starts the workstation test once per environment; each process prints the contracts of its
    // own reservation.
    lancerPostes("ContratsConcurrents.Poste", postes);
}

} // namespace

namespace {

// Documents of generated stays: a stay with meals, its invoice, read back from their PDF; every
// line and the totals as the amounts are written.
TEST(DocumentsDemo, ContratFicheEtFactureDeSejoursGeneres)
{
    EnvironnementTest env;
    DMCommun commun(env.services(), env.programme());
    // A new database filled with one year of demo data for three lodgings.
    commun.creer();
    DMVelorin velorin(commun);
    ParametresDemo parametres;
    parametres.nbHebergements = 3;
    parametres.nbAnnees = 1;
    parametres.reference = QDate(2025, 6, 15);
    GenerateurDemo(velorin).generer(parametres);
    // Options are reloaded after generation, before any document is built.
    velorin.options().ChargerOptions();
    BaseDonnees& base = commun.base();
    // A stay of more than 1 000 with meals, and an invoiced one.
    const int sejour = base.valeur("SELECT R.Identifiant FROM Reservation R WHERE R.PrixTotal >= 1000 AND EXISTS "
                                   "(SELECT 1 FROM Repas M WHERE M.IdReservation = R.Identifiant) ORDER BY "
                                   "R.Identifiant LIMIT 1")
                           .toInt();
    const int facture = base.valeur("SELECT MIN(Identifiant) FROM Factures").toInt();
    ASSERT_GT(sejour, 0);
    ASSERT_GT(facture, 0);
    QTemporaryDir dossier;
    // Writes the document to a PDF in the temporary folder and returns its text; a missing
    // document fails the expectation and gives an empty text.
    const auto texte = [&](const std::optional<DocumentPret>& document) {
        EXPECT_TRUE(document);
        if (!document) return QString();
        const QString pdf = dossier.filePath(document->titre + ".pdf");
        EXPECT_TRUE(document->rendu->ecrirePdf(pdf, document->titre));
        return pagesTexte(pdf).join("\f");
    };
    // Amounts are formatted with grouped thousands, as the documents print them.
    const auto montant = [](const QVariant& v) { return nombres::formater("### ### ##0.00", v.toDouble()); };

    const QString contrat = texte(velorin.documents().DocumentContrat(sejour));
    const QString fiche = texte(velorin.documents().DocumentFicheReservation(sejour));
    QSqlQuery r = base.executer("SELECT C.Nom, R.PrixTotal FROM Reservation R JOIN Contact C ON C.Identifiant = "
                                "R.IdContact WHERE R.Identifiant = ?",
        {sejour});
    ASSERT_TRUE(r.next());
    const QString total = montant(r.value(1));
    // The chosen stay costs at least 1 000, so its total shows a thousands space.
    EXPECT_TRUE(total.contains(' ')) << total.toStdString();
    for (const QString& t : {contrat, fiche}) {
        EXPECT_TRUE(t.contains(r.value(0).toString())) << r.value(0).toString().toStdString();
        EXPECT_TRUE(t.contains(total)) << total.toStdString() << "\n" << t.toStdString();
    }
    // Only the first 30 characters of each invoice line label are sought in the contract.
    for (const TLigneFacture& l : velorin.facturation().LignesReservation(sejour))
        EXPECT_TRUE(contrat.contains(l.Libelle.left(30))) << l.Libelle.toStdString();
    EXPECT_TRUE(contrat.contains("Confirmation de réservation"));
    EXPECT_TRUE(fiche.contains("RESERVATION"));

    const QString textFacture = texte(velorin.documents().DocumentFacture(facture));
    QSqlQuery f = base.executer("SELECT NumFac, PrixTotal FROM Factures WHERE Identifiant = ?", {facture});
    ASSERT_TRUE(f.next());
    EXPECT_TRUE(textFacture.contains("FACTURE"));
    EXPECT_TRUE(textFacture.contains(f.value(0).toString()));
    // The invoice shows its number and its total as stored.
    EXPECT_TRUE(textFacture.contains(montant(f.value(1)))) << textFacture.toStdString();
    EXPECT_TRUE(env.dialogues.textes().isEmpty()) << env.dialogues.textes().join("\n").toStdString();
}

} // namespace
