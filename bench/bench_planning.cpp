// Benchmarks on generated guest houses: the planning window with its totals, the activity
// report over a year, loading and saving a reservation, the availability check, the start-up
// verification of an up-to-date database, the start-up repairs, the verification decision,
// and the whole start-up up to the event loop with the longest write lock it holds.
//
// Loading, saving and checking a reservation go through the program's own reservation
// operations, as the editor calls them.

#include "BancCommun.h"

#include "app/screens/Demarrage.h"
#include "base/DialoguesConsole.h"
#include "base/Erreur.h"
#include "base/Fichiers.h"
#include "base/Horloge.h"
#include "base/Plateforme.h"
#include "base/Reglages.h"
#include "base/Version.h"
#include "composition/DMVelorin.h"
#include "maintenance/Reparations.h"
#include "outils/DonneesDemo.h"
#include "planning/DonneesPlanning.h"
#include "reservations/Reservations.h"
#include "statistics/RegistreLogeur.h"
#include "store/BaseDonnees.h"
#include "store/DMCommun.h"
#include "store/DecisionVerification.h"
#include "store/Dialecte.h"
#include "store/VerificationTables.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMainWindow>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>

using namespace velorin;

namespace {

using banc::HorlogeBanc;
using banc::reference;

// One generated guest house in its own temporary program folder.
struct Jeu {
    explicit Jeu(int hebergements)
    {
        if (!programme.isValid()) throw Erreur(u"Dossier temporaire impossible"_qs);
        banc::copierStructures(programme.path());
        // VELORIN_BANC_DEMO names a folder that keeps each generated data folder for the next
        // runs (the large one takes minutes to generate); empty it after a change of the
        // generator or of the schema description.
        const QString garde = qEnvironmentVariable("VELORIN_BANC_DEMO");
        const QString copie = garde.isEmpty() ? QString() : QDir(garde).filePath(QString::number(hebergements));
        const bool reprise = !copie.isEmpty() && QFileInfo::exists(QDir(copie).filePath(u"Velorin.db"_qs));
        if (reprise) {
            const QDir donnees(QDir(programme.path()).filePath(u"Donnees"_qs));
            fichiers::copierFichiers(copie, donnees.path());
            // The copy is written to disk now: otherwise the first commit measured waits for the
            // system to write the whole copied database (seconds at 60 accommodations).
            for (const QString& nom : donnees.entryList(QDir::Files)) {
                QFile f(donnees.filePath(nom));
                if (f.open(QIODevice::ReadOnly)) ::fsync(f.handle());
            }
        }
        commun = std::make_unique<DMCommun>(Services{dialogues, horloge, plateforme}, programme.path());
        commun->creer();
        velorin = std::make_unique<DMVelorin>(*commun);
        if (!reprise) {
            ParametresDemo parametres = hebergements > 12 ? ParametresDemo::grand(reference) : ParametresDemo();
            parametres.reference = reference;
            parametres.nbHebergements = hebergements;
            GenerateurDemo(*velorin).generer(parametres);
            if (!copie.isEmpty()) fichiers::copierFichiers(commun->dossierDonnees(), copie);
        } else if (VerificationTables(*commun).indexManquants()) {
            // Kept from an older description: brought up to date as a start would.
            VerificationTables(*commun).VerifierTables();
        }
        velorin->options().ChargerOptions();
        std::fprintf(stderr, "%d hébergements : %d réservations, %d nuits, %d contacts, %lld Mo%s\n", hebergements,
            base().valeur(u"SELECT COUNT(*) FROM Reservation"_qs).toInt(),
            base().valeur(u"SELECT COUNT(*) FROM Planning"_qs).toInt(),
            base().valeur(u"SELECT COUNT(*) FROM Contact"_qs).toInt(),
            static_cast<long long>(QFileInfo(commun->fichierBase()).size() / 1000000), reprise ? " (repris)" : "");
    }

    BaseDonnees& base() { return commun->base(); }

