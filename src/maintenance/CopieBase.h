#pragma once

#include <QString>

namespace velorin {

// Database copies made by SQLite itself, so that a copy is consistent even while another
// workstation writes. Each throws Erreur with a French text on failure.

// Writes a compacted copy of source into copie (which must not exist).
void copierBaseCoherente(const QString& source, const QString& copie);
// Opens the file as a database and runs SQLite's full integrity check.
void verifierIntegrite(const QString& fichier);
// Replaces the content of the database destination with that of source, page by page in
// one transaction of the destination: connections others hold on it stay valid and see the
// new content; on failure the destination is unchanged.
void remplacerContenuBase(const QString& source, const QString& destination);

} // namespace velorin
