// The reservation editor: its controls, their arrangement, and how a reservation is shown.

#include "reservations/screens/TCadreReserv.h"

#include "base/DatesFr.h"
#include "base/Dialogues.h"
#include "base/Horloge.h"
#include "billing/Facturation.h"
#include "catalogue/Tarification.h"
#include "reservations/Contacts.h"
#include "reservations/LignesSejour.h"
#include "reservations/screens/CadresLignes.h"
#include "reservations/screens/ChoixParDefaut.h"
#include "reservations/screens/TCadreHoteReserv.h"
#include "reservations/screens/TCadreMontantsReserv.h"
#include "store/AccesDonnees.h"
#include "store/DMCommun.h"
#include "ui/ChampsSaisie.h"
#include "ui/GrillesLignes.h"
#include "ui/MiseEnForme.h"
#include "ui/ServicesMetier.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

namespace velorin {

using namespace miseEnForme;

namespace {

// The page's margin and the room between its columns, side by side.
constexpr int margePage = 4;
// `margePage` and `espaceColonnes` are used both to lay the columns and to measure in
// `largeurTroisColonnes` whether three columns fit, so the two stay in step.
constexpr int espaceColonnes = 10;

// A frame filling a panel's content.
template <typename Cadre> Cadre* dansPanneau(PanneauRepliable* panneau, Cadre* cadre)
{
    // The layout is created on the panel's content with no margins, so the frame fills it.
    auto* v = new QVBoxLayout(panneau->contenu());
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(cadre);
    return cadre;
}

} // namespace

TCadreReserv::TCadreReserv(ContexteEcrans& contexte, QWidget* parent)
    : QWidget(parent)
    , contexte_(contexte)
    , dm_(contexte.velorin)
    , dialogues_(contexte.services.dialogues)
{
    setObjectName(QStringLiteral("TCadreReserv"));
    // The default dialogs are installed before anything is built, so every hook already has a
    // callable by the time the controls are connected. `RemplirListes` runs before the blank
    // reservation is shown, so the commission list already exists when `afficher` selects its
    // entry.
    installerEcransParDefaut();
    construire();
    connecter();
    ordreTabulation();
    ChoisirDisposition(0);
    RemplirListes();
    afficherReservationVide();
}

TCadreReserv::~TCadreReserv() = default;

void TCadreReserv::installerEcransParDefaut()
{
    // With both names blank, no contact is looked up and -1 is returned; otherwise the result of
    // `ContactParNom` is passed on.
    choisirHote = [this](const QString& nom, const QString& prenom) {
        if (nom.trimmed().isEmpty() && prenom.trimmed().isEmpty()) return -1;
        return dm_.contacts().ContactParNom(nom, prenom);
    };
    modifierHote = [](int) { return false; };
    // Creation counts as a success only when the new contact got a positive identifier and was
    // then saved.
    creerHote = [this](QString& nom, QString& prenom) {
        TContact hote = dm_.contacts().CreerHoteNomme(nom, prenom);
        return hote.Identifiant > 0 && dm_.contacts().EnregistrerContact(hote);
    };
    choisirArticle = [this](int typePrest) { return choixParDefaut::choisirArticle(dm_, typePrest, this); };
    choisirRepas = [this]() { return choixParDefaut::choisirRepas(dm_, this); };
    // The default detail view only shows the text and returns false.
    detailPrixLigne = [this](QSqlRecord& ligne) {
        dialogues_.information(choixParDefaut::texteDetail(ligne));
        return false;
    };
    detailMontants
        = [this](const TMontantsTVA& montants) { dialogues_.information(choixParDefaut::texteDetail(montants)); };
}

// ---------------------------------------------------------------------------------------------
// Construction

void TCadreReserv::construire()
{
    auto* principale = new QVBoxLayout(this);
    principale->setContentsMargins(0, 0, 0, 0);
    principale->setSpacing(4);

    lbVerrou_ = new QLabel(u"Toute modification est impossible, soit car la réservation est déjà facturée, soit car "
                           u"elle est antérieure à la date indiquée dans les options."_qs,
        this);
    lbVerrou_->setObjectName(QStringLiteral("lbVerrou"));
    lbVerrou_->setWordWrap(true);
    lbVerrou_->setMargin(6);
    {
        QFont gras = lbVerrou_->font();
        gras.setBold(true);
        lbVerrou_->setFont(gras);
        QPalette p = lbVerrou_->palette();
        p.setColor(QPalette::WindowText, QColor(0xA0, 0x10, 0x10));
        p.setColor(QPalette::Window, QColor(0xFF, 0xF0, 0xD8));
        lbVerrou_->setPalette(p);
        lbVerrou_->setAutoFillBackground(true);
    }
    lbVerrou_->hide();
    principale->addWidget(lbVerrou_);

    // The panels live on `page_` inside a resizable scroll area, so a window too small for them
    // scrolls rather than squeezing them. The lock banner stays above, outside the scroll.
    defilement_ = new QScrollArea(this);
    defilement_->setObjectName(QStringLiteral("DefilementReservation"));
    defilement_->setWidgetResizable(true);
    defilement_->setFrameShape(QFrame::NoFrame);
    page_ = new QWidget(defilement_);
    page_->setObjectName(QStringLiteral("PageReservation"));
    defilement_->setWidget(page_);
    principale->addWidget(defilement_, 1);

    panneauHote_ = new PanneauRepliable(u"Réservation pour"_qs, QStringLiteral("PanelReservationPour"), page_);
    hote_ = dansPanneau(panneauHote_, new TCadreHoteReserv(contexte_));
    panneauHebergements_ = new PanneauRepliable(u"Hébergements"_qs, QStringLiteral("PanelHebergements"), page_);
    construirePanneauHebergements();
    panneauRepas_ = new PanneauRepliable(u"Repas"_qs, QStringLiteral("PanelRepas"), page_);
    construirePanneauRepas();
    panneauPrestations_ = new PanneauRepliable(u"Autres prestations"_qs, QStringLiteral("PanelPrestations"), page_);
    construirePanneauPrestations();
    panneauContrat_ = new PanneauRepliable(u"Contrat de réservation, prix"_qs, QStringLiteral("PanelContrat"), page_);
    montants_ = dansPanneau(panneauContrat_, new TCadreMontantsReserv(contexte_));
}

void TCadreReserv::construirePanneauHebergements()
{
    QWidget* c = panneauHebergements_->contenu();
    hebergements_ = new CadreHebergements(QAbstractItemView::ExtendedSelection, c);
    grillePanneau(c)->addWidget(hebergements_, 0, 0);
    QTableWidget* liste = hebergements_->liste();
    // Rows are the font height plus 10 pixels. The minimum height holds three rows, the header and
    // 6 pixels: with a 16-pixel font and a 24-pixel header, that is 3 × 26 + 24 + 6 = 108.
    liste->verticalHeader()->setDefaultSectionSize(liste->fontMetrics().height() + 10);
    liste->setColumnWidth(0, 150);
    liste->setColumnWidth(1, 150);
    // With tab key navigation off, Tab leaves the list for the next control in `ordreTabulation`
    // instead of walking its cells.
    liste->setTabKeyNavigation(false);
    liste->setMinimumHeight(
        liste->verticalHeader()->defaultSectionSize() * 3 + liste->horizontalHeader()->sizeHint().height() + 6);
    liste->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    QComboBox* tarif = hebergements_->tarif();
    tarif->setToolTip(u"Sélectionnez le tarif à appliquer à l'hébergement sélectionné"_qs);
    tarif->setSizeAdjustPolicy(QComboBox::AdjustToContents);
}

void TCadreReserv::construirePanneauRepas()
{
    QWidget* c = panneauRepas_->contenu();
    repas_ = new CadreLignes(CadreLignes::Genre::Repas,
        CadreLignes::colonnesRepas(QStringLiteral("Jour"), ColonneLigne::Genre::Jour, QStringLiteral("Nombre")), c);
    grillePanneau(c)->addWidget(repas_, 0, 0);
    repas_->modele()->enregistrer = [this](QSqlRecord& ligne) { return enregistrerLigneRepas(ligne); };
    // The day choices are rebuilt from the guest frame's current dates each time they are asked
    // for, so they follow any date typed since; while the dates make no stay, there are none.
    repas_->choixJours([this] {
        QList<DelegueListe::Choix> choix;
        for (const QDate& jour : hote_->joursSejour()) choix.append({dates::courte(jour), jour});
        return choix;
    });
    GrilleLignes* grille = repas_->grille();
    grille->setColumnWidth(0, 125);
    grille->setColumnWidth(1, 85);
    grille->setColumnWidth(2, 45);
    grille->setColumnWidth(3, 65);
    repas_->hauteurTroisLignes();
}

void TCadreReserv::construirePanneauPrestations()
{
    QWidget* c = panneauPrestations_->contenu();
    prestations_ = new CadreLignes(CadreLignes::Genre::Prestations, CadreLignes::colonnesPrestations(), c);
    grillePanneau(c)->addWidget(prestations_, 0, 0);
    prestations_->modele()->enregistrer = [this](QSqlRecord& ligne) { return enregistrerLignePrestation(ligne); };
    GrilleLignes* grille = prestations_->grille();
    grille->setColumnWidth(0, 140);
    grille->setColumnWidth(1, 40);
    grille->setColumnWidth(2, 70);
    grille->setColumnWidth(3, 50);
    prestations_->hauteurTroisLignes();
}

void TCadreReserv::placerPanneaux()
{
    // The page's former layout is deleted before a new one is installed. The panels themselves
    // survive, as children of `page_`.
    delete page_->layout();
    // Side by side (`disposition_` 1), the contract panel is narrow and its fields go one per row.
    // In a single column, they go two per row.
    montants_->disposer(disposition_ == 1 ? 1 : 2);
    const auto colonne = [](std::initializer_list<QWidget*> panneaux, bool etirer) {
        auto* v = new QVBoxLayout;
        v->setSpacing(8);
        for (QWidget* p : panneaux) v->addWidget(p);
        if (etirer) v->addStretch(1);
        return v;
    };
    if (disposition_ == 1) {
        auto* h = new QHBoxLayout(page_);
        h->setContentsMargins(margePage, margePage, margePage, margePage);
        h->setSpacing(espaceColonnes);
        // Three columns stretch 3:3:2, and two columns stretch 3:2 with the meals kept under the
        // accommodations.
        if (troisColonnes_) {
            h->addLayout(colonne({panneauHote_, panneauHebergements_}, true), 3);
            h->addLayout(colonne({panneauRepas_, panneauPrestations_}, true), 3);
            h->addLayout(colonne({panneauContrat_}, true), 2);
        } else {
            h->addLayout(colonne({panneauHote_, panneauHebergements_, panneauRepas_}, true), 3);
            h->addLayout(colonne({panneauPrestations_, panneauContrat_}, true), 2);
        }
    } else {
        auto* v
            = colonne({panneauHote_, panneauHebergements_, panneauRepas_, panneauPrestations_, panneauContrat_}, true);
        v->setContentsMargins(4, 4, 4, 4);
        page_->setLayout(v);
    }
}

void TCadreReserv::ChoisirDisposition(int disposition)
{
    // Any value other than 1 means 0. Nothing is laid out again when the layout does not change.
    const int nouvelle = disposition == 1 ? 1 : 0;
    if (nouvelle == disposition_) return;
    disposition_ = nouvelle;
    placerPanneaux();
    ajusterColonnes();
}

int TCadreReserv::largeurTroisColonnes() const
{
    // Each column needs the widest minimum width among its visible panels. With margins 4 and
    // spacing 10, panels of 400, 380 and 300 need 28 + 1080 = 1108 pixels. A hidden meals panel
    // does not count.
    const auto largeur = [](std::initializer_list<const PanneauRepliable*> panneaux) {
        int l = 0;
        for (const PanneauRepliable* p : panneaux)
            if (!p->isHidden()) l = qMax(l, p->minimumSizeHint().width());
        return l;
    };
    return 2 * margePage + 2 * espaceColonnes + largeur({panneauHote_, panneauHebergements_})
        + largeur({panneauRepas_, panneauPrestations_}) + largeur({panneauContrat_});
}

void TCadreReserv::ajusterColonnes()
{
    // Only the side-by-side layout chooses between two and three columns.
    if (disposition_ != 1) return;
    // The room across as if the page scrolled down, so that the choice never depends on
    // itself.
    const int barre = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this) + 2;
    // The scroll bar's width is always taken off, so a scroll bar appearing or vanishing after the
    // relayout cannot flip the choice back.
    const int disponible = defilement_->width() - 2 * defilement_->frameWidth() - barre;
    const bool trois = disponible >= largeurTroisColonnes();
    // The page is laid out again only when the column count actually changes, not on every resize.
    if (trois == troisColonnes_) return;
    troisColonnes_ = trois;
    placerPanneaux();
}

