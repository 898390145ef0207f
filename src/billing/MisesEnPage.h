#pragma once

#include "editions/Etat.h"

#include <QString>

namespace velorin::misesEnPage {

// The built-in layouts of the documents, used when the language folder holds no template of its
// own, and what their handlers share with them.

// Amounts of totals and of the detail lines.
inline const QString formatMontant = QStringLiteral("### ### ##0.00");
inline const QString formatLigne = QStringLiteral("#,0.00;-#,0.00");
// Rows of the VAT summary of an invoice: one per rate found on its lines.
inline constexpr int lignesTVA = 4;
// The tourist tax line of prices that hold the tax.
inline const QString ligneTaxeSejour = u"La taxe de séjour est comprise dans le prix."_qs;

// A stay's contract, its general conditions page (a sub-report of the contract), its invoice and
// its reservation sheet.
Etat contrat();
Etat conditions();
Etat facture();
Etat ficheReservation();
// A gift voucher's contract and invoice.
Etat contratBonC();
Etat factureBonC();

} // namespace velorin::misesEnPage
