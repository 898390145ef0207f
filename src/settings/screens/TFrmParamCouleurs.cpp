/*
 * Shows the colour settings as a two-column grid, with group headings, names and swatches. Edits
 * them in a working copy, `travail_`, and stores them only when OK passes the rules of
 * `raisonsRefus`. `numeros_` runs parallel to the grid rows and maps each row to a colour number,
 * or to −1 for a heading. Clicks, double clicks and the Up/Down keys all go through
 * `selectionner`, so headings are never chosen. `peindreLignes` draws the chosen row from the
 * stored colours. `peindreEchantillon` draws each swatch from the working copy. After a successful
 * store, the main window is told with `WMChangementCouleur`.
 */
#include "settings/screens/TFrmParamCouleurs.h"

#include "base/Dialogues.h"
#include "store/DMCommun.h"
#include "store/Options.h"
#include "ui/MessagesFenetre.h"
#include "ui/PanneauDegrade.h"
#include "ui/ServicesMetier.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace velorin {

namespace {
// Compared as a raw value against the stored colours in `raisonsRefus`, where the messages call it
// the white.
constexpr int blanc = 0xFFFFFF;
// Colour number of the meal days; its row is left out of the grid when the planning does not show
// meals.
constexpr int repas = 9;

// Object name of a colour's swatch, so that it can be found by name; for example, number 3 gives
// "Echantillon3".
QString nomEchantillon(int numero)
{
    return QStringLiteral("Echantillon%1").arg(numero);
}

// The swatch of one colour: the colour itself inside a thin dark border.
class Echantillon : public QWidget {
public:
    using QWidget::QWidget;
    // Written by `peindreEchantillon`, read by `couleurEchantillon`, and painted on the next
    // `paintEvent`.
    QColor couleur;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter peintre(this);
        // Shrunk by one pixel on the right and bottom, because `drawRect` with a one-pixel pen
        // draws one pixel past the rectangle; without this, the right and bottom edges of the
        // border would fall outside the widget.
        const QRect r = rect().adjusted(0, 0, -1, -1);
        peintre.fillRect(r, couleur);
        peintre.setPen(QColor(60, 60, 60));
        peintre.drawRect(r);
    }
};
} // namespace