    // Firm bookings around the reference day, to load and check.
    QList<int> reservationsProches(int nombre)
    {
        QList<int> ids;
        QSqlQuery q = base().executer(u"SELECT Identifiant FROM Reservation WHERE Etat = 3 AND DateDeb >= ? "
                                      "ORDER BY DateDeb LIMIT ?"_qs,
            {dialecte::valeurDate(reference.addDays(-60)), nombre});
        while (q.next()) ids.append(q.value(0).toInt());
        return ids;
    }

    QTemporaryDir programme;
    DialoguesConsole dialogues;
    HorlogeBanc horloge;
    PlateformeSysteme plateforme;
    std::unique_ptr<DMCommun> commun;
    std::unique_ptr<DMVelorin> velorin;
};

std::map<int, std::unique_ptr<Jeu>>* jeux = nullptr;

Jeu& jeu(int hebergements)
{
    auto& j = (*jeux)[hebergements];
    if (!j) j = std::make_unique<Jeu>(hebergements);
    return *j;
}

// Reads every column of every row, as a caller filling its records would.
int lireTout(QSqlQuery requete)
{
    int valeurs = 0;
    while (requete.next()) {
        const int n = requete.record().count();
        for (int i = 0; i < n; ++i) {
            benchmark::DoNotOptimize(requete.value(i));
            ++valeurs;
        }
    }
    return valeurs;
}

// ---------------------------------------------------------------- planning

// One redisplay: accommodations, their 45 days, meals, remarks, booked count, and the totals
// of the month and of the same month a year earlier.
void BM_FenetrePlanning(benchmark::State& state)
{
    Jeu& j = jeu(static_cast<int>(state.range(0)));
    DonneesPlanning planning(j.velorin->commun(), j.velorin->acces(), j.velorin->options());
    for (auto _ : state) {
        TListeChambres liste;
        planning.ChargerListeHebergements(liste);
        FenetrePlanning fenetre = planning.ChargerFenetre(liste, reference.addDays(-1));
        benchmark::DoNotOptimize(fenetre);
    }
}

// The days alone (without meals, remarks and totals).
void BM_JoursDesHebergements(benchmark::State& state)
{
    Jeu& j = jeu(static_cast<int>(state.range(0)));
    DonneesPlanning planning(j.velorin->commun(), j.velorin->acces(), j.velorin->options());
    TListeChambres liste;
    planning.ChargerListeHebergements(liste);
    for (auto _ : state) {
        planning.ChargerPlanning(liste, reference.addDays(-1));
        benchmark::DoNotOptimize(liste);
    }
}

// The days read accommodation by accommodation, for comparison.
void BM_JoursParHebergement(benchmark::State& state)
{
    Jeu& j = jeu(static_cast<int>(state.range(0)));
    DonneesPlanning planning(j.velorin->commun(), j.velorin->acces(), j.velorin->options());
    TListeChambres liste;
    planning.ChargerListeHebergements(liste);
    for (auto _ : state) {
        for (TMoisChambre& chambre : liste)
            planning.ChargerPlanningChambre(chambre.Identifiant, reference.addDays(-1), chambre.Jours);
        benchmark::DoNotOptimize(liste);
    }
}

void BM_TotauxPlanning(benchmark::State& state)
{
    Jeu& j = jeu(static_cast<int>(state.range(0)));
    DonneesPlanning planning(j.velorin->commun(), j.velorin->acces(), j.velorin->options());
    for (auto _ : state) {
        TTotauxPlanning totaux = planning.CalculerTotauxPlanning(QDate(reference.year(), reference.month(), 1));
        benchmark::DoNotOptimize(totaux);
    }
}

void BM_TableEditionUnMois(benchmark::State& state)
{
    Jeu& j = jeu(static_cast<int>(state.range(0)));
    DonneesPlanning planning(j.velorin->commun(), j.velorin->acces(), j.velorin->options());
    TOptionsPlanning options;
    options.DateDeb = QDate(reference.year(), reference.month(), 1);
    options.DateFin = options.DateDeb.addMonths(1).addDays(-1);
    options.NbChambresParPartie = 8;
    options.Observations = true;
    for (auto _ : state) {
        TListeChambres liste;
        if (!planning.CreerTableEditionPlanning(options, liste)) state.SkipWithError("TmpEdPlan");
    }
}

// ---------------------------------------------------------------- statistics

// The activity report over the year before the reference month, with the previous year, closed
// nights deducted and the meals shown: every section and every derived line.
void BM_BilanActivite(benchmark::State& state)
{
    Jeu& j = jeu(static_cast<int>(state.range(0)));
    GestionOptions& options = j.velorin->options();
    Options record = options.lire();
    record.AffRepas = true;
    options.enregistrer(record);
    options.ChargerOptions();
    const QDate debut(reference.year() - 1, reference.month(), 1);
    for (auto _ : state) {
        std::optional<TStatistique> bilan = j.velorin->statistiques().CalculerBilanActivite(true, true, debut);
        if (!bilan) state.SkipWithError("bilan d'activité");
        benchmark::DoNotOptimize(bilan);
    }
}

// The clientele statistics over the year before the reference month (the comparison of the
// years from 1 January of the year before): the counting, Editions written, no layout.
template <typename Calcul> void mesurerStatistique(benchmark::State& state, Calcul calcul)
{
    Jeu& j = jeu(static_cast<int>(state.range(0)));
    const QDate debut(reference.year() - 1, reference.month(), 1);
    for (auto _ : state) {
        std::optional<TStatistique> s = calcul(j.velorin->statistiques(), debut);
        if (!s) state.SkipWithError("statistique");
        benchmark::DoNotOptimize(s);
    }
}

void BM_RepartitionPays(benchmark::State& state)
{
    mesurerStatistique(state, [](Statistiques& s, const QDate& d) { return s.CalculerRepartitionPays(d); });
}

void BM_RepartitionOrigine(benchmark::State& state)
{
    mesurerStatistique(state, [](Statistiques& s, const QDate& d) { return s.CalculerRepartitionOrigine(d); });
}

void BM_DureesSejour(benchmark::State& state)
{
    mesurerStatistique(state, [](Statistiques& s, const QDate& d) { return s.CalculerDureesSejour(d); });
}

void BM_ComparaisonAnnees(benchmark::State& state)
{
    mesurerStatistique(
        state, [](Statistiques& s, const QDate& d) { return s.CalculerComparaisonAnnees(QDate(d.year(), 1, 1)); });
}

// The lodger register of each month of the year before the reference month: the stays
// overlapping the month, written to Editions (layout aside).
void BM_RegistreLogeurUnAn(benchmark::State& state)
{
    Jeu& j = jeu(static_cast<int>(state.range(0)));
    const QDate debut(reference.year() - 1, reference.month(), 1);
    RegistreLogeur registre(j.velorin->commun(), j.velorin->options());
    for (auto _ : state) {
        qsizetype lignes = 0;
        for (int m = 0; m < 12; ++m) {
            const QDate premier = debut.addMonths(m);
            lignes += registre.CalculerRegistreLogeur(QStringLiteral("0,80"), premier.addMonths(1).addDays(-1), premier)
                          .lignes.size();
        }
        if (lignes == 0) state.SkipWithError("registre vide");
        benchmark::DoNotOptimize(lignes);
    }
}

// ---------------------------------------------------------------- reservations

void BM_ChargerReservation(benchmark::State& state)
{
    Jeu& j = jeu(static_cast<int>(state.range(0)));
    const QList<int> ids = j.reservationsProches(50);
    Reservations& reservations = j.velorin->reservations();
    qsizetype n = 0;
    for (auto _ : state) {
        const TReservation r = reservations.ChargerReservation(ids.at(n++ % ids.size()));
        if (r.Identifiant < 0) state.SkipWithError("réservation illisible");
        benchmark::DoNotOptimize(r);
    }
}

// The planning rows of a reservation without the IdReservation index (SQLite's unary plus
// keeps it from being used), to show what the index brings.
void BM_NuitsDUneReservationSansIndex(benchmark::State& state)
{
    Jeu& j = jeu(static_cast<int>(state.range(0)));
    const QList<int> ids = j.reservationsProches(50);
    qsizetype n = 0;
    for (auto _ : state) {
        const int id = ids.at(n++ % ids.size());
        benchmark::DoNotOptimize(
            lireTout(j.base().executer(u"SELECT * FROM Planning WHERE +IdReservation = ?"_qs, {id})));
    }
}

// A stay of three nights in accommodations 1 and 2 for contact 5, beyond the generated years.
TReservation sejourDeBanc()
{
    TReservation r;
    r.IdContact = 5;
    r.DateDeb = reference.addYears(5);
    r.DateFin = r.DateDeb.addDays(2);
    r.DateSaisie = reference;
    r.Etat = EtatReservation::Reserve;
    r.NbPers = 2;
    for (int h : {1, 2}) r.hebergements.append({h, -1, {90.91, 0, 9.09, 0, 100, 0, 0}, 100});
    r.montants = {545.46, 0, 54.54, 0, 600, 0, 600};
    r.Acompte = 180;
    return r;
}

// An existing stay of two accommodations over three nights, saved again by the reservation
// operation (one committed transaction, synchronised to disk).
void BM_EnregistrerReservationExistante(benchmark::State& state)
{
    Jeu& j = jeu(static_cast<int>(state.range(0)));
    Reservations& reservations = j.velorin->reservations();
    TReservation r = sejourDeBanc();
    if (!reservations.EnregistrerReservation(r)) state.SkipWithError("enregistrement refusé");
    for (auto _ : state) {
        r.NbPers = r.NbPers == 2 ? 3 : 2;
        if (!reservations.EnregistrerReservation(r)) state.SkipWithError("enregistrement refusé");
    }
    reservations.SupprimerReservation(r.Identifiant);
}

// A new one: identifier allocated, row and planning rows written, all in one transaction.
void BM_EnregistrerNouvelleReservation(benchmark::State& state)
{
    Jeu& j = jeu(static_cast<int>(state.range(0)));
    Reservations& reservations = j.velorin->reservations();
    for (auto _ : state) {
        TReservation r = sejourDeBanc();
        if (!reservations.EnregistrerReservation(r)) state.SkipWithError("enregistrement refusé");
        state.PauseTiming();
        reservations.SupprimerReservation(r.Identifiant);
        state.ResumeTiming();
    }
}

// The availability check of a stay of two accommodations over a week, as the editor runs it
// before a save (around the reference day, where the generated planning is busy).
void BM_VerifierDisponibilite(benchmark::State& state)
{
    Jeu& j = jeu(static_cast<int>(state.range(0)));
    Reservations& reservations = j.velorin->reservations();
    const QDate debut = reference.addDays(20);
    for (auto _ : state) {
        QString messages;
        for (int h : {3, 4})
            reservations.VerifierDisponibilite(h, 5, messages, debut.addDays(6), debut, EtatReservation::Reserve);
        benchmark::DoNotOptimize(messages);
    }
}

// ---------------------------------------------------------------- start-up verification

// The verification of an up-to-date database: integrity of each table, columns, indexes.
void BM_VerificationTables(benchmark::State& state)
{
    Jeu& j = jeu(static_cast<int>(state.range(0)));
    for (auto _ : state) VerificationTables(*j.commun).VerifierTables();
    if (!j.dialogues.erreurs().isEmpty()) state.SkipWithError("message pendant la vérification");
}

// The check of the start-up decision: quick integrity check and the described indexes.
void BM_IndexManquants(benchmark::State& state)
{
    Jeu& j = jeu(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const bool manquants = VerificationTables(*j.commun).indexManquants();
        if (manquants) state.SkipWithError("index manquants sur une base à jour");
        benchmark::DoNotOptimize(manquants);
    }
}

// ---------------------------------------------------------------- start-up

// The repairs of data written by older versions (before and after the verification), on
// data that needs none: what every start pays.
void BM_ReparationsDemarrage(benchmark::State& state)
{
    Jeu& j = jeu(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        Reparations reparations(*j.commun, nullptr);
        reparations.reparerColGrille();
        reparations.reparerDonnees();
    }
    if (!j.dialogues.erreurs().isEmpty()) state.SkipWithError("message pendant les réparations");
}

// The whole verification decision of a start: verif.ini and the described indexes.
void BM_DecisionVerification(benchmark::State& state)
{
    Jeu& j = jeu(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        VerificationTables verification(*j.commun);
        DecisionVerification decision(j.commun->dossierDonnees(), texteVersionProgramme(), j.dialogues, j.horloge,
            [&verification] { return verification.indexManquants(); });
        const bool verifier = decision.aVerifier();
        if (verifier) state.SkipWithError("vérification demandée sur une base à jour");
        benchmark::DoNotOptimize(verifier);
    }
}

// The longest time a connection of this process held the write lock of the data folder's
// databases: from the end of a BEGIN to the end of its COMMIT or ROLLBACK, or one write
// statement outside a transaction. SQLite reports each statement's end to a trace hook
// installed on every connection as it opens.
namespace verrou {
using Horloge = std::chrono::steady_clock;
std::map<sqlite3*, Horloge::time_point> debuts;
std::chrono::nanoseconds plusLong{0};
std::string instructionPlusLongue;
std::map<sqlite3*, std::string> premieres;

bool surveillee(sqlite3* db)
{
    const char* fichier = sqlite3_db_filename(db, "main");
    if (!fichier) return false;
    const std::string nom(fichier);
    for (const char* fin : {"Velorin.db", "Archives.db"})
        if (nom.size() >= std::strlen(fin) && nom.compare(nom.size() - std::strlen(fin), std::string::npos, fin) == 0)
            return true;
    return false;
}

void retenir(std::chrono::nanoseconds duree, const std::string& instruction)
{
    if (duree <= plusLong) return;
    plusLong = duree;
    instructionPlusLongue = instruction.substr(0, 90);
}

int trace(unsigned, void*, void* p, void* x)
{
    auto* instruction = static_cast<sqlite3_stmt*>(p);
    sqlite3* db = sqlite3_db_handle(instruction);
    if (!surveillee(db)) return 0;
    const auto maintenant = Horloge::now();
    const char* texte = sqlite3_sql(instruction);
    const std::string sql = texte ? texte : "";
    const auto commence = [&sql](const char* mot) { return sql.compare(0, std::strlen(mot), mot) == 0; };
    if (commence("BEGIN")) {
        debuts[db] = maintenant;
        premieres[db].clear();
    } else if ((commence("COMMIT") || commence("ROLLBACK")) && sqlite3_get_autocommit(db)) {
        const auto debut = debuts.find(db);
        if (debut != debuts.end()) {
            retenir(maintenant - debut->second, premieres[db]);
            debuts.erase(debut);
        }
    } else if (!sqlite3_stmt_readonly(instruction)) {
        if (sqlite3_get_autocommit(db))
            retenir(std::chrono::nanoseconds(*static_cast<sqlite3_int64*>(x)), sql);
        else if (premieres[db].empty())
            premieres[db] = sql;
    }
    return 0;
}

int surOuverture(sqlite3* db, const char**, const sqlite3_api_routines*)
{
    sqlite3_trace_v2(db, SQLITE_TRACE_PROFILE, trace, nullptr);
    return SQLITE_OK;
}

void installer()
{
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(surOuverture));
}

void remettreAZero()
{
    debuts.clear();
    premieres.clear();
    plusLong = {};
    instructionPlusLongue.clear();
}
} // namespace verrou

