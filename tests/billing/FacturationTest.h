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

    // A fault while rows are written: every row of the table that the event (INSERT, UPDATE or
    // UPDATE OF a column) reaches, and that the condition on NEW holds for, fails with the message.
    // SQLite: a trigger raising it; the server: a trigger running a function that raises it.
    void panne(const QString& evenement, const QString& table, const QString& message = u"disque plein"_qs,
        const QString& condition = {})
    {
        if (!base().surServeur()) {
            sql(u"CREATE TRIGGER panne BEFORE %1 ON %2 %3 BEGIN SELECT RAISE(ABORT, '%4'); END"_qs.arg(
                evenement, table, condition.isEmpty() ? QString() : u"WHEN "_qs + condition, message));
            return;
        }
        sql(u"CREATE OR REPLACE FUNCTION panne() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN IF %1 THEN "
            u"RAISE EXCEPTION '%2'; END IF; RETURN NEW; END $$"_qs.arg(
                condition.isEmpty() ? u"true"_qs : condition, message));
        sql(u"CREATE TRIGGER panne BEFORE %1 ON %2 FOR EACH ROW EXECUTE FUNCTION panne()"_qs.arg(evenement, table));
    }
    void retirerPanne(const QString& table)
    {
        sql(base().surServeur() ? u"DROP TRIGGER panne ON "_qs + table : u"DROP TRIGGER panne"_qs);
    }
};

} // namespace velorin::test
