#pragma once

#include <QDate>

class QWidget;

namespace velorin {

struct ContexteEcrans;

// The printed ledger listing (income or expenses of a period, in the order tri), in a preview
// window when apercu, otherwise straight to the printer. False when there was nothing to print
// (the message was shown).
bool ImprimerEcritures(
    ContexteEcrans& contexte, int typeEcr, bool apercu, int tri, QDate debut, QDate fin, QWidget* parent = nullptr);

} // namespace velorin
