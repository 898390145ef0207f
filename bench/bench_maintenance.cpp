// Benchmarks of the data maintenance on the large generated guest house (60 accommodations
// over 20 years): archiving a year with and without its removal from the main data, and the
// reindexing of every table.
//
// Archiving with removal changes the data: each iteration starts from a fresh copy of the
// generated folder, made outside the measured time.

#include "InstallationBanc.h"

#include "base/Erreur.h"
#include "base/Horloge.h"
#include "maintenance/Archivage.h"
#include "maintenance/Reindexation.h"

#include <benchmark/benchmark.h>

using namespace velorin;

namespace {

using banc::dossierModele;
using banc::Installation;

void archiver(benchmark::State& state, bool supprimer)
{
    const QString modele = dossierModele();
    for (auto _ : state) {
        state.PauseTiming();
        Installation installation(modele);
        Archivage archivage(*installation.commun, installation.velorin->acces());
        state.ResumeTiming();
        const int id
            = archivage.CreerArchive(u"Année 2015"_qs, supprimer, nullptr, QDate(2015, 1, 1), QDate(2015, 12, 31));
        state.PauseTiming();
        if (id <= 0 || installation.dialogues.erreurs().size() > 0) state.SkipWithError("archivage en échec");
        state.ResumeTiming();
    }
}

void BM_ArchiverUneAnnee(benchmark::State& state)
{
    archiver(state, false);
}
void BM_ArchiverUneAnneeAvecSuppression(benchmark::State& state)
{
    archiver(state, true);
}

void BM_Reindexer(benchmark::State& state)
{
    Installation installation(dossierModele());
    Reindexation reindexation(*installation.commun);
    for (auto _ : state)
        if (!reindexation.Reindexer({}, false, nullptr)) state.SkipWithError("réindexation en échec");
}

} // namespace

BENCHMARK(BM_ArchiverUneAnnee)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArchiverUneAnneeAvecSuppression)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reindexer)->Iterations(3)->Unit(benchmark::kMillisecond);
