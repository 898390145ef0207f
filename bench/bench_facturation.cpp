// Benchmarks of invoicing and of the ledger on the large generated guest house: the start-up
// repair that builds the invoice of every numbered stay on an empty invoice table, and the
// printed listing of a year of income through its work table.

#include "InstallationBanc.h"

#include "billing/Facturation.h"
#include "billing/Recettes.h"
#include "maintenance/Reparations.h"
#include "store/BaseDonnees.h"

#include <benchmark/benchmark.h>

using namespace velorin;

namespace {

using banc::dossierModele;
using banc::Installation;

// Repair 2 with every past stay numbered (those of the data keep their number) and no invoice
// yet: the invoices and their lines of the whole history in one transaction. Each iteration
// starts from a fresh copy prepared outside the measured time.
void BM_FacturesManquantes(benchmark::State& state)
{
    const QString modele = dossierModele();
    for (auto _ : state) {
        state.PauseTiming();
        Installation installation(modele);
        BaseDonnees& base = installation.commun->base();
        base.executer(QStringLiteral("DELETE FROM FactLig"));
        base.executer(QStringLiteral("DELETE FROM Factures"));
        // Past: before the day the data was made, that of its last payment.
        base.executer(QStringLiteral("UPDATE Reservation SET NumFac = 'R' || Identifiant WHERE "
                                     "COALESCE(NumFac, '') = '' AND Etat <> 0 AND DateFin < "
                                     "(SELECT MAX(DateEcr) FROM DepRec WHERE TypeEcr = 1)"));
        const int numerotees
            = base.valeur(QStringLiteral("SELECT COUNT(*) FROM Reservation WHERE NumFac <> ''")).toInt();
        Reparations reparations(*installation.commun, nullptr, &installation.velorin->facturation());
        state.ResumeTiming();
        reparations.creerFacturesManquantes();
        state.PauseTiming();
        state.counters["numerotees"] = numerotees;
        state.counters["factures"] = base.valeur(QStringLiteral("SELECT COUNT(*) FROM Factures")).toInt();
        state.counters["lignes"] = base.valeur(QStringLiteral("SELECT COUNT(*) FROM FactLig")).toInt();
        if (!installation.dialogues.erreurs().isEmpty()) state.SkipWithError("message pendant la réparation");
        state.ResumeTiming();
    }
}

// The income of the last whole year of the data into TmpLDepRec and back, sorted by payment
// mode and date (the listing with sub-totals).
void BM_ListeRecettesUneAnnee(benchmark::State& state)
{
    Installation installation(dossierModele());
    BaseDonnees& base = installation.commun->base();
    const int annee
        = base.valeur(QStringLiteral(
                          "SELECT CAST(SUBSTR(MAX(DateEcr), 1, 4) AS INTEGER) - 1 FROM DepRec WHERE TypeEcr = 1"))
              .toInt();
    const QDate debut(annee, 1, 1);
    const QDate fin(annee, 12, 31);
    int lignes = 0;
    for (auto _ : state) {
        const auto liste = installation.velorin->recettes().ListeEcritures(
            TypeEcriture::Recette, TriEcritures::ModeEtDate, debut, fin);
        if (!liste) {
            state.SkipWithError("liste vide ou en échec");
            break;
        }
        lignes = static_cast<int>(liste->lignes.size());
    }
    state.counters["recettes"] = lignes;
    state.counters["annee"] = annee;
}

} // namespace

BENCHMARK(BM_FacturesManquantes)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListeRecettesUneAnnee)->Iterations(5)->Unit(benchmark::kMillisecond);
