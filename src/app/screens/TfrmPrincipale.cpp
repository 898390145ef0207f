/*
 * Main window. One table declares every menu entry: object name, label, help file, group of lists
 * and refusal message. The menus and the two toolbars are built from it, and an entry is enabled
 * only if the registry filled by `enregistrerEcransMenu` holds it. `ouvrirEntree` and
 * `ouvrirEcran` apply the window's rules: one screen per class, one list per group, refusals while
 * screens are open, the database closed around folder-wide work, and the planning precondition.
 * The window also owns the saved help panel, the colours, the status bar, the site selector and
 * the relay of window messages to open screens. Work that reads the data folder waits for the
 * first show.
 */
#include "app/screens/TfrmPrincipale.h"

#include "app/screens/TFrmApropos.h"
#include "app/screens/ZoneEcrans.h"
#include "base/Dialogues.h"
#include "base/Fichiers.h"
#include "base/Version.h"
#include "billing/Documents.h"
#include "billing/screens/TFrmListeDepRec.h"
#include "composition/DMVelorin.h"
#include "editions/screens/ApercuEtat.h"
#include "maintenance/Sites.h"
#include "planning/screens/SynchroCalendriers.h"
#include "statistics/screens/TFrmEditPlanning.h"
#include "store/DMCommun.h"
#include "store/EtatCatalogue.h"
#include "store/screens/TFrmGestSites.h"
#include "ui/MessagesFenetre.h"
#include "ui/ProgressionEcran.h"
#include "ui/T_FrmPI.h"
#include "ui/TexteBrut.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QShortcutEvent>
#include <QSplitter>
#include <QStatusBar>
#include <QStringDecoder>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>

