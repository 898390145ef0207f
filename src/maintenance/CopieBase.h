#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace velorin {

// Database copies made by SQLite itself, so that a copy is consistent even while another
// workstation writes. Each throws Erreur with a French text on failure.

// Writes a compacted copy of source into copie (which must not exist). pendant, when given,
// runs every few milliseconds of the work (window events of a long operation).
void copierBaseCoherente(const QString& source, const QString& copie, const std::function<void()>& pendant = {});
// Opens the file as a database and runs SQLite's full integrity check; pendant as above.
void verifierIntegrite(const QString& fichier, const std::function<void()>& pendant = {});
// Drops from a database every trigger and view, and every table not in tablesConnues
// (compared ignoring case; none when the list is empty) with its indexes: our tables and
// indexes are all it may hold, a trigger or view of a foreign file would run with our
// statements, and a foreign table would travel in every later backup. SQLite's own tables
// stay. Returns the names dropped, each as "déclencheur Nom", "vue Nom" or "table Nom".
QStringList retirerDeclencheursEtVues(const QString& fichier, const QStringList& tablesConnues = {});
// The schema cookie of a database (PRAGMA schema_version), -1 when the file is absent. A
// replacement by remplacerContenuBase changes it: it tells whether one was committed.
int versionSchema(const QString& fichier);
// True when the file opens as a database whose table list reads: its content can be replaced
// page by page. A file that is not a database, or one cut short, is not.
bool baseLisible(const QString& fichier);
// Replaces the content of the database destination with that of source, page by page in
// one transaction of the destination: connections others hold on it stay valid and see the
// new content; on failure the destination is unchanged.
void remplacerContenuBase(const QString& source, const QString& destination);

} // namespace velorin
