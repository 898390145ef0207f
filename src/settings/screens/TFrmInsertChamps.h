#pragma once

#include "ui/T_FrmSaisieStd.h"

#include <vector>

class QCheckBox;

namespace velorin {

// Picks the variable fields to insert into a text at the cursor; they are replaced by the
// reservation's or voucher's values when the text is used.
class TFrmInsertChamps : public T_FrmSaisieStd {
    Q_OBJECT
public:
    enum class Mode {
        Reservation, // the beneficiary's names have no value for a reservation
        BonCadeau, // a voucher has no stay dates; its buyer is the donor
    };

    TFrmInsertChamps(ContexteEcrans& contexte, Mode mode, QWidget* parent = nullptr);

    // The codes of the ticked boxes, in the order of the list, each followed by a blank.
    QString champs() const;
    QCheckBox* caseChamp(const QString& code) const;

private:
    struct Champ {
        QString code;
        QCheckBox* boite;
    };
    std::vector<Champ> champs_;
};

} // namespace velorin