namespace velorin {

namespace {

// The lists that serve several kinds: one open at a time, and a message naming the kind
// it shows when another is asked for.
enum class Groupe { Aucun, Catalogue, Contacts, Ecritures };

// One row of the menu table; `definition()` finds a row by the entry's enum value.
struct Definition {
    EntreeMenu entree;
    const char* nom; // objectName of the menu item
    const char16_t* libelle;
    // Help file name, searched case-insensitively in the program folder. With nullptr the help
    // panel is left empty when the entry opens.
    const char16_t* aide = nullptr;
    // Entries of the same group share one list class. `genre` is the plural noun the refusal
    // message uses when this entry's list is the one already open.
    Groupe groupe = Groupe::Aucun;
    const char16_t* genre = nullptr;
    // Refused with this message while a child screen is open.
    const char16_t* sansEnfant = nullptr;
};

using E = EntreeMenu;
// Row n must describe `EntreeMenu` n: `definition()` indexes by the enum value and never checks
// the row's `entree` field, so the rows follow the enum's order.
const std::array<Definition, nombreEntreesMenu> definitions{{
    {E::Hebergeur, "mnuHebergeur", u"&Hébergeur", u"Hebergeur.txt"},
    {E::TypesTarifs, "mnuTypesTarifs", u"&Types de tarifs", u"Tarifs.txt"},
    {E::Hebergements, "mnuHebergements", u"Hé&bergements", u"Prestations.txt", Groupe::Catalogue, u"chambres"},
    {E::Prestations, "mnuPrestations", u"&Prestations", u"Prestations.txt", Groupe::Catalogue, u"prestations"},
    {E::Repas, "mnuRepas", u"&Repas", u"Prestations.txt", Groupe::Catalogue, u"repas"},
    {E::JoursFeries, "mnuJoursFeries", u"&Vacances et jours fériés", u"Feries.txt"},
    {E::ModesPaiement, "mnuModesPaiement", u"&Modes de paiement", u"ModePaie.txt"},
    {E::CalculCommissions, "mnuCalculCommissions", u"&Calcul des commissions", u"commissions.txt"},
    {E::ParamCouleurs, "mnuParamCouleurs", u"P&aramétrage des couleurs", u"ParamCoul.txt"},
    {E::Messagerie, "mnuMessagerie", u"&Logiciel de messagerie", u"messagerie.txt"},
    {E::Traductions, "mnuTraductions", u"Tra&ductions", u"traductions.txt"},
    {E::Options, "mnuOptions", u"&Options", u"Options.txt"},
    {E::Hotes, "mnuHotes", u"&Hôtes", u"Velorin.txt", Groupe::Contacts, u"hôtes"},
    {E::Organismes, "mnuOrganismes", u"&Organismes extérieurs", u"Velorin.txt", Groupe::Contacts,
        u"organismes extérieurs"},
    {E::Fournisseurs, "mnuFournisseurs", u"&Fournisseurs", u"Velorin.txt", Groupe::Contacts, u"fournisseurs"},
    {E::Etiquettes, "mnuEtiquettes", u"&Impression d'étiquettes / enveloppes", u"Etiquettes.txt"},
    {E::EnvoiMail, "mnuEnvoiMail", u"&Envoi d'e-mail", u"email.txt"},
    {E::Planning, "mnuPlanning", u"&Planning", u"Planning.txt"},
    {E::Reservations, "mnuReservations", u"&Réservations", u"Reserv.txt"},
    {E::PlanningMenus, "mnuPlanningMenus", u"Planning des &menus", u"Planrep.txt"},
    {E::BonsCadeaux, "mnuBonsCadeaux", u"&Bons cadeaux", u"bonscadeau.txt"},
    {E::EditionPlanning, "mnuEditionPlanning", u"&Edition du planning", u"EditionPlanning.txt"},
    {E::PlanningInternet, "mnuPlanningInternet", u"Envoyer le planning sur &Internet", u"ExpInternet.txt"},
    {E::CalendriersPlateformes, "mnuCalendriersPlateformes", u"&Calendriers des plateformes",
        u"CalendriersPlateformes.txt"},
    {E::Factures, "mnuFactures", u"&Factures", u"factures.txt"},
    {E::Recettes, "mnuRecettes", u"&Recettes", u"DepRec.txt", Groupe::Ecritures, u"recettes"},
    {E::Depenses, "mnuDepenses", u"&Dépenses", u"DepRec.txt", Groupe::Ecritures, u"dépenses"},
    {E::TaxeSejour, "mnuTaxeSejour", u"&Taxe de séjour", u"taxesejour.txt"},
    {E::BilanActivite, "mnuBilanActivite", u"&Bilan d'activité", u"TauxOccup.txt"},
    {E::HotesParPays, "mnuHotesParPays", u"&Hôtes par pays et région", u"VelorinParPays.txt"},
    {E::DureeSejour, "mnuDureeSejour", u"&Durée de séjour et délai de réservation", u"DureeSej.txt"},
    {E::ListeCommissions, "mnuListeCommissions", u"&Liste des Commissions", u"EditionCom.txt"},
    {E::RepartitionOrigine, "mnuRepartitionOrigine", u"&Répartition par origine de contact"},
    {E::ComparaisonAnnees, "mnuComparaisonAnnees", u"&Comparaison des années"},
    {E::RegistreLogeur, "mnuRegistreLogeur", u"R&egistre du Logeur", u"RegistreLogeur.txt"},
    {E::Sauvegarde, "mnuSauvegarde", u"&Sauvegarde", u"ChargeSauve.txt", Groupe::Aucun, nullptr,
        u"Avant de sauvegarder les données, vous devez fermer toutes les fenêtres de l'application."},
    {E::ChargementSauvegarde, "mnuChargementSauvegarde", u"&Chargement d'une sauvegarde", u"ChargeSauve.txt",
        Groupe::Aucun, nullptr,
        u"Avant de charger une sauvegarde, vous devez fermer toutes les fenêtres de l'application."},
    // Its work closes the database every screen reads.
    {E::Reindexation, "mnuReindexation", u"&Réindexation", u"Reindexation.txt", Groupe::Aucun, nullptr,
        u"Avant de réindexer les tables, vous devez fermer toutes les fenêtres de l'application."},
    {E::MiseAJour, "mnuMiseAJour", u"&Mise à jour du programme", u"MajProg.txt", Groupe::Aucun, nullptr,
        u"Avant de faire une mise à jour du programme, vous devez fermer toutes les fenêtres de l'application."},
    {E::Archivage, "mnuArchivage", u"&Archivage des données", u"archivage.txt", Groupe::Aucun, nullptr,
        u"Avant d'accéder aux archives, vous devez fermer toutes les fenêtres de l'application."},
    // A transfer closes the database every screen reads.
    {E::ServeurDonnees, "mnuServeurDonnees", u"Ser&veur de données", nullptr, Groupe::Aucun, nullptr,
        u"Avant de régler le serveur de données, vous devez fermer toutes les fenêtres de l'application."},
    {E::GererSites, "BtnGererSites", u"&Gérer les sites", u"Sites.txt"},
}};

const Definition& definition(EntreeMenu entree)
{
    // `at()` throws `std::out_of_range` for a value outside the table instead of reading past it.
    return definitions.at(static_cast<std::size_t>(entree));
}

QString texte(const char16_t* t)
{
    // A null field becomes an empty `QString`, which callers treat as "none": no help file, no
    // genre, no refusal.
    return t ? QString::fromUtf16(t) : QString();
}

// Contacts takes the last, default wording. For example, with the hosts' list open and suppliers
// asked for, it says "…refermer la saisie des hôtes avant de passer à cette saisie."
QString messageGroupe(Groupe groupe, const QString& genreOuvert)
{
    if (groupe == Groupe::Catalogue)
        return u"Vous devez tout d'abord refermer le paramétrage des "_qs + genreOuvert
            + u" avant de passer à ce paramétrage."_qs;
    if (groupe == Groupe::Ecritures)
        return u"Vous devez tout d'abord refermer la liste des "_qs + genreOuvert + u" avant d'ouvrir cette liste."_qs;
    return u"Vous devez tout d'abord refermer la saisie des "_qs + genreOuvert + u" avant de passer à cette saisie."_qs;
}

const QString messagePlanning = u"Avant d'afficher le planning des réservations vous devez tout d'abord saisir au "
                                u"moins un type de tarif, et au moins un hébergement, dans le menu Paramétrages."_qs;
const QString messageSite = u"Avant de changer de site, vous devez fermer toutes les fenêtres de l'application."_qs;

// The toolbar's two images, drawn rather than shipped.
QIcon iconePlanning()
{
    QPixmap image(64, 64);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x2F, 0x3E, 0x8F), 3));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(6, 10, 52, 48), 6, 6);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xD9, 0x3A, 0x3A));
    QPainterPath entete;
    entete.addRoundedRect(QRectF(7.5, 11.5, 49, 13), 5, 5);
    p.drawPath(entete);
    p.setBrush(QColor(0x2F, 0x3E, 0x8F));
    for (int x : {18, 42}) p.drawRoundedRect(QRectF(x - 3, 4, 6, 14), 2, 2);
    for (int ligne = 0; ligne < 3; ++ligne)
        for (int colonne = 0; colonne < 4; ++colonne) {
            // The cells are numbered n = ligne*4 + colonne, 0 to 11. Those with n modulo 3 equal
            // to 1 (1, 4, 7 and 10) get the booked colour.
            const bool occupe = (ligne * 4 + colonne) % 3 == 1;
            p.setBrush(occupe ? QColor(0xFE, 0xBF, 0x3D) : QColor(0xB4, 0xDC, 0xFF));
            p.drawRect(QRectF(12 + colonne * 11, 29 + ligne * 9, 8, 6));
        }
    return QIcon(image);
}

