/*
 * Prints the ledger listing: the recettes service builds the grouped list for the period and
 * order, and it goes to a preview window or straight to the printer.
 */
#include "billing/screens/ImpressionEcritures.h"

#include "billing/EditionEcritures.h"
#include "billing/Recettes.h"
#include "ui/ContexteEcrans.h"
#include "ui/Edition.h"
#include "ui/ServicesMetier.h"

namespace velorin {

bool ImprimerEcritures(
    ContexteEcrans& contexte, int typeEcr, bool apercu, int tri, QDate debut, QDate fin, QWidget* parent)
{
    std::optional<ListeGroupee> liste = ListeEcrituresImprimee(contexte.velorin.recettes(), typeEcr, tri, debut, fin);
    // An empty result means there is nothing to print and the message has already been shown, so
    // the caller is told false.
    if (!liste) return false;
    EditionGroupee edition(std::move(*liste));
    if (apercu)
        edition.apercu(parent);
    else
        edition.imprimer(parent);
    return true;
}

} // namespace velorin
