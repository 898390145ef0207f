/*
 * Fills the menu registry the main window builds its menus from. Each `enfant` line binds an
 * `EntreeMenu` to a screen class and to the arguments its constructor takes after the context,
 * opened as a child screen, while each `modal` line opens a dialog run with `exec()`. Three static
 * hooks are also installed so that the planning, the meal plan and a contact's stay history reach
 * the print selection and the reservation form through a function they are given. The registry is
 * filled once, when the main window is created.
 */
#include "app/screens/RegistreEcrans.h"

#include "billing/Recettes.h"
#include "billing/screens/TFrmEditionCom.h"
#include "billing/screens/TFrmListeCom.h"
#include "billing/screens/TFrmListeDepRec.h"
#include "billing/screens/TFrmListeFact.h"
#include "billing/screens/TFrmListeModeP.h"
#include "billing/screens/TFrmTaxeSejour.h"
#include "billing/screens/TListeBonsC.h"
#include "catalogue/screens/TFrmPrest.h"
#include "catalogue/screens/TFrmTypesTarifs.h"
#include "mailassist/screens/TFrmEnvoiMail.h"
#include "maintenance/screens/TFrmArchivage.h"
#include "maintenance/screens/TFrmChargeSauve.h"
#include "maintenance/screens/TFrmMajProg.h"
#include "maintenance/screens/TFrmReindexer.h"
#include "maintenance/screens/TFrmServeurDonnees.h"
#include "planning/screens/TFrmCalendriers.h"
#include "planning/screens/TFrmExportPlanning.h"
#include "planning/screens/TFrmPlanRep.h"
#include "planning/screens/TFrmPlanning.h"
#include "reservations/Contacts.h"
#include "reservations/screens/TFrmClient.h"
#include "reservations/screens/TFrmClients.h"
#include "reservations/screens/TFrmReserv.h"
#include "reservations/screens/TListeReservations.h"
#include "settings/screens/TFrmJourFerie.h"
#include "settings/screens/TFrmOptions.h"
#include "settings/screens/TFrmParamCouleurs.h"
#include "settings/screens/TFrmParamMessagerie.h"
#include "settings/screens/TFrmSociete.h"
#include "settings/screens/TFrmTraduction.h"
#include "statistics/screens/TFrmEditPlanning.h"
#include "statistics/screens/TFrmEtiquettes.h"

