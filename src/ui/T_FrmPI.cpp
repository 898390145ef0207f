/*
 * Base dialog of the screens. It builds a central area and a gradient bottom bar, restores and
 * stores the window's place, size and column widths under cleFenetre_, applies the colour
 * settings, and routes custom window messages. The first setVisible(true) runs preparerAffichage
 * once (prepare_). closeEvent and done both go through terminer, which stores the layout at most
 * once per showing (termine_ is cleared on each show) and only if the screen was prepared. When
 * the screen sits in a QMdiSubWindow, place and size belong to that frame (fenetre()). An event
 * filter on the frame tracks its normal geometry, so a minimised frame can still be stored.
 */
#include "ui/T_FrmPI.h"

#include "store/DMCommun.h"
#include "store/Droits.h"
#include "ui/MessagesFenetre.h"
#include "ui/PanneauDegrade.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace velorin {

T_FrmPI::T_FrmPI(ContexteEcrans& contexte, QWidget* parent)
    : QDialog(parent)
    , contexte_(contexte)
    , dispositions_{TDisposition{}}
{
    // Read once at construction; reseau() returns this value.
    reseau_ = droits::installationReseau(contexte_.commun.dossierProgramme());
    setWindowFlag(Qt::WindowMinMaxButtonsHint);
    setMinimumSize(400, 250);

    auto* principale = new QVBoxLayout(this);
    principale->setContentsMargins(0, 0, 0, 0);
    principale->setSpacing(0);
    centre_ = new QWidget(this);
    centre_->setObjectName(QStringLiteral("PanelCentre"));
    principale->addWidget(centre_, 1);

    panelBas_ = new PanneauDegrade(this);
    panelBas_->setObjectName(QStringLiteral("PanelBas"));
    dispositionBas_ = new QHBoxLayout(panelBas_);
    dispositionBas_->setContentsMargins(10, 8, 10, 8);
    dispositionBas_->setSpacing(8);
    // The stretch comes first, so buttons added later by ajouterBouton line up on the right.
    dispositionBas_->addStretch(1);
    principale->addWidget(panelBas_);

    resize(640, 420);
}

T_FrmPI::~T_FrmPI() = default;

QString T_FrmPI::nomClasse() const
{
    const QString nom = QString::fromLatin1(metaObject()->className());
    // Drops the namespace: "velorin::T_FrmClients" gives "T_FrmClients". A derived class with
    // Q_OBJECT reports its own name.
    return nom.section(QStringLiteral("::"), -1);
}

QPushButton* T_FrmPI::ajouterBouton(const QString& texte, const QString& nom)
{
    auto* bouton = new QPushButton(texte, panelBas_);
    bouton->setObjectName(nom);
    bouton->setMinimumWidth(90);
    dispositionBas_->addWidget(bouton);
    return bouton;
}

void T_FrmPI::ajouterCadre(QWidget* cadre)
{
    // Kept as guarded pointers, so a frame destroyed before the screen becomes null in the list.
    cadres_.append(cadre);
}

QWidget* T_FrmPI::fenetre() const
{
    // Inside a child window the frame, not the screen, carries place and size.
    if (auto* sous = qobject_cast<QMdiSubWindow*>(parentWidget())) return sous;
    return const_cast<T_FrmPI*>(this);
}

QMdiSubWindow* T_FrmPI::afficherEnfant()
{
    QMdiArea* zone = contexte_.zoneEcrans;
    // With no screen area the screen becomes a window of its own and is deleted when it closes.
    if (!zone) {
        setAttribute(Qt::WA_DeleteOnClose);
        show();
        return nullptr;
    }
    // Taken before addSubWindow wraps the screen. Example: a 640×420 screen with 4‑pixel borders
    // and a 30‑pixel title needs a 648×454 frame; a viewport 600 wide shrinks it to 600×454.
    const QSize conception = size();
    QMdiSubWindow* sous = zone->addSubWindow(this);
    sous->setAttribute(Qt::WA_DeleteOnClose);
    // The frame around the screen keeps the size the screen was designed with. The frame's
    // title and borders are the child window's margins (its own size is not laid out yet).
    const QMargins marges = sous->contentsMargins();
    // Never larger than the screen area: what lies beyond it could not be read.
    sous->resize((conception + QSize(marges.left() + marges.right(), marges.top() + marges.bottom()))
                     .boundedTo(zone->viewport()->size()));
    // Lets eventFilter record geometrieNormale_ whenever the frame moves or is resized.
    sous->installEventFilter(this);
    show();
    return sous;
}

