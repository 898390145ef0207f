/*
 * Connects each callback of the reservation editor to the screen that answers it. Every
 * std::function member of TCadreReserv gets a lambda that opens the matching dialog, with the
 * editor as parent and the screen context. Host search, creation and editing go through
 * ChoixContact and TFrmClient. Items, meals and VAT detail go through the catalogue screens.
 * Payments, tourist tax and printed or mailed documents go through their own dialogs and
 * Documents.
 */
#include "reservations/screens/BranchementEcrans.h"

#include "billing/Documents.h"
#include "catalogue/Catalogue.h"
#include "catalogue/screens/TFicheDetTVA.h"
#include "catalogue/screens/TFrmPrest.h"
#include "reservations/Contacts.h"
#include "reservations/LignesSejour.h"
#include "reservations/screens/ChoixContact.h"
#include "reservations/screens/SortieDocumentsEcran.h"
#include "reservations/screens/TCadreReserv.h"
#include "reservations/screens/TFrmClient.h"
#include "reservations/screens/TFrmSaisieRecettes.h"
#include "reservations/screens/TFrmTaxeReservation.h"
#include "store/AccesDonnees.h"
#include "ui/ContexteEcrans.h"
#include "ui/ServicesMetier.h"

namespace velorin {

void brancherEcransReservation(TCadreReserv& cadre, ContexteEcrans& contexte)
{
    // The lambdas capture these pointers, so the frame and the context must outlive every callback
    // stored below.
    TCadreReserv* editeur = &cadre;
    ContexteEcrans* ctx = &contexte;

    cadre.choisirHote = [editeur, ctx](const QString& nom, const QString& prenom) {
        const std::optional<THoteChoisi> hote = ChoixContact(*ctx, editeur).RechercherHote(nom, prenom);
        // -1 tells the frame that no host came back, either because the search was cancelled or
        // because the contact could not be read.
        return hote ? hote->Identifiant : -1;
    };
    cadre.modifierHote = [editeur, ctx](int idContact) {
        return TFrmClient::AfficherContact(*ctx, TypeContact::Hote, idContact, editeur);
    };
    cadre.creerHote = [editeur, ctx](QString& nom, QString& prenom) {
        const std::optional<THoteChoisi> hote = ChoixContact(*ctx, editeur).CreerHote(nom, prenom);
        // On failure the typed names are left untouched; on success they are replaced by the names
        // the new host was saved with.
        if (!hote) return false;
        nom = hote->Nom;
        prenom = hote->Prenom;
        return true;
    };
    cadre.choisirArticle = [editeur, ctx](int typePrest) {
        if (typePrest == TypePrestation::Hebergement) {
            // The accommodation list answers with the name, which is unique.
            const QString nom = TFrmPrest::ChoisirHebergement(*ctx, editeur);
            // An empty name means the list was cancelled, and it gives -1 without a lookup.
            return nom.isEmpty() ? -1 : ctx->velorin.acces().ChercherIdentifiant(nom, Catalogue::table());
        }
        // Every other kind is answered by the services list, which returns the identifier
        // directly.
        return TFrmPrest::ChoisirPrestation(*ctx, editeur);
    };
    cadre.choisirRepas = [editeur, ctx]() -> std::optional<ChoixRepas> {
        const TFrmPrest::ChoixRepas choix = TFrmPrest::ChoisirRepas(*ctx, editeur);
        // A negative identifier from the meal list means it was cancelled.
        if (choix.Identifiant < 0) return std::nullopt;
        return ChoixRepas{choix.Identifiant, choix.TousLesJours};
    };
    cadre.detailPrixLigne
        = [editeur, ctx](QSqlRecord& ligne) { return TFicheDetTVA::EditerLigne(*ctx, ligne, editeur); };
    cadre.detailMontants
        = [editeur, ctx](const TMontantsTVA& montants) { TFicheDetTVA::AfficherMontants(*ctx, montants, editeur); };
    cadre.saisirPaiements = [editeur, ctx](int idReservation, double montantPropose) -> std::optional<double> {
        return TFrmSaisieRecettes::SaisirEncaissements(*ctx, idReservation, montantPropose, editeur);
    };
    cadre.taxeSejour = [editeur, ctx](int idReservation, bool modifier) {
        // The dialog opens only when asked to modify; either way the text returned is read after
        // it, so changes made in it show at once.
        if (modifier) {
            TFrmTaxeReservation dialogue(*ctx, idReservation, editeur);
            dialogue.exec();
        }
        return TFrmTaxeReservation::texteReservation(*ctx, idReservation);
    };
    cadre.editerDocument = [editeur, ctx](TCadreReserv::DocumentReservation quoi, int idReservation) {
        using D = TCadreReserv::DocumentReservation;
        // While `sortie` lives, previews and printing below go to this screen; its destructor puts
        // back the previous output.
        SortieDocumentsActive sortie(*ctx, editeur);
        Documents& documents = ctx->velorin.documents();
        switch (quoi) {
        case D::Contrat: documents.ImprimerContrat(idReservation, editeur->apercu()); break;
        case D::Facture: {
            const int idFact = documents.IdFactureReservation(idReservation);
            // When the reservation has no invoice yet (identifier 0 or less), nothing is printed.
            if (idFact > 0) documents.ImprimerFacture(idFact, editeur->apercu());
            break;
        }
        case D::FicheReservation: documents.ImprimerFicheReservation(idReservation, editeur->apercu()); break;
        case D::MailLibre:
        case D::MailRelance:
        case D::MailAccuseReception:
        case D::MailRemerciement: {
            // This relies on the four mail entries being consecutive in DocumentReservation and in
            // the same order as Documents::Mail from 0: MailLibre gives 0, MailRelance gives 1,
            // and so on.
            const auto mail = static_cast<Documents::Mail>(static_cast<int>(quoi) - static_cast<int>(D::MailLibre));
            documents.EnvoyerMail(idReservation, mail, editeur->langueDocuments(), editeur->copieA());
            break;
        }
        }
    };
}

} // namespace velorin
