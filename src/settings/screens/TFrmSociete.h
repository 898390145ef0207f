#pragma once

#include "reservations/Contacts.h"
#include "ui/T_FrmSaisieStd.h"

class QComboBox;
class QLineEdit;

namespace velorin {

class TfrmContact;

// The guest house's own details, printed on every document: the contact of TypeContact 0,
// created by "&OK" when there is none yet.
//
// Menu entry "&Hébergeur": (new TFrmSociete(contexte))->afficherEnfant().
class TFrmSociete : public T_FrmSaisieStd {
    Q_OBJECT
public:
    explicit TFrmSociete(ContexteEcrans& contexte, QWidget* parent = nullptr);

    TfrmContact* cadreContact() const { return frmContact_; }
    const TContact& contact() const { return contact_; }

protected:
    // Writes the record; false keeps the screen open (the message was shown).
    bool Valider() override;

private:
    QLineEdit* champ(const QString& nom, int longueurMax);

    TContact contact_;
    TfrmContact* frmContact_ = nullptr;
    QLineEdit* edSociete_ = nullptr;
    QComboBox* cbFormeJuridique_ = nullptr;
    QLineEdit* edNumTVA_ = nullptr;
    QLineEdit* edRCS_ = nullptr;
    QLineEdit* edSiret_ = nullptr;
    QLineEdit* edAPE_ = nullptr;
    QLineEdit* edSite_ = nullptr;
};

} // namespace velorin
