// The sync of the booking platforms' calendars: 60 accommodations with a feed of 500 bookings
// each (local files: the network is not measured), on a first sync that writes every
// reservation and on a sync that finds nothing to change.

#include "InstallationBanc.h"

#include "planning/CalendriersPlateformes.h"
#include "store/VerificationTables.h"

#include <QDir>
#include <QFile>

#include <benchmark/benchmark.h>

using namespace velorin;

namespace {

constexpr int nbFlux = 60;
constexpr int nbEvenements = 500;

// Stays of two nights back to back, from a year before the reference day on, as a busy
// listing's calendar: every event within the nights a sync reads (a year back, three ahead).
QByteArray calendrierPlateforme(int hebergement)
{
    QByteArray octets = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Plateforme//Hosting Calendar//EN\r\n";
    for (int i = 0; i < nbEvenements; ++i) {
        const QDate debut = banc::reference.addDays(-364 + 2 * i);
        octets += "BEGIN:VEVENT\r\nDTSTAMP:20250601T080000Z\r\nDTSTART;VALUE=DATE:"
            + debut.toString(u"yyyyMMdd"_qs).toLatin1()
            + "\r\nDTEND;VALUE=DATE:" + debut.addDays(2).toString(u"yyyyMMdd"_qs).toLatin1()
            + "\r\nUID:" + QByteArray::number(hebergement) + "-" + QByteArray::number(i)
            + "@plateforme.example\r\nSUMMARY:Reserved\r\nDESCRIPTION:Reservation URL: https://"
              "plateforme.example/hosting/reservations/details/HM"
            + QByteArray::number(hebergement * 1000 + i) + "\\nPhone Number (Last 4 Digits): 1234\r\nEND:VEVENT\r\n";
    }
    return octets + "END:VCALENDAR\r\n";
}

// A data folder with 60 accommodations and their feeds, made once.
const QString& modele()
{
    static std::unique_ptr<banc::Installation> i;
    static QString dossier;
    if (!i) {
        i = std::make_unique<banc::Installation>();
        VerificationTables(*i->commun).VerifierTables();
        BaseDonnees& b = i->commun->base();
        CalendriersPlateformes calendriers(
            i->velorin->commun(), i->velorin->acces(), i->velorin->options(), i->velorin->reservations());
        for (int h = 1; h <= nbFlux; ++h) {
            b.executer(
                QStringLiteral("INSERT INTO prestation (Identifiant, TypePrest, Nom, NumOrdre) VALUES (?, 0, ?, ?)"),
                {h, u"Chambre %1"_qs.arg(h), h});
            const QString fichier = QDir(i->programme.path()).filePath(u"flux-%1.ics"_qs.arg(h));
            QFile f(fichier);
            if (!f.open(QIODevice::WriteOnly) || f.write(calendrierPlateforme(h)) < 0)
                throw Erreur(u"Écriture impossible"_qs);
            TFluxCalendrier flux;
            flux.IdPrest = h;
            flux.Adresse = fichier;
            flux.Libelle = u"Plateforme"_qs;
            if (!calendriers.EnregistrerFlux(flux)) throw Erreur(u"Flux refusé"_qs);
        }
        i->commun->base().fermer();
        dossier = i->commun->dossierDonnees();
        // The modules go now, not after Qt's database registry at the end of the program.
        i->velorin.reset();
        i->commun.reset();
    }
    return dossier;
}

// False, the run skipped with its reason, when a feed failed or the count is not the one expected.
bool verifier(benchmark::State& etat, const QList<ResultatSynchro>& resultats, int ajoutesAttendus)
{
    int ajoutes = 0;
    for (const ResultatSynchro& r : resultats) {
        if (!r.reussi) {
            etat.SkipWithError(r.erreur.toUtf8().constData());
            return false;
        }
        ajoutes += r.ajoutes;
    }
    if (resultats.size() != nbFlux || ajoutes != ajoutesAttendus) {
        const QByteArray raison = QStringLiteral("synchronisation incomplète : %1 flux, %2 ajouts sur %3")
                                      .arg(resultats.size())
                                      .arg(ajoutes)
                                      .arg(ajoutesAttendus)
                                      .toUtf8();
        etat.SkipWithError(raison.constData());
        return false;
    }
    return true;
}

void BM_SynchroPlateformesPremiere(benchmark::State& etat)
{
    for (auto _ : etat) {
        etat.PauseTiming();
        banc::Installation i(modele());
        CalendriersPlateformes calendriers(
            i.velorin->commun(), i.velorin->acces(), i.velorin->options(), i.velorin->reservations());
        etat.ResumeTiming();
        const QList<ResultatSynchro> resultats = calendriers.SynchroniserTout();
        etat.PauseTiming();
        const bool ok = verifier(etat, resultats, nbFlux * nbEvenements);
        i.commun->base().fermer();
        if (!ok) break;
        etat.ResumeTiming();
    }
}
BENCHMARK(BM_SynchroPlateformesPremiere)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SynchroPlateformesSansChangement(benchmark::State& etat)
{
    banc::Installation i(modele());
    CalendriersPlateformes calendriers(
        i.velorin->commun(), i.velorin->acces(), i.velorin->options(), i.velorin->reservations());
    if (!verifier(etat, calendriers.SynchroniserTout(), nbFlux * nbEvenements)) return;
    for (auto _ : etat)
        if (!verifier(etat, calendriers.SynchroniserTout(), 0)) break;
}
BENCHMARK(BM_SynchroPlateformesSansChangement)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