TFrmParamCouleurs::TFrmParamCouleurs(ContexteEcrans& contexte, QWidget* parent)
    : T_FrmSaisieStd(contexte, parent)
    , travail_(contexte.commun.couleurs())
{
    setWindowTitle(u"Paramétrage des couleurs"_qs);

    auto* disposition = new QHBoxLayout(centre());
    disposition->setContentsMargins(12, 12, 12, 12);
    disposition->setSpacing(12);

    // Column 0 holds the headings and names, and column 1 the swatches. Qt's own selection is
    // turned off because the chosen row is shown by the backgrounds that `peindreLignes` paints.
    grille_ = new QTableWidget(0, 2, centre());
    grille_->setObjectName(QStringLiteral("GrilleCouleurs"));
    grille_->horizontalHeader()->hide();
    grille_->verticalHeader()->hide();
    grille_->setSelectionMode(QAbstractItemView::NoSelection);
    grille_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The grid takes focus so that its key presses reach `eventFilter`, which replaces Qt's cell
    // moves with `deplacer`.
    grille_->setFocusPolicy(Qt::StrongFocus);
    grille_->setShowGrid(false);
    // Each row is one text line plus 8 pixels; for example, a font height of 16 gives rows of 24
    // pixels.
    grille_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    grille_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    grille_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Fixed);
    grille_->setColumnWidth(1, 90);
    grille_->installEventFilter(this);
    disposition->addWidget(grille_, 1);

    // Group headings and their colours, in number order; the meal days' colour only when
    // the planning shows meals.
    const bool avecRepas = contexte.velorin.options().memoire().AffRepas;
    // A heading row is added each time a colour's group differs from the previous one. For
    // example, numbers 0–2 in group A and number 3 in group B give the rows A, 0, 1, 2, B, 3, and
    // `numeros_` = [−1, 0, 1, 2, −1, 3].
    QString groupe;
    for (int numero = 0; numero < couleurs::nombre; ++numero) {
        // A skipped colour has no row and no swatch, but it keeps its value in `travail_`.
        if (numero == repas && !avecRepas) continue;
        if (couleurs::groupe(numero) != groupe) {
            groupe = couleurs::groupe(numero);
            const int ligne = grille_->rowCount();
            grille_->insertRow(ligne);
            auto* titre = new QTableWidgetItem(groupe);
            titre->setFlags(Qt::ItemIsEnabled);
            QFont gras = titre->font();
            gras.setBold(true);
            titre->setFont(gras);
            grille_->setItem(ligne, 0, titre);
            // The heading spans both columns, so its title is not cut at the swatch column.
            grille_->setSpan(ligne, 0, 1, 2);
            numeros_.append(-1);
        }
        const int ligne = grille_->rowCount();
        grille_->insertRow(ligne);
        auto* libelle = new QTableWidgetItem(u"    "_qs + couleurs::nom(numero));
        libelle->setFlags(Qt::ItemIsEnabled);
        grille_->setItem(ligne, 0, libelle);
        auto* cellule = new QWidget(grille_);
        // Mouse events pass through the swatch cell to the table, so clicks on the swatch still
        // raise `cellClicked` and `cellDoubleClicked`.
        cellule->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* dispositionCellule = new QHBoxLayout(cellule);
        dispositionCellule->setContentsMargins(10, 4, 10, 4);
        auto* echantillon = new Echantillon(cellule);
        echantillon->setObjectName(nomEchantillon(numero));
        dispositionCellule->addWidget(echantillon);
        // Only listed colours get an entry, which is how `peindreEchantillon` and
        // `couleurEchantillon` tell an unlisted colour.
        echantillons_.insert(numero, echantillon);
        grille_->setCellWidget(ligne, 1, cellule);
        numeros_.append(numero);
        peindreEchantillon(numero);
    }

    auto* boutons = new QVBoxLayout;
    boutons->setSpacing(8);
    auto* modifier = new QPushButton(u"&Modifier"_qs, centre());
    modifier->setObjectName(QStringLiteral("BtnModifier"));
    auto* defaut = new QPushButton(u"&Defaut"_qs, centre());
    defaut->setObjectName(QStringLiteral("BtnDefaut"));
    boutons->addWidget(modifier);
    boutons->addWidget(defaut);
    boutons->addStretch(1);
    disposition->addLayout(boutons);

    connect(modifier, &QPushButton::clicked, this, &TFrmParamCouleurs::Modifier);
    connect(defaut, &QPushButton::clicked, this, &TFrmParamCouleurs::Defaut);
    // `value` with −1 guards both heading rows and rows out of range; a click on a heading changes
    // nothing.
    connect(grille_, &QTableWidget::cellClicked, this, [this](int ligne, int) {
        if (numeros_.value(ligne, -1) >= 0) selectionner(numeros_.at(ligne));
    });
    connect(grille_, &QTableWidget::cellDoubleClicked, this, [this](int ligne, int) {
        if (numeros_.value(ligne, -1) < 0) return;
        selectionner(numeros_.at(ligne));
        // A double click first selects the row, so `Modifier` works on the colour that was
        // clicked.
        Modifier();
    });

    // Colour 0 is always listed, so the screen opens with it selected.
    selectionner(0);
    // Every row in sight without scrolling: the rows, the margins and the bottom bar.
    const int hauteurGrille = grille_->verticalHeader()->length() + 2 * grille_->frameWidth();
    resize(620,
        hauteurGrille + disposition->contentsMargins().top() + disposition->contentsMargins().bottom()
            + panelBas()->sizeHint().height());
}

