#include "maintenance/Sites.h"

#include "store/VerificationTables.h"

#include "base/Dialogues.h"
#include "base/Erreur.h"
#include "store/DMCommun.h"
#include "store/DMVelorin.h"

namespace velorin {

Sites::Sites(DMCommun& commun, DMVelorin& velorin)
    : verifierTables([&commun] { VerificationTables(commun).VerifierTables(); })
    , commun_(commun)
    , velorin_(velorin)
{
}

QList<Site> Sites::ListeSites()
{
    return commun_.info().sites();
}

bool Sites::ChangerSite(const QString& nomSite)
{
    Dialogues& dialogues = commun_.services().dialogues;
    // The folder is checked before anything is closed, so that a refused change leaves
    // the current data open as it was.
    const QString dossier = commun_.info().dossierSite(nomSite).trimmed();
    if (dossier.isEmpty()) {
        dialogues.avertissement(messageSansDossier());
        return false;
    }

    if (!changerDossier(commun_, velorin_, dossier, u"Erreur lors du changement de site"_qs)) return false;
    if (verifierTables) verifierTables();
    return true;
}

bool Sites::changerDossier(DMCommun& commun, DMVelorin& velorin, const QString& dossier, const QString& phraseErreur)
{
    const QString ancien = commun.dossierDonnees();
    velorin.FermerTout();
    try {
        commun.setDossierDonnees(dossier);
    } catch (const std::exception& e) {
        commun.services().dialogues.erreur(phraseErreur + u" : "_qs + texteErreur(e));
        // Back to the folder that was current, so that the program keeps working on it.
        try {
            if (!ancien.isEmpty()) commun.setDossierDonnees(ancien);
        } catch (const std::exception&) {
        }
        velorin.AffecterDossier();
        return false;
    }
    velorin.AffecterDossier();
    return commun.base().estOuverte();
}

} // namespace velorin
