// Benchmarks of the printed listings: the 2024 income listing of the large generated guest house
// (about 7,100 entries, sub-totals per payment mode) laid out and written as a PDF file; the same
// size of listing made up without a data folder, for a figure that needs no generated data.

#include "BancCommun.h"

#include "base/DialoguesConsole.h"
#include "base/Erreur.h"
#include "base/Plateforme.h"
#include "billing/Recettes.h"
#include "composition/DMVelorin.h"
#include "editions/EtatListe.h"
#include "editions/ListeGroupee.h"
#include "editions/Rendu.h"
#include "outils/DonneesDemo.h"
#include "store/DMCommun.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

using namespace velorin;

namespace {

// The listing as the ledger screen asks for it: income of 2024 by payment mode and date.
const ListeGroupee& listeRecettes2024()
{
    static std::unique_ptr<ListeGroupee> liste;
    if (liste) return *liste;
    // Built on the first call only and kept for the rest of the process, so each benchmark using
    // it lays out the same list. The caller evaluates this before its measured loop, so generating
    // the data costs nothing in the figures.
    QTemporaryDir programme;
    banc::copierStructures(programme.path());
    // These objects live only during this call. They are destroyed in reverse order: velorin
    // before commun, whose connections close before the temporary folder is removed. Only the
    // ListeGroupee built from them outlives the call.
    DialoguesConsole dialogues;
    banc::HorlogeBanc horloge;
    PlateformeSysteme plateforme;
    DMCommun commun(Services{dialogues, horloge, plateforme}, programme.path());
    commun.creer();
    DMVelorin velorin(commun);
    velorin.creer();
    GenerateurDemo(velorin).generer(ParametresDemo::grand(banc::reference));
    const auto ecritures = velorin.recettes().ListeEcritures(1, 2, QDate(2024, 1, 1), QDate(2024, 12, 31));
    // An empty 2024 throws, so an empty listing is never measured.
    if (!ecritures) throw Erreur(u"Aucune recette en 2024"_qs);

    liste = std::make_unique<ListeGroupee>();
    liste->titre = ecritures->Titre;
    liste->sousTitre = ecritures->SousTitre;
    // Same columns as the made-up listing, except that the third column's header comes from the
    // entries.
    liste->colonnes = {{u"Date"_qs, {}, 1.2, false, Qt::AlignLeft}, {u"Réf Pièce"_qs, {}, 1.2, false, Qt::AlignLeft},
        {ecritures->ColonneNom, {}, 3, false, Qt::AlignLeft}, {u"Nature"_qs, {}, 2, false, Qt::AlignLeft},
        {u"Montant"_qs, u"#,0.00;-#,0.00"_qs, 1.4, true, Qt::AlignRight},
        {u"Mode paiement"_qs, {}, 1.6, false, Qt::AlignLeft}};
    liste->libelleTotal = u"Total"_qs;
    for (const TLigneListeEcritures& e : ecritures->lignes) {
        // A group opens each time Rupture differs from the previous line's, so the entries must
        // arrive sorted by it. For example, breaks A, A, B, A give three groups: A, B, A.
        if (liste->groupes.empty() || liste->groupes.back().entete != e.Rupture)
            liste->groupes.push_back({e.Rupture, u"Sous-total"_qs, {}});
        liste->groupes.back().lignes.push_back({e.DateEcr, e.RefPiece, e.Nom, e.Nature, e.Montant, e.ModePaie});
    }
    // Printed once, since later calls return the cached list.
    std::fprintf(stderr, "Recettes 2024 : %d écritures en %zu groupes\n", liste->nombreLignes(), liste->groupes.size());
    return *liste;
}

// 7,100 income entries in five payment modes, made up.
const ListeGroupee& listeSynthetique()
{
    static std::unique_ptr<ListeGroupee> liste;
    if (liste) return *liste;
    liste = std::make_unique<ListeGroupee>();
    liste->titre = u"Liste des recettes"_qs;
    liste->sousTitre = u"du 01/01/2024 au 31/12/2024\ntriées par mode de paiement et date"_qs;
    liste->colonnes = {{u"Date"_qs, {}, 1.2, false, Qt::AlignLeft}, {u"Réf Pièce"_qs, {}, 1.2, false, Qt::AlignLeft},
        {u"Client"_qs, {}, 3, false, Qt::AlignLeft}, {u"Nature"_qs, {}, 2, false, Qt::AlignLeft},
        {u"Montant"_qs, u"#,0.00;-#,0.00"_qs, 1.4, true, Qt::AlignRight},
        {u"Mode paiement"_qs, {}, 1.6, false, Qt::AlignLeft}};
    liste->libelleTotal = u"Total"_qs;
    const QStringList modes{u"Carte bancaire"_qs, u"Chèque"_qs, u"Espèces"_qs, u"Chèques vacances"_qs, u"Virement"_qs};
    for (const QString& mode : modes) {
        liste->groupes.push_back({mode, u"Sous-total"_qs, {}});
        // Five modes of 1420 lines give the 7,100 entries. Dates cycle over the 366 days of 2024
        // through i % 366. Amounts are 35 + i, from 35 to 1454, since i never reaches 1900.
        for (int i = 0; i < 1420; ++i)
            liste->groupes.back().lignes.push_back({QDate(2024, 1, 1).addDays(i % 366), u"FA%1"_qs.arg(i),
                u"Client %1"_qs.arg(i), u"Solde du séjour"_qs, 35.0 + i % 1900, mode});
    }
    return *liste;
}

void ecrireListe(benchmark::State& state, const ListeGroupee& liste)
{
    QTemporaryDir dossier;
    for (auto _ : state) {
        QString erreur;
        // Every iteration writes the same file path and overwrites the previous PDF.
        if (!ecrirePdf(liste, dossier.filePath(u"recettes.pdf"_qs), &erreur)) state.SkipWithError(qPrintable(erreur));
    }
    state.counters["lignes"] = liste.nombreLignes();
    // Pages come from a separate layout after the loop, outside the measured time.
    state.counters["pages"] = renduListe(liste)->nombrePages();
}

void BM_ListeRecettesPdf(benchmark::State& state)
{
    ecrireListe(state, listeRecettes2024());
}
void BM_ListeSynthetiquePdf(benchmark::State& state)
{
    ecrireListe(state, listeSynthetique());
}

void BM_ListeSynthetiqueMiseEnPage(benchmark::State& state)
{
    const ListeGroupee& liste = listeSynthetique();
    // Layout alone, no PDF written. Its difference with BM_ListeSynthetiquePdf is the cost of
    // writing.
    for (auto _ : state) benchmark::DoNotOptimize(renduListe(liste)->nombrePages());
}

} // namespace

// No iteration count is set, so the library chooses how many runs to time.
BENCHMARK(BM_ListeSynthetiqueMiseEnPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListeSynthetiquePdf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListeRecettesPdf)->Unit(benchmark::kMillisecond);
