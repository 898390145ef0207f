/*
 * Helpers for tests of commission types and of reservations that carry a commission. typeCom
 * writes a TypeCom row straight into the table and returns its new identifier. avecCommission
 * builds an ordinary reservation through the billing fixture's builder, then sets its commission
 * columns with a second statement. typesStockes reads every stored type back, ordered by
 * identifier.
 */
#pragma once

#include "FacturationTest.h"

#include "billing/Commissions.h"

namespace velorin::test {

// Commission types and the reservations that use them.
class CommissionsTest : public FacturationTest {
protected:
    Commissions& commissions() { return velorin.commissions(); }

    int typeCom(const QString& nom, int mode, double valeur)
    {
        // The next identifier is one above the largest, and COALESCE makes it 1 on an empty table:
        // with ids 1 and 4 stored, the new type gets 5.
        const int id = valeur_("SELECT COALESCE(MAX(Identifiant), 0) + 1 FROM TypeCom").toInt();
        sql("INSERT INTO TypeCom (Identifiant, Nom, ModeCalc, ValeurCalc) VALUES (?, ?, ?, ?)",
            {id, nom, mode, valeur});
        return id;
    }
    // A reservation of the guest with that commission, entered and confirmed on the given days.
    int avecCommission(int idContact, const QDate& deb, const QDate& fin, int idCom, double prix, double montantCom,
        const QDate& saisie = {}, const QDate& confirmation = {})
    {
        const int id = reservation(idContact, deb, fin, prix);
        // With no entry date given, it defaults to 30 days before the stay: a stay from 1 July is
        // entered on 1 June.
        sql("UPDATE Reservation SET IdCom = ?, MontantCom = ?, DateSaisie = ?, DateRecContrat = ? WHERE Identifiant = "
            "?",
            {idCom, montantCom, iso(saisie.isValid() ? saisie : deb.addDays(-30)), iso(confirmation), id});
        return id;
    }
    QList<QVariantList> typesStockes()
    {
        return lignes("SELECT Identifiant, Nom, ModeCalc, ValeurCalc FROM TypeCom ORDER BY 1");
    }

private:
    QVariant valeur_(const char* instruction) { return valeur(QString::fromUtf8(instruction)); }
};

} // namespace velorin::test