bool T_FrmPI::eventFilter(QObject* objet, QEvent* evenement)
{
    // A child window does not keep its restored geometry where the layout store can read it.
    if (objet == parentWidget() && (evenement->type() == QEvent::Move || evenement->type() == QEvent::Resize)) {
        const QWidget* f = parentWidget();
        // Only the normal state is kept, so dispositionActuelle can still store it while the frame
        // is minimised or maximised.
        if (!f->isMinimized() && !f->isMaximized()) geometrieNormale_ = f->geometry();
    }
    return QDialog::eventFilter(objet, evenement);
}

void T_FrmPI::setVisible(bool visible)
{
    // Each new showing clears termine_, so the next close stores the layout again.
    if (visible) termine_ = false;
    // Preparation runs only before the first show, while the window is not yet visible.
    if (visible && !prepare_) {
        prepare_ = true;
        preparerAffichage();
    }
    QDialog::setVisible(visible);
    // A child frame is maximised only after it is shown; appliquerDisposition sets maximiser_ for
    // that case.
    if (visible && maximiser_) {
        maximiser_ = false;
        fenetre()->showMaximized();
    }
}

void T_FrmPI::preparerAffichage()
{
    if (objectName().isEmpty()) setObjectName(nomClasse());
    if (cleFenetre_.isEmpty()) cleFenetre_ = nomClasse();
    Disposition disposition = commun().disposition();
    // A missing or empty record list gives the −1 record below, appliquerDisposition is skipped,
    // and dispositionTrouvee_ stays false.
    if (const auto lues = disposition.LireDisposition(cleFenetre_); lues && !lues->isEmpty()) {
        dispositions_ = *lues;
        dispositionTrouvee_ = true;
        appliquerDisposition();
    } else {
        dispositions_ = {TDisposition{-1, -1, -1, -1, -1}};
    }
    AppliquerCouleurs();
    // Widths are read even when no layout record exists; appliquerLargeurs is virtual and does
    // nothing at this level.
    if (const auto lues = disposition.LireLargeurs(cleFenetre_)) largeurs_ = *lues;
    appliquerLargeurs();
    // Runs last, after the stored size has been applied to the window.
    garderControlesDansFenetre();
}

void T_FrmPI::appliquerDisposition()
{
    const TDisposition& d = dispositions_.first();
    QWidget* f = fenetre();
    // Both values below −1 mean maximised, matching the −2 sizes that dispositionActuelle stores.
    if (d.Larg < -1 && d.Haut < -1) {
        if (f == this)
            setWindowState(windowState() | Qt::WindowMaximized);
        else
            maximiser_ = true;
        return;
    }
    QPoint position(d.PosX, d.PosY);
    if (auto* sous = qobject_cast<QMdiSubWindow*>(f); sous && sous->mdiArea() && sous->mdiArea()->isVisible()) {
        // A place left on a larger screen area stays reachable.
        const QSize zone = sous->mdiArea()->viewport()->size();
        // The first clamp keeps at least a 60×40 corner inside the area. Example: an area 800 wide
        // and a stored x of 1500 give x = 740.
        position.setX(qBound(0, position.x(), qMax(0, zone.width() - 60)));
        position.setY(qBound(0, position.y(), qMax(0, zone.height() - 40)));
    }
    const QSize minimum = f->minimumSize().expandedTo(f->minimumSizeHint());
    // A stored width below the minimum, including −1, takes the minimum, or the current width when
    // there is no minimum. Example: stored 300 with a minimum of 400 gives 400.
    int largeur = d.Larg >= minimum.width() ? d.Larg : (minimum.width() > 0 ? minimum.width() : f->width());
    int hauteur = d.Haut >= minimum.height() ? d.Haut : (minimum.height() > 0 ? minimum.height() : f->height());
    if (auto* sous = qobject_cast<QMdiSubWindow*>(f); sous && sous->mdiArea() && sous->mdiArea()->isVisible()) {
        // A size left on a larger screen area is brought within this one, and so is the place.
        const QSize zone = sous->mdiArea()->viewport()->size();
        largeur = qMin(largeur, zone.width());
        hauteur = qMin(hauteur, zone.height());
        // The second clamp uses the final size. Example: area 800 wide, width 640 and x 740 give x
        // = 160.
        position.setX(qBound(0, position.x(), qMax(0, zone.width() - largeur)));
        position.setY(qBound(0, position.y(), qMax(0, zone.height() - hauteur)));
    }
    f->move(position);
    f->resize(largeur, hauteur);
}

