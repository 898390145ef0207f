// The same operations on the data folder's SQLite file and on a schema of a PostgreSQL server,
// in one run, on the same generated guest house: the planning's 45-day window, loading and
// saving a reservation, and the start-up up to the event loop. Each benchmark takes the engine
// as its argument: 0 SQLite, 1 the server.
//
// VELORIN_BANC_SERVEUR names the server ("host=... port=... dbname=... user=... [password=...]",
// a local socket folder as host to measure the program rather than the network); without it the
// server's half is skipped. The guest house (12 accommodations over 5 years, as the planning's
// benchmarks generate it) is written once into a data folder, then copied into a schema of its
// own on the server by the program's transfer, proven equal table by table; the schema is
// dropped at the end. VELORIN_BANC_DONNEES may name a data folder to use instead (one made by
// velorin-demo, e.g. with --grand).

#include "BancCommun.h"

#include "app/screens/Demarrage.h"
#include "base/DialoguesConsole.h"
#include "base/Erreur.h"
#include "base/Plateforme.h"
#include "base/Reglages.h"
#include "composition/DMVelorin.h"
#include "maintenance/TransfertServeur.h"
#include "outils/DonneesDemo.h"
#include "planning/DonneesPlanning.h"
#include "reservations/Reservations.h"
#include "store/BaseDonnees.h"
#include "store/DMCommun.h"
#include "store/Dialecte.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>

using namespace velorin;

namespace {

using banc::HorlogeBanc;
using banc::reference;

constexpr int surSQLite = 0;

std::optional<ParamServeur> serveurDuBanc()
{
    const QString texte = qEnvironmentVariable("VELORIN_BANC_SERVEUR");
    if (texte.trimmed().isEmpty()) return std::nullopt;
    return lireParamServeur(texte);
}

// A workstation: a program folder with its data modules, over a copy of the model's data
// folder (SQLite) or over the benchmark's schema (info.ini's [Serveur]).
struct Poste {
    Poste(const QString& modele, const std::optional<ParamServeur>& serveur)
    {
        if (!programme.isValid()) throw Erreur(u"Dossier temporaire impossible"_qs);
        banc::copierStructures(programme.path());
        const QDir donnees(programme.filePath(u"Donnees"_qs));
        donnees.mkpath(u"."_qs);
        if (serveur) {
            if (!InfoIni(programme.path()).setServeur(*serveur)) throw Erreur(u"info.ini non écrit"_qs);
        } else {
            for (const QString& fichier : QDir(modele).entryList({u"*.db"_qs}, QDir::Files)) {
                QFile::copy(QDir(modele).filePath(fichier), donnees.filePath(fichier));
                // On disk now, rather than during the first commit measured.
                QFile f(donnees.filePath(fichier));
                if (f.open(QIODevice::ReadOnly)) ::fsync(f.handle());
            }
        }
        commun = std::make_unique<DMCommun>(Services{dialogues, horloge, plateforme}, programme.path());
        commun->creer();
        velorin = std::make_unique<DMVelorin>(*commun);
        velorin->creer();
    }

    BaseDonnees& base() { return commun->base(); }

