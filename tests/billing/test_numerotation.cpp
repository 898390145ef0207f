/*
 * Tests invoice numbering: the pure expansion of a number format by Facturation::DevelopperFormat,
 * then NumeroterFacture, which gives a reservation its number, writes it on the reservation, its
 * group's members and their receipts, and advances the counter stored in options. Format and
 * counter cases run as parameter tables; fixture tests cover groups, a failing write rolled back,
 * an unknown reservation and a call inside an outer transaction. The last pair starts two child
 * processes on one data folder to show that concurrent numbering neither repeats nor skips a
 * number.
 */
#include "FacturationTest.h"

#include "support/PostesConcurrents.h"

using namespace velorin;
using namespace velorin::test;

namespace {

struct CasFormat {
    const char* format;
    int compteur;
    QDate jour;
    const char* attendu;
};

class DeveloppementFormat : public ::testing::TestWithParam<CasFormat> { };

// Tokens sit between "<#" and "#>", may hold spaces and ignore case; AAAA gives the year, AA its
// last two digits, M the month with two digits, N the counter with no padding or cut. Unknown
// tokens vanish, an unclosed token runs to the end, and a stray ">" after a token stays as text.
const CasFormat casFormats[] = {
    {"F<#AAAA#>-<#N#>", 57, QDate(2024, 3, 3), "F2024-57"},
    {"<#AA#><#M#>/<#N#>", 57, QDate(2024, 3, 3), "2403/57"},
    {"<# AAAA #>-<#N#>", 9, QDate(2025, 11, 2), "2025-9"},
    {"<#AAAA><#MM#><#MOIS#>", 1, QDate(2026, 12, 31), "20261212"},
    {"<#aaaa#>/<#n#>", 4, QDate(2026, 7, 1), "2026/4"},
    {"FA<#X#>-<#NN#><#>-<#N#>", 8, QDate(2026, 7, 1), "FA--8"}, // unknown tokens removed
    {"FA<#N#>-<#AA", 8, QDate(2026, 7, 1), "FA8-26"}, // unclosed: the token runs to the end
    {"FA<#N#>-<#Z", 8, QDate(2026, 7, 1), "FA8-"},
    {"<#N#>>", 3, QDate(2026, 7, 1), "3>"},
    {"N°<#N#>", 1234567, QDate(2026, 7, 1), "N°1234567"},
};

} // namespace

TEST_P(DeveloppementFormat, DonneLeNumero)
{
    const CasFormat& cas = GetParam();
    EXPECT_EQ(Facturation::DevelopperFormat(QString::fromUtf8(cas.format), cas.compteur, cas.jour),
        QString::fromUtf8(cas.attendu));
}

INSTANTIATE_TEST_SUITE_P(Formats, DeveloppementFormat, ::testing::ValuesIn(casFormats));

namespace {

struct CasNumerotation {
    const char* nom;
    QVariant compteur;
    const char* format;
    QDate jour;
    const char* numero; // empty: refused
    const char* formatApres;
    QVariant compteurApres;
};

class Numerotation : public FacturationTest, public ::testing::WithParamInterface<CasNumerotation> { };

// In these cases the stored format survives only where it contains "<#N#>": empty, counterless and
// lower-case formats are replaced by it, although DevelopperFormat expands "<#n#>". A null counter
// starts at 1. "FACTURES-2026-123456" is 8+1+4+1+6 = 20 characters and passes; a seven-digit
// counter makes 21 and is refused, leaving format and counter unchanged.
const CasNumerotation casNumerotation[] = {
    {"CompteurVide", QVariant(), "<#N#>", QDate(2026, 7, 1), "1", "<#N#>", 2},
    {"FormatVide", 12, "", QDate(2026, 7, 1), "12", "<#N#>", 13},
    {"FormatSansCompteur", 12, "FA-<#AAAA#>", QDate(2026, 7, 1), "12", "<#N#>", 13},
    {"CompteurEnMinuscules", 12, "<#aaaa#>/<#n#>", QDate(2026, 7, 1), "12", "<#N#>", 13},
    {"BlancsDansLesJetons", 9, "<# AAAA #>-<#N#>", QDate(2025, 5, 5), "2025-9", "<# AAAA #>-<#N#>", 10},
    {"FormatDeDemonstration", 41, "FA<#AAAA#>-<#N#>", QDate(2026, 7, 1), "FA2026-41", "FA<#AAAA#>-<#N#>", 42},
    {"VingtCaracteres", 123456, "FACTURES-<#AAAA#>-<#N#>", QDate(2026, 7, 1), "FACTURES-2026-123456",
        "FACTURES-<#AAAA#>-<#N#>", 123457},
    {"VingtEtUnCaracteresRefuses", 1234567, "FACTURES-<#AAAA#>-<#N#>", QDate(2026, 7, 1), "", "FACTURES-<#AAAA#>-<#N#>",
        1234567},
};

} // namespace

