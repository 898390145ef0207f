/*
 * Builds the amounts frame of the reservation editor: the price and VAT, discount, deposit,
 * payments, contract dates, invoice number, commission, copy address, preview and documents menu,
 * plus a hidden panel for group amounts. The constructor creates every control and wires it to the
 * frame's signals. `disposer` then lays the captions and fields as a grid, either in two pairs per
 * row or one per row. The editor fills the two drop-downs with `remplirListes`, shows a
 * reservation with `afficher` and a fresh price with `afficherTotal`, and reads the user's choices
 * back through the accessors.
 */
#include "reservations/screens/TCadreMontantsReserv.h"

#include "base/Horloge.h"
#include "billing/Facturation.h"
#include "catalogue/CalculsSejour.h"
#include "catalogue/Tarification.h"
#include "reservations/Reservations.h"
#include "ui/ChampsSaisie.h"
#include "ui/ContexteEcrans.h"
#include "ui/MiseEnForme.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>

namespace velorin {

using namespace miseEnForme;

namespace {

// Fields shown side by side as one.
QWidget* groupe(std::initializer_list<QWidget*> champs, QWidget* parent)
{
    // The fields are re-parented into one container with a horizontal layout, so that a grid cell
    // can hold them as a single widget; the trailing stretch keeps them packed to the left.
    auto* conteneur = new QWidget(parent);
    auto* r = new QHBoxLayout(conteneur);
    r->setContentsMargins(0, 0, 0, 0);
    r->setSpacing(4);
    for (QWidget* w : champs) {
        w->setParent(conteneur);
        r->addWidget(w);
    }
    r->addStretch(1);
    return conteneur;
}

} // namespace

TCadreMontantsReserv::TCadreMontantsReserv(ContexteEcrans& contexte, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("CadreMontants"));
    construire(contexte);
    connecter();
}