QIcon iconeRecettes()
{
    QPixmap image(64, 64);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Drawn from i = 2 down to 0 so the lowest coin, i = 0 at y 30, is painted last, over the
    // others. Its rectangle (10, 30, 40, 28) is the one the euro sign is centred in.
    for (int i = 2; i >= 0; --i) {
        const QRectF piece(10 + i * 4, 30 - i * 10, 40, 28);
        p.setPen(QPen(QColor(0x8A, 0x6A, 0x10), 2));
        p.setBrush(QColor(0xF5, 0xC8, 0x42));
        p.drawEllipse(piece);
    }
    QFont police = p.font();
    police.setPixelSize(22);
    police.setBold(true);
    p.setFont(police);
    p.setPen(QColor(0x6B, 0x4E, 0x00));
    p.drawText(QRectF(10, 30, 40, 28), Qt::AlignCenter, QStringLiteral("€"));
    return QIcon(image);
}

// The program's own icon: a "V" on the colours of its title.
QIcon iconeVelorin()
{
    QPixmap image(64, 64);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fond(0, 0, 0, 64);
    fond.setColorAt(0, QColor(0x47, 0x5C, 0xEF));
    fond.setColorAt(1, QColor(0x2F, 0x3E, 0x8F));
    p.setPen(Qt::NoPen);
    p.setBrush(fond);
    p.drawRoundedRect(QRectF(2, 2, 60, 60), 12, 12);
    QFont police = p.font();
    police.setPixelSize(46);
    police.setBold(true);
    p.setFont(police);
    p.setPen(QColor(0xFC, 0xCE, 0x45));
    p.drawText(QRectF(2, 2, 60, 60), Qt::AlignCenter, QStringLiteral("V"));
    return QIcon(image);
}

// A help text is plain text, in UTF-8 or in the older Windows encoding, or formatted text.
QString lireTexteAide(const QString& chemin)
{
    QFile fichier(chemin);
    // An unreadable file gives an empty text, and `ChargerAide` then shows an empty panel.
    if (!fichier.open(QIODevice::ReadOnly)) return {};
    const QByteArray octets = fichier.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString contenu = utf8.decode(octets);
    // Bytes that are not valid UTF-8 are read as Latin-1, one character per byte. A file that
    // decodes cleanly as UTF-8 is kept as decoded.
    if (utf8.hasError()) contenu = QString::fromLatin1(octets);
    return contenu;
}

} // namespace

TfrmPrincipale::TfrmPrincipale(const ContexteEcrans& contexte, QWidget* parent)
    : QMainWindow(parent)
    , contexte_(contexte)
{
    setObjectName(cleFenetre());
    setWindowTitle(titreFenetre());
    // The shortcuts of every control pass by the main window first (eventFilter).
    QApplication::instance()->installEventFilter(this);
    // Every window of the program, the child screens' frames included, takes this icon.
    if (QApplication::windowIcon().isNull()) QApplication::setWindowIcon(iconeVelorin());
    setWindowIcon(QApplication::windowIcon());

    // Every preview's "Envoyer par mail" leaves the way the mail settings say.
    ApercuEtat::definirRemise([this](const MailEdition& mail, const QString& pdf) {
        // Turns the preview's mail into a send request with the produced PDF attached, and returns
        // what the documents module's sender returns. The hook captures `this`, so the destructor
        // removes it.
        return contexte_.velorin.documents().envoiMail().envoyer({mail.a, mail.copie, mail.objet, mail.corps, pdf});
    });

    // The ledger lists print through the print selection.
    brancherImpressionEcritures();

    // The screen area is created without a parent; adding it to the splitter below gives it one.
    zone_ = new ZoneEcrans;
    // The window keeps its own copy of the context and hands it to every screen it opens, so these
    // two pointers are set before the registry can create any screen.
    contexte_.fenetrePrincipale = this;
    contexte_.zoneEcrans = zone_;

    separateur_ = new QSplitter(Qt::Horizontal, this);
    separateur_->setObjectName(QStringLiteral("Separateur"));
    separateur_->setChildrenCollapsible(false);
    separateur_->setHandleWidth(4);
    separateur_->addWidget(zone_);
    // The help panel becomes the splitter's second widget. With stretch 1 on the area and 0 on the
    // panel, extra width goes to the screens.
    creerPanneauAide();
    separateur_->setStretchFactor(0, 1);
    separateur_->setStretchFactor(1, 0);
    setCentralWidget(separateur_);
    // Only a handle move while the panel is shown updates the remembered width, so hiding the
    // panel keeps its last width for when it comes back.
    connect(separateur_, &QSplitter::splitterMoved, this, [this] {
        if (aideAffichee()) largeurAide_ = panelAide_->width();
    });

    creerMenus();
    creerBarres();

    auto* barre = new QStatusBar(this);
    barre->setObjectName(QStringLiteral("BarreStatus"));
    panelDossier_ = new QLabel(barre);
    panelDossier_->setObjectName(QStringLiteral("PanelDossier"));
    panelDossier_->setContentsMargins(6, 2, 6, 2);
    panelArchives_ = new QLabel(barre);
    panelArchives_->setObjectName(QStringLiteral("PanelArchives"));
    panelArchives_->setContentsMargins(6, 2, 6, 2);
    QFont gras = panelArchives_->font();
    gras.setBold(true);
    panelArchives_->setFont(gras);
    panelSynchro_ = new QLabel(barre);
    panelSynchro_->setTextFormat(Qt::PlainText); // it quotes the platforms' answers
    panelSynchro_->setObjectName(QStringLiteral("PanelSynchro"));
    panelSynchro_->setContentsMargins(6, 2, 6, 2);
    barre->addWidget(panelDossier_, 1);
    barre->addPermanentWidget(panelSynchro_);
    barre->addPermanentWidget(panelArchives_);
    setStatusBar(barre);
    // The sync label stays hidden until the sync reports a non-empty text.
    panelSynchro_->hide();
    synchro_ = new SynchroAutomatique(contexte_, this);
    connect(synchro_, &SynchroAutomatique::etatChange, this, [this](const QString& texte) {
        panelSynchro_->setText(texte);
        panelSynchro_->setToolTip(infobulleTexte(texte));
        panelSynchro_->setVisible(!texte.isEmpty());
    });

    // Set before the registration so each registered entry enables its menu item as it is added.
    // The loop that follows then sets every entry from the registry's final state, which leaves
    // unregistered entries disabled. The menus must already exist here.
    registre_.surInscription = [this](EntreeMenu entree) { actualiserEntree(entree); };
    enregistrerEcransMenu(registre_);
    for (int i = 0; i < nombreEntreesMenu; ++i) actualiserEntree(static_cast<EntreeMenu>(i));

    // Normal size when the user leaves the maximised state; the window opens maximised.
    resize(1200, 800);
    setWindowState(Qt::WindowMaximized);
}

