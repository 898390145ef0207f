#pragma once

#include <QString>

class QSqlError;

namespace velorin {

// The text of a database error as the messages show it after " : ". The errors an owner
// meets (another workstation writing, a full disk, a damaged file, a read-only folder) get a
// French reason first; SQLite's own text follows between parentheses for whoever helps.
QString texteErreurSql(const QSqlError& erreur);
// The same from SQLite's result code (primary or extended) and text.
QString texteErreurSql(int code, const QString& texteMoteur);

} // namespace velorin