void TCadreMontantsReserv::construire(ContexteEcrans& contexte)
{
    QWidget* c = this;

    // Every amount field is 9 characters wide and gets a tooltip only when one is given;
    // `modifiable` false makes it read-only, as for the total, VAT, already paid and amount due.
    const auto montant = [c](const QString& nom, const QString& bulle, bool modifiable) {
        auto* champ = new SaisieMontant(c);
        champ->setObjectName(nom);
        if (!bulle.isEmpty()) champ->setToolTip(bulle);
        largeurCaracteres(champ, 9);
        if (!modifiable) lectureSeule(champ);
        return champ;
    };
    edPrixTotal_
        = montant(QStringLiteral("edPrixTotal"), u"Prix total de la réservation, calculé automatiquement"_qs, false);
    edDontTVA_ = montant(QStringLiteral("edDontTVA"), {}, false);
    btnDetailTTC_ = new QToolButton(c);
    btnDetailTTC_->setObjectName(QStringLiteral("BtnDetailTTC"));
    btnDetailTTC_->setText(u"Détail…"_qs);
    btnDetailTTC_->setToolTip(u"Voir le détail du montant TTC"_qs);

    edRemise_ = montant(QStringLiteral("edRemise"), u"Montant ou taux de remise"_qs, true);
    cbTypeRemise_ = new QComboBox(c);
    cbTypeRemise_->setObjectName(QStringLiteral("cbTypeRemise"));
    cbTypeRemise_->addItems({u"€"_qs, u"%"_qs});
    cbTypeRemise_->setToolTip(u"Choisissez entre remise en montant, ou en pourcentage"_qs);

    cbAvecArrhes_ = new QCheckBox(u"Avec arrhes"_qs, c);
    cbAvecArrhes_->setObjectName(QStringLiteral("cbAvecArrhes"));
    cbAvecArrhes_->setToolTip(u"Cochez la case pour demander une somme au moment de la réservation."_qs);
    edAcompte_
        = montant(QStringLiteral("edAcompte"), u"Montant des arrhes ou de l'acompte, calculé automatiquement"_qs, true);

    edDejaPaye_ = montant(QStringLiteral("edDejaPaye"), {}, false);
    btnPaiements_ = new QPushButton(u"Paiements…"_qs, c);
    btnPaiements_->setObjectName(QStringLiteral("BtnPaiements"));
    btnPaiements_->setToolTip(u"Saisie du détail des paiements "_qs);
    edResteDu_ = montant(QStringLiteral("edResteDu"), {}, false);

    // The entry date is display-only: read-only, with no spin buttons and no calendar, and
    // focusable only by a click. It is also left out of `ordreTabulation`.
    edDateSaisie_ = new ChampDate(c);
    edDateSaisie_->setObjectName(QStringLiteral("edDateSaisie"));
    edDateSaisie_->setReadOnly(true);
    edDateSaisie_->setButtonSymbols(QAbstractSpinBox::NoButtons);
    edDateSaisie_->setCalendarPopup(false);
    edDateSaisie_->setFocusPolicy(Qt::ClickFocus);
    edDateEdition_ = new ChampDate(c);
    edDateEdition_->setObjectName(QStringLiteral("edDateEdition"));
    edDateEdition_->setToolTip(u"Date d'édition du contrat de réservation"_qs);
    edDateConfirmation_ = new ChampDate(c);
    edDateConfirmation_->setObjectName(QStringLiteral("edDateConfirmation"));
    edDateConfirmation_->setToolTip(u"Date à laquelle la réservation a été confirmée"_qs);
    // The lambdas hold a reference to the clock that lives in `contexte.services`, so that clock
    // must outlive both date fields.
    Horloge& horloge = contexte.services.horloge;
    for (ChampDate* d : {edDateEdition_, edDateConfirmation_})
        d->dateDepart = [&horloge] { return horloge.aujourdhui(); };
    edNumFacture_ = new QLineEdit(c);
    edNumFacture_->setObjectName(QStringLiteral("edNumFacture"));
    edNumFacture_->setToolTip(u"Numéro de facture attribué automatiquement"_qs);
    lectureSeule(edNumFacture_);

    cbCommission_ = new QComboBox(c);
    cbCommission_->setObjectName(QStringLiteral("cbCommission"));
    cbCommission_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    cbCommission_->setMinimumContentsLength(12);
    edMontantCom_ = montant(QStringLiteral("edMontantCom"), u"Montant de la commission à verser"_qs, true);

    cbCopieA_ = new QComboBox(c);
    cbCopieA_->setObjectName(QStringLiteral("cbCopieA"));
    cbCopieA_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cbCopieA_->setMinimumContentsLength(20);
    cbApercu_ = new QCheckBox(u"Aperçu"_qs, c);
    cbApercu_->setObjectName(QStringLiteral("cbApercu"));
    cbApercu_->setChecked(true);

    btnEditions_ = new QPushButton(u"Editions / Mails"_qs, c);
    btnEditions_->setObjectName(QStringLiteral("BtnEditions"));
    auto* menu = new QMenu(btnEditions_);
    menu->setObjectName(QStringLiteral("MenuEditions"));
    // `rang` is captured by value, so each action emits its own rank in menu order: 0 for
    // "Contrat" through 6 for "Mail Remerciement". Every action starts disabled, and only
    // `activerSorties` enables them.
    int rang = 0;
    for (const QString& texte : {u"Contrat"_qs, u"Facture"_qs, u"Fiche Réservation"_qs, u"Mail Libre"_qs,
             u"Mail Relance"_qs, u"Mail Accusé réception"_qs, u"Mail Remerciement"_qs}) {
        QAction* action = menu->addAction(texte);
        action->setEnabled(false);
        connect(action, &QAction::triggered, this, [this, r = rang] { emit document(r); });
        ++rang;
    }
    btnEditions_->setMenu(menu);
    // Enabled once the hosting program plugs the documents in.
    btnEditions_->setEnabled(false);

    // The group panel is a 4-column grid: the bold title spans row 0, the captions fill row 1 and
    // the three read-only amounts fill row 2. The stretch on column 3 keeps them to the left. The
    // panel stays hidden until `afficherGroupe` gets a group.
    panelRegroupement_ = new QWidget(c);
    panelRegroupement_->setObjectName(QStringLiteral("PanelRegroupement"));
    {
        auto* r = new QGridLayout(panelRegroupement_);
        r->setContentsMargins(0, 4, 0, 0);
        r->setHorizontalSpacing(8);
        edRegPrixTotal_ = montant(QStringLiteral("edRegPrixTotal"), {}, false);
        edRegDejaPaye_ = montant(QStringLiteral("edRegDejaPaye"), {}, false);
        edRegResteDu_ = montant(QStringLiteral("edRegResteDu"), {}, false);
        for (QLineEdit* e : {edRegPrixTotal_, edRegDejaPaye_, edRegResteDu_}) e->setParent(panelRegroupement_);
        auto* titre = new QLabel(u"Regroupement :"_qs, panelRegroupement_);
        QFont gras = titre->font();
        gras.setBold(true);
        titre->setFont(gras);
        r->addWidget(titre, 0, 0, 1, 3);
        r->addWidget(etiquette(u"Prix total"_qs, edRegPrixTotal_, panelRegroupement_), 1, 0);
        r->addWidget(etiquette(u"Déjà payé"_qs, edRegDejaPaye_, panelRegroupement_), 1, 1);
        r->addWidget(etiquette(u"Reste dû"_qs, edRegResteDu_, panelRegroupement_), 1, 2);
        r->addWidget(edRegPrixTotal_, 2, 0);
        r->addWidget(edRegDejaPaye_, 2, 1);
        r->addWidget(edRegResteDu_, 2, 2);
        r->setColumnStretch(3, 1);
    }
    panelRegroupement_->hide();

    // Pairs of a caption and its field, laid two by two or one by one (disposer).
    const auto paire = [this, c](QWidget* legende, std::initializer_list<QWidget*> champs) {
        QWidget* champ = champs.size() == 1 ? *champs.begin() : groupe(champs, c);
        champsContrat_.append(qMakePair(legende, champ));
    };
    paire(etiquette(u"Prix total"_qs, edPrixTotal_, c), {edPrixTotal_});
    paire(etiquette(u"Dont TVA"_qs, edDontTVA_, c), {edDontTVA_, btnDetailTTC_});
    paire(etiquette(u"Remise"_qs, edRemise_, c), {edRemise_, cbTypeRemise_});
    paire(cbAvecArrhes_, {edAcompte_});
    paire(etiquette(u"Déjà payé"_qs, edDejaPaye_, c), {edDejaPaye_, btnPaiements_});
    paire(etiquette(u"Reste dû"_qs, edResteDu_, c), {edResteDu_});
    paire(etiquette(u"Date saisie :"_qs, edDateSaisie_, c), {edDateSaisie_});
    paire(etiquette(u"N° Facture :"_qs, edNumFacture_, c), {edNumFacture_});
    paire(etiquette(u"Date édition :"_qs, edDateEdition_, c), {edDateEdition_});
    paire(etiquette(u"Confirmé le :"_qs, edDateConfirmation_, c), {edDateConfirmation_});
    paire(etiquette(u"Commission"_qs, cbCommission_, c), {cbCommission_});
    paire(etiquette(u"Montant Com."_qs, edMontantCom_, c), {edMontantCom_});
    // "Copie à" and the preview/documents group are kept apart from `champsContrat_`, because
    // `disposer` gives them full-width rows under the pairs.
    legendeCopieA_ = etiquette(u"Copie à"_qs, cbCopieA_, c);
    documents_ = groupe({cbApercu_, btnEditions_}, c);
}

