// Benchmark of a contract on the large generated guest house: its lines into TmpContrat and back
// under the write lock, the built-in layout with the texts of its language, laid out and
// written as a PDF (what the preview, the printer and the mail start from).

#include "InstallationBanc.h"

#include "billing/Documents.h"
#include "editions/Rendu.h"
#include "store/BaseDonnees.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace velorin;

namespace {

using banc::dossierModele;
using banc::Installation;

void BM_ContratEnPdf(benchmark::State& state)
{
    Installation installation(dossierModele());
    BaseDonnees& base = installation.commun->base();
    // The stay with the most lines: services and meals besides its nights.
    const int reservation
        = base.valeur(QStringLiteral("SELECT IdReservation FROM Repas GROUP BY IdReservation ORDER BY COUNT(*) DESC, "
                                     "IdReservation LIMIT 1"))
              .toInt();
    QTemporaryDir sortie;
    Documents& documents = installation.velorin->documents();
    int pages = 0;
    for (auto _ : state) {
        const auto contrat = documents.DocumentContrat(reservation);
        if (!contrat || !contrat->rendu->ecrirePdf(sortie.filePath(QStringLiteral("contrat.pdf")), contrat->titre)) {
            state.SkipWithError("contrat en échec");
            break;
        }
        pages = contrat->rendu->nombrePages();
    }
    state.counters["pages"] = pages;
    state.counters["reservation"] = reservation;
}

} // namespace

BENCHMARK(BM_ContratEnPdf)->Iterations(10)->Unit(benchmark::kMillisecond);
