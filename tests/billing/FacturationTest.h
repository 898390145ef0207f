#pragma once

#include "reservations/GiteTest.h"

#include "billing/Facturation.h"

namespace velorin::test {

// A guest house whose reservations, groups and receipts are written straight into the tables,
// for the billing operations to work on.
class FacturationTest : public GiteTest {
protected:
    Facturation& facturation() { return velorin.facturation(); }

    // A reservation of the guest from deb to fin (last night), priced prix, in group idReg.
    int reservation(int idContact, const QDate& deb, const QDate& fin, double prix = 300, int idReg = 0,
        const QString& numFac = {}, int idFact = 0)
    {
        const int id = ++derniereReservation_;
        sql("INSERT INTO Reservation (Identifiant, IdContact, DateDeb, DateFin, Etat, PrixTotal, HT1, HT2, TVA1, TVA2, "
            "TTC1, TTC2, Taux1, Taux2, Acompte, DejaPaye, IdReg, NumFac, IdFact, IdBonSource) "
            "VALUES (?, ?, ?, ?, 3, ?, ?, 0, ?, 0, ?, 0, 10, 20, ?, 0, ?, COALESCE(?, ''), ?, 0)",
            {id, idContact, iso(deb), iso(fin), prix, round2(prix / 1.1), round2(prix - round2(prix / 1.1)), prix,
                round2(prix * 0.3), idReg, numFac, idFact});
        return id;
    }
    // An income entry (or an expense) of the ledger for the reservation.
    int recette(int idRef, double montant, int typeEcr = 1, const QString& refPiece = {})
    {
        const int id = ++derniereEcriture_;
        sql("INSERT INTO DepRec (Identifiant, TypeEcr, DateEcr, Montant, ModePaie, IdRef, RefPiece) "
            "VALUES (?, ?, '2026-06-01', ?, 2, ?, COALESCE(?, ''))",
            {id, typeEcr, montant, idRef, refPiece});
        return id;
    }
    // The nights of an accommodation for the reservation, at prix each (rate 1, 10 %).
    void nuits(int idRes, int idPrest, const QDate& deb, const QDate& fin, double prix = 100, int idTarif = -1)
    {
        for (QDate jour = deb; jour <= fin; jour = jour.addDays(1))
            sql("INSERT INTO Planning (Jour, IdReservation, IdPrest, IdTarif, Etat, PrixUnit, HT1, HT2, Taux1, Taux2, "
                "TVA1, TVA2, TTC1, TTC2) VALUES (?, ?, ?, ?, 3, ?, ?, 0, 10, 20, ?, 0, ?, 0)",
                {iso(jour), idRes, idPrest, idTarif, prix, prix / 1.1, prix - prix / 1.1, prix});
    }
    void repas(int idRes, int idPrest, const QDate& jour, int nombre, double prix)
    {
        sql("INSERT INTO Repas (Identifiant, IdReservation, Jour, IdPrest, Nombre, PrixUnit, PrixTot, HT1, HT2, Taux1, "
            "Taux2, TVA1, TVA2, TTC1, TTC2) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0, 10, 20, ?, 0, ?, 0)",
            {++derniereLigne_, idRes, iso(jour), idPrest, nombre, prix, nombre * prix, prix / 1.1, prix - prix / 1.1,
                prix});
    }
    // A service line (kind 1), or the discount line (kind 4) with its parts as stored.
    void service(int idRes, int idPrest, const QString& nom, int qte, double prix, bool offert = false, int type = 1)
    {
        sql("INSERT INTO PrestCompl (Identifiant, IdReservation, IdPrest, Nom, TypePrest, PrixUnit, Qte, PrixTot, "
            "Offert, HT1, HT2, Taux1, Taux2, TVA1, TVA2, TTC1, TTC2) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 10, 20, ?, 0, ?, 0)",
            {++derniereLigne_, idRes, idPrest, nom, type, prix, qte, qte * prix, offert ? 1 : 0, round2(prix / 1.1),
                round2(prix - round2(prix / 1.1)), prix});
    }
    void remise(int idRes, double montant) { service(idRes, -1, "Remise", 1, -montant, false, 4); }
    int groupe(int idContact)
    {
        const int id = ++dernierGroupe_;
        sql("INSERT INTO Regroupements (Identifiant, IdContact, IdFact, NumFac) VALUES (?, ?, 0, '')", {id, idContact});
        return id;
    }
    void reglerNumerotation(const QVariant& compteur, const QString& format)
    {
        sql("UPDATE options SET NumFac = ?, FormatNumFac = ?", {compteur, format});
    }
    QVariant compteur() { return valeur("SELECT NumFac FROM options"); }
    QString numFac(int idReserv)
    {
        return valeur("SELECT NumFac FROM Reservation WHERE Identifiant = ?", {idReserv}).toString();
    }

private:
    int derniereReservation_ = 0;
    int derniereEcriture_ = 0;
    int derniereLigne_ = 0;
    int dernierGroupe_ = 0;
};

} // namespace velorin::test
