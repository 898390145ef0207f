/*
 * Prints the host's register: it is computed from the options and the price text over the two
 * dates, then laid out on the register layout and previewed or printed. The progress step comes
 * between computing and laying out.
 */
#include "statistics/screens/ImpressionsRegistre.h"

#include "base/Progression.h"
#include "statistics/RegistreLogeur.h"
#include "store/DMCommun.h"
#include "store/Options.h"
#include "ui/ContexteEcrans.h"
#include "ui/Edition.h"
#include "ui/ServicesMetier.h"

namespace velorin {

void ImprimerRegistreLogeur(ContexteEcrans& contexte, const QString& prixTexte, bool apercu, const QDate& dernier,
    const QDate& premier, QWidget* parent, Imprimante* imprimante, Progression* progression)
{
    // The computation comes first, so progress position 1 marks it as done before the layout
    // starts.
    const TRegistreLogeur registre = RegistreLogeur(contexte.velorin.commun(), contexte.velorin.options())
                                         .CalculerRegistreLogeur(prixTexte, dernier, premier);
    if (progression) {
        progression->setPosition(1);
        progression->setLibelle(u"Mise en page du registre..."_qs);
    }
    // The subtitle computed with the register reaches the layout through the label
    // "SousTitreRegistre".
    EditionEtat edition(etatRegistreLogeur(), donneesRegistreLogeur(registre), u"Registre du logeur"_qs);
    edition.definirTexte(QStringLiteral("SousTitreRegistre"), registre.SousTitre);
    edition.definirServices(contexte.services);
    // Without a printer given, the edition keeps its own.
    if (imprimante) edition.definirImprimante(imprimante);
    if (apercu)
        edition.apercu(parent);
    else
        edition.imprimer(parent);
}

} // namespace velorin
