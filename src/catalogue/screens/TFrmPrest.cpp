/*
 * Shows the catalogue list for one kind of item, using the mode, matched against TypePrest, to
 * keep only that kind. It builds on the T_FrmRecherchePI search list and adds order buttons beside
 * the grid, a meal panel and a tariff copy button, each shown only in the modes where it applies.
 * Adding or changing an item opens a modal TFrmPrestation. Afterwards the source is read again and
 * the item reselected. hebergementsModifies_ records changes that require the plannings to
 * refresh, and that refresh is sent when the window closes. The static Choisir functions run the
 * list modally in selection mode and return the item picked.
 */
#include "catalogue/screens/TFrmPrest.h"

#include "base/Dialogues.h"
#include "base/Horloge.h"
#include "base/Progression.h"
#include "catalogue/Catalogue.h"
#include "catalogue/Tarification.h"
#include "catalogue/screens/TFrmPrestation.h"
#include "ui/Edition.h"
#include "ui/MessagesFenetre.h"
#include "ui/PanneauDegrade.h"
#include "ui/ProgressionEcran.h"
#include "ui/ServicesMetier.h"
#include "ui/TFrmSelChamps.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace velorin {

namespace {

QString suffixeCle(int mode)
{
    switch (mode) {
    // Each mode gets its own window key. Any mode other than 0 or 1 takes the meal suffix.
    case TFrmPrest::Hebergements: return QStringLiteral("Chambres");
    case TFrmPrest::Prestations: return QStringLiteral("Presta");
    default: return QStringLiteral("Repas");
    }
}

} // namespace

