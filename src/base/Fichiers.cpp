/*
 * Helpers for a folder's files: finding an entry by name whatever its letter case, deleting a
 * folder's files, and copying one folder's files into another. The last two throw Erreur at the
 * first file that fails, so the files handled before it stay deleted or copied.
 */
#include "base/Fichiers.h"

#include "base/Erreur.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace velorin::fichiers {

QString trouverSansCasse(const QString& dossier, const QString& nom)
{
    const QDir d(dossier);
    if (!d.exists()) return {};
    // The exact name is tried first and needs no listing; otherwise the entries are scanned, and
    // the first one that matches without regard to case, in listing order, is returned.
    if (QFileInfo::exists(d.filePath(nom))) return d.filePath(nom);
    const auto entrees = d.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString& entree : entrees)
        if (entree.compare(nom, Qt::CaseInsensitive) == 0) return d.filePath(entree);
    return {};
}

void viderDossier(const QString& dossier)
{
    const QDir d(dossier);
    // Only files, hidden ones included; sub-folders and their contents are left as they are.
    const auto noms = d.entryList(QDir::Files | QDir::Hidden);
    for (const QString& nom : noms)
        if (!QFile::remove(d.filePath(nom)))
            throw Erreur(QStringLiteral("Impossible de supprimer le fichier %1").arg(d.filePath(nom)));
}

void copierFichiers(const QString& source, const QString& destination)
{
    const QDir s(source);
    const QDir d(destination);
    if (!d.exists() && !QDir().mkpath(destination))
        throw Erreur(QStringLiteral("Impossible de créer le dossier %1").arg(destination));
    const auto noms = s.entryList(QDir::Files | QDir::Hidden);
    for (const QString& nom : noms) {
        const QString cible = d.filePath(nom);
        // An existing target is removed first because QFile::copy does not overwrite an existing
        // file.
        if (QFileInfo::exists(cible) && !QFile::remove(cible))
            throw Erreur(QStringLiteral("Impossible de remplacer le fichier %1").arg(cible));
        if (!QFile::copy(s.filePath(nom), cible))
            throw Erreur(QStringLiteral("Impossible de copier le fichier %1").arg(s.filePath(nom)));
    }
}

} // namespace velorin::fichiers