TfrmPrincipale::~TfrmPrincipale()
{
    // These three hooks capture `this`. Clearing them keeps a later registration, preview or
    // ledger print from calling into a destroyed window.
    registre_.surInscription = nullptr;
    ApercuEtat::definirRemise({});
    TFrmListeDepRec::definirImpression({});
    // The screens still open go before the context they were given.
    delete takeCentralWidget();
}

QString TfrmPrincipale::titreFenetre()
{
    return u"Gestion de chambres d'hôtes "_qs + u"Version "_qs + texteVersionProgramme();
}

QString TfrmPrincipale::libelle(EntreeMenu entree)
{
    return texte(definition(entree).libelle);
}
QString TfrmPrincipale::fichierAide(EntreeMenu entree)
{
    return texte(definition(entree).aide);
}

QAction* TfrmPrincipale::action(EntreeMenu entree) const
{
    // Null for an entry that has no menu item; `at()` throws only for a value outside the enum.
    return actions_.at(static_cast<std::size_t>(entree));
}

void TfrmPrincipale::creerMenus()
{
    QMenuBar* barre = menuBar();
    barre->setObjectName(QStringLiteral("MenuPrincipal"));
    const auto menu = [barre](const QString& titre, const char* nom) {
        QMenu* m = barre->addMenu(titre);
        m->setObjectName(QLatin1String(nom));
        return m;
    };
    const auto ajouter = [this](QMenu* m, std::initializer_list<EntreeMenu> entrees) {
        for (EntreeMenu entree : entrees) {
            const Definition& d = definition(entree);
            QAction* a = m->addAction(texte(d.libelle));
            a->setObjectName(QLatin1String(d.nom));
            // Each menu item goes through `ouvrirEntree`, which applies the refusals before
            // anything is created.
            connect(a, &QAction::triggered, this, [this, entree] { ouvrirEntree(entree); });
            // An entry not listed in any menu below keeps a null action. That is the case of
            // `GererSites`, whose button is built in `creerBarres`.
            actions_.at(static_cast<std::size_t>(entree)) = a;
        }
    };

    QMenu* parametrages = menu(u"&Paramétrages"_qs, "mnuParametrages");
    ajouter(parametrages, {E::Hebergeur, E::TypesTarifs});
    parametrages->addSeparator();
    ajouter(parametrages, {E::Hebergements, E::Prestations, E::Repas});
    parametrages->addSeparator();
    ajouter(parametrages, {E::JoursFeries, E::ModesPaiement, E::CalculCommissions});
    parametrages->addSeparator();
    ajouter(parametrages, {E::ParamCouleurs, E::Messagerie, E::Traductions, E::Options});
    parametrages->addSeparator();
    // Quitter is not a registry entry. It closes the window, so it goes through `closeEvent` like
    // the title bar's button.
    QAction* quitter = parametrages->addAction(u"&Quitter"_qs);
    quitter->setObjectName(QStringLiteral("mnuQuitter"));
    connect(quitter, &QAction::triggered, this, &QWidget::close);

    QMenu* contacts = menu(u"&Contacts"_qs, "mnuContacts");
    ajouter(contacts, {E::Hotes, E::Organismes, E::Fournisseurs});
    contacts->addSeparator();
    ajouter(contacts, {E::Etiquettes, E::EnvoiMail});

    QMenu* sejours = menu(u"&Séjours"_qs, "mnuSejours");
    ajouter(sejours, {E::Planning, E::Reservations, E::PlanningMenus, E::BonsCadeaux});
    sejours->addSeparator();
    ajouter(sejours, {E::EditionPlanning, E::PlanningInternet, E::CalendriersPlateformes});

    QMenu* flux = menu(u"&Flux financiers"_qs, "mnuFlux");
    ajouter(flux, {E::Factures, E::Recettes, E::Depenses, E::TaxeSejour});

    QMenu* editions = menu(u"&Editions"_qs, "mnuEditions");
    ajouter(editions,
        {E::BilanActivite, E::HotesParPays, E::DureeSejour, E::ListeCommissions, E::RepartitionOrigine,
            E::ComparaisonAnnees, E::RegistreLogeur});

    QMenu* utilitaires = menu(u"&Utilitaires"_qs, "mnuUtilitaires");
    ajouter(utilitaires, {E::Sauvegarde, E::ChargementSauvegarde});
    utilitaires->addSeparator();
    ajouter(utilitaires, {E::Reindexation, E::MiseAJour, E::Archivage});
    utilitaires->addSeparator();
    ajouter(utilitaires, {E::ServeurDonnees});

    QMenu* aide = menu(u"Aide"_qs, "mnuAide");
    actionAide_ = aide->addAction(u"Panneau d'aide"_qs);
    actionAide_->setObjectName(QStringLiteral("mnuPanneauAide"));
    actionAide_->setCheckable(true);
    // Checked by default. The saved state is applied at the first show, and every change of the
    // check passes through `afficherAide`.
    actionAide_->setChecked(true);
    connect(actionAide_, &QAction::toggled, this, &TfrmPrincipale::afficherAide);
    aide->addSeparator();
    QAction* apropos = aide->addAction(u"&A propos"_qs);
    apropos->setObjectName(QStringLiteral("mnuApropos"));
    connect(apropos, &QAction::triggered, this, &TfrmPrincipale::Apropos);
}

