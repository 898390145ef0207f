/*
 * Shows one dialog in one of two modes, chosen by the constructor: ticking the grid columns to
 * show, or choosing one source accommodation and one or more destinations. Both constructors build
 * the shared frame with construire, then fill liste_ with one row of controls per item, kept in
 * lists whose indexes match the items'. Valider checks the ticks for the mode and copies them into
 * colonnes_ or hebergements_ only when they pass. ChoisirColonnes and ChoisirHebergements run the
 * dialog modally and hand the updated list back only when it is accepted.
 */
#include "ui/TFrmSelChamps.h"

#include "base/Dialogues.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace velorin {

void TFrmSelChamps::construire(const QString& explication)
{
    setWindowTitle(u"Sélection des colonnes affichées dans la grille"_qs);
    // The layout goes on centre(), with the explanation above the scrolling list.
    auto* disposition = new QVBoxLayout(centre());
    disposition->setContentsMargins(12, 12, 12, 8);
    auto* texte = new QLabel(explication, centre());
    texte->setObjectName(QStringLiteral("LblExplication"));
    texte->setWordWrap(true);
    disposition->addWidget(texte);
    auto* defilement = new QScrollArea(centre());
    defilement->setObjectName(QStringLiteral("ZoneListe"));
    // A resizable widget lets liste_ follow the scroll area's width, so rows use all of it.
    defilement->setWidgetResizable(true);
    defilement->setFrameShape(QFrame::NoFrame);
    liste_ = new QWidget(defilement);
    liste_->setObjectName(QStringLiteral("PanelListe"));
    defilement->setWidget(liste_);
    // The list takes the window's colours.
    defilement->viewport()->setAutoFillBackground(false);
    liste_->setAutoFillBackground(false);
    // Stretch 1 gives the scroll area all the spare height below the explanation.
    disposition->addWidget(defilement, 1);
}

namespace {
// Tall enough for the rows, up to a size that fits any screen.
int hauteurPour(qsizetype lignes)
{
    // Ten rows give 150 + 260 = 410; two rows give 202, raised to 260; twenty rows give 670,
    // capped at 600.
    return qBound(260, 150 + int(lignes) * 26, 600);
}
} // namespace

TFrmSelChamps::TFrmSelChamps(ContexteEcrans& contexte, const QList<TColonneGrille>& colonnes, QWidget* parent)
    : T_FrmSaisieStd(contexte, parent)
    , colonnes_(colonnes)
{
    construire(u"Sélectionnez les colonnes que vous souhaitez faire apparaitre dans la grille."_qs);
    // Sorted before the boxes are made, so cases_[i] belongs to colonnes_[i], which Valider relies
    // on; stable_sort keeps equal NumOrdre values in their given order.
    std::stable_sort(colonnes_.begin(), colonnes_.end(),
        [](const TColonneGrille& a, const TColonneGrille& b) { return a.NumOrdre < b.NumOrdre; });
    auto* grille = new QVBoxLayout(liste_);
    grille->setSpacing(4);
    for (const TColonneGrille& c : colonnes_) {
        auto* caseColonne = new QCheckBox(c.Titre, liste_);
        caseColonne->setObjectName(QStringLiteral("Chk") + c.NomChamp);
        caseColonne->setChecked(c.AffGrille);
        grille->addWidget(caseColonne);
        cases_.append(caseColonne);
    }
    // The stretch keeps the boxes packed at the top when the list is shorter than the area.
    grille->addStretch(1);
    resize(440, hauteurPour(colonnes_.size()));
}

