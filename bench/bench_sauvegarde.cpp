// Benchmarks of the backup and the restore on the large generated guest house, beside
// "zip -6" of the same data folder for comparison.

#include "BancCommun.h"

#include "base/DialoguesConsole.h"
#include "base/Erreur.h"
#include "base/Plateforme.h"
#include "composition/DMVelorin.h"
#include "maintenance/Chargement.h"
#include "maintenance/Sauvegarde.h"
#include "outils/DonneesDemo.h"
#include "store/DMCommun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

using namespace velorin;

namespace {

const QDate jourSauvegarde = banc::reference;

// The 60-accommodation guest house, generated once, its database closed.
struct GrandJeu {
    GrandJeu()
    {
        banc::copierStructures(programme.path());
        commun = std::make_unique<DMCommun>(Services{dialogues, horloge, plateforme}, programme.path());
        commun->creer();
        velorin = std::make_unique<DMVelorin>(*commun);
        ParametresDemo parametres = ParametresDemo::grand(jourSauvegarde);
        GenerateurDemo(*velorin).generer(parametres);
        commun->base().fermer();
        donnees = commun->dossierDonnees();
        taille = QFileInfo(commun->fichierBase()).size();
        std::fprintf(stderr, "Base de 60 hébergements : %lld octets\n", static_cast<long long>(taille));
    }
    QString destination() const { return programme.filePath(u"Sauvegardes"_qs); }

    QTemporaryDir programme;
    DialoguesConsole dialogues;
    banc::HorlogeBanc horloge;
    PlateformeSysteme plateforme;
    std::unique_ptr<DMCommun> commun;
    std::unique_ptr<DMVelorin> velorin;
    QString donnees;
    qint64 taille = 0;
};

GrandJeu& grandJeu()
{
    static GrandJeu jeu;
    return jeu;
}

// The backup: consistent copy of the database by SQLite, its integrity check, compression.
void BM_Sauvegarde(benchmark::State& state)
{
    GrandJeu& j = grandJeu();
    qint64 archive = 0;
    for (auto _ : state) {
        const ResultatSauvegarde r = sauvegarder({j.donnees, j.destination(), u"Banc.zip"_qs, jourSauvegarde});
        if (!r.reussie) state.SkipWithError(r.message.toUtf8().constData());
        archive = QFileInfo(r.fichier).size();
    }
    state.SetBytesProcessed(state.iterations() * j.taille);
    state.counters["archive_Mo"] = static_cast<double>(archive) / 1e6;
}

// For comparison: the zip tool at level 6 on the same data folder.
void BM_ZipNiveau6(benchmark::State& state)
{
    GrandJeu& j = grandJeu();
    const QString archive = QDir(j.destination()).filePath(u"Zip6.zip"_qs);
    QDir().mkpath(j.destination());
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(archive);
        state.ResumeTiming();
        QProcess zip;
        zip.setWorkingDirectory(j.donnees);
        zip.start(u"zip"_qs, {u"-6"_qs, u"-qr"_qs, archive, u"."_qs});
        if (!zip.waitForFinished(600000) || zip.exitCode() != 0) state.SkipWithError("zip a échoué");
    }
    state.SetBytesProcessed(state.iterations() * j.taille);
    state.counters["archive_Mo"] = static_cast<double>(QFileInfo(archive).size()) / 1e6;
}

// The restore with every check: CRCs, names, the database extracted aside and checked,
// then its content put in place by SQLite.
void BM_Chargement(benchmark::State& state)
{
    GrandJeu& j = grandJeu();
    const ResultatSauvegarde sauvegarde = sauvegarder({j.donnees, j.destination(), u"Source.zip"_qs, jourSauvegarde});
    if (!sauvegarde.reussie) {
        state.SkipWithError(sauvegarde.message.toUtf8().constData());
        return;
    }
    for (auto _ : state) {
        const ResultatChargement r = chargerSauvegarde(sauvegarde.fichier, j.donnees);
        if (!r.reussi) state.SkipWithError(r.message.toUtf8().constData());
    }
    state.SetBytesProcessed(state.iterations() * j.taille);
}

} // namespace

BENCHMARK(BM_Sauvegarde)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ZipNiveau6)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Chargement)->Unit(benchmark::kMillisecond)->Iterations(3);