void TCadreReserv::resizeEvent(QResizeEvent* evenement)
{
    QWidget::resizeEvent(evenement);
    ajusterColonnes();
}

QSize TCadreReserv::sizeHint() const
{
    // A scroll area asks for a small size of its own whatever its page needs.
    const QSize page(page_->minimumSizeHint().width(), page_->sizeHint().height());
    const int barre = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this) + 2;
    const QMargins marges = layout()->contentsMargins();
    const int verrou = lbVerrou_->isHidden() ? 0 : lbVerrou_->sizeHint().height() + layout()->spacing();
    return {page.width() + barre + marges.left() + marges.right(),
        page.height() + barre + marges.top() + marges.bottom() + verrou};
}

void TCadreReserv::AfficherRepas(bool afficher)
{
    repasAffiches_ = afficher;
    panneauRepas_->setVisible(afficher);
    // Showing or hiding the meals panel changes the width `largeurTroisColonnes` measures, so the
    // column choice is made again.
    ajusterColonnes();
}

void TCadreReserv::ordreTabulation()
{
    QList<QWidget*> ordre = hote_->ordreTabulation();
    ordre << hebergements_->boutonAjouter() << hebergements_->boutonSupprimer() << hebergements_->liste()
          << hebergements_->tarif();
    for (const CadreLignes* lignes : {repas_, prestations_})
        ordre << lignes->grille() << lignes->boutonAjouter() << lignes->boutonSupprimer() << lignes->boutonDetail();
    ordre << montants_->ordreTabulation();
    // Consecutive pairs are chained, so Tab goes from the guest frame through the accommodations,
    // meals, services and amounts in that order.
    for (int i = 1; i < ordre.size(); ++i) setTabOrder(ordre.at(i - 1), ordre.at(i));
}