TDisposition T_FrmPI::dispositionActuelle() const
{
    const QWidget* f = fenetre();
    // A maximised window is stored as −2 sizes, which appliquerDisposition reads back as
    // "maximise".
    if (f->isMaximized()) return {0, 0, -2, -2, 0};
    // A minimised window keeps the place and size it had before, not its icon's.
    if (f->isMinimized()) {
        // An own window uses Qt's normalGeometry. A child frame uses the value kept by
        // eventFilter; if that is invalid, the current geometry below is stored.
        const QRect normale = f == this ? f->normalGeometry() : geometrieNormale_;
        if (normale.isValid()) return {normale.x(), normale.y(), normale.width(), normale.height(), 0};
    }
    return {f->x(), f->y(), f->width(), f->height(), 0};
}

void T_FrmPI::garderControlesDansFenetre()
{
    // Only controls placed by hand can fall outside: the others follow their layout.
    if (centre_->layout()) return;
    const int largeur = centre_->width();
    const int hauteur = centre_->height();
    const auto controles = centre_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* c : controles) {
        if (c->isHidden()) continue;
        QRect r = c->geometry();
        // Example: in a centre 500 wide, a control 100 wide at x = 520 moves to x = 390 (500 − 100
        // − 10). A control wider than 490 goes to x = 10.
        if (r.left() >= largeur) r.moveLeft(r.width() > largeur - 10 ? 10 : largeur - r.width() - 10);
        // QRect's right edge is left + width − 1, so this leaves the edge 11 pixels inside the
        // centre.
        if (r.right() >= largeur) r.setRight(largeur - 11);
        if (r.top() >= hauteur) r.moveTop(r.height() > hauteur - 10 ? 10 : hauteur - r.height() - 10);
        if (r.bottom() >= hauteur) r.setBottom(hauteur - 11);
        // Geometry is set only when one of the four tests changed it.
        if (r != c->geometry()) c->setGeometry(r);
    }
}

void T_FrmPI::AppliquerCouleurs()
{
    const TCouleurs& valeurs = commun().couleurs();
    const auto couleur
        = [&valeurs](int numero) { return couleurs::versQColor(valeurs[static_cast<std::size_t>(numero)]); };

    QPalette fond = palette();
    fond.setColor(QPalette::Window, couleur(4));
    fond.setColor(QPalette::WindowText, couleur(6));
    setPalette(fond);
    // Without auto fill the Window colour of the palette would not be painted.
    setAutoFillBackground(true);

    const auto texteBouton = [&](QWidget* w) {
        QPalette p = w->palette();
        p.setColor(QPalette::ButtonText, couleur(6));
        w->setPalette(p);
    };
    // Only flat push buttons and auto-raise tool buttons take the text colour; raised buttons keep
    // the style's own.
    for (QPushButton* b : findChildren<QPushButton*>())
        if (b->isFlat()) texteBouton(b);
    for (QToolButton* b : findChildren<QToolButton*>())
        if (b->autoRaise()) texteBouton(b);

    // Gradient bands run from colour 4 to colour 5.
    for (PanneauDegrade* bande : findChildren<PanneauDegrade*>()) bande->setCouleurs(couleur(4), couleur(5));

    for (QTableView* grille : findChildren<QTableView*>()) {
        // Text grids (QTableWidget) get only their header background; data grids also get row and
        // text colours.
        const bool grilleTexte = qobject_cast<QTableWidget*>(grille) != nullptr;
        for (QHeaderView* entete : {grille->horizontalHeader(), grille->verticalHeader()}) {
            QPalette p = entete->palette();
            p.setColor(QPalette::Button, couleur(4));
            if (!grilleTexte) p.setColor(QPalette::ButtonText, couleur(6));
            entete->setPalette(p);
        }
        if (grilleTexte) continue;
        QPalette p = grille->palette();
        p.setColor(QPalette::Base, couleur(2));
        p.setColor(QPalette::AlternateBase, couleur(3));
        p.setColor(QPalette::Text, couleur(6));
        grille->setPalette(p);
        grille->setAlternatingRowColors(true);
    }

    // Embedded frames are told after the screen itself has been recoloured.
    for (const QPointer<QWidget>& cadre : cadres_) envoyerMessage(cadre.data(), WMChangementCouleur);
}

