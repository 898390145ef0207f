#pragma once

#include "support/RequetesTest.h"

#include "catalogue/MontantsTVA.h"
#include "store/Dialecte.h"

#include <QDate>

namespace velorin::test {

// A guest house written straight into the tables of a test's database, for the tests of any
// folder: its catalogue, guests, stays with their nights, meals and services, groups and
// ledger entries. Each builder returns the identifier it took, counting from 1; amounts are at
// rate 1 (10 %) unless said otherwise. A fixture derives from it and says which database is
// meant (RequetesTest::base).
class ConstructeurMaison : public RequetesTest {
public:
    static QDate juillet(int jour) { return QDate(2026, 7, jour); }
    static QVariant iso(const QDate& jour) { return dialecte::valeurDate(jour); }

    // ---- Catalogue and contacts

    int article(int type, const QString& nom, double prix, bool propNuits = false, bool propPers = false,
        bool sansTVA = false, bool offert = false)
    {
        const int id = ++dernierArticle_;
        const double taux = sansTVA ? 0 : 10;
        const double ht = sansTVA ? prix : round2(prix / 1.1);
        sql("INSERT INTO Prestation (Identifiant, TypePrest, Nom, TarifSimple, Prix, PropNuits, PropPers, SansTVA, "
            "Offert, NumOrdre, HT1, HT2, Taux1, Taux2, TVA1, TVA2, TTC1, TTC2) "
            "VALUES (?, ?, ?, 1, ?, ?, ?, ?, ?, ?, ?, 0, ?, 0, ?, 0, ?, 0)",
            {id, type, nom, prix, propNuits ? 1 : 0, propPers ? 1 : 0, sansTVA ? 1 : 0, offert ? 1 : 0, id, ht, taux,
                round2(prix - ht), prix});
        return id;
    }
    int chambre(const QString& nom, double prix = 100) { return article(0, nom, prix); }

    // A contact of that type (0: the guest house, 2: a guest, 4: a supplier...).
    int contact(int type, const QString& nom, const QString& prenom = {}, int identifiant = 0)
    {
        const int id = identifiant > 0 ? identifiant : ++dernierContact_;
        if (identifiant > dernierContact_) dernierContact_ = identifiant;
        sql("INSERT INTO Contact (Identifiant, TypeContact, Nom, Prenom, Langue) VALUES (?, ?, ?, ?, 'FR')",
            {id, type, nom, prenom});
        return id;
    }
    int hote(const QString& nom, const QString& prenom = {}) { return contact(2, nom, prenom); }

    // ---- Stays

    // A firm reservation of the guest from deb to fin (last night), priced prix, in group idReg.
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
    // The nights of an accommodation for the reservation, at prix each.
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

    // ---- Ledger

    // An income entry (or an expense, or tourist tax received) of the ledger for the reservation.
    int recette(int idRef, double montant, int typeEcr = 1, const QString& refPiece = {})
    {
        const int id = ++derniereEcriture_;
        sql("INSERT INTO DepRec (Identifiant, TypeEcr, DateEcr, Montant, ModePaie, IdRef, RefPiece) "
            "VALUES (?, ?, '2026-06-01', ?, 2, ?, COALESCE(?, ''))",
            {id, typeEcr, montant, idRef, refPiece});
        return id;
    }

private:
    int dernierArticle_ = 0;
    int dernierContact_ = 0;
    int derniereReservation_ = 0;
    int derniereEcriture_ = 0;
    int derniereLigne_ = 0;
    int dernierGroupe_ = 0;
};

} // namespace velorin::test
