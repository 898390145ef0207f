// Benchmarks of the reservation list on the large generated guest house (60 accommodations over
// 20 years): its statement for one month, and for everything ("Afficher tout"), past stays
// shown or hidden, each read into the list's rows as the screen reads them.
//
// VELORIN_BANC_DONNEES may name a data folder already generated (velorin-demo --grand): it is
// copied instead of generating one.

#include "BancCommun.h"

#include "base/DialoguesConsole.h"
#include "base/Erreur.h"
#include "base/Plateforme.h"
#include "maintenance/DonneesDemo.h"
#include "reservations/ListeReservations.h"
#include "store/DMCommun.h"
#include "store/DMVelorin.h"
#include "ui/ModeleListe.h"
#include "ui/TSelDates.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

using namespace velorin;

namespace {

using banc::HorlogeBanc;
using banc::reference;

struct GrandeListe {
    GrandeListe()
    {
        if (!programme.isValid()) throw Erreur(u"Dossier temporaire impossible"_qs);
        banc::copierStructures(programme.path());
        const QString modele = qEnvironmentVariable("VELORIN_BANC_DONNEES");
        if (!modele.isEmpty()) {
            const QDir cible(programme.filePath(u"Donnees"_qs));
            cible.mkpath(u"."_qs);
            for (const QString& fichier : QDir(modele).entryList(QDir::Files))
                QFile::copy(QDir(modele).filePath(fichier), cible.filePath(fichier));
        }
        commun = std::make_unique<DMCommun>(Services{dialogues, horloge, plateforme}, programme.path());
        commun->creer();
        velorin = std::make_unique<DMVelorin>(*commun);
        velorin->creer();
        if (modele.isEmpty()) GenerateurDemo(*velorin).generer(ParametresDemo::grand(reference));
        std::fprintf(stderr, "%d réservations\n",
            commun->base().valeur(u"SELECT COUNT(*) FROM Reservation"_qs).toInt());
    }

    QTemporaryDir programme;
    DialoguesConsole dialogues;
    HorlogeBanc horloge;
    PlateformeSysteme plateforme;
    std::unique_ptr<DMCommun> commun;
    std::unique_ptr<DMVelorin> velorin;
};

GrandeListe& grandeListe()
{
    static GrandeListe liste;
    return liste;
}

void lireListe(benchmark::State& state, const TCriteresListe& criteres)
{
    GrandeListe& g = grandeListe();
    int lignes = 0;
    for (auto _ : state) {
        const ConditionListe instruction = ListeReservations::instruction(criteres, reference);
        ModeleListe modele;
        modele.charger(g.commun->base(), instruction.sql, instruction.valeurs);
        lignes = modele.rowCount();
        benchmark::DoNotOptimize(lignes);
    }
    state.counters["lignes"] = lignes;
}

// The month of the reference day, past stays shown, by arrival.
void BM_ListeReservationsUnMois(benchmark::State& state)
{
    TCriteresListe criteres;
    criteres.masquerPassees = false;
    criteres.debutPeriode = QDate(reference.year(), reference.month(), 1);
    criteres.finPeriode = TSelDates::finPeriode(criteres.debutPeriode);
    criteres.tri = static_cast<int>(state.range(0));
    lireListe(state, criteres);
}

// "Afficher tout"; range(0) = 1 hides the past stays (the box ticked when the list opens).
void BM_ListeReservationsAfficherTout(benchmark::State& state)
{
    TCriteresListe criteres;
    criteres.masquerPassees = state.range(0) == 1;
    lireListe(state, criteres);
}

} // namespace

BENCHMARK(BM_ListeReservationsUnMois)
    ->Arg(ListeReservations::TriArrivee)
    ->Arg(ListeReservations::TriSaisie)
    ->Arg(ListeReservations::TriNom)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListeReservationsAfficherTout)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
