// The web publication on the large guest house (60 accommodations): a year of pages in every
// style, and the calendars of every accommodation.

#include "InstallationBanc.h"

#include "planning/PagesWeb.h"

#include <QDir>
#include <QFileInfo>

#include <benchmark/benchmark.h>

using namespace velorin;

namespace {

banc::Installation& installation()
{
    // Copied from the model once and shared by both benchmarks, which write into its data folder.
    static banc::Installation i(banc::dossierModele());
    return i;
}

TOptionsPlanning annee()
{
    // From 1 January to 31 December of the reference year, 2025.
    TOptionsPlanning o;
    o.DateDeb = QDate(banc::reference.year(), 1, 1);
    o.DateFin = QDate(banc::reference.year(), 12, 31);
    return o;
}

void BM_PlanningHtml(benchmark::State& etat)
{
    banc::Installation& i = installation();
    TOptionsPlanning o = annee();
    // Remarks are included only for the detailed style.
    o.Observations = etat.range(0) == stylesPlanning::Detaille;
    TOptionsExportPlan e;
    e.Style = static_cast<int>(etat.range(0));
    e.AvecNoms = true;
    e.AvecTitres = true;
    e.AvecLegende = true;
    e.EpaisseurTrait = 1;
    // A new PagesWeb is built inside the loop, so its construction is measured too.
    for (auto _ : etat)
        if (!PagesWeb(i.velorin->commun(), i.velorin->acces(), i.velorin->options()).CreerPlanningHtml(o, e))
            etat.SkipWithError("page non écrite");
    // Sizes are read after the loop, from the files the last iteration left in the data folder.
    const QDir dossier(i.commun->dossierDonnees());
    etat.counters["Ko page"] = static_cast<double>(QFileInfo(dossier.filePath(u"planning.html"_qs)).size()) / 1000.0;
    etat.counters["Ko script"] = static_cast<double>(QFileInfo(dossier.filePath(u"affdetail.js"_qs)).size()) / 1000.0;
}

void BM_CalendriersICal(benchmark::State& etat)
{
    banc::Installation& i = installation();
    for (auto _ : etat)
        if (!PagesWeb(i.velorin->commun(), i.velorin->acces(), i.velorin->options()).CreerCalendriersICal(annee()))
            etat.SkipWithError("calendriers non écrits");
    const QDir dossier(i.commun->dossierDonnees());
    qint64 taille = 0;
    // Counts every .ics file in the data folder, whichever call wrote it.
    const QStringList fichiers = dossier.entryList({u"*.ics"_qs}, QDir::Files);
    for (const QString& f : fichiers) taille += QFileInfo(dossier.filePath(f)).size();
    etat.counters["fichiers"] = static_cast<double>(fichiers.size());
    etat.counters["Ko"] = static_cast<double>(taille) / 1000.0;
}

} // namespace

// Runs style values 0 through 5, one benchmark each.
BENCHMARK(BM_PlanningHtml)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CalendriersICal)->Unit(benchmark::kMillisecond);
