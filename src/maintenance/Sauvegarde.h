#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

namespace velorin {

class Progression;

// A backup to write: the data folder saved into dossierDestination + nomArchive (a name
// with its extension), the marker dated jour.
struct DescriptionSauvegarde {
    QString dossierDonnees;
    QString dossierDestination;
    QString nomArchive;
    QDate jour;
};

// reussie false: message is the French text to show (one of the three messages of a
// backup). fichier is the archive's path.
struct ResultatSauvegarde {
    bool reussie = false;
    QString message;
    QString fichier;
};

// Writes the backup zip of a data folder: at its root a consistent copy of Velorin.db made
// by SQLite, the folder's *.rtm, *.rtf and *.txt, the marker SauveVelorin.txt and one
// Langue_<name>.zip per sub-folder of Langues. The archive is written beside its final name
// and takes it only once complete: an older archive of that name stays until then, and a
// failure leaves no partial archive. The progress follows the bytes compressed (may be null).
ResultatSauvegarde sauvegarder(const DescriptionSauvegarde& description, Progression* progression = nullptr);

// The marker's base name and file name; an archive named SauveVelorin.zip is a backup too.
inline const QString baseMarqueurSauvegarde = QStringLiteral("SauveVelorin");
inline const QString fichierMarqueurSauvegarde = QStringLiteral("SauveVelorin.txt");

// True when the zip file is a backup: its name is SauveVelorin.zip or it holds the marker
// (both without regard to letter case).
bool estSauvegarde(const QString& archive);
// The marker's date of a backup (invalid when it has none or none readable).
QDate dateSauvegarde(const QString& archive);

} // namespace velorin
