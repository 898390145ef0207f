/*
 * Carries out the change-counter check of a save. A conditional update raises the counter, and
 * when no row changes, a second read tells a row saved elsewhere from a row that was deleted.
 */
#include "store/NumModif.h"

#include "store/AccesDonnees.h"
#include "store/BaseDonnees.h"

#include <QSqlQuery>

namespace velorin::numModif {

int valeur(const QVariant& stockee)
{
    return stockee.isNull() ? 0 : stockee.toInt();
}

QString texteGenerique()
{
    return u"ces données ont été modifiées sur un autre poste depuis leur ouverture. Vos changements ne sont pas "
           u"enregistrés : elles sont affichées à nouveau telles qu'elles sont enregistrées."_qs;
}

QString texteDisparu()
{
    return u"l'enregistrement n'existe plus : il a été supprimé sur un autre poste."_qs;
}

int avancer(BaseDonnees& base, const QString& table, int identifiant, int lu, const QString& texteModifie,
    const QString& texteSupprime)
{
    const QString nom = identifiantSql(table);
    // The check and the raise are one statement, which changes the row only while its counter
    // still equals lu: with lu 3, the row moves to 4 and 4 is returned.
    const int changees = base.executer(QStringLiteral("UPDATE %1 SET NumModif = COALESCE(NumModif, 0) + 1 "
                                                      "WHERE Identifiant = ? AND COALESCE(NumModif, 0) = ?")
                                           .arg(nom),
                                 {identifiant, lu})
                             .numRowsAffected();
    if (changees > 0) return lu + 1;
    // When no row changed, a row that still exists was saved by another workstation, and a row
    // that is gone was deleted.
    if (base.valeur(QStringLiteral("SELECT 1 FROM %1 WHERE Identifiant = ?").arg(nom), {identifiant}).isValid())
        throw ModifieAilleurs(texteModifie);
    throw Erreur(texteSupprime);
}

} // namespace velorin::numModif