TFrmPrest::TFrmPrest(ContexteEcrans& contexte, int mode, QWidget* parent)
    : T_FrmRecherchePI(contexte, parent)
    , mode_(mode)
{
    setWindowTitle(titre(mode));
    setCleFenetre(QStringLiteral("TFrmPrest") + suffixeCle(mode));
    setTable(Catalogue::table());
    // The list only ever shows items whose TypePrest equals the mode.
    setConditionFixe(QStringLiteral("TypePrest = ?"), {mode});
    // This sort must stay the first one added: etatBoutonsOrdre treats index 0 as the display
    // order.
    AjouterTri(QStringLiteral("NumOrdre"), QStringLiteral("Ordre d'affichage"));
    AjouterTri(QStringLiteral("Nom"), QStringLiteral("Nom"));

    QStringList exclues;
    switch (mode) {
    case Hebergements:
        AjouterColonne(QStringLiteral("Nom"), QStringLiteral("Nom"));
        exclues = {u"propnuits"_qs, u"proppers"_qs, u"offert"_qs, u"numordre"_qs, u"couleur"_qs, u"affcouleur"_qs,
            u"sanstva"_qs};
        break;
    case Prestations:
        AjouterColonne(QStringLiteral("Nom"), QStringLiteral("Nom"), 300);
        AjouterColonne(QStringLiteral("Prix"), QStringLiteral("Prix"));
        exclues
            = {u"tarifsimple"_qs, u"capacite"_qs, u"numordre"_qs, u"couleur"_qs, u"affcouleur"_qs, u"danspourcent"_qs};
        break;
    default:
        AjouterColonne(QStringLiteral("Nom"), QStringLiteral("Nom"), 300);
        AjouterColonne(QStringLiteral("Prix"), QStringLiteral("Prix"));
        exclues = {u"propnuits"_qs, u"proppers"_qs, u"offert"_qs, u"numordre"_qs, u"couleur"_qs, u"affcouleur"_qs,
            u"tarifsimple"_qs, u"capacite"_qs, u"danspourcent"_qs, u"sanstva"_qs};
        break;
    }
    // Excludes from the list the columns that do not apply to this kind of item.
    for (const QString& colonne : exclues) ajouterExclusion(colonne);
    setEdition(std::make_shared<EditionListe>(modele()), EditionListe::libelleTitre(), titre(mode));

    // The order buttons beside the grid.
    auto* principale = qobject_cast<QVBoxLayout*>(centre()->layout());
    // The grid is taken out and put back at its old index inside a horizontal row, so the rest of
    // the layout keeps its order.
    const int place = principale->indexOf(grille());
    principale->removeWidget(grille());
    auto* milieu = new QHBoxLayout;
    milieu->setSpacing(6);
    milieu->addWidget(grille(), 1);
    auto* ordre = new QVBoxLayout;
    ordre->setSpacing(6);
    btnOrdreHaut_ = new QToolButton(centre());
    btnOrdreHaut_->setObjectName(QStringLiteral("BtnOrdreHaut"));
    btnOrdreHaut_->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    btnOrdreHaut_->setIconSize(QSize(22, 22));
    btnOrdreHaut_->setFixedSize(36, 36);
    btnOrdreHaut_->setToolTip(u"Cliquez sur ce bouton pour faire monter la sélection dans l'ordre de priorité."_qs);
    btnOrdreBas_ = new QToolButton(centre());
    btnOrdreBas_->setObjectName(QStringLiteral("BtnOrdreBas"));
    btnOrdreBas_->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    btnOrdreBas_->setIconSize(QSize(22, 22));
    btnOrdreBas_->setFixedSize(36, 36);
    btnOrdreBas_->setToolTip(u"Cliquez sur ce bouton pour faire descendre la sélection dans l'ordre de priorité."_qs);
    ordre->addStretch(1);
    ordre->addWidget(btnOrdreHaut_);
    ordre->addWidget(btnOrdreBas_);
    ordre->addStretch(1);
    milieu->addLayout(ordre);
    principale->insertLayout(place, milieu, 1);
    // Meals are never reordered here, so their buttons stay hidden.
    btnOrdreHaut_->setVisible(mode != Repas);
    btnOrdreBas_->setVisible(mode != Repas);
    connect(btnOrdreHaut_, &QToolButton::clicked, this, [this] { Deplacer(-1); });
    connect(btnOrdreBas_, &QToolButton::clicked, this, [this] { Deplacer(1); });
    // The sort box is found by name. If there is none, etatBoutonsOrdre keeps the buttons enabled.
    if (auto* tri = findChild<QComboBox*>(QStringLiteral("CbTri")))
        connect(tri, &QComboBox::currentIndexChanged, this, &TFrmPrest::etatBoutonsOrdre);

    // The meal panel, read by the reservation editor after a meal was chosen.
    panelRepas_ = new QFrame(centre());
    panelRepas_->setObjectName(QStringLiteral("PanelRepas"));
    auto* repas = new QHBoxLayout(panelRepas_);
    repas->setContentsMargins(2, 0, 2, 0);
    cbTousLesJours_ = new QCheckBox(u"Ajouter le repas sélectionné à tous les jours de la réservation"_qs, panelRepas_);
    cbTousLesJours_->setObjectName(QStringLiteral("cbTousLesJours"));
    repas->addWidget(cbTousLesJours_);
    repas->addStretch(1);
    // Placed just above the search panel. If that panel is not found, indexOf returns -1 and the
    // panel goes to the end.
    principale->insertWidget(principale->indexOf(findChild<QWidget*>(QStringLiteral("PanelRecherche"))), panelRepas_);
    panelRepas_->hide();

    btnCopierTarifs_ = new QPushButton(QStringLiteral("&Copier les tarifs"), panelBas());
    btnCopierTarifs_->setObjectName(QStringLiteral("BtnCopierTarifs"));
    btnCopierTarifs_->setMinimumWidth(85);
    QPushButton* quitter = findChild<QPushButton*>(QStringLiteral("BtnQuitter"));
    // Placed just before the quit button.
    dispositionBas()->insertWidget(dispositionBas()->indexOf(quitter), btnCopierTarifs_);
    btnCopierTarifs_->setVisible(mode == Hebergements);
    connect(btnCopierTarifs_, &QPushButton::clicked, this, &TFrmPrest::CopierTarifs);

    resize(mode == Hebergements ? 720 : 680, 500);
}

