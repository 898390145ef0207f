// Benchmarks of the demonstration data and of a screen opened on the large guest house:
// - the generation of the demonstration guest house, small (12 accommodations over 5 years)
//   and large (60 over 20 years), from an empty data folder, as velorin-demo makes it
//   (--benchmark_filter=Demo);
// - the labels screen ("Impression d'étiquettes / enveloppes") opened on the large guest house,
//   its guest selection shown (--benchmark_filter=Etiquettes);
// - the guests of the large guest house read in the order of their names, as the contact list
//   and the labels sort them: by byte (Arg 0) and as a French dictionary (Arg 1, the collation
//   every connection installs), to weigh what the French order costs (--benchmark_filter=Tri).
//
// VELORIN_BANC_GRAND may name a data folder already generated (velorin-demo --grand) for the
// labels screen; the generation benchmarks always generate. VELORIN_CAPTURE may name a folder
// that receives a picture of the labels screen.

#include "InstallationBanc.h"

#include "maintenance/DonneesDemo.h"
#include "reservations/screens/TfrmSelContact.h"
#include "statistics/screens/TFrmEtiquettes.h"
#include "store/BaseDonnees.h"
#include "store/DMCommun.h"
#include "store/Dialecte.h"
#include "ui/ContexteEcrans.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPixmap>

#include <benchmark/benchmark.h>

using namespace velorin;

namespace {

// range(0): the number of accommodations, 12 (over 5 years) or 60 (over 20 years).
void BM_GenerationDemo(benchmark::State& state)
{
    const bool grand = state.range(0) > 12;
    BilanDemo bilan;
    for (auto _ : state) {
        state.PauseTiming();
        auto installation = std::make_unique<banc::Installation>();
        state.ResumeTiming();
        bilan = GenerateurDemo(*installation->velorin).generer(grand ? ParametresDemo::grand(banc::reference) : [] {
            ParametresDemo p;
            p.reference = banc::reference;
            return p;
        }());
        state.PauseTiming();
        installation.reset();
        state.ResumeTiming();
    }
    state.counters["reservations"] = bilan.reservations;
    state.counters["nuits"] = bilan.nuits;
    state.counters["factures"] = bilan.factures;
}

// From its creation to its first painting, the guests of the large house listed.
void BM_EcranEtiquettesGrand(benchmark::State& state)
{
    static banc::Installation installation(banc::dossierModele());
    ContexteEcrans contexte(*installation.commun, *installation.velorin,
        Services{installation.dialogues, installation.horloge, installation.plateforme});
    int lignes = 0;
    for (auto _ : state) {
        TFrmEtiquettes ecran(contexte);
        ecran.show();
        QApplication::processEvents();
        lignes = static_cast<int>(ecran.selection()->lignes().size());
        state.PauseTiming();
        // VELORIN_CAPTURE names a folder that receives the screen as the owner sees it.
        if (const QString capture = qEnvironmentVariable("VELORIN_CAPTURE"); !capture.isEmpty())
            ecran.grab().save(QDir(capture).filePath(u"etiquettes-grand.png"_qs));
        ecran.close();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["hotes"] = lignes;
}

// Every guest's name and first name, in the order of the names.
void BM_TriDesHotesGrand(benchmark::State& state)
{
    static banc::Installation installation(banc::dossierModele());
    const bool francais = state.range(0) != 0;
    const auto tri = [francais](const QString& colonne) { return francais ? dialecte::triFrancais(colonne) : colonne; };
    const QString sql = u"SELECT Nom, Prenom FROM Contact ORDER BY "_qs + tri(u"Nom"_qs) + u", "_qs + tri(u"Prenom"_qs)
        + u", Identifiant"_qs;
    int lignes = 0;
    for (auto _ : state) {
        lignes = 0;
        QSqlQuery requete = installation.commun->base().executer(sql);
        while (requete.next()) ++lignes;
    }
    state.counters["hotes"] = lignes;
}

} // namespace

BENCHMARK(BM_TriDesHotesGrand)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GenerationDemo)->Arg(12)->Arg(60)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EcranEtiquettesGrand)->Iterations(3)->Unit(benchmark::kMillisecond);