// ---------------------------------------------------------------------------------------------
// Lists and widths

void TCadreReserv::RemplirListes()
{
    // The former value of `chargement_` is restored rather than cleared, so a refill during a load
    // leaves the load flagged.
    const bool chargementAvant = chargement_;
    chargement_ = true;
    montants_->remplirListes(dm_.contacts().AdressesCopie(),
        dm_.acces().ValeursDistinctes(QStringLiteral("TypeCom"), QStringLiteral("Nom"), {QStringLiteral(" ")}));
    chargement_ = chargementAvant;
}

QList<TLargeurCol> TCadreReserv::largeursColonnes() const
{
    QList<TLargeurCol> largeurs;
    // The last column of the line grids fills the grid: its width is not the user's.
    const QTableWidget* liste = hebergements_->liste();
    // The last column is skipped: a 4-column grid reports columns 0 to 2 only.
    for (int i = 0; i < liste->columnCount() - 1; ++i) largeurs.append({liste->objectName(), i, liste->columnWidth(i)});
    for (const GrilleLignes* grille : {repas_->grille(), prestations_->grille()})
        for (int i = 0; i < grille->model()->columnCount() - 1; ++i)
            largeurs.append({grille->objectName(), i, grille->columnWidth(i)});
    return largeurs;
}

