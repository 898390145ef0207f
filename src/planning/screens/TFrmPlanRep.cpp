/*
 * Shows a menu planning as an editable grid: row 0 holds the column titles and rows 1 to 45 the
 * days counted from debut_, with the date in column 0, the meal count in column 1 and one column
 * per dish after that. The month and year combos, the arrows and the date field all lead to
 * AfficherAPartirDu, which syncs the controls while remplissage_ is set and then calls
 * RemplirGrille to reload mois_ through repas_. Typing in a dish cell saves it at once through
 * celluleModifiee. Choosing a cell refills the dish list for its column and shows how often that
 * dish was served. executer turns errors from the data layer into error dialogs.
 */
#include "planning/screens/TFrmPlanRep.h"

#include "base/DatesFr.h"
#include "base/Dialogues.h"
#include "base/Erreur.h"
#include "base/Horloge.h"
#include "planning/DonneesPlanning.h"
#include "store/AccesDonnees.h"
#include "store/DMCommun.h"
#include "store/Options.h"
#include "ui/ContexteEcrans.h"
#include "ui/MessagesFenetre.h"
#include "ui/ServicesMetier.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTableWidget>

namespace velorin {

namespace {

// A function-local static shared by every instance and set through setOuvertureImpression. While
// it is empty, ImprimerPlanning saves the columns and stops there.
TFrmPlanRep::OuvertureImpression& ouvertureImpression()
{
    static TFrmPlanRep::OuvertureImpression ouverture;
    return ouverture;
}

// Background of the read-only title and date cells that RemplirGrille builds.
const QColor bleuCiel(0xA6, 0xCA, 0xF0);

// Dishes are typed within their stored length.
class DelegatePlat : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Only a line editor gets the length limit; any other editor the base delegate creates is
    // returned unchanged.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QWidget* editeur = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* ligne = qobject_cast<QLineEdit*>(editeur)) ligne->setMaxLength(longueurPlat);
        return editeur;
    }
};

} // namespace

