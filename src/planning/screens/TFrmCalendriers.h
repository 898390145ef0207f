#pragma once

#include "planning/CalendriersPlateformes.h"
#include "ui/T_FrmRecherchePI.h"

class QGridLayout;
class QLabel;
class QProgressBar;
class QPushButton;

namespace velorin {

class TFicheCalendrier;

// "Calendriers des plateformes": the calendar addresses of each accommodation on the booking
// platforms, with what their last sync did. Adds them, changes them on a double click, deletes
// them (the reservations they brought stay in the planning), and "Synchroniser maintenant"
// imports every active one, with a label and a bar per calendar, then reports the outcome of
// each. The plannings are told to refresh when a sync changed them.
class TFrmCalendriers : public T_FrmRecherchePI {
    Q_OBJECT
public:
    explicit TFrmCalendriers(ContexteEcrans& contexte, QWidget* parent = nullptr);

    void Ajouter() override;
    void Supprimer() override;
    // "Synchroniser maintenant"; the results, also shown in the report.
    QList<ResultatSynchro> SynchroniserMaintenant();

    // The rows of the progress panel: one label and one bar per calendar of the last sync.
    const QList<QLabel*>& libellesProgression() const { return libelles_; }
    const QList<QProgressBar*>& barresProgression() const { return barres_; }

signals:
    // The edit screen is about to be shown (tests fill it in).
    void ficheOuverte(TFicheCalendrier* fiche);

protected:
    void doubleClicGrille() override;

private:
    void editer(const TFluxCalendrier& flux);
    void preparerProgression(int total);

    QPushButton* btnSynchroniser_ = nullptr;
    QPushButton* btnArreter_ = nullptr;
    QWidget* panelProgression_ = nullptr;
    QGridLayout* grilleProgression_ = nullptr;
    QList<QLabel*> libelles_;
    QList<QProgressBar*> barres_;
};

} // namespace velorin
