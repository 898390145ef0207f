// The planning window's layout: its bar and results panel, the sizes of the grid's lines, the
// docking of the editor and the layout saved with the window. The window's actions are in
// TFrmPlanning.cpp.

#include "planning/screens/TFrmPlanning.h"

#include "planning/DonneesPlanning.h"
#include "reservations/screens/TCadreReserv.h"
#include "store/DMCommun.h"
#include "store/Disposition.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QSplitter>
#include <QTableView>

#include <algorithm>

namespace velorin {

namespace {

// Month names in calendar order: index = month number − 1. moisAnnee reads them at that index, and
// they fill cbMois_ in the same order.
const QStringList nomsMois{u"Janvier"_qs, u"Février"_qs, u"Mars"_qs, u"Avril"_qs, u"Mai"_qs, u"Juin"_qs, u"Juillet"_qs,
    u"Août"_qs, u"Septembre"_qs, u"Octobre"_qs, u"Novembre"_qs, u"Décembre"_qs};

// Column order of the results panel. It matches the titres and bulles lists and the box index
// ligne × nombreColonnes + c. nombreColonnes (7) counts the others, and basculerMontants relies on
// CA, Paye and Com being the last three in a row.
enum ColonneResultat { Nuits, Max, Pourc, Repas, CA, Paye, Com, nombreColonnes };

// "# ### ##0.00", with the French decimal comma.
QString montant(double valeur)
{
    // Two decimals with the French decimal comma. The locale's group separator is replaced by an
    // ordinary space, so 1234.5 reads "1 234,50".
    QLocale francais(QLocale::French);
    return francais.toString(valeur, 'f', 2).replace(francais.groupSeparator(), u" "_qs);
}

QString pourcentage(double valeur)
{
    // Same two-decimal French form plus a spaced percent sign: 87.5 gives "87,50 %".
    return QLocale(QLocale::French).toString(valeur, 'f', 2) + u" %"_qs;
}

// Picks the year or month field of a total for one result column. Any column past Paye falls to
// the default branch, the commission.
QString valeurResultat(const TTotauxPlanning& t, int colonne, bool annee)
{
    switch (colonne) {
    case Nuits: return QString::number(annee ? t.TotNuitAn : t.TotNuitMois);
    case Max: return QString::number(annee ? t.PosNuitAn : t.PosNuitMois);
    case Pourc: return pourcentage(annee ? t.PourAn : t.PourMois);
    case Repas: return QString::number(annee ? t.NbRepAn : t.NbRepMois);
    case CA: return montant(annee ? t.CAAn : t.CAMois);
    case Paye: return montant(annee ? t.DejaPAn : t.DejaPMois);
    default: return montant(annee ? t.ComAn : t.ComMois);
    }
}

// An accommodation's column in "Verticale": narrow enough for a dozen of them beside the
// editor, wide enough for a guest's name.
constexpr int largeurChambreMinimale = 56;

// The narrowest width that shows a name whole on two lines at most, cut at one of its spaces.
int largeurSurDeuxLignes(const QFontMetrics& mesures, const QString& nom)
{
    // Starts from the width of the name on a single line. For each space, the width when cut there
    // is the wider of its two halves, and the smallest width found wins: "Chambre du jardin"
    // compares the whole name, max("Chambre", "du jardin") and max("Chambre du", "jardin").
    int largeur = mesures.horizontalAdvance(nom);
    for (qsizetype i = nom.indexOf(u' '); i > 0; i = nom.indexOf(u' ', i + 1))
        largeur = std::min(
            largeur, std::max(mesures.horizontalAdvance(nom.left(i)), mesures.horizontalAdvance(nom.mid(i + 1))));
    return largeur;
}

QString moisAnnee(const QDate& jour)
{
    // Lower-cased month name then the year; month 8 gives "août " followed by the year.
    return nomsMois.at(jour.month() - 1).toLower() + u' ' + QString::number(jour.year());
}

} // namespace

// Builds the top bar and the name-search panel on centre(). Widgets added to a layout take its
// panel as parent. The month and year boxes lead to choisirMoisAnnee, the date box and the today
// button to AfficherAPartirDu, and the arrows to MoisPrecedent/MoisSuivant.
void TFrmPlanning::construireBarre()
{
    auto* panneau = new QWidget(centre());
    panneau->setObjectName(u"PanelHaut"_qs);
    auto* barre = new QHBoxLayout(panneau);
    barre->setContentsMargins(0, 0, 0, 0);

    auto* moins = new QPushButton(u"<"_qs);
    moins->setObjectName(u"BtnMoins"_qs);
    moins->setToolTip(u"Mois précédent"_qs);
    connect(moins, &QPushButton::clicked, this, &TFrmPlanning::MoisPrecedent);
    cbMois_ = new QComboBox;
    cbMois_->setObjectName(u"cbMois"_qs);
    cbMois_->addItems(nomsMois);
    cbMois_->setToolTip(u"Sélection du mois affiché dans le planning"_qs);
    cbAnnee_ = new QComboBox;
    cbAnnee_->setObjectName(u"cbAnnee"_qs);
    cbAnnee_->setToolTip(u"Sélection de l'année affichée dans le planning"_qs);
    auto* plus = new QPushButton(u">"_qs);
    plus->setObjectName(u"BtnPlus"_qs);
    plus->setToolTip(u"Mois suivant"_qs);
    connect(plus, &QPushButton::clicked, this, &TFrmPlanning::MoisSuivant);
    // The arrows stay narrow: the width of "<<<" plus 24 pixels of padding.
    for (QPushButton* fleche : {moins, plus})
        fleche->setMaximumWidth(fleche->fontMetrics().horizontalAdvance(u"<<<"_qs) + 24);
    // Both boxes react to every index change, including changes made by the program.
    connect(cbMois_, &QComboBox::currentIndexChanged, this, [this] { choisirMoisAnnee(); });
    connect(cbAnnee_, &QComboBox::currentIndexChanged, this, [this] { choisirMoisAnnee(); });

    auto* libelle = new QLabel(u"Aff. à partir du :"_qs);
    dateAff_ = new QDateEdit;
    dateAff_->setObjectName(u"DateAff"_qs);
    dateAff_->setCalendarPopup(true);
    // A date typed in the box counts once complete, not at each keystroke.
    dateAff_->setKeyboardTracking(false);
    dateAff_->setDisplayFormat(u"dd/MM/yyyy"_qs);
    dateAff_->setMinimumWidth(dateAff_->fontMetrics().horizontalAdvance(u"00/00/00000"_qs) + 30);
    dateAff_->setToolTip(u"Sélection de la première date affichée dans le planning"_qs);
    connect(dateAff_, &QDateEdit::dateChanged, this, [this](const QDate& jour) {
        // miseAJour_ is on while the program writes the date itself, so that write doesn't
        // redisplay the grid a second time. An invalid date is ignored.
        if (!miseAJour_ && jour.isValid()) AfficherAPartirDu(jour);
    });
    btnAujourdhui_ = new QPushButton;
    btnAujourdhui_->setObjectName(u"BtnAujourdhui"_qs);
    btnAujourdhui_->setToolTip(u"Revient à la date d'affichage initiale du planning"_qs);
    connect(btnAujourdhui_, &QPushButton::clicked, this, [this] { AfficherAPartirDu(dateInitiale()); });
    btnActualiser_ = new QPushButton(u"↻"_qs);
    btnActualiser_->setObjectName(u"BtnActualiser"_qs);
    btnActualiser_->setToolTip(u"Actualiser les données affichées"_qs);
    // Manual refresh is offered only on a network installation.
    btnActualiser_->setVisible(reseau());
    connect(btnActualiser_, &QPushButton::clicked, this, &TFrmPlanning::Actualiser);

    cbPresGrille_ = new QComboBox;
    cbPresGrille_->setObjectName(u"cbPresGrille"_qs);
    cbPresGrille_->addItems({u"Horizontale"_qs, u"Verticale"_qs});
    // The default index is set before the connection below, so it doesn't call setPresentation.
    // Index 0 is Horizontale and 1 is Verticale, the order Presentation(i) relies on.
    cbPresGrille_->setCurrentIndex(1);
    cbPresGrille_->setToolTip(u"Affichage du planning horizontalement ou verticalement"_qs);
    connect(cbPresGrille_, &QComboBox::currentIndexChanged, this,
        [this](int i) { setPresentation(ModelePlanning::Presentation(i)); });
    cbPosReserv_ = new QComboBox;
    cbPosReserv_->setObjectName(u"CBPosReserv"_qs);
    // The item index is the docking code used by placerCadre and stored in the layout: 0 right, 1
    // below, 2 left, 3 above, 4 hidden.
    cbPosReserv_->addItems({u"à Droite"_qs, u"en Bas"_qs, u"à Gauche"_qs, u"en Haut"_qs, u"Masqué"_qs});
    cbPosReserv_->setToolTip(
        u"Place du panneau de réservation, en haut, en bas, à droite ou à gauche de la grille planning"_qs);
    connect(cbPosReserv_, &QComboBox::currentIndexChanged, this, &TFrmPlanning::placerCadre);
    spHautLigne_ = new QSpinBox;
    spHautLigne_->setObjectName(u"spHautLigne"_qs);
    // The same 5..100 range is checked when a stored row height is restored.
    spHautLigne_->setRange(5, 100);
    spHautLigne_->setValue(20);
    spHautLigne_->setToolTip(u"Permet de régler la hauteur des lignes de la grille du planning"_qs);
    connect(spHautLigne_, &QSpinBox::valueChanged, this,
        [this](int hauteur) { grille_->verticalHeader()->setDefaultSectionSize(hauteur); });

    auto* libNom = new QLabel(u"Recherche par nom :"_qs);
    edRechNom_ = new QLineEdit;
    edRechNom_->setObjectName(u"edRechNom"_qs);
    edRechNom_->setToolTip(u"Saisie du nom à rechercher dans le planning"_qs);
    auto* rechercher = new QPushButton(u"Rechercher"_qs);
    rechercher->setObjectName(u"BtnRechNom"_qs);
    rechercher->setToolTip(u"Recherche une réservation sur le nom, et affiche le planning à la date trouvée"_qs);
    connect(rechercher, &QPushButton::clicked, this, [this] { RechercherNom(edRechNom_->text()); });
    connect(edRechNom_, &QLineEdit::returnPressed, this, [this] { RechercherNom(edRechNom_->text()); });

    for (QWidget* w : std::initializer_list<QWidget*>{moins, cbMois_, cbAnnee_, plus, libelle, dateAff_, btnAujourdhui_,
             btnActualiser_, cbPresGrille_, cbPosReserv_, spHautLigne_})
        barre->addWidget(w);
    // The stretch keeps the bar's controls packed to the left.
    barre->addStretch(1);
    auto* recherche = new QWidget(centre());
    recherche->setObjectName(u"PanelRechNom"_qs);
    auto* ligneRecherche = new QHBoxLayout(recherche);
    ligneRecherche->setContentsMargins(0, 0, 0, 0);
    // The search box is at least twelve 'M' wide.
    edRechNom_->setMinimumWidth(edRechNom_->fontMetrics().horizontalAdvance(QLatin1Char('M')) * 12);
    for (QWidget* w : std::initializer_list<QWidget*>{libNom, edRechNom_, rechercher}) ligneRecherche->addWidget(w);
}

// Row 0 holds the titles, rows 1 and 2 the month and year boxes, and column 0 the row labels.
// resultats_ holds the month row then the year row, so the year's "CA estimé" is at 1 × 7 + 4 =
// 11.
void TFrmPlanning::construireResultats()
{
    auto* panneau = new QWidget(centre());
    panneau->setObjectName(u"PanelResultats"_qs);
    auto* grille = new QGridLayout(panneau);
    grille->setContentsMargins(0, 0, 0, 0);
    grille->setHorizontalSpacing(4);
    grille->setVerticalSpacing(1);
    const QStringList titres{
        u"Nb nuits"_qs, u"Nb max"_qs, u"Pourc."_qs, u"Nb rep."_qs, u"CA estimé"_qs, u"Déjà payé"_qs, u"Com."_qs};
    const QString bulleCA = u"Chiffre d'Affaire estimé d'après le montant des réservations du mois ou de l'année "
                            u"(en fonction de la date de la dernière nuit de la réservation)"_qs;
    const QStringList bulles{u"Nombre de nuitées réalisées dans le mois ou l'année"_qs,
        u"Nombre de nuitées possibles dans le mois ou l'année (nb jours x nb chambres)"_qs,
        u"Pourcentage de remplissage (nb réalisé / nb possible)"_qs, u"Nombre de repas dans le mois ou l'année"_qs,
        bulleCA, bulleCA,
        u"Montant de commission estimé d'après les réservations du mois ou de l'année (en fonction de la date de "
        u"la dernière nuit de la réservation)"_qs};
    libMois_ = new QLabel(u"Mois"_qs);
    libAnnee_ = new QLabel(u"Année"_qs);
    grille->addWidget(libMois_, 1, 0);
    grille->addWidget(libAnnee_, 2, 0);
    for (int c = 0; c < nombreColonnes; ++c) {
        auto* t = new QLabel(titres.at(c));
        t->setToolTip(bulles.at(c));
        t->setAlignment(Qt::AlignCenter);
        titresResultats_.append(t);
        grille->addWidget(t, 0, c + 1);
    }
    for (int ligne = 0; ligne < 2; ++ligne)
        for (int c = 0; c < nombreColonnes; ++c) {
            auto* boite = new QLabel;
            // Object names run "ResMois0" to "ResMois6", then "ResAnnee0" to "ResAnnee6".
            boite->setObjectName(QStringLiteral("Res%1%2").arg(ligne == 0 ? u"Mois"_qs : u"Annee"_qs).arg(c));
            boite->setFrameShape(QFrame::StyledPanel);
            boite->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            boite->setMinimumWidth(70);
            resultats_.append(boite);
            grille->addWidget(boite, ligne + 1, c + 1);
        }
    // The empty column past the last box takes the extra width, so the boxes stay packed left.
    grille->setColumnStretch(nombreColonnes + 1, 1);
    // The window's eventFilter receives the panel's events.
    panneau->installEventFilter(this);
}

// The second layout record keeps the planning's own choices: PosX the code 10 + 10 x
// presentation + docking, PosY the width of the "Observations" column, Larg the editor's width
// (or height when docked above or below), Haut the row height. The third one keeps the
// heights of the editor's reservation, meals and services panels (PosX, PosY, Larg; 0 when
// folded) and the span of the web update (Autre).
void TFrmPlanning::restaurerDisposition()
{
    // Without a second record, the grid is shown in Verticale with the editor docked on the right.
    int presentation = ModelePlanning::Verticale;
    int position = 0;
    if (dispositions().size() > 1) {
        const TDisposition& d = dispositions().at(1);
        // PosX 0 is read as Horizontale with the editor below. enregistrerFermeture itself always
        // writes 10 or more.
        if (d.PosX == 0) {
            presentation = ModelePlanning::Horizontale;
            position = 1;
        } else if (d.PosX >= 10 && d.PosX <= 14) {
            presentation = ModelePlanning::Horizontale;
            position = d.PosX - 10;
        } else if (d.PosX >= 20 && d.PosX <= 24) {
            position = d.PosX - 20;
        }
        largeurObservations_ = d.PosY;
        // A stored height outside the spin box's range is ignored and 20 stays.
        if (d.Haut >= 5 && d.Haut <= 100) spHautLigne_->setValue(d.Haut);
        tailleCadre_ = d.Larg;
    }
    if (dispositions().size() > 2) {
        const TDisposition& d = dispositions().at(2);
        cadre_->appliquerHauteursPanneaux({d.PosX, d.PosY, d.Larg});
        // A stored update span outside the list falls back to its first entry.
        cbMajPlanning_->setCurrentIndex(d.Autre >= 0 && d.Autre < cbMajPlanning_->count() ? d.Autre : 0);
    }
    // placerCadre below overwrites tailleCadre_ with the editor's size hint, so the stored size is
    // put aside first. A stored 0 leaves the hint in place.
    const int tailleEnregistree = tailleCadre_;
    modele_->setPresentation(ModelePlanning::Presentation(presentation));
    cbPresGrille_->setCurrentIndex(presentation);
    {
        // Blocked so the index change doesn't call placerCadre through the signal as well as the
        // explicit call below.
        const QSignalBlocker blocage(cbPosReserv_);
        cbPosReserv_->setCurrentIndex(position);
    }
    placerCadre(position);
    // The stored size is applied once the window has its size (ajusterCadre), within it.
    if (tailleEnregistree > 0) tailleCadre_ = tailleEnregistree;
}

// Example: a horizontal divider 1200 wide with a 6-pixel handle gives total 1194 and
// grilleMinimale min(440, 597) = 440. A wanted 900 is then cut to 754, leaving 440 to the grid.
// tailleCadre_ itself is unchanged, so a wider window later gives the editor more.
void TFrmPlanning::ajusterCadre()
{
    if (cadre_->isHidden() || tailleCadre_ <= 0) return;
    const bool horizontal = separateur_->orientation() == Qt::Horizontal;
    const int total = (horizontal ? separateur_->width() : separateur_->height()) - separateur_->handleWidth();
    if (total <= 0) return;
    // The grid keeps room for its header and a few days or accommodations; the rest is the
    // editor's, up to the size it was given.
    const int grilleMinimale = std::min(horizontal ? 440 : 220, total / 2);
    const int cadre = std::clamp(tailleCadre_, 0, std::max(0, total - grilleMinimale));
    const int i = separateur_->indexOf(cadre_);
    QList<int> tailles = separateur_->sizes();
    // Nothing is done unless the divider holds exactly the grid and the editor, or when the sizes
    // are already right. This avoids a needless setSizes.
    if (tailles.size() != 2 || (tailles.at(i) == cadre && tailles.at(1 - i) == total - cadre)) return;
    tailles[i] = cadre;
    tailles[1 - i] = total - cadre;
    // ajustement_ marks the change as the program's for the duration of setSizes and returns to
    // its former value on leaving.
    const QScopedValueRollback<bool> garde(ajustement_, true);
    separateur_->setSizes(tailles);
}

void TFrmPlanning::enregistrerFermeture()
{
    // The base class saves the window's own record. Below, the first record is kept as it stands,
    // followed by the planning's record and the editor's.
    T_FrmPI::enregistrerFermeture();
    const int position = cbPosReserv_->currentIndex();
    // Docking codes 1 and 3 put the editor below or above the grid.
    const bool dessusDessous = position == 1 || position == 3;
    TDisposition d;
    // Example: Verticale (1) with the editor on the left (2) is stored as 22.
    d.PosX = 10 + 10 * int(modele_->presentation()) + position;
    // The width last given in "Verticale" is kept while the grid is shown in "Horizontale".
    d.PosY = dessusDessous ? 0 : largeurObservations_;
    // The editor's size as the user chose it; the window may have held less of it.
    d.Larg = position == 4 ? 0 : tailleCadre_;
    d.Haut = spHautLigne_->value();
    d.Autre = 0;
    // The editor's three panel heights, read back by restaurerDisposition through
    // appliquerHauteursPanneaux.
    const QList<int> panneaux = cadre_->hauteursPanneaux();
    TDisposition suite;
    suite.PosX = panneaux.at(0);
    suite.PosY = panneaux.at(1);
    suite.Larg = panneaux.at(2);
    suite.Haut = 0;
    // The index of the web update span, read back into cbMajPlanning_ on restore.
    suite.Autre = cbMajPlanning_->currentIndex();
    commun().disposition().EnregistrerDisposition(cleFenetre(), {dispositions().first(), d, suite});
}

void TFrmPlanning::appliquerTailles()
{
    // dimensionnement_ marks the columns as sized by the program until this method returns.
    const QScopedValueRollback<bool> garde(dimensionnement_, true);
    QHeaderView* h = grille_->horizontalHeader();
    const int n = int(chambres_.size());
    // Every accommodation's name is read whole: a column or the header column widens past its
    // default for a longer name.
    int nomLePlusLong = 0;
    const QFontMetrics mesures(h->font());
    for (const TMoisChambre& chambre : chambres_)
        nomLePlusLong = std::max(nomLePlusLong, mesures.horizontalAdvance(chambre.Nom));
    // Sixteen pixels of margin on the longest name. This is used only in Horizontale, for the name
    // column at least 100 wide.
    nomLePlusLong += 16;
    if (modele_->presentation() == ModelePlanning::Verticale) {
        grille_->verticalHeader()->setMinimumWidth(70);
        // The accommodations' names are read on two lines, cut at a space: a dozen columns fit
        // beside the editor on an ordinary screen, each still wide enough for a guest's name.
        h->setDefaultAlignment(Qt::Alignment(Qt::AlignCenter | Qt::TextWordWrap));
        // The header is fixed at two text lines plus 8 pixels, to fit the two-line names.
        h->setFixedHeight(2 * mesures.lineSpacing() + 8);
        // No stored width (PosY 0, as written when the editor is above or below) gives
        // "Observations" 150.
        const int observations = largeurObservations_ >= 1 ? largeurObservations_ : 150;
        for (int c = 0; c < modele_->columnCount(); ++c) {
            // Columns 0..n−1 are the accommodations, column n is "Observations" and the later ones
            // are 45 wide. A name needing 80 pixels on two lines gets 90, one needing 30 gets the
            // minimum of 56, and none gets more than 100.
            const int largeurNom = c < n ? largeurSurDeuxLignes(mesures, chambres_.at(c).Nom) + 10 : 0;
            h->resizeSection(c,
                c < n        ? std::clamp(largeurNom, largeurChambreMinimale, 100)
                    : c == n ? observations
                             : 45);
        }
    } else {
        h->setDefaultAlignment(Qt::AlignCenter);
        // Releases the fixed height set in Verticale so the header sizes itself again.
        h->setMinimumHeight(0);
        h->setMaximumHeight(QWIDGETSIZE_MAX);
        grille_->verticalHeader()->setMinimumWidth(std::max(100, nomLePlusLong));
        // In Horizontale every column is a day, 60 pixels wide.
        for (int c = 0; c < modele_->columnCount(); ++c) h->resizeSection(c, 60);
    }
}

void TFrmPlanning::ecrireResultats()
{
    const FenetrePlanning& f = modele_->fenetre();
    // Each box's tooltip gives the same total for the period one year earlier, from
    // TotauxAnneePrecedente.
    const QDate precedent = debut_.addYears(-1);
    libMois_->setText(moisAnnee(debut_));
    libAnnee_->setText(QString::number(debut_.year()));
    for (int ligne = 0; ligne < 2; ++ligne)
        for (int c = 0; c < nombreColonnes; ++c) {
            QLabel* boite = resultats_.at(ligne * nombreColonnes + c);
            const bool annee = ligne == 1;
            boite->setText(valeurResultat(f.Totaux, c, annee));
            boite->setToolTip((annee ? QString::number(precedent.year()) : moisAnnee(precedent)) + u" : "_qs
                + valeurResultat(f.TotauxAnneePrecedente, c, annee));
            // The meals column is shown only with affRepas_. The three amounts are shown only with
            // affCA_ and while not hidden by a click. A column's title follows its boxes and is
            // set once per row with the same value.
            const bool visible = c == Repas ? affRepas_ : c >= CA ? affCA_ && montantsAffiches_ : true;
            boite->setVisible(visible);
            titresResultats_.at(c)->setVisible(visible);
        }
}

// Position 4 only hides the editor; its place and tailleCadre_ stay as they were.
void TFrmPlanning::placerCadre(int position)
{
    cadre_->setVisible(position != 4);
    if (position == 4) return;
    const bool horizontal = position == 0 || position == 2;
    separateur_->setOrientation(horizontal ? Qt::Horizontal : Qt::Vertical);
    const bool avant = position == 2 || position == 3;
    // Editor at index 0 for left and above, after the grid otherwise. Inserting a widget already
    // in the divider moves it.
    separateur_->insertWidget(avant ? 0 : 1, cadre_);
    separateur_->setStretchFactor(separateur_->indexOf(cadre_), 0);
    // The editor doesn't stretch and the grid does, so a resized window changes the grid's share.
    // The grid is at index 1 when the editor is at 0, otherwise at 0.
    separateur_->setStretchFactor(separateur_->indexOf(cadre_) == 0 ? 1 : 0, 1);
    // The editor is told 0 when docked beside the grid and 1 when docked above or below.
    cadre_->ChoisirDisposition(horizontal ? 0 : 1);
    // A new place starts from the size the editor asks for in its layout there.
    const QSize voulue = cadre_->sizeHint();
    // Any change of place discards the size in tailleCadre_ for the hint. That is why
    // restaurerDisposition keeps the stored size aside and puts it back.
    tailleCadre_ = horizontal ? voulue.width() : voulue.height();
    ajusterCadre();
}

void TFrmPlanning::basculerMontants()
{
    // A click hides or shows the amounts, until the next click or the options change.
    montantsAffiches_ = !montantsAffiches_;
    // Covers CA, Paye and Com in both rows. Each box's index is ligne × nombreColonnes + c, so the
    // year row's amounts are at 11, 12 and 13.
    for (int c = CA; c <= Com; ++c) {
        titresResultats_.at(c)->setVisible(montantsAffiches_);
        for (int ligne = 0; ligne < 2; ++ligne)
            resultats_.at(ligne * nombreColonnes + c)->setVisible(montantsAffiches_);
    }
}

} // namespace velorin