TFrmPlanRep::TFrmPlanRep(ContexteEcrans& contexte, QWidget* parent)
    : T_FrmSaisie(contexte, parent)
    , repas_(contexte.commun)
{
    setWindowTitle(u"Planning des menus"_qs);
    btnAnnuler()->hide();
    btnOK()->setText(u"&Quitter"_qs);

    auto* g = new QGridLayout(centre());
    cbMois_ = new QComboBox(centre());
    cbMois_->setObjectName(u"cbMois"_qs);
    // Combo index i stands for month i + 1. AfficherAPartirDu, choisirMoisAnnee and the arrows all
    // rely on this mapping.
    for (int m = 1; m <= 12; ++m) {
        QString nom = dates::moisLong(m);
        nom[0] = nom[0].toUpper();
        cbMois_->addItem(nom);
    }
    cbAnnee_ = new QComboBox(centre());
    cbAnnee_->setObjectName(u"cbAnnee"_qs);
    auto* moins = new QPushButton(u"<"_qs, centre());
    moins->setObjectName(u"BtnMoins"_qs);
    moins->setToolTip(u"Mois précédent"_qs);
    auto* plus = new QPushButton(u">"_qs, centre());
    plus->setObjectName(u"BtnPlus"_qs);
    plus->setToolTip(u"Mois suivant"_qs);
    dateAff_ = new QDateEdit(centre());
    dateAff_->setObjectName(u"DateAff"_qs);
    dateAff_->setCalendarPopup(true);
    dateAff_->setDisplayFormat(u"dd/MM/yyyy"_qs);
    spNbPlats_ = new QSpinBox(centre());
    spNbPlats_->setObjectName(u"SPENbPlats"_qs);
    // The grid has value + 2 columns, so the range keeps at least one dish column.
    spNbPlats_->setRange(1, nombrePlats);
    spNbPlats_->setValue(nombrePlats);
    cbPlats_ = new QComboBox(centre());
    cbPlats_->setObjectName(u"cbPlats"_qs);
    edNomPlat_ = new QLineEdit(centre());
    edNomPlat_->setObjectName(u"edNomPlat"_qs);
    edNomPlat_->setMaxLength(longueurPlat);
    edNomPlat_->setToolTip(u"Saisissez la nom de colonne, et validez avec le bouton à droite"_qs);
    auto* valider = new QPushButton(u"OK"_qs, centre());
    valider->setObjectName(u"BtnValidNomCol"_qs);
    valider->setToolTip(u"Cliquez pour valider le nom de la colonne"_qs);
    valider->setDefault(true);
    lbOccurences_ = new QLabel(centre());
    lbOccurences_->setObjectName(u"lbOccurences"_qs);
    auto* imprimer = new QPushButton(u"&Imprimer le planning"_qs, centre());
    imprimer->setObjectName(u"BtnImpPlan"_qs);

    g->addWidget(moins, 0, 0);
    g->addWidget(cbMois_, 0, 1);
    g->addWidget(cbAnnee_, 0, 2);
    g->addWidget(plus, 0, 3);
    g->addWidget(new QLabel(u"Afficher à partir du :"_qs, centre()), 0, 4);
    g->addWidget(dateAff_, 0, 5);
    g->addWidget(new QLabel(u"Nombre de plats dans le menu :"_qs, centre()), 0, 6);
    g->addWidget(spNbPlats_, 0, 7);
    g->addWidget(imprimer, 0, 8);
    g->addWidget(
        new QLabel(u"Saisissez directement les plats dans la grille, ou sélectionnez un plat ici :"_qs, centre()), 1, 0,
        1, 5);
    g->addWidget(cbPlats_, 1, 5, 1, 4);
    g->addWidget(new QLabel(u"Saisissez ici le titre de la colonne  sélectionnée : "_qs, centre()), 2, 0, 1, 5);
    g->addWidget(edNomPlat_, 2, 5, 1, 3);
    g->addWidget(valider, 2, 8);
    g->addWidget(lbOccurences_, 3, 0, 1, 9);
    auto* titre = new QLabel(u"Planning"_qs, centre());
    titre->setObjectName(u"lbPlanning"_qs);
    g->addWidget(titre, 4, 0, 1, 9);
    grille_ = new QTableWidget(centre());
    grille_->setObjectName(u"GrillePlanning"_qs);
    grille_->horizontalHeader()->hide();
    grille_->verticalHeader()->hide();
    grille_->verticalHeader()->setDefaultSectionSize(20);
    grille_->setSelectionMode(QAbstractItemView::ContiguousSelection);
    grille_->setItemDelegate(new DelegatePlat(grille_));
    grille_->installEventFilter(this);
    g->addWidget(grille_, 5, 0, 1, 9);
    g->setRowStretch(5, 1);

    connect(moins, &QPushButton::clicked, this, [this] { MoisPrecedent(); });
    connect(plus, &QPushButton::clicked, this, [this] { MoisSuivant(); });
    // activated is emitted only for user choices, so the setCurrentIndex calls in
    // AfficherAPartirDu do not re-enter here.
    connect(cbMois_, &QComboBox::activated, this, [this] { choisirMoisAnnee(); });
    connect(cbAnnee_, &QComboBox::activated, this, [this] { choisirMoisAnnee(); });
    // dateChanged also fires on the programmatic setDate in AfficherAPartirDu. The remplissage_
    // flag and the comparison with debut_ stop that call from looping back into itself.
    connect(dateAff_, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        if (!remplissage_ && d.isValid() && d != debut_) AfficherAPartirDu(d);
    });
    // Changing the dish count rebuilds the grid, and keeps the widths of the columns that remain.
    connect(spNbPlats_, &QSpinBox::valueChanged, this, [this] { RemplirGrille(); });
    connect(valider, &QPushButton::clicked, this, [this] { ValiderNomColonne(); });
    connect(cbPlats_, &QComboBox::activated, this, [this](int index) { platChoisi(index); });
    connect(imprimer, &QPushButton::clicked, this, [this] { ImprimerPlanning(); });
    connect(grille_, &QTableWidget::currentCellChanged, this,
        [this](int ligne, int colonne) { ChoisirCellule(ligne, colonne); });
    connect(
        grille_, &QTableWidget::cellChanged, this, [this](int ligne, int colonne) { celluleModifiee(ligne, colonne); });

    // The years that have data come first, then the current year is inserted in sorted order if it
    // is missing.
    QList<int> annees = DonneesPlanning(contexte.velorin.commun(), contexte.velorin.acces(), contexte.velorin.options())
                            .ListeAnnees();
    const QDate aujourdhui = contexte.services.horloge.aujourdhui();
    for (int a : annees) cbAnnee_->addItem(QString::number(a));
    ajouterAnnee(aujourdhui.year());
    const int mode = contexte.velorin.options().LireModeAffPlan();
    // Mode 1 starts on the first of today's month, and any other mode starts yesterday. On day 15
    // of a month, mode 1 gives day 1 and other modes give day 14.
    debut_ = mode == 1 ? QDate(aujourdhui.year(), aujourdhui.month(), 1) : aujourdhui.addDays(-1);
    resize(1000, 700);
}

