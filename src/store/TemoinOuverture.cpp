#include "store/TemoinOuverture.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace velorin {

TemoinOuverture::TemoinOuverture(const QString& dossierDonnees, const QString& poste)
    : fichier_(QDir(dossierDonnees).filePath(nomFichier(poste)))
{
}

QString TemoinOuverture::nomFichier(const QString& poste)
{
    // A computer's name may hold characters that a file name may not.
    QString nom = poste;
    nom.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_-]")), QStringLiteral("_"));
    return u".ouvert-"_qs + nom;
}

bool TemoinOuverture::poser()
{
    const bool present = QFile::exists(fichier_);
    // A marker that cannot be written only costs the check after the next crash.
    QFile fichier(fichier_);
    if (fichier.open(QIODevice::WriteOnly | QIODevice::Truncate)) fichier.close();
    return present;
}

void TemoinOuverture::retirer()
{
    QFile::remove(fichier_);
}

} // namespace velorin
