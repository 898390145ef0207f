/*
 * Edits one catalogue item held in ligne_, a QSqlRecord whose fields the controls mirror.
 * construire builds every panel once and hides the ones the kind does not use. charger fills the
 * controls from a record and snapshots origine_, and appliquerControles writes the controls back
 * into any record, both for modifie's comparison and before saving. For an accommodation the
 * tariff rows live in tarifs_: the grid lists them, and a second VAT frame edits a copy,
 * tarifCourant_, which is copied back on every change. The two VAT frames hold pointers into
 * ligne_ and tarifCourant_, so they are unbound and bound again by charger, sansTVAChange,
 * afficherZonePrix and lierTarifCourant.
 */
#include "catalogue/screens/TFrmPrestation.h"

#include "base/Dialogues.h"
#include "catalogue/Catalogue.h"
#include "catalogue/LignesTable.h"
#include "catalogue/Tarification.h"
#include "catalogue/screens/TCadreDetailTVA.h"
#include "store/DMCommun.h"
#include "store/Options.h"
#include "ui/EditNombre.h"
#include "ui/ServicesMetier.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

namespace velorin {

namespace {

// Label text shown above the grid in detailed mode; afficherZonePrix switches it to a shorter text
// when the grid is hidden.
const QString texteTarifDetaille
    = u"Tarif détaillé, saisissez les composantes du tarif sous la grille, pour chaque type de tarif."_qs;

// Each kind-specific group sits in one of these frames, so construire can hide a whole group with
// a single setVisible.
QFrame* panneau(QWidget* parent, const QString& nom)
{
    auto* p = new QFrame(parent);
    p->setObjectName(nom);
    p->setFrameShape(QFrame::StyledPanel);
    p->setFrameShadow(QFrame::Raised);
    return p;
}

// The tooltip is set only when one is given, so an empty bulle leaves the box without a tooltip.
QCheckBox* caseACocher(QWidget* parent, const QString& texte, const QString& nom, const QString& bulle = {})
{
    auto* c = new QCheckBox(texte, parent);
    c->setObjectName(nom);
    if (!bulle.isEmpty()) c->setToolTip(bulle);
    return c;
}

// Two decimals in the default locale, so a value of 42.5 shows as "42,50" under a French locale
// and as "42.50" under an English one.
QString textePrix(const QVariant& valeur)
{
    return QLocale().toString(valeur.toDouble(), 'f', 2);
}

} // namespace

TFrmPrestation::TFrmPrestation(
    ContexteEcrans& contexte, int typePrest, const QSqlRecord& ligne, bool nouveau, QWidget* parent)
    : T_FrmSaisieStd(contexte, parent)
    , typePrest_(typePrest)
{
    // construire must run before charger, because charger writes straight into the controls it
    // creates.
    setWindowTitle(titre(typePrest));
    construire();
    charger(ligne, nouveau);

    // The record navigator goes through the items of the kind.
    relierNavigateur([this](const CibleNavigation& cible) { naviguer(cible); });
}

// The rows go before the frames: the frames must not read them any more.
TFrmPrestation::~TFrmPrestation()
{
    cadreTVA_->lier(nullptr);
    cadreTVATarif_->lier(nullptr);
}

// Any value other than Hebergement or Prestation gets the meal title.
QString TFrmPrestation::titre(int typePrest)
{
    switch (typePrest) {
    case typeprest::Hebergement: return u"Création / modification d'un hébergement"_qs;
    case typeprest::Prestation: return u"Création / modification d'une prestation"_qs;
    default: return u"Création / modification d'un repas"_qs;
    }
}

Catalogue& TFrmPrestation::catalogue() const
{
    return contexte().velorin.catalogue();
}
Tarification& TFrmPrestation::tarification() const
{
    return contexte().velorin.tarification();
}

// A null field gives 0 here, as toInt does for a null QVariant.
int TFrmPrestation::identifiant() const
{
    return ligne_.value(u"Identifiant"_qs).toInt();
}

// enregistre_ is set only by a successful save, so this stays false when the dialog closed without
// saving. planning_ is set by any click on the colour or occupancy boxes, even one that puts them
// back as they were.
bool TFrmPrestation::changementPlanning() const
{
    return enregistre_ && (planning_ || typePrest_ == typeprest::Hebergement);
}

void TFrmPrestation::construire()
{
    // Lays out, top to bottom, the identity fields, the capacity panel, the proportion panel, the
    // price panel, and then the tariff grid with its VAT frame.
    auto* principale = new QVBoxLayout(centre());
    principale->setContentsMargins(12, 12, 12, 8);
    principale->setSpacing(8);

    auto* identite = new QGridLayout;
    identite->setHorizontalSpacing(8);
    auto* lblNom = new QLabel(QStringLiteral("Nom"), centre());
    edNom_ = new QLineEdit(centre());
    edNom_->setObjectName(QStringLiteral("edNom"));
    edNom_->setMaxLength(50);
    // The filter catches FocusOut on the name field, which runs verifierNom.
    edNom_->installEventFilter(this);
    lblNom->setBuddy(edNom_);
    auto* lblDescription = new QLabel(QStringLiteral("Description"), centre());
    edDescription_ = new QTextEdit(centre());
    edDescription_->setObjectName(QStringLiteral("edDescription"));
    // Rich text is kept: appliquerControles stores the description as HTML.
    edDescription_->setAcceptRichText(true);
    // Tab moves to the next control instead of inserting a tab character.
    edDescription_->setTabChangesFocus(true);
    edDescription_->setMinimumHeight(70);
    {
        // The formatted text is shown in black on white, whatever the colour settings.
        QPalette p = edDescription_->palette();
        p.setColor(QPalette::Text, Qt::black);
        p.setColor(QPalette::Base, Qt::white);
        edDescription_->setPalette(p);
    }
    lblDescription->setBuddy(edDescription_);
    identite->addWidget(lblNom, 0, 0);
    identite->addWidget(edNom_, 0, 1);
    identite->addWidget(lblDescription, 1, 0, Qt::AlignTop);
    identite->addWidget(edDescription_, 1, 1);
    identite->setColumnStretch(1, 1);
    principale->addLayout(identite, 1);

    panelCapacite_ = panneau(centre(), QStringLiteral("PanelCapacite"));
    auto* capacite = new QHBoxLayout(panelCapacite_);
    auto* lblCapacite = new QLabel(u"Nombre maximal de personnes :"_qs, panelCapacite_);
    edCapacite_ = new QSpinBox(panelCapacite_);
    edCapacite_->setObjectName(QStringLiteral("edCapacite"));
    // The capacity is stored as typed, from 0 to 999.
    edCapacite_->setRange(0, 999);
    lblCapacite->setBuddy(edCapacite_);
    cbDansPourcent_ = caseACocher(panelCapacite_, u"Dans le taux d'occupation"_qs, QStringLiteral("cbDansPourcent"),
        u"Cochez cette case si l'hébergement doit être inclus dans le calcul du taux "
        u"d'occupation"_qs);
    capacite->addWidget(lblCapacite);
    capacite->addWidget(edCapacite_);
    capacite->addSpacing(24);
    capacite->addWidget(cbDansPourcent_);
    capacite->addStretch(1);
    principale->addWidget(panelCapacite_);

    // Shown only for a service (Prestation).
    panelProportion_ = panneau(centre(), QStringLiteral("PanelProportion"));
    auto* proportion = new QGridLayout(panelProportion_);
    cbPropNuits_ = caseACocher(panelProportion_, u"Proportionnel au nombre de nuits"_qs, QStringLiteral("cbPropNuits"),
        u"Cochez si vous souhaitez que le programme propose un nombre multiple du nombre de "
        u"nuits"_qs);
    cbPropPers_ = caseACocher(panelProportion_, u"au nombre de personnes"_qs, QStringLiteral("cbPropPers"),
        u"Cochez si vous souhaitez que le programme propose un nombre multiple du nombre de "
        u"personnes"_qs);
    cbAjoutAuto_ = caseACocher(panelProportion_,
        u"Ajouter automatiquement cette prestation à toutes les réservations"_qs, QStringLiteral("cbAjoutAuto"));
    proportion->addWidget(cbPropNuits_, 0, 0);
    proportion->addWidget(cbPropPers_, 0, 1);
    proportion->addWidget(cbAjoutAuto_, 1, 0, 1, 2);
    proportion->setColumnStretch(1, 1);
    principale->addWidget(panelProportion_);

    // The price panel holds, in order: the option boxes, the plain price line, the VAT frame and
    // the colour row.
    panelPrix_ = panneau(centre(), QStringLiteral("PanelPrix"));
    auto* prix = new QGridLayout(panelPrix_);
    prix->setVerticalSpacing(6);
    cbTarifSimple_ = caseACocher(panelPrix_, QStringLiteral("Tarif unique"), QStringLiteral("cbTarifSimple"));
    cbOffert_ = caseACocher(panelPrix_, QStringLiteral("Prestation offerte"), QStringLiteral("cbOffert"),
        u"Lorsque la case est cochée, le prix de la prestation sera mentionné, mais le total de la "
        u"réservation restera inchangé"_qs);
    cbSansTVA_ = caseACocher(panelPrix_, u"Non soumis à TVA"_qs, QStringLiteral("cbSansTVA"));
    lblPrix_ = new QLabel(QStringLiteral("Prix"), panelPrix_);
    lblPrix_->setObjectName(QStringLiteral("LblPrix"));
    // The plain price, shown only for a service not subject to VAT; otherwise the amounts are
    // entered in cadreTVA_.
    edPrix_ = new EditNombre(panelPrix_);
    edPrix_->setObjectName(QStringLiteral("edPrix"));
    edPrix_->setMaximumWidth(140);
    lblPrix_->setBuddy(edPrix_);
    // Bound to ligne_ by afficherZonePrix, so amounts typed in it land directly in the item
    // record.
    cadreTVA_ = new TCadreDetailTVA(contexte(), panelPrix_);
    cadreTVA_->setObjectName(QStringLiteral("CadreTVA"));
    ajouterCadre(cadreTVA_);
    cbAffCouleur_
        = caseACocher(panelPrix_, QStringLiteral("Faire apparaitre en couleur"), QStringLiteral("cbAffCouleur"));
    lblCouleur_ = new QLabel(u"Couleur d'affichage :"_qs, panelPrix_);
    lblCouleur_->setObjectName(QStringLiteral("LblCouleur"));
    panelCouleur_ = new QFrame(panelPrix_);
    panelCouleur_->setObjectName(QStringLiteral("PanelCouleur"));
    panelCouleur_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panelCouleur_->setFixedSize(64, 24);
    // Without autoFillBackground the Window colour set by afficherCouleur would not be painted.
    panelCouleur_->setAutoFillBackground(true);
    panelCouleur_->setToolTip(u"Couleur d'affichage dans le planning. Double-cliquez pour la choisir"_qs);
    // The filter turns a double click on the swatch into choisirCouleur.
    panelCouleur_->installEventFilter(this);

    auto* options = new QHBoxLayout;
    options->setSpacing(18);
    options->addWidget(cbTarifSimple_);
    options->addWidget(cbOffert_);
    options->addWidget(cbSansTVA_);
    options->addStretch(1);
    prix->addLayout(options, 0, 0, 1, 2);
    auto* lignePrix = new QHBoxLayout;
    lignePrix->addWidget(lblPrix_);
    lignePrix->addWidget(edPrix_);
    lignePrix->addStretch(1);
    prix->addLayout(lignePrix, 1, 0, 1, 2);
    prix->addWidget(cadreTVA_, 2, 0, 1, 2);
    auto* couleur = new QHBoxLayout;
    couleur->setSpacing(8);
    couleur->addWidget(cbAffCouleur_);
    couleur->addSpacing(16);
    couleur->addWidget(lblCouleur_);
    couleur->addWidget(panelCouleur_);
    couleur->addStretch(1);
    prix->addLayout(couleur, 3, 0, 1, 2);
    principale->addWidget(panelPrix_);

    lblTarif_ = new QLabel(texteTarifDetaille, centre());
    lblTarif_->setObjectName(QStringLiteral("LblTarif"));
    lblTarif_->setWordWrap(true);
    principale->addWidget(lblTarif_);
    // Three columns: the Applicable check, the label and the price (TTC1 + TTC2). Only the check
    // cell can be changed by the user.
    grilleTarifs_ = new QTableWidget(0, 3, centre());
    grilleTarifs_->setObjectName(QStringLiteral("GrilleTarifs"));
    grilleTarifs_->setHorizontalHeaderLabels({QStringLiteral("Applicable"), u"Libellé"_qs, QStringLiteral("Prix")});
    grilleTarifs_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grilleTarifs_->setSelectionMode(QAbstractItemView::SingleSelection);
    grilleTarifs_->verticalHeader()->hide();
    // Each row is the font height plus 8 pixels.
    grilleTarifs_->verticalHeader()->setDefaultSectionSize(grilleTarifs_->fontMetrics().height() + 8);
    grilleTarifs_->horizontalHeader()->setStretchLastSection(true);
    grilleTarifs_->setColumnWidth(0, 90);
    grilleTarifs_->setColumnWidth(1, 240);
    grilleTarifs_->setMinimumHeight(110);
    principale->addWidget(grilleTarifs_, 2);
    // Edits tarifCourant_, the copy of the selected tariff row, and never tarifs_ directly.
    cadreTVATarif_ = new TCadreDetailTVA(contexte(), centre());
    cadreTVATarif_->setObjectName(QStringLiteral("CadreTVATarif"));
    ajouterCadre(cadreTVATarif_);
    principale->addWidget(cadreTVATarif_);

    // Visibility by kind.
    const bool hebergement = typePrest_ == typeprest::Hebergement;
    const bool prestation = typePrest_ == typeprest::Prestation;
    panelCapacite_->setVisible(hebergement);
    panelProportion_->setVisible(prestation);
    cbTarifSimple_->setVisible(hebergement);
    cbOffert_->setVisible(prestation);
    for (QWidget* w : {static_cast<QWidget*>(cbAffCouleur_), static_cast<QWidget*>(lblCouleur_),
             static_cast<QWidget*>(panelCouleur_)})
        w->setVisible(typePrest_ != typeprest::Repas);
    cbSansTVA_->setVisible(prestation);

    // toggled also fires on setChecked; charger blocks it with a QSignalBlocker and calls
    // afficherZonePrix itself once ligne_ is settled.
    connect(cbTarifSimple_, &QCheckBox::toggled, this, [this] { afficherZonePrix(); });
    // clicked fires only for a user action, so charger setting the box never triggers the price
    // conversion in sansTVAChange.
    connect(cbSansTVA_, &QCheckBox::clicked, this, &TFrmPrestation::sansTVAChange);
    // Only user typing reaches here. Text that does not parse leaves Prix as it was.
    connect(edPrix_, &QLineEdit::textEdited, this, [this] {
        bool ok = false;
        const QVariant valeur = edPrix_->valeur(&ok);
        if (ok) ligne_.setValue(u"Prix"_qs, valeur);
    });
    // choisirCouleur refuses to open while the swatch is disabled, so unticking the box also
    // blocks choosing a colour.
    connect(cbAffCouleur_, &QCheckBox::toggled, panelCouleur_, &QWidget::setEnabled);
    connect(cbAffCouleur_, &QCheckBox::clicked, this, [this] { planning_ = true; });
    connect(cbDansPourcent_, &QCheckBox::clicked, this, [this] { planning_ = true; });
    // The new row is the first argument. Moving to another column of the same row leaves the frame
    // bound as it is.
    connect(grilleTarifs_, &QTableWidget::currentCellChanged, this, [this](int ligne) {
        if (ligne != ligneTarif_) lierTarifCourant();
    });
    connect(grilleTarifs_, &QTableWidget::cellClicked, cadreTVATarif_, &TCadreDetailTVA::ActualiserTotaux);
    // Only the check column matters. Signals are blocked while the grid is filled, so only user
    // clicks arrive here. tarifCourant_ is updated too; otherwise the next frame edit, which
    // copies it back whole, would undo the Applicable change.
    connect(grilleTarifs_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* element) {
        if (element->column() != 0 || element->row() >= tarifs_.size()) return;
        const int applicable = element->checkState() == Qt::Checked ? 1 : 0;
        tarifs_[element->row()].setValue(u"Applicable"_qs, applicable);
        if (element->row() == ligneTarif_) tarifCourant_.setValue(u"Applicable"_qs, applicable);
        tarifsModifies_ = true;
    });
    // The whole row is copied back, then its price cell is redrawn. Nothing happens when no row is
    // bound (ligneTarif_ is -1).
    connect(cadreTVATarif_, &TCadreDetailTVA::ligneModifiee, this, [this] {
        if (ligneTarif_ < 0 || ligneTarif_ >= tarifs_.size()) return;
        tarifs_[ligneTarif_] = tarifCourant_;
        tarifsModifies_ = true;
        afficherPrixTarif(ligneTarif_);
    });

