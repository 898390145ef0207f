/*
 * Reservation planning window: a ModelePlanning grid of accommodations by days sits beside a
 * TCadreReserv editor in a splitter, with panels above, a conflict line below and a bar of
 * actions. AfficherAPartirDu syncs the month, year and date controls while miseAJour_ is set, then
 * calls redessiner. redessiner loads the window of days from DonneesPlanning, refills the model
 * and restores the current cell. Mouse drags and keyboard moves in the grid end in ChoisirPlage,
 * which starts a new reservation over free cells, empties the editor on the remarks line, or opens
 * the reservation found. Actions that change reservations redraw, and most also send
 * WMActualiserPlanning to the main window.
 */
#include "planning/screens/TFrmPlanning.h"

#include "planning/PlanningRepas.h"

#include "base/Dialogues.h"
#include "base/Erreur.h"
#include "base/Horloge.h"
#include "billing/Facturation.h"
#include "planning/CalendriersPlateformes.h"
#include "planning/DonneesPlanning.h"
#include "planning/PublicationWeb.h"
#include "reservations/Reservations.h"
#include "reservations/screens/BranchementEcrans.h"
#include "reservations/screens/TCadreReserv.h"
#include "reservations/screens/TListeReservations.h"
#include "settings/screens/TFrmParamConnect.h"
#include "store/AccesDonnees.h"
#include "store/BaseDonnees.h"
#include "store/DMCommun.h"
#include "store/Dialecte.h"
#include "store/Options.h"
#include "ui/MessagesFenetre.h"
#include "ui/PanneauDegrade.h"
#include "ui/ProgressionEcran.h"
#include "ui/ServicesMetier.h"
#include "ui/TexteBrut.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QSplitter>
#include <QSqlQuery>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace velorin {

namespace {

// A static shared by every instance. While it is empty, the print button is created disabled and
// ImprimerPlanning returns at once.
TFrmPlanning::OuvertureImpression& ouvertureImpression()
{
    static TFrmPlanning::OuvertureImpression ouverture;
    return ouverture;
}

} // namespace

namespace {

// The divider between the grid and the editor tells when it has been resized, once its
// children have their new sizes.
class Separateur : public QSplitter {
public:
    // Called after every resize.
    std::function<void()> redimensionne;

protected:
    void resizeEvent(QResizeEvent* evenement) override
    {
        QSplitter::resizeEvent(evenement);
        // The base handler runs first, so the callback sees the children already laid out at their
        // new sizes.
        if (redimensionne) redimensionne();
    }
};

// The hourglass while the grid is read and written.
struct Sablier {
    // Sets the wait cursor on construction and restores it on any exit, including exceptions.
    // Copying is disabled so each set is matched by exactly one restore.
    Sablier() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Sablier() { QApplication::restoreOverrideCursor(); }
    Sablier(const Sablier&) = delete;
    Sablier& operator=(const Sablier&) = delete;
};

} // namespace

