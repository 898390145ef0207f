#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>

class QLockFile;
class QTemporaryDir;

namespace velorin {

// The work folder of a backup (".sauvegarde-XXXXXX" beside the archive) or of a restore
// (".chargement-XXXXXX" in the data folder), removed with its content when the work ends.
// A lock file inside names the running program, so that a folder a killed run left behind
// is told from one another program is working in.
class DossierTravail {
public:
    DossierTravail(const QString& dossierParent, const QString& prefixe);
    ~DossierTravail();
    DossierTravail(const DossierTravail&) = delete;
    DossierTravail& operator=(const DossierTravail&) = delete;

    bool isValid() const;
    QString path() const;
    QString errorString() const;

    static QString prefixeSauvegarde() { return QStringLiteral(".sauvegarde-"); }
    static QString prefixeChargement() { return QStringLiteral(".chargement-"); }
    static QString nomVerrou() { return QStringLiteral("verrou"); }

private:
    std::unique_ptr<QTemporaryDir> dossier_;
    std::unique_ptr<QLockFile> verrou_;
    QString erreur_;
};

// Removes what interrupted backups and restores left in these folders: their work folders
// whose program no longer runs (a folder without a lock is left for a minute, the time its
// program takes to lock it), and the temporary archives "<nom>.zip.XXXXXX" of older versions
// a minute old. A restore interrupted after it moved documents is first undone (see
// Chargement). Returns the names removed.
QStringList nettoyerTravauxInterrompus(
    const QString& dossierDonnees, const QStringList& dossiersSauvegardes, const QDateTime& maintenant);

} // namespace velorin
