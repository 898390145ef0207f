/*
 * Creates the locked work folders of backups and restores, and later finds and removes those that
 * a stopped run left behind. A DossierTravail makes a uniquely named temporary folder under its
 * parent and locks a file inside it; its destructor drops the lock before the folder goes.
 * nettoyerTravauxInterrompus scans the data folder for restore folders and each backup folder for
 * backup folders and stray temporary archives, and counts a folder as abandoned when its lock can
 * be taken or, without a lock, when it is over a minute old. A restore folder is passed to
 * reprendreChargementInterrompu before it is removed.
 */
#include "maintenance/TravauxInterrompus.h"

#include "maintenance/Chargement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace velorin {

DossierTravail::DossierTravail(const QString& dossierParent, const QString& prefixe)
    : dossier_(std::make_unique<QTemporaryDir>(QDir(dossierParent).filePath(prefixe + QStringLiteral("XXXXXX"))))
{
    if (!dossier_->isValid()) {
        erreur_ = dossier_->errorString();
        return;
    }
    verrou_ = std::make_unique<QLockFile>(QDir(dossier_->path()).filePath(nomVerrou()));
    // Zero here as well, so that the scan in abandonne never counts this lock as stale while this
    // program runs, however long the work lasts.
    verrou_->setStaleLockTime(0);
    // tryLock(0) does not wait: on failure the folder still exists, but isValid reports false.
    if (!verrou_->tryLock(0)) erreur_ = QStringLiteral("verrou impossible à poser");
}

DossierTravail::~DossierTravail()
{
    // The lock goes first, then the folder with what is left in it.
    verrou_.reset();
    dossier_.reset();
}

bool DossierTravail::isValid() const
{
    // A folder that could not be created and a folder whose lock failed are both invalid.
    return dossier_->isValid() && erreur_.isEmpty();
}

QString DossierTravail::path() const
{
    return dossier_->path();
}

QString DossierTravail::errorString() const
{
    return erreur_;
}

namespace {

// True when the folder's program is gone: its lock is stale, or it has none and is old
// enough for its program to have locked it.
bool abandonne(const QFileInfo& dossier, const QDateTime& maintenant)
{
    const QString verrou = QDir(dossier.absoluteFilePath()).filePath(DossierTravail::nomVerrou());
    // No lock yet: abandoned only when last modified more than 60 seconds before maintenant (61
    // seconds gives true, 30 gives false), since its program may still be between creating it and
    // locking it.
    if (!QFileInfo::exists(verrou)) return dossier.lastModified().secsTo(maintenant) > 60;
    QLockFile lock(verrou);
    // No age makes a lock stale: only a program of this computer that no longer runs.
    lock.setStaleLockTime(0);
    // A lock that cannot be taken belongs to a running program, whose folder is left alone.
    if (!lock.tryLock(0)) return false;
    lock.unlock();
    return true;
}

} // namespace

QStringList nettoyerTravauxInterrompus(
    const QString& dossierDonnees, const QStringList& dossiersSauvegardes, const QDateTime& maintenant)
{
    QStringList retires;
    const auto nettoyer = [&](const QString& dossier, const QString& prefixe) {
        if (dossier.isEmpty() || !QFileInfo(dossier).isDir()) return;
        const QFileInfoList travaux = QDir(dossier).entryInfoList(
            {prefixe + QStringLiteral("*")}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
        for (const QFileInfo& travail : travaux) {
            if (!abandonne(travail, maintenant)) continue;
            // Only restore folders are resumed first, so that documents the interrupted restore
            // moved are put back before its folder is deleted.
            if (prefixe == DossierTravail::prefixeChargement())
                reprendreChargementInterrompu(travail.absoluteFilePath(), dossierDonnees);
            // A folder that is only partly removed is not reported.
            if (QDir(travail.absoluteFilePath()).removeRecursively()) retires.append(travail.absoluteFilePath());
        }
    };
    nettoyer(dossierDonnees, DossierTravail::prefixeChargement());
    // Matches names ending in ".zip." and six letters or digits, case ignored; such a file is
    // removed only when it is over a minute old.
    static const QRegularExpression temporaire(
        QStringLiteral("\\.zip\\.[A-Za-z0-9]{6}$"), QRegularExpression::CaseInsensitiveOption);
    QStringList vus;
    for (const QString& dossier : dossiersSauvegardes) {
        const QString chemin = QDir(dossier).absolutePath();
        // A folder given twice, even written differently, is scanned once, because paths are
        // compared as absolute paths.
        if (vus.contains(chemin)) continue;
        vus.append(chemin);
        nettoyer(chemin, DossierTravail::prefixeSauvegarde());
        if (!QFileInfo(chemin).isDir()) continue;
        const QFileInfoList fichiers = QDir(chemin).entryInfoList(QDir::Files | QDir::Hidden);
        for (const QFileInfo& f : fichiers)
            if (temporaire.match(f.fileName()).hasMatch() && f.lastModified().secsTo(maintenant) > 60
                && QFile::remove(f.absoluteFilePath()))
                retires.append(f.absoluteFilePath());
    }
    return retires;
}

} // namespace velorin