TFrmSelChamps::TFrmSelChamps(ContexteEcrans& contexte, const QList<THebergementChoix>& hebergements, QWidget* parent)
    : T_FrmSaisieStd(contexte, parent)
    , modeHebergements_(true)
    , hebergements_(hebergements)
{
    construire(
        u"Sélectionnez un hébergement source (à gauche) et un ou plusieurs hébergements destination (à droite)"_qs);
    auto* grille = new QGridLayout(liste_);
    grille->setHorizontalSpacing(24);
    grille->setVerticalSpacing(4);
    auto* titreSource = new QLabel(QStringLiteral("Source"), liste_);
    auto* titreDestination = new QLabel(QStringLiteral("Destination"), liste_);
    QFont gras = titreSource->font();
    gras.setBold(true);
    titreSource->setFont(gras);
    titreDestination->setFont(gras);
    grille->addWidget(titreSource, 0, 0);
    grille->addWidget(titreDestination, 0, 1, Qt::AlignRight);
    // An exclusive group allows one source at a time; each button's id is its row index, which the
    // handler below uses to find the matching destination box.
    groupeSources_ = new QButtonGroup(this);
    groupeSources_->setExclusive(true);
    for (int i = 0; i < hebergements_.size(); ++i) {
        const THebergementChoix& h = hebergements_.at(i);
        auto* source = new QRadioButton(h.Nom, liste_);
        source->setObjectName(QStringLiteral("RbSource%1").arg(h.Identifiant));
        source->setChecked(h.Source);
        auto* destination = new QCheckBox(liste_);
        destination->setObjectName(QStringLiteral("ChkDestination%1").arg(h.Identifiant));
        destination->setChecked(h.Destination);
        groupeSources_->addButton(source, i);
        grille->addWidget(source, i + 1, 0);
        grille->addWidget(destination, i + 1, 1, Qt::AlignRight);
        sources_.append(source);
        destinations_.append(destination);
    }
    // The source is never one of the destinations.
    connect(groupeSources_, &QButtonGroup::idToggled, this, [this](int id, bool coche) {
        QCheckBox* destination = destinations_.value(id);
        if (!destination) return;
        if (coche) destination->setChecked(false);
        destination->setEnabled(!coche);
    });
    // The check states were set before the connection existed, so the initial source's destination
    // box is disabled here instead.
    for (int i = 0; i < sources_.size(); ++i)
        if (sources_.at(i)->isChecked()) destinations_.at(i)->setEnabled(false);
    // The row after the last item absorbs spare height; column 0 absorbs spare width, pushing the
    // destination boxes to the right.
    grille->setRowStretch(int(hebergements_.size()) + 1, 1);
    grille->setColumnStretch(0, 1);
    // One row more than the items, for the title row.
    resize(480, hauteurPour(hebergements_.size() + 1));
}

bool TFrmSelChamps::Valider()
{
    if (!modeHebergements_) {
        const bool uneCase = std::any_of(cases_.cbegin(), cases_.cend(), [](QCheckBox* c) { return c->isChecked(); });
        if (!uneCase) {
            dialogues().information(u"Vous devez sélectionner au moins une colonne."_qs);
            return false;
        }
        // Index i matches between cases_ and colonnes_ because both were built in the sorted
        // order.
        for (int i = 0; i < colonnes_.size(); ++i) colonnes_[i].AffGrille = cases_.at(i)->isChecked();
        return true;
    }
    // Works on a copy, so a refused choice leaves hebergements_ as it was.
    QList<THebergementChoix> choix = hebergements_;
    int nombreSources = 0;
    int nombreDestinations = 0;
    for (int i = 0; i < choix.size(); ++i) {
        choix[i].Source = sources_.at(i)->isChecked();
        // The source is never its own destination.
        choix[i].Destination = destinations_.at(i)->isChecked() && !choix[i].Source;
        nombreSources += choix[i].Source ? 1 : 0;
        nombreDestinations += choix[i].Destination ? 1 : 0;
    }
    // Exactly one source is required; zero happens when no source was checked at the start and
    // none was picked.
    if (nombreSources != 1) {
        dialogues().information(u"Vous devez sélectionner un seul hébergement source."_qs);
        return false;
    }
    if (nombreDestinations == 0) {
        dialogues().information(u"Vous devez sélectionner au moins un hébergement destination"_qs);
        return false;
    }
    hebergements_ = choix;
    return true;
}

bool TFrmSelChamps::ChoisirColonnes(ContexteEcrans& contexte, QList<TColonneGrille>& colonnes, QWidget* parent)
{
    TFrmSelChamps dialogue(contexte, colonnes, parent);
    // The caller's list changes only when the dialog is accepted.
    if (dialogue.exec() != QDialog::Accepted) return false;
    colonnes = dialogue.colonnes();
    return true;
}

bool TFrmSelChamps::ChoisirHebergements(
    ContexteEcrans& contexte, QList<THebergementChoix>& hebergements, QWidget* parent)
{
    TFrmSelChamps dialogue(contexte, hebergements, parent);
    // As with columns, a cancelled dialog leaves hebergements untouched.
    if (dialogue.exec() != QDialog::Accepted) return false;
    hebergements = dialogue.hebergements();
    return true;
}

} // namespace velorin