    // Accommodation gets the largest size, a service a medium one, a meal the smallest.
    if (hebergement)
        resize(740, 720);
    else
        resize(640, typePrest_ == typeprest::Prestation ? 600 : 480);
}

void TFrmPrestation::charger(const QSqlRecord& ligne, bool nouveau)
{
    // charger resets every per-record flag, so it can be reused by navigation and by reloading
    // after a refused save.
    ligne_ = ligne;
    nouveau_ = nouveau;
    nomAverti_.clear();
    couleurChoisie_ = false;
    tarifsModifies_ = false;
    const bool hebergement = typePrest_ == typeprest::Hebergement;
    // Fields the kind does not show are forced: an accommodation is never proportional, and other
    // kinds always have a single price. Because origine_ is taken afterwards, these values are
    // saved but do not count as changes.
    if (hebergement) {
        ligne_.setValue(u"PropNuits"_qs, 0);
        ligne_.setValue(u"PropPers"_qs, 0);
    } else {
        ligne_.setValue(u"TarifSimple"_qs, 1);
    }

    edNom_->setText(ligne_.value(u"Nom"_qs).toString());
    const QString description = ligne_.value(u"Description"_qs).toString();
    // mightBeRichText is a heuristic: text it judges to be HTML is loaded as HTML, anything else
    // as plain text.
    if (Qt::mightBeRichText(description))
        edDescription_->setHtml(description);
    else
        edDescription_->setPlainText(description);
    // Cleared so that appliquerControles leaves Description untouched until the user edits it; an
    // HTML round trip would otherwise differ from the stored text.
    edDescription_->document()->setModified(false);
    edCapacite_->setValue(ligne_.value(u"Capacite"_qs).toInt());
    cbDansPourcent_->setChecked(lignes::booleen(ligne_.value(u"DansPourcent"_qs)));
    cbPropNuits_->setChecked(lignes::booleen(ligne_.value(u"PropNuits"_qs)));
    cbPropPers_->setChecked(lignes::booleen(ligne_.value(u"PropPers"_qs)));
    cbAjoutAuto_->setChecked(lignes::booleen(ligne_.value(u"AjoutAuto"_qs)));
    cbOffert_->setChecked(lignes::booleen(ligne_.value(u"Offert"_qs)));
    cbAffCouleur_->setChecked(lignes::booleen(ligne_.value(u"AffCouleur"_qs)));
    panelCouleur_->setEnabled(cbAffCouleur_->isChecked());
    // SansTVA is only ever ticked for a service.
    cbSansTVA_->setChecked(typePrest_ == typeprest::Prestation && lignes::booleen(ligne_.value(u"SansTVA"_qs)));
    edPrix_->setValeur(ligne_.value(u"Prix"_qs));
    const QVariant couleur = ligne_.value(u"Couleur"_qs);
    // Without a colour of its own the panel shows the zone titles' colour.
    couleur_ = couleurs::versQColor(couleur.isNull() ? commun().couleurs()[6] : couleur.toInt());
    afficherCouleur();

    // The tariffs are loaded before afficherZonePrix runs, so that lierTarifCourant finds the
    // rows.
    chargerTarifs();
    {
        // The blocker keeps toggled from calling afficherZonePrix before origine_ is built; the
        // call at the end does it once.
        const QSignalBlocker blocage(cbTarifSimple_);
        cbTarifSimple_->setChecked(!hebergement || lignes::booleen(ligne_.value(u"TarifSimple"_qs)));
    }
    // What the controls show is the reference of the changes; the current rates accepted
    // when the frame is bound are one.
    origine_ = ligne_;
    appliquerControles(origine_);
    // The frame is bound anew: a record saved at other rates asks about them once more.
    cadreTVA_->lier(nullptr);
    afficherZonePrix();
    // The cursor always starts in the name field.
    edNom_->setFocus(Qt::OtherFocusReason);
}

