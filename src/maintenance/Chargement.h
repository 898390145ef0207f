#pragma once

#include <QString>

namespace velorin {

class DMCommun;
class Progression;

// reussi false: message is the French text to show; the data folder is then as before.
struct ResultatChargement {
    bool reussi = false;
    QString message;
};

// Loads a backup into a data folder. Everything is checked before anything of the folder
// changes: the archive opens, every entry (and those of the language archives) passes its
// CRC check, no entry name leaves the folder, language names are letters and digits, and the
// database entry, extracted aside, is a SQLite database that passes its integrity check.
// Then the documents and language folders are put in place and the database content is
// replaced by SQLite from the verified copy (connections others hold stay valid); a
// failure there puts the previous files back. The progress follows the bytes extracted.
ResultatChargement chargerSauvegarde(const QString& archive, const QString& dossierDonnees,
    Progression* progression = nullptr);

// The whole restore of the current data folder: the load above with the database closed,
// then the column-chooser repair, the table verification and the repairs 2 to 5, after
// which the database is open (a failed load leaves it as it was). The message of a failed load starts with
// "Erreur pendant le chargement des données : ".
ResultatChargement restaurerSauvegarde(DMCommun& commun, const QString& archive, Progression* progression);

} // namespace velorin
