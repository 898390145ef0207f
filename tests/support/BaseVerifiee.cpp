/*
 * Prepares a data folder whose database has passed table verification, for one test. On a server,
 * verification runs every time. With a local file, it runs once per test process. The result is
 * kept in a static temporary folder and copied into each later data folder.
 */
#include "support/BaseVerifiee.h"
#include "support/DossiersTest.h"

#include "store/BaseDonnees.h"
#include "store/DMCommun.h"
#include "store/VerificationTables.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace velorin::test {

void ouvrirBaseVerifiee(DMCommun& commun, const QString& dossierDonnees)
{
    if (commun.donneesSurServeur(dossierDonnees) || (surServeurDeTest() && commun.dossierDonnees().isEmpty())) {
        // Each test has a schema of its own on the server, verified as the program does.
        commun.setDossierDonnees(dossierDonnees);
        VerificationTables(commun).VerifierTables();
        return;
    }
    static QTemporaryDir modele;
    const QString fichierModele = modele.filePath(DMCommun::nomBase());
    const QString fichier = QDir(dossierDonnees).filePath(DMCommun::nomBase());
    if (!QFile::exists(fichierModele)) {
        commun.setDossierDonnees(dossierDonnees);
        VerificationTables(commun).VerifierTables();
        // The base is closed before its file is copied into the template.
        commun.base().fermer();
        QFile::copy(fichier, fichierModele);
    } else {
        // The target folder may not exist yet, and the copy needs it.
        QDir().mkpath(dossierDonnees);
        QFile::copy(fichierModele, fichier);
    }
    commun.setDossierDonnees(dossierDonnees);
}

} // namespace velorin::test
