#pragma once

#include "planning/TypesPlanning.h"

class QWidget;

namespace velorin {

struct ContexteEcrans;
class Imprimante;
class Progression;

// The planning printout of the options' period: its PDF written under the period's name in the
// data folder, then the preview (from which it can be mailed to the organisations of Mails) or
// the printer, with the mail program handled around it and the mail assistant given the PDF.
// False when nothing was printed (the reason was shown). progression, when given, is told when
// the period's table is built and its layout begins.
bool ImprimerPlanning(ContexteEcrans& contexte, const TOptionsPlanning& options, QWidget* parent = nullptr,
    Imprimante* imprimante = nullptr, Progression* progression = nullptr);

// The meal plan of the period from debut to fin (either order) laid out as the meal plan
// screen's grid was when its printout was last asked for; in the preview when apercu, else to
// the printer. False after a failure (its message was shown).
bool ImprimerPlanningRepas(ContexteEcrans& contexte, bool apercu, QDate debut, QDate fin, QWidget* parent = nullptr,
    Imprimante* imprimante = nullptr);

} // namespace velorin