void TFrmPrestation::chargerTarifs()
{
    // Only an accommodation has tariff rows; every other kind leaves the grid empty. ligneTarif_
    // is reset so the next binding starts from no row.
    tarifs_.clear();
    ligneTarif_ = -1;
    if (typePrest_ == typeprest::Hebergement) {
        if (nouveau_) {
            tarifs_ = tarification().TarifsNouvelHebergement();
        } else {
            // A tariff type created since the last opening becomes applicable at price 0,
            // and every row takes the current rates.
            tarification().CompleterTarifs(identifiant());
            tarifs_ = tarification().TarifsHebergement(identifiant());
        }
    }
    remplirGrilleTarifs();
}

void TFrmPrestation::remplirGrilleTarifs()
{
    // With signals blocked, filling the cells neither marks tarifsModifies_ nor emits
    // currentCellChanged, and the row-0 selection at the end is silent; the binding is done later
    // by afficherZonePrix.
    const QSignalBlocker blocage(grilleTarifs_);
    grilleTarifs_->setRowCount(int(tarifs_.size()));
    for (int i = 0; i < tarifs_.size(); ++i) {
        const QSqlRecord& t = tarifs_.at(i);
        auto* applicable = new QTableWidgetItem;
        applicable->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        applicable->setCheckState(lignes::booleen(t.value(u"Applicable"_qs)) ? Qt::Checked : Qt::Unchecked);
        grilleTarifs_->setItem(i, 0, applicable);
        auto* libelle = new QTableWidgetItem(t.value(u"Libelle"_qs).toString());
        libelle->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        grilleTarifs_->setItem(i, 1, libelle);
        auto* prix = new QTableWidgetItem;
        prix->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        prix->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grilleTarifs_->setItem(i, 2, prix);
        afficherPrixTarif(i);
    }
    if (!tarifs_.isEmpty()) grilleTarifs_->setCurrentCell(0, 1);
}