void TCadreMontantsReserv::connecter()
{
    // Fields that only change what is stored emit `modifiee`. The discount type, the deposit
    // checkbox and the commission type also emit `prixAChanger`, because they change the computed
    // price.
    const auto modification = [this] { emit modifiee(); };
    const auto changementPrix = [this] {
        emit modifiee();
        emit prixAChanger();
    };
    // A discount edit always marks the reservation modified. It asks for repricing only when the
    // text is not blank and `lireNombre` accepts it, so an emptied or half-typed discount leaves
    // the price shown.
    connect(edRemise_, &QLineEdit::textEdited, this, [this](const QString& texte) {
        emit modifiee();
        if (!texte.trimmed().isEmpty() && lireNombre(texte)) emit prixAChanger();
    });
    connect(cbTypeRemise_, &QComboBox::activated, this, changementPrix);
    connect(cbAvecArrhes_, &QCheckBox::clicked, this, changementPrix);
    connect(edAcompte_, &QLineEdit::textEdited, this, modification);
    connect(cbCommission_, &QComboBox::activated, this, changementPrix);
    connect(edMontantCom_, &QLineEdit::textEdited, this, modification);
    connect(edDateEdition_, &ChampDate::dateModifiee, this, modification);
    connect(edDateConfirmation_, &ChampDate::dateModifiee, this, modification);
    connect(btnDetailTTC_, &QToolButton::clicked, this, &TCadreMontantsReserv::detailTTC);
    connect(btnPaiements_, &QPushButton::clicked, this, &TCadreMontantsReserv::paiements);
}