    // Firm bookings around the reference day, to load.
    QList<int> reservationsProches(int nombre)
    {
        QList<int> ids;
        QSqlQuery q = base().executer(u"SELECT Identifiant FROM Reservation WHERE Etat = 3 AND DateDeb >= ? "
                                      "ORDER BY DateDeb, Identifiant LIMIT ?"_qs,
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

// The generated data folder, its workstation on each engine, and the server's schema.
struct Banc {
    std::unique_ptr<QTemporaryDir> generation;
    QString modele;
    std::optional<ParamServeur> serveur;
    std::unique_ptr<Poste> postes[2];
    QString refus; // why the server's half cannot run

    ~Banc()
    {
        postes[0].reset();
        postes[1].reset();
        if (!serveur) return;
        try {
            ParamServeur administration = *serveur;
            administration.schema = u"public"_qs;
            BaseDonnees base;
            base.ouvrirServeur(administration);
            base.executer(u"DROP SCHEMA IF EXISTS "_qs + serveur->schema + u" CASCADE"_qs);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "Schéma %s non supprimé : %s\n", qPrintable(serveur->schema), e.what());
        }
    }

    void preparerModele()
    {
        modele = qEnvironmentVariable("VELORIN_BANC_DONNEES");
        if (!modele.isEmpty()) return;
        generation = std::make_unique<QTemporaryDir>();
        Poste vide(QString(), std::nullopt);
        ParametresDemo parametres;
        parametres.reference = reference;
        const BilanDemo bilan = GenerateurDemo(*vide.velorin).generer(parametres);
        std::fprintf(stderr, "%d hébergements : %d réservations, %d nuits\n", bilan.hebergements, bilan.reservations,
            bilan.nuits);
        vide.commun->base().fermer();
        vide.commun->baseArchives().fermer();
        modele = generation->filePath(u"Donnees"_qs);
        QDir().mkpath(modele);
        const QDir source(vide.commun->dossierDonnees());
        for (const QString& fichier : source.entryList({u"*.db"_qs}, QDir::Files))
            QFile::copy(source.filePath(fichier), QDir(modele).filePath(fichier));
    }

    void transferer()
    {
        serveur = serveurDuBanc();
        if (!serveur) {
            refus = u"VELORIN_BANC_SERVEUR n'est pas défini"_qs;
            return;
        }
        serveur->schema = u"banc_%1"_qs.arg(QCoreApplication::applicationPid());
        QTemporaryDir outil;
        banc::copierStructures(outil.path());
        QElapsedTimer chrono;
        chrono.start();
        const BilanTransfert bilan = TransfertServeur(outil.path()).transfererVersServeur(modele, *serveur);
        std::fprintf(stderr, "Transfert vers le schéma %s : %.1f s, %s\n", qPrintable(serveur->schema),
            static_cast<double>(chrono.elapsed()) / 1000, bilan.egal() ? "tables égales" : "TABLES DIFFÉRENTES");
        if (!bilan.effectue) {
            std::fprintf(stderr, "%s\n", qPrintable(bilan.texte()));
            refus = u"transfert vers le serveur refusé"_qs;
        }
    }

    Poste* poste(benchmark::State& state)
    {
        const int moteur = static_cast<int>(state.range(0));
        if (moteur != surSQLite && !refus.isEmpty()) {
            state.SkipWithError(refus.toUtf8().constData());
            return nullptr;
        }
        auto& p = postes[moteur];
        if (!p) {
            p = std::make_unique<Poste>(modele, moteur == surSQLite ? std::nullopt : serveur);
            p->velorin->options().ChargerOptions();
            std::fprintf(stderr, "%s : %d réservations, %d nuits\n", moteur == surSQLite ? "SQLite" : "serveur",
                p->base().valeur(u"SELECT COUNT(*) FROM Reservation"_qs).toInt(),
                p->base().valeur(u"SELECT COUNT(*) FROM Planning"_qs).toInt());
        }
        return p.get();
    }
};

Banc* banc_ = nullptr;

// ---------------------------------------------------------------- planning

// One redisplay of the planning screen: accommodations, their 45 days, meals, remarks, booked
// count, and the totals of the month and of the same month a year earlier.
void BM_FenetrePlanning(benchmark::State& state)
{
    Poste* p = banc_->poste(state);
    if (!p) return;
    DonneesPlanning planning(*p->commun, p->velorin->acces(), p->velorin->options());
    for (auto _ : state) {
        TListeChambres liste;
        planning.ChargerListeHebergements(liste);
        FenetrePlanning fenetre = planning.ChargerFenetre(liste, reference.addDays(-1));
        benchmark::DoNotOptimize(fenetre);
    }
}

// ---------------------------------------------------------------- reservations

// Opening a reservation in the editor: the row, its accommodations and its nights.
void BM_ChargerReservation(benchmark::State& state)
{
    Poste* p = banc_->poste(state);
    if (!p) return;
    const QList<int> ids = p->reservationsProches(50);
    if (ids.isEmpty()) {
        state.SkipWithError("aucune réservation");
        return;
    }
    Reservations& reservations = p->velorin->reservations();
    qsizetype n = 0;
    for (auto _ : state) {
        const TReservation r = reservations.ChargerReservation(ids.at(n++ % ids.size()));
        if (r.Identifiant < 0) state.SkipWithError("réservation illisible");
        benchmark::DoNotOptimize(r);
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

// Saving an existing reservation from the editor: one committed transaction.
void BM_EnregistrerReservation(benchmark::State& state)
{
    Poste* p = banc_->poste(state);
    if (!p) return;
    Reservations& reservations = p->velorin->reservations();
    TReservation r = sejourDeBanc();
    if (!reservations.EnregistrerReservation(r)) {
        state.SkipWithError("enregistrement refusé");
        return;
    }
    for (auto _ : state) {
        r.NbPers = r.NbPers == 2 ? 3 : 2;
        if (!reservations.EnregistrerReservation(r)) state.SkipWithError("enregistrement refusé");
    }
    reservations.SupprimerReservation(r.Identifiant);
}

// ---------------------------------------------------------------- start-up

// The program's own start-up, headless, from the splash to the event loop: data modules,
// verification decision, repairs, options, main window and its first reads, the planning when
// the options open it.
void BM_Demarrage(benchmark::State& state)
{
    Poste* p = banc_->poste(state);
    if (!p) return;
    const QString dossier = p->commun->dossierProgramme();
    const auto demarrer = [&]() -> double {
        QElapsedTimer chrono;
        double secondes = -1;
        Demarrage demarrage({p->dialogues, p->horloge, p->plateforme}, dossier);
        // The backup of the day's first start waits for the user: not measured.
        demarrage.sauvegarder = [](const QString&, bool) {};
        demarrage.boucleEvenements = [&] {
            secondes = static_cast<double>(chrono.nsecsElapsed()) / 1e9;
            return 0;
        };
        chrono.start();
        if (demarrage.executer() != 0) return -1;
        return secondes;
    };
    // The first start may repair or verify: not measured.
    if (demarrer() < 0) {
        state.SkipWithError("démarrage interrompu");
        return;
    }
    for (auto _ : state) {
        const double secondes = demarrer();
        if (secondes < 0) state.SkipWithError("démarrage interrompu");
        state.SetIterationTime(std::max(secondes, 0.0));
    }
    if (!p->dialogues.erreurs().isEmpty()) state.SkipWithError("message pendant le démarrage");
}

void moteurs(benchmark::internal::Benchmark* b)
{
    b->ArgName("serveur")->Arg(0)->Arg(1);
}

} // namespace

BENCHMARK(BM_FenetrePlanning)->Apply(moteurs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChargerReservation)->Apply(moteurs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EnregistrerReservation)->Apply(moteurs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Demarrage)->Apply(moteurs)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // The start-up benchmark creates the program's windows, without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    try {
        Banc banc;
        banc_ = &banc;
        banc.preparerModele();
        banc.transferer();
        benchmark::RunSpecifiedBenchmarks();
        banc_ = nullptr;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    benchmark::Shutdown();
    return 0;
}