void TfrmPrincipale::creerBarres()
{
    barreOutils_ = addToolBar(u"Barre d'outils"_qs);
    barreOutils_->setObjectName(QStringLiteral("BarreOutils"));
    barreOutils_->setMovable(false);
    barreOutils_->setIconSize(QSize(32, 32));
    barreOutils_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The toolbar buttons reuse the menu actions, so they share the enabled state and open through
    // the same `ouvrirEntree`. `widgetForAction` works only after `addAction`.
    const auto bouton = [this](EntreeMenu entree, const QIcon& icone, const QString& bulle, const char* nom) {
        QAction* a = action(entree);
        a->setIcon(icone);
        a->setToolTip(bulle);
        barreOutils_->addAction(a);
        barreOutils_->widgetForAction(a)->setObjectName(QLatin1String(nom));
    };
    bouton(E::Planning, iconePlanning(), u"Planning"_qs, "BtnPlanning");
    bouton(E::Recettes, iconeRecettes(), u"Recettes"_qs, "BtnRecettes");

    barreMultisite_ = addToolBar(u"Sites"_qs);
    barreMultisite_->setObjectName(QStringLiteral("BarreMultisite"));
    barreMultisite_->setMovable(false);
    auto* contenu = new QWidget(barreMultisite_);
    auto* disposition = new QHBoxLayout(contenu);
    disposition->setContentsMargins(12, 0, 8, 0);
    disposition->setSpacing(8);
    auto* etiquette = new QLabel(u"Site sélectionné :"_qs, contenu);
    etiquette->setObjectName(QStringLiteral("lbSite"));
    cbSites_ = new QComboBox(contenu);
    cbSites_->setObjectName(QStringLiteral("cbSites"));
    cbSites_->setEditable(false);
    cbSites_->setMinimumWidth(200);
    cbSites_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    etiquette->setBuddy(cbSites_);
    auto* gerer = new QToolButton(contenu);
    gerer->setObjectName(QStringLiteral("BtnGererSites"));
    // The button takes its label from the table but calls `GererSites` directly rather than going
    // through `ouvrirEntree`.
    gerer->setText(libelle(E::GererSites));
    gerer->setToolButtonStyle(Qt::ToolButtonTextOnly);
    disposition->addWidget(etiquette);
    disposition->addWidget(cbSites_);
    disposition->addWidget(gerer);
    barreMultisite_->addWidget(contenu);
    // `activated` fires only on the user's choice, not on `setCurrentIndex`. The code's own
    // changes to the selector also block its signals.
    connect(cbSites_, &QComboBox::activated, this, &TfrmPrincipale::changerSite);
    connect(gerer, &QToolButton::clicked, this, &TfrmPrincipale::GererSites);
}

void TfrmPrincipale::creerPanneauAide()
{
    panelAide_ = new QWidget(separateur_);
    panelAide_->setObjectName(QStringLiteral("PanelAide"));
    // This minimum is also the lower bound `afficherAide` applies to the remembered width.
    panelAide_->setMinimumWidth(120);
    auto* disposition = new QVBoxLayout(panelAide_);
    disposition->setContentsMargins(0, 0, 0, 0);
    texteAide_ = new QTextEdit(panelAide_);
    texteAide_->setObjectName(QStringLiteral("TexteAide"));
    texteAide_->setReadOnly(true);
    texteAide_->setFrameShape(QFrame::NoFrame);
    texteAide_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    texteAide_->document()->setDocumentMargin(10);
    disposition->addWidget(texteAide_);
    separateur_->addWidget(panelAide_);
}

void TfrmPrincipale::actualiserEntree(EntreeMenu entree)
{
    // Entries without a menu item, such as `GererSites`, are skipped.
    if (QAction* a = action(entree)) a->setEnabled(registre_.estInscrite(entree));
}

// ---- Show, activation, close ----

void TfrmPrincipale::showEvent(QShowEvent* evenement)
{
    // Runs once, at the first show. A window that was never shown neither reads nor later saves
    // the panel layout.
    if (!prepare_) {
        prepare_ = true;
        preparerAffichage();
    }
    QMainWindow::showEvent(evenement);
}

void TfrmPrincipale::preparerAffichage()
{
    chargerSites();
    barreMultisite_->show();
    AppliquerCouleurs();
    setWindowTitle(titreFenetre());
    actualiserBarreStatus();
    restaurerPanneauAide();
    // When no layout was saved, the panel is laid out at the remembered width because the menu
    // item is still checked by default.
    if (aideAffichee()) afficherAide(true);
    ChargerAide(QStringLiteral("bienvenue.txt"));
}

void TfrmPrincipale::changeEvent(QEvent* evenement)
{
    // Each time the window becomes active, the status bar is rebuilt from the current data folder
    // and archive state.
    if (evenement->type() == QEvent::ActivationChange && isActiveWindow()) actualiserBarreStatus();
    QMainWindow::changeEvent(evenement);
}

void TfrmPrincipale::closeEvent(QCloseEvent* evenement)
{
    // The screens close first, each storing its own layout; one that stays open keeps the
    // program running.
    zone_->closeAllSubWindows();
    // Closing every sub-window gives each screen its own close handling. If any of them is still
    // listed as open, the close is ignored.
    if (aDesEcransOuverts()) {
        evenement->ignore();
        return;
    }
    // An unprepared window saves nothing, so it cannot overwrite the saved layout with its
    // defaults.
    if (prepare_) enregistrerPanneauAide();
    // A sync waiting on a slow server would keep the program running without a window.
    arreterSynchronisationCalendriers();
    QMainWindow::closeEvent(evenement);
}

void TfrmPrincipale::restaurerPanneauAide()
{
    // Reads the layout saved under the window's object name, and only its first record counts:
    // `Autre` 1 means shown and `Larg` is the width. With nothing saved, the defaults stay.
    const auto lues = contexte_.commun.disposition().LireDisposition(cleFenetre());
    if (!lues || lues->isEmpty()) return;
    const TDisposition& d = lues->first();
    if (d.Autre == 1) {
        // A saved width of zero or less leaves the remembered width as it was.
        if (d.Larg > 0) largeurAide_ = d.Larg;
        afficherAide(true);
    } else {
        afficherAide(false);
    }
}