TFrmPlanning::TFrmPlanning(ContexteEcrans& contexte, QWidget* parent)
    : T_FrmPI(contexte, parent)
{
    setWindowTitle(u"Planning des réservations"_qs);
    auto* disposition = new QVBoxLayout(centre());
    disposition->setContentsMargins(4, 4, 4, 4);

    construireBarre();
    // The panels are looked up by object name, so construireBarre and construireResultats must
    // have created them under this window first.
    disposition->addWidget(findChild<QWidget*>(u"PanelHaut"_qs));
    construireResultats();
    // The name search sits right of the results, where the bar above has no room left.
    auto* ligneResultats = new QHBoxLayout;
    ligneResultats->addWidget(findChild<QWidget*>(u"PanelResultats"_qs), 1);
    ligneResultats->addWidget(findChild<QWidget*>(u"PanelRechNom"_qs), 0, Qt::AlignTop);
    disposition->addLayout(ligneResultats);

    modele_ = new ModelePlanning(this);
    modele_->setCouleurs(contexte.commun.couleurs());
    // The model fetches the dishes of a day through platsDuJour, which returns an empty string on
    // error.
    modele_->platsDuJour = [this](const QDate& jour) { return platsDuJour(jour); };
    grille_ = new QTableView;
    grille_->setObjectName(u"GrillePlanning"_qs);
    grille_->setModel(modele_);
    grille_->setItemDelegate(new DeleguePlanning(grille_));
    grille_->setSelectionMode(QAbstractItemView::ContiguousSelection);
    // Any key starts editing a cell. The key release still reaches this window's filter.
    grille_->setEditTriggers(
        QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    grille_->horizontalHeader()->setDefaultSectionSize(40);
    grille_->verticalHeader()->setDefaultSectionSize(20);
    grille_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // A header or the corner chooses nothing: a day or a whole line is never selected at once.
    grille_->horizontalHeader()->setSectionsClickable(false);
    grille_->verticalHeader()->setSectionsClickable(false);
    grille_->setCornerButtonEnabled(false);
    // The first QAbstractButton under the view is filtered; eventFilter paints it with the corner
    // title.
    if (auto* coin = grille_->findChild<QAbstractButton*>()) coin->installEventFilter(this);
    grille_->viewport()->installEventFilter(this);
    grille_->installEventFilter(this);
    // A width the user gives the "Observations" column holds over the redisplays and is saved.
    connect(grille_->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int colonne, int, int largeur) {
        if (!dimensionnement_ && modele_->presentation() == ModelePlanning::Verticale
            && colonne == modele_->ligneObservations())
            largeurObservations_ = largeur;
    });
    // A remark is saved as soon as it is edited. On failure the grid is redrawn from the database,
    // which drops the text that was not saved.
    connect(modele_, &ModelePlanning::remarqueModifiee, this, [this](const QDate& jour, const QString& texte) {
        try {
            DonneesPlanning(
                this->contexte().velorin.commun(), this->contexte().velorin.acces(), this->contexte().velorin.options())
                .EnregistrerRemarque(jour, texte);
        } catch (const std::exception& e) {
            dialogues().erreur(texteErreur(e));
            redessiner();
        }
    });

    auto* panneauGrille = new QWidget;
    auto* dispositionGrille = new QVBoxLayout(panneauGrille);
    dispositionGrille->setContentsMargins(0, 0, 0, 0);
    auto* titre = new QLabel(u"Hébergements"_qs);
    titre->setObjectName(u"PanelTitreChambres"_qs);
    titre->setAlignment(Qt::AlignCenter);
    dispositionGrille->addWidget(titre);
    dispositionGrille->addWidget(grille_);

    cadre_ = new TCadreReserv(contexte);
    brancherEcransReservation(*cadre_, contexte);
    ajouterCadre(cadre_);
    // Every save or deletion made in the editor redraws the grid.
    connect(cadre_, &TCadreReserv::reservationEnregistree, this, [this] { redessiner(); });
    connect(cadre_, &TCadreReserv::reservationSupprimee, this, [this] { redessiner(); });

    auto* separateur = new Separateur;
    separateur_ = separateur;
    separateur_->setObjectName(u"Separateur"_qs);
    separateur_->addWidget(panneauGrille);
    separateur_->addWidget(cadre_);
    separateur_->setStretchFactor(0, 1);
    // Neither side vanishes: a grid pushed to nothing would stay so whatever the window's size.
    separateur_->setChildrenCollapsible(false);
    separateur->redimensionne = [this] { ajusterCadre(); };
    // The size the user gives the editor is the one it keeps, as far as the window allows.
    connect(separateur_, &QSplitter::splitterMoved, this, [this] {
        // ajustement_ marks moves made by the code itself, so only the user's drags change
        // tailleCadre_.
        if (!ajustement_) tailleCadre_ = separateur_->sizes().at(separateur_->indexOf(cadre_));
    });
    disposition->addWidget(separateur_, 1);
    // The status line of the platforms' calendars: their events that could not be imported.
    lblConflits_ = new QLabel;
    lblConflits_->setObjectName(u"lblConflits"_qs);
    lblConflits_->setWordWrap(true);
    lblConflits_->setTextFormat(Qt::PlainText); // the platforms' event summaries
    lblConflits_->setContentsMargins(6, 2, 6, 2);
    lblConflits_->setStyleSheet(u"QLabel { background: #fff3cd; color: #8a4b00; border: 1px solid #e0b050; }"_qs);
    lblConflits_->hide();
    disposition->addWidget(lblConflits_);
    placerCadre(0);

    // Bottom bar, right-aligned: from the left the web update, its span, the printout, then
    // the reservation's buttons and "&Quitter" on the far right. Printing belongs to
    // publishing, not built yet.
    QPushButton* publier = ajouterBouton(u"&Màj planning internet"_qs, "btnCreeEnvPlanning");
    publier->setToolTip(u"Mise à jour du planning sur internet, de la date du jour jusqu'à la fin du mois choisi "_qs);
    auto* menuExport = new QMenu(publier);
    menuExport->setObjectName(u"MenuExport"_qs);
    const QString styles[] = {u"En colonnes"_qs, u"Calendrier mois par mois"_qs, u"Calendrier mois par mois global"_qs,
        u"Par mois en lignes"_qs, u"Avec boîte de sélection des mois"_qs,
        u"Planning détaillé avec boîte de sélection des mois"_qs, u"Calendrier iCal 1 par chambre"_qs};
    // The action's position is the style number. The styles array must hold at least
    // stylesPlanning::nombre entries. cbMajPlanning_ is read when the action fires, after it has
    // been created below.
    for (int style = 0; style < stylesPlanning::nombre; ++style) {
        connect(menuExport->addAction(styles[style]), &QAction::triggered, this, [this, style] {
            CurseurAttente attente;
            PublicationWeb(
                this->contexte().velorin.commun(), this->contexte().velorin.acces(), this->contexte().velorin.options())
                .PublierDepuisPlanning(style, cbMajPlanning_->currentIndex(),
                    [this] { return TFrmParamConnect::Obtenir(this->contexte(), InfoIni::Connexion::Ftp, this); });
        });
    }
    connect(publier, &QPushButton::clicked, menuExport, [menuExport] { menuExport->popup(QCursor::pos()); });
    cbMajPlanning_ = new QComboBox(panelBas());
    cbMajPlanning_->setObjectName(u"cbMajPlanning"_qs);
    // Index 0 is the end of the year and index 1 the current month. Indexes 2 to 12 mean that many
    // months, so index 5 reads "5 mois".
    cbMajPlanning_->addItems({u"Fin année"_qs, u"Mois en cours"_qs});
    for (int mois = 2; mois <= 12; ++mois) cbMajPlanning_->addItem(QString::number(mois) + u" mois"_qs);
    cbMajPlanning_->setToolTip(u"Sélection du nombre de mois pour la mise à jour  du planning sur internet"_qs);
    dispositionBas()->addWidget(cbMajPlanning_);
    QPushButton* imprimer = ajouterBouton(u"&Imprimer le planning"_qs, "BtnImpPlan");
    imprimer->setToolTip(u"Imprimer le planning"_qs);
    // Checked once, here. An opener set after the window is built does not enable this button.
    imprimer->setEnabled(static_cast<bool>(ouvertureImpression()));
    connect(imprimer, &QPushButton::clicked, this, [this] { ImprimerPlanning(); });
    QPushButton* reaffecter = ajouterBouton(u"&Changer Hôte"_qs, "btnReaffecter");
    reaffecter->setToolTip(u"Affecter la réservation à un autre hôte"_qs);
    connect(reaffecter, &QPushButton::clicked, this, [this] { ReaffecterReservation(); });
    btnRegrouper_ = ajouterBouton(u"&Regrouper"_qs, "BtnRegrouper");
    btnRegrouper_->setToolTip(u"Permet de regrouper plusieurs réservations en un même contrat et une même facture"_qs);
    connect(btnRegrouper_, &QPushButton::clicked, this, [this] { RegrouperReservations(); });
    QPushButton* supprimer = ajouterBouton(u"&Supprimer"_qs, "BtnSupprimerReserv");
    supprimer->setToolTip(u"Supprimer la réservation sélectionnée"_qs);
    connect(supprimer, &QPushButton::clicked, this, [this] { SupprimerReservation(); });
    QPushButton* ajouter = ajouterBouton(u"&Enregistrer"_qs, "BtnAjouter");
    ajouter->setToolTip(u"Enregistrer la réservation affichée"_qs);
    connect(ajouter, &QPushButton::clicked, this, [this] { EnregistrerReservation(); });
    // Keeps Supprimer at least as wide as Enregistrer.
    supprimer->setMinimumWidth(std::max(ajouter->sizeHint().width(), ajouter->minimumWidth()));
    QPushButton* ok = ajouterBouton(u"&Quitter"_qs, "BtnOk");
    ok->setToolTip(u"Fermer le planning"_qs);
    connect(ok, &QPushButton::clicked, this, &QWidget::close);

    rafraichissement_ = new QTimer(this);
    rafraichissement_->setObjectName(u"Rafraichissement"_qs);
    // Skipped while the window is hidden or the editor has unsaved changes, so a timed reload
    // never overwrites typing.
    connect(rafraichissement_, &QTimer::timeout, this, [this] {
        if (isVisible() && !cadre_->modifiee()) Actualiser();
    });
    resize(1400, 800);
}

