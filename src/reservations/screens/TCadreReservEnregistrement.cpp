// The reservation editor: opening and closing a reservation, its checks before saving, the
// save itself, the payment entry and the invoice.

#include "reservations/screens/TCadreReserv.h"

#include "base/DatesFr.h"
#include "base/Dialogues.h"
#include "base/Erreur.h"
#include "base/Horloge.h"
#include "billing/Facturation.h"
#include "catalogue/CalculsSejour.h"
#include "catalogue/Tarification.h"
#include "reservations/Contacts.h"
#include "reservations/LignesSejour.h"
#include "reservations/Reservations.h"
#include "reservations/screens/CadresLignes.h"
#include "reservations/screens/TCadreHoteReserv.h"
#include "reservations/screens/TCadreMontantsReserv.h"
#include "store/AccesDonnees.h"
#include "store/Dialecte.h"
#include "store/Options.h"
#include "ui/ChampsSaisie.h"
#include "ui/GrillesLignes.h"
#include "ui/MessagesFenetre.h"
#include "ui/ServicesMetier.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>

namespace velorin {

// ---------------------------------------------------------------------------------------------
// Opening and closing

void TCadreReserv::NouvelleReservation(const QDate& dateDeb, const QDate& dateFin, const QList<int>& hebergements)
{
    oublierLignesSaisies();
    afficherReservationVide();
    chargement_ = true;
    for (const int idPrest : hebergements) {
        const QString nom = dm_.acces().ChercherNom(QStringLiteral("Prestation"), idPrest);
        bool present = nom.isEmpty();
        for (const LigneHeb& l : lignes_) present = present || l.idPrest == idPrest;
        if (present) continue;
        LigneHeb ligne;
        ligne.idPrest = idPrest;
        ligne.ligne.Nom = nom;
        lignes_.append(ligne);
    }
    afficherLignesHebergement();
    hote_->edDateDeb()->setValeur(dateDeb);
    hote_->edDateFin()->setValeur(dateFin);
    hote_->edHeureArr()->setHeure(dm_.options().memoire().HeureArr);
    hote_->edHeureDep()->setHeure(dm_.options().memoire().HeureDep);
    chargement_ = false;
    datesModifiees();
    // Prepared, not typed: closing it untouched saves nothing.
    modifiee_ = false;
}

void TCadreReserv::ReservationVide()
{
    oublierLignesSaisies();
    afficherReservationVide();
}

bool TCadreReserv::OuvrirReservation(int identifiant)
{
    oublierLignesSaisies();
    const TReservation r = dm_.reservations().ChargerReservation(identifiant);
    if (r.Identifiant == -1) {
        afficherReservationVide();
        return false;
    }
    AfficherReservation(r);
    return true;
}

int TCadreReserv::cleLignes() const
{
    return reservation_ > 0 ? reservation_ : cleSaisie_;
}

int TCadreReserv::cleLignesPourEcrire()
{
    if (reservation_ > 0) return reservation_;
    // Taken with the first line, so that merely browsing the planning writes nothing.
    if (cleSaisie_ == 0) cleSaisie_ = dm_.lignesSejour().NouvelleCleSaisie();
    return cleSaisie_;
}

void TCadreReserv::oublierLignesSaisies()
{
    try {
        dm_.lignesSejour().SupprimerRepasTemporaires(cleSaisie_ != 0 ? cleSaisie_ : -1);
        cleSaisie_ = 0;
    } catch (const std::exception& e) {
        dialogues_.erreur(u"Erreur lors de la suppression des repas non enregistrés : "_qs + texteErreur(e));
    }
}

bool TCadreReserv::EnregistrerSiModifiee()
{
    if (!modifiee_) return true;
    return ValiderReservation() && EnregistrerSaisie();
}

bool TCadreReserv::Fermer()
{
    if (!EnregistrerSiModifiee()) return false;
    emit fermee();
    return true;
}

void TCadreReserv::Abandonner()
{
    // Lines of a reservation that will not be saved would be attached to the next one.
    if (reservation_ == -1) oublierLignesSaisies();
    modifiee_ = false;
    emit fermee();
}

// ---------------------------------------------------------------------------------------------
// Checking

bool TCadreReserv::ValiderReservation()
{
    RecalculerTotal();
    const int etat = etatChoisi();
    const bool occupe = EtatReservation::occupe(etat);
    hote_->edNom()->setText(hote_->edNom()->text().trimmed());
    hote_->edPrenom()->setText(hote_->edPrenom()->text().trimmed());
    for (SaisieMontant* champ : {montants_->edPrixTotal(), montants_->edAcompte(), montants_->edDejaPaye()})
        if (champ->text().trimmed().isEmpty()) champ->setText(QStringLiteral("0"));
    if (occupe) {
        if (hote_->edNbPers()->text().trimmed().isEmpty()) hote_->edNbPers()->setText(QStringLiteral("0"));
    } else {
        hote_->edNbPers()->setText(QStringLiteral("0"));
    }

    // The reservation's own rules, as the service checks them again when it saves.
    TReservation r;
    r.DateDeb = hote_->edDateDeb()->valeur();
    r.DateFin = hote_->edDateFin()->valeur();
    r.Etat = etat;
    r.Nom = hote_->edNom()->text();
    r.Prenom = hote_->edPrenom()->text();
    for (const LigneHeb& l : lignes_) {
        LigneHebergement h;
        h.IdPrest = l.idPrest;
        r.hebergements.append(h);
    }
    for (const QSqlRecord& repas : repas_->modele()->lignes()) {
        LigneRepasReservation ligne;
        ligne.Jour = dialecte::lireDate(repas.value(QStringLiteral("Jour")));
        r.repas.append(ligne);
    }
    r.montants.Total = montants_->edPrixTotal()->montant().value_or(0);
    r.DejaPaye = montants_->edDejaPaye()->montant().value_or(0);
    r.Acompte = montants_->edAcompte()->montant().value_or(0);
    QStringList raisons = Reservations::Verifier(r);

    // Then what only the screen knows: what was typed and cannot be read, the guest to create.
    // A time typed halfway cannot be read: say so rather than lose it.
    if (!hote_->edHeureArr()->estVide() && !hote_->edHeureArr()->heure().isValid())
        raisons.append(u"- l'heure d'arrivée doit être saisie sous la forme HH:MM"_qs);
    if (!hote_->edHeureDep()->estVide() && !hote_->edHeureDep()->heure().isValid())
        raisons.append(u"- l'heure de départ doit être saisie sous la forme HH:MM"_qs);
    QString nom = r.Nom;
    QString prenom = r.Prenom;
    int hote = -1;
    if (!nom.isEmpty() || !prenom.isEmpty()) {
        hote = dm_.contacts().ContactParNom(nom, prenom);
        if (hote == -1 && occupe) {
            const bool cree = dialogues_.question(u"Cet hôte n'existe pas, voulez-vous le créer ?"_qs) && creerHote
                && creerHote(nom, prenom);
            if (!cree) {
                raisons.append(u"- Vous avez renoncé à créer l'hôte inconnu"_qs);
            } else {
                hote_->edNom()->setText(nom);
                hote_->edPrenom()->setText(prenom);
                hote = dm_.contacts().ContactParNom(nom, prenom);
                if (hote != -1) hote_->edLangue()->setText(dm_.contacts().LangueContact(hote));
            }
        }
    }
    if (occupe) {
        bool entier = false;
        hote_->edNbPers()->text().trimmed().toInt(&entier);
        if (!entier) raisons.append(u"- Le nombre de personnes indiqué n'est pas numérique."_qs);
    }
    if (!montants_->edDejaPaye()->montant()) raisons.append(u"- Le prix déjà payé n'est pas numérique."_qs);
    if (!montants_->edAcompte()->montant()) raisons.append(u"- Le prix des arrhes n'est pas numérique."_qs);

    // The nights are checked last, once nothing else stands in the way: the check may ask
    // for changes of state to be confirmed. Each of its reasons starts with a line break.
    QString nuits;
    if (raisons.isEmpty()) {
        for (const LigneHeb& l : lignes_) {
            dm_.reservations().VerifierDisponibilite(l.idPrest, hote, nuits, r.DateFin, r.DateDeb, etat);
            if (!occupe) continue;
            if (l.ligne.Tarif.isEmpty())
                nuits += u"\n- Vous n'avez pas sélectionné de tarif pour l'hébergement "_qs + l.ligne.Nom;
            if (!l.ligne.AvecPrix)
                nuits += u"\n- Le prix du tarif pour l'hébergement "_qs + l.ligne.Nom + u" est indéfini."_qs;
        }
    }

    if (raisons.isEmpty() && nuits.isEmpty()) return true;
    QString texte = u"La réservation ne peut pas être enregistrée pour les raisons suivantes : "_qs;
    for (const QString& raison : std::as_const(raisons)) texte += u"\n"_qs + raison;
    dialogues_.avertissement(texte + nuits);
    return false;
}

// ---------------------------------------------------------------------------------------------
// Saving

TReservation TCadreReserv::reservationEcran()
{
    TReservation r;
    r.Identifiant = reservation_;
    if (reservation_ <= 0 && cleSaisie_ != 0) r.CleLignes = cleSaisie_;
    hote_->lire(r);
    if (montants_->edDateSaisie()->estVide())
        montants_->edDateSaisie()->setValeur(contexte_.services.horloge.aujourdhui());
    r.DateSaisie = montants_->edDateSaisie()->valeur();
    r.DateRecContrat = montants_->edDateConfirmation()->valeur();
    r.DateEnvContrat = montants_->edDateEdition()->valeur();
    r.IdContact = r.Nom.isEmpty() && r.Prenom.isEmpty() ? -1 : dm_.contacts().ContactParNom(r.Nom, r.Prenom);
    r.AvecAcompte = montants_->cbAvecArrhes()->isChecked();
    r.montants = totaux_;

    Tarification& tarification = dm_.tarification();
    const int nuits = hote_->nombreNuits();
    for (const LigneHeb& l : lignes_) {
        const int idTarif = l.ligne.Tarif.isEmpty() ? -1 : tarification.IdentifiantTarif(l.ligne.Tarif);
        // A locked reservation keeps the night prices it was stored with.
        const TNuitee nuit = r.Etat == EtatReservation::Fermee ? TNuitee{}
            : verrouillee_ || prixDuBon_                       ? calculs::nuitee(idTarif, l.ligne.Prix, nuits)
                                         : tarification.PrixParNuit(idTarif, l.idPrest, r.DateDeb, r.DateFin, r.Etat);
        LigneHebergement h;
        h.IdPrest = l.idPrest;
        h.IdTarif = nuit.IdTarif;
        h.PrixUnit = nuit.PrixUnit;
        h.parts = nuit.parts;
        r.hebergements.append(h);
    }

    r.ValRemise = montants_->edRemise()->montant().value_or(0);
    r.TypeRemise = montants_->typeRemise();
    r.remise = Tarification::RepartirRemise(totaux_, avantRemise_);
    r.montants.Total = montants_->edPrixTotal()->montant().value_or(totaux_.Total);
    r.Acompte = montants_->edAcompte()->montant().value_or(0);
    r.DejaPaye = montants_->edDejaPaye()->montant().value_or(0);
    const QString commission = montants_->commissionChoisie();
    r.IdCom = commission.isEmpty() ? -1 : dm_.acces().ChercherIdentifiant(commission, QStringLiteral("TypeCom"));
    if (montants_->edMontantCom()->text().trimmed().isEmpty()) montants_->edMontantCom()->setMontant(0);
    r.MontantCom = montants_->edMontantCom()->montant().value_or(0);
    r.IdReg = idReg_;
    r.NumModif = numModif_;
    return r;
}

bool TCadreReserv::EnregistrerSaisie()
{
    // A screen told of the save by the main window may call back while it runs.
    if (enregistrement_) return false;
    enregistrement_ = true;
    const auto fin = qScopeGuard([this] { enregistrement_ = false; });

    if (etatChoisi() == EtatReservation::Libre) {
        const int supprimee = reservation_;
        // An entry never saved has nothing stored to delete.
        if (supprimee > 0 && !dm_.reservations().SupprimerReservation(supprimee)) return false;
        // A new entry saved as free leaves nothing behind either.
        if (supprimee <= 0) oublierLignesSaisies();
        afficherReservationVide();
        envoyerMessage(contexte_.fenetrePrincipale, WMActualiserPlanning);
        if (supprimee > 0) emit reservationSupprimee(supprimee);
        return true;
    }

    RecalculerTotal();
    TReservation r = reservationEcran();
    // The changes stay marked until they are stored.
    if (!dm_.reservations().EnregistrerReservation(r)) {
        // Saved on another workstation since it was read: the refusal said so, and the
        // reservation is shown as stored now.
        if (reservation_ > 0) {
            const TReservation stockee = dm_.reservations().ChargerReservation(reservation_);
            if (stockee.Identifiant != -1 && stockee.NumModif != numModif_) {
                AfficherReservation(stockee);
                envoyerMessage(contexte_.fenetrePrincipale, WMActualiserPlanning);
            } else if (stockee.Identifiant == -1 && dm_.reservations().PositionnerReservation(reservation_).isEmpty()) {
                // Deleted on another workstation: the refusal said so; the editor no longer
                // shows it, and can be closed.
                const int supprimee = reservation_;
                afficherReservationVide();
                envoyerMessage(contexte_.fenetrePrincipale, WMActualiserPlanning);
                emit reservationSupprimee(supprimee);
            }
        }
        return false;
    }
    modifiee_ = false;
    cleSaisie_ = 0; // its lines now belong to the reservation
    const TReservation relue = dm_.reservations().ChargerReservation(r.Identifiant);
    if (relue.Identifiant != -1)
        AfficherReservation(relue);
    else
        reservation_ = r.Identifiant;
    envoyerMessage(contexte_.fenetrePrincipale, WMActualiserPlanning);
    emit reservationEnregistree(r.Identifiant);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Payments

void TCadreReserv::SaisirPaiements()
{
    if (!saisirPaiements) return;
    if (montants_->edPrixTotal()->text().trimmed().isEmpty()) {
        dialogues_.information(u"Vous n'avez pas encore saisi le prix de la réservation, vous ne pouvez pas saisir "
                               u"des paiements."_qs);
        return;
    }
    // The ledger names a stored reservation: a new or changed one is saved first.
    if (reservation_ == -1 || modifiee_) {
        if (!ValiderReservation() || !EnregistrerSaisie() || reservation_ == -1) return;
    }
    const auto dejaPaye = montants_->edDejaPaye()->montant();
    const double propose = dejaPaye && *dejaPaye != 0 ? montants_->edResteDu()->montant().value_or(0)
                                                      : montants_->edAcompte()->montant().value_or(0);
    const std::optional<double> paye = saisirPaiements(reservation_, propose);
    if (!paye) return;
    montants_->edDejaPaye()->setMontant(*paye);
    montants_->edResteDu()->setMontant(round2(montants_->edPrixTotal()->montant().value_or(0) - *paye));
    if (*paye > 0) {
        if (etatChoisi() == EtatReservation::Option) hote_->cbEtat()->setCurrentIndex(EtatReservation::Reserve);
        if (montants_->edDateConfirmation()->estVide())
            montants_->edDateConfirmation()->setValeur(contexte_.services.horloge.aujourdhui());
    }
    modifiee_ = true;
    EnregistrerSaisie();
}

// ---------------------------------------------------------------------------------------------
// Invoice

QString TCadreReserv::Facturer()
{
    if (!ValiderReservation()) return {};
    if (!verrouillee_ && !EnregistrerSaisie()) return {};
    // A reservation saved as free is gone.
    if (reservation_ <= 0) return {};
    if (!montants_->edNumFacture()->text().trimmed().isEmpty()
        && !dialogues_.question(u"La facture a déjà été imprimée, voulez-vous continuer ?"_qs))
        return {};
    const TNumeroFacture numero = dm_.facturation().Facturer(reservation_, contexte_.services.horloge.aujourdhui());
    if (numero.NumFac.isEmpty()) return {};
    // Shown as stored now: its number, and the lock of an invoiced reservation.
    OuvrirReservation(reservation_);
    envoyerMessage(contexte_.fenetrePrincipale, WMActualiserPlanning);
    return numero.NumFac;
}

void TCadreReserv::EditerDocument(DocumentReservation quoi)
{
    if (!editerDocument) return;
    const QDate aujourdhui = contexte_.services.horloge.aujourdhui();
    switch (quoi) {
    case DocumentReservation::Facture: {
        if (Facturer().isEmpty()) return;
        break;
    }
    case DocumentReservation::Contrat:
    case DocumentReservation::FicheReservation:
        RecalculerTotal();
        if (!ValiderReservation()) return;
        if (quoi == DocumentReservation::Contrat && montants_->edDateEdition()->estVide() && !verrouillee_)
            montants_->edDateEdition()->saisir(aujourdhui);
        if (!verrouillee_ && !EnregistrerSaisie()) return;
        break;
    case DocumentReservation::MailAccuseReception:
        if (montants_->edDateConfirmation()->estVide() && !verrouillee_) {
            montants_->edDateConfirmation()->saisir(aujourdhui);
            if (!ValiderReservation() || !EnregistrerSaisie()) return;
        }
        break;
    default: break;
    }
    // A reservation saved as free is gone; a new one never saved has nothing to print.
    if (reservation_ <= 0) return;
    const int identifiant = reservation_;
    editerDocument(quoi, identifiant);
    // The dates the document wrote, and the service lines, shown again.
    if (quoi != DocumentReservation::Facture && quoi != DocumentReservation::MailLibre
        && quoi != DocumentReservation::MailRelance && quoi != DocumentReservation::MailRemerciement)
        OuvrirReservation(identifiant);
}

} // namespace velorin
