/*
 * Builds the demonstration data, computes the five statistics under three option settings and two
 * start dates, and writes every resulting line to a JSON file. An external Python script then
 * recomputes the figures from the database file. The test passes only when that script exits with
 * 0, reports 36 cases checked and reports no faulty line.
 */
#include "composition/DMVelorin.h"
#include "outils/DonneesDemo.h"
#include "statistics/Statistiques.h"
#include "store/DMCommun.h"
#include "support/DossiersTest.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

namespace velorin::test {
namespace {

// Keeps the lines in the order of s.lignes, so the script can compare them line by line with its
// own result.
QJsonArray enJson(const TStatistique& s)
{
    QJsonArray lignes;
    for (const TLigneEdition& l : s.lignes) {
        QJsonArray valeurs;
        for (double v : l.Valeurs) valeurs.append(v);
        lignes.append(QJsonObject{{"Ident1", l.Ident1}, {"Ident2", l.Ident2}, {"Intitule1", l.Intitule1},
            {"Intitule2", l.Intitule2}, {"Intitule3", l.Intitule3}, {"Valeurs", valeurs}});
    }
    return lignes;
}

// Every line of the five statistics on the demonstration data, for two windows (the first
// holding 29 February in its previous year) and each way of counting the turnover, against a
// recomputation written apart from the program: its own SQL, run by the system's Python.
TEST(VerificationStatistiques, EveryLineToTheCentByAnIndependentRecomputation)
{
    EnvironnementTest env;
    DMCommun commun{env.services(), env.programme()};
    DMVelorin velorin{commun};
    commun.creer();
    ParametresDemo parametres;
    parametres.reference = QDate(2025, 6, 15);
    // The generated data depend on this reference date, so the recomputation reads the very same
    // rows.
    GenerateurDemo(velorin).generer(parametres);
    velorin.statistiques().creerDepartements();
    // An empty dialogue list means that creating the data and the departments showed no error.
    ASSERT_TRUE(env.dialogues.textes().isEmpty()) << env.dialogues.textes().join("\n").toStdString();
    // Must match the "aujourdhui" value written into the JSON, so both sides count from the same
    // day.
    env.horloge.reglerJour(QDate(2026, 7, 1));

    struct Options {
        int mode;
        bool caAvecRes, dimCACom, affRepas;
    };
    QJsonArray cas;
    Statistiques& st = velorin.statistiques();
    for (const Options& o :
        {Options{0, true, true, true}, Options{1, false, false, true}, Options{2, false, true, false}}) {
        // The options are written straight into their table, then read back before any statistic
        // is computed.
        commun.base().executer(QStringLiteral("UPDATE options SET ModeCalcCA = ?, CAAvecRes = ?, DimCACom = ?, "
                                              "AffRepas = ?"),
            {o.mode, o.caAvecRes ? 1 : 0, o.dimCACom ? 1 : 0, o.affRepas ? 1 : 0});
        velorin.options().ChargerOptions();
        for (const QDate& debut : {QDate(2024, 3, 1), QDate(2025, 9, 1)}) {
            // An ASSERT inside this lambda returns only from the lambda: a missing statistic fails
            // the test, but the loops go on.
            const auto ajouter = [&](const char* nom, const std::optional<TStatistique>& s, bool prec = false,
                                     bool fermees = false, QDate premier = {}) {
                ASSERT_TRUE(s) << nom;
                // Only the comparison of years passes a first day of its own; every other case is
                // dated from the window start.
                if (!premier.isValid()) premier = debut;
                cas.append(QJsonObject{{"statistique", nom}, {"debut", premier.toString(Qt::ISODate)},
                    {"modeCalcCA", o.mode}, {"caAvecRes", o.caAvecRes}, {"dimCACom", o.dimCACom},
                    {"affRepas", o.affRepas}, {"anneePrecedente", prec}, {"fermees", fermees}, {"lignes", enJson(*s)}});
            };
            ajouter("bilan", st.CalculerBilanActivite(true, true, debut), true, true);
            ajouter("bilan", st.CalculerBilanActivite(false, false, debut));
            ajouter("pays", st.CalculerRepartitionPays(debut));
            ajouter("origine", st.CalculerRepartitionOrigine(debut));
            ajouter("durees", st.CalculerDureesSejour(debut));
            // Two years back, on the 1st of January: a start of 2024-03-01 gives 2022-01-01, and
            // 2025-09-01 gives 2023-01-01.
            const QDate annees(debut.year() - 2, 1, 1);
            ajouter("annees", st.CalculerComparaisonAnnees(annees), false, false, annees);
        }
    }
    // Checked again after all the statistics, since any of them could have shown an error.
    ASSERT_TRUE(env.dialogues.textes().isEmpty()) << env.dialogues.textes().join("\n").toStdString();
    const QString fichier = env.chemin("lignes.json");
    ecrireFichier(
        fichier, QJsonDocument(QJsonObject{{"aujourdhui", "2026-07-01"}, {"cas", cas}}).toJson(QJsonDocument::Compact));

    QProcess verification;
    // Merged channels put the script's errors and its report in one text for the failure messages.
    verification.setProcessChannelMode(QProcess::MergedChannels);
    verification.start(u"/usr/bin/python3"_qs,
        {QStringLiteral(VELORIN_VERIFIER_STATISTIQUES), env.donnees() + u"/Velorin.db"_qs, fichier});
    // Waits at most 120000 ms, that is two minutes; a timeout stops the test before the output is
    // read.
    ASSERT_TRUE(verification.waitForFinished(120000));
    const QString sortie = QString::fromUtf8(verification.readAll());
    EXPECT_EQ(verification.exitCode(), 0) << sortie.toStdString();
    // 36 = 3 option settings × 2 windows × 6 cases, with the activity report counted twice.
    EXPECT_TRUE(sortie.contains(u"Cas vérifiés : 36"_qs)) << sortie.toStdString();
    EXPECT_TRUE(sortie.contains(u"Lignes en défaut : 0"_qs)) << sortie.toStdString();
}

} // namespace
} // namespace velorin::test