TFrmPlanning::~TFrmPlanning() = default;

void TFrmPlanning::preparerAffichage()
{
    const Sablier sablier;
    T_FrmPI::preparerAffichage();
    const OptionsMemoire& options = contexte().velorin.options().memoire();
    // affCA_ is kept so that Actualiser can tell when the option has changed.
    affRepas_ = options.AffRepas;
    affCA_ = options.AffCA;
    cadre_->AfficherRepas(affRepas_);
    cadre_->RemplirListes();
    restaurerDisposition();
    chargerHebergements();
    {
        QList<int> annees;
        try {
            annees
                = DonneesPlanning(contexte().velorin.commun(), contexte().velorin.acces(), contexte().velorin.options())
                      .ListeAnnees();
        } catch (const std::exception& e) {
            dialogues().erreur(texteErreur(e));
        }
        std::sort(annees.begin(), annees.end());
        // choisirMoisAnnee returns while miseAJour_ is set, so filling the combo does not change
        // the period.
        miseAJour_ = true;
        for (int annee : annees) ajouterAnnee(annee);
        miseAJour_ = false;
    }
    const QDate initiale = dateInitiale();
    // The button shows the start date.
    btnAujourdhui_->setText(initiale.toString(u"dd/MM/yyyy"_qs));
    AfficherAPartirDu(initiale);
    programmerRafraichissement();
}

