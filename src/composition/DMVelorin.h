#pragma once

#include "billing/BonsCadeau.h"
#include "billing/Commissions.h"
#include "billing/Documents.h"
#include "billing/Facturation.h"
#include "billing/Recettes.h"
#include "catalogue/Catalogue.h"
#include "catalogue/Tarification.h"
#include "reservations/Contacts.h"
#include "reservations/LignesSejour.h"
#include "reservations/Reservations.h"
#include "statistics/Statistiques.h"
#include "store/AccesDonnees.h"
#include "store/DMCommun.h"
#include "store/Options.h"
#include "ui/ServicesMetier.h"

#include <QDate>

#include <QString>

namespace velorin {

// The business data module, composition root of the services: it builds the service of every
// subsystem over the database of the current data folder and hands each the others it uses.
class DMVelorin : public ServicesMetier {
public:
    explicit DMVelorin(DMCommun& commun);

    // The creation steps run at start-up: point the services at the data folder, the
    // default payment modes, the document folders. Errors are shown and ask for the
    // program to end.
    void creer();

    DMCommun& commun() override { return commun_; }
    // Identifiers and the shared lookups.
    AccesDonnees& acces() override { return acces_; }
    // The options record and its in-memory copy.
    GestionOptions& options() override { return options_; }
    // Accommodations, services and meals, and the shared deletion check.
    Catalogue& catalogue() override { return catalogue_; }
    // Tariff types, tariffs, the price of a stay and its deposit.
    Tarification& tarification() override { return tarification_; }
    // Guests, the guest house's own record, organisations and suppliers.
    Contacts& contacts() override { return contacts_; }
    // Reservations and their planning days.
    Reservations& reservations() override { return reservations_; }
    // Extra services and meals of the stays.
    LignesSejour& lignesSejour() override { return lignesSejour_; }
    // Invoice numbering, invoices and groups of reservations.
    Facturation& facturation() override { return facturation_; }
    // The payments ledger and the paid amounts.
    Recettes& recettes() override { return recettes_; }
    // Gift vouchers: their lines, price, conversion into a reservation, list and documents.
    BonsCadeau& bonsCadeau() override { return bonsCadeau_; }
    // The commission types and the list of the commissions to pay.
    Commissions& commissions() override { return commissions_; }
    // Contracts, reservation sheets, invoices, their texts and the mails to guests.
    Documents& documents() override { return documents_; }
    // The monthly statistics and their work table Editions.
    Statistiques& statistiques() override { return statistiques_; }

    // Points every service at the current data folder.
    void AffecterDossier() override;
    // Closes everything the module holds open on the data folder.
    void FermerTout() override;
    // Fills an empty payment modes table with the seven default modes; two workstations doing
    // it at once still make seven.
    void creerModesPaiement() override;

    // The archive shown instead of the current period, if any (DMCommun).
    bool archivesAffichees() const override { return commun_.archivesAffichees(); }
    QDate debutArchive() const override { return commun_.debutArchive(); }
    QDate finArchive() const override { return commun_.finArchive(); }
    void setArchivesAffichees(bool affichees, const QDate& debut = {}, const QDate& fin = {}) override
    {
        commun_.setArchivesAffichees(affichees, debut, fin);
    }

private:
    DMCommun& commun_;
    AccesDonnees acces_;
    GestionOptions options_;
    Catalogue catalogue_;
    Tarification tarification_;
    Contacts contacts_;
    Reservations reservations_;
    LignesSejour lignesSejour_;
    Facturation facturation_;
    Recettes recettes_;
    Commissions commissions_;
    Documents documents_;
    BonsCadeau bonsCadeau_;
    Statistiques statistiques_;
};

} // namespace velorin