namespace velorin {

// One line per menu entry that opens something (RegistreEcrans.h); the others stay disabled.
void enregistrerEcransMenu(RegistreEcrans& registre)
{
    // "&Paramétrages"
    registre.enfant<TFrmSociete>(EntreeMenu::Hebergeur);
    // The order of these lines does not set the menu order: each call writes its entry's own slot,
    // and the main window lays out its menus itself.
    registre.enfant<TFrmJourFerie>(EntreeMenu::JoursFeries);
    registre.enfant<TFrmTraduction>(EntreeMenu::Traductions);
    registre.enfant<TFrmTypesTarifs>(EntreeMenu::TypesTarifs);
    // Three entries share one screen class, and the int picks the kind of catalogue it edits.
    // Because the class is the same, the main window keeps only one of the three open at a time
    // and names the kind already open when another is asked for.
    registre.enfant<TFrmPrest>(EntreeMenu::Hebergements, static_cast<int>(TFrmPrest::Hebergements));
    registre.enfant<TFrmPrest>(EntreeMenu::Prestations, static_cast<int>(TFrmPrest::Prestations));
    registre.enfant<TFrmPrest>(EntreeMenu::Repas, static_cast<int>(TFrmPrest::Repas));
    registre.enfant<TFrmListeCom>(EntreeMenu::CalculCommissions);
    registre.enfant<TFrmParamCouleurs>(EntreeMenu::ParamCouleurs);
    registre.enfant<TFrmParamMessagerie>(EntreeMenu::Messagerie);
    registre.enfant<TFrmOptions>(EntreeMenu::Options);
    registre.enfant<TFrmListeModeP>(EntreeMenu::ModesPaiement);

    // "&Séjours"
    registre.enfant<TFrmPlanning>(EntreeMenu::Planning);
    registre.enfant<TFrmExportPlanning>(EntreeMenu::PlanningInternet);
    registre.enfant<TFrmCalendriers>(EntreeMenu::CalendriersPlateformes);
    registre.enfant<TListeReservations>(EntreeMenu::Reservations);
    registre.enfant<TFrmPlanRep>(EntreeMenu::PlanningMenus);
    registre.enfant<TListeBonsC>(EntreeMenu::BonsCadeaux);

    // "&Flux financiers"
    registre.enfant<TFrmListeDepRec>(EntreeMenu::Recettes, TypeEcriture::Recette);
    registre.enfant<TFrmListeDepRec>(EntreeMenu::Depenses, TypeEcriture::Depense);
    registre.enfant<TFrmListeFact>(EntreeMenu::Factures);
    registre.enfant<TFrmTaxeSejour>(EntreeMenu::TaxeSejour);

    // "&Contacts"
    registre.enfant<TFrmClients>(EntreeMenu::Hotes, TypeContact::Hote);
    registre.enfant<TFrmClients>(EntreeMenu::Organismes, TypeContact::OrganismeExterieur);
    registre.enfant<TFrmClients>(EntreeMenu::Fournisseurs, TypeContact::Fournisseur);
    registre.enfant<TFrmEtiquettes>(EntreeMenu::Etiquettes);
    registre.enfant<TFrmEnvoiMail>(EntreeMenu::EnvoiMail);

    // "&Editions"
    registre.modal<TFrmEditionCom>(EntreeMenu::ListeCommissions);
    // The int selects which report `TFrmEditPlanning` prepares. All seven Editions entries below
    // are one class, so the main window also searches top-level windows for an open one before
    // creating another.
    registre.modal<TFrmEditPlanning>(EntreeMenu::BilanActivite, static_cast<int>(TFrmEditPlanning::BilanActivite));
    registre.modal<TFrmEditPlanning>(EntreeMenu::HotesParPays, static_cast<int>(TFrmEditPlanning::RepartitionPays));
    registre.modal<TFrmEditPlanning>(EntreeMenu::DureeSejour, static_cast<int>(TFrmEditPlanning::DureesSejour));
    registre.modal<TFrmEditPlanning>(
        EntreeMenu::RepartitionOrigine, static_cast<int>(TFrmEditPlanning::RepartitionOrigine));
    registre.modal<TFrmEditPlanning>(
        EntreeMenu::ComparaisonAnnees, static_cast<int>(TFrmEditPlanning::ComparaisonAnnees));
    registre.modal<TFrmEditPlanning>(EntreeMenu::RegistreLogeur, static_cast<int>(TFrmEditPlanning::Registre));
    registre.modal<TFrmEditPlanning>(EntreeMenu::EditionPlanning, static_cast<int>(TFrmEditPlanning::EditionPlanning));

    // "&Utilitaires"
    registre.enfant<TFrmChargeSauve>(EntreeMenu::Sauvegarde, static_cast<int>(TFrmChargeSauve::Sauvegarde));
    registre.enfant<TFrmChargeSauve>(EntreeMenu::ChargementSauvegarde, static_cast<int>(TFrmChargeSauve::Chargement));

    // "&Utilitaires": reindexing, program update, archives, the data server.
    registre.modal<TFrmReindexer>(EntreeMenu::Reindexation);
    registre.enfant<TFrmMajProg>(EntreeMenu::MiseAJour);
    registre.enfant<TFrmArchivage>(EntreeMenu::Archivage);
    registre.modal<TFrmServeurDonnees>(EntreeMenu::ServeurDonnees);

    // The planning's print button opens the print selection on the days selected.
    TFrmPlanning::setOuvertureImpression(
        [](ContexteEcrans& contexte, const QDate& debut, const QDate& fin, QWidget* parent) {
            TFrmEditPlanning selection(contexte, TFrmEditPlanning::EditionPlanning, parent);
            selection.setPeriode(debut, fin);
            selection.exec();
        });

    // The meal plan prints its period through the print selection.
    TFrmPlanRep::setOuvertureImpression(
        [](ContexteEcrans& contexte, const QDate& debut, const QDate& fin, QWidget* parent) {
            TFrmEditPlanning selection(contexte, TFrmEditPlanning::PlanningRepas, parent);
            selection.setPeriode(debut, fin);
            selection.exec();
        });

    // A contact's stay history opens the reservation in its own window.
    TFrmClient::setOuvertureReservation([](ContexteEcrans& contexte, int idReservation, QWidget*) {
        (new TFrmReserv(contexte, idReservation))->afficherEnfant();
    });
}

} // namespace velorin
