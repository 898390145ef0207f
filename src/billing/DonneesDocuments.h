#pragma once

#include "billing/Documents.h"
#include "editions/Etat.h"

#include <optional>

namespace velorin {

class BaseDonnees;

class Dialogues;
class TaxeSejour;

// The rows the documents print: a stay's contract and reservation sheet (through the work table
// TmpContrat), an invoice and a gift voucher, with the tourist tax of the stays they cover.
class DonneesDocuments {
public:
    explicit DonneesDocuments(const ServicesDocuments& dm);

    // Fills TmpContrat with the lines of the reservation (or of its group) and refreshes the
    // group record. Part of the caller's transaction when there is one. Throws Erreur.
    void PreparerContrat(int IdReserv);
    // The rows a contract (fiche false) or a reservation sheet (fiche true) prints: TmpContrat
    // filled and read in one transaction, so that two workstations printing at once each read
    // their own lines. Nothing after a failure (shown).
    std::optional<DonneesEtat> DonneesContrat(int IdReserv, bool fiche);
    // The rows of an invoice; nothing after a failure (shown).
    std::optional<DonneesEtat> DonneesFacture(int IdFact);
    // The print data of voucher idBon: one row per accommodation (TypePrest 1), per meal and unit
    // price (2) and per service (3), each with the voucher's and both contacts' columns. Nothing
    // after a failure (shown).
    std::optional<DonneesEtat> DonneesBonC(int idBon);

private:
    BaseDonnees& base();
    Dialogues& dialogues();
    TaxeSejour taxe();

    ServicesDocuments dm_;
};

} // namespace velorin
