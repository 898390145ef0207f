#pragma once

#include "base/Reglages.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace velorin {

class DMCommun;
class Progression;

// A backup to write: the data folder saved into dossierDestination + nomArchive (a name
// with its extension), the marker dated jour. With a server (serveur.actif()), the data is
// that server's schema rather than the folder's Velorin.db.
struct DescriptionSauvegarde {
    QString dossierDonnees;
    QString dossierDestination;
    QString nomArchive;
    QDate jour;
    ParamServeur serveur{};
};

// The server settings a backup or a restore of the current data takes: those of the
// installation when its data folder's data is on a server, none otherwise (an archive shown,
// or the data folder's own file).
ParamServeur serveurDesDonnees(DMCommun& commun);

// The entry of a server installation's backup that holds its schema (pg_dump's custom format),
// in place of Velorin.db.
inline const QString entreeDumpServeur = QStringLiteral("Velorin.dump");

// reussie false: message is the French text to show (one of the three messages of a
// backup). fichier is the archive's path.
struct ResultatSauvegarde {
    bool reussie = false;
    QString message;
    QString fichier;
};

// Writes the backup zip of a data folder: at its root a consistent copy of Velorin.db made
// by SQLite (for a server, a dump of its schema by pg_dump, entreeDumpServeur), the folder's *.rtm, *.rtf and *.txt,
// the marker SauveVelorin.txt and one Langue_<name>.zip per sub-folder of Langues. The archive is written beside its
// final name and takes it only once complete: an older archive of that name stays until then, and a failure leaves no
// partial archive. The progress follows the bytes compressed (may be null).
ResultatSauvegarde sauvegarder(const DescriptionSauvegarde& description, Progression* progression = nullptr);

// The marker's base name and file name; an archive named SauveVelorin.zip is a backup too.
inline const QString baseMarqueurSauvegarde = QStringLiteral("SauveVelorin");
inline const QString fichierMarqueurSauvegarde = QStringLiteral("SauveVelorin.txt");

// True when the zip file is a backup: its name is SauveVelorin.zip or it holds the marker
// (both without regard to letter case).
bool estSauvegarde(const QString& archive);
// The marker's date of a backup (invalid when it has none or none readable).
QDate dateSauvegarde(const QString& archive);

// A backup found in a folder, as the lists show it.
struct SauvegardeTrouvee {
    QString fichier;
    // The marker's day, with the archive's time when the archive was written that day
    // (avecHeure); else the day at midnight.
    QDateTime moment{};
    bool avecHeure = false;
    qint64 taille = 0;
    // "dd/MM/yyyy HH:mm", or "dd/MM/yyyy" without a time.
    QString texteMoment() const;
};

// The backups of a folder (its *.zip recognised by estSauvegarde).
QList<SauvegardeTrouvee> sauvegardesDuDossier(const QString& dossier);
// The backups of several folders, each file once, the newest first.
QList<SauvegardeTrouvee> sauvegardesRecentes(const QStringList& dossiers);

} // namespace velorin
