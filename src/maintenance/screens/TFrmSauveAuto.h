#pragma once

#include "base/Services.h"
#include "ui/ProgressionEcran.h"

#include <QDialog>

#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;

namespace velorin {

class DMCommun;

// The borderless window of an automatic backup: its settings text, a bar following the
// bytes compressed, then "Sauvegarde terminée." and an OK button.
class TFrmSauveAuto : public QDialog {
    Q_OBJECT
public:
    TFrmSauveAuto(DMCommun& commun, Services services, QWidget* parent = nullptr);

    // The automatic backup of the data folder with the given prefix; attendre keeps the
    // window until the user presses OK (at start), otherwise it returns at once (at close).
    // A failure is shown and traced. True when the backup was written.
    static bool executer(DMCommun& commun, Services services, const QString& prefixe, bool attendre);
    bool sauvegarder(const QString& prefixe, bool attendre);

    QLabel* lbMessage() const { return lbMessage_; }
    QProgressBar* barre() const { return barre_; }
    QPushButton* btnOk() const { return btnOk_; }

private:
    DMCommun& commun_;
    Services services_;
    QLabel* lbMessage_ = nullptr;
    QProgressBar* barre_ = nullptr;
    QPushButton* btnOk_ = nullptr;
    std::unique_ptr<ProgressionEcran> progression_;
};

} // namespace velorin
