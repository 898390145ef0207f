#pragma once

#include "ui/T_FrmSaisieStd.h"

class QLineEdit;

namespace velorin {

class ChampDate;
class SourceTable;

// One holiday period: its label and its first and last days, both inclusive.
class TFrmFicheFerie : public T_FrmSaisieStd {
    Q_OBJECT
public:
    TFrmFicheFerie(ContexteEcrans& contexte, int identifiant, QWidget* parent = nullptr);

    QLineEdit* edLibelle() const { return edLibelle_; }
    ChampDate* edDateDeb() const { return edDateDeb_; }
    ChampDate* edDateFin() const { return edDateFin_; }

protected:
    bool Valider() override;
    bool eventFilter(QObject* objet, QEvent* evenement) override;

private:
    // Both dates set and the first after the last.
    bool ordreInverse() const;

    SourceTable* source_ = nullptr;
    QLineEdit* edLibelle_ = nullptr;
    ChampDate* edDateDeb_ = nullptr;
    ChampDate* edDateFin_ = nullptr;
    bool controle_ = false;
};

} // namespace velorin
