/*
 * A dialog that lists and edits the payment entries of one reservation (positive idRef) or one
 * gift voucher (negative idRef, the voucher's identifier negated). The grid shows the entries read
 * by a single query. The fields below edit the current entry, held in courante_, while enEdition_
 * marks unsaved changes and affichage_ mutes the change signals while values are being shown.
 * Every move, insert, click or close first goes through quitterSaisie or peutFermer, so a typed
 * entry is saved or knowingly dropped. Each save rereads the list and returns to the saved entry,
 * and on closing done reads the total received for SaisirEncaissements to return.
 */
#include "reservations/screens/TFrmSaisieRecettes.h"

#include "base/Dialogues.h"
#include "base/Erreur.h"
#include "base/Horloge.h"
#include "billing/Recettes.h"
#include "billing/TaxeSejour.h"
#include "reservations/Reservations.h"
#include "store/AccesDonnees.h"
#include "store/DMCommun.h"
#include "store/Options.h"
#include "ui/ChampDate.h"
#include "ui/ChampsSaisie.h"
#include "ui/Navigateur.h"
#include "ui/PanneauDegrade.h"
#include "ui/ServicesMetier.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <cmath>

namespace velorin {

namespace {

// Asked when the window is closed while an entry is still being typed.
const QString questionAbandon = u"Vous n'avez pas validé la saisie en cours. Voulez-vous fermer la fenêtre et "
                                u"abandonner la saisie en cours ?"_qs;

// The entries of one reservation or voucher, in the order they were entered, with their
// mode's name: its payments, and for a reservation the tourist tax received from its guest.
const char* const requeteEcritures
    = "SELECT E.Identifiant, E.DateEcr, E.Libelle, M.Nom AS NomModePaie, E.Nature, E.TypePaiement, E.Montant, "
      "E.ModePaie, E.RefPiece, E.TypeEcr FROM DepRec E LEFT JOIN ModePaie M ON M.Identifiant = E.ModePaie "
      "WHERE E.TypeEcr IN (1, 2) AND E.IdRef = ? ORDER BY E.Identifiant";

// The wording given to a new tax entry's label.
const QString libelleTaxe = u"Taxe de séjour"_qs;

} // namespace

TFrmSaisieRecettes::TFrmSaisieRecettes(ContexteEcrans& contexte, int idRef, double montantPropose, QWidget* parent)
    : T_FrmPI(contexte, parent)
    , recettes_(contexte.velorin.recettes())
    , idRef_(idRef)
    , montantPropose_(montantPropose)
{
    // The two suggestions for the wording and the nature of a new entry.
    QString description;
    // The reservation's description is split at its first " - ". The part after becomes the name
    // suggestion and the part before the dates suggestion; for example, "A - B" gives dates "A"
    // and name "B". Without the separator there is no name, and the whole description is used as
    // the dates.
    if (idRef_ > 0) {
        description = contexte.velorin.reservations().LibelleReservation(idRef_);
        setWindowTitle(u"Liste des recettes de la réservation "_qs + description);
        const qsizetype tiret = description.indexOf(QLatin1String(" - "));
        suggestionNom_ = tiret < 0 ? QString() : description.mid(tiret + 3);
        suggestionDates_ = tiret < 0 ? description : description.left(tiret);
    } else {
        // For a voucher, the name is the text between " nuit(s) par " and the last " pour ", when
        // both appear in that order. A voucher has no dates suggestion.
        description = recettes_.DescriptionBonC(-idRef_);
        setWindowTitle(u"Liste des recettes du bon cadeau "_qs + description);
        const QString par = u" nuit(s) par "_qs;
        const qsizetype debut = description.indexOf(par);
        const qsizetype fin = description.lastIndexOf(QLatin1String(" pour "));
        if (debut >= 0 && fin > debut) suggestionNom_ = description.mid(debut + par.size(), fin - debut - par.size());
    }
    construire();
    // Identifier 0 with ligne_ still at its initial value, so the first row is shown when there is
    // one.
    relire(0);
}

double TFrmSaisieRecettes::SaisirEncaissements(
    ContexteEcrans& contexte, int idRef, double montantPropose, QWidget* parent)
{
    TFrmSaisieRecettes dialogue(contexte, idRef, montantPropose, parent);
    dialogue.exec();
    // total_ is set in done whether the dialog was accepted or not, so the amount reflects every
    // entry saved or deleted here.
    return dialogue.totalEncaisse();
}

void TFrmSaisieRecettes::construire()
{
    auto* principale = new QVBoxLayout(centre());
    principale->setContentsMargins(10, 10, 10, 6);

    grille_ = new QTableView(centre());
    grille_->setObjectName(QStringLiteral("Grille"));
    grille_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grille_->setSelectionMode(QAbstractItemView::SingleSelection);
    grille_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grille_->verticalHeader()->hide();
    grille_->horizontalHeader()->setStretchLastSection(true);
    modele_.setColonnesGrille({{QStringLiteral("DateEcr"), u"Date"_qs, 80},
        {QStringLiteral("Libelle"), u"Libellé"_qs, 150}, {QStringLiteral("NomModePaie"), u"Mode Paiement"_qs, 110},
        {QStringLiteral("Nature"), u"Nature"_qs, 100}, {QStringLiteral("TypePaiement"), u"Type Paiement"_qs, 100},
        {QStringLiteral("Montant"), u"Montant"_qs, 80}, {QStringLiteral("TypeEcr"), u"Encaissé pour"_qs, 110}});
    // An empty amount shows as an empty cell, not as zero.
    modele_.setFormat(QStringLiteral("Montant"),
        [](const QVariant& v) { return v.isNull() ? QString() : texteMontant(v.toDouble()); });
    // The tourist tax is the commune's: kept apart from what the stay has paid.
    modele_.setFormat(QStringLiteral("TypeEcr"), [](const QVariant& v) {
        return v.toInt() == TypeEcriture::TaxeSejour ? u"la commune (taxe de séjour)"_qs : u"le séjour"_qs;
    });
    grille_->setModel(&modele_);
    principale->addWidget(grille_, 1);

    auto* consigne = new QLabel(u"Pour ajouter ou modifier une recette, utilisez les zones ci-dessous, puis validez "
                                u"ou annulez à l'aide des boutons en bas à droite."_qs,
        centre());
    consigne->setObjectName(QStringLiteral("lblConsigne"));
    consigne->setWordWrap(true);
    principale->addWidget(consigne);

    zoneSaisie_ = new QWidget(centre());
    auto* zone = new QGridLayout(zoneSaisie_);
    zone->setContentsMargins(0, 0, 0, 0);
    edDateEcr_ = new ChampDate(zoneSaisie_);
    edDateEcr_->setObjectName(QStringLiteral("edDateEcr"));
    edLibelle_ = new QLineEdit(zoneSaisie_);
    edLibelle_->setObjectName(QStringLiteral("edLibelle"));
    edLibelle_->setMaxLength(50);
    cbModePaie_ = new QComboBox(zoneSaisie_);
    cbModePaie_->setObjectName(QStringLiteral("cbModePaie"));
    edNature_ = new QLineEdit(zoneSaisie_);
    edNature_->setObjectName(QStringLiteral("edNature"));
    edNature_->setMaxLength(50);
    cbTypePaiement_ = new QComboBox(zoneSaisie_);
    cbTypePaiement_->setObjectName(QStringLiteral("cbTypePaiement"));
    cbTypePaiement_->setEditable(true);
    cbTypePaiement_->setInsertPolicy(QComboBox::NoInsert);
    cbTypePaiement_->lineEdit()->setMaxLength(50);
    edMontant_ = new SaisieMontant(zoneSaisie_);
    edMontant_->setObjectName(QStringLiteral("edMontant"));
    const QList<QPair<QString, QWidget*>> champs{{u"Date"_qs, edDateEcr_}, {u"Libellé"_qs, edLibelle_},
        {u"Mode Paiement"_qs, cbModePaie_}, {u"Nature"_qs, edNature_}, {u"Type Paiement"_qs, cbTypePaiement_},
        {u"Montant"_qs, edMontant_}};
    for (int i = 0; i < champs.size(); ++i) {
        auto* titre = new QLabel(champs.at(i).first, zoneSaisie_);
        titre->setBuddy(champs.at(i).second);
        zone->addWidget(titre, 0, i);
        zone->addWidget(champs.at(i).second, 1, i);
    }
    cbTaxe_ = new QCheckBox(u"Taxe de séjour perçue pour la commune (hors paiement du séjour)"_qs, zoneSaisie_);
    cbTaxe_->setObjectName(QStringLiteral("cbTaxeSejour"));
    cbTaxe_->setToolTip(u"Cochez pour enregistrer la taxe de séjour payée par le client : elle n'entre ni dans le "
                        u"montant déjà payé du séjour, ni dans les recettes de la maison"_qs);
    // Tourist tax applies only to reservations, so the box is hidden for vouchers.
    cbTaxe_->setVisible(idRef_ > 0);
    zone->addWidget(cbTaxe_, 2, 0, 1, static_cast<int>(champs.size()));
    zone->setColumnStretch(1, 2);
    zone->setColumnStretch(3, 1);
    zone->setColumnStretch(4, 1);
    principale->addWidget(zoneSaisie_);

    navigateur_ = new Navigateur(panelBas());
    navigateur_->AjouterBoutonsEdition();
    dispositionBas()->addWidget(navigateur_);
    dispositionBas()->addSpacing(10);
    QPushButton* quitter = ajouterBouton(u"&Quitter"_qs, QStringLiteral("BtnQuitter"));
    connect(quitter, &QPushButton::clicked, this, [this] { close(); });

    remplirModes();
    remplirTypesPaiement();

    // Turns a target function of (current row, row count) into a navigator slot, with the target
    // clamped to the rows. For example, with 5 rows at row 4, suivant gives 5, clamped to 4. That
    // equals ligne_, so nothing happens unless an edit is pending, which is then saved.
    const auto aller = [this](auto cible) {
        return [this, cible] {
            const int nombre = modele_.rowCount();
            if (nombre == 0) return;
            const int ligne = qBound(0, cible(ligne_, nombre), nombre - 1);
            if (ligne == ligne_ && !enEdition_) return;
            // A refused save leaves the typed entry and its row in place.
            if (!quitterSaisie()) return;
            afficherLigne(ligne);
        };
    };
    connect(navigateur_, &Navigateur::premier, this, aller([](int, int) { return 0; }));
    connect(navigateur_, &Navigateur::precedent, this, aller([](int p, int) { return p - 1; }));
    connect(navigateur_, &Navigateur::suivant, this, aller([](int p, int) { return p + 1; }));
    connect(navigateur_, &Navigateur::dernier, this, aller([](int, int n) { return n - 1; }));
    connect(navigateur_, &Navigateur::inserer, this, &TFrmSaisieRecettes::Inserer);
    connect(navigateur_, &Navigateur::supprimer, this, &TFrmSaisieRecettes::Supprimer);
    connect(navigateur_, &Navigateur::enregistrer, this, &TFrmSaisieRecettes::Enregistrer);
    connect(navigateur_, &Navigateur::annuler, this, &TFrmSaisieRecettes::Annuler);
    connect(grille_, &QTableView::clicked, this, [this](const QModelIndex& index) {
        // Clicking the current row with no pending edit does nothing.
        if (!index.isValid() || (index.row() == ligne_ && !enEdition_)) return;
        if (quitterSaisie())
            afficherLigne(index.row());
        else
            afficherLigne(ligne_); // the refused entry stays on screen, its row selected
    });

    // Any change typed starts an edit, as in a data-aware form.
    connect(edDateEcr_, &ChampDate::dateModifiee, this, &TFrmSaisieRecettes::marquerModifiee);
    // textEdited fires only on typing, not on setText, so showing an entry does not start an edit
    // through these fields.
    for (QLineEdit* e : {edLibelle_, edNature_, static_cast<QLineEdit*>(edMontant_), cbTypePaiement_->lineEdit()})
        connect(e, &QLineEdit::textEdited, this, &TFrmSaisieRecettes::marquerModifiee);
    connect(cbModePaie_, &QComboBox::activated, this, &TFrmSaisieRecettes::marquerModifiee);
    connect(cbTypePaiement_, &QComboBox::activated, this, &TFrmSaisieRecettes::marquerModifiee);
    connect(cbTaxe_, &QCheckBox::toggled, this, &TFrmSaisieRecettes::taxeCochee);
}

void TFrmSaisieRecettes::taxeCochee(bool cochee)
{
    // toggled also fires when afficher sets the box, and affichage_ keeps that from starting an
    // edit or proposing an amount.
    if (affichage_) return;
    marquerModifiee();
    // A new entry of tax proposes what remains to be received for the stay.
    if (!cochee || idRef_ <= 0 || modele_.ligneIdentifiant(courante_.Identifiant) >= 0) return;
    try {
        TaxeSejour taxe(commun().base(), dialogues(), contexte().velorin.options().memoire().PrixTaxeSej);
        const TaxeDocument t = taxe.taxeDocument({idRef_});
        // The remainder is rounded to cents. For example, 12.40 due and 4.20 received gives 8.2.
        // Nothing is proposed when the remainder is zero or negative.
        const double reste = std::round((t.due - t.encaissee) * 100) / 100;
        if (reste > 0) edMontant_->setMontant(reste);
        // The label is replaced only when it is empty or still the wording it was given when the
        // entry was shown.
        if (edLibelle_->text().trimmed().isEmpty() || edLibelle_->text() == courante_.Libelle)
            edLibelle_->setText(libelleTaxe);
    } catch (const std::exception& e) {
        // A failure is reported, and the box stays checked with the fields unchanged.
        dialogues().erreur(u"Erreur pendant le calcul de la taxe de séjour : "_qs + texteErreur(e));
    }
}

void TFrmSaisieRecettes::remplirModes()
{
    QStringList modes
        = contexte().velorin.acces().ValeursDistinctes(QStringLiteral("ModePaie"), QStringLiteral("Nom"), {});
    modes.sort(Qt::CaseInsensitive);
    cbModePaie_->addItems(modes);
    // No mode is preselected, so a new entry starts without one unless afficher sets it.
    cbModePaie_->setCurrentIndex(-1);
}

void TFrmSaisieRecettes::remplirTypesPaiement()
{
    // The typed text is kept across the refill, which would otherwise reset it.
    const QString texte = cbTypePaiement_->currentText();
    cbTypePaiement_->clear();
    cbTypePaiement_->addItems(contexte().velorin.acces().ValeursDistinctes(QStringLiteral("DepRec"),
        QStringLiteral("TypePaiement"), {}, QStringLiteral("TypeEcr = ?"), {TypeEcriture::Recette}));
    cbTypePaiement_->setEditText(texte);
}

void TFrmSaisieRecettes::relire(int identifiant)
{
    try {
        // The query's dateecr column is mapped onto DateEcr, typed as a date.
        modele_.charger(commun().base(), QString::fromLatin1(requeteEcritures), {idRef_},
            {{QStringLiteral("dateecr"), {QStringLiteral("DateEcr"), TypeColonne::Date, 0}}});
    } catch (const std::exception& e) {
        dialogues().erreur(u"Erreur pendant la lecture des recettes : "_qs + texteErreur(e));
        // On a read failure the grid is emptied, so the entry shown below is blank.
        modele_.vider();
    }
    // Returns to the given entry when it is still listed. Otherwise it keeps the same row index,
    // clamped: after deleting row 2 of 3, row 1 is shown. With no rows, -1 shows an empty entry.
    int ligne = identifiant > 0 ? modele_.ligneIdentifiant(identifiant) : -1;
    if (ligne < 0 && modele_.rowCount() > 0) ligne = qBound(0, ligne_, modele_.rowCount() - 1);
    afficherLigne(ligne);
}

void TFrmSaisieRecettes::afficherLigne(int ligne)
{
    ligne_ = ligne;
    TEcriture e;
    if (ligne >= 0 && ligne < modele_.rowCount()) {
        e.Identifiant = modele_.valeur(ligne, QStringLiteral("Identifiant")).toInt();
        // Any stored type other than the tax is handled as a receipt.
        e.TypeEcr = modele_.valeur(ligne, QStringLiteral("TypeEcr")).toInt() == TypeEcriture::TaxeSejour
            ? TypeEcriture::TaxeSejour
            : TypeEcriture::Recette;
        e.DateEcr = ModeleListe::dateDe(modele_.valeur(ligne, QStringLiteral("DateEcr")));
        const QVariant montant = modele_.valeur(ligne, QStringLiteral("Montant"));
        // A null amount stays unset, so afficher clears the field instead of showing zero.
        if (!montant.isNull()) e.Montant = montant.toDouble();
        e.Libelle = modele_.valeur(ligne, QStringLiteral("Libelle")).toString();
        e.ModePaie = modele_.valeur(ligne, QStringLiteral("ModePaie")).toInt();
        e.IdRef = idRef_;
        e.RefPiece = modele_.valeur(ligne, QStringLiteral("RefPiece")).toString();
        e.Nature = modele_.valeur(ligne, QStringLiteral("Nature")).toString();
        e.TypePaiement = modele_.valeur(ligne, QStringLiteral("TypePaiement")).toString();
        const QModelIndex index = modele_.index(ligne, 0);
        grille_->setCurrentIndex(index);
        // Selecting by hand keeps the grid's highlight on the row even when the move came from the
        // navigator.
        grille_->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        grille_->scrollTo(index);
    } else {
        ligne_ = -1;
        grille_->clearSelection();
    }
    afficher(e);
    // Displaying ends any edit. The state is cleared after afficher, whose signals are muted
    // anyway.
    enEdition_ = false;
    majEtat();
}

void TFrmSaisieRecettes::afficher(const TEcriture& e)
{
    // Every change signal raised until affichage_ is reset is ignored by marquerModifiee and
    // taxeCochee.
    affichage_ = true;
    courante_ = e;
    edDateEcr_->setValeur(e.DateEcr);
    edLibelle_->setText(e.Libelle);
    const QString mode
        = e.ModePaie > 0 ? contexte().velorin.acces().ChercherNom(QStringLiteral("ModePaie"), e.ModePaie) : QString();
    cbModePaie_->setCurrentIndex(mode.isEmpty() ? -1 : cbModePaie_->findText(mode));
    edNature_->setText(e.Nature);
    cbTypePaiement_->setEditText(e.TypePaiement);
    cbTaxe_->setChecked(e.TypeEcr == TypeEcriture::TaxeSejour);
    if (e.Montant)
        edMontant_->setMontant(*e.Montant);
    else
        edMontant_->clear();
    affichage_ = false;
}

void TFrmSaisieRecettes::lireChamps(TEcriture& e) const
{
    e.DateEcr = edDateEcr_->valeur();
    e.Libelle = edLibelle_->text().trimmed();
    const QString mode = cbModePaie_->currentText();
    // An empty mode, or one whose lookup returns a negative value, is stored as 0.
    e.ModePaie = mode.isEmpty() ? 0 : contexte().velorin.acces().ChercherIdentifiant(mode, QStringLiteral("ModePaie"));
    if (e.ModePaie < 0) e.ModePaie = 0;
    e.Nature = edNature_->text().trimmed();
    e.TypePaiement = cbTypePaiement_->currentText().trimmed();
    e.Montant = edMontant_->montant();
    e.IdRef = idRef_;
    // An entry counts as tax only for a reservation with the box checked.
    e.TypeEcr = idRef_ > 0 && cbTaxe_->isChecked() ? TypeEcriture::TaxeSejour : TypeEcriture::Recette;
}

void TFrmSaisieRecettes::marquerModifiee()
{
    // Only the first change counts. Later ones find enEdition_ already set and do not update the
    // navigator again.
    if (affichage_ || enEdition_) return;
    enEdition_ = true;
    majEtat();
}

void TFrmSaisieRecettes::majEtat()
{
    navigateur_->setEtatEdition(enEdition_, courante_.Identifiant > 0);
    // Without an entry there is nothing to type into: "insert" starts one.
    zoneSaisie_->setEnabled(courante_.Identifiant > 0);
}

void TFrmSaisieRecettes::Inserer()
{
    if (enEdition_ && !quitterSaisie()) return;
    // The new entry gets its identifier here but is not stored yet. An identifier of 0 means
    // creation failed, and the current entry stays.
    TEcriture e = recettes_.CreerEcriture(TypeEcriture::Recette);
    if (e.Identifiant == 0) return;
    e.IdRef = idRef_;
    e.DateEcr = contexte().services.horloge.aujourdhui();
    const OptionsMemoire& options = contexte().velorin.options().memoire();
    // Each option picks a suggestion: 1 for the name, 2 for the dates, and any other value gives
    // none. The text is cut to the fields' 50 characters.
    const auto suggestion = [this](int choix) {
        return choix == 1 ? suggestionNom_ : choix == 2 ? suggestionDates_ : QString();
    };
    e.Libelle = suggestion(options.RecRempLib).left(50);
    e.Nature = suggestion(options.RecRempNat).left(50);
    if (options.RecMontantAuto) e.Montant = montantPropose_;
    grille_->clearSelection();
    afficher(e);
    // The edit starts without any typing, so the navigator offers to save or cancel the new entry
    // at once.
    enEdition_ = true;
    majEtat();
    edDateEcr_->setFocus();
}

bool TFrmSaisieRecettes::Enregistrer()
{
    if (!enEdition_) return true;
    // A date still being typed must be completed first. A refusal keeps the edit going.
    if (!edDateEcr_->terminerSaisie()) return false;
    TEcriture e = courante_;
    lireChamps(e);
    // The ledger refuses an incomplete entry with its message; the entry stays typed.
    if (!recettes_.EnregistrerEcriture(e)) return false;
    enEdition_ = false;
    // The types list is refilled so that a newly typed payment type is offered from then on.
    remplirTypesPaiement();
    relire(e.Identifiant);
    return true;
}

void TFrmSaisieRecettes::Annuler()
{
    // A new entry was never stored: its identifier is simply not used.
    enEdition_ = false;
    relire(courante_.Identifiant);
}

void TFrmSaisieRecettes::Supprimer()
{
    if (courante_.Identifiant == 0) return;
    // An entry the grid does not hold has not been stored yet, so deleting it only cancels it.
    const bool stockee = modele_.ligneIdentifiant(courante_.Identifiant) >= 0;
    if (!stockee) {
        Annuler();
        return;
    }
    if (!dialogues().question(u"Confirmez-vous la suppression de cette recette ?"_qs)) return;
    // A failed delete keeps the entry and its edit state.
    if (!recettes_.SupprimerEcriture(courante_.Identifiant)) return;
    enEdition_ = false;
    relire(0);
}

bool TFrmSaisieRecettes::quitterSaisie()
{
    // With no pending edit, leaving is always allowed. Otherwise it depends on the save.
    return !enEdition_ || Enregistrer();
}

bool TFrmSaisieRecettes::peutFermer()
{
    // Unlike quitterSaisie, closing never saves. The user either drops the typed entry or keeps
    // the window open.
    if (!enEdition_) return true;
    if (!dialogues().question(questionAbandon)) return false;
    // Once the user agrees, the flag is cleared, so a later check while the window closes does not
    // ask again.
    enEdition_ = false;
    return true;
}

void TFrmSaisieRecettes::done(int resultat)
{
    // Any way the dialog ends, accepted or rejected, passes this check first.
    if (!peutFermer()) return;
    // What the reservation or voucher has paid now, whatever was done here.
    total_ = recettes_.TotalEncaisse(idRef_);
    T_FrmPI::done(resultat);
}

void TFrmSaisieRecettes::closeEvent(QCloseEvent* evenement)
{
    // Closing from the title bar asks the same question, and a refusal keeps the window open.
    if (!peutFermer()) {
        evenement->ignore();
        return;
    }
    T_FrmPI::closeEvent(evenement);
}

} // namespace velorin