void TFrmPrestation::afficherPrixTarif(int ligne)
{
    // Does nothing when the row has no price cell or no tariff record.
    QTableWidgetItem* prix = grilleTarifs_->item(ligne, 2);
    if (!prix || ligne >= tarifs_.size()) return;
    const QSqlRecord& t = tarifs_.at(ligne);
    const QSignalBlocker blocage(grilleTarifs_);
    // Shows TTC1 + TTC2, e.g. 40 and 2.5 give "42,50"; the blocker keeps setText from emitting
    // itemChanged.
    prix->setText(textePrix(t.value(u"TTC1"_qs).toDouble() + t.value(u"TTC2"_qs).toDouble()));
}

void TFrmPrestation::lierTarifCourant()
{
    // With no current row, the first row is used when there is one. The frame is unbound and
    // ligneTarif_ set to -1 when there are no rows or the frame is hidden, so afficherZonePrix
    // must set its visibility before calling this.
    int ligne = grilleTarifs_->currentRow();
    if (ligne < 0 && !tarifs_.isEmpty()) ligne = 0;
    if (ligne < 0 || ligne >= tarifs_.size() || cadreTVATarif_->isHidden()) {
        ligneTarif_ = -1;
        cadreTVATarif_->lier(nullptr);
        return;
    }
    ligneTarif_ = ligne;
    // The frame edits a copy; its changes come back to tarifs_ through ligneModifiee.
    tarifCourant_ = tarifs_.at(ligne);
    cadreTVATarif_->lier(&tarifCourant_);
}

