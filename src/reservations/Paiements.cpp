/*
 * Keeps the paid amount of a reservation or gift voucher in step with the income entries of the
 * DepRec ledger. idRef names the target: a positive value is a reservation, a negative value is
 * the voucher -idRef, and 0 is nothing. majDejaPaye calls totalEncaisse, which first brings the
 * entries' RefPiece to the invoice number that numeroCible reads, then sums the entries. Each call
 * runs its statements in the caller's transaction.
 */
#include "reservations/Paiements.h"

#include "store/BaseDonnees.h"

namespace velorin::paiements {

QString numeroCible(BaseDonnees& b, int idRef)
{
    // idRef 0 names nothing, so no row is read.
    if (idRef == 0) return u""_qs;
    const QVariant numero = idRef < 0
        ? b.valeur(QStringLiteral("SELECT NumFac FROM BonsCadeau WHERE Identifiant = ?"), {-idRef})
        : b.valeur(QStringLiteral("SELECT NumFac FROM Reservation WHERE Identifiant = ?"), {idRef});
    // Stored as an empty text, never as null: the ledger compares it with numbers.
    const QString texte = numero.toString().trimmed();
    // A missing row or a NULL column gives a null string, and the empty literal is returned in its
    // place.
    return texte.isNull() ? u""_qs : texte;
}

double totalEncaisse(BaseDonnees& b, int idRef)
{
    if (idRef == 0) return 0;
    const QString numero = numeroCible(b, idRef);
    // Entries of both TypeEcr 1 and 2 get the number, but only TypeEcr 1 is summed below. When the
    // target has no number, RefPiece is left as it is.
    if (!numero.isEmpty())
        b.executer(
            QStringLiteral("UPDATE DepRec SET RefPiece = ? WHERE TypeEcr IN (1, 2) AND IdRef = ?"), {numero, idRef});
    // COALESCE turns an empty sum into 0 when no entry names idRef.
    return b
        .valeur(QStringLiteral("SELECT COALESCE(SUM(Montant), 0) FROM DepRec WHERE TypeEcr = 1 AND IdRef = ?"), {idRef})
        .toDouble();
}

void majDejaPaye(BaseDonnees& b, int idRef)
{
    if (idRef == 0) return;
    const double total = totalEncaisse(b, idRef);
    // For example, idRef -12 updates voucher 12 and idRef 12 updates reservation 12.
    if (idRef < 0)
        b.executer(QStringLiteral("UPDATE BonsCadeau SET DejaPaye = ? WHERE Identifiant = ?"), {total, -idRef});
    else
        b.executer(QStringLiteral("UPDATE Reservation SET DejaPaye = ? WHERE Identifiant = ?"), {total, idRef});
}

} // namespace velorin::paiements
