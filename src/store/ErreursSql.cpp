#include "store/ErreursSql.h"

#include <QSqlError>

namespace velorin {

QString texteErreurSql(int code, const QString& texteMoteur)
{
    QString raison;
    // The primary result code is the low byte of an extended one.
    switch (code & 0xff) {
    case 5: // SQLITE_BUSY
    case 6: // SQLITE_LOCKED
        raison
            = u"la base de données est occupée par un autre poste ou un autre programme, réessayez dans un moment"_qs;
        break;
    case 13: // SQLITE_FULL
        raison = u"le disque du dossier de données est plein"_qs;
        break;
    case 11: // SQLITE_CORRUPT
    case 26: // SQLITE_NOTADB
        raison = u"le fichier de données est endommagé"_qs;
        break;
    case 8: // SQLITE_READONLY
        raison = u"le dossier ou le fichier de données est en lecture seule"_qs;
        break;
    case 14: // SQLITE_CANTOPEN
        raison = u"le fichier de données ne peut pas être ouvert"_qs;
        break;
    case 10: // SQLITE_IOERR
        raison = u"erreur de lecture ou d'écriture sur le disque du dossier de données"_qs;
        break;
    default: break;
    }
    if (raison.isEmpty()) return texteMoteur;
    if (texteMoteur.isEmpty()) return raison;
    return raison + u" ("_qs + texteMoteur + u")"_qs;
}

QString texteErreurSql(const QSqlError& erreur)
{
    QString texte = erreur.databaseText();
    if (texte.isEmpty()) texte = erreur.text();
    bool numerique = false;
    const int code = erreur.nativeErrorCode().toInt(&numerique);
    return numerique ? texteErreurSql(code, texte) : texte;
}

} // namespace velorin
