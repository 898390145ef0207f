#pragma once

#include <QString>

namespace velorin {

// A file of one workstation in the data folder, present while the program runs on it.
// Found at a start, it tells that the previous run of this workstation did not end
// cleanly (a crash, a power cut, the program killed), the one case where the database is
// worth a full integrity check at start-up. Workstations sharing a data folder each have
// their own, named after the computer.
class TemoinOuverture {
public:
    TemoinOuverture(const QString& dossierDonnees, const QString& poste);

    // Writes the marker; true when one was already there.
    bool poser();
    // A clean end of the program.
    void retirer();

    const QString& fichier() const { return fichier_; }
    // Hidden, so that listings, backups and archives of the data folder leave it out.
    static QString nomFichier(const QString& poste);

private:
    QString fichier_;
};

} // namespace velorin
