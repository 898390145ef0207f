/*
 * Gives a newly started data folder French as its default document language. It first checks that
 * the data folder, the open database and the options table exist. A record that already names a
 * language is left alone. It then makes sure the Langues folder holds an FR subfolder and writes
 * LangueDef alone, so the other columns keep their values. Any exception is shown in the error
 * dialog.
 */
#include "store/OptionsInitiales.h"

#include "base/Dialogues.h"
#include "base/Erreur.h"
#include "base/Fichiers.h"
#include "store/BaseDonnees.h"
#include "store/DMCommun.h"
#include "store/Options.h"

#include <QDir>

namespace velorin {

void creerOptionsInitiales(DMCommun& commun, GestionOptions& options)
{
    try {
        BaseDonnees& base = commun.base();
        const QString donnees = commun.dossierDonnees();
        if (donnees.isEmpty() || !base.estOuverte() || !base.tableExiste(GestionOptions::table())) return;
        // A blank or whitespace-only LangueDef counts as no language.
        if (!options.lire().LangueDef.trimmed().isEmpty()) return;
        const QString francais = QStringLiteral("FR");
        QString langues = fichiers::trouverSansCasse(donnees, QStringLiteral("Langues"));
        if (langues.isEmpty()) langues = QDir(donnees).filePath(QStringLiteral("Langues"));
        if (fichiers::trouverSansCasse(langues, francais).isEmpty() && !QDir().mkpath(QDir(langues).filePath(francais)))
            throw Erreur(QStringLiteral("Impossible de créer le dossier %1").arg(QDir(langues).filePath(francais)));
        Options valeurs;
        valeurs.LangueDef = francais;
        options.enregistrer(valeurs, {QStringLiteral("LangueDef")});
    } catch (const std::exception& e) {
        commun.services().dialogues.erreur(u"Erreur lors de la création des options : "_qs + texteErreur(e));
    }
}

} // namespace velorin