QDate TFrmPlanning::dateInitiale() const
{
    // An archive being consulted is shown from its first day.
    const ServicesMetier& dm = contexte().velorin;
    // A valid archive start is used while archives are displayed. Otherwise the reference is
    // today.
    const QDate reference = dm.archivesAffichees() && dm.debutArchive().isValid()
        ? dm.debutArchive()
        : contexte().services.horloge.aujourdhui();
    int mode = 0;
    // If the option cannot be read, mode 0 is used, which starts the day before the reference.
    try {
        mode = contexte().velorin.options().LireModeAffPlan();
    } catch (const std::exception&) {
        mode = 0;
    }
    // Mode 1 starts on the first of the reference month, and any other mode starts the day before
    // the reference.
    return mode == 1 ? QDate(reference.year(), reference.month(), 1) : reference.addDays(-1);
}

void TFrmPlanning::chargerHebergements()
{
    // Cleared first, so a failed load leaves no accommodations rather than the previous ones.
    chambres_.clear();
    try {
        DonneesPlanning(contexte().velorin.commun(), contexte().velorin.acces(), contexte().velorin.options())
            .ChargerListeHebergements(chambres_);
    } catch (const std::exception& e) {
        dialogues().erreur(texteErreur(e));
    }
}

void TFrmPlanning::ajouterAnnee(int annee)
{
    const QString texte = QString::number(annee);
    if (cbAnnee_->findText(texte) >= 0) return;
    // Inserts before the first year that is not smaller. With 2018 and 2022 listed, 2020 goes to
    // index 1, and the current item is kept.
    int i = 0;
    while (i < cbAnnee_->count() && cbAnnee_->itemText(i).toInt() < annee) ++i;
    cbAnnee_->insertItem(i, texte);
}

void TFrmPlanning::AfficherAPartirDu(const QDate& debut)
{
    if (!debut.isValid()) return;
    debut_ = debut;
    // Blocks choisirMoisAnnee while the controls are set below.
    miseAJour_ = true;
    ajouterAnnee(debut.year());
    cbAnnee_->setCurrentText(QString::number(debut.year()));
    cbMois_->setCurrentIndex(debut.month() - 1);
    dateAff_->setDate(debut);
    miseAJour_ = false;
    redessiner();
}

void TFrmPlanning::choisirMoisAnnee()
{
    // Also ignored when the year combo is empty.
    if (miseAJour_ || cbAnnee_->currentIndex() < 0) return;
    AfficherAPartirDu(QDate(cbAnnee_->currentText().toInt(), cbMois_->currentIndex() + 1, 1));
}

void TFrmPlanning::MoisPrecedent()
{
    // Starts from debut_ and always lands on day 1. A start mid-month goes to the first of the
    // previous month.
    const QDate mois = QDate(debut_.year(), debut_.month(), 1).addMonths(-1);
    AfficherAPartirDu(mois);
}

void TFrmPlanning::MoisSuivant()
{
    const QDate mois = QDate(debut_.year(), debut_.month(), 1).addMonths(1);
    AfficherAPartirDu(mois);
}

void TFrmPlanning::Actualiser()
{
    const Sablier sablier;
    // Options are reloaded from storage before their in-memory copy is read.
    contexte().velorin.options().ChargerOptions();
    const OptionsMemoire& options = contexte().velorin.options().memoire();
    affRepas_ = options.AffRepas;
    // The amounts hidden by a click stay hidden over the reloads, unless the option changed.
    if (options.AffCA != affCA_) montantsAffiches_ = true;
    // montantsAffiches_ is reset only when AffCA changed since the last read.
    affCA_ = options.AffCA;
    cadre_->AfficherRepas(affRepas_);
    chargerHebergements();
    redessiner();
}

