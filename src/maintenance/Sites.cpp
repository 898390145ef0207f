#include "maintenance/Sites.h"

#include "store/VerificationTables.h"

#include "base/Dialogues.h"
#include "base/Erreur.h"
#include "store/DMCommun.h"

namespace velorin {

Sites::Sites(DMCommun& commun)
    : verifierTables([&commun] { VerificationTables(commun).VerifierTables(); })
    , commun_(commun)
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

    if (!changerDossier(commun_, dossier, u"Erreur lors du changement de site"_qs)) return false;
    if (verifierTables) verifierTables();
    return true;
}

bool Sites::changerDossier(DMCommun& commun, const QString& dossier, const QString& phraseErreur)
{
    const QString ancien = commun.dossierDonnees();
    commun.base().fermer();
    try {
        commun.setDossierDonnees(dossier);
    } catch (const std::exception& e) {
        commun.services().dialogues.erreur(phraseErreur + u" : "_qs + texteErreur(e));
        // Back to the folder that was current, so that the program keeps working on it.
        try {
            if (!ancien.isEmpty()) commun.setDossierDonnees(ancien);
        } catch (const std::exception&) {
        }
        commun.AffecterDossier();
        return false;
    }
    commun.AffecterDossier();
    return commun.base().estOuverte();
}

} // namespace velorin
