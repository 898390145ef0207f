#pragma once

#include <QString>

namespace velorin {

class BaseDonnees;

// SQLite's full integrity check of a database (the data folder's, the archive register, the
// copy a backup has just written), or of one of its tables. Empty when it is sound;
// otherwise SQLite's report, or the error that kept the check from running (a file that is
// no database). It reads every page: run it where it is worth its cost, never at every start.
QString controlerIntegrite(BaseDonnees& base, const QString& table = {});

} // namespace velorin