QList<int> TCadreReserv::hauteursPanneaux() const
{
    QList<int> hauteurs;
    // Only the guest, meals and services panels are stored; a folded panel counts as 0.
    for (const PanneauRepliable* p : {panneauHote_, panneauRepas_, panneauPrestations_})
        hauteurs.append(p->replie() ? 0 : p->height());
    return hauteurs;
}

void TCadreReserv::appliquerHauteursPanneaux(const QList<int>& hauteurs)
{
    const QList<PanneauRepliable*> panneaux{panneauHote_, panneauRepas_, panneauPrestations_};
    // Only the folded state is restored from a height: 0 folds the panel, a positive value unfolds
    // it, and a negative value or a missing entry leaves it as it is.
    for (int i = 0; i < panneaux.size() && i < hauteurs.size(); ++i)
        if (hauteurs.at(i) >= 0) panneaux.at(i)->setReplie(hauteurs.at(i) == 0);
}

void TCadreReserv::appliquerLargeurs(const QList<TLargeurCol>& largeurs)
{
    for (const TLargeurCol& l : largeurs) {
        QTableView* grille = nullptr;
        for (QTableView* g : {static_cast<QTableView*>(hebergements_->liste()),
                 static_cast<QTableView*>(repas_->grille()), static_cast<QTableView*>(prestations_->grille())})
            if (g->objectName() == l.Grille) grille = g;
        // Entries naming no grid, the last column or a non-positive width are ignored, so stored
        // widths from another grid shape do no harm.
        if (grille && l.NumCol < grille->model()->columnCount() - 1 && l.Larg > 0)
            grille->setColumnWidth(l.NumCol, l.Larg);
    }
}

