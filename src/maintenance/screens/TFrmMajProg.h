#pragma once

#include "ui/T_FrmPI.h"

class QLabel;
class QPlainTextEdit;

namespace velorin {

// "Mise à jour du programme": the running version and where and how to get a new one. It
// downloads nothing itself; it makes the folder MAJ of the data folder, where a downloaded
// version may be put.
class TFrmMajProg : public T_FrmPI {
    Q_OBJECT
public:
    explicit TFrmMajProg(ContexteEcrans& contexte, QWidget* parent = nullptr);

    // The download site, fixed when the program is built.
    static QString adresseSite();

protected:
    void preparerAffichage() override;

private:
    QLabel* lbVersion_ = nullptr;
    QPlainTextEdit* memoMaj_ = nullptr;
};

} // namespace velorin
