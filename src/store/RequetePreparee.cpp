#include "store/RequetePreparee.h"

#include "base/Erreur.h"
#include "store/BaseDonnees.h"
#include "store/ErreursSql.h"

#include <QSqlError>

namespace velorin {

RequetePreparee::RequetePreparee(BaseDonnees& base, const QString& sql)
    : requete_(base.db())
{
    requete_.setForwardOnly(true);
    if (!requete_.prepare(sql)) throw Erreur(texteErreurSql(requete_.lastError()));
}

QSqlQuery& RequetePreparee::executer(const QVariantList& valeurs)
{
    for (int i = 0; i < valeurs.size(); ++i) requete_.bindValue(i, valeurs.at(i));
    if (!requete_.exec()) throw Erreur(texteErreurSql(requete_.lastError()));
    return requete_;
}

} // namespace velorin