void TfrmPrincipale::enregistrerPanneauAide()
{
    // Writes one record in the shape `restaurerPanneauAide` reads back: the panel width (0 when
    // hidden) and 1 or 0 for the menu item's check.
    contexte_.commun.disposition().EnregistrerDisposition(
        cleFenetre(), {TDisposition{0, 0, largeurAide(), 0, actionAide_->isChecked() ? 1 : 0}});
}

// ---- Help panel ----

bool TfrmPrincipale::aideAffichee() const
{
    // `isHidden` rather than `isVisible`, so the answer is right before the window itself is
    // shown.
    return !panelAide_->isHidden();
}

int TfrmPrincipale::largeurAide() const
{
    return aideAffichee() ? largeurAide_ : 0;
}

void TfrmPrincipale::afficherAide(bool affichee)
{
    // Setting the check emits `toggled`, which calls this method again with the menu item now in
    // agreement. That second call does the work, so the item and the panel cannot disagree.
    if (actionAide_->isChecked() != affichee) {
        // The menu item's own signal comes back here.
        actionAide_->setChecked(affichee);
        return;
    }
    panelAide_->setVisible(affichee);
    if (!affichee) return;
    // Before the splitter has been laid out its width is 0, and the window's width is used
    // instead.
    const int total = separateur_->width() > 0 ? separateur_->width() : width();
    // The remembered width is clamped between the panel's minimum and half the total. For example,
    // with a total of 1200 and a remembered 700, the panel gets 600 and the area gets 1200 − 600 −
    // 4 = 596.
    const int largeur = qBound(panelAide_->minimumWidth(), largeurAide_, qMax(panelAide_->minimumWidth(), total / 2));
    // `qMax(1, …)` keeps the screen area from a zero or negative size in a very narrow window.
    separateur_->setSizes({qMax(1, total - largeur - separateur_->handleWidth()), largeur});
}

void TfrmPrincipale::ChargerAide(const QString& fichier)
{
    // The panel is cleared first, so a missing file shows an empty panel rather than the previous
    // entry's help.
    texteAide_->clear();
    if (fichier.isEmpty()) return;
    const QString chemin = fichiers::trouverSansCasse(contexte_.commun.dossierProgramme(), fichier);
    if (chemin.isEmpty()) return;
    const QString contenu = lireTexteAide(chemin);
    // Contents that look like markup are shown as HTML; anything else is shown as plain text.
    if (Qt::mightBeRichText(contenu))
        texteAide_->setHtml(contenu);
    else
        texteAide_->setPlainText(contenu);
}

QString TfrmPrincipale::texteAide() const
{
    return texteAide_->toPlainText();
}

// ---- Colours and status bar ----

void TfrmPrincipale::AppliquerCouleurs()
{
    // The colours are reread from storage before use, so a change saved by a settings screen takes
    // effect here.
    contexte_.commun.LireCouleurs();
    const TCouleurs& valeurs = contexte_.commun.couleurs();
    // Colour table indexes: 0 and 1 go to the screen area, 4 to the help background, 6 to the help
    // text and 5 to the status bar.
    const auto couleur
        = [&valeurs](int numero) { return couleurs::versQColor(valeurs[static_cast<std::size_t>(numero)]); };
    zone_->setCouleurs(couleur(0), couleur(1));

    QPalette aide = texteAide_->palette();
    aide.setColor(QPalette::Base, couleur(4));
    aide.setColor(QPalette::Window, couleur(4));
    aide.setColor(QPalette::Text, couleur(6));
    texteAide_->setPalette(aide);
    panelAide_->setPalette(aide);
    panelAide_->setAutoFillBackground(true);

    QPalette barre = statusBar()->palette();
    barre.setColor(QPalette::Window, couleur(5));
    statusBar()->setPalette(barre);
    statusBar()->setAutoFillBackground(true);

    // Open screens get the same message so each applies its own colours. This window handles that
    // message, when sent to it, by calling this method.
    transmettre(WMChangementCouleur);
    update();
    zone_->viewport()->update();
}

QString TfrmPrincipale::texteArchives(bool archivesAffichees, const QDate& premierJour, const QDate& dernierJour)
{
    // With no archives shown the text is empty, which hides the panel. A missing or invalid date
    // leaves only the heading. Otherwise both days are written as dd/MM/yyyy after "du" and "au".
    if (!archivesAffichees) return {};
    if (!premierJour.isValid() || !dernierJour.isValid()) return u"DONNEES ARCHIVEES"_qs;
    return u"DONNEES ARCHIVEES du "_qs + premierJour.toString(u"dd/MM/yyyy"_qs) + u" au "_qs
        + dernierJour.toString(u"dd/MM/yyyy"_qs);
}

void TfrmPrincipale::actualiserBarreStatus()
{
    panelDossier_->setText(
        u"Répertoire de données : "_qs + QDir::toNativeSeparators(contexte_.commun.dossierDonnees()));
    const QString archives = texteArchives(
        contexte_.velorin.archivesAffichees(), contexte_.velorin.debutArchive(), contexte_.velorin.finArchive());
    panelArchives_->setText(archives);
    panelArchives_->setVisible(!archives.isEmpty());
}

// ---- Window messages ----

bool TfrmPrincipale::eventFilter(QObject* objet, QEvent* evenement)
{
    // Installed on the whole application, so this sees the shortcut events of every widget. Only
    // those inside this window, outside the menu bar itself, are compared with the menu titles'
    // mnemonic letters. A match on a visible, enabled title opens that menu and consumes the
    // event.
    if (evenement->type() == QEvent::Shortcut && objet != menuBar()) {
        auto* w = qobject_cast<QWidget*>(objet);
        const QKeySequence touches = static_cast<QShortcutEvent*>(evenement)->key();
        if (w && w->window() == this) {
            const auto actions = menuBar()->actions();
            for (QAction* titre : actions)
                if (titre->isVisible() && titre->isEnabled() && QKeySequence::mnemonic(titre->text()) == touches) {
                    // A docked screen's button with the same letter is reached by a click.
                    menuBar()->setActiveAction(titre);
                    return true;
                }
        }
    }
    return QMainWindow::eventFilter(objet, evenement);
}