// Chooses one of three price zones. A service without VAT shows the plain price. Any other single
// price shows cadreTVA_. An accommodation without "Tarif unique" shows the grid and its frame. For
// example, a meal gives simple true and sansTVA false, so only cadreTVA_ is shown.
void TFrmPrestation::afficherZonePrix()
{
    const bool hebergement = typePrest_ == typeprest::Hebergement;
    const bool simple = !hebergement || cbTarifSimple_->isChecked();
    const bool sansTVA = typePrest_ == typeprest::Prestation && cbSansTVA_->isChecked();
    lblPrix_->setVisible(simple && sansTVA);
    edPrix_->setVisible(simple && sansTVA);
    cadreTVA_->setVisible(simple && !sansTVA);
    // The frame is bound only when it is not already on ligne_, so repeated calls do not rebind
    // it.
    if (simple && !sansTVA && cadreTVA_->ligne() != &ligne_) cadreTVA_->lier(&ligne_);
    const bool detaille = hebergement && !simple;
    lblTarif_->setVisible(detaille);
    grilleTarifs_->setVisible(detaille);
    cadreTVATarif_->setVisible(detaille);
    lblTarif_->setText(detaille ? texteTarifDetaille : u"Tarif détaillé"_qs);
    if (detaille)
        lierTarifCourant();
    else
        cadreTVATarif_->lier(nullptr);
}