// Runs the action and turns any std::exception into an error dialog. The caller then carries on,
// so steps placed after the executer call still run when the action fails.
void TFrmPlanRep::executer(const std::function<void()>& action)
{
    try {
        action();
    } catch (const std::exception& e) {
        dialogues().erreur(texteErreur(e));
    }
}

void TFrmPlanRep::preparerAffichage()
{
    T_FrmSaisie::preparerAffichage();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The second saved layout entry carries the dish count in Autre, as written by
    // enregistrerFermeture. A value below 1 is ignored.
    if (dispositions().size() > 1 && dispositions().at(1).Autre >= 1) spNbPlats_->setValue(dispositions().at(1).Autre);
    AfficherAPartirDu(debut_);
    lbOccurences_->clear();
    QApplication::restoreOverrideCursor();
}

void TFrmPlanRep::enregistrerFermeture()
{
    T_FrmSaisie::enregistrerFermeture();
    TDisposition nombre;
    nombre.Autre = spNbPlats_->value();
    // Writes the first existing layout entry back, followed by the dish count, at the index
    // preparerAffichage reads. dispositions() must not be empty here.
    commun().disposition().EnregistrerDisposition(cleFenetre(), {dispositions().first(), nombre});
}

void TFrmPlanRep::messageFenetre(QEvent::Type type)
{
    // Options are reloaded before the grid so that display settings changed elsewhere apply.
    if (type != WMActualiserPlanning) return;
    contexte().velorin.options().ChargerOptions();
    RemplirGrille();
}

bool TFrmPlanRep::eventFilter(QObject* objet, QEvent* evenement)
{
    // Enter and the arrows belong to the grid while it has the focus.
    if (objet == grille_ && evenement->type() == QEvent::KeyPress) return false;
    return T_FrmSaisie::eventFilter(objet, evenement);
}

// Does nothing for a year already listed. Otherwise it rebuilds the combo in sorted order: with
// items 2018 and 2022, adding 2020 gives 2018, 2020, 2022. Clearing the combo loses its current
// item, so callers set it again afterwards.
void TFrmPlanRep::ajouterAnnee(int annee)
{
    const QString texte = QString::number(annee);
    if (cbAnnee_->findText(texte) >= 0) return;
    QList<int> annees{annee};
    for (int i = 0; i < cbAnnee_->count(); ++i) annees.append(cbAnnee_->itemText(i).toInt());
    std::sort(annees.begin(), annees.end());
    cbAnnee_->clear();
    for (int a : annees) cbAnnee_->addItem(QString::number(a));
}

void TFrmPlanRep::AfficherAPartirDu(const QDate& debut)
{
    if (!debut.isValid()) return;
    debut_ = debut;
    // Set so that the dateChanged handler ignores the setDate below.
    remplissage_ = true;
    ajouterAnnee(debut.year());
    cbAnnee_->setCurrentText(QString::number(debut.year()));
    cbMois_->setCurrentIndex(debut.month() - 1);
    dateAff_->setDate(debut);
    remplissage_ = false;
    RemplirGrille();
}

void TFrmPlanRep::choisirMoisAnnee()
{
    // Always starts on day 1 of the chosen month.
    AfficherAPartirDu(QDate(cbAnnee_->currentText().toInt(), cbMois_->currentIndex() + 1, 1));
}

