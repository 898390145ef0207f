#include "statistics/screens/ImpressionsRegistre.h"

#include "statistics/RegistreLogeur.h"
#include "ui/ContexteEcrans.h"
#include "ui/Edition.h"

namespace velorin {

void ImprimerRegistreLogeur(ContexteEcrans& contexte, const QString& prixTexte, bool apercu, const QDate& dernier,
    const QDate& premier, QWidget* parent, Imprimante* imprimante)
{
    const TRegistreLogeur registre =
        RegistreLogeur(contexte.velorin).CalculerRegistreLogeur(prixTexte, dernier, premier);
    EditionEtat edition(etatRegistreLogeur(), donneesRegistreLogeur(registre), u"Registre du logeur"_qs);
    edition.definirTexte(QStringLiteral("SousTitreRegistre"), registre.SousTitre);
    edition.definirServices(contexte.services);
    if (imprimante) edition.definirImprimante(imprimante);
    if (apercu)
        edition.apercu(parent);
    else
        edition.imprimer(parent);
}

} // namespace velorin