QString TFrmPrest::titre(int mode)
{
    switch (mode) {
    case Hebergements: return u"Liste des hébergements"_qs;
    case Prestations: return u"Liste des prestations"_qs;
    default: return u"Liste des Repas"_qs;
    }
}

void TFrmPrest::EntrerSelection()
{
    // Accommodations return their name, while services and meals return their identifier.
    if (mode_ == Hebergements)
        EntrerModeSelection(QStringLiteral("Nom"));
    else
        EntrerModeSelection(QStringLiteral("Identifiant"), true);
    // Copying tariffs is not offered while choosing an item.
    btnCopierTarifs_->hide();
}

bool TFrmPrest::repasTousLesJours() const
{
    return cbTousLesJours_->isChecked();
}

QString TFrmPrest::ChoisirHebergement(ContexteEcrans& contexte, QWidget* parent)
{
    TFrmPrest liste(contexte, Hebergements, parent);
    liste.EntrerSelection();
    // Returns an empty string when the dialog is cancelled.
    return liste.exec() == QDialog::Accepted ? liste.nomChoisi() : QString();
}

int TFrmPrest::ChoisirPrestation(ContexteEcrans& contexte, QWidget* parent)
{
    TFrmPrest liste(contexte, Prestations, parent);
    liste.EntrerSelection();
    // Returns -1 when the dialog is cancelled.
    return liste.exec() == QDialog::Accepted ? liste.identifiantChoisi() : -1;
}

TFrmPrest::ChoixRepas TFrmPrest::ChoisirRepas(ContexteEcrans& contexte, QWidget* parent)
{
    TFrmPrest liste(contexte, Repas, parent);
    liste.EntrerSelection();
    ChoixRepas choix;
    // Identifiant stays -1 on cancel.
    if (liste.exec() == QDialog::Accepted) choix.Identifiant = liste.identifiantChoisi();
    // The check box is read whether or not the choice was accepted.
    choix.TousLesJours = liste.repasTousLesJours();
    return choix;
}

void TFrmPrest::preparerAffichage()
{
    T_FrmRecherchePI::preparerAffichage();
    // Runs after the base class has set up selection mode, so modeSelection() is current here.
    btnCopierTarifs_->setVisible(mode_ == Hebergements && !modeSelection());
    panelRepas_->setVisible(mode_ == Repas && modeSelection());
    etatBoutonsOrdre();
}

void TFrmPrest::etatBoutonsOrdre()
{
    // Moving only means something while the list is in display order.
    auto* tri = findChild<QComboBox*>(QStringLiteral("CbTri"));
    // An index of 0, or no selection at all (-1), counts as display order.
    const bool ordreAffichage = !tri || tri->currentIndex() <= 0;
    btnOrdreHaut_->setEnabled(ordreAffichage);
    btnOrdreBas_->setEnabled(ordreAffichage);
}

int TFrmPrest::identifiantCourant() const
{
    const QVariant valeur = valeurCourante(QStringLiteral("Identifiant"));
    // Gives -1 when there is no current row. Callers treat any value of 0 or below as no item.
    return valeur.isNull() ? -1 : valeur.toInt();
}

void TFrmPrest::selectionner(int identifiant)
{
    const int ligne = modele().ligneIdentifiant(identifiant);
    // An identifier not in the reread list leaves the cursor where it was.
    if (ligne >= 0) allerLigne(ligne);
}