void TFrmPlanning::afficherConflits()
{
    // The platform calendar events that could not be imported.
    const QList<ConflitFlux> conflits = CalendriersPlateformes(contexte().velorin.commun(), contexte().velorin.acces(),
        contexte().velorin.options(), contexte().velorin.reservations())
                                            .Conflits();
    QStringList lignes;
    for (const ConflitFlux& conflit : conflits) lignes.append(conflit.texte());
    QString texte;
    // With no conflict the text is empty and the line is hidden. One conflict is shown in full.
    // With three, for example, the line gives the count, the first one and "et 2 autres", and the
    // tooltip lists all of them.
    if (lignes.size() == 1)
        texte = u"Calendriers des plateformes, conflit : "_qs + lignes.first();
    else if (lignes.size() > 1)
        texte = u"Calendriers des plateformes, %1 conflits : "_qs.arg(lignes.size()) + lignes.first()
            + u" (et %1 autres, voir l'infobulle)"_qs.arg(lignes.size() - 1);
    lblConflits_->setText(texte);
    lblConflits_->setToolTip(infobulleTexte(lignes.join(u'\n')));
    lblConflits_->setVisible(!texte.isEmpty());
}

void TFrmPlanning::redessiner()
{
    if (!debut_.isValid()) return;
    const Sablier sablier;
    afficherConflits();
    // The current cell is read before the reload so it can be restored afterwards.
    const QModelIndex courant = grille_->currentIndex();
    const int ligne = courant.row();
    const int colonne = courant.column();
    FenetrePlanning fenetre;
    try {
        fenetre = DonneesPlanning(contexte().velorin.commun(), contexte().velorin.acces(), contexte().velorin.options())
                      .ChargerFenetre(chambres_, debut_);
    } catch (const std::exception& e) {
        // The grid keeps what it showed.
        dialogues().erreur(texteErreur(e));
        // The conflict line has already been updated, even on this path.
        return;
    }
    modele_->setAujourdhui(contexte().services.horloge.aujourdhui());
    modele_->setCouleurs(commun().couleurs());
    {
        // Restored to its previous value even if loading throws. It keeps sectionResized from
        // recording these widths as the user's.
        const QScopedValueRollback<bool> garde(dimensionnement_, true);
        modele_->charger(chambres_, fenetre, affRepas_);
        appliquerTailles();
    }
    ecrireResultats();
    if (ligne >= 0) {
        // A row or column out of range falls back to 0. NoUpdate moves the current cell without
        // touching the selection.
        const int l = ligne < modele_->rowCount() ? ligne : 0;
        const int c = colonne < modele_->columnCount() ? colonne : 0;
        grille_->selectionModel()->setCurrentIndex(modele_->index(l, c), QItemSelectionModel::NoUpdate);
    }
}

void TFrmPlanning::setPresentation(ModelePlanning::Presentation presentation)
{
    // The selection is cleared because rows and columns change meaning when the presentation
    // swaps. The combo is synced before the grid is redrawn.
    if (presentation == modele_->presentation()) return;
    grille_->clearSelection();
    modele_->setPresentation(presentation);
    cbPresGrille_->setCurrentIndex(int(presentation));
    redessiner();
}

bool TFrmPlanning::eventFilter(QObject* objet, QEvent* evenement)
{
    // Clicking the results panel toggles the amounts when AffCA is on. The event still goes on to
    // the base filter.
    if (objet->objectName() == u"PanelResultats"_qs && evenement->type() == QEvent::MouseButtonPress && affCA_)
        basculerMontants();
    // Returning true skips the default painting of the corner.
    if (evenement->type() == QEvent::Paint && objet->parent() == grille_ && qobject_cast<QAbstractButton*>(objet)) {
        // The corner cell names the first column: "Date" or "Chambre".
        auto* coin = static_cast<QWidget*>(objet);
        QPainter peintre(coin);
        peintre.fillRect(coin->rect(), ModelePlanning::couleurFixe());
        peintre.setPen(palette().color(QPalette::WindowText));
        peintre.drawText(coin->rect().adjusted(2, 0, -2, 0), Qt::AlignCenter, modele_->titreCoin());
        return true;
    }
    // The release arrives after the view has moved the current cell. Shift-extended selections are
    // left alone. A cell equal to celluleChoisie_ is not chosen again, so the same reservation is
    // not reopened.
    if (objet == grille_ && evenement->type() == QEvent::KeyRelease) {
        // Moving with the keyboard chooses the cell as a click does.
        switch (static_cast<QKeyEvent*>(evenement)->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Home:
        case Qt::Key_End:
            // (While a remark is typed the keys go to its editor, not to the grid.)
            if (!(static_cast<QKeyEvent*>(evenement)->modifiers() & Qt::ShiftModifier)) {
                const QModelIndex courant = grille_->currentIndex();
                if (courant.isValid() && courant != celluleChoisie_) ChoisirPlage(courant, courant);
            }
            break;
        default: break;
        }
    }
    if (objet == grille_->viewport()) {
        if (evenement->type() == QEvent::MouseButtonPress) {
            auto* souris = static_cast<QMouseEvent*>(evenement);
            // The cell under the press is paired with the cell under the release to form a range.
            // A press outside any cell leaves an invalid index, and ChoisirPlage then clears the
            // selection.
            if (souris->button() == Qt::LeftButton) appui_ = grille_->indexAt(souris->position().toPoint());
        } else if (evenement->type() == QEvent::MouseButtonRelease) {
            auto* souris = static_cast<QMouseEvent*>(evenement);
            if (souris->button() == Qt::LeftButton) {
                const QModelIndex relache = grille_->indexAt(souris->position().toPoint());
                const QModelIndex appui = appui_;
                appui_ = {};
                // After the view has handled the release, so that the selection is final.
                QTimer::singleShot(0, this, [this, appui, relache] { ChoisirPlage(appui, relache); });
            }
        }
    }
    return T_FrmPI::eventFilter(objet, evenement);
}