void TFrmParamCouleurs::selectionner(int numero)
{
    // A number that has no row is ignored, and the selection stays as it was.
    if (ligneDe(numero) < 0) return;
    selection_ = numero;
    // Scrolls to the row's column-0 item, which both colour rows and headings have, then repaints
    // the backgrounds to move the highlight.
    grille_->scrollToItem(grille_->item(ligneDe(numero), 0));
    peindreLignes();
}

void TFrmParamCouleurs::deplacer(int sens)
{
    // Steps from the selected row in direction `sens` past heading rows. For example, with
    // `numeros_` = [−1, 0, 1, −1, 2] and colour 1 selected, Down goes from row 2 to row 3 (a
    // heading) and then to row 4, selecting colour 2. With no selection, `ligneDe(−1)` gives the
    // first heading row.
    int ligne = ligneDe(selection_);
    do {
        ligne += sens;
    } while (ligne >= 0 && ligne < numeros_.size() && numeros_.at(ligne) < 0);
    // Past the first or last row nothing happens, so the selection stays on the end colour.
    if (ligne >= 0 && ligne < numeros_.size()) selectionner(numeros_.at(ligne));
}

bool TFrmParamCouleurs::eventFilter(QObject* objet, QEvent* evenement)
{
    // When the grid has focus, it would use Up/Down to move its own current cell, ignoring
    // headings. The keys are taken here and returned as handled.
    if (objet == grille_ && evenement->type() == QEvent::KeyPress) {
        const int touche = static_cast<QKeyEvent*>(evenement)->key();
        if (touche == Qt::Key_Up || touche == Qt::Key_Down) {
            deplacer(touche == Qt::Key_Up ? -1 : 1);
            return true;
        }
    }
    return T_FrmSaisieStd::eventFilter(objet, evenement);
}

void TFrmParamCouleurs::keyPressEvent(QKeyEvent* evenement)
{
    // Handles the same keys when the focus is elsewhere in the window and the key reaches the
    // window itself.
    if (evenement->key() == Qt::Key_Up || evenement->key() == Qt::Key_Down) {
        deplacer(evenement->key() == Qt::Key_Up ? -1 : 1);
        return;
    }
    T_FrmSaisieStd::keyPressEvent(evenement);
}

void TFrmParamCouleurs::peindreEchantillon(int numero)
{
    // `echantillons_` holds only `Echantillon` widgets, so the cast holds. An unlisted colour
    // gives null and nothing is painted.
    auto* echantillon = static_cast<Echantillon*>(echantillons_.value(numero));
    if (!echantillon) return;
    // The swatch shows the working copy, so it changes as soon as a colour is picked, before OK.
    echantillon->couleur = couleurs::versQColor(travail_[static_cast<std::size_t>(numero)]);
    echantillon->update();
}

QColor TFrmParamCouleurs::couleurEchantillon(int numero) const
{
    const auto* echantillon = static_cast<const Echantillon*>(echantillons_.value(numero));
    return echantillon ? echantillon->couleur : QColor();
}

void TFrmParamCouleurs::peindreLignes()
{
    // The row backgrounds come from the stored colours, not the working copy. Colour 2 (grid
    // colour 1) marks the chosen row, colour 4 (window background) fills the others, and colour 6
    // (zone titles) is used for the text.
    const TCouleurs& programme = commun().couleurs();
    const QColor selectionnee = couleurs::versQColor(programme[2]);
    const QColor autre = couleurs::versQColor(programme[4]);
    const QColor texte = couleurs::versQColor(programme[6]);
    for (int ligne = 0; ligne < numeros_.size(); ++ligne) {
        // Headings hold −1, which the selection never takes, so a heading is never highlighted.
        const bool choisie = numeros_.at(ligne) >= 0 && numeros_.at(ligne) == selection_;
        const QColor fond = choisie ? selectionnee : autre;
        for (int colonne = 0; colonne < 2; ++colonne) {
            if (QTableWidgetItem* item = grille_->item(ligne, colonne)) {
                item->setBackground(fond);
                item->setForeground(texte);
            } else {
                auto* vide = new QTableWidgetItem;
                vide->setFlags(Qt::ItemIsEnabled);
                vide->setBackground(fond);
                grille_->setItem(ligne, colonne, vide);
            }
        }
    }
    // The area below the last row uses the window background too.
    QPalette p = grille_->palette();
    p.setColor(QPalette::Base, autre);
    grille_->setPalette(p);
}

