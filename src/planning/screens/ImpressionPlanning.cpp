/*
 * Prints the planning and the meal plan. For the planning, the edition of the period is prepared,
 * its PDF written to the data folder, the mail recipients set from Mails, and the preview or print
 * wrapped between the mail program's before and after steps, after which the mail assistant is
 * started with the PDF. The meal plan reads the saved grid columns, prepares its edition and
 * previews or prints it. Both catch exceptions, show the message and return false.
 */
#include "planning/screens/ImpressionPlanning.h"

#include "base/Dialogues.h"
#include "base/Erreur.h"
#include "base/Progression.h"
#include "base/Reglages.h"
#include "editions/Rendu.h"
#include "mailassist/GestionMessagerie.h"
#include "planning/EditionPlanning.h"
#include "planning/PlanningRepas.h"
#include "store/AccesDonnees.h"
#include "store/DMCommun.h"
#include "store/Options.h"
#include "ui/ContexteEcrans.h"
#include "ui/Edition.h"
#include "ui/ServicesMetier.h"

namespace velorin {

bool ImprimerPlanning(ContexteEcrans& contexte, const TOptionsPlanning& options, QWidget* parent,
    Imprimante* imprimante, Progression* progression)
{
    std::optional<TEditionPlanning> edition = PreparerEditionPlanning(
        contexte.velorin.commun(), contexte.velorin.acces(), contexte.velorin.options(), options);
    // No message is shown here; a failed preparation is reported by PreparerEditionPlanning's own
    // path.
    if (!edition) return false;
    if (progression) {
        progression->setPosition(1);
        progression->setLibelle(u"Mise en page du planning..."_qs);
    }
    Dialogues& dialogues = contexte.services.dialogues;
    try {
        // Ordering the dates gives the same PDF name whichever order the options hold them in.
        const QDate debut = std::min(options.DateDeb, options.DateFin);
        const QDate fin = std::max(options.DateDeb, options.DateFin);
        const QString fichier = editionPlanning::fichierPdf(contexte.commun.dossierDonnees(), debut, fin);
        EditionEtat document(edition->etat, edition->donnees, u"Planning des réservations"_qs, edition->gestionnaires);
        document.definirServices(contexte.services);
        if (imprimante) document.definirImprimante(imprimante);
        // The attachment exists before the mail client or the assistant is given its name.
        QString erreur;
        if (!document.rendu().ecrirePdf(fichier, u"Planning des réservations"_qs, &erreur)) throw Erreur(erreur);
        if (!options.Mails.isEmpty()) {
            // Each organisation is a recipient of its own for the mail client.
            QStringList adresses = options.Mails.split(QLatin1Char(';'), Qt::SkipEmptyParts);
            for (QString& a : adresses) a = a.trimmed();
            document.definirMail({editionPlanning::objet(edition->sousTitre), editionPlanning::corps(),
                adresses.join(QLatin1Char(',')), QString(), fichier, false, {}});
        }
        GestionMessagerie messagerie(contexte.commun.info(), contexte.commun.dossierDonnees(),
            contexte.services.plateforme, contexte.services.horloge);
        messagerie.avant();
        if (options.Apercu)
            document.apercu(parent);
        else
            document.imprimer(parent);
        messagerie.apres();
        // The assistant receives Mails unchanged, even when it is empty.
        messagerie.lancerAssistant(options.Mails, u"Planning des réservations"_qs, fichier, {editionPlanning::corps()});
    } catch (const std::exception& e) {
        dialogues.erreur(u"Erreur pendant l'impression du planning : "_qs + texteErreur(e));
        return false;
    }
    return true;
}

bool ImprimerPlanningRepas(
    ContexteEcrans& contexte, bool apercu, QDate debut, QDate fin, QWidget* parent, Imprimante* imprimante)
{
    if (debut > fin) std::swap(debut, fin);
    try {
        // Without a saved layout the edition gets an empty column list.
        const QList<TColonneGrille> colonnes = contexte.commun.disposition()
                                                   .LireColonnes(u"TFrmPlanRep"_qs, u"GrillePlanning"_qs)
                                                   .value_or(QList<TColonneGrille>());
        PlanningRepas::Edition edition
            = PlanningRepas(contexte.velorin.commun()).PreparerPlanningRepas(debut, fin, colonnes);
        EditionEtat document(std::move(edition.etat), std::move(edition.donnees), u"Planning des repas"_qs);
        document.definirServices(contexte.services);
        if (imprimante) document.definirImprimante(imprimante);
        if (apercu)
            document.apercu(parent);
        else
            document.imprimer(parent);
    } catch (const std::exception& e) {
        contexte.services.dialogues.erreur(u"Erreur lors de l'édition du planning des repas : "_qs + texteErreur(e));
        return false;
    }
    return true;
}

} // namespace velorin