// Ticking sets the plain price to TTC1 + TTC2 (e.g. 30 and 5 give 35) and stores it in Prix.
// Unticking rebuilds the VAT parts only when both rates are 0: the plain price becomes TTC1 at the
// rates from the options, TTC2 becomes 0, and calculerDepuisTTC runs for each part. Otherwise the
// parts stay as they were.
void TFrmPrestation::sansTVAChange(bool sansTVA)
{
    if (sansTVA) {
        edPrix_->setValeur(ligne_.value(u"TTC1"_qs).toDouble() + ligne_.value(u"TTC2"_qs).toDouble());
        ligne_.setValue(u"Prix"_qs, edPrix_->valeur());
    } else if (ligne_.value(u"Taux1"_qs).toDouble() == 0 && ligne_.value(u"Taux2"_qs).toDouble() == 0) {
        // Back under VAT: the plain price becomes the gross part at the current rates.
        const OptionsMemoire& options = contexte().velorin.options().memoire();
        ligne_.setValue(u"Taux1"_qs, options.Taux1);
        ligne_.setValue(u"Taux2"_qs, options.Taux2);
        ligne_.setValue(u"TTC1"_qs, edPrix_->valeur().toDouble());
        ligne_.setValue(u"TTC2"_qs, 0.0);
        calculerDepuisTTC(ligne_, 1);
        calculerDepuisTTC(ligne_, 2);
    }
    // Unbinding first makes afficherZonePrix bind the frame again, so it reads the amounts just
    // changed.
    cadreTVA_->lier(nullptr);
    afficherZonePrix();
}

