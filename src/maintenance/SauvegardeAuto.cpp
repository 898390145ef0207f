/*
 * Decides when the start-of-day automatic backup is due, prunes older automatic backups and writes
 * a new one. sauvegardeAutomatique rotates first and then writes through sauvegarder, so that the
 * new archive is added to a folder that holds fewer than nbFic files of the prefix. That limit
 * does not hold when the older files date from today or cannot be removed.
 * lireReglagesSauvegardeAuto reads the counts from InfoIni and writes back defaults for any that
 * are missing.
 */
#include "maintenance/SauvegardeAuto.h"

#include "base/Reglages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace velorin {

bool sauvegardeAutoDue(InfoIni& info, const QDate& aujourdhui)
{
    // The count is read before the enabled test, so whatever nbJoursAvecDefauts does with missing
    // settings happens on every call, whether backups are enabled or not.
    const int jours = info.nbJoursAvecDefauts();
    if (!info.faireSauvegarde()) return false;
    const QDir dossier(info.repDest());
    const QFileInfoList fichiers
        = dossier.entryInfoList({prefixeSauvegardeAuto + QStringLiteral("*.zip")}, QDir::Files, QDir::Time);
    QDateTime plusRecent;
    for (const QFileInfo& f : fichiers) {
        // Names are compared without regard to letter case, as on the original system.
        if (!f.fileName().startsWith(prefixeSauvegardeAuto, Qt::CaseInsensitive)) continue;
        if (!plusRecent.isValid() || f.lastModified() > plusRecent) plusRecent = f.lastModified();
    }
    // No automatic backup exists yet, so one is due at once.
    if (!plusRecent.isValid()) return true;
    // Example: with jours 7 and the newest backup written on a Monday, a backup is due from the
    // following Sunday. With jours 1, a new one is due again on the same day.
    return aujourdhui >= plusRecent.date().addDays(jours - 1);
}

void faireTournerSauvegardes(const QString& dossier, const QString& prefixe, int nombre, const QDate& aujourdhui)
{
    // A file modified at or after today's midnight counts as today's, and today's files are never
    // removed.
    const QDateTime minuit(aujourdhui, QTime(0, 0));
    for (;;) {
        const QFileInfoList fichiers = QDir(dossier).entryInfoList(
            {prefixe + QStringLiteral("*.zip")}, QDir::Files, QDir::Time | QDir::Reversed);
        QFileInfoList dePrefixe;
        for (const QFileInfo& f : fichiers)
            if (f.fileName().startsWith(prefixe, Qt::CaseInsensitive)) dePrefixe.append(f);
        // The loop stops once fewer than nombre files remain. The isEmpty test also covers a
        // nombre of 0 or less. Example: with nombre 4 and five files from earlier days, two are
        // removed and three remain beside the coming backup.
        if (dePrefixe.size() < nombre || dePrefixe.isEmpty()) return;
        const QFileInfo& plusAncien = dePrefixe.first();
        // If the oldest file is already today's, every listed file is today's too, so nothing more
        // can go.
        if (plusAncien.lastModified() >= minuit) return;
        // A file that cannot be removed ends the loop; otherwise the loop would list and retry
        // that same file forever.
        if (!QFile::remove(plusAncien.absoluteFilePath())) return;
    }
}

ReglagesSauvegardeAuto lireReglagesSauvegardeAuto(InfoIni& info)
{
    ReglagesSauvegardeAuto reglages;
    reglages.dossier = info.repDest();
    QDir().mkpath(reglages.dossier);
    // A stored count of 0 or below, or no stored count (0 is given as the default), becomes 4 and
    // is written back. nbJours works the same way, with 7.
    reglages.nbFic = info.nbFic(0);
    if (reglages.nbFic <= 0) {
        reglages.nbFic = 4;
        info.setNbFic(reglages.nbFic);
    }
    reglages.nbJours = info.nbJours(0);
    if (reglages.nbJours <= 0) {
        reglages.nbJours = 7;
        info.setNbJours(reglages.nbJours);
    }
    return reglages;
}

QString texteSauvegardeAuto(const ReglagesSauvegardeAuto& reglages)
{
    return QStringLiteral("(Valeurs par défaut tous les ") + QString::number(reglages.nbJours)
        + QStringLiteral(" jours ") + QStringLiteral("sur ") + QString::number(reglages.nbFic)
        + QStringLiteral(" générations,") + QLatin1Char('\n') + QStringLiteral("dossier cible : ") + reglages.dossier
        + QLatin1Char('\n') + QStringLiteral("modifiables par le menu Options)") + QLatin1Char('\n')
        + QStringLiteral("Veuillez patienter quelques instants....");
}

ResultatSauvegarde sauvegardeAutomatique(const ReglagesSauvegardeAuto& reglages, const QString& dossierDonnees,
    const QString& prefixe, const QDate& aujourdhui, Progression* progression, const ParamServeur& serveur)
{
    faireTournerSauvegardes(reglages.dossier, prefixe, reglages.nbFic, aujourdhui);
    // Rotation runs before the write, so the new archive is never the one removed. The archive
    // name is the prefix followed by the day as yyyyMMdd, so a second backup of one prefix on the
    // same day reuses that name.
    return sauvegarder({dossierDonnees, reglages.dossier,
                           prefixe + aujourdhui.toString(u"yyyyMMdd") + QStringLiteral(".zip"), aujourdhui, serveur},
        progression);
}

} // namespace velorin