bool TCadreReserv::apercu() const
{
    return montants_->apercu();
}

QString TCadreReserv::langueDocuments() const
{
    return hote_->langueDocuments();
}

QString TCadreReserv::copieA() const
{
    return montants_->copieA();
}

// ---------------------------------------------------------------------------------------------
// Showing a reservation

void TCadreReserv::afficherLigneHebergement(int i)
{
    const TLigneHebergement& l = lignes_.at(i).ligne;
    // A line without a price shows an empty price cell.
    hebergements_->afficherLigne(i, l.Nom, l.Tarif, l.AvecPrix ? texteMontant(l.Prix.Total) : QString());
}

void TCadreReserv::afficherLignesHebergement()
{
    QTableWidget* liste = hebergements_->liste();
    // Signals are blocked while the rows are rebuilt, so clearing the selection and resizing the
    // table do not reach the selection handlers.
    const QSignalBlocker blocage(liste);
    liste->clearSelection();
    liste->setRowCount(static_cast<int>(lignes_.size()));
    for (int i = 0; i < lignes_.size(); ++i) afficherLigneHebergement(i);
}

void TCadreReserv::viderEcran()
{
    hote_->vider();
    montants_->vider();
    lignes_.clear();
    totaux_ = {};
    avantRemise_ = {};
}

void TCadreReserv::AfficherReservation(const TReservation& r)
{
    // `chargement_` stays true for the whole load, and `modifiee_` is cleared last, so the filled
    // screen starts unmodified. The identifiers and flags are taken before `viderEcran` and the
    // frames are filled, because `appliquerVerrou` and `afficherTaxe` read them.
    chargement_ = true;
    reservation_ = r.Identifiant;
    verrouillee_ = r.verrouillee;
    // A stay drawn from a voucher keeps its voucher pricing until the reservation is closed.
    prixDuBon_ = r.IdBonSource > 0 && r.Etat != EtatReservation::Fermee;
    idReg_ = r.IdReg;
    numModif_ = r.NumModif;
    viderEcran();

    if (r.Identifiant != -1) {
        AccesDonnees& acces = dm_.acces();
        hote_->afficher(r, r.IdContact != -1 ? dm_.contacts().LangueContact(r.IdContact) : QString());
        for (const LigneHebergement& h : r.hebergements) {
            LigneHeb l;
            l.idPrest = h.IdPrest;
            l.ligne.Nom = acces.ChercherNom(QStringLiteral("Prestation"), h.IdPrest);
            // A tariff identifier below 0 stands for the simple tariff, shown by its name from
            // `Tarification`.
            l.ligne.Tarif = h.IdTarif < 0 ? Tarification::tarifSimple()
                                          : acces.ChercherNom(QStringLiteral("TypeTarif"), h.IdTarif);
            l.ligne.Prix = h.parts;
            // The line's total is the stored unit price, replacing the total carried by `h.parts`.
            l.ligne.Prix.Total = h.PrixUnit;
            l.ligne.AvecPrix = true;
            lignes_.append(l);
        }
        montants_->afficher(r, r.IdCom == -1 ? QString() : acces.ChercherNom(QStringLiteral("TypeCom"), r.IdCom));
        // The group amounts are fetched only for a reservation tied to a group identifier of 1 or
        // more.
        if (r.IdReg >= 1) montants_->afficherGroupe(dm_.facturation().MontantsGroupe(r.IdReg));
        totaux_ = r.montants;
    } else {
        hote_->afficher(r, QString());
        montants_->afficher(r, QString());
    }
    afficherLignesHebergement();
    // The tariff choices are emptied and no line is marked as showing its tariff, until a line is
    // selected.
    hebergements_->viderTarifs();
    ligneTarif_ = -1;
    if (!lignes_.isEmpty()) {
        // The first line is chosen and "Tarif" shows its tariff, as a click on it would.
        hebergements_->liste()->selectRow(0);
        afficherTarifsLigne(0);
    }
    rechargerPrestations();
    rechargerRepas();
    // The lock is applied after every list is reloaded, so the meals and services models are set
    // read-only after their content is in place.
    appliquerVerrou();
    afficherTaxe();
    chargement_ = false;
    modifiee_ = false;
}

