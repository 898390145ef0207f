/*
 * Entry screen for one expense or income record (a TEcriture). The constructor builds a grid of
 * labelled fields, fills the payment-mode and payment-type lists, and shows the record's current
 * values. For an expense, the "reference" is a supplier: the user types a company name, which is
 * checked when editing finishes, or picks one with the search button. For an income, the reference
 * can only be picked: either a reservation or a gift voucher, with a voucher stored as a negative
 * IdRef. Valider copies the screen into a copy of the record, and the screen keeps that copy only
 * if the save succeeds.
 */
#include "billing/screens/TFrmDepRec.h"

#include "billing/screens/TListeBonsC.h"
#include "reservations/screens/TListeReservations.h"

#include "base/Dialogues.h"
#include "base/Horloge.h"
#include "billing/ModesPaiement.h"
#include "billing/Recettes.h"
#include "catalogue/Catalogue.h"
#include "reservations/Contacts.h"
#include "reservations/Reservations.h"
#include "reservations/screens/ChoixContact.h"
#include "store/AccesDonnees.h"
#include "store/DMCommun.h"
#include "ui/ChampDate.h"
#include "ui/EditNombre.h"
#include "ui/ServicesMetier.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>

namespace velorin {

namespace {

// A function-local static, so every screen shares one reservation chooser, created on first use.
// Screens read it each time they search, but the search button's enabled state is only worked out
// at construction or when the radio buttons toggle.
TFrmDepRec::ChoixReservation& choixInstalle()
{
    // The reservation list in its one-reservation mode; tests put a scripted choice in its place.
    static TFrmDepRec::ChoixReservation choix = &TListeReservations::choisirReservation;
    return choix;
}

} // namespace

void TFrmDepRec::setChoixReservation(ChoixReservation choix)
{
    choixInstalle() = std::move(choix);
}

const TFrmDepRec::ChoixReservation& TFrmDepRec::choixReservation()
{
    return choixInstalle();
}

TFrmDepRec::TFrmDepRec(ContexteEcrans& contexte, const TEcriture& ecriture, QWidget* parent)
    : T_FrmSaisieStd(contexte, parent)
    , ecriture_(ecriture)
{
    setWindowTitle(depense() ? u"Saisie d'une dépense"_qs : u"Saisie d'une recette"_qs);
    auto* grille = new QGridLayout(centre());
    int ligne = 0;
    // Captures ligne by reference, so each call fills the next grid row. It returns the label so
    // the caller can hide it or point its buddy elsewhere.
    const auto ajouter = [&](const QString& libelle, QWidget* champ, const char* nom) {
        auto* etiquette = new QLabel(libelle, centre());
        etiquette->setBuddy(champ);
        champ->setObjectName(QLatin1String(nom));
        grille->addWidget(etiquette, ligne, 0);
        grille->addWidget(champ, ligne, 1);
        ++ligne;
        return etiquette;
    };

    // What the entry concerns: a supplier typed or chosen, or a reservation chosen.
    edReference_ = new QLineEdit(centre());
    // An income reference comes only from the search button. An expense reference is a company
    // name the user can type.
    edReference_->setReadOnly(!depense());
    btnRechercher_ = new QToolButton(centre());
    btnRechercher_->setObjectName(QStringLiteral("BtnRechercher"));
    btnRechercher_->setText(QStringLiteral("..."));
    btnRechercher_->setToolTip(depense() ? u"Choisir un fournisseur"_qs : u"Choisir une réservation"_qs);
    // With no reservation chooser installed, the button cannot pick a reservation, so it starts
    // disabled unless this is an expense.
    btnRechercher_->setEnabled(depense() || static_cast<bool>(choixReservation()));
    auto* reference = new QWidget(centre());
    auto* ligneReference = new QHBoxLayout(reference);
    ligneReference->setContentsMargins(0, 0, 0, 0);
    ligneReference->addWidget(edReference_, 1);
    ligneReference->addWidget(btnRechercher_);
    // The label's buddy is first the whole panel, then is moved to the line edit so the label's
    // shortcut focuses the text field.
    lblReference_ = ajouter(depense() ? u"Concerne le fournisseur"_qs : u"Concerne :"_qs, reference, "PanelReference");
    edReference_->setObjectName(QStringLiteral("edReference"));
    lblReference_->setBuddy(edReference_);
    if (!depense()) {
        // What the search button picks: a reservation, or a gift voucher (stored as minus its
        // identifier).
        rbReservation_ = new QRadioButton(u"Réservation"_qs, reference);
        rbReservation_->setObjectName(QStringLiteral("rbReservation"));
        rbBonCadeau_ = new QRadioButton(u"Bon cadeau"_qs, reference);
        rbBonCadeau_->setObjectName(QStringLiteral("rbBonCadeau"));
        (ecriture_.IdRef < 0 ? rbBonCadeau_ : rbReservation_)->setChecked(true);
        ligneReference->insertWidget(0, rbReservation_);
        ligneReference->insertWidget(1, rbBonCadeau_);
        connect(rbBonCadeau_, &QRadioButton::toggled, this, [this](bool bon) {
            btnRechercher_->setToolTip(bon ? u"Choisir un bon cadeau"_qs : u"Choisir une réservation"_qs);
            btnRechercher_->setEnabled(bon || static_cast<bool>(choixReservation()));
        });
        // setChecked ran before the connection existed, so the voucher tooltip and enabled state
        // are applied here by emitting the signal by hand.
        if (ecriture_.IdRef < 0) emit rbBonCadeau_->toggled(true);
    }

    edRefPiece_ = new QLineEdit(centre());
    edRefPiece_->setMaxLength(50);
    lblRefPiece_ = ajouter(u"Numéro pièce"_qs, edRefPiece_, "edRefPiece");
    // The invoice number of an income entry is the program's.
    lblRefPiece_->setVisible(depense());
    edRefPiece_->setVisible(depense());

    edDateEcr_ = new ChampDate(centre());
    ajouter(u"Date"_qs, edDateEcr_, "edDateEcr");
    edLibelle_ = new QLineEdit(centre());
    edLibelle_->setMaxLength(50);
    ajouter(u"Libellé"_qs, edLibelle_, "edLibelle");
    cbModePaie_ = new QComboBox(centre());
    ajouter(u"Mode de paiement"_qs, cbModePaie_, "cbModePaie");
    edMontant_ = new EditNombre(centre());
    ajouter(u"Montant"_qs, edMontant_, "edMontant");
    edNature_ = new QLineEdit(centre());
    edNature_->setMaxLength(50);
    ajouter(u"Nature"_qs, edNature_, "edNature");
    cbTypePaiement_ = new QComboBox(centre());
    cbTypePaiement_->setEditable(true);
    cbTypePaiement_->setInsertPolicy(QComboBox::NoInsert);
    ajouter(u"Type de paiement"_qs, cbTypePaiement_, "cbTypePaiement");
    grille->setRowStretch(ligne, 1);

    ServicesMetier& dm = contexte.velorin;
    for (const TModePaiement& mode : ModesPaiement(dm.commun(), dm.acces(), dm.catalogue()).Liste())
        cbModePaie_->addItem(mode.Nom, mode.Identifiant);
    // findData gives -1 for a mode not in the list, which leaves nothing selected; Valider then
    // stores 0.
    cbModePaie_->setCurrentIndex(cbModePaie_->findData(ecriture_.ModePaie));
    // Lists the payment types already used by records of the same TypeEcr. With NoInsert, typed
    // text is not added to the list but is still returned by currentText.
    cbTypePaiement_->addItems(dm.acces().ValeursDistinctes(QStringLiteral("DepRec"), QStringLiteral("TypePaiement"), {},
        QStringLiteral("TypeEcr = ?"), {ecriture_.TypeEcr}));
    cbTypePaiement_->setCurrentText(ecriture_.TypePaiement);

    edRefPiece_->setText(ecriture_.RefPiece);
    // A record without a valid date, such as a new one, starts on today's date from the clock
    // service.
    edDateEcr_->setValeur(ecriture_.DateEcr.isValid() ? ecriture_.DateEcr : contexte.services.horloge.aujourdhui());
    edLibelle_->setText(ecriture_.Libelle);
    // A missing amount shows an empty field rather than 0.
    edMontant_->setValeur(ecriture_.Montant ? QVariant(*ecriture_.Montant) : QVariant());
    edNature_->setText(ecriture_.Nature);
    afficherReference();

    connect(btnRechercher_, &QToolButton::clicked, this, &TFrmDepRec::RechercherReference);
    connect(edReference_, &QLineEdit::editingFinished, this, [this] {
        if (depense() && isVisible()) VerifierFournisseur();
    });
    resize(520, 330);
}

// For an expense, societeVerifiee_ is set to the shown company name, so VerifierFournisseur skips
// the lookup while that text is unchanged. An IdRef of 0 shows an empty reference.
void TFrmDepRec::afficherReference()
{
    ServicesMetier& dm = contexte().velorin;
    QString texte;
    if (depense()) {
        // The company name comes back through the texte argument.
        if (ecriture_.IdRef > 0) dm.contacts().SocieteContact(ecriture_.IdRef, texte);
        societeVerifiee_ = texte;
    } else if (ecriture_.IdRef > 0) {
        texte = dm.reservations().LibelleReservation(ecriture_.IdRef);
    } else if (ecriture_.IdRef < 0) {
        texte = dm.recettes().DescriptionBonC(-ecriture_.IdRef);
    }
    edReference_->setText(texte);
}

// A chooser result of 0 or less means nothing was picked, and IdRef stays as it was. Vouchers are
// stored negated: voucher 7 becomes IdRef -7.
void TFrmDepRec::RechercherReference()
{
    if (depense()) {
        const int fournisseur = ChoixContact(contexte(), this).ChoisirFournisseur();
        if (fournisseur <= 0) return;
        ecriture_.IdRef = fournisseur;
    } else if (rbBonCadeau_->isChecked()) {
        const int bon = TListeBonsC::choisirBon(contexte(), this);
        if (bon <= 0) return;
        ecriture_.IdRef = -bon;
    } else {
        // The installed chooser is read again on each click, so a replacement takes effect without
        // rebuilding the screen.
        if (!choixReservation()) return;
        const int reservation = choixReservation()(contexte(), this);
        if (reservation <= 0) return;
        ecriture_.IdRef = reservation;
    }
    afficherReference();
}

// Returns true when the text is unchanged since the last check, or empty (which clears the
// reference). Otherwise it looks the company up and offers to create it. A refusal or failed
// creation returns false and leaves societeVerifiee_ unchanged, so the next check asks again.
bool TFrmDepRec::VerifierFournisseur()
{
    const QString societe = edReference_->text().trimmed();
    if (societe == societeVerifiee_) return true;
    if (societe.isEmpty()) {
        ecriture_.IdRef = 0;
        societeVerifiee_ = societe;
        return true;
    }
    Contacts& contacts = contexte().velorin.contacts();
    int fournisseur = contacts.FournisseurParSociete(societe);
    if (fournisseur <= 0 && dialogues().question(u"Ce fournisseur n'existe pas, voulez-vous le créer ?"_qs))
        fournisseur = ChoixContact(contexte(), this).CreerFournisseur(societe);
    // A name no supplier bears names nobody: the entry keeps no stale reference.
    ecriture_.IdRef = fournisseur > 0 ? fournisseur : 0;
    // On success, afficherReference reloads the supplier's stored name and records it as verified.
    if (fournisseur <= 0) return false;
    afficherReference();
    return true;
}

bool TFrmDepRec::Valider()
{
    // The result is not checked: an unknown supplier is saved with IdRef 0.
    if (depense()) VerifierFournisseur();
    // Working on a copy means a refused save leaves ecriture_ as it was.
    TEcriture saisie = ecriture_;
    saisie.DateEcr = edDateEcr_->valeur();
    bool nombre = true;
    const QVariant montant = edMontant_->valeur(&nombre);
    // An empty or non-numeric amount is stored as no amount.
    saisie.Montant = montant.isNull() || !nombre ? std::nullopt : std::optional<double>(montant.toDouble());
    saisie.Libelle = edLibelle_->text();
    // No selected mode is stored as 0.
    saisie.ModePaie = cbModePaie_->currentIndex() >= 0 ? cbModePaie_->currentData().toInt() : 0;
    saisie.Nature = edNature_->text();
    saisie.TypePaiement = cbTypePaiement_->currentText();
    // Only an expense takes the piece number from the screen; an income keeps the value it was
    // loaded with.
    if (depense()) saisie.RefPiece = edRefPiece_->text();
    if (!contexte().velorin.recettes().EnregistrerEcriture(saisie)) return false;
    ecriture_ = saisie;
    return true;
}

} // namespace velorin
