/*
 * Runs one prepared write many times. On a SQLite connection it uses the library's own statement
 * and binding, and on any other connection a prepared QSqlQuery. The constructor finds the
 * connection's raw handle and prepares the statement once. Each call to executer binds that call's
 * values, steps the statement and resets it so that it can run again. Donnees owns the statement
 * and finalizes it when destroyed, and every failure becomes an Erreur carrying the text from
 * texteErreurSql.
 */
#include "store/EcriturePreparee.h"

#include "base/Erreur.h"
#include "store/BaseDonnees.h"
#include "store/ErreursSql.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTime>

#include <sqlite3.h>

#include <optional>

namespace velorin {

struct EcriturePreparee::Donnees {
    // Borrowed from the Qt connection, not owned here; null selects the Qt path.
    sqlite3* db = nullptr;
    sqlite3_stmt* instruction = nullptr;
    // The number of placeholders in the statement, checked against the count of values on every
    // call.
    int parametres = 0;
    std::optional<QSqlQuery> requete; // another database than SQLite

    // sqlite3_finalize does nothing with a null statement, so this also holds on the Qt path and
    // after a failed prepare.
    ~Donnees() { sqlite3_finalize(instruction); }

    // Reports the last failure, read before the statement is reset: a finished statement
    // holds no lock, whatever its outcome.
    [[noreturn]] void echouer() const
    {
        const Erreur erreur(texteErreurSql(sqlite3_extended_errcode(db), QString::fromUtf8(sqlite3_errmsg(db))));
        // The statement is null only when preparing failed, and then there is nothing to reset.
        if (instruction) sqlite3_reset(instruction);
        throw erreur;
    }
};

namespace {

// The connection's own SQLite handle, when it is one.
sqlite3* poigneeSqlite(const QSqlDatabase& db)
{
    if (!db.driver()) return nullptr;
    const QVariant poignee = db.driver()->handle();
    // Qt's SQLite driver hands its handle as a QVariant holding a sqlite3 pointer; any other type
    // name means another driver.
    if (!poignee.isValid() || qstrcmp(poignee.typeName(), "sqlite3*") != 0) return nullptr;
    return *static_cast<sqlite3* const*>(poignee.constData());
}

int lierTexte(sqlite3_stmt* instruction, int position, const QString& texte)
{
    // In UTF-8, the database's own encoding: SQLite does not convert it again.
    const QByteArray utf8 = texte.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because utf8 is freed when
    // this function returns.
    return sqlite3_bind_text(instruction, position, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
}

// As Qt's SQLite driver binds a value: the null forms of texts, bytes, dates and times are
// NULL; a moment and a time are written with their milliseconds; the other kinds as their text.
int lier(sqlite3_stmt* instruction, int position, const QVariant& valeur)
{
    if (!valeur.isValid() || valeur.isNull()) return sqlite3_bind_null(instruction, position);
    switch (valeur.typeId()) {
    case QMetaType::QString: {
        const QString* texte = static_cast<const QString*>(valeur.constData());
        // A null QString binds NULL, while an empty but non-null one binds an empty text.
        return texte->isNull() ? sqlite3_bind_null(instruction, position) : lierTexte(instruction, position, *texte);
    }
    case QMetaType::Int:
    case QMetaType::Bool: return sqlite3_bind_int(instruction, position, valeur.toInt());
    case QMetaType::UInt:
    // UInt is bound through 64 bits so that values above the int range keep their sign: 4000000000
    // stays positive.
    case QMetaType::LongLong: return sqlite3_bind_int64(instruction, position, valeur.toLongLong());
    case QMetaType::Double: return sqlite3_bind_double(instruction, position, valeur.toDouble());
    case QMetaType::QByteArray: {
        const QByteArray* octets = static_cast<const QByteArray*>(valeur.constData());
        if (octets->isNull()) return sqlite3_bind_null(instruction, position);
        return sqlite3_bind_blob(
            instruction, position, octets->constData(), static_cast<int>(octets->size()), SQLITE_TRANSIENT);
    }
    case QMetaType::QDate: {
        const QDate jour = valeur.toDate();
        return jour.isNull() ? sqlite3_bind_null(instruction, position)
                             : lierTexte(instruction, position, valeur.toString());
    }
    case QMetaType::QTime: {
        const QTime heure = valeur.toTime();
        return heure.isNull() ? sqlite3_bind_null(instruction, position)
                              : lierTexte(instruction, position, heure.toString(QStringLiteral("hh:mm:ss.zzz")));
    }
    case QMetaType::QDateTime: {
        const QDateTime moment = valeur.toDateTime();
        return moment.isNull() ? sqlite3_bind_null(instruction, position)
                               : lierTexte(instruction, position, moment.toString(Qt::ISODateWithMs));
    }
    // All remaining types, unsigned 64-bit numbers among them, are bound as their text.
    default: return lierTexte(instruction, position, valeur.toString());
    }
}

} // namespace

EcriturePreparee::EcriturePreparee(BaseDonnees& base, const QString& sql)
    : d_(std::make_unique<Donnees>())
{
    const QSqlDatabase db = base.db();
    d_->db = poigneeSqlite(db);
    if (!d_->db) {
        // With no SQLite handle, the statement is prepared once through Qt and kept for every
        // later call.
        d_->requete.emplace(db);
        if (!d_->requete->prepare(sql)) throw Erreur(texteErreurSql(d_->requete->lastError()));
        return;
    }
    const auto texte = sql.toUtf8();
    if (sqlite3_prepare_v2(d_->db, texte.constData(), static_cast<int>(texte.size()), &d_->instruction, nullptr)
        != SQLITE_OK)
        d_->echouer();
    // sqlite3_prepare_v2 succeeds without producing a statement when the text is empty or holds
    // only a comment.
    if (!d_->instruction) throw Erreur(u"Instruction vide : "_qs + sql);
    d_->parametres = sqlite3_bind_parameter_count(d_->instruction);
}

EcriturePreparee::~EcriturePreparee() = default;

int EcriturePreparee::executer(const QVariantList& valeurs)
{
    if (d_->requete) {
        QSqlQuery& q = *d_->requete;
        // The Qt path does not check the count; values are bound by position starting at 0.
        for (int i = 0; i < valeurs.size(); ++i) q.bindValue(i, valeurs.at(i));
        if (!q.exec()) throw Erreur(texteErreurSql(q.lastError()));
        return q.numRowsAffected();
    }
    sqlite3_stmt* instruction = d_->instruction;
    // A wrong count is refused before anything is bound.
    if (valeurs.size() != d_->parametres)
        throw Erreur(u"L'instruction attend %1 valeurs, %2 sont données."_qs.arg(d_->parametres).arg(valeurs.size()));
    // SQLite numbers its placeholders from 1, so value i goes to position i + 1.
    for (int i = 0; i < valeurs.size(); ++i)
        if (lier(instruction, i + 1, valeurs.at(i)) != SQLITE_OK) d_->echouer();
    const int code = sqlite3_step(instruction);
    // SQLITE_ROW also counts as success, and the statement is not stepped further.
    if (code != SQLITE_DONE && code != SQLITE_ROW) d_->echouer();
    // The reset readies the statement for the next call; every call rebinds all of its values.
    sqlite3_reset(instruction);
    // The connection's change count still reflects the write that just finished, because the reset
    // does not clear it.
    return sqlite3_changes(d_->db);
}

} // namespace velorin