void TFrmPlanning::ChoisirPlage(const QModelIndex& debut, const QModelIndex& fin)
{
    // ligneObservations is the index of the remarks line. Positions beyond it are rejected, and
    // positions equal to it are that line.
    const int observations = modele_->ligneObservations();
    celluleChoisie_ = fin;
    const ModelePlanning::Position a = modele_->position(debut);
    const ModelePlanning::Position b = modele_->position(fin);
    if (!a.valide() || !b.valide() || a.chambre > observations || b.chambre > observations) {
        grille_->clearSelection();
        return;
    }
    const int premiereChambre = std::min(a.chambre, b.chambre);
    // The last accommodation is capped below the remarks line. With the remarks at 5, dragging
    // from 3 to 5 covers 3 and 4.
    const int derniereChambre = std::min(std::max(a.chambre, b.chambre), observations - 1);
    const int premierJour = std::min(a.jour, b.jour);
    const int dernierJour = std::max(a.jour, b.jour);
    // Reached only when both ends lie on the remarks line.
    if (premiereChambre >= observations) {
        // The remarks line: an empty reservation.
        cadre_->ReservationVide();
        btnRegrouper_->setText(u"&Regrouper"_qs);
        return;
    }
    // Only the cell at the last accommodation and last day decides. If it is free, a reservation
    // covering every accommodation and day in the range is started. Otherwise the reservation in
    // that cell is opened.
    const TJourPlan* teste = modele_->jourPlan({derniereChambre, dernierJour});
    if (teste && teste->Etat == EtatReservation::Libre) {
        QList<int> hebergements;
        // chambres_ follows the model's accommodation order.
        for (int c = premiereChambre; c <= derniereChambre; ++c) hebergements.append(chambres_.at(c).Identifiant);
        cadre_->NouvelleReservation(modele_->dateDuJour(premierJour), modele_->dateDuJour(dernierJour), hebergements);
        btnRegrouper_->setText(u"&Regrouper"_qs);
        return;
    }
    if (teste) montrerCellule(modele_->indexDe({derniereChambre, dernierJour}));
}

void TFrmPlanning::montrerCellule(const QModelIndex& index)
{
    const TJourPlan* jour = modele_->jourPlan(modele_->position(index));
    // Free cells and cells without a reservation open nothing.
    if (!jour || jour->IdReservation <= 0) return;
    cadre_->OuvrirReservation(jour->IdReservation);
    verifierHote(jour->IdReservation);
    // The button's label tells RegrouperReservations whether to group or ungroup.
    btnRegrouper_->setText(jour->IdReg > 0 ? u"&Dégrouper"_qs : u"&Regrouper"_qs);
}

void TFrmPlanning::verifierHote(int identifiant)
{
    QVariantList ligne;
    try {
        QSqlQuery requete = commun().base().executer(
            u"SELECT R.IdContact, C.Nom, C.Prenom FROM Reservation R LEFT JOIN Contact C ON C.Identifiant = "
            u"R.IdContact WHERE R.Identifiant = ?"_qs,
            QVariantList{identifiant});
        if (!requete.next()) return;
        ligne = {requete.value(0), requete.value(1), requete.value(2)};
    } catch (const std::exception& e) {
        dialogues().erreur(texteErreur(e));
        return;
    }
    const int idContact = ligne.at(0).toInt();
    // Goes on only when the reservation points to a contact but both names are empty, which is
    // also the case when the LEFT JOIN found no contact.
    if (idContact <= 0 || !ligne.at(1).toString().isEmpty() || !ligne.at(2).toString().isEmpty()) return;
    const QString sansHote
        = u"La réservation reste sans hôte attribué, vous devez la supprimer ou l'attribuer à un autre hôte."_qs;
    const QString verifier = u"\rVous pouvez aussi vérifier tous les hôtes manquants dans le menu Utilitaires / "
                             u"Réindexation, \rpuis en cliquant sur Corriger les données et Réindexer."_qs;
    if (dialogues().question(u"Il semble que l'hôte saisi pour cette réservation a disparu. \rVoulez-vous le saisir "
                             u"à nouveau ?"_qs
            + verifier)) {
        // modifierHote is optional. A true result means the guest was entered again, so the grid
        // is redrawn and the reservation reopened.
        if (cadre_->modifierHote && cadre_->modifierHote(idContact)) {
            redessiner();
            cadre_->OuvrirReservation(identifiant);
            return;
        }
        dialogues().information(sansHote + verifier);
    } else {
        dialogues().information(sansHote);
    }
    // Otherwise the editor shows the reservation with IdContact -1, with no guest.
    TReservation r = contexte().velorin.reservations().ChargerReservation(identifiant);
    r.IdContact = -1;
    cadre_->AfficherReservation(r);
}

