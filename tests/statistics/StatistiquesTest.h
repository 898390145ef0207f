#pragma once

#include "billing/FacturationTest.h"

#include "statistics/Statistiques.h"

#include <array>
#include <map>

namespace velorin::test {

using Colonnes = std::map<int, double>; // column (1 to 12) -> value; the others 0

// Thirteen values from the non-zero month columns; the total is their sum.
inline std::array<double, 13> valeurs(const Colonnes& colonnes)
{
    std::array<double, 13> v{};
    for (const auto& [k, x] : colonnes) {
        v[static_cast<size_t>(k - 1)] = x;
        v[12] += x;
    }
    return v;
}

// The line of that key holds these values (and that label when given).
inline void attendre(
    const TStatistique& s, int i1, int i2, const std::array<double, 13>& attendu, const QString& intitule2 = {})
{
    const TLigneEdition* l = s.ligne(i1, i2);
    ASSERT_NE(l, nullptr) << i1 << "," << i2;
    for (size_t i = 0; i < 13; ++i)
        EXPECT_NEAR(l->Valeurs[i], attendu[i], 1e-9) << i1 << "," << i2 << " colonne " << i + 1;
    if (!intitule2.isNull()) {
        EXPECT_EQ(l->Intitule2, intitule2) << i1 << "," << i2;
    }
}

// A guest house whose stays, closures and ledger entries are written straight into the
// tables, for the statistics to count.
class StatistiquesTest : public FacturationTest {
protected:
    // A stay with its planning rows in its own state.
    int sejour(int client, int etat, int nbPers, double prix, double com, const QDate& deb, const QDate& fin,
        const QList<int>& chambres)
    {
        const int id = reservation(client, deb, fin, prix);
        sql("UPDATE Reservation SET Etat = ?, NbPers = ?, MontantCom = ? WHERE Identifiant = ?",
            {etat, nbPers, com, id});
        for (int c : chambres) nuits(id, c, deb, fin);
        sql("UPDATE Planning SET Etat = ? WHERE IdReservation = ?", {etat, id});
        return id;
    }
    void ecriture(int type, const QDate& jour, double montant)
    {
        const int id = recette(0, montant, type);
        sql("UPDATE DepRec SET DateEcr = ? WHERE Identifiant = ?", {iso(jour), id});
    }
    void options(int modeCalcCA, bool caAvecRes, bool dimCACom, bool affRepas)
    {
        sql("UPDATE options SET ModeCalcCA = ?, CAAvecRes = ?, DimCACom = ?, AffRepas = ?",
            {modeCalcCA, caAvecRes ? 1 : 0, dimCACom ? 1 : 0, affRepas ? 1 : 0});
        velorin.options().ChargerOptions();
    }
    Statistiques& statistiques() { return velorin.statistiques(); }
};

} // namespace velorin::test
