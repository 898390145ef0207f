/*
 * Edits the payment modes through a single-column grid of names, one name box, a navigator and
 * save/cancel buttons, with all entries going through modesPaiement_. Four fields hold the state:
 * ligne_ is the row shown (-1 when none), nouveau_ means a mode is being added, enEdition_ means
 * the box holds unsaved text, and affichage_ is raised while the code fills widgets. relire
 * reloads the list and clears the edit, afficher copies the state to the widgets, and majEtat
 * enables the controls. Moving to another mode, adding one or closing saves the typed name first,
 * and a refused save keeps the current row.
 */
#include "billing/screens/TFrmListeModeP.h"

#include "base/Dialogues.h"
#include "catalogue/Catalogue.h"
#include "store/AccesDonnees.h"
#include "ui/Navigateur.h"
#include "ui/PanneauDegrade.h"
#include "ui/ServicesMetier.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace velorin {

TFrmListeModeP::TFrmListeModeP(ContexteEcrans& contexte, QWidget* parent)
    : T_FrmPI(contexte, parent)
    , modesPaiement_(contexte.commun, contexte.velorin.acces(), contexte.velorin.catalogue())
{
    setWindowTitle(u"Modes de paiement"_qs);
    contexte.velorin.creerModesPaiement();

    auto* principale = new QVBoxLayout(centre());
    grille_ = new QTableWidget(0, 1, centre());
    grille_->setObjectName(QStringLiteral("Grille"));
    grille_->setHorizontalHeaderLabels({u"Nom"_qs});
    grille_->horizontalHeader()->setStretchLastSection(true);
    grille_->verticalHeader()->hide();
    grille_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grille_->setSelectionMode(QAbstractItemView::SingleSelection);
    grille_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    principale->addWidget(grille_, 1);

    auto* explication = new QLabel(u"Pour ajouter ou modifier un mode de paiement, utilisez la zone ci-dessous, puis "
                                   u"validez ou annulez à l'aide des boutons en bas à droite."_qs,
        centre());
    explication->setWordWrap(true);
    principale->addWidget(explication);
    edNom_ = new QLineEdit(centre());
    edNom_->setObjectName(QStringLiteral("edNom"));
    edNom_->setMaxLength(50);
    principale->addWidget(edNom_);

    auto* ligneNavigation = new QHBoxLayout;
    ligneNavigation->addStretch(1);
    navigateur_ = new Navigateur(centre());
    navigateur_->setObjectName(QStringLiteral("Navig"));
    ligneNavigation->addWidget(navigateur_);
    const auto bouton = [this](const QString& nom, const QString& texte, const QString& bulle) {
        auto* b = new QToolButton(centre());
        b->setObjectName(nom);
        b->setText(texte);
        b->setToolTip(bulle);
        return b;
    };
    btnEnregistrer_ = bouton(QStringLiteral("BtnEnregistrer"), QStringLiteral("✔"), u"Enregistrer"_qs);
    btnAnnuler_ = bouton(QStringLiteral("BtnAnnulerSaisie"), QStringLiteral("✘"), u"Annuler"_qs);
    ligneNavigation->addWidget(btnEnregistrer_);
    ligneNavigation->addWidget(btnAnnuler_);
    principale->addLayout(ligneNavigation);

    auto* ajouter = new QPushButton(u"Ajouter un mode de paiement"_qs, panelBas());
    ajouter->setObjectName(QStringLiteral("BtnAjouter"));
    auto* supprimer = new QPushButton(u"Supprimer un mode de paiement"_qs, panelBas());
    supprimer->setObjectName(QStringLiteral("BtnSupprimer"));
    dispositionBas()->insertWidget(0, ajouter);
    dispositionBas()->insertWidget(1, supprimer);
    auto* quitter = ajouterBouton(u"&Quitter"_qs, QStringLiteral("BtnQuitter"));

    connect(ajouter, &QPushButton::clicked, this, &TFrmListeModeP::AjouterMode);
    connect(supprimer, &QPushButton::clicked, this, &TFrmListeModeP::SupprimerMode);
    connect(quitter, &QPushButton::clicked, this, [this] { close(); });
    connect(btnEnregistrer_, &QToolButton::clicked, this, [this] { Enregistrer(); });
    connect(btnAnnuler_, &QToolButton::clicked, this, &TFrmListeModeP::Annuler);
    // "precedent" is clamped at 0, but "suivant" past the last row or "dernier" on an empty grid
    // passes an out-of-range index. allerLigne rejects that index and only redisplays the current
    // row.
    connect(navigateur_, &Navigateur::premier, this, [this] { allerLigne(0); });
    connect(navigateur_, &Navigateur::precedent, this, [this] { allerLigne(std::max(0, ligne_ - 1)); });
    connect(navigateur_, &Navigateur::suivant, this, [this] { allerLigne(ligne_ + 1); });
    connect(navigateur_, &Navigateur::dernier, this, [this] { allerLigne(grille_->rowCount() - 1); });
    // The grid also emits this when the code sets its current cell, and affichage_ filters those
    // emissions out. Clicking the row already shown does not trigger a save.
    connect(grille_, &QTableWidget::currentCellChanged, this, [this](int ligne) {
        if (!affichage_ && ligne != ligne_) allerLigne(ligne);
    });
    // textEdited fires only on user typing and not on setText, so afficher loading a name does not
    // mark an edit.
    connect(edNom_, &QLineEdit::textEdited, this, [this] {
        enEdition_ = true;
        majEtat();
    });

    relire(0);
    resize(580, 400);
}