bool TFrmPlanning::EnregistrerReservation()
{
    // Returns false without redrawing when the editor is hidden or validation fails. Otherwise it
    // redraws whatever the save returned.
    if (!cadre_->isVisible()) return false;
    if (!cadre_->ValiderReservation()) return false;
    const bool enregistree = cadre_->EnregistrerSaisie();
    redessiner();
    return enregistree;
}

void TFrmPlanning::SupprimerReservation()
{
    const int identifiant = cadre_->reservationCourante();
    if (identifiant > 0) {
        Reservations& reservations = contexte().velorin.reservations();
        // The label comes from libelleSuppression and is empty if the lookup failed; the question
        // is still asked.
        if (dialogues().question(u"Confirmez-vous la suppression de la réservation suivante : \r"_qs
                + libelleSuppression(identifiant))) {
            if (reservations.SupprimerReservation(identifiant)) {
                cadre_->ReservationVide();
                // The main window is notified only when a deletion succeeded, but the grid is
                // redrawn in every case.
                envoyerMessage(contexte().fenetrePrincipale, WMActualiserPlanning);
            }
        }
    }
    redessiner();
}

QString TFrmPlanning::libelleSuppression(int identifiant)
{
    // "du <first night> au <last night> - <Nom> <Prenom>"; a closure has no guest, its dates
    // still say which one goes.
    try {
        QSqlQuery requete = commun().base().executer(
            u"SELECT R.DateDeb, R.DateFin, C.Nom, C.Prenom FROM Reservation R LEFT JOIN Contact C "
            u"ON C.Identifiant = R.IdContact WHERE R.Identifiant = ?"_qs,
            QVariantList{identifiant});
        if (!requete.next()) return {};
        const auto date = [&](int i) { return dialecte::lireDate(requete.value(i)).toString(u"dd/MM/yyyy"_qs); };
        return u"du "_qs + date(0) + u" au "_qs + date(1) + u" - "_qs + requete.value(2).toString() + u' '
            + requete.value(3).toString();
    } catch (const std::exception& e) {
        dialogues().erreur(texteErreur(e));
        return {};
    }
}

std::pair<QDate, QDate> TFrmPlanning::periodeImpression() const
{
    int premier = -1;
    int dernier = -1;
    // Collects the first and last day over the selected cells. Cells with no day have a negative
    // day and are skipped.
    for (const QModelIndex& index : grille_->selectionModel()->selectedIndexes()) {
        const int jour = modele_->position(index).jour;
        if (jour < 0) continue;
        premier = premier < 0 ? jour : std::min(premier, jour);
        dernier = std::max(dernier, jour);
    }
    // At least two different days are needed. A selection from day 3 to day 10 prints those dates;
    // a single day or no selection gives today to today + 14.
    if (premier >= 0 && dernier > premier) return {modele_->dateDuJour(premier), modele_->dateDuJour(dernier)};
    const QDate aujourdhui = contexte().services.horloge.aujourdhui();
    return {aujourdhui, aujourdhui.addDays(14)};
}

void TFrmPlanning::ImprimerPlanning()
{
    if (!ouvertureImpression()) return;
    const auto [debut, fin] = periodeImpression();
    ouvertureImpression()(contexte(), debut, fin, this);
}

void TFrmPlanning::setOuvertureImpression(OuvertureImpression ouverture)
{
    ouvertureImpression() = std::move(ouverture);
}

QString TFrmPlanning::platsDuJour(const QDate& jour)
{
    try {
        return PlanningRepas(contexte().velorin.commun()).PlatsDuJour(jour);
    } catch (const std::exception&) {
        // A tooltip is no place for an error box; the tooltip stays empty.
        return {};
    }
}

