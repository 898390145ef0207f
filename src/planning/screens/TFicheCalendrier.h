#pragma once

#include "planning/CalendriersPlateformes.h"
#include "ui/T_FrmSaisieStd.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace velorin {

// "Calendrier d'une plateforme": the accommodation, the platform's name, the calendar's address,
// how its events are read and whether it is synced, with what its last sync did. "&OK" checks
// and stores it.
class TFicheCalendrier : public T_FrmSaisieStd {
    Q_OBJECT
public:
    // flux: a new feed (Identifiant -1) or one read by ChargerFlux.
    TFicheCalendrier(ContexteEcrans& contexte, const TFluxCalendrier& flux, QWidget* parent = nullptr);

    // The feed as stored by the last "&OK".
    const TFluxCalendrier& flux() const { return flux_; }

    // "Jamais synchronisé", or the time and counts of the last sync.
    static QString texteDerniereSync(const TFluxCalendrier& flux);

protected:
    bool Valider() override;

private:
    TFluxCalendrier flux_;
    QComboBox* cbPrest_ = nullptr;
    QLineEdit* edLibelle_ = nullptr;
    QLineEdit* edAdresse_ = nullptr;
    QComboBox* cbGenre_ = nullptr;
    QCheckBox* cbActif_ = nullptr;
    QLabel* lblDerniereSync_ = nullptr;
    QLabel* lblDerniereErreur_ = nullptr;
};

} // namespace velorin