void TFrmPlanRep::MoisPrecedent()
{
    // The base is the month shown in the combos, not debut_. From a mid-month start, the arrows
    // therefore land on day 1 of the neighbouring month, and going back from month 1 reaches month
    // 12 of the previous year, which AfficherAPartirDu adds to the list.
    const QDate premier = QDate(cbAnnee_->currentText().toInt(), cbMois_->currentIndex() + 1, 1).addMonths(-1);
    AfficherAPartirDu(premier);
}

void TFrmPlanRep::MoisSuivant()
{
    const QDate premier = QDate(cbAnnee_->currentText().toInt(), cbMois_->currentIndex() + 1, 1).addMonths(1);
    AfficherAPartirDu(premier);
}

void TFrmPlanRep::RemplirGrille()
{
    if (!debut_.isValid()) return;
    executer([this] {
        // The current cell and the column widths are read before the grid is rebuilt so they can
        // be restored afterwards.
        const int ligneSel = grille_->currentRow();
        const int colonneSel = grille_->currentColumn();
        QList<int> largeurs;
        for (int c = 0; c < grille_->columnCount(); ++c) largeurs.append(grille_->columnWidth(c));
        // The code reads mois_ from index 0, which holds the titles, up to index 45, the last day.
        repas_.ChargerMenuMois(mois_, debut_);
        // Keeps cellChanged from saving the cells that are filled below.
        remplissage_ = true;
        grille_->clear();
        const int colonnes = spNbPlats_->value() + 2;
        grille_->setColumnCount(colonnes);
        grille_->setRowCount(46);
        const auto fixe = [this](int ligne, int colonne, const QString& texte) {
            auto* item = new QTableWidgetItem(texte);
            item->setFlags(Qt::ItemIsEnabled);
            item->setBackground(bleuCiel);
            grille_->setItem(ligne, colonne, item);
        };
        fixe(0, 0, u"Date"_qs);
        fixe(0, 1, u"Nbre Repas"_qs);
        for (int c = 2; c < colonnes; ++c) fixe(0, c, mois_[0].Plats[static_cast<size_t>(c - 2)]);
        for (int r = 1; r <= 45; ++r) {
            const TMenuJour& j = mois_[static_cast<size_t>(r)];
            fixe(r, 0, dates::formater(u"ddd dd/mm"_qs, j.Jour));
            // A count below 1 is shown blank. The cell can be selected but not edited.
            auto* nb = new QTableWidgetItem(j.NbRepas >= 1 ? QString::number(j.NbRepas) : QString());
            nb->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            nb->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grille_->setItem(r, 1, nb);
            for (int c = 2; c < colonnes; ++c)
                grille_->setItem(r, c, new QTableWidgetItem(j.Plats[static_cast<size_t>(c - 2)]));
        }
        for (int c = 0; c < colonnes; ++c)
            grille_->setColumnWidth(c, c < largeurs.size() ? largeurs[c] : (c < 2 ? 80 : 120));
        remplissage_ = false;
        // The saved cell is restored. A row or column out of range, for example after the dish
        // count was lowered, falls back to row 1 and column 0.
        const int ligne = ligneSel >= 1 && ligneSel < 46 ? ligneSel : 1;
        const int colonne = colonneSel >= 0 && colonneSel < colonnes ? colonneSel : 0;
        grille_->setCurrentCell(ligne, colonne);
        // Refreshes the dish list, the title field and the occurrences for the restored cell.
        ChoisirCellule(ligne, colonne);
        grille_->setFocus();
    });
}

void TFrmPlanRep::remplirPlats(int n)
{
    // n is the 1-based dish number. colonnePlats_ is updated only if the list loaded, so a failed
    // load is retried on the next cell choice. Index -1 leaves no dish shown as chosen.
    executer([this, n] {
        cbPlats_->clear();
        cbPlats_->addItems(repas_.ListePlats(n));
        cbPlats_->setCurrentIndex(-1);
        colonnePlats_ = n;
    });
}

