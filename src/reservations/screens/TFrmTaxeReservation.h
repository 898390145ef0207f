#pragma once

#include "billing/TaxeSejour.h"
#include "ui/T_FrmSaisieStd.h"

#include <QMap>

class QCheckBox;
class QLabel;
class QSpinBox;

namespace velorin {

// "Taxe de séjour" of a saved reservation: its persons exempt by reason, whether the platform
// that sold it collects the tax, and the tax that follows, recomputed as they change; OK stores
// them over a reservation that still exists.
class TFrmTaxeReservation : public T_FrmSaisieStd {
    Q_OBJECT
public:
    TFrmTaxeReservation(ContexteEcrans& contexte, int idReservation, QWidget* parent = nullptr);

    // "Taxe de séjour : 5,81 €", or what the platform collects, for the editor.
    static QString texteTaxe(const TaxeCalculee& taxe, bool plateforme);
    // The editor's text of a stored reservation; empty when it cannot be computed.
    static QString texteReservation(ContexteEcrans& contexte, int idReservation);

protected:
    bool Valider() override;

private:
    TaxeSejour service();
    QList<QPair<MotifExoneration, int>> exoneres() const;
    void recalculer();

    int idReservation_;
    SejourTaxe sejour_;
    QList<TarifTaxe> tarifs_;
    QMap<MotifExoneration, QSpinBox*> nombres_;
    QCheckBox* cbPlateforme_ = nullptr;
    QLabel* lbMontant_ = nullptr;
};

} // namespace velorin