void TFrmParamCouleurs::AppliquerCouleurs()
{
    T_FrmSaisieStd::AppliquerCouleurs();
    // `grille_` is null until the constructor has built it, so an earlier call only does the base
    // part.
    if (grille_) peindreLignes();
}

void TFrmParamCouleurs::Modifier()
{
    // Nothing is selected, so there is no colour to change.
    if (selection_ < 0) {
        dialogues().information(u"Vous devez d'abord sélectionner le type de couleur à modifier."_qs);
        return;
    }
    const auto index = static_cast<std::size_t>(selection_);
    const QColor choisie = dialogues().choisirCouleur(couleurs::versQColor(travail_[index]));
    // A cancelled colour dialog returns an invalid colour and leaves the working copy as it was.
    if (!choisie.isValid()) return;
    travail_[index] = couleurs::depuisQColor(choisie);
    peindreEchantillon(selection_);
}

void TFrmParamCouleurs::Defaut()
{
    // Every colour goes back to its default, including the meal colour when it is not listed. Only
    // the listed swatches are repainted.
    travail_ = couleursParDefaut();
    for (int numero : numeros_)
        if (numero >= 0) peindreEchantillon(numero);
}

QStringList TFrmParamCouleurs::raisonsRefus(const TCouleurs& v)
{
    // Each broken rule adds one sentence, in a fixed order. For example, with `v[4] == v[6]` and
    // `v[11]` equal to white, the list holds the first and third sentences.
    QStringList raisons;
    if (v[4] == v[6])
        raisons
            << u" - La couleur de fond des fenêtres ne peut pas être identique à la couleur des titres de zones."_qs;
    if (v[6] == v[7] || v[6] == v[8] || v[6] == v[9] || v[6] == v[2] || v[6] == v[3] || v[6] == blanc)
        raisons
            << u" - La couleur des titres de zones ne peut pas être identique à la couleur de fond des jours "
               u"fériés, ou des week-end, ou des jours avec repas, ou les couleurs 1 et 2 des grilles, ou le blanc."_qs;
    if (v[11] == v[7] || v[11] == v[8] || v[11] == v[9] || v[11] == blanc)
        raisons << u" - La couleur des réservations non confirmées ne peut pas être identique à la couleur de fond "
                   u"des jours fériés, ou des week-end, ou des jours avec repas, ou le blanc."_qs;
    return raisons;
}

bool TFrmParamCouleurs::Valider()
{
    const QStringList raisons = raisonsRefus(travail_);
    if (!raisons.isEmpty()) {
        // The sentences follow the heading one per line, and false keeps the screen open with
        // nothing stored.
        QString message = u"Le programme ne peut pas enregistrer votre paramétrage de couleurs pour la ou les raisons "
                          u"suivantes, qui conduiraient à masquer certaines informations : "_qs;
        for (const QString& raison : raisons) message += u"\n"_qs + raison;
        dialogues().avertissement(message);
        return false;
    }
    // When storing fails, the screen stays open without a message from here and without notifying
    // the main window.
    if (!commun().EnregistrerCouleurs(travail_)) return false;
    // The new colours are stored at this point, so the main window is told to apply them.
    envoyerMessage(contexte().fenetrePrincipale, WMChangementCouleur);
    return true;
}

} // namespace velorin