// The program's own start-up, headless, from the splash to the event loop: data modules,
// verification decision (verification when due), repairs, options, main window, and the
// planning when the options open it. Timed until the event loop would start; the longest
// write lock held meanwhile is reported in ms.
void BM_DemarrageJusquALaBoucle(benchmark::State& state)
{
    Jeu& j = jeu(static_cast<int>(state.range(0)));
    const QString dossier = j.commun->dossierProgramme();
    // Besides the time on the clock, the processor time of the process: the one that does not
    // depend on what else the machine runs.
    const auto processeur = [] {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
    };
    double processeurTotal = 0;
    const auto demarrer = [&]() -> double {
        QElapsedTimer chrono;
        double secondes = -1;
        double debutProcesseur = 0;
        Demarrage demarrage({j.dialogues, j.horloge, j.plateforme}, dossier);
        // The backup of the first start waits for the user to close its window: not measured
        // (the next starts of the day have none).
        demarrage.sauvegarder = [](const QString&, bool) {};
        demarrage.boucleEvenements = [&] {
            secondes = static_cast<double>(chrono.nsecsElapsed()) / 1e9;
            processeurTotal += processeur() - debutProcesseur;
            return 0;
        };
        chrono.start();
        debutProcesseur = processeur();
        if (demarrage.executer() != 0) return -1;
        return secondes;
    };
    // The first start after the generation may have data to repair: its figures are printed
    // apart, the following starts are measured.
    verrou::remettreAZero();
    const double premier = demarrer();
    std::fprintf(stderr, "%d hébergements : premier démarrage %.3f s, verrou d'écriture le plus long %.1f ms (%s)\n",
        static_cast<int>(state.range(0)), premier, static_cast<double>(verrou::plusLong.count()) / 1e6,
        verrou::instructionPlusLongue.c_str());
    verrou::remettreAZero();
    processeurTotal = 0;
    for (auto _ : state) {
        const double secondes = demarrer();
        if (secondes < 0) state.SkipWithError("démarrage interrompu");
        state.SetIterationTime(std::max(secondes, 0.0));
    }
    state.counters["cpu_ms"] = processeurTotal * 1e3 / static_cast<double>(state.iterations());
    state.counters["verrou_ms"] = static_cast<double>(verrou::plusLong.count()) / 1e6;
    if (!verrou::instructionPlusLongue.empty())
        std::fprintf(stderr, "%d hébergements : verrou le plus long pendant %s\n", static_cast<int>(state.range(0)),
            verrou::instructionPlusLongue.c_str());
    if (!j.dialogues.erreurs().isEmpty()) state.SkipWithError("message pendant le démarrage");
}

} // namespace

