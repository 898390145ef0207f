// Benchmarks of the reservation list on the large generated guest house (60 accommodations over
// 20 years): its statement for one month, and for everything ("Afficher tout"), past stays
// shown or hidden, each read into the list's rows as the screen reads them.
//
// VELORIN_BANC_GRAND may name a data folder already generated (velorin-demo --grand).

#include "InstallationBanc.h"

#include "reservations/ListeReservations.h"
#include "ui/ModeleListe.h"
#include "ui/TSelDates.h"

#include <benchmark/benchmark.h>

using namespace velorin;

namespace {

using banc::reference;

banc::Installation& grandeListe()
{
    static banc::Installation liste(banc::dossierModele());
    return liste;
}

void lireListe(benchmark::State& state, const TCriteresListe& criteres)
{
    banc::Installation& g = grandeListe();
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

// "Afficher tout"; range(0) = 1 hides the past stays (the box ticked when the list opens);
// range(1) = 1 reads the columns the list uses (as the screen does), 0 every column of the
// reservations.
void BM_ListeReservationsAfficherTout(benchmark::State& state)
{
    TCriteresListe criteres;
    criteres.masquerPassees = state.range(0) == 1;
    if (state.range(1) == 1)
        criteres.colonnes = {u"DateSaisie"_qs, u"DateRecContrat"_qs, u"DateDeb"_qs, u"DateFin"_qs, u"NbPers"_qs};
    lireListe(state, criteres);
}

} // namespace

BENCHMARK(BM_ListeReservationsUnMois)
    ->Arg(ListeReservations::TriArrivee)
    ->Arg(ListeReservations::TriSaisie)
    ->Arg(ListeReservations::TriNom)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListeReservationsAfficherTout)
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond);