QList<QWidget*> TCadreMontantsReserv::ordreTabulation() const
{
    // Only editable or clickable controls appear here; the read-only amounts, the entry date and
    // the invoice number are skipped.
    return {btnDetailTTC_, edRemise_, cbTypeRemise_, cbAvecArrhes_, edAcompte_, btnPaiements_, edDateEdition_,
        edDateConfirmation_, cbCommission_, edMontantCom_, cbCopieA_, cbApercu_, btnEditions_};
}

void TCadreMontantsReserv::disposer(int paires)
{
    // A widget holds only one layout, so the former one is deleted before a new grid is built.
    // Deleting a layout leaves its widgets alive as children of this frame.
    delete layout();
    QGridLayout* g = grillePanneau(this);
    int ligne = 0;
    for (int i = 0; i < champsContrat_.size(); ++i) {
        // Pair i goes in column pair i % paires, and a row ends after the last pair of a row. With
        // 12 pairs and paires 2, the pairs fill rows 0–5 at columns 0/1 and 2/3, and `ligne` ends
        // at 6. With paires 1, they fill rows 0–11.
        const int colonne = 2 * (i % paires);
        g->addWidget(champsContrat_.at(i).first, ligne, colonne);
        g->addWidget(champsContrat_.at(i).second, ligne, colonne + 1);
        if (i % paires == paires - 1) ++ligne;
    }
    // A half-filled last row (an odd count with paires 2) still takes a row, so "Copie à" starts
    // below it.
    if (champsContrat_.size() % paires != 0) ++ligne;
    // The full-width rows span every field column: with paires 2, `largeur` is 3, so "Copie à"
    // sits at row 6 across columns 1–3, the documents at row 7, and the group panel at row 8
    // across columns 0–3.
    const int largeur = 2 * paires - 1;
    g->addWidget(legendeCopieA_, ligne, 0);
    g->addWidget(cbCopieA_, ligne++, 1, 1, largeur);
    g->addWidget(documents_, ligne++, 1, 1, largeur);
    g->addWidget(panelRegroupement_, ligne, 0, 1, largeur + 1);
    // Only the field columns (1, and also 3 with two pairs) stretch; the caption columns keep
    // their natural width.
    for (int i = 0; i < paires; ++i) g->setColumnStretch(2 * i + 1, 1);
    // The panel keeps the former sizes of its content until it is told.
    updateGeometry();
}

void TCadreMontantsReserv::remplirListes(const QStringList& adressesCopie, const QStringList& commissions)
{
    {
        // Each list keeps its current choice by text across the refill. When the text is no longer
        // listed, `findText` gives -1 and `qMax` falls back to entry 0, which is the blank entry
        // for "Copie à".
        const QString copie = cbCopieA_->currentText();
        // The blocker keeps the clear and refill from emitting index-change signals while the list
        // is rebuilt.
        const QSignalBlocker blocage(cbCopieA_);
        cbCopieA_->clear();
        cbCopieA_->addItem(QString());
        cbCopieA_->addItems(adressesCopie);
        cbCopieA_->setCurrentIndex(qMax(0, cbCopieA_->findText(copie)));
        // The drop-down shows the longest address whole.
        int largeur = 0;
        // The popup is made as wide as the widest entry plus 40 pixels, while the closed box keeps
        // its 20-character minimum.
        for (int i = 0; i < cbCopieA_->count(); ++i)
            largeur = qMax(largeur, cbCopieA_->fontMetrics().horizontalAdvance(cbCopieA_->itemText(i)));
        cbCopieA_->view()->setMinimumWidth(largeur + 40);
    }
    {
        const QString commission = cbCommission_->currentText();
        const QSignalBlocker blocage(cbCommission_);
        cbCommission_->clear();
        cbCommission_->addItems(commissions);
        cbCommission_->setCurrentIndex(qMax(0, cbCommission_->findText(commission)));
    }
}

void TCadreMontantsReserv::vider()
{
    for (QLineEdit* e : {static_cast<QLineEdit*>(edPrixTotal_), static_cast<QLineEdit*>(edAcompte_),
             static_cast<QLineEdit*>(edDejaPaye_), static_cast<QLineEdit*>(edResteDu_),
             static_cast<QLineEdit*>(edDontTVA_), edNumFacture_})
        e->clear();
    for (ChampDate* d : {edDateSaisie_, edDateEdition_, edDateConfirmation_}) d->setValeur({});
    // The discount goes back to "0" in euros and the commission to its first entry, so a blank
    // reservation carries no discount or commission.
    edRemise_->setText(QStringLiteral("0"));
    cbTypeRemise_->setCurrentIndex(remise::Euros);
    cbCommission_->setCurrentIndex(0);
    edMontantCom_->setText(QStringLiteral("0"));
}

