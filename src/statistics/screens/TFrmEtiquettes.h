#pragma once

#include "statistics/Etiquettes.h"
#include "ui/T_FrmSaisieStd.h"

class QCheckBox;
class QRadioButton;
class QSpinBox;

namespace velorin {

class Imprimante;
class TfrmSelContact;

// "Etiquettes adresses": the postal addresses of the guests the selection frame shows, printed
// on sheets of labels or one per envelope.
class TFrmEtiquettes : public T_FrmSaisie {
    Q_OBJECT
public:
    explicit TFrmEtiquettes(ContexteEcrans& contexte, QWidget* parent = nullptr);

    TfrmSelContact* selection() const { return selection_; }
    // The counts and sizes as the controls hold them.
    TParamEtiquettes parametres() const;
    // The addresses printed: the guests shown, in the frame's order.
    QList<AdresseEtiquette> adresses() const;
    // "&Imprimer"; false when nothing was printed.
    bool Imprimer();
    // Where direct printing goes (tests); the system's printer when none.
    void definirImprimante(Imprimante* imprimante) { imprimante_ = imprimante; }

private:
    void changementMode();
    void recalculerDimensions();

    TfrmSelContact* selection_ = nullptr;
    QRadioButton* rbEtiquettes_ = nullptr;
    QRadioButton* rbEnveloppes_ = nullptr;
    QSpinBox* spNbEtL_ = nullptr;
    QSpinBox* spNbEtH_ = nullptr;
    QSpinBox* spDimL_ = nullptr;
    QSpinBox* spDimH_ = nullptr;
    QCheckBox* cbPays_ = nullptr;
    QCheckBox* cbPreview_ = nullptr;
    Imprimante* imprimante_ = nullptr;
};

} // namespace velorin
