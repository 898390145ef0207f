#pragma once

#include "base/Reglages.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace velorin {

class DMCommun;
class Progression;

// reussi false: message is the French text to show; the data folder is then as before.
struct ResultatChargement {
    bool reussi = false;
    QString message;
    // What the archive's database held besides our tables and indexes, dropped before it
    // took the place of the data ("déclencheur Nom", "vue Nom").
    QStringList objetsRetires;
    // A database file that could not be read was replaced whole: where it was kept (a
    // hidden file of the data folder), empty otherwise.
    QString baseEndommageeGardee{};
};

// What an archive may unpack to, checked on the sizes its entries declare before anything is
// written (and held to while extracting, whatever the compressed data really gives).
struct LimitesChargement {
    qint64 plafondOctets = qint64(8) * 1024 * 1024 * 1024;
    int plafondEntrees = 10000;
    // Free space of the data folder's disk; negative: asked of the system.
    qint64 espaceLibre = -1;
    // Called with false once the documents are in place, with true once the database is
    // replaced (the points where an interrupted restore is taken up at the next start).
    std::function<void(bool baseRemplacee)> etape;
    // The tables the database may hold (those of the schema description, and the work
    // tables made on demand); the others are dropped. Empty: no table is dropped.
    QStringList tablesConnues{};
    // The data is on this server (when active): the archive must hold the dump of a schema
    // (a server installation's backup), restored into the server's schema instead of the data
    // folder's Velorin.db.
    ParamServeur serveur{};
};

// Loads a backup into a data folder. Everything is checked before anything of the folder
// changes: the archive opens, every entry (and those of the language archives) passes its
// CRC check, no entry name leaves the folder, language names are letters and digits, and the
// database entry, extracted aside, is a SQLite database that passes its integrity check.
// The entries' declared sizes must fit under the ceiling and, with a margin, in the free
// space of the data folder's disk; triggers, views and unknown tables of the database are
// dropped.
// For a server, the dump is checked and restored into a scratch schema whose tables must hold
// every row of the dump (RestaurationServeur), and it takes the place of the installation's
// schema in one transaction after the documents; a backup of a data folder's Velorin.db is
// refused (its data goes to the server by "Transférer les données vers le serveur").
// Then the documents and language folders are put in place and the database content is
// replaced by SQLite from the verified copy (connections others hold stay valid); a
// failure there puts the previous files back. The progress follows the bytes extracted.
ResultatChargement chargerSauvegarde(const QString& archive, const QString& dossierDonnees,
    Progression* progression = nullptr, const LimitesChargement& limites = {});

// The whole restore of the current data folder: the load above with the database closed,
// then the column-chooser repair (the objects dropped from the archive's database are
// written to the trace), the table verification and the repairs 2 to 5, after
// which the database is open (a failed load leaves it as it was). The message of a failed load starts with
// "Erreur pendant le chargement des données : ".
// A restore interrupted (the program killed) in its work folder travail: when the database
// replacement was not committed, the documents and language files it had moved are put back,
// so that the data folder is as before. Called before the folder is removed.
void reprendreChargementInterrompu(const QString& travail, const QString& dossierDonnees);

ResultatChargement restaurerSauvegarde(DMCommun& commun, const QString& archive, Progression* progression);

} // namespace velorin