bool TFrmPrest::editer(const QSqlRecord& ligne, bool nouveau)
{
    TFrmPrestation fiche(contexte(), mode_, ligne, nouveau, this);
    // Emitted before the modal loop, so connected code can reach the edit screen while it is open.
    emit ficheOuverte(&fiche);
    const bool accepte = fiche.exec() == QDialog::Accepted;
    if (fiche.changementPlanning()) hebergementsModifies_ = true;
    // Rereads even after a cancel, because the edit screen may already have changed the catalogue.
    RelireSource();
    // Reselects the item once the edit screen no longer reports it as new.
    if (!fiche.nouveau()) selectionner(fiche.identifiant());
    return accepte;
}

void TFrmPrest::Ajouter()
{
    const QSqlRecord ligne = contexte().velorin.catalogue().CreerPrestation(mode_);
    // An empty record or one without a positive identifier means the item was not created.
    if (ligne.isEmpty() || ligne.value(u"Identifiant"_qs).toInt() <= 0) {
        dialogues().information(u"Opération annulée"_qs);
        return;
    }
    editer(ligne, true);
}

void TFrmPrest::Modifier()
{
    const int identifiant = identifiantCourant();
    if (identifiant <= 0) return;
    const QSqlRecord ligne = contexte().velorin.catalogue().ModifierPrestation(mode_, identifiant);
    if (ligne.isEmpty()) return;
    editer(ligne, false);
}

void TFrmPrest::doubleClicGrille()
{
    Modifier();
}

void TFrmPrest::Supprimer()
{
    const int identifiant = identifiantCourant();
    if (identifiant <= 0) return;
    Catalogue& catalogue = contexte().velorin.catalogue();
    // If the catalogue refuses the deletion, the user is not asked for confirmation at all.
    if (!catalogue.PeutSupprimer(suppression::Prestation, identifiant)) return;
    const QString question = mode_ == Hebergements ? u"Confirmez-vous la suppression de cet hébergement ?"_qs
        : mode_ == Prestations                     ? u"Confirmez-vous la suppression de cette prestation ?"_qs
                                                   : u"Confirmez-vous la suppression de ce repas ?"_qs;
    if (!dialogues().question(question)) return;
    if (!catalogue.SupprimerPrestation(identifiant)) return;
    RelireSource();
    if (mode_ == Hebergements) hebergementsModifies_ = true;
}

void TFrmPrest::Deplacer(int direction)
{
    const int identifiant = identifiantCourant();
    if (identifiant <= 0) return;
    if (!contexte().velorin.catalogue().DeplacerPrestation(mode_, identifiant, direction)) return;
    RelireSource();
    selectionner(identifiant);
    // Set after any successful move, whatever the mode.
    hebergementsModifies_ = true;
}

void TFrmPrest::CopierTarifs()
{
    QList<THebergementChoix> choix;
    for (const TSelHeb& h : contexte().velorin.catalogue().ListerHebergements())
        choix.append({h.Identifiant, h.Nom, false, false});
    if (!TFrmSelChamps::ChoisirHebergements(contexte(), choix, this)) return;
    TListeHeb liste;
    for (const THebergementChoix& c : choix) liste.append({c.Identifiant, c.Nom, c.Source, c.Destination});
    auto* barre = findChild<QProgressBar*>(QStringLiteral("BarreProgression"));
    ProgressionEcran progression(nullptr, barre, contexte().services.horloge);
    // The progress bar is only visible while the copy runs.
    if (barre) barre->show();
    const bool copie = contexte().velorin.tarification().CopierTarifs(liste, &progression);
    // The completion message appears only when the copy succeeded.
    if (copie) dialogues().information(u"La copie des tarifs est terminée."_qs);
    if (barre) barre->hide();
}

void TFrmPrest::enregistrerFermeture()
{
    // Open plannings show the accommodations anew.
    if (hebergementsModifies_) envoyerMessage(contexte().fenetrePrincipale, WMActualiserPlanning);
    // The planning message is sent before the base class finishes closing.
    T_FrmRecherchePI::enregistrerFermeture();
}

} // namespace velorin
