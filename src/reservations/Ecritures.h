#pragma once

#include "catalogue/MontantsTVA.h"

#include <QList>
#include <QPair>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

namespace velorin {

class BaseDonnees;

// Small helpers for the writes of the reservation subsystem: column lists come from the
// program, values are always bound.
namespace ecritures {

using Valeurs = QList<QPair<QString, QVariant>>;

// INSERT INTO table (columns) VALUES (?, ...).
void inserer(BaseDonnees& base, const QString& table, const Valeurs& valeurs);
// UPDATE table SET column = ?, ... WHERE condition; condition holds its own placeholders,
// bound from valeursCondition after the new values. Returns the number of rows changed.
int modifier(BaseDonnees& base, const QString& table, const Valeurs& valeurs, const QString& condition,
    const QVariantList& valeursCondition);

// A number as the program writes it in a text: shortest form, decimal comma.
QString texteNombre(double valeur);

// The rate written beside a part: the current rate when the part's VAT agrees with it (to a
// cent, and a tenth of a percent of the net part for sums of rounded units), else the rate the
// part was priced at, to a tenth (a stay kept at its voucher's or invoice's price after the
// rates changed), so that no row carries a rate its VAT contradicts.
double tauxDesParts(double ht, double tva, double tauxActuel);

// The six parts as the columns HT1, HT2, TVA1, TVA2, TTC1, TTC2, each times `signe`.
Valeurs parts(const TMontantsTVA& m, double signe = 1);
// The six parts read from six consecutive columns of a query (in the order above), the first
// at `premiere`; Total stays 0.
TMontantsTVA lireParts(const QSqlQuery& requete, int premiere);

} // namespace ecritures
} // namespace velorin
