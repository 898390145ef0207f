/*
 * Builds parameterised INSERT and UPDATE statements from ordered column/value pairs and runs them
 * through BaseDonnees. It also converts the six VAT parts of TMontantsTVA to and from such pairs
 * or query columns. Table and column names go through identifiantSql while every value is bound by
 * position, so the order of the pairs fixes the order of the placeholders.
 */
#include "reservations/Ecritures.h"

#include "base/NombresFr.h"

#include "store/AccesDonnees.h"
#include "store/BaseDonnees.h"

#include <QStringList>

#include <cmath>

namespace velorin::ecritures {

void inserer(BaseDonnees& base, const QString& table, const Valeurs& valeurs)
{
    QStringList colonnes;
    QStringList marques;
    QVariantList liees;
    for (const auto& [colonne, valeur] : valeurs) {
        colonnes.append(identifiantSql(colonne));
        marques.append(QStringLiteral("?"));
        liees.append(valeur);
    }
    base.executer(
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(identifiantSql(table), colonnes.join(QStringLiteral(", ")), marques.join(QStringLiteral(", "))),
        liees);
}

int modifier(BaseDonnees& base, const QString& table, const Valeurs& valeurs, const QString& condition,
    const QVariantList& valeursCondition)
{
    QStringList affectations;
    QVariantList liees;
    for (const auto& [colonne, valeur] : valeurs) {
        affectations.append(identifiantSql(colonne) + QStringLiteral(" = ?"));
        liees.append(valeur);
    }
    // The condition's placeholders follow the SET placeholders in the statement, so their values
    // must be appended last.
    liees.append(valeursCondition);
    return base
        .executer(QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                      .arg(identifiantSql(table), affectations.join(QStringLiteral(", ")), condition),
            liees)
        .numRowsAffected();
}

QString texteNombre(double valeur)
{
    return nombres::texteFr(valeur);
}

double tauxDesParts(double ht, double tva, double tauxActuel)
{
    // A zero net part returns the current rate, which also keeps the division below from dividing
    // by zero. Example: ht 100, tva 20, tauxActuel 20 gives a gap of 0 against a tolerance of
    // 0.11, so 20. With tva 10 instead, the gap 10 exceeds 0.11, so the rate is round(10 / 100 ×
    // 1000) / 10 = 10.
    if (ht == 0 || std::fabs(tva - ht * tauxActuel / 100) <= 0.01 + 0.001 * std::fabs(ht)) return tauxActuel;
    return std::round(tva / ht * 1000) / 10;
}

Valeurs parts(const TMontantsTVA& m, double signe)
{
    return {{QStringLiteral("HT1"), signe * m.HT1}, {QStringLiteral("HT2"), signe * m.HT2},
        {QStringLiteral("TVA1"), signe * m.TVA1}, {QStringLiteral("TVA2"), signe * m.TVA2},
        {QStringLiteral("TTC1"), signe * m.TTC1}, {QStringLiteral("TTC2"), signe * m.TTC2}};
}

// Reads six consecutive columns by position, so the query must select them in the order HT1, HT2,
// TVA1, TVA2, TTC1, TTC2.
TMontantsTVA lireParts(const QSqlQuery& requete, int premiere)
{
    TMontantsTVA m;
    m.HT1 = requete.value(premiere).toDouble();
    m.HT2 = requete.value(premiere + 1).toDouble();
    m.TVA1 = requete.value(premiere + 2).toDouble();
    m.TVA2 = requete.value(premiere + 3).toDouble();
    m.TTC1 = requete.value(premiere + 4).toDouble();
    m.TTC2 = requete.value(premiere + 5).toDouble();
    return m;
}

} // namespace velorin::ecritures
