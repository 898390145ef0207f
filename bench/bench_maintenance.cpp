// Benchmarks of the data maintenance on the large generated guest house (60 accommodations
// over 20 years): archiving a year with and without its removal from the main data, and the
// reindexing of every table.
//
// Archiving with removal changes the data: each iteration starts from a fresh copy of the
// generated folder, made outside the measured time.

#include "BancCommun.h"

#include "base/DialoguesConsole.h"
#include "base/Erreur.h"
#include "base/Horloge.h"
#include "base/Plateforme.h"
#include "maintenance/Archivage.h"
#include "maintenance/DonneesDemo.h"
#include "maintenance/Reindexation.h"
#include "store/DMCommun.h"
#include "store/DMVelorin.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

using namespace velorin;

namespace {

using banc::HorlogeBanc;
using banc::reference;

// A program folder with its data modules over a data folder.
struct Installation {
    explicit Installation(const QString& donneesModele = {})
    {
        if (!programme.isValid()) throw Erreur(u"Dossier temporaire impossible"_qs);
        banc::copierStructures(programme.path());
        if (!donneesModele.isEmpty()) {
            const QDir cible(programme.filePath(u"Donnees"_qs));
            cible.mkpath(u"."_qs);
            for (const QString& fichier : QDir(donneesModele).entryList(QDir::Files))
                QFile::copy(QDir(donneesModele).filePath(fichier), cible.filePath(fichier));
        }
        commun = std::make_unique<DMCommun>(Services{dialogues, horloge, plateforme}, programme.path());
        commun->creer();
        velorin = std::make_unique<DMVelorin>(*commun);
        velorin->creer();
    }

    QTemporaryDir programme;
    DialoguesConsole dialogues;
    HorlogeBanc horloge;
    PlateformeSysteme plateforme;
    std::unique_ptr<DMCommun> commun;
    std::unique_ptr<DMVelorin> velorin;
};

// The large guest house, generated once and kept as the model of every iteration.
QString dossierModele()
{
    static std::unique_ptr<Installation> modele;
    if (!modele) {
        modele = std::make_unique<Installation>();
        const BilanDemo bilan = GenerateurDemo(*modele->velorin).generer(ParametresDemo::grand(reference));
        std::fprintf(stderr, "%d hébergements : %d réservations, %d nuits, %lld Mo\n", bilan.hebergements,
                     bilan.reservations, bilan.nuits,
                     static_cast<long long>(QFileInfo(modele->commun->fichierBase()).size() / 1000000));
        modele->commun->base().fermer();
        modele->commun->baseArchives().fermer();
    }
    return modele->commun->dossierDonnees();
}

void archiver(benchmark::State& state, bool supprimer)
{
    const QString modele = dossierModele();
    for (auto _ : state) {
        state.PauseTiming();
        Installation installation(modele);
        Archivage archivage(*installation.commun, *installation.velorin);
        state.ResumeTiming();
        const int id = archivage.CreerArchive(u"Année 2015"_qs, supprimer, nullptr, QDate(2015, 1, 1),
                                              QDate(2015, 12, 31));
        state.PauseTiming();
        if (id <= 0 || installation.dialogues.erreurs().size() > 0) state.SkipWithError("archivage en échec");
        state.ResumeTiming();
    }
}

void BM_ArchiverUneAnnee(benchmark::State& state) { archiver(state, false); }
void BM_ArchiverUneAnneeAvecSuppression(benchmark::State& state) { archiver(state, true); }

void BM_Reindexer(benchmark::State& state)
{
    Installation installation(dossierModele());
    Reindexation reindexation(*installation.commun, *installation.velorin);
    for (auto _ : state)
        if (!reindexation.Reindexer({}, false, nullptr)) state.SkipWithError("réindexation en échec");
}

} // namespace

BENCHMARK(BM_ArchiverUneAnnee)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArchiverUneAnneeAvecSuppression)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reindexer)->Iterations(3)->Unit(benchmark::kMillisecond);
