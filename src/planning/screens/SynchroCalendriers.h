#pragma once

#include "planning/CalendriersPlateformes.h"

#include <QObject>
#include <QString>

class QTimer;

namespace velorin {

struct ContexteEcrans;

// True while a sync of the platforms' calendars runs: a sync lets window events run during its
// downloads, and a second one must not start meanwhile.
bool synchronisationCalendriersEnCours();

// Asks the running sync to stop: its downloads are abandoned (those feeds fail, nothing of them
// changes). The request ends with the sync.
void arreterSynchronisationCalendriers();
bool arretSynchronisationDemande();

// Marks a sync as running for its lifetime (nested syncs are refused by the callers).
class SynchronisationEnCours {
public:
    SynchronisationEnCours();
    ~SynchronisationEnCours();
    SynchronisationEnCours(const SynchronisationEnCours&) = delete;
    SynchronisationEnCours& operator=(const SynchronisationEnCours&) = delete;
};

// Whether a sync of these results changed what the planning shows (reservations, closures,
// conflicts).
bool planningChange(const QList<ResultatSynchro>& resultats);

// The report of a sync, one paragraph per feed: its line, then its remarks.
QString rapportSynchro(const QList<ResultatSynchro>& resultats);

// The unattended sync of the platforms' calendars, owned by the main window: once at start-up
// and then periodically, when the options ask for it. It never opens a dialog (the owner may
// be away, and a failing platform must not block the program): its outcome is a line for the
// status bar, and the planning is refreshed when something changed.
class SynchroAutomatique : public QObject {
    Q_OBJECT
public:
    explicit SynchroAutomatique(ContexteEcrans& contexte, QObject* parent = nullptr);

    // At start-up: one sync now when the option is on, and the timer started. The option is
    // read again at every tick, so that switching it on later needs no restart.
    void demarrer();
    void arreter();
    // The timer's tick.
    void echeance();

    // The refresh period of the plannings, but never less than periodeMinimaleMs.
    int periodeMs() const;
    // The platforms would refuse a calendar fetched every few seconds.
    static constexpr int periodeMinimaleMs = 15 * 60 * 1000;

    QTimer* minuterie() const { return minuterie_; }
    // The last line given to the status bar.
    const QString& texteEtat() const { return texte_; }
    int nombreSynchronisations() const { return nombre_; }

signals:
    void etatChange(const QString& texte);

private:
    bool permise() const;
    void synchroniser();
    void annoncer(const QString& texte);

    ContexteEcrans& contexte_;
    QTimer* minuterie_ = nullptr;
    QString texte_;
    int nombre_ = 0;
};

} // namespace velorin
