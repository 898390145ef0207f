#pragma once

#include "base/Reglages.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

namespace velorin {

// The client programs of PostgreSQL (pg_dump, pg_restore, psql) that back up and restore the
// schema of a server installation.

// The program's path: from the newest /usr/lib/postgresql/<version>/bin holding it (Debian's
// packages, which put only wrappers on the PATH), else from the PATH; empty when none.
QString cheminOutilPostgres(const QString& nom);

// Runs the program and returns its standard output. The connection goes through the
// environment (PGHOST, PGPORT, PGDATABASE, PGUSER and PGPASSWORD): the password never appears
// on a command line, where every user of the computer could read it. pendant, when given, runs
// every tenth of a second while the program works (window events). Throws Erreur with a French
// text when the program is missing, does not start, fails (with what it said) or is still
// running after delaiSecondes (it is then stopped).
QByteArray executerOutilPostgres(const QString& nom, const QStringList& arguments, const ParamServeur& serveur,
    int delaiSecondes, const std::function<void()>& pendant = {});

// The time limits: a dump or a restore of a large house takes minutes, a list a moment.
inline constexpr int delaiOutilLong = 60 * 60;
inline constexpr int delaiOutilCourt = 2 * 60;

} // namespace velorin
