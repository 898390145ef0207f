// The reservation editor: what typing, choosing and the buttons do, and the recomputation of
// the price.

#include "reservations/screens/TCadreReserv.h"

#include "base/Dialogues.h"
#include "base/Erreur.h"
#include "base/Horloge.h"
#include "catalogue/Tarification.h"
#include "reservations/Contacts.h"
#include "reservations/LignesSejour.h"
#include "reservations/screens/CadresLignes.h"
#include "reservations/screens/TCadreHoteReserv.h"
#include "reservations/screens/TCadreMontantsReserv.h"
#include "store/AccesDonnees.h"
#include "store/Dialecte.h"
#include "store/Options.h"
#include "ui/ChampsSaisie.h"
#include "ui/GrillesLignes.h"
#include "ui/ServicesMetier.h"

#include <QCheckBox>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

#include <set>

namespace velorin {

// Every sub-frame signal is routed here. Edits to the guest frame, the meal and service grids and
// the amounts frame mark the reservation modified. The actions that change prices also end in
// RecalculerTotal, so the amounts shown follow each change.
void TCadreReserv::connecter()
{
    connect(hote_, &TCadreHoteReserv::modifiee, this, &TCadreReserv::marquerModifiee);
    connect(hote_, &TCadreHoteReserv::nomsTapes, this, &TCadreReserv::nomsTapes);
    connect(hote_, &TCadreHoteReserv::rechercheHote, this, &TCadreReserv::rechercherHote);
    connect(hote_, &TCadreHoteReserv::taxeDemandee, this, &TCadreReserv::TaxeSejour);
    connect(hote_, &TCadreHoteReserv::dateDebModifiee, this, &TCadreReserv::dateDebModifiee);
    connect(hote_, &TCadreHoteReserv::dateFinModifiee, this, &TCadreReserv::dateFinModifiee);

    connect(hebergements_->boutonAjouter(), &QPushButton::clicked, this, &TCadreReserv::ajouterHebergement);
    connect(hebergements_->boutonSupprimer(), &QPushButton::clicked, this, &TCadreReserv::supprimerHebergement);
    connect(
        hebergements_->liste(), &QTableWidget::itemSelectionChanged, this, &TCadreReserv::selectionHebergementsChangee);
    connect(hebergements_->tarif(), &QComboBox::activated, this, &TCadreReserv::changerTarif);

    connect(repas_->boutonAjouter(), &QPushButton::clicked, this, &TCadreReserv::ajouterRepas);
    connect(repas_->boutonSupprimer(), &QPushButton::clicked, this, &TCadreReserv::supprimerRepas);
    connect(repas_->boutonDetail(), &QToolButton::clicked, this, &TCadreReserv::detailRepas);
    connect(prestations_->boutonAjouter(), &QPushButton::clicked, this, &TCadreReserv::ajouterPrestation);
    connect(prestations_->boutonSupprimer(), &QPushButton::clicked, this, &TCadreReserv::supprimerPrestation);
    connect(prestations_->boutonDetail(), &QToolButton::clicked, this, &TCadreReserv::detailPrestation);
    for (const CadreLignes* lignes : {repas_, prestations_})
        connect(lignes->modele(), &ModeleLignesSejour::ligneModifiee, this, [this] {
            marquerModifiee();
            RecalculerTotal();
        });

    connect(montants_, &TCadreMontantsReserv::modifiee, this, &TCadreReserv::marquerModifiee);
    connect(montants_, &TCadreMontantsReserv::prixAChanger, this, &TCadreReserv::RecalculerTotal);
    connect(montants_, &TCadreMontantsReserv::detailTTC, this, &TCadreReserv::detailTotal);
    connect(montants_, &TCadreMontantsReserv::paiements, this, &TCadreReserv::SaisirPaiements);
    connect(montants_, &TCadreMontantsReserv::document, this,
        [this](int rang) { EditerDocument(static_cast<DocumentReservation>(rang)); });
}

void TCadreReserv::marquerModifiee()
{
    // Ignored while chargement_ is set, so filling the fields from a stored reservation does not
    // count as a user change.
    if (!chargement_) modifiee_ = true;
}

// ---------------------------------------------------------------------------------------------
// Guest

int TCadreReserv::etatParDefaut() const
{
    // Only a stored ModeReserv of Reserve gives Reserve; every other value falls back to Option.
    return dm_.options().memoire().ModeReserv == EtatReservation::Reserve ? EtatReservation::Reserve
                                                                          : EtatReservation::Option;
}

int TCadreReserv::etatChoisi() const
{
    return hote_->etatChoisi();
}

void TCadreReserv::nomsTapes()
{
    if (chargement_) return;
    marquerModifiee();
    // Clearing both names frees the slot (Libre). Typing a name into a slot that is not yet
    // occupied, such as Libre, moves it to the default state of Reserve or Option.
    if (hote_->edNom()->text().isEmpty() && hote_->edPrenom()->text().isEmpty())
        hote_->cbEtat()->setCurrentIndex(EtatReservation::Libre);
    else if (!EtatReservation::occupe(etatChoisi()))
        // A firm booking whose name is being corrected keeps its state.
        hote_->cbEtat()->setCurrentIndex(etatParDefaut());
}

void TCadreReserv::afficherHote(int idContact)
{
    QString nom = hote_->edNom()->text();
    QString prenom = hote_->edPrenom()->text();
    // When NomPrenomContact returns true, nom and prenom are compared with the fields before being
    // written. The reservation is flagged only if the displayed name actually differs.
    if (dm_.contacts().NomPrenomContact(idContact, nom, prenom)) {
        if (nom != hote_->edNom()->text() || prenom != hote_->edPrenom()->text()) marquerModifiee();
        hote_->edNom()->setText(nom);
        hote_->edPrenom()->setText(prenom);
    }
    // The language is refreshed even when the name lookup returned false.
    hote_->edLangue()->setText(dm_.contacts().LangueContact(idContact));
}

void TCadreReserv::rechercherHote()
{
    // Trimming means a name of only spaces counts as empty and opens the guest picker with no
    // criteria.
    const QString nom = hote_->edNom()->text().trimmed();
    const QString prenom = hote_->edPrenom()->text().trimmed();
    const auto choisi = [this](int idContact) {
        // A negative id means the picker was cancelled or no picker callback is set; nothing is
        // changed then.
        if (idContact < 0) return;
        afficherHote(idContact);
        marquerModifiee();
        // As in nomsTapes, a chosen guest promotes a non-occupied state to the default but leaves
        // an occupied state alone.
        if (!EtatReservation::occupe(etatChoisi())) hote_->cbEtat()->setCurrentIndex(etatParDefaut());
    };
    if (nom.isEmpty() && prenom.isEmpty()) {
        choisi(choisirHote ? choisirHote(QString(), QString()) : -1);
        return;
    }
    // An exact match skips the picker. The guest is offered for editing through modifierHote, then
    // redisplayed, and the state is left as it is.
    const int existant = dm_.contacts().ContactParNom(nom, prenom);
    if (existant != -1) {
        if (modifierHote) modifierHote(existant);
        afficherHote(existant);
        return;
    }
    // No guest of that name: the guest screens offer those near it, or to create one.
    choisi(choisirHote ? choisirHote(nom, prenom) : -1);
}

// ---------------------------------------------------------------------------------------------
// Dates

void TCadreReserv::dateDebModifiee()
{
    if (chargement_) return;
    marquerModifiee();
    datesModifiees();
}

void TCadreReserv::dateFinModifiee()
{
    if (chargement_) return;
    marquerModifiee();
    const QDate deb = hote_->edDateDeb()->valeur();
    const QDate fin = hote_->edDateFin()->valeur();
    // Only the end date is checked here. An inverted range after a start-date change is simply not
    // re-priced by datesModifiees.
    if (deb.isValid() && fin.isValid() && fin < deb) {
        dialogues_.avertissement(u"La date de fin ne peut pas être antérieure à la date de début."_qs);
        hote_->edDateFin()->setFocus();
        return;
    }
    datesModifiees();
}

void TCadreReserv::datesModifiees()
{
    const QDate deb = hote_->edDateDeb()->valeur();
    const QDate fin = hote_->edDateFin()->valeur();
    // The meal grid's days follow the dates by themselves (joursSejour).
    if (!deb.isValid() || !fin.isValid() || fin < deb) return;
    tariferToutesLesLignes();
}

void TCadreReserv::tariferToutesLesLignes()
{
    // Each line, from the last to the first, is given the tariff the new dates offer it.
    for (int i = static_cast<int>(lignes_.size()) - 1; i >= 0; --i) {
        {
            // Signals are blocked so this selection does not run selectionHebergementsChangee. Row
            // i is the only selected row, so donneesSejour marks just that line as selected while
            // its tariff is applied.
            const QSignalBlocker blocage(hebergements_->liste());
            hebergements_->liste()->clearSelection();
            hebergements_->liste()->selectRow(i);
        }
        // forcer is true, so changerTarif runs for every line even when its tariff name is
        // unchanged.
        choisirTarifLigne(i, true);
    }
    {
        const QSignalBlocker blocage(hebergements_->liste());
        // After the loop the combo holds the tariffs of row 0, the last one processed. Selection,
        // combo and ligneTarif_ are reset so that no line appears to own them.
        hebergements_->liste()->clearSelection();
    }
    {
        const QSignalBlocker blocage(hebergements_->tarif());
        hebergements_->tarif()->clear();
    }
    ligneTarif_ = -1;
    // The stay's length also counts in the commission.
    RecalculerTotal();
}

// ---------------------------------------------------------------------------------------------
// Accommodation lines and their tariff

void TCadreReserv::selectionHebergementsChangee()
{
    if (chargement_) return;
    QList<int> selectionnees;
    // selectedRows gives one index per fully selected row, so a row is counted once however many
    // of its cells are selected.
    for (const QModelIndex& index : hebergements_->liste()->selectionModel()->selectedRows())
        selectionnees.append(index.row());
    if (selectionnees.isEmpty()) {
        const QSignalBlocker blocage(hebergements_->tarif());
        hebergements_->tarif()->clear();
        ligneTarif_ = -1;
        return;
    }
    const int courante = hebergements_->liste()->currentRow();
    // The current row is preferred when it is part of the selection. Otherwise the last row
    // returned by selectedRows is used. forcer is false, so merely selecting an already priced
    // line does not re-price it.
    choisirTarifLigne(selectionnees.contains(courante) ? courante : selectionnees.last(), false);
}

std::optional<QStringList> TCadreReserv::afficherTarifsLigne(int ligne)
{
    // ligneTarif_ records which line the combo's tariffs now belong to.
    ligneTarif_ = ligne;
    const QDate deb = hote_->edDateDeb()->valeur();
    const QDate fin = hote_->edDateFin()->valeur();
    const bool datesValides = deb.isValid() && fin.isValid() && fin >= deb;
    QStringList offerts;
    // With a voucher (prixDuBon_), the only offer is the line's own tariff. Otherwise the offers
    // come from the dates, or the list stays empty when the dates are not usable.
    if (prixDuBon_)
        offerts = QStringList{lignes_.at(ligne).ligne.Tarif}; // the voucher's, whatever the dates
    else if (datesValides)
        offerts = Tarification::trierTarifs(dm_.tarification().TarifsPossibles(lignes_.at(ligne).idPrest, deb, fin));
    const QString choisi = Tarification::choisirTarif(offerts, lignes_.at(ligne).ligne.Tarif);
    const QSignalBlocker blocage(hebergements_->tarif());
    hebergements_->tarif()->clear();
    hebergements_->tarif()->addItems(offerts);
    // An empty pick, or one missing from the list (findText gives -1), leaves the combo with no
    // current item. changerTarif then reads that as an empty tariff.
    hebergements_->tarif()->setCurrentIndex(choisi.isEmpty() ? -1 : hebergements_->tarif()->findText(choisi));
    // The combo is filled even for unusable dates. Returning nullopt only tells choisirTarifLigne
    // to stop before any re-pricing.
    if (!datesValides) return std::nullopt;
    return offerts;
}

void TCadreReserv::choisirTarifLigne(int ligne, bool forcer)
{
    // Out-of-range rows are ignored, which covers the -1 a table gives with no current row.
    if (ligne < 0 || ligne >= lignes_.size()) return;
    const std::optional<QStringList> tarifs = afficherTarifsLigne(ligne);
    if (!tarifs) return;
    // The voucher's lines and meals are the stay's: no tariff of the dates replaces them.
    if (prixDuBon_) return;
    const QStringList& offerts = *tarifs;
    const QString choisi
        = hebergements_->tarif()->currentIndex() >= 0 ? hebergements_->tarif()->currentText() : QString();
    // The warning does not stop the step. With no offer, choisi is empty and any selected line
    // that carried a tariff triggers changerTarif. Its empty choice then removes half-board meals.
    if (offerts.isEmpty()) dialogues_.avertissement(Tarification::messageAucunTarif());

    // Choosing a line already priced with its tariff changes nothing; new dates always re-price.
    bool change = forcer;
    for (const QModelIndex& index : hebergements_->liste()->selectionModel()->selectedRows()) {
        const TLigneHebergement& l = lignes_.at(index.row()).ligne;
        // For example, a selected line with Tarif "A" and AvecPrix true, with "A" in the combo,
        // leaves change false. A line whose AvecPrix is false is always re-priced.
        if (l.Tarif != choisi || !l.AvecPrix) change = true;
    }
    if (change) changerTarif();
}

void TCadreReserv::changerTarif()
{
    // Also reached through the combo's activated signal, which fires on a user choice even when
    // the same item is chosen again.
    if (chargement_) return;
    const QString choisi
        = hebergements_->tarif()->currentIndex() >= 0 ? hebergements_->tarif()->currentText() : QString();
    const QDate deb = hote_->edDateDeb()->valeur();
    const QDate fin = hote_->edDateFin()->valeur();
    try {
        // A tariff that includes meals creates half-board meals only when both dates are valid.
        // Any other choice, including an empty one, deletes them.
        if (!choisi.isEmpty() && dm_.tarification().TarifAvecRepas(choisi)) {
            if (deb.isValid() && fin.isValid())
                dm_.lignesSejour().CreerRepasDemiPension(cleLignesPourEcrire(), hote_->nombrePersonnes(), fin, deb);
        } else {
            dm_.lignesSejour().SupprimerRepasDemiPension(cleLignes());
        }
    } catch (const std::exception& e) {
        dialogues_.erreur(u"Erreur lors de la mise à jour des repas de la demi-pension : "_qs + texteErreur(e));
    }
    // The meals are reloaded and re-priced even after an error, so the grid shows what was
    // actually stored.
    rechargerRepas();
    marquerModifiee();
    RecalculerTotal();
}

void TCadreReserv::ajouterHebergement()
{
    const int idPrest = choisirArticle ? choisirArticle(TypePrestation::Hebergement) : -1;
    if (idPrest < 0) return;
    const QString nom = dm_.acces().ChercherNom(QStringLiteral("Prestation"), idPrest);
    if (nom.isEmpty()) return;
    bool present = false;
    // Accommodation lines are told apart by name. Choosing one already present adds nothing, but
    // the total is still recomputed.
    for (const LigneHeb& l : lignes_) present = present || l.ligne.Nom == nom;
    if (!present) {
        LigneHeb nouvelle;
        nouvelle.idPrest = idPrest;
        nouvelle.ligne.Nom = nom;
        lignes_.append(nouvelle);
        const int ligne = static_cast<int>(lignes_.size()) - 1;
        {
            const QSignalBlocker blocage(hebergements_->liste());
            // Signals stay blocked while the row is built, so the half-filled row never reaches
            // selectionHebergementsChangee.
            hebergements_->liste()->setRowCount(ligne + 1);
            afficherLigneHebergement(ligne);
            hebergements_->liste()->clearSelection();
        }
        // Selecting the new line alone gives it its tariff.
        hebergements_->liste()->setCurrentCell(
            ligne, 0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    marquerModifiee();
    RecalculerTotal();
}

void TCadreReserv::supprimerHebergement()
{
    const int ligne = hebergements_->liste()->currentRow();
    if (ligne < 0 || ligne >= lignes_.size()) return;
    // lignes_ and the table rows are kept index for index, so each removal is done in both.
    lignes_.removeAt(ligne);
    {
        const QSignalBlocker blocage(hebergements_->liste());
        hebergements_->liste()->removeRow(ligne);
        hebergements_->liste()->clearSelection();
        if (!lignes_.isEmpty())
            hebergements_->liste()->setCurrentCell(qMax(0, ligne - 1), 0, QItemSelectionModel::NoUpdate);
    }
    {
        const QSignalBlocker blocage(hebergements_->tarif());
        hebergements_->tarif()->clear();
    }
    ligneTarif_ = -1;
    marquerModifiee();
    RecalculerTotal();
}

// ---------------------------------------------------------------------------------------------
// Service and meal lines

void TCadreReserv::rechargerPrestations()
{
    // An edit still in progress is dropped before setLignes replaces every row under the grid.
    prestations_->grille()->abandonnerEdition();
    try {
        prestations_->modele()->setLignes(
            dm_.lignesSejour().FiltrerPrestations(cleLignes(), TypePrestation::Prestation));
    } catch (const std::exception& e) {
        dialogues_.erreur(u"Erreur pendant la lecture des prestations de la réservation : "_qs + texteErreur(e));
    }
}

void TCadreReserv::rechargerRepas()
{
    repas_->grille()->abandonnerEdition();
    try {
        repas_->modele()->setLignes(dm_.lignesSejour().FiltrerRepas(cleLignes()));
    } catch (const std::exception& e) {
        dialogues_.erreur(u"Erreur pendant la lecture des repas de la réservation : "_qs + texteErreur(e));
    }
}

bool TCadreReserv::enregistrerLignePrestation(QSqlRecord& ligne)
{
    try {
        dm_.lignesSejour().EnregistrerLignePrestation(ligne);
        return true;
    } catch (const std::exception& e) {
        dialogues_.erreur(u"Erreur lors de l'enregistrement d'une prestation : "_qs + texteErreur(e));
    }
    // Back to what is stored, once the grid is done with the value.
    QTimer::singleShot(0, this, &TCadreReserv::rechargerPrestations);
    return false;
}

bool TCadreReserv::enregistrerLigneRepas(QSqlRecord& ligne)
{
    try {
        dm_.lignesSejour().EnregistrerLigneRepas(ligne);
        return true;
    } catch (const std::exception& e) {
        dialogues_.erreur(u"Erreur lors de l'enregistrement d'un repas : "_qs + texteErreur(e));
    }
    QTimer::singleShot(0, this, &TCadreReserv::rechargerRepas);
    return false;
}

void TCadreReserv::ajouterPrestation()
{
    const int idPrest = choisirArticle ? choisirArticle(TypePrestation::Prestation) : -1;
    if (idPrest < 0) return;
    int identifiant = -1;
    try {
        // On failure the grid is not reloaded and nothing is re-priced. On success, the new line's
        // identifier is used to open it for editing.
        identifiant = dm_.lignesSejour().AjouterPrestation(idPrest, cleLignesPourEcrire(), hote_->edDateFin()->valeur(),
            hote_->edDateDeb()->valeur(), hote_->nombrePersonnes(), hote_->nombreNuits());
    } catch (const std::exception& e) {
        dialogues_.erreur(u"Erreur lors de l'ajout d'une prestation : "_qs + texteErreur(e));
        return;
    }
    rechargerPrestations();
    marquerModifiee();
    RecalculerTotal();
    prestations_->grille()->setFocus();
    prestations_->grille()->editerLigne(prestations_->modele()->ligneDe(identifiant));
}

void TCadreReserv::supprimerPrestation()
{
    const int ligne = prestations_->grille()->currentIndex().row();
    if (prestations_->modele()->rowCount() == 0 || ligne < 0) return;
    try {
        // The grid is reloaded and re-priced even if the deletion failed, so it matches what is
        // stored.
        dm_.lignesSejour().SupprimerLignePrestation(prestations_->modele()->identifiant(ligne));
    } catch (const std::exception& e) {
        dialogues_.erreur(u"Erreur lors de la suppression d'une prestation : "_qs + texteErreur(e));
    }
    rechargerPrestations();
    marquerModifiee();
    RecalculerTotal();
}

QDate TCadreReserv::jourRepasUnique() const
{
    const QDate deb = hote_->edDateDeb()->valeur();
    const QDate fin = hote_->edDateFin()->valeur();
    // A one-day stay has only one possible day.
    if (deb == fin) return deb;
    std::set<QDate> pris;
    for (const QSqlRecord& ligne : repas_->modele()->lignes())
        pris.insert(dialecte::lireDate(ligne.value(QStringLiteral("Jour"))));
    // The search starts at the later of the first day and today, capped at the last day. It then
    // skips days that already have a meal. For a stay from the 10th to the 13th, viewed on the
    // 11th with meals on the 11th and 12th, it gives the 13th.
    QDate jour = qMax(deb, contexte_.services.horloge.aujourdhui());
    if (jour > fin) jour = fin;
    while (jour <= fin && pris.count(jour) > 0) jour = jour.addDays(1);
    // When every day up to the end already has a meal, the last day is used again rather than a
    // day outside the stay.
    return jour > fin ? fin : jour;
}

void TCadreReserv::ajouterRepas()
{
    const QDate deb = hote_->edDateDeb()->valeur();
    const QDate fin = hote_->edDateFin()->valeur();
    if (!deb.isValid() || !fin.isValid() || fin < deb) {
        dialogues_.avertissement(u"Indiquez d'abord les dates du séjour : un repas est servi un jour du séjour."_qs);
        return;
    }
    const std::optional<ChoixRepas> choix = choisirRepas ? choisirRepas() : std::nullopt;
    if (!choix || choix->idPrest < 0) return;
    const int couverts = hote_->nombrePersonnes();
    int identifiant = -1;
    try {
        // For every-day meals, one line is added per day of joursSejour. identifiant keeps only
        // the last one, so the editor opens on the last day added.
        if (choix->tousLesJours) {
            for (const QDate& jour : hote_->joursSejour())
                identifiant = dm_.lignesSejour().AjouterRepas(choix->idPrest, cleLignesPourEcrire(), jour, couverts);
        } else {
            identifiant
                = dm_.lignesSejour().AjouterRepas(choix->idPrest, cleLignesPourEcrire(), jourRepasUnique(), couverts);
        }
    } catch (const std::exception& e) {
        dialogues_.erreur(u"Erreur lors de l'ajout d'un repas : "_qs + texteErreur(e));
    }
    // The reload runs even after an error, so any meals added before the failure are shown.
    rechargerRepas();
    marquerModifiee();
    RecalculerTotal();
    repas_->grille()->setFocus();
    repas_->grille()->editerLigne(repas_->modele()->ligneDe(identifiant));
}

void TCadreReserv::supprimerRepas()
{
    const int ligne = repas_->grille()->currentIndex().row();
    if (repas_->modele()->rowCount() == 0 || ligne < 0) return;
    try {
        dm_.lignesSejour().SupprimerLigneRepas(repas_->modele()->identifiant(ligne));
    } catch (const std::exception& e) {
        dialogues_.erreur(u"Erreur lors de la suppression d'un repas : "_qs + texteErreur(e));
    }
    rechargerRepas();
    marquerModifiee();
    RecalculerTotal();
}

void TCadreReserv::detailPrestation()
{
    const int ligne = prestations_->grille()->currentIndex().row();
    if (ligne < 0 || !detailPrixLigne) return;
    // A copy of the record is given to detailPrixLigne; it is stored only when the callback
    // returns true.
    QSqlRecord enregistrement = prestations_->modele()->lignes().at(ligne);
    if (!detailPrixLigne(enregistrement)) return;
    // The result is not checked. On failure enregistrerLignePrestation has already shown the
    // error, and the reload below shows the stored line.
    enregistrerLignePrestation(enregistrement);
    rechargerPrestations();
    marquerModifiee();
    RecalculerTotal();
}

void TCadreReserv::detailRepas()
{
    const int ligne = repas_->grille()->currentIndex().row();
    if (ligne < 0 || !detailPrixLigne) return;
    QSqlRecord enregistrement = repas_->modele()->lignes().at(ligne);
    if (!detailPrixLigne(enregistrement)) return;
    enregistrerLigneRepas(enregistrement);
    rechargerRepas();
    marquerModifiee();
    RecalculerTotal();
}

void TCadreReserv::detailTotal()
{
    // Recomputing first makes totaux_ match the current fields before detailMontants shows the
    // breakdown.
    RecalculerTotal();
    if (detailMontants) detailMontants(totaux_);
}

// ---------------------------------------------------------------------------------------------
// Price

TDonneesSejour TCadreReserv::donneesSejour() const
{
    TDonneesSejour s;
    QSet<int> selectionnees;
    for (const QModelIndex& index : hebergements_->liste()->selectionModel()->selectedRows())
        selectionnees.insert(index.row());
    for (int i = 0; i < lignes_.size(); ++i) {
        TLigneHebergement l = lignes_.at(i).ligne;
        // Selectionnee is set from the table's current selection. It marks the lines that
        // TarifChoisi, taken from the combo below, goes with.
        l.Selectionnee = selectionnees.contains(i);
        s.Lignes.append(l);
    }
    s.TarifChoisi = hebergements_->tarif()->currentIndex() >= 0 ? hebergements_->tarif()->currentText() : QString();
    s.Bloquee = verrouillee_;
    s.PrixFixes = prixDuBon_;
    s.DateDeb = hote_->dateDeb();
    s.DateFin = hote_->dateFin();
    s.TypeCom = montants_->commissionChoisie();
    s.MontantComSaisi = montants_->edMontantCom()->montant();
    // An empty discount field counts as zero.
    s.ValRemise = montants_->edRemise()->montant().value_or(0);
    s.TypeRemise = montants_->typeRemise();
    s.Prestations = SommePrestations(prestations_->modele()->lignes());
    s.Repas = SommeRepas(repas_->modele()->lignes());
    s.AvecAcompte = montants_->cbAvecArrhes()->isChecked();
    s.AcompteAffiche = montants_->edAcompte()->montant();
    s.DejaPaye = montants_->edDejaPaye()->montant();
    return s;
}

void TCadreReserv::RecalculerTotal()
{
    if (chargement_) return;
    // Without a stay there is nothing to price yet.
    if (!hote_->datesValides()) return;
    const TTotalSejour total = dm_.tarification().CalculerTotalSejour(donneesSejour());
    if (total.Lignes.size() != lignes_.size()) return; // failed, and shown
    for (int i = 0; i < lignes_.size(); ++i) {
        lignes_[i].ligne = total.Lignes.at(i);
        // The computed lines replace lignes_ one for one. Selectionnee is cleared, so a selection
        // counts only for the calculation that carried it.
        lignes_[i].ligne.Selectionnee = false;
        afficherLigneHebergement(i);
    }
    montants_->afficherTotal(total);
    totaux_ = total.Montants;
    avantRemise_ = total.AvantRemise;
    // modifiee_ is set directly. chargement_ is already known to be false here, so every completed
    // recalculation counts as a change.
    modifiee_ = true;
}

} // namespace velorin