bool T_FrmPI::event(QEvent* evenement)
{
    const QEvent::Type type = evenement->type();
    // Ordinary events go to QDialog. Window messages are handled here and reported as consumed.
    if (!estMessageFenetre(type)) return QDialog::event(evenement);
    if (type == WMChangementCouleur)
        AppliquerCouleurs();
    else if (type == WMchangementFreq)
        changementFrequence();
    else
        messageFenetre(type);
    return true;
}

void T_FrmPI::keyPressEvent(QKeyEvent* evenement)
{
    // Enter with Ctrl or Alt falls through to QDialog's own handling.
    const bool sansModificateur = !(evenement->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    switch (evenement->key()) {
    // close() goes through closeEvent, so Escape stores the layout like any other close.
    case Qt::Key_Escape: close(); return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (sansModificateur) {
            // Without Ctrl or Alt, Enter moves the focus on as Tab would.
            focusNextChild();
            return;
        }
        break;
    default: break;
    }
    QDialog::keyPressEvent(evenement);
}

void T_FrmPI::closeEvent(QCloseEvent* evenement)
{
    // The layout is stored before the base class handles the close.
    terminer();
    QDialog::closeEvent(evenement);
    // A refused close leaves the frame open.
    if (evenement->isAccepted()) fermerSousFenetre();
}

void T_FrmPI::done(int resultat)
{
    terminer();
    // QDialog::done can end with the screen deleted, so the guard is checked before parentWidget
    // is used.
    QPointer<T_FrmPI> garde(this);
    QDialog::done(resultat);
    if (garde) fermerSousFenetre();
}

void T_FrmPI::terminer()
{
    // close and done can both run for one closing; termine_ makes the storing happen once.
    if (termine_) return;
    termine_ = true;
    // A screen that was never shown stores nothing, so the stored layout is not replaced by
    // defaults.
    if (prepare_) enregistrerFermeture();
}

void T_FrmPI::enregistrerFermeture()
{
    // Only the first record is refreshed and stored.
    dispositions_.first() = dispositionActuelle();
    Disposition disposition = commun().disposition();
    disposition.EnregistrerDisposition(cleFenetre_, {dispositions_.first()});
    // collecterLargeurs is virtual; at this level it returns the widths read at show unchanged.
    largeurs_ = collecterLargeurs();
    disposition.EnregistrerLargeurs(cleFenetre_, largeurs_);
    // The help text is that of the screen opened from the menu: a dialog opened from a screen
    // that stays open leaves it.
    bool dansUnEcran = false;
    // Walks up the parents looking for another screen.
    for (QWidget* w = parentWidget(); w && !dansUnEcran; w = w->parentWidget())
        dansUnEcran = qobject_cast<T_FrmPI*>(w) != nullptr;
    if (!dansUnEcran) envoyerMessage(contexte_.fenetrePrincipale, WMCacherAide);
}

void T_FrmPI::fermerSousFenetre()
{
    // Closing the screen inside a child window closes the window around it.
    if (auto* sous = qobject_cast<QMdiSubWindow*>(parentWidget())) sous->close();
}

} // namespace velorin