// Rebuilds the grid and selects the row whose Identifiant equals identifiant, or else the first
// row, or -1 on an empty list. It clears nouveau_ and enEdition_, so any typed name is dropped.
void TFrmListeModeP::relire(int identifiant)
{
    modes_ = modesPaiement_.Liste();
    // Setting rows and items can move the grid's current cell and emit currentCellChanged, which
    // must not reach allerLigne.
    affichage_ = true;
    grille_->setRowCount(static_cast<int>(modes_.size()));
    int ligne = modes_.isEmpty() ? -1 : 0;
    for (int i = 0; i < modes_.size(); ++i) {
        grille_->setItem(i, 0, new QTableWidgetItem(modes_.at(i).Nom));
        if (modes_.at(i).Identifiant == identifiant) ligne = i;
    }
    affichage_ = false;
    ligne_ = ligne;
    nouveau_ = false;
    enEdition_ = false;
    afficher();
}

void TFrmListeModeP::afficher()
{
    affichage_ = true;
    if (ligne_ >= 0) grille_->setCurrentCell(ligne_, 0);
    // While adding, the box is emptied for the new name even though ligne_ still points at the
    // previous row.
    edNom_->setText(ligne_ >= 0 && !nouveau_ ? modes_.at(ligne_).Nom : QString());
    affichage_ = false;
    majEtat();
}

void TFrmListeModeP::majEtat()
{
    btnEnregistrer_->setEnabled(enEdition_);
    btnAnnuler_->setEnabled(enEdition_);
    // The box is disabled only when no mode is selected and none is being added, for example on an
    // empty list.
    edNom_->setEnabled(nouveau_ || ligne_ >= 0);
}

void TFrmListeModeP::allerLigne(int ligne)
{
    if (ligne < 0 || ligne >= modes_.size()) {
        afficher();
        return;
    }
    // The name being typed is saved before another mode is shown, as a grid of records does.
    if (enEdition_ && !Enregistrer()) {
        afficher();
        return;
    }
    ligne_ = ligne;
    afficher();
}

void TFrmListeModeP::AjouterMode()
{
    // A pending name that is refused leaves the screen unchanged instead of starting a new mode.
    if (enEdition_ && !Enregistrer()) return;
    nouveau_ = true;
    // Save and Cancel are enabled at once, even before anything is typed.
    enEdition_ = true;
    afficher();
    edNom_->setFocus();
}

bool TFrmListeModeP::Enregistrer()
{
    // Returning true when nothing is pending lets allerLigne, AjouterMode and peutFermer go on.
    if (!enEdition_) return true;
    const QString nom = edNom_->text().trimmed();
    if (nom.isEmpty()) {
        dialogues().information(u"Vous devez saisir le nom du mode de paiement."_qs);
        return false;
    }
    int identifiant = 0;
    if (nouveau_) {
        identifiant = modesPaiement_.Ajouter(nom);
        // An identifier of 0 or below means the add failed. enEdition_ stays true, so the typed
        // name is kept.
        if (identifiant <= 0) return false;
    } else {
        identifiant = modes_.at(ligne_).Identifiant;
        if (!modesPaiement_.Renommer(identifiant, nom)) return false;
    }
    // Reselects the saved mode by its identifier and clears the edit flags.
    relire(identifiant);
    return true;
}

void TFrmListeModeP::Annuler()
{
    nouveau_ = false;
    enEdition_ = false;
    // Keeps ligne_ within the rows; with an empty list it becomes -1.
    if (ligne_ >= modes_.size()) ligne_ = static_cast<int>(modes_.size()) - 1;
    afficher();
}

void TFrmListeModeP::SupprimerMode()
{
    // During an add, deleting only drops the new mode, and nothing is removed from the store.
    if (nouveau_) {
        Annuler();
        return;
    }
    if (ligne_ < 0) return;
    const int identifiant = modes_.at(ligne_).Identifiant;
    if (!modesPaiement_.Supprimer(identifiant)) return;
    // After a deletion the neighbour below is reselected, or else the one above. With rows A, B,
    // C, deleting B reselects C and deleting C reselects B. When neither exists, 0 is passed and
    // relire falls back to the first row.
    const int suivante = ligne_ + 1 < modes_.size() ? modes_.at(ligne_ + 1).Identifiant
        : ligne_ > 0                                ? modes_.at(ligne_ - 1).Identifiant
                                                    : 0;
    relire(suivante);
}

bool TFrmListeModeP::peutFermer()
{
    // Closing keeps the name typed, as moving to another mode does; a new mode left without a
    // name is dropped, a refused name keeps the screen open.
    if (nouveau_ && edNom_->text().trimmed().isEmpty()) Annuler();
    return !enEdition_ || Enregistrer();
}

// Both closing paths, the window's close and the dialog's done, go through peutFermer. A refused
// name cancels either of them.
void TFrmListeModeP::closeEvent(QCloseEvent* evenement)
{
    if (!peutFermer()) {
        evenement->ignore();
        return;
    }
    T_FrmPI::closeEvent(evenement);
}

void TFrmListeModeP::done(int resultat)
{
    if (!peutFermer()) return;
    T_FrmPI::done(resultat);
}

} // namespace velorin
