/*
 * Builds the two line frames of a stay: the accommodation list with its tariff choice, and the
 * services or meals grid with its buttons. Each constructor creates child widgets under the object
 * names the screens look up, then lays them out on a margin-less grid; the screen wires the
 * buttons itself. CadreLignes gives its column list to a ModeleLignesSejour shown by a
 * GrilleLignes. It puts list delegates on the yes/no columns of services, and choixJours puts one
 * on the meals' day column. proposerTarifs and viderTarifs change the tariff list with its signals
 * blocked, so the screen only hears the user's own choices.
 */
#include "reservations/screens/CadresLignes.h"

#include "ui/MiseEnForme.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QToolButton>

namespace velorin {

using namespace miseEnForme;

namespace {

QGridLayout* grilleSansMarge(QWidget* cadre)
{
    // The grid becomes `cadre`'s layout, with no margins, so the frame's controls sit flush with
    // its edges.
    auto* g = new QGridLayout(cadre);
    g->setContentsMargins(0, 0, 0, 0);
    return g;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Accommodations

CadreHebergements::CadreHebergements(QAbstractItemView::SelectionMode selection, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("CadreHebergements"));
    ajouter_ = new QPushButton(u"Ajouter un hébergement"_qs, this);
    ajouter_->setObjectName(QStringLiteral("BtnAjouterHebergement"));
    supprimer_ = new QPushButton(u"Supprimer un hébergement"_qs, this);
    supprimer_->setObjectName(QStringLiteral("BtnSupprimerHebergement"));

    // Starts with no rows; the screen inserts them before afficherLigne fills them.
    liste_ = new QTableWidget(0, 3, this);
    liste_->setObjectName(QStringLiteral("ListeHebergements"));
    liste_->setHorizontalHeaderLabels({u"Hébergement"_qs, u"Nom du tarif"_qs, u"Prix"_qs});
    liste_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The caller chooses whether one accommodation or several can be selected at once.
    liste_->setSelectionMode(selection);
    // Cells are never typed into; rows change only through the buttons and the tariff list.
    liste_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    liste_->verticalHeader()->hide();
    liste_->horizontalHeader()->setStretchLastSection(true);

    tarif_ = new QComboBox(this);
    tarif_->setObjectName(QStringLiteral("cbTarif"));
    tarif_->setMinimumContentsLength(18);

    QGridLayout* g = grilleSansMarge(this);
    g->addLayout(rangee({ajouter_, supprimer_}), 0, 0);
    g->addWidget(liste_, 1, 0);
    g->addLayout(rangee({etiquette(u"Tarif"_qs, tarif_, this), tarif_}), 2, 0);
    // Row 1, the list, takes all the extra height; the button row and the tariff row keep their
    // natural size.
    g->setRowStretch(1, 1);
}

void CadreHebergements::afficherLigne(int ligne, const QString& nom, const QString& tarif, const QString& prix)
{
    const QStringList textes{nom, tarif, prix};
    for (int colonne = 0; colonne < 3; ++colonne) {
        // Cells are created on first display and reused after that; the price column (2) gets its
        // right alignment once, when its cell is created.
        QTableWidgetItem* element = liste_->item(ligne, colonne);
        if (!element) {
            element = new QTableWidgetItem;
            if (colonne == 2) element->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            liste_->setItem(ligne, colonne, element);
        }
        element->setText(textes.at(colonne));
    }
}

void CadreHebergements::proposerTarifs(const QStringList& offerts, const QString& choisi)
{
    // Signals stay blocked until the end of the call, so clearing and refilling never reach the
    // screen as a user's choice.
    const QSignalBlocker blocage(tarif_);
    tarif_->clear();
    tarif_->addItems(offerts);
    // findText gives -1 for a tariff not offered, so an unknown `choisi` also shows none, like an
    // empty one.
    tarif_->setCurrentIndex(choisi.isEmpty() ? -1 : tarif_->findText(choisi));
}

void CadreHebergements::viderTarifs()
{
    const QSignalBlocker blocage(tarif_);
    tarif_->clear();
}

// ---------------------------------------------------------------------------------------------
// Services and meals

QList<ColonneLigne> CadreLignes::colonnesPrestations()
{
    using G = ColonneLigne::Genre;
    return {
        {QStringLiteral("Nom"), QStringLiteral("Nom"), G::Texte, false},
        {QStringLiteral("Qte"), QStringLiteral("Qte"), G::Entier, true},
        {QStringLiteral("PrixUnit"), QStringLiteral("Prix Unit"), G::Montant, false},
        {QStringLiteral("Offert"), QStringLiteral("Offert"), G::OuiNon, true},
        {QStringLiteral("PrixTot"), QStringLiteral(" Prix Total"), G::Montant, false},
    };
}

QList<ColonneLigne> CadreLignes::colonnesRepas(
    const QString& champJour, ColonneLigne::Genre genreJour, const QString& champNombre)
{
    using G = ColonneLigne::Genre;
    // The day column must stay at index 1, because choixJours puts its list delegate on column 1.
    return {
        {QStringLiteral("Nom"), QStringLiteral("Nom"), G::Texte, false},
        {champJour, QStringLiteral("Jour"), genreJour, true},
        {champNombre, QStringLiteral("Nbre"), G::Entier, true},
        {QStringLiteral("PrixUnit"), QStringLiteral("Prix U"), G::Montant, false},
        {QStringLiteral("PrixTot"), QStringLiteral(" Prix T"), G::Montant, false},
    };
}

CadreLignes::CadreLignes(Genre genre, QList<ColonneLigne> colonnes, QWidget* parent)
    : QWidget(parent)
{
    const bool repas = genre == Genre::Repas;
    setObjectName(repas ? QStringLiteral("CadreRepas") : QStringLiteral("CadrePrestations"));
    modele_ = new ModeleLignesSejour(std::move(colonnes), this);
    grille_ = new GrilleLignes(this);
    grille_->setObjectName(repas ? QStringLiteral("GrilleRepas") : QStringLiteral("GrillePrestations"));
    grille_->setModel(modele_);
    // Meals never get the yes/no delegate, whatever columns they were given.
    if (!repas) {
        for (int c = 0; c < modele_->columnCount(); ++c) {
            if (modele_->colonne(c).genre != ColonneLigne::Genre::OuiNon) continue;
            // Each OuiNon column offers "O" (true) and "N" (false) from a list; the delegate is
            // parented to the grid, which deletes it.
            grille_->setItemDelegateForColumn(c,
                new DelegueListe(
                    [] {
                        return QList<DelegueListe::Choix>{{QStringLiteral("O"), true}, {QStringLiteral("N"), false}};
                    },
                    grille_));
        }
    }

    ajouter_ = new QPushButton(repas ? u"Ajouter un repas"_qs : u"Ajouter une prestation"_qs, this);
    ajouter_->setObjectName(repas ? QStringLiteral("BtnAjouterRepas") : QStringLiteral("BtnAjouterPrestation"));
    supprimer_ = new QPushButton(repas ? u"Supprimer un repas"_qs : u"Supprimer une prestation"_qs, this);
    supprimer_->setObjectName(repas ? QStringLiteral("BtnSupprimerRepas") : QStringLiteral("BtnSupprimerPrestation"));
    detail_ = new QToolButton(this);
    detail_->setObjectName(repas ? QStringLiteral("BtnDetailRepas") : QStringLiteral("BtnDetailPrestation"));
    detail_->setText(u"Détail…"_qs);
    detail_->setToolTip(u"voir ou modifier le détail du prix unitaire"_qs);

    QGridLayout* g = grilleSansMarge(this);
    g->addWidget(grille_, 0, 0);
    g->addLayout(rangee({ajouter_, supprimer_, detail_}), 1, 0);
    g->setRowStretch(0, 1);
}

void CadreLignes::choixJours(std::function<QList<DelegueListe::Choix>()> jours)
{
    // Puts a list delegate fed by `jours` on column 1, the meals' day column, in place of any
    // earlier delegate for that column.
    grille_->setItemDelegateForColumn(1, new DelegueListe(std::move(jours), grille_));
}

int CadreLignes::ligneCourante() const
{
    const int ligne = grille_->currentIndex().row();
    // With nothing current the row is -1, and a row past the model's end also gives -1.
    return ligne >= 0 && ligne < modele_->rowCount() ? ligne : -1;
}

void CadreLignes::setLectureSeule(bool lectureSeule)
{
    for (QWidget* w : std::initializer_list<QWidget*>{ajouter_, supprimer_, detail_}) w->setEnabled(!lectureSeule);
    // The model is told as well, so cells stop taking edits, and not only the buttons are
    // disabled.
    modele_->setLectureSeule(lectureSeule);
}

void CadreLignes::hauteurTroisLignes()
{
    // Three default row heights plus the header's height plus 6 pixels; for example, rows of 30
    // and a header of 25 give 121.
    grille_->setMinimumHeight(
        grille_->verticalHeader()->defaultSectionSize() * 3 + grille_->horizontalHeader()->sizeHint().height() + 6);
}

} // namespace velorin