void TFrmPrestation::afficherCouleur()
{
    QPalette p = panelCouleur_->palette();
    // With autoFillBackground set, the Window role is the swatch's background.
    p.setColor(QPalette::Window, couleur_);
    panelCouleur_->setPalette(p);
}

void TFrmPrestation::choisirCouleur()
{
    // Ignored for a meal (hidden) or when the colour display is unticked (disabled).
    if (!panelCouleur_->isEnabled() || panelCouleur_->isHidden()) return;
    const QColor choisie
        = choixCouleur_ ? choixCouleur_(couleur_) : QColorDialog::getColor(couleur_, this, lblCouleur_->text());
    if (!choisie.isValid()) return;
    couleur_ = choisie;
    // couleurChoisie_ makes appliquerControles store the colour even while it is not displayed.
    couleurChoisie_ = true;
    planning_ = true;
    afficherCouleur();
}

// Writes only the fields the kind's controls cover, so it can be applied to ligne_, to a copy for
// modifie, and to origine_. The name is trimmed, e.g. "  Gîte " becomes "Gîte".
void TFrmPrestation::appliquerControles(QSqlRecord& ligne) const
{
    ligne.setValue(u"Nom"_qs, edNom_->text().trimmed());
    if (edDescription_->document()->isModified())
        ligne.setValue(u"Description"_qs, edDescription_->document()->isEmpty() ? QString() : edDescription_->toHtml());
    const bool hebergement = typePrest_ == typeprest::Hebergement;
    const bool prestation = typePrest_ == typeprest::Prestation;
    if (hebergement) {
        ligne.setValue(u"Capacite"_qs, edCapacite_->value());
        ligne.setValue(u"DansPourcent"_qs, cbDansPourcent_->isChecked() ? 1 : 0);
        ligne.setValue(u"TarifSimple"_qs, cbTarifSimple_->isChecked() ? 1 : 0);
    }
    if (prestation) {
        ligne.setValue(u"PropNuits"_qs, cbPropNuits_->isChecked() ? 1 : 0);
        ligne.setValue(u"PropPers"_qs, cbPropPers_->isChecked() ? 1 : 0);
        ligne.setValue(u"AjoutAuto"_qs, cbAjoutAuto_->isChecked() ? 1 : 0);
        ligne.setValue(u"Offert"_qs, cbOffert_->isChecked() ? 1 : 0);
        ligne.setValue(u"SansTVA"_qs, cbSansTVA_->isChecked() ? 1 : 0);
        // Prix is taken from the edit only without VAT; otherwise the amounts are already in
        // ligne_ through cadreTVA_.
        if (cbSansTVA_->isChecked()) ligne.setValue(u"Prix"_qs, edPrix_->valeur());
    }
    if (typePrest_ != typeprest::Repas) ligne.setValue(u"AffCouleur"_qs, cbAffCouleur_->isChecked() ? 1 : 0);
    // The panel's colour is kept whether the colour is shown or not; an item that never had
    // one keeps none until a colour is chosen or shown.
    if (couleurChoisie_ || cbAffCouleur_->isChecked() || !ligne.value(u"Couleur"_qs).isNull())
        ligne.setValue(u"Couleur"_qs, couleurs::depuisQColor(couleur_));
}

bool TFrmPrestation::modifie() const
{
    // A new item, or any tariff change, always counts. Otherwise the controls are applied to a
    // copy of ligne_, which already holds amounts typed in the VAT frame, and the copy is compared
    // with origine_.
    if (nouveau_ || tarifsModifies_) return true;
    QSqlRecord actuelle = ligne_;
    appliquerControles(actuelle);
    return !lignes::memesValeurs(actuelle, origine_);
}

bool TFrmPrestation::verifierNom()
{
    // A name already warned about is not warned about again: one that differs from another
    // only by letter case may be kept, and the cursor must be able to leave the field.
    if (verificationNom_ || edNom_->text() == nomAverti_) return true;
    // verificationNom_ keeps a nested call from starting while NomPrestationLibre runs.
    verificationNom_ = true;
    const bool libre = catalogue().NomPrestationLibre(edNom_->text(), identifiant());
    verificationNom_ = false;
    if (libre) return true;
    // The rejected name is remembered, so the next FocusOut with the same text passes.
    nomAverti_ = edNom_->text();
    edNom_->setFocus(Qt::OtherFocusReason);
    return false;
}

bool TFrmPrestation::Valider()
{
    // A blank or whitespace-only name is refused. The uniqueness of the name is checked only when
    // leaving the field, not here.
    if (edNom_->text().trimmed().isEmpty()) {
        dialogues().avertissement(u"Vous devez indiquer un nom."_qs);
        edNom_->setFocus(Qt::OtherFocusReason);
        return false;
    }
    return enregistrer();
}