void TFrmPlanRep::ChoisirCellule(int ligne, int colonne)
{
    if (colonne < 2 || ligne < 0) {
        lbOccurences_->clear();
        return;
    }
    // Grid column c is dish c - 1, and its title sits in Plats[c - 2]. Column 2, for example, is
    // dish 1 at index 0.
    const int n = colonne - 1;
    if (n != colonnePlats_) remplirPlats(n);
    edNomPlat_->setText(mois_[0].Plats[static_cast<size_t>(n - 1)]);
    const QString texte = grille_->item(ligne, colonne) ? grille_->item(ligne, colonne)->text() : QString();
    lbOccurences_->clear();
    // The title row and empty cells have no occurrences to show.
    if (ligne < 1 || texte.trimmed().isEmpty()) return;
    executer([&] {
        const TOccurrencesPlat o = repas_.OccurrencesPlat(n, texte);
        if (o.nombre > 0)
            lbOccurences_->setText(u"Première fois : "_qs + dates::courte(o.premier) + u" - "_qs
                + u"Dernière fois : "_qs + dates::courte(o.dernier) + u" - "_qs + u"Nombre de fois : "_qs
                + QString::number(o.nombre));
    });
}

void TFrmPlanRep::celluleModifiee(int ligne, int colonne)
{
    // Ignores programmatic fills, the title row and the date and count columns.
    if (remplissage_ || ligne < 1 || colonne < 2) return;
    const int n = colonne - 1;
    const QString texte = grille_->item(ligne, colonne)->text();
    executer([&] {
        // Row r is the day debut_ + r - 1, so row 1 is debut_ itself. mois_ is updated only after
        // the save succeeded.
        repas_.EnregistrerPlat(texte, n, debut_.addDays(ligne - 1));
        mois_[static_cast<size_t>(ligne)].Plats[static_cast<size_t>(n - 1)] = texte;
    });
    // Refreshed so that a newly typed dish appears in the list.
    remplirPlats(n);
}

void TFrmPlanRep::platChoisi(int index)
{
    const QList<QTableWidgetSelectionRange> plages = grille_->selectedRanges();
    // Uses the top-left cell of the first selected range, or the current cell when nothing is
    // selected.
    const int colonne = plages.isEmpty() ? grille_->currentColumn() : plages.first().leftColumn();
    const int ligne = plages.isEmpty() ? grille_->currentRow() : plages.first().topRow();
    if (index < 0 || colonne < 2 || ligne < 1) return;
    grille_->item(ligne, colonne)->setText(cbPlats_->itemText(index)); // saved by cellChanged
    grille_->setFocus();
}

void TFrmPlanRep::ValiderNomColonne()
{
    const int colonne = grille_->currentColumn();
    if (colonne < 2) return;
    // An invalid date means the text is stored as the title of dish colonne - 1. The grid is then
    // reloaded to show it.
    executer([&] { repas_.EnregistrerPlat(edNomPlat_->text(), colonne - 1, QDate()); });
    RemplirGrille();
}

QList<TColonneGrille> TFrmPlanRep::colonnesGrille() const
{
    QList<TColonneGrille> colonnes;
    for (int c = 0; c < grille_->columnCount(); ++c) {
        // Column names are Date, NbRepas, then Plat1, Plat2 and so on; column 3, for example, is
        // Plat2.
        const QString nom = c == 0 ? u"Date"_qs : c == 1 ? u"NbRepas"_qs : QStringLiteral("Plat%1").arg(c - 1);
        const QString titre = grille_->item(0, c) ? grille_->item(0, c)->text() : QString();
        colonnes.append({c, nom, titre, true, grille_->columnWidth(c)});
    }
    return colonnes;
}

void TFrmPlanRep::ImprimerPlanning()
{
    // The columns are saved even when no print opener is set.
    commun().disposition().EnregistrerColonnes(cleFenetre(), grille_->objectName(), colonnesGrille());
    if (!ouvertureImpression()) return;
    const QDate aujourdhui = contexte().services.horloge.aujourdhui();
    // The period is always today to today + 14, whatever month is displayed.
    ouvertureImpression()(contexte(), aujourdhui, aujourdhui.addDays(14), this);
}

void TFrmPlanRep::setOuvertureImpression(OuvertureImpression ouverture)
{
    ouvertureImpression() = std::move(ouverture);
}

} // namespace velorin