void TCadreMontantsReserv::afficher(const TReservation& r, const QString& commission)
{
    // The deposit checkbox and the hidden group panel are set even for an unsaved reservation
    // (Identifiant -1). Every amount and date after the early return is kept only for a stored
    // one.
    cbAvecArrhes_->setChecked(r.AvecAcompte);
    cacherGroupe();
    if (r.Identifiant == -1) return;
    edPrixTotal_->setMontant(r.montants.Total);
    edAcompte_->setMontant(r.Acompte);
    edDejaPaye_->setMontant(r.DejaPaye);
    // The amount due is derived, not stored: a total of 120.50 with 40.25 paid shows 80.25,
    // rounded by `round2`.
    edResteDu_->setMontant(round2(r.montants.Total - r.DejaPaye));
    edDontTVA_->setMontant(r.montants.TVA1 + r.montants.TVA2);
    edRemise_->setText(texteMontant(r.ValRemise));
    // Index 1 is "%" and index 0 is "€", following the order of the items added in `construire`.
    cbTypeRemise_->setCurrentIndex(r.TypeRemise == remise::Pourcentage ? 1 : 0);
    edNumFacture_->setText(r.NumFac);
    // An empty commission name, or one missing from the list, selects entry 0.
    cbCommission_->setCurrentIndex(commission.isEmpty() ? 0 : qMax(0, cbCommission_->findText(commission)));
    edMontantCom_->setMontant(r.MontantCom);
    edDateSaisie_->setValeur(r.DateSaisie);
    edDateEdition_->setValeur(r.DateEnvContrat);
    edDateConfirmation_->setValeur(r.DateRecContrat);
}

void TCadreMontantsReserv::afficherGroupe(const TMontantsGroupe& groupe)
{
    // A negative total means there is no group. The panel is then left as it is, which after
    // `afficher` means hidden.
    if (groupe.PrixTotal < 0) return;
    edRegPrixTotal_->setText(texteMontant(groupe.PrixTotal));
    edRegDejaPaye_->setText(texteMontant(groupe.DejaPaye));
    edRegResteDu_->setText(texteMontant(groupe.ResteDu));
    panelRegroupement_->show();
}

void TCadreMontantsReserv::cacherGroupe()
{
    panelRegroupement_->hide();
}

void TCadreMontantsReserv::afficherTotal(const TTotalSejour& total)
{
    // A blank discount is shown as "0" alongside the new price.
    if (edRemise_->text().trimmed().isEmpty()) edRemise_->setText(QStringLiteral("0"));
    edPrixTotal_->setMontant(total.Montants.Total);
    edDontTVA_->setMontant(total.Montants.TVA1 + total.Montants.TVA2);
    edAcompte_->setMontant(total.Acompte);
    // The amount due is replaced only when the computation gives one; otherwise the value already
    // shown stays.
    if (total.ResteDu) edResteDu_->setMontant(*total.ResteDu);
    edMontantCom_->setMontant(total.MontantCom);
}

void TCadreMontantsReserv::setVerrouille(bool verrouille)
{
    // Only the deposit checkbox, the deposit amount and the two contract dates are disabled by the
    // lock.
    for (QWidget* w : std::initializer_list<QWidget*>{cbAvecArrhes_, edAcompte_, edDateEdition_, edDateConfirmation_})
        w->setEnabled(!verrouille);
}

void TCadreMontantsReserv::activerSorties(bool paiements, bool documents)
{
    btnPaiements_->setEnabled(paiements);
    btnEditions_->setEnabled(documents);
    // The menu actions were created disabled, so each one follows `documents` along with the
    // button.
    for (QAction* action : btnEditions_->menu()->actions()) action->setEnabled(documents);
}

QString TCadreMontantsReserv::commissionChoisie() const
{
    return cbCommission_->currentText().trimmed();
}

int TCadreMontantsReserv::typeRemise() const
{
    return cbTypeRemise_->currentIndex() == 1 ? remise::Pourcentage : remise::Euros;
}

QString TCadreMontantsReserv::copieA() const
{
    return cbCopieA_->currentText().trimmed();
}

bool TCadreMontantsReserv::apercu() const
{
    return cbApercu_->isChecked();
}

} // namespace velorin
