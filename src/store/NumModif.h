#pragma once

#include "base/Erreur.h"

#include <QString>
#include <QVariant>

namespace velorin {

class BaseDonnees;

// A save refused because another workstation saved the same record after it was read.
class ModifieAilleurs : public Erreur {
public:
    using Erreur::Erreur;
};

// Optimistic locking of the records the edit screens save. Each such row carries a change
// counter (column NumModif), read with the row and raised by every save. Two workstations
// may open the same record; the second save finds another counter than the one it read and
// is refused, instead of silently undoing the first one.
namespace numModif {

inline QString colonne()
{
    return QStringLiteral("NumModif");
}

// The counter as stored: null (rows written before the column existed, or by an insert that
// does not name it) counts as 0.
int valeur(const QVariant& stockee);

// The texts of the refusal and of a row deleted meanwhile, for a record without texts of its own.
QString texteGenerique();
QString texteDisparu();

// Raises the counter of the row `identifiant` of table when it still holds `lu` and returns
// the new value; throws ModifieAilleurs(texteModifie) when another save changed it, and
// Erreur(texteSupprime) when the row no longer exists. Runs in the caller's write transaction, so that the
// check, the raise and the save's own writes are one.
int avancer(BaseDonnees& base, const QString& table, int identifiant, int lu,
    const QString& texteModifie = texteGenerique(), const QString& texteSupprime = texteDisparu());

} // namespace numModif
} // namespace velorin