TEST_P(Numerotation, DonneLeNumeroEtAvanceLeCompteur)
{
    const CasNumerotation& cas = GetParam();
    env.horloge.reglerJour(cas.jour);
    reglerNumerotation(cas.compteur, QString::fromUtf8(cas.format));
    const int dupont = hote("Dupont", "Jean");
    const int id = reservation(dupont, juillet(10), juillet(12));
    // The receipt shows that the number is copied onto the ledger line's RefPiece too.
    recette(id, 90);

    const TNumeroFacture numero = facturation().NumeroterFacture(id);

    const QString attendu = QString::fromUtf8(cas.numero);
    EXPECT_EQ(numero.NumFac, attendu);
    EXPECT_EQ(numero.IdFact, 0);
    EXPECT_EQ(numFac(id), attendu);
    EXPECT_EQ(valeur("SELECT RefPiece FROM DepRec").toString(), attendu);
    EXPECT_EQ(valeur("SELECT FormatNumFac FROM options").toString(), QString::fromUtf8(cas.formatApres));
    EXPECT_EQ(compteur(), cas.compteurApres);
    // The refusal quotes the full over-long number, and nothing is written.
    if (attendu.isEmpty()) {
        EXPECT_EQ(env.dialogues.textes(),
            QStringList{u"Erreur pendant la numérotation de la facture : le numéro « FACTURES-2026-1234567 » que "
                        u"donne le format des options dépasse 20 caractères, raccourcissez le format."_qs});
    } else {
        EXPECT_TRUE(env.dialogues.textes().isEmpty()) << env.dialogues.textes().join("\n").toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Options, Numerotation, ::testing::ValuesIn(casNumerotation),
    [](const ::testing::TestParamInfo<CasNumerotation>& parametre) { return std::string(parametre.param.nom); });

namespace {

class NumerotationFactures : public FacturationTest {
protected:
    NumerotationFactures()
    {
        dupont = hote("Dupont", "Jean");
        martin = hote("Martin", "Paul");
        // Counter 41 with the demonstration format, so each test's first fresh number is
        // FA2026-41.
        reglerNumerotation(41, "FA<#AAAA#>-<#N#>");
    }
    int dupont = 0;
    int martin = 0;
};

} // namespace

TEST_F(NumerotationFactures, DeuxReservationsSuccessivesPrennentDeuxNumerosSuivis)
{
    const int a = reservation(dupont, juillet(1), juillet(3));
    const int b = reservation(martin, juillet(5), juillet(6));
    EXPECT_EQ(facturation().NumeroterFacture(a).NumFac, "FA2026-41");
    EXPECT_EQ(facturation().NumeroterFacture(b).NumFac, "FA2026-42");
    EXPECT_EQ(compteur(), 43);
}

TEST_F(NumerotationFactures, UneReservationDejaNumeroteeGardeSonNumeroEtLeDonneASonGroupe)
{
    // Group 4 has no number of its own; a already carries "FA2025-7" with IdFact 9, b shares its
    // group, seule has none.
    sql("INSERT INTO Regroupements (Identifiant, IdContact, IdFact, NumFac) VALUES (4, ?, 0, '')", {dupont});
    const int a = reservation(dupont, juillet(1), juillet(3), 300, 4, "FA2025-7", 9);
    const int b = reservation(martin, juillet(1), juillet(3), 300, 4);
    const int seule = reservation(martin, juillet(8), juillet(9));
    const int ancienne = recette(a, 50, 1, "FA2025-7");
    const int nouvelle = recette(a, 20);
    const int membre = recette(b, 30);
    const int depense = recette(b, 12, 0, "F-FOURN");
    const int autre = recette(seule, 40);

    // Numbering a reuses its number and IdFact, uses no counter value and spreads the number to b
    // and both reservations' receipts; the line with its own reference "F-FOURN" keeps it, and the
    // ungrouped reservation and its receipt stay blank.
    const TNumeroFacture numero = facturation().NumeroterFacture(a);

    EXPECT_EQ(numero.NumFac, "FA2025-7");
    EXPECT_EQ(numero.IdFact, 9);
    EXPECT_EQ(compteur(), 41);
    EXPECT_EQ(numFac(b), "FA2025-7");
    EXPECT_EQ(numFac(seule), "");
    EXPECT_EQ(lignes("SELECT Identifiant, RefPiece FROM DepRec ORDER BY Identifiant"),
        (QList<QVariantList>{
            {ancienne, "FA2025-7"}, {nouvelle, "FA2025-7"}, {membre, "FA2025-7"}, {depense, "F-FOURN"}, {autre, ""}}));
}

TEST_F(NumerotationFactures, LesTroisReservationsDunGroupeEtLeursRecettesPortentLeNouveauNumero)
{
    sql("INSERT INTO Regroupements (Identifiant, IdContact, IdFact, NumFac) VALUES (2, ?, 0, '')", {dupont});
    QList<int> membres;
    for (int i = 0; i < 3; ++i) {
        // Stays run 1–3, 6–8 and 11–13 July, alternating hosts but sharing group 2; numbering the
        // middle one numbers all three and their receipts while the counter moves by one.
        membres.append(reservation(i == 1 ? martin : dupont, juillet(1 + 5 * i), juillet(3 + 5 * i), 200, 2));
        recette(membres.last(), 10.0 * (i + 1));
    }
    EXPECT_EQ(facturation().NumeroterFacture(membres.at(1)).NumFac, "FA2026-41");
    EXPECT_EQ(lignes("SELECT DISTINCT NumFac FROM Reservation"), (QList<QVariantList>{{"FA2026-41"}}));
    EXPECT_EQ(lignes("SELECT DISTINCT RefPiece FROM DepRec"), (QList<QVariantList>{{"FA2026-41"}}));
    EXPECT_EQ(compteur(), 42);
}

TEST_F(NumerotationFactures, UnePanneApresLaPremiereEcritureNeLaisseNiNumeroNiCompteurAvance)
{
    const int a = reservation(dupont, juillet(1), juillet(3));
    recette(a, 50);
    // The counter's write is the last one of the numbering: it fails once the number is written.
    panne("UPDATE OF NumFac", "options");
    // Equal snapshots after the call prove the number already written on reservation and receipt
    // is rolled back with the failed counter update.
    const QStringList avant = instantane({"Reservation", "DepRec", "options"});

    const TNumeroFacture numero = facturation().NumeroterFacture(a);

    EXPECT_TRUE(numero.NumFac.isEmpty());
    EXPECT_EQ(instantane({"Reservation", "DepRec", "options"}), avant);
    EXPECT_EQ(env.dialogues.textes(), QStringList{u"Erreur pendant la numérotation de la facture : disque plein"_qs});
    retirerPanne("options");
    // With the fault removed the same number comes out, so the failed attempt used no counter
    // value.
    EXPECT_EQ(facturation().NumeroterFacture(a).NumFac, "FA2026-41");
}

TEST_F(NumerotationFactures, UneReservationIntrouvableNestPasNumerotee)
{
    const QStringList avant = instantane({"Reservation", "DepRec", "options"});
    // Reservation 77 was never created.
    EXPECT_TRUE(facturation().NumeroterFacture(77).NumFac.isEmpty());
    EXPECT_EQ(env.dialogues.textes(), QStringList{u"Impossible de numéroter la facture de la réservation."_qs});
    EXPECT_EQ(instantane({"Reservation", "DepRec", "options"}), avant);
}

TEST_F(NumerotationFactures, DansLaTransactionDuneAutreOperationUnePanneRemonteALAppelant)
{
    const int a = reservation(dupont, juillet(1), juillet(3));
    panne("UPDATE OF NumFac", "options");
    // Inside an outer Transaction the failure is thrown as Erreur instead of being shown as a
    // dialog.
    Transaction transaction(base());
    EXPECT_THROW(facturation().NumeroterFacture(a), Erreur);
    EXPECT_TRUE(env.dialogues.textes().isEmpty());
    EXPECT_EQ(numFac(a), "");
}

// ---------------------------------------------------------------------------------------------
// Two workstations numbering at once

namespace {
// Names the data folder a child process numbers reservations in, and its first reservation.
const char* const variableDossier = "VELORIN_TEST_DOSSIER_NUMEROTATION";
const char* const variablePremiere = "VELORIN_TEST_PREMIERE_RESERVATION";
constexpr int reservationsParPoste = 50;
} // namespace

// One workstation: numbers its fifty reservations. Runs only as a child process of the test below.
TEST(NumerotationConcurrente, Poste)
{
    const QString dossier = qEnvironmentVariable(variableDossier);
    // An empty variable means a normal run, so this test skips itself.
    if (dossier.isEmpty()) GTEST_SKIP() << "started by DeuxPostesNeDonnentJamaisLeMemeNumero";
    const int premiere = qEnvironmentVariableIntValue(variablePremiere);
    EnvironnementTest env(false);
    DMCommun commun(env.services(), env.programme());
    commun.setDossierDonnees(dossier);
    DMVelorin velorin(commun);
    // Each child numbers its own fifty consecutive ids and stops at the first empty number.
    for (int id = premiere; id < premiere + reservationsParPoste; ++id)
        ASSERT_FALSE(velorin.facturation().NumeroterFacture(id).NumFac.isEmpty())
            << env.dialogues.textes().join("\n").toStdString();
}

TEST(NumerotationConcurrente, DeuxPostesNeDonnentJamaisLeMemeNumero)
{
    // With the shipped description, which the verification builds the tables from.
    EnvironnementTest env;
    {
        DMCommun commun(env.services(), env.programme());
        ouvrirBaseVerifiee(commun, env.donnees());
        BaseDonnees& base = commun.base();
        // One options row with counter 1 and format "F<#N#>", so numbers read "F1", "F2" and so
        // on.
        base.executer("DELETE FROM options");
        base.executer("INSERT INTO options (NumFac, FormatNumFac) VALUES (1, 'F<#N#>')");
        for (int id = 1; id <= 2 * reservationsParPoste; ++id)
            base.executer("INSERT INTO Reservation (Identifiant, IdContact, IdReg, NumFac) VALUES (?, 1, 0, '')", {id});
    }
    QList<QProcessEnvironment> postes;
    for (int i = 0; i < 2; ++i) {
        QProcessEnvironment environnement;
        environnement.insert(variableDossier, env.donnees());
        // The first child takes ids 1–50, the second 51–100.
        environnement.insert(variablePremiere, QString::number(1 + i * reservationsParPoste));
        postes.append(environnement);
    }
    lancerPostes("NumerotationConcurrente.Poste", postes);

    BaseDonnees base;
    ouvrirBaseDeTest(base, env);
    // A hundred distinct numbers whose numeric part, after SUBSTR drops the "F", spans 1 to 100
    // can only be each of 1..100 once: no duplicate and no gap. The counter then stands at 101.
    EXPECT_EQ(base.valeur("SELECT COUNT(DISTINCT NumFac) FROM Reservation WHERE NumFac <> ''").toInt(),
        2 * reservationsParPoste);
    EXPECT_EQ(base.valeur("SELECT MIN(CAST(SUBSTR(NumFac, 2) AS INTEGER)) || '-' || "
                          "MAX(CAST(SUBSTR(NumFac, 2) AS INTEGER)) FROM Reservation")
                  .toString(),
        "1-100");
    EXPECT_EQ(base.valeur("SELECT NumFac FROM options").toInt(), 2 * reservationsParPoste + 1);
}