BENCHMARK(BM_FenetrePlanning)->Arg(12)->Arg(60)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JoursDesHebergements)->Arg(12)->Arg(60)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JoursParHebergement)->Arg(12)->Arg(60)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TotauxPlanning)->Arg(12)->Arg(60)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableEditionUnMois)->Arg(12)->Arg(60)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BilanActivite)->Arg(12)->Arg(60)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepartitionPays)->Arg(12)->Arg(60)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepartitionOrigine)->Arg(12)->Arg(60)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DureesSejour)->Arg(12)->Arg(60)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ComparaisonAnnees)->Arg(12)->Arg(60)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegistreLogeurUnAn)->Arg(12)->Arg(60)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChargerReservation)->Arg(12)->Arg(60)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NuitsDUneReservationSansIndex)->Arg(12)->Arg(60)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EnregistrerReservationExistante)->Arg(12)->Arg(60)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EnregistrerNouvelleReservation)->Arg(12)->Arg(60)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VerifierDisponibilite)->Arg(12)->Arg(60)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_VerificationTables)->Arg(12)->Arg(60)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IndexManquants)->Arg(12)->Arg(60)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReparationsDemarrage)->Arg(12)->Arg(60)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecisionVerification)->Arg(12)->Arg(60)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DemarrageJusquALaBoucle)->Arg(12)->Arg(60)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // The start-up benchmark creates the program's windows, without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    verrou::installer();
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    std::map<int, std::unique_ptr<Jeu>> generes;
    jeux = &generes;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    generes.clear();
    return 0;
}
