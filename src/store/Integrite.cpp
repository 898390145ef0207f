/*
 * Runs SQLite's integrity check on a whole database or on one table, and turns the single row "ok"
 * into an empty text.
 */
#include "store/Integrite.h"

#include "base/Erreur.h"
#include "store/BaseDonnees.h"
#include "store/Dialecte.h"

#include <QSqlQuery>
#include <QStringList>

namespace velorin {

QString controlerIntegrite(BaseDonnees& base, const QString& table)
{
    // The server checks its own pages.
    if (base.surServeur()) return {};
    // Any failure, a file that is not a database among them, is returned as text rather than
    // thrown.
    try {
        QStringList lignes;
        QSqlQuery requete = base.executer(table.isEmpty()
                ? QStringLiteral("PRAGMA integrity_check")
                : u"PRAGMA integrity_check("_qs + dialecte::identifiant(base.moteur(), table) + u")"_qs);
        while (requete.next()) lignes.append(requete.value(0).toString());
        // A report of several rows is joined with one row per line.
        return lignes == QStringList{QStringLiteral("ok")} ? QString() : lignes.join(QLatin1Char('\n'));
    } catch (const std::exception& e) {
        return texteErreur(e);
    }
}

} // namespace velorin