bool TfrmPrincipale::event(QEvent* evenement)
{
    const QEvent::Type type = evenement->type();
    // Window messages are the program's own event types; every other event goes to `QMainWindow`.
    // A window message is reported handled even when no branch below matches it.
    if (!estMessageFenetre(type)) return QMainWindow::event(evenement);
    if (type == WMChangementCouleur) {
        AppliquerCouleurs();
    } else if (type == WMActualiserPlanning) {
        CurseurAttente attente;
        const RegistreEcrans::Inscription* planning = registre_.trouver(E::Planning);
        // Only screens of the planning's registered class get the refresh. With no planning
        // registered, nothing is sent.
        if (planning && planning->classe) transmettre(WMActualiserPlanning, planning->classe);
    } else if (type == WMCacherAide) {
        texteAide_->clear();
    } else if (type == WMMajSites) {
        chargerSites();
    } else if (type == WMchangementFreq) {
        CurseurAttente attente;
        // The frequency is reread before the message is forwarded, so every open screen sees the
        // new value.
        contexte_.commun.lireFrequence();
        transmettre(WMchangementFreq);
    } else if (type == WMChangerArchives) {
        actualiserBarreStatus();
    }
    return true;
}

void TfrmPrincipale::transmettre(QEvent::Type message, const QMetaObject* classe)
{
    // Screens are matched by class name. A null class sends the message to every open screen.
    for (T_FrmPI* ecran : ecransOuverts())
        if (!classe || qstrcmp(ecran->metaObject()->className(), classe->className()) == 0)
            envoyerMessage(ecran, message);
}

// ---- Opening screens ----

QList<T_FrmPI*> TfrmPrincipale::ecransOuverts() const
{
    QList<T_FrmPI*> ecrans;
    for (QMdiSubWindow* sous : zone_->subWindowList()) {
        auto* ecran = qobject_cast<T_FrmPI*>(sous->widget());
        // A screen just closed waits for its deletion: it is no longer open. (A minimised
        // one hides its screen, not its window.)
        if (ecran && !sous->isHidden()) ecrans.append(ecran);
    }
    return ecrans;
}

T_FrmPI* TfrmPrincipale::chercherEcran(const QMetaObject* classe, bool avecFenetresIndependantes) const
{
    // A registration without a class, such as an action, never matches an open screen.
    if (!classe) return nullptr;
    const auto memeClasse
        = [classe](const QWidget* w) { return qstrcmp(w->metaObject()->className(), classe->className()) == 0; };
    for (T_FrmPI* ecran : ecransOuverts())
        if (memeClasse(ecran)) return ecran;
    // Modal dialogs are not sub-windows of the area, so they are searched among the visible
    // top-level windows.
    if (avecFenetresIndependantes)
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* ecran = qobject_cast<T_FrmPI*>(w); ecran && ecran->isVisible() && memeClasse(ecran)) return ecran;
    return nullptr;
}

void TfrmPrincipale::amenerAuPremierPlan(T_FrmPI* ecran)
{
    // A screen in the area sits in a `QMdiSubWindow`. A screen without one is an independent
    // window, handled below.
    if (auto* sous = qobject_cast<QMdiSubWindow*>(ecran->parentWidget())) {
        // A maximised screen stays so: restoring it would restore every other screen of the
        // area with it, into a pile.
        if (sous->isMinimized()) sous->showNormal();
        zone_->setActiveSubWindow(sous);
        sous->raise();
        return;
    }
    // An independent window is brought back to normal size from either state before being raised.
    if (ecran->isMinimized() || ecran->isMaximized()) ecran->showNormal();
    ecran->raise();
    ecran->activateWindow();
}

void TfrmPrincipale::ouvrirEntree(EntreeMenu entree)
{
    // The sites screen is not registered: it is built here with the site currently selected.
    if (entree == E::GererSites) {
        GererSites();
        return;
    }
    const RegistreEcrans::Inscription* inscription = registre_.trouver(entree);
    // An unregistered entry's item is disabled, so this only guards other callers.
    if (!inscription) return;
    const Definition& d = definition(entree);
    // A folder-wide entry is refused while any screen is open, before even looking for an open
    // instance of its own class.
    if (d.sansEnfant && aDesEcransOuverts()) {
        contexte_.services.dialogues.avertissement(texte(d.sansEnfant));
        return;
    }
    ouvrirEcran(entree, *inscription);
}

