#pragma once

#include "ui/T_FrmPI.h"

#include <QDate>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace velorin {

class ChampDate;

// The print selection shared by the statistics and the other printouts: its mode sets the
// caption, the explanation and the fields shown. Built so far: the ledger listings, a period
// (the current month at first, its dates put in order when typed the other way round) and the
// order of the listing.
class TFrmEditPlanning : public T_FrmPI {
    Q_OBJECT
public:
    enum Mode { ListeDepenses = 3, ListeRecettes = 4 };

    TFrmEditPlanning(ContexteEcrans& contexte, int mode, QWidget* parent = nullptr);

    int mode() const { return mode_; }

    // What "&Imprimer" runs for the ledger listings (the ledger's printout unless replaced):
    // kind of entries, preview, order, first and last day. False when nothing was printed.
    using ImpressionEcritures = std::function<bool(int typeEcr, bool apercu, int tri, QDate debut, QDate fin)>;
    void setImpressionEcritures(ImpressionEcritures impression) { impression_ = std::move(impression); }

    // "&Imprimer".
    void Imprimer();

private:
    int mode_;
    ImpressionEcritures impression_;

    QLabel* lblExplication_ = nullptr;
    ChampDate* edDateDeb_ = nullptr;
    ChampDate* edDateFin_ = nullptr;
    QComboBox* cbTri_ = nullptr;
    QCheckBox* cbApercu_ = nullptr;
};

} // namespace velorin