void TCadreReserv::afficherTaxe()
{
    // The tax button appears whenever a tax computation is plugged in. The tax text is asked for
    // only for a saved reservation (positive identifier), with false as the second argument.
    hote_->afficherTaxe(
        static_cast<bool>(taxeSejour), taxeSejour && reservation_ > 0 ? taxeSejour(reservation_, false) : QString());
}

void TCadreReserv::TaxeSejour()
{
    if (!taxeSejour) return;
    // An unsaved reservation has no stored nights or persons to tax.
    if (reservation_ <= 0) {
        dialogues_.information(u"Enregistrez d'abord la réservation : la taxe de séjour se calcule sur ses nuits et "
                               "ses personnes enregistrées."_qs);
        return;
    }
    // The persons and nights as typed count: saved first when changed.
    if (!EnregistrerSiModifiee()) return;
    hote_->lbTaxe()->setText(taxeSejour(reservation_, true));
}

void TCadreReserv::afficherReservationVide()
{
    TReservation vide;
    // A new reservation starts with the deposit option set by the default from `tarification`.
    vide.AvecAcompte = dm_.tarification().AcompteParDefaut();
    AfficherReservation(vide);
}

void TCadreReserv::showEvent(QShowEvent* evenement)
{
    // The payment dialog and the documents may have been plugged in after the reservation was put on screen.
    montants_->activerSorties(static_cast<bool>(saisirPaiements), static_cast<bool>(editerDocument));
    QWidget::showEvent(evenement);
}

void TCadreReserv::appliquerVerrou()
{
    // Locking disables the accommodations and the content of the meals and services panels, makes
    // their models read-only and shows the banner. Unlocking enables them all again.
    const bool libre = !verrouillee_;
    hote_->setVerrouille(verrouillee_);
    for (QWidget* w : std::initializer_list<QWidget*>{hebergements_->liste(), hebergements_->boutonAjouter(),
             hebergements_->boutonSupprimer(), hebergements_->tarif(), panneauRepas_->contenu(),
             panneauPrestations_->contenu()})
        w->setEnabled(libre);
    montants_->setVerrouille(verrouillee_);
    repas_->modele()->setLectureSeule(verrouillee_);
    prestations_->modele()->setLectureSeule(verrouillee_);
    lbVerrou_->setVisible(verrouillee_);
    // A stay made from a gift voucher keeps the accommodations and the tariff the donor paid.
    if (prixDuBon_)
        for (QWidget* w : std::initializer_list<QWidget*>{
                 hebergements_->boutonAjouter(), hebergements_->boutonSupprimer(), hebergements_->tarif()})
            w->setEnabled(false);
    montants_->activerSorties(static_cast<bool>(saisirPaiements), static_cast<bool>(editerDocument));
}

} // namespace velorin