void TFrmPlanning::RegrouperReservations()
{
    const int identifiant = cadre_->reservationCourante();
    if (identifiant <= 0) return;
    // The reservation's own changes first: grouping writes its row.
    if (!cadre_->EnregistrerSiModifiee()) return;
    Facturation& facturation = contexte().velorin.facturation();
    bool change = false;
    // The mode follows the label set by montrerCellule, ChoisirPlage or the end of this method.
    if (btnRegrouper_->text() == u"&Dégrouper"_qs) {
        change = facturation.DegrouperReservations(identifiant);
    } else {
        const TListeSel selection = TListeReservations::choisirReservations(contexte(), this,
            u"Sélectionnez les réservations à regrouper avec la réservation actuelle, en cochant la ou les cases sur "
            u"la gauche."_qs);
        // A positive count from RegrouperReservations counts as a change.
        if (!selection.isEmpty()) change = facturation.RegrouperReservations(identifiant, selection) > 0;
    }
    if (change) envoyerMessage(contexte().fenetrePrincipale, WMActualiserPlanning);
    redessiner();
    cadre_->OuvrirReservation(identifiant);
    // The label is set from the stored IdReg, so it matches the database after either operation.
    const int idReg = contexte().velorin.reservations().ChargerReservation(identifiant).IdReg;
    btnRegrouper_->setText(idReg > 0 ? u"&Dégrouper"_qs : u"&Regrouper"_qs);
}

void TFrmPlanning::ReaffecterReservation()
{
    const int identifiant = cadre_->reservationCourante();
    // choisirHote is optional; without it nothing happens.
    if (identifiant <= 0 || !cadre_->choisirHote) return;
    // With both names empty the editor's guest search is the guests list in selection mode.
    const int idContact = cadre_->choisirHote(QString(), QString());
    if (idContact <= 0) return;
    if (contexte().velorin.reservations().ReaffecterReservation(identifiant, idContact)) {
        cadre_->OuvrirReservation(identifiant);
        envoyerMessage(contexte().fenetrePrincipale, WMActualiserPlanning);
    }
    redessiner();
}

void TFrmPlanning::RechercherNom(const QString& saisi)
{
    const QString nom = saisi.trimmed();
    if (nom.isEmpty()) {
        dialogues().information(u"Vous devez d'abord saisir un nom pour effectuer la recherche"_qs);
        edRechNom_->clear();
        edRechNom_->setFocus();
        return;
    }
    QDate date;
    int identifiant = 0;
    try {
        // Finds reservations starting today or later whose contact name equals the text in lower
        // case, in upper case or as typed. The earliest start comes first, and only the first row
        // is used.
        QSqlQuery requete = commun().base().executer(
            u"SELECT R.DateDeb, R.Identifiant FROM Reservation R, Contact C WHERE R.DateDeb >= ? "
            u"AND R.IdContact = C.Identifiant AND (C.Nom = ? OR C.Nom = ? OR C.Nom = ?) "
            u"ORDER BY R.DateDeb, R.Identifiant"_qs,
            QVariantList{
                dialecte::valeurDate(contexte().services.horloge.aujourdhui()), nom.toLower(), nom.toUpper(), nom});
        if (requete.next()) {
            date = dialecte::lireDate(requete.value(0));
            identifiant = requete.value(1).toInt();
        }
    } catch (const std::exception& e) {
        dialogues().erreur(texteErreur(e));
        return;
    }
    if (date.isValid()) {
        // The grid then starts on the stay's first day, which is why montrerSejour only looks at
        // day 0.
        AfficherAPartirDu(date);
        montrerSejour(identifiant);
        return;
    }
    dialogues().information(u"Le programme n'a trouvé aucune réservation correspondant à ce nom, ou uniquement des "
                            u"réservations passées."_qs);
    edRechNom_->setFocus();
}

void TFrmPlanning::montrerSejour(int identifiant)
{
    // The stay starts on the first day shown: its first accommodation there is brought into view
    // and becomes the grid's current cell.
    for (int chambre = 0; chambre < modele_->ligneObservations(); ++chambre) {
        // Only accommodation rows above the remarks line are searched. If none holds the stay on
        // day 0, the current cell is left as it is.
        const TJourPlan* jour = modele_->jourPlan({chambre, 0});
        if (!jour || jour->IdReservation != identifiant) continue;
        const QModelIndex index = modele_->indexDe({chambre, 0});
        grille_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        grille_->scrollTo(index, QAbstractItemView::EnsureVisible);
        return;
    }
}

void TFrmPlanning::programmerRafraichissement()
{
    // Stopped first so that rescheduling never leaves an old period running. The timer starts only
    // with reseau() set and a positive period, which QTimer reads as milliseconds.
    rafraichissement_->stop();
    const int periode = commun().periodeRafraichissement();
    if (reseau() && periode > 0) rafraichissement_->start(periode);
}

void TFrmPlanning::changementFrequence()
{
    // Reschedules the timer with the new period.
    programmerRafraichissement();
}

void TFrmPlanning::messageFenetre(QEvent::Type type)
{
    if (type != WMActualiserPlanning) return;
    // Commission types and organisations' addresses may have changed too.
    cadre_->RemplirListes();
    // Actualiser also reloads the options and the accommodations before redrawing.
    Actualiser();
}

} // namespace velorin
