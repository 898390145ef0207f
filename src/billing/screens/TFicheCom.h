#pragma once

#include "billing/Commissions.h"
#include "ui/T_FrmSaisieStd.h"

class QComboBox;
class QLabel;
class QLineEdit;

namespace velorin {

class EditNombre;

// "Mode de calcul d'une commission": the name of one commission type, its method and the value
// the method uses, with the explanation of that value. "&OK" stores it.
class TFicheCom : public T_FrmSaisieStd {
    Q_OBJECT
public:
    // type comes from CreerTypeCom (its identifier alone) or ModifierTypeCom.
    TFicheCom(ContexteEcrans& contexte, const TTypeCom& type, QWidget* parent = nullptr);

    // The type as stored by the last "&OK".
    const TTypeCom& type() const { return type_; }

protected:
    bool Valider() override;

private:
    void expliquer();

    TTypeCom type_;
    QLineEdit* edNom_ = nullptr;
    QComboBox* cbModeCalc_ = nullptr;
    EditNombre* edValeurCalc_ = nullptr;
    QLabel* lblExplication_ = nullptr;
};

} // namespace velorin
