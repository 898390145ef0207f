#pragma once

#include <QString>

namespace velorin {

class BaseDonnees;

// The paid amount of a reservation or a gift voucher: never typed, it is the sum of the income
// entries of the ledger that name it (IdRef: the reservation, or minus the voucher). Both run
// inside the caller's transaction and throw on a failure.
namespace paiements {

// The invoice number of what an income entry names; empty when it has none.
QString numeroCible(BaseDonnees& base, int idRef);
// The sum of the income entries naming idRef, after bringing their RefPiece (and that of the
// tourist tax received with them, which is not in the sum) to the invoice number of what they
// name. 0 for idRef 0.
double totalEncaisse(BaseDonnees& base, int idRef);
// Stores totalEncaisse as the DejaPaye of the reservation or voucher.
void majDejaPaye(BaseDonnees& base, int idRef);

} // namespace paiements
} // namespace velorin
