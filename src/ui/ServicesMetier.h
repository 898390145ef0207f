#pragma once

#include <QDate>

namespace velorin {

class AccesDonnees;
class BonsCadeau;
class Catalogue;
class Commissions;
class Contacts;
class DMCommun;
class Documents;
class Facturation;
class GestionOptions;
class LignesSejour;
class Recettes;
class Reservations;
class Statistiques;
class Tarification;

// The business services of the data folder as screens reach them. The composition root
// (composition/DMVelorin) builds and provides them; a screen includes the headers of the
// services it calls, never the module that builds them all, so that changing one service
// recompiles only its users.
class ServicesMetier {
public:
    virtual ~ServicesMetier() = default;

    virtual DMCommun& commun() = 0;
    // Identifiers and the shared lookups.
    virtual AccesDonnees& acces() = 0;
    // The options record and its in-memory copy.
    virtual GestionOptions& options() = 0;
    // Accommodations, services and meals, and the shared deletion check.
    virtual Catalogue& catalogue() = 0;
    // Tariff types, tariffs, the price of a stay and its deposit.
    virtual Tarification& tarification() = 0;
    // Guests, the guest house's own record, organisations and suppliers.
    virtual Contacts& contacts() = 0;
    // Reservations and their planning days.
    virtual Reservations& reservations() = 0;
    // Extra services and meals of the stays.
    virtual LignesSejour& lignesSejour() = 0;
    // Invoice numbering, invoices and groups of reservations.
    virtual Facturation& facturation() = 0;
    // The payments ledger and the paid amounts.
    virtual Recettes& recettes() = 0;
    // Gift vouchers: their lines, price, conversion into a reservation, list and documents.
    virtual BonsCadeau& bonsCadeau() = 0;
    // The commission types and the list of the commissions to pay.
    virtual Commissions& commissions() = 0;
    // Contracts, reservation sheets, invoices, their texts and the mails to guests.
    virtual Documents& documents() = 0;
    // The monthly statistics and their work table Editions.
    virtual Statistiques& statistiques() = 0;

    // Points every service at the current data folder.
    virtual void AffecterDossier() = 0;
    // Closes everything the module holds open on the data folder.
    virtual void FermerTout() = 0;
    // Fills an empty payment modes table with the default modes.
    virtual void creerModesPaiement() = 0;

    // True while the data of an archive is shown instead of the current period; the
    // archive's first and last day (the planning opens on the first one).
    virtual bool archivesAffichees() const = 0;
    virtual QDate debutArchive() const = 0;
    virtual QDate finArchive() const = 0;
    // Set by the opening and the leaving of an archive.
    virtual void setArchivesAffichees(bool affichees, const QDate& debut = {}, const QDate& fin = {}) = 0;
};

} // namespace velorin
