/*
 * Works on SQLite files directly through the C library. It can make a compacted, consistent copy
 * with VACUUM INTO, run the integrity check, drop foreign triggers, views and tables, read the
 * schema cookie, test whether a file reads as a database, and replace a database's content through
 * the online backup API. Two small wrappers, Connexion and Requete, own the connection and the
 * prepared statement, and they turn open or prepare failures into Erreur. Each function declares
 * its Requete after its Connexion, so the statement is finalized before the connection closes.
 * pourMessage maps the result codes users commonly meet to French texts and otherwise falls back
 * on SQLite's own message.
 */
#include "maintenance/CopieBase.h"

#include "base/Erreur.h"
#include "store/PendantRequetes.h"

#include <QFile>

#include <sqlite3.h>

namespace velorin {

namespace {

// One SQLite connection, opened with the given flags and closed when the object goes out of scope.
class Connexion {
public:
    Connexion(const QString& fichier, int drapeaux)
    {
        // QFile::encodeName gives the path in the file system's encoding, which is the form
        // sqlite3_open_v2 expects.
        const int code = sqlite3_open_v2(QFile::encodeName(fichier).constData(), &db_, drapeaux, nullptr);
        // SQLite usually fills db_ even when opening fails, so texte() can read the reason; only a
        // failed allocation leaves it null.
        if (code != SQLITE_OK)
            throw Erreur(QStringLiteral("impossible d'ouvrir la base %1 : %2").arg(fichier, texte()));
        // Another workstation may hold the write lock for a moment: wait for it.
        sqlite3_busy_timeout(db_, 30000);
    }
    // Copying is deleted so that exactly one object closes the handle.
    ~Connexion() { sqlite3_close_v2(db_); }
    Connexion(const Connexion&) = delete;
    Connexion& operator=(const Connexion&) = delete;
    sqlite3* db() const { return db_; }
    QString texte() const
    {
        return db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QStringLiteral("mémoire insuffisante");
    }

private:
    sqlite3* db_ = nullptr;
};

// A prepared statement on a connection that must outlive it; it is finalized in the destructor.
class Requete {
public:
    Requete(const Connexion& c, const char* sql)
        : c_(c)
    {
        // A length of -1 reads sql up to its terminating zero; a failure throws with the
        // connection's message.
        if (sqlite3_prepare_v2(c.db(), sql, -1, &st_, nullptr) != SQLITE_OK) throw Erreur(c.texte());
    }
    ~Requete() { sqlite3_finalize(st_); }
    sqlite3_stmt* st() const { return st_; }
    int pas() { return sqlite3_step(st_); }

private:
    const Connexion& c_;
    sqlite3_stmt* st_ = nullptr;
};

// Gives the French text for a step's result code: a full disk or I/O error keeps SQLite's detail,
// while not-a-database and corruption get fixed texts.
QString pourMessage(int code, const Connexion& c)
{
    if (code == SQLITE_FULL || code == SQLITE_IOERR)
        return QStringLiteral("disque plein ou erreur d'écriture (%1)").arg(c.texte());
    if (code == SQLITE_NOTADB) return QStringLiteral("ce fichier n'est pas une base de données");
    if (code == SQLITE_CORRUPT) return QStringLiteral("la base de données est endommagée");
    return c.texte();
}

} // namespace

// VACUUM INTO writes the copy from a single read transaction of the source, so the copy is
// consistent and compacted even while other connections write.
void copierBaseCoherente(const QString& source, const QString& copie, const std::function<void()>& pendant)
{
    Connexion c(source, SQLITE_OPEN_READONLY);
    // Declared after c, so it is destroyed before the connection closes.
    const PendantRequetes evenements(c.db(), pendant);
    Requete vacuum(c, "VACUUM INTO ?1");
    const QByteArray chemin = QFile::encodeName(copie);
    // SQLITE_TRANSIENT makes SQLite take its own copy of the path, and the name is bound rather
    // than quoted into the SQL.
    sqlite3_bind_text(vacuum.st(), 1, chemin.constData(), static_cast<int>(chemin.size()), SQLITE_TRANSIENT);
    const int code = vacuum.pas();
    if (code != SQLITE_DONE) {
        const QString texte = pourMessage(code, c);
        // The partial file from the failed VACUUM is removed, since the target of a later VACUUM
        // INTO must not exist.
        QFile::remove(copie);
        throw Erreur(QStringLiteral("copie de la base de données impossible : %1").arg(texte));
    }
}

void verifierIntegrite(const QString& fichier, const std::function<void()>& pendant)
{
    Connexion c(fichier, SQLITE_OPEN_READONLY);
    const PendantRequetes evenements(c.db(), pendant);
    QString texte;
    try {
        Requete verification(c, "PRAGMA integrity_check");
        int code;
        while ((code = verification.pas()) == SQLITE_ROW) {
            const auto* ligne = reinterpret_cast<const char*>(sqlite3_column_text(verification.st(), 0));
            const QString l = QString::fromUtf8(ligne ? ligne : "");
            if (l != QLatin1String("ok")) texte += (texte.isEmpty() ? QString() : QStringLiteral("; ")) + l;
        }
        // A step ending in an error replaces whatever rows were collected with the mapped message.
        if (code != SQLITE_DONE) texte = pourMessage(code, c);
    } catch (const Erreur&) {
        texte = pourMessage(sqlite3_errcode(c.db()), c);
    }
    if (!texte.isEmpty())
        throw Erreur(QStringLiteral("la base de données n'est pas intègre (%1)").arg(texte.left(300)));
}

// Lists the objects first, in a block that finalizes the listing statement, and only then drops
// them, all within one write transaction.
QStringList retirerDeclencheursEtVues(const QString& fichier, const QStringList& tablesConnues)
{
    Connexion c(fichier, SQLITE_OPEN_READWRITE);
    QList<std::pair<QString, QString>> objets;
    {
        // Triggers first: a table's own go with it.
        Requete liste(c,
            "SELECT type, name FROM sqlite_master WHERE type IN ('trigger', 'view', 'table') "
            "ORDER BY CASE type WHEN 'trigger' THEN 0 WHEN 'view' THEN 1 ELSE 2 END, name");
        int code;
        while ((code = liste.pas()) == SQLITE_ROW) {
            const auto texte = [&](int colonne) {
                const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(liste.st(), colonne));
                return QString::fromUtf8(t ? t : "");
            };
            const QString type = texte(0);
            const QString nom = texte(1);
            // A table is kept when the list is empty, when the table is named in the list ignoring
            // case, or when it is one of SQLite's own sqlite_ tables. Every trigger and view is
            // collected.
            if (type == QLatin1String("table")
                && (tablesConnues.isEmpty() || tablesConnues.contains(nom, Qt::CaseInsensitive)
                    || nom.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive)))
                continue;
            objets.append({type, nom});
        }
        if (code != SQLITE_DONE) throw Erreur(pourMessage(code, c));
    }
    QStringList retires;
    // With nothing to drop, no transaction is opened and no write lock is taken.
    if (objets.isEmpty()) return retires;
    // BEGIN IMMEDIATE takes the write lock up front, waiting up to the 30-second busy timeout, so
    // that a locked file fails here rather than between two drops.
    if (sqlite3_exec(c.db(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) throw Erreur(c.texte());
    for (const auto& [type, nom] : objets) {
        // A name cannot be bound in DROP: it is quoted, its own quotes doubled.
        QString nomSql = nom;
        // For example, a trigger named a"b becomes "a""b" in the statement.
        nomSql.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        const bool declencheur = type == QLatin1String("trigger");
        const bool vue = type == QLatin1String("view");
        const QByteArray sql = QStringLiteral("DROP %1 IF EXISTS \"%2\"")
                                   .arg(declencheur ? QStringLiteral("TRIGGER")
                                           : vue    ? QStringLiteral("VIEW")
                                                    : QStringLiteral("TABLE"),
                                       nomSql)
                                   .toUtf8();
        if (sqlite3_exec(c.db(), sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK) {
            const QString texte = c.texte();
            // The rollback undoes the drops already made, so the file is left as it was.
            sqlite3_exec(c.db(), "ROLLBACK", nullptr, nullptr, nullptr);
            throw Erreur(QStringLiteral("impossible de retirer %1 : %2").arg(nom, texte));
        }
        retires.append((declencheur  ? QStringLiteral("déclencheur ")
                               : vue ? QStringLiteral("vue ")
                                     : QStringLiteral("table "))
            + nom);
    }
    // A commit that fails is rolled back, so the connection closes with no transaction left open.
    if (sqlite3_exec(c.db(), "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        const QString texte = c.texte();
        sqlite3_exec(c.db(), "ROLLBACK", nullptr, nullptr, nullptr);
        throw Erreur(texte);
    }
    return retires;
}

// Returns -1 only for an absent file; a file that exists but is not a database throws from the
// step.
int versionSchema(const QString& fichier)
{
    if (!QFile::exists(fichier)) return -1;
    // Read-write: a replacement interrupted in its transaction is rolled back first.
    Connexion c(fichier, SQLITE_OPEN_READWRITE);
    Requete version(c, "PRAGMA schema_version");
    const int code = version.pas();
    if (code != SQLITE_ROW) throw Erreur(pourMessage(code, c));
    return sqlite3_column_int(version.st(), 0);
}

// Opening a file is lazy, so reading sqlite_master is what forces the file header and schema to be
// read. Any failure to open, prepare or step gives false.
bool baseLisible(const QString& fichier)
{
    try {
        Connexion c(fichier, SQLITE_OPEN_READONLY);
        Requete liste(c, "SELECT COUNT(*) FROM sqlite_master");
        return liste.pas() == SQLITE_ROW;
    } catch (const Erreur&) {
        return false;
    }
}

// The backup API copies every page of source into destination; a step of -1 copies all the pages
// at once. The destination is created if it is absent.
void remplacerContenuBase(const QString& source, const QString& destination)
{
    Connexion src(source, SQLITE_OPEN_READONLY);
    Connexion dst(destination, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    sqlite3_backup* copie = sqlite3_backup_init(dst.db(), "main", src.db(), "main");
    if (!copie) throw Erreur(QStringLiteral("remplacement de la base impossible : %1").arg(dst.texte()));
    int code;
    // Wait for the other workstations' locks rather than giving up at once.
    for (int essais = 0;; ++essais) {
        code = sqlite3_backup_step(copie, -1);
        // Busy or locked results are retried every 100 ms up to 300 times, so the function gives
        // up after about 30 seconds. Any other result, SQLITE_DONE included, ends the loop.
        if ((code != SQLITE_BUSY && code != SQLITE_LOCKED) || essais >= 300) break;
        sqlite3_sleep(100);
    }
    // finish releases the backup object in every case; the result of the last step alone decides
    // success.
    sqlite3_backup_finish(copie);
    if (code != SQLITE_DONE)
        throw Erreur(QStringLiteral("remplacement de la base impossible : %1").arg(pourMessage(code, dst)));
}

} // namespace velorin
