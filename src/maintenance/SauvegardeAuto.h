#pragma once

#include <QDate>
#include <QString>

#include "maintenance/Sauvegarde.h"

namespace velorin {

class InfoIni;
class Progression;

// Start-of-day automatic backup: due when enabled and today is on or after the day of the
// newest "SauvAuto*.zip" of the backup folder plus NbJours - 1 days, or when there is none.
// NbJours absent or 0 first writes NbJours = 7, FaireSauvegarde = 1 and NbFic = 4.
bool sauvegardeAutoDue(InfoIni& info, const QDate& aujourdhui);

// Rotation of the automatic backups of one prefix: while the folder holds at least nombre
// files prefix*.zip, the oldest one dated before today is deleted. Backups of today are
// never deleted, so that two backups of one day, or of two prefixes, are both kept.
void faireTournerSauvegardes(const QString& dossier, const QString& prefixe, int nombre, const QDate& aujourdhui);

// The settings of the automatic backups, NbFic and NbJours of 0 or absent replaced by 4
// and 7 and written back, the folder created when missing.
struct ReglagesSauvegardeAuto {
    QString dossier;
    int nbFic = 4;
    int nbJours = 7;
};
ReglagesSauvegardeAuto lireReglagesSauvegardeAuto(InfoIni& info);

// The text of the automatic backup window.
QString texteSauvegardeAuto(const ReglagesSauvegardeAuto& reglages);

inline const QString prefixeSauvegardeAuto = QStringLiteral("SauvAuto");
inline const QString prefixeSauvegardeFermeture = QStringLiteral("SauveFerme");

// The automatic backup of the data folder (with the schema of serveur when it is active):
// rotation, then prefix + "yyyyMMdd" + ".zip".
ResultatSauvegarde sauvegardeAutomatique(const ReglagesSauvegardeAuto& reglages, const QString& dossierDonnees,
    const QString& prefixe, const QDate& aujourdhui, Progression* progression, const ParamServeur& serveur = {});

} // namespace velorin
