#pragma once

#include "reservations/GiteTest.h"

#include "billing/Facturation.h"

namespace velorin::test {

// A guest house whose reservations, groups and receipts are written straight into the tables
// (the shared builders), for the billing operations to work on.
class FacturationTest : public GiteTest {
protected:
    Facturation& facturation() { return velorin.facturation(); }

    void reglerNumerotation(const QVariant& compteur, const QString& format)
    {
        sql("UPDATE options SET NumFac = ?, FormatNumFac = ?", {compteur, format});
    }
    QVariant compteur() { return valeur("SELECT NumFac FROM options"); }
    QString numFac(int idReserv)
    {
        return valeur("SELECT NumFac FROM Reservation WHERE Identifiant = ?", {idReserv}).toString();
    }
};

} // namespace velorin::test