bool TFrmPrestation::enregistrer()
{
    // The controls go into ligne_ first. The save itself works on copies, so a refused save leaves
    // ligne_ and tarifs_ unchanged apart from those controls.
    appliquerControles(ligne_);
    QSqlRecord copie = ligne_;
    QList<QSqlRecord> tarifs = tarifs_;
    std::function<void(int)> ecrireTarifs;
    // Tariff rows are written only for an accommodation that is new or whose tariffs changed. The
    // callback receives an id from EnregistrerPrestation and captures the local list by reference,
    // which lives through that call.
    if (typePrest_ == typeprest::Hebergement && (nouveau_ || tarifsModifies_))
        ecrireTarifs = [this, &tarifs](int id) { tarification().ecrireTarifs(id, tarifs); };
    if (!catalogue().EnregistrerPrestation(copie, ecrireTarifs)) {
        relireSiModifieeAilleurs();
        return false;
    }
    // The record comes back from the save and replaces ligne_, and origine_ is rebuilt from it, so
    // modifie starts again from false.
    ligne_ = copie;
    if (ecrireTarifs) tarifs_ = tarifs;
    nouveau_ = false;
    tarifsModifies_ = false;
    enregistre_ = true;
    edDescription_->document()->setModified(false);
    origine_ = ligne_;
    appliquerControles(origine_);
    return true;
}

void TFrmPrestation::relireSiModifieeAilleurs()
{
    // A new item has nothing stored to read back.
    if (nouveau_) return;
    // A save refused because another workstation saved the item or its tariffs since they
    // were read: the screen shows them as stored now.
    const QSqlRecord stockee = catalogue().ModifierPrestation(typePrest_, identifiant());
    if (stockee.isEmpty()) return;
    // The screen is reloaded, and the typed changes discarded, when the stored item has another
    // version, or for an accommodation when any tariff row matched by Identifiant does. Otherwise
    // the screen keeps what was typed.
    bool autre = !lignes::memeVersion(stockee, ligne_);
    if (!autre && typePrest_ == typeprest::Hebergement) {
        const QList<QSqlRecord> tarifsStockes = tarification().TarifsHebergement(identifiant());
        for (const QSqlRecord& tarif : tarifs_)
            for (const QSqlRecord& stocke : tarifsStockes)
                if (stocke.value(u"Identifiant"_qs) == tarif.value(u"Identifiant"_qs)
                    && !lignes::memeVersion(stocke, tarif))
                    autre = true;
    }
    if (autre) charger(stockee, false);
}

void TFrmPrestation::naviguer(const std::function<int(int position, int nombre)>& cible)
{
    // Pending changes are saved first; a refused save keeps the current item on screen.
    if (modifie() && !Valider()) return;
    const QList<int> identifiants = catalogue().ListerIdentifiants(typePrest_);
    if (identifiants.isEmpty()) return;
    // indexOf gives -1 when the item is not in the list; cible then receives -1 as the position.
    const int position = int(identifiants.indexOf(identifiant()));
    // The target is clamped to the list. With 5 items at position 4, a "next" of 5 becomes 4 again
    // and nothing is loaded.
    const int nouvelle = qBound(0, cible(position, int(identifiants.size())), int(identifiants.size()) - 1);
    if (nouvelle == position) return;
    const QSqlRecord ligne = catalogue().ModifierPrestation(typePrest_, identifiants.at(nouvelle));
    if (ligne.isEmpty()) return;
    charger(ligne, false);
}

bool TFrmPrestation::eventFilter(QObject* objet, QEvent* evenement)
{
    // A double click on the swatch is consumed here and not passed on.
    if (objet == panelCouleur_ && evenement->type() == QEvent::MouseButtonDblClick) {
        choisirCouleur();
        return true;
    }
    // The name is checked when focus leaves it, unless it goes to another window or popup, to the
    // Annuler button, or the dialog is hidden.
    if (objet == edNom_ && evenement->type() == QEvent::FocusOut) {
        const auto raison = static_cast<QFocusEvent*>(evenement)->reason();
        // Leaving for another window (a message, a menu) or for "&Annuler" is not leaving the field.
        const bool versAnnuler = QApplication::focusWidget() == btnAnnuler();
        if (raison != Qt::ActiveWindowFocusReason && raison != Qt::PopupFocusReason && !versAnnuler && isVisible())
            verifierNom();
    }
    return T_FrmSaisieStd::eventFilter(objet, evenement);
}

} // namespace velorin
