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
        // SQLITE_READONLY_DBMOVED: SQLite writes no more into a file renamed under it.
        raison = code == 1032 ? u"le fichier de données a été déplacé ou renommé depuis l'ouverture du programme (ses "
                                u"données ont peut-être été transférées sur un serveur), relancez le programme"_qs
                              : u"le dossier ou le fichier de données est en lecture seule"_qs;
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
// A database server's error: its five-character SQLSTATE code, and its text "ERROR:  message",
// other lines, then the code between parentheses. The message is kept, after a French reason for
// the errors an owner meets.
QString texteErreurServeur(const QString& code, const QString& texteMoteur)
{
    QString texte = texteMoteur.trimmed();
    const QString suffixe = u"("_qs + code + u")"_qs;
    if (texte.endsWith(suffixe)) texte.chop(suffixe.size());
    for (const QLatin1String gravite : {QLatin1String("ERROR:"), QLatin1String("FATAL:"), QLatin1String("PANIC:")})
        if (texte.startsWith(gravite)) texte = texte.mid(gravite.size());
    // The message and its detail; the place in the statement and the context of a function
    // are for whoever reads the server's log.
    const QStringList lignes = texte.trimmed().split(QLatin1Char('\n'));
    texte = lignes.value(0).trimmed();
    for (const QString& ligne : lignes)
        if (ligne.startsWith(QLatin1String("DETAIL:"))) texte += u" ("_qs + ligne.mid(7).trimmed() + u")"_qs;
    QString raison;
    if (code == QLatin1String("40001") || code == QLatin1String("40P01") || code == QLatin1String("55P03"))
        raison
            = u"la base de données est occupée par un autre poste ou un autre programme, réessayez dans un moment"_qs;
    else if (code == QLatin1String("53100"))
        raison = u"le disque du serveur de données est plein"_qs;
    else if (code.startsWith(QLatin1String("08")) || code == QLatin1String("57P01"))
        raison = u"la connexion au serveur de données est perdue"_qs;
    if (raison.isEmpty()) return texte;
    if (texte.isEmpty()) return raison;
    return raison + u" ("_qs + texte + u")"_qs;
}
} // namespace

QString texteErreurSql(const QSqlError& erreur)
{
    QString texte = erreur.databaseText();
    if (texte.isEmpty()) texte = erreur.text();
    // SQLite's codes, extended ones included, have at most four digits; a SQLSTATE has five
    // characters, digits or not.
    const QString natif = erreur.nativeErrorCode();
    if (natif.size() == 5) return texteErreurServeur(natif, texte);
    bool numerique = false;
    const int code = natif.toInt(&numerique);
    return numerique ? texteErreurSql(code, texte) : texte;
}

} // namespace velorin
