#pragma once

#include <QString>

#include <functional>

namespace velorin {

class BaseDonnees;

// A damaged database file: SQLite met pages of it that it cannot read, while running a
// statement or while reading its rows (a read that stops early at a damaged page returns no
// error to its reader; SQLite reports it through its log). From then on every statement of that
// connection is refused, the rollback of a transaction aside: no total or copy is ever written
// from rows read only in part.
bool baseEndommagee(const BaseDonnees& base);
// The same stop when the file can no longer be written (a full disk, a write the system
// refuses): SQLite has rolled back what the statement began, and nothing more is attempted.
bool ecritureImpossible(const BaseDonnees& base);

// The file's own check (PRAGMA quick_check): empty when sound, otherwise SQLite's report or the
// error that kept it from running. It reads every page once.
QString controleRapide(BaseDonnees& base);

// What the program does, once per connection, when one of its databases is found damaged or
// can no longer be written (the shell shows one message and stops). Without one, the statements are only refused.
using ActionEndommagement = std::function<void(BaseDonnees&)>;
void setSurEndommagement(ActionEndommagement action);

} // namespace velorin
