/*
 * Keeps a process-wide count of running calendar syncs and a stop flag. The SynchronisationEnCours
 * guard raises the count, and its destructor clears the flag when the last sync ends.
 * SynchroAutomatique drives a QTimer whose ticks call echeance. Each tick re-applies the period,
 * checks permise and runs CalendriersPlateformes::SynchroniserTout. The sync's callbacks pump
 * events, publish progress through etatChange and poll the stop flag between download steps.
 * Afterwards the results become one status line, and WMActualiserPlanning is sent to the main
 * window when planningChange finds something changed.
 */
#include "planning/screens/SynchroCalendriers.h"

#include "base/Horloge.h"
#include "reservations/Reservations.h"
#include "store/AccesDonnees.h"
#include "store/DMCommun.h"
#include "store/Options.h"
#include "ui/ContexteEcrans.h"
#include "ui/MessagesFenetre.h"
#include "ui/ServicesMetier.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace velorin {

namespace {
// Count of live SynchronisationEnCours guards.
int synchronisationsEnCours = 0;
// Set by arreterSynchronisationCalendriers, polled by the download callbacks, cleared when the
// count returns to 0.
bool arretDemande = false;
} // namespace

bool synchronisationCalendriersEnCours()
{
    return synchronisationsEnCours > 0;
}

void arreterSynchronisationCalendriers()
{
    // Ignored when no sync runs, so a stale request can never abort the next sync at its first
    // download.
    if (synchronisationsEnCours > 0) arretDemande = true;
}

bool arretSynchronisationDemande()
{
    return arretDemande;
}

SynchronisationEnCours::SynchronisationEnCours()
{
    ++synchronisationsEnCours;
}
SynchronisationEnCours::~SynchronisationEnCours()
{
    // Only the last guard to end clears the request.
    if (--synchronisationsEnCours == 0) arretDemande = false;
}

bool planningChange(const QList<ResultatSynchro>& resultats)
{
    // True as soon as one feed's five counts add up to more than zero, e.g. a feed with a single
    // conflict.
    return std::any_of(resultats.begin(), resultats.end(),
        [](const ResultatSynchro& r) { return r.ajoutes + r.deplaces + r.supprimes + r.adoptes + r.conflits > 0; });
}

QString rapportSynchro(const QList<ResultatSynchro>& resultats)
{
    // An empty list means no active feed; the fixed sentence replaces an empty report.
    if (resultats.isEmpty()) return u"Aucun calendrier actif n'est à synchroniser."_qs;
    QStringList paragraphes;
    for (const ResultatSynchro& r : resultats) {
        QString paragraphe = r.ligne();
        // Each remark goes on its own indented line under the feed's line, and paragraphs are
        // separated by a blank line.
        for (const QString& remarque : r.remarques) paragraphe += u"\n   - "_qs + remarque;
        paragraphes.append(paragraphe);
    }
    return paragraphes.join(u"\n\n"_qs);
}

SynchroAutomatique::SynchroAutomatique(ContexteEcrans& contexte, QObject* parent)
    : QObject(parent)
    , contexte_(contexte)
    , minuterie_(new QTimer(this))
{
    minuterie_->setObjectName(u"MinuterieCalendriers"_qs);
    connect(minuterie_, &QTimer::timeout, this, &SynchroAutomatique::echeance);
}

int SynchroAutomatique::periodeMs() const
{
    // A refresh period of 60000 ms becomes 900000 ms; a longer period is kept as is.
    return std::max(contexte_.commun.periodeRafraichissement(), periodeMinimaleMs);
}

void SynchroAutomatique::demarrer()
{
    // The timer starts before the first tick, so echeance sees it active and the period check
    // applies from the start.
    minuterie_->start(periodeMs());
    echeance();
}

void SynchroAutomatique::arreter()
{
    minuterie_->stop();
}

void SynchroAutomatique::echeance()
{
    // The period may have changed in the options since the last tick.
    if (minuterie_->isActive() && minuterie_->interval() != periodeMs()) minuterie_->start(periodeMs());
    // permise() is re-evaluated at each tick, so a refused tick simply waits for the next one.
    if (permise()) synchroniser();
}

bool SynchroAutomatique::permise() const
{
    // Archived data are only consulted; a sync already running (the screen's button) or a
    // dialog the user is answering is left alone until the next tick.
    if (synchronisationCalendriersEnCours() || contexte_.velorin.archivesAffichees()) return false;
    // Any open modal dialog postpones the sync, since the sync pumps events while it runs.
    if (QApplication::activeModalWidget()) return false;
    // Read from the options at each tick, so switching the option on or off needs no restart.
    return contexte_.velorin.options().lire().SyncCalendriers;
}

void SynchroAutomatique::synchroniser()
{
    // Held until synchroniser returns, so the screen's button and the next tick see a sync in
    // progress while events are pumped.
    const SynchronisationEnCours enCours;
    Horloge& horloge = contexte_.services.horloge;
    SuiviSynchro suivi;
    // Each callback runs traiterEvenements so the window keeps repainting and reacting, which is
    // why the guard above is needed.
    suivi.debutFlux = [this, &horloge](int rang, int total, const TFluxCalendrier& flux) {
        annoncer(u"Synchronisation des calendriers : %1 (%2/%3)…"_qs.arg(flux.Libelle).arg(rang + 1).arg(total));
        horloge.traiterEvenements();
    };
    suivi.telechargement = [&horloge](int, qint64, qint64) {
        horloge.traiterEvenements();
        // Returning false abandons the current download once a stop is asked.
        return !arretSynchronisationDemande();
    };
    suivi.ecriture = [this, &horloge] {
        annoncer(u"Synchronisation des calendriers : écriture dans le planning…"_qs);
        horloge.traiterEvenements();
    };
    CalendriersPlateformes calendriers(contexte_.velorin.commun(), contexte_.velorin.acces(),
        contexte_.velorin.options(), contexte_.velorin.reservations());
    const QList<ResultatSynchro> resultats = calendriers.SynchroniserTout(suivi);
    // Counts every attempt that reached SynchroniserTout, whether or not its feeds succeeded.
    ++nombre_;

    const QString heure = horloge.maintenant().toString(u"HH:mm"_qs);
    QStringList echecs;
    int conflits = 0;
    for (const ResultatSynchro& r : resultats) {
        // With 3 feeds of which one failed, the line reads "… 1 en échec sur 3 (…)" and quotes the
        // failed feed's line.
        if (!r.reussi) echecs.append(r.ligne());
        conflits += r.conflits;
    }
    QString texte;
    if (resultats.isEmpty())
        texte = u"Calendriers des plateformes : aucun calendrier actif"_qs;
    else if (!echecs.isEmpty())
        texte = u"Synchronisation des calendriers à %1 : %2 en échec sur %3 (%4)"_qs.arg(heure)
                    .arg(echecs.size())
                    .arg(resultats.size())
                    .arg(echecs.join(u" ; "_qs));
    else
        texte = u"Calendriers des plateformes synchronisés à %1"_qs.arg(heure);
    // Conflicts are appended whatever the outcome, including after failures.
    if (conflits > 0) texte += u", %1 conflit(s) à résoudre"_qs.arg(conflits);
    annoncer(texte);
    // The refresh is a message to the main window rather than a direct call on the planning.
    if (planningChange(resultats)) envoyerMessage(contexte_.fenetrePrincipale, WMActualiserPlanning);
}

void SynchroAutomatique::annoncer(const QString& texte)
{
    texte_ = texte;
    emit etatChange(texte);
}

} // namespace velorin
