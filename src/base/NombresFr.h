#pragma once

#include <QString>

namespace velorin {

// The program's way of writing a number as text where no format is given: up to 15
// significant digits, the locale's decimal separator, no grouping, no trailing zeros
// (12.5 gives "12,5" once the French conventions apply).
namespace nombres {

QString texte(double valeur);
// The same written the French way whatever the locale ("12,5"), for the program's own texts:
// messages, names of stored lines.
QString texteFr(double valeur);

// A number written with a display format of the kind stored in reports and screens:
// "positive;negative;zero" sections, "0" a digit always written, "#" a digit written when
// significant, "," grouping by thousands (a space), "." the decimal point (written ","),
// text in quotes and any other character literal. A literal among the integer digits is
// written only when digits stand left of it, so "### ### ##0.00" gives "1 234,56" and "2,00".
// Rounding is half away from zero, as for amounts.
QString formater(const QString& format, double valeur);

} // namespace nombres
} // namespace velorin
