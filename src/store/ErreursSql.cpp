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

namespace {
// The server's report: its severity word and the lines of context go, the message stays; some
// states get the reason in the owner's words.
QString texteServeur(const QString& etat, const QString& texteMoteur)
{
    QString texte = texteMoteur.section(QLatin1Char('\n'), 0, 0).trimmed();
    for (const QString& gravite : {u"ERROR:"_qs, u"FATAL:"_qs, u"PANIC:"_qs})
        if (texte.startsWith(gravite)) texte = texte.mid(gravite.size()).trimmed();
    QString raison;
    if (etat.startsWith(u"08"_qs) || etat == u"57P01"_qs)
        raison = u"la connexion au serveur de données est perdue"_qs;
    else if (etat == u"55P03"_qs || etat == u"40P01"_qs || etat == u"40001"_qs)
        raison = u"la base de données est occupée par un autre poste ou un autre programme, réessayez dans un moment"_qs;
    else if (etat == u"53100"_qs)
        raison = u"le disque du serveur de données est plein"_qs;
    else if (etat == u"25006"_qs || etat == u"42501"_qs)
        raison = u"le serveur de données refuse l'écriture à cet utilisateur"_qs;
    if (raison.isEmpty()) return texte;
    return raison + u" ("_qs + texte + u")"_qs;
}
} // namespace

QString texteErreurSql(const QSqlError& erreur)
{
    QString texte = erreur.databaseText();
    if (texte.isEmpty()) texte = erreur.text();
    const QString etat = erreur.nativeErrorCode();
    if (etat.size() == 5 && (texte.startsWith(u"ERROR:"_qs) || texte.startsWith(u"FATAL:"_qs)))
        return texteServeur(etat, texte);
    bool numerique = false;
    const int code = erreur.nativeErrorCode().toInt(&numerique);
    return numerique ? texteErreurSql(code, texte) : texte;
}

} // namespace velorin
