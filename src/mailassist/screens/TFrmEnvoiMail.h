#pragma once

#include "base/Reglages.h"
#include "ui/T_FrmSaisieStd.h"

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QProgressBar;
class QTextEdit;

namespace velorin {

class TfrmSelContact;
class TransportMail;

// "Envoi d'e-mail aux hôtes": one plain mail to each guest chosen in the selection panel
// (every guest shown when none is selected), sent through the mail account of the settings.
class TFrmEnvoiMail : public T_FrmSaisie {
    Q_OBJECT
public:
    explicit TFrmEnvoiMail(ContexteEcrans& contexte, QWidget* parent = nullptr);

    // Opens the connection to the mail server of the account; nullptr with the reason when
    // it cannot. The SMTP client unless replaced.
    using FabriqueTransport
        = std::function<std::unique_ptr<TransportMail>(const ParamConnexion& compte, QString* raison)>;
    void setFabriqueTransport(FabriqueTransport fabrique) { fabrique_ = std::move(fabrique); }

    TfrmSelContact* selection() const { return selection_; }

    // "&Envoyer"; the number of messages sent.
    int Envoyer();
    // "&Exporter": the guests shown, every column but the notes.
    void Exporter();

private:
    TfrmSelContact* selection_ = nullptr;
    QLineEdit* edTitre_ = nullptr;
    QTextEdit* edTexte_ = nullptr;
    QLabel* lblProgression_ = nullptr;
    QProgressBar* barre_ = nullptr;
    FabriqueTransport fabrique_;
};

} // namespace velorin
