/*
 * Lets the user tick auxiliary tables to repair and choose whether to correct data, then runs
 * Reindexation on them with progress shown. Reindexer enters a working state through occupe_ and
 * afficherTravail. While it runs, Quitter, done and closeEvent do not close the screen; they set
 * arretDemande_, which the stop callback given to Reindexation returns.
 */
#include "maintenance/screens/TFrmReindexer.h"

#include "base/Dialogues.h"
#include "maintenance/Reindexation.h"
#include "ui/ProgressionEcran.h"
#include "ui/ServicesMetier.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace velorin {

TFrmReindexer::TFrmReindexer(ContexteEcrans& contexte, QWidget* parent)
    : T_FrmPI(contexte, parent)
{
    setWindowTitle(u"Réindexation des tables"_qs);
    setMinimumSize(480, 300);
    auto* disposition = new QVBoxLayout(centre());
    disposition->setContentsMargins(12, 12, 12, 8);
    auto* lancer
        = new QLabel(u"Pour lancer la réindexation, cliquez sur le bouton Reindexer, ci-dessous."_qs, centre());
    lancer->setWordWrap(true);
    disposition->addWidget(lancer);
    auto* reparer
        = new QLabel(u"Si vous avez rencontré un problème sur une des tables indiquées ci-dessous, cochez son "
                     u"nom afin que le programme effectue une réparation "_qs,
            centre());
    reparer->setWordWrap(true);
    disposition->addWidget(reparer);
    auto* grille = new QGridLayout;
    grille->setContentsMargins(24, 0, 0, 0);
    // There is one checkbox per auxiliary table, four per grid row. For example, index 5 goes to
    // row 1, column 1. Each box's caption is the libelle, which Reindexer later collects as the
    // table name.
    const auto& tables = Reindexation::tablesAuxiliaires();
    for (int i = 0; i < tables.size(); ++i) {
        auto* caseTable = new QCheckBox(tables.at(i).libelle, centre());
        caseTable->setObjectName(u"cb"_qs + tables.at(i).libelle);
        grille->addWidget(caseTable, i / 4, i % 4);
        cases_.append(caseTable);
    }
    disposition->addLayout(grille);
    cbCorriger_ = new QCheckBox(u"Corriger les données "_qs, centre());
    cbCorriger_->setObjectName(u"cbCorriger"_qs);
    cbCorriger_->setToolTip(u"En cochant cette case, le programme effectuera des corrections sur les données."_qs);
    disposition->addWidget(cbCorriger_);
    disposition->addStretch(1);
    lbAttention_ = new QLabel(u"Reindexation en cours, veuillez patienter s'il vous plait."_qs, centre());
    lbAttention_->setObjectName(u"lbAttention"_qs);
    lbAttention_->setAlignment(Qt::AlignCenter);
    QFont gras = lbAttention_->font();
    gras.setBold(true);
    lbAttention_->setFont(gras);
    lbProgression_ = new QLabel(centre());
    lbProgression_->setObjectName(u"lbProgression"_qs);
    barre_ = new QProgressBar(centre());
    barre_->setObjectName(u"BarreProgression"_qs);
    disposition->addWidget(lbAttention_);
    disposition->addWidget(lbProgression_);
    disposition->addWidget(barre_);

    btnReindexer_ = ajouterBouton(u"&Reindexer"_qs, u"BtnReindexer"_qs);
    btnQuitter_ = ajouterBouton(u"&Quitter"_qs, u"BtnQuitter"_qs);
    connect(btnReindexer_, &QPushButton::clicked, this, &TFrmReindexer::Reindexer);
    connect(btnQuitter_, &QPushButton::clicked, this, &TFrmReindexer::Quitter);
    // The progress widgets start hidden and the Reindexer button starts enabled.
    afficherTravail(false);
    resize(520, 320);
}

void TFrmReindexer::afficherTravail(bool visible)
{
    lbAttention_->setVisible(visible);
    lbProgression_->setVisible(visible);
    barre_->setVisible(visible);
    btnReindexer_->setEnabled(!visible);
    // During the work the Quitter button reads "Arrêter", and its click requests a stop instead of
    // closing.
    btnQuitter_->setText(visible ? u"&Arrêter"_qs : u"&Quitter"_qs);
}

void TFrmReindexer::Reindexer()
{
    // A call made while a run is in progress returns at once, so runs never overlap.
    if (occupe_) return;
    occupe_ = true;
    // The stop flag is cleared, so a stop requested during an earlier run does not end this one at
    // once.
    arretDemande_ = false;
    contexte().velorin.FermerTout();
    afficherTravail(true);
    lbProgression_->setText(u"Réindexation..."_qs);
    QStringList tables;
    // The tables are named by the captions of the checked boxes. An empty list is passed when none
    // is checked.
    for (QCheckBox* caseTable : cases_)
        if (caseTable->isChecked()) tables.append(caseTable->text());
    // This progress object lives only for this run and drives the label and bar.
    ProgressionEcran progression(lbProgression_, barre_, contexte().services.horloge);
    bool terminee = false;
    {
        CurseurAttente attente;
        // The lambda is the only path by which a stop reaches the work. It reads arretDemande_
        // when Reindexation calls it, so a stop takes effect only at those calls.
        terminee = Reindexation(commun()).Reindexer(
            tables, cbCorriger_->isChecked(), &progression, [this] { return arretDemande_; });
    }
    // The idle state is restored and occupe_ cleared before any message, so the dialog can close
    // again afterwards.
    afficherTravail(false);
    occupe_ = false;
    // A failure has shown its own message; a stopped run was asked for.
    if (terminee) dialogues().information(u"La réindexation des tables est terminée."_qs);
}

void TFrmReindexer::Quitter()
{
    if (occupe_) {
        // This only requests a stop. The dialog stays open until the run ends and a later click on
        // Quitter accepts it.
        arretDemande_ = true;
        return;
    }
    accept();
}

void TFrmReindexer::done(int resultat)
{
    // Escape or the window's close button while the work runs ask it to stop, as "&Arrêter".
    if (occupe_) {
        arretDemande_ = true;
        return;
    }
    T_FrmPI::done(resultat);
}

void TFrmReindexer::closeEvent(QCloseEvent* evenement)
{
    if (occupe_) {
        arretDemande_ = true;
        evenement->ignore();
        return;
    }
    T_FrmPI::closeEvent(evenement);
}

} // namespace velorin