void TfrmPrincipale::ouvrirEcran(EntreeMenu entree, const RegistreEcrans::Inscription& inscription)
{
    const Definition& d = definition(entree);
    const QString aide = texte(d.aide);

    // If a screen of this class is already open, no new one is made. For a modal entry the search
    // also covers top-level windows.
    if (T_FrmPI* ouvert = chercherEcran(inscription.classe, inscription.mode == RegistreEcrans::Mode::Modal)) {
        bool ok = false;
        // The entry that opened the screen is read back from its property. A missing or
        // out-of-range value skips the group check, and the screen just comes forward.
        const int entreeOuverte = ouvert->property(proprieteEntreeMenu).toInt(&ok);
        if (ok && d.groupe != Groupe::Aucun && entreeOuverte != static_cast<int>(entree) && entreeOuverte >= 0
            && entreeOuverte < nombreEntreesMenu) {
            const Definition& autre = definition(static_cast<EntreeMenu>(entreeOuverte));
            // For example, with the hosts' list open and suppliers asked for, both entries are
            // Contacts: the message names the hosts and the open list comes forward. Asking for
            // the hosts again only brings the list forward and loads its help.
            if (autre.groupe == d.groupe) {
                contexte_.services.dialogues.avertissement(messageGroupe(d.groupe, texte(autre.genre)));
                amenerAuPremierPlan(ouvert);
                return;
            }
        }
        amenerAuPremierPlan(ouvert);
        ChargerAide(aide);
        return;
    }

    // When `planningPossible` on the common module refuses, the planning does not open and the
    // message says what to enter first.
    if (entree == E::Planning && !planningPossible(contexte_.commun)) {
        contexte_.services.dialogues.avertissement(messagePlanning);
        return;
    }

    // The work on the whole data folder runs with its database closed; it is reopened
    // afterwards unless that work opened another folder.
    const bool fermer = d.sansEnfant != nullptr;
    // Closing happens before the screen is created, so its constructor already runs with the
    // database closed.
    if (fermer) contexte_.velorin.FermerTout();
    const auto rouvrir = [this, fermer] {
        // Reopens the data folder only if its database is still closed. If the work left a
        // database open, it is kept.
        if (fermer && !contexte_.commun.base().estOuverte()) contexte_.velorin.AffecterDossier();
    };

    switch (inscription.mode) {
    case RegistreEcrans::Mode::Action:
        ChargerAide(aide);
        // An action runs to its end here, and `rouvrir` follows after the switch.
        inscription.executer(contexte_);
        break;
    case RegistreEcrans::Mode::Enfant:
        if (T_FrmPI* ecran = inscription.creer(contexte_)) {
            // Set before showing, so a later request for a sibling of its group can tell which
            // kind is open.
            ecran->setProperty(proprieteEntreeMenu, static_cast<int>(entree));
            // A child screen working on the whole data folder keeps it closed until it is
            // itself closed, not merely shown.
            if (fermer) {
                // Reopening waits for the screen's deletion. The return skips the `rouvrir` at the
                // end, which would reopen the database while the screen still works on the folder.
                connect(ecran, &QObject::destroyed, this, rouvrir);
                ecran->afficherEnfant();
                ChargerAide(aide);
                return;
            }
            ecran->afficherEnfant();
            ChargerAide(aide);
        }
        break;
    case RegistreEcrans::Mode::Modal:
        // A `QPointer`, so a dialog that deletes itself during `exec()` leaves a null pointer, and
        // the delete below does nothing.
        if (QPointer<T_FrmPI> ecran = inscription.creer(contexte_)) {
            // Re-parenting with the dialog's own flags keeps it a separate dialog window while
            // making this window its parent and owner.
            ecran->setParent(this, ecran->windowFlags());
            ecran->setProperty(proprieteEntreeMenu, static_cast<int>(entree));
            ChargerAide(aide);
            ecran->exec();
            delete ecran.data();
        }
        break;
    }
    // Does nothing unless the entry carries a refusal message.
    rouvrir();
}

void TfrmPrincipale::GererSites()
{
    RegistreEcrans::Inscription sites;
    sites.classe = &TFrmGestSites::staticMetaObject;
    const QString courant = siteCourant();
    // The site's name is captured when the button is clicked and passed to the new screen.
    sites.creer = [courant](ContexteEcrans& c) -> T_FrmPI* { return new TFrmGestSites(c, courant); };
    ouvrirEcran(E::GererSites, sites);
}

void TfrmPrincipale::Apropos()
{
    TFrmApropos apropos(contexte_, this);
    apropos.exec();
}

// ---- Sites ----

void TfrmPrincipale::chargerSites()
{
    Sites sites(contexte_.commun);
    // Signals are blocked so clearing and refilling the selector does not call `changerSite`. Each
    // item stores the site's folder as its data.
    const QSignalBlocker bloque(cbSites_);
    cbSites_->clear();
    for (const Site& site : sites.ListeSites()) cbSites_->addItem(site.nom, site.dossier);
    selectionnerSiteCourant();
}

void TfrmPrincipale::selectionnerSiteCourant()
{
    // The selector names the site whose folder is the current data folder, the first one
    // when none is.
    const QDir programme(contexte_.commun.dossierProgramme());
    const QString courant = QDir::cleanPath(contexte_.commun.dossierDonnees());
    // The default is the first site, or −1 when the list is empty.
    int index = cbSites_->count() > 0 ? 0 : -1;
    for (int i = 0; i < cbSites_->count(); ++i) {
        const QString dossier = cbSites_->itemData(i).toString().trimmed();
        if (dossier.isEmpty()) continue;
        // A stored folder is resolved against the program folder, so a relative one counts, and
        // compared case-insensitively. For example, "Sites/B" with program folder "/prog" gives
        // "/prog/Sites/B".
        if (QDir::cleanPath(programme.absoluteFilePath(dossier)).compare(courant, Qt::CaseInsensitive) == 0) {
            index = i;
            break;
        }
    }
    const QSignalBlocker bloque(cbSites_);
    cbSites_->setCurrentIndex(index);
    // Remembers the selection matching the open folder; `changerSite` compares against it and puts
    // it back on refusal.
    indexSite_ = index;
}

QString TfrmPrincipale::siteCourant() const
{
    return cbSites_->currentText();
}

void TfrmPrincipale::changerSite(int index)
{
    // Choosing the current site again, or no item, does nothing.
    if (index == indexSite_ || index < 0) return;
    // The folder cannot change under open screens. The selector goes back to the current site with
    // its signals blocked.
    if (aDesEcransOuverts()) {
        contexte_.services.dialogues.avertissement(messageSite);
        const QSignalBlocker bloque(cbSites_);
        cbSites_->setCurrentIndex(indexSite_);
        return;
    }
    bool change = false;
    {
        CurseurAttente attente;
        Sites sites(contexte_.commun);
        // `ChangerSite` receives the shown name, not the folder stored in the item's data.
        change = sites.ChangerSite(cbSites_->itemText(index));
    }
    if (!change) {
        // On failure the selector points again at the site matching whatever folder is open now.
        selectionnerSiteCourant();
        return;
    }
    indexSite_ = index;
    // The options in memory belong to the folder that was left.
    contexte_.velorin.options().ChargerOptions();
    // Colours and status bar are reread for the new folder.
    AppliquerCouleurs();
    actualiserBarreStatus();
}

} // namespace velorin
