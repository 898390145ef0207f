/*
 * Builds the planning as a web page or as iCal calendars, uploads it over FTP and remembers the
 * screen's choices between sessions. The constructor lays every option out in one scrolling page.
 * preparerAffichage restores the saved choices: disposition rows 1 and 2, colour slots 15 to 20,
 * the calendar horizon option, the accompanying text and the site or program remembered for each
 * style. enregistrerFermeture writes them back in the same layout. options() turns the widgets
 * into the planning and export structures that Creer uses to build locally; Envoyer uploads the
 * chosen style and then runs the after-sending action.
 */
#include "planning/screens/TFrmExportPlanning.h"

#include "base/Dialogues.h"
#include "base/Horloge.h"
#include "base/Plateforme.h"
#include "planning/PagesWeb.h"
#include "planning/PublicationWeb.h"
#include "settings/screens/TFrmParamConnect.h"
#include "store/AccesDonnees.h"
#include "store/DMCommun.h"
#include "store/Options.h"
#include "ui/ChampDate.h"
#include "ui/ProgressionEcran.h"
#include "ui/ServicesMetier.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>

namespace velorin {

namespace {

// One colour swatch: its object name, its caption and a colour slot. The rest of the file maps
// swatch index k to slot 15 + k, so the table must list consecutive slots starting at 15.
struct Panneau {
    const char* nom;
    const char16_t* libelle;
    int slot;
};
// The order of entries sets the grid position: entry i goes to row i / 2, column i % 2, so the six
// swatches fill rows 0 to 2 and leave row 3 for the line thickness.
const Panneau panneaux[] = {
    {"CoulFond", u"Couleur de fond ", 15},
    {"CoulTexte", u"Couleur du texte", 16},
    {"CoulLibre", u"Couleur chambre libre", 17},
    {"CoulOccup", u"Couleur chambre occupée", 18},
    {"CoulCadre", u"Couleur des traits de grille", 19},
    {"CoulTitre", u"Couleur de fond des titres de mois", 20},
};

// Converts a check state to the 0 or 1 stored in a TDisposition field; preparerAffichage reads it
// back by comparing with 1.
int entier(bool valeur)
{
    return valeur ? 1 : 0;
}

} // namespace

TFrmExportPlanning::TFrmExportPlanning(ContexteEcrans& contexte, QWidget* parent)
    : T_FrmPI(contexte, parent)
{
    setWindowTitle(u"Envoi du planning sur Internet"_qs);
    // The options scroll when the window is lower than they are (a laptop's screen): squeezed,
    // the check boxes would be drawn over each other.
    auto* defilement = new QScrollArea(centre());
    defilement->setFrameShape(QFrame::NoFrame);
    defilement->setWidgetResizable(true);
    auto* page = new QWidget(defilement);
    auto* colonne = new QVBoxLayout(page);
    // The window's own layout holds only the scroll area. Every other widget goes into colonne,
    // and adding a widget to a layout reparents it onto page, whatever parent it was created with.
    auto* cadre = new QVBoxLayout(centre());
    cadre->setContentsMargins(0, 0, 0, 0);
    cadre->addWidget(defilement);

    auto* periode = new QHBoxLayout;
    periode->addWidget(new QLabel(u"Exportation du planning pour la période du "_qs, centre()));
    edDateDeb_ = new ChampDate(centre());
    edDateDeb_->setObjectName(u"edDateDeb"_qs);
    periode->addWidget(edDateDeb_);
    periode->addWidget(new QLabel(u"au "_qs, centre()));
    edDateFin_ = new ChampDate(centre());
    edDateFin_->setObjectName(u"edDateFin"_qs);
    periode->addWidget(edDateFin_);
    periode->addStretch();
    colonne->addLayout(periode);
    // Default period: from today to 31 December of the same year, until preparerAffichage or the
    // user changes it.
    const QDate aujourdhui = contexte.services.horloge.aujourdhui();
    edDateDeb_->setValeur(aujourdhui);
    edDateFin_->setValeur(QDate(aujourdhui.year(), 12, 31));

    auto* style = new QHBoxLayout;
    style->addWidget(new QLabel(u"Style du planning"_qs, centre()));
    cbStylePlan_ = new QComboBox(centre());
    cbStylePlan_->setObjectName(u"cbStylePlan"_qs);
    // The item index is the style number used throughout: it is saved in row 2, sent as e.Style
    // and used as the key for the remembered site and program. Reordering the items changes the
    // meaning of saved settings.
    cbStylePlan_->addItems({u"En colonnes"_qs, u"Calendrier mois par mois"_qs, u"Calendrier mois par mois global"_qs,
        u"Par mois en lignes"_qs, u"Avec boîte de sélection des mois"_qs,
        u"Planning détaillé avec boîte de sélection des mois"_qs, u"Calendriers iCal 1 par chambre"_qs});
    style->addWidget(cbStylePlan_, 1);
    colonne->addLayout(style);

    auto* contenu = new QGroupBox(u"Options de contenu :"_qs, centre());
    auto* c = new QVBoxLayout(contenu);
    const auto caseACocher = [&](const QString& texte, const char* nom) {
        auto* cb = new QCheckBox(texte, contenu);
        cb->setObjectName(QLatin1String(nom));
        c->addWidget(cb);
        return cb;
    };
    cbNoms_ = caseACocher(u"Avec noms"_qs, "cbNoms");
    cbNoms_->setToolTip(u"Si cochée, affichera les noms dans le planning en colonnes, ou dans une bulle pour les "
                        u"calendriers. Sans effet sur le planning global"_qs);
    cbCoordonnees_ = caseACocher(u"Avec nom, téléphone, e-mail et prix dans les détails des réservations (planning "
                                 u"détaillé)"_qs,
        "cbCoordonnees");
    cbCoordonnees_->setToolTip(u"Sans cette case, les détails d'une réservation ne montrent que ses dates et le nombre "
                               u"de personnes"_qs);
    cbCapacite_ = caseACocher(u"Avec indication de la capacité maximum de chaque chambre"_qs, "cbCapacite");
    cbAvecTitres_ = caseACocher(u"Avec titres par mois"_qs, "cbAvecTitres");
    cbAvecLeg_ = caseACocher(u"Avec légende"_qs, "cbAvecLeg");
    cbAvecTexte_ = caseACocher(u"Avec le texte d'accompagnement suivant :"_qs, "cbAvecTexte");
    TexteAcc_ = new QPlainTextEdit(contenu);
    TexteAcc_->setObjectName(u"TexteAcc"_qs);
    TexteAcc_->setTabChangesFocus(true);
    c->addWidget(TexteAcc_);
    auto* position = new QHBoxLayout;
    rbHaut_ = new QRadioButton(u"en haut du planning"_qs, contenu);
    rbHaut_->setObjectName(u"rbHaut"_qs);
    rbHaut_->setChecked(true);
    rbBas_ = new QRadioButton(u"sous le planning"_qs, contenu);
    rbBas_->setObjectName(u"rbBas"_qs);
    position->addWidget(rbHaut_);
    position->addWidget(rbBas_);
    position->addStretch();
    c->addLayout(position);
    auto* horizon = new QHBoxLayout;
    horizon->addWidget(new QLabel(u"Les calendriers iCal couvrent le mois en cours et les"_qs, contenu));
    speHorizon_ = new QSpinBox(contenu);
    speHorizon_->setObjectName(u"speHorizon"_qs);
    speHorizon_->setRange(horizonCalendriersMin, horizonCalendriersMax);
    // Starts at the minimum; preparerAffichage replaces it with the stored HorizonCalendriers
    // option.
    speHorizon_->setValue(horizonCalendriersMin);
    speHorizon_->setToolTip(u"Les plateformes qui lisent vos calendriers tiennent pour libre toute nuit au-delà : "
                            u"publiez au moins aussi loin qu'elles vendent"_qs);
    horizon->addWidget(speHorizon_);
    horizon->addWidget(new QLabel(u"mois suivants, quelle que soit la période choisie"_qs, contenu));
    horizon->addStretch();
    c->addLayout(horizon);
    colonne->addWidget(contenu);

    auto* presentation = new QGroupBox(u"Options de présentation du planning sur internet :"_qs, centre());
    auto* g = new QGridLayout(presentation);
    int i = 0;
    for (const Panneau& p : panneaux) {
        auto* panneau = new QLabel(QString::fromUtf16(p.libelle), presentation);
        panneau->setObjectName(QLatin1String(p.nom));
        panneau->setToolTip(u"Double-cliquez pour changer la couleur"_qs);
        panneau->setAutoFillBackground(true);
        panneau->setFrameShape(QFrame::Box);
        panneau->setMinimumHeight(24);
        // The window filters the swatch's events so that eventFilter can catch a double-click on
        // it.
        panneau->installEventFilter(this);
        g->addWidget(panneau, i / 2, i % 2);
        panneaux_.append(panneau);
        ++i;
    }
    auto* trait = new QHBoxLayout;
    trait->addWidget(new QLabel(u"Epaisseur du trait de grille"_qs, presentation));
    speTrait_ = new QSpinBox(presentation);
    speTrait_->setObjectName(u"speTrait"_qs);
    speTrait_->setRange(0, 10);
    speTrait_->setValue(1);
    speTrait_->setToolTip(u"Pour ne pas tracer de trait de grille, indiquez 0"_qs);
    trait->addWidget(speTrait_);
    trait->addStretch();
    // Row 3, spanning both columns, sits just below the three rows of swatches.
    g->addLayout(trait, 3, 0, 1, 2);
    colonne->addWidget(presentation);

    auto* apres = new QGroupBox(u"Après l'envoi sur internet : "_qs, centre());
    apres->setObjectName(u"RGApresEnvoi"_qs);
    auto* a = new QGridLayout(apres);
    const QString libelles[] = {u"Ne rien faire"_qs, u"Ouvrir le site :"_qs, u"Lancer le programme :"_qs};
    // The index of apres_ is the after-sending choice: 0 does nothing, 1 opens the site, 2
    // launches the program. choixApres returns it, and it is saved as Haut in row 2.
    for (int k = 0; k < 3; ++k) {
        apres_[k] = new QRadioButton(libelles[k], apres);
        a->addWidget(apres_[k], k, 0);
    }
    apres_[0]->setChecked(true);
    edNomSite_ = new QLineEdit(apres);
    edNomSite_->setObjectName(u"edNomSite"_qs);
    edNomProg_ = new QLineEdit(apres);
    edNomProg_->setObjectName(u"edNomProg"_qs);
    a->addWidget(edNomSite_, 1, 1);
    a->addWidget(edNomProg_, 2, 1);
    colonne->addWidget(apres);

    auto* actions = new QGroupBox(u"Création, tests et envoi du planning :"_qs, centre());
    auto* b = new QHBoxLayout(actions);
    const auto bouton = [&](const QString& texte, const char* nom) {
        auto* btn = new QPushButton(texte, actions);
        btn->setObjectName(QLatin1String(nom));
        b->addWidget(btn);
        return btn;
    };
    connect(bouton(u"&Créer et tester"_qs, "BtnCreer"), &QPushButton::clicked, this, &TFrmExportPlanning::Creer);
    connect(bouton(u"&Envoyer"_qs, "BtnEnvoi"), &QPushButton::clicked, this, &TFrmExportPlanning::Envoyer);
    connect(
        bouton(u"&Paramètres d'envoi"_qs, "BtnParam"), &QPushButton::clicked, this, &TFrmExportPlanning::Parametres);
    colonne->addWidget(actions);

    auto* aide
        = new QLabel(u"Après l'envoi du planning sur internet, vous pouvez l'insérer sur votre site :\n"
                     u"- soit en ajoutant la page planning.html à votre site.\n"
                     u"- soit en insérant le planning à une page existante, en copiant le code suivant dans la "
                     u"page : vous pouvez ajuster les paramètres width (largeur) et height (hauteur) à votre site ."_qs,
            centre());
    aide->setWordWrap(true);
    colonne->addWidget(aide);
    auto* memoHtml = new QLineEdit(
        u"<object type=\"text/html\" data=\"planning.html\" width=\"800\" height=\"1000\"></object>"_qs, centre());
    memoHtml->setObjectName(u"MemoHTML"_qs);
    // Read-only so the snippet can be copied into a page but not changed.
    memoHtml->setReadOnly(true);
    colonne->addWidget(memoHtml);

    lbProgression_ = new QLabel(centre());
    lbProgression_->setObjectName(u"lbProgression"_qs);
    barre_ = new QProgressBar(centre());
    barre_->setObjectName(u"barre"_qs);
    // Hidden until Envoyer shows them for the length of the upload.
    lbProgression_->hide();
    barre_->hide();
    colonne->addWidget(lbProgression_);
    colonne->addWidget(barre_);

    defilement->setWidget(page);
    connect(ajouterBouton(u"&Quitter"_qs, u"BtnQuitter"_qs), &QPushButton::clicked, this, &QWidget::close);
    resize(760, 900);
    connect(cbAvecTexte_, &QCheckBox::toggled, this, &TFrmExportPlanning::activerTexte);
    // clicked, not toggled: restoring the saved choices asks nothing.
    connect(cbNoms_, &QCheckBox::clicked, this, &TFrmExportPlanning::confirmerNoms);
    connect(cbCoordonnees_, &QCheckBox::clicked, this, &TFrmExportPlanning::confirmerCoordonnees);
    // Unchecking the names also unchecks and disables the coordinates. setChecked emits toggled
    // but not clicked, so no confirmation question is asked for that change.
    connect(cbNoms_, &QCheckBox::toggled, this, [this](bool coche) {
        cbCoordonnees_->setEnabled(coche);
        if (!coche) cbCoordonnees_->setChecked(false);
    });
    // Switching style loads the site or program remembered for the new style.
    connect(cbStylePlan_, &QComboBox::currentIndexChanged, this, &TFrmExportPlanning::changerStyle);
    // At construction both boxes are unchecked and setChecked has not fired toggled, so the
    // initial enabled states are set here by hand.
    activerTexte();
    cbCoordonnees_->setEnabled(false);
}

// Asks only when the user checks the box. A refusal unchecks it again, which through the toggled
// handler also disables and clears the coordinates box. Unchecking asks nothing.
void TFrmExportPlanning::confirmerNoms(bool coche)
{
    if (coche
        && !dialogues().question(u"Le planning publié est une page publique : tout visiteur de votre site y lira "
                                 u"les noms de vos clients.\nAfficher quand même les noms ?"_qs))
        cbNoms_->setChecked(false);
}

// Same confirmation for the full contact details; the setChecked(false) after a refusal emits only
// toggled, so the question is not asked twice.
void TFrmExportPlanning::confirmerCoordonnees(bool coche)
{
    if (coche
        && !dialogues().question(u"Le planning publié est une page publique : tout visiteur de votre site y lira "
                                 u"le nom, le téléphone, l'adresse e-mail et le prix du séjour de vos clients.\n"
                                 u"Publier quand même ces informations ?"_qs))
        cbCoordonnees_->setChecked(false);
}

void TFrmExportPlanning::preparerAffichage()
{
    T_FrmPI::preparerAffichage();
    DMCommun& dm = commun();
    // Reloads the colours so that couleurs() is current before slots 15 to 20 are copied into the
    // swatches.
    dm.LireCouleurs();
    for (int k = 0; k < panneaux_.size(); ++k) setCouleurPanneau(15 + k, couleurs::versQColor(dm.couleurs()[15 + k]));
    // Row 1 is applied only when it exists; otherwise the constructor's defaults stay. Its fields
    // hold titles (PosX), legend (PosY), accompanying text (Larg), text on top when Haut is 1, and
    // line thickness (Autre).
    if (dispositions().size() > 1) {
        const TDisposition& r = dispositions().at(1);
        cbAvecTitres_->setChecked(r.PosX == 1);
        cbAvecLeg_->setChecked(r.PosY == 1);
        cbAvecTexte_->setChecked(r.Larg == 1);
        rbHaut_->setChecked(r.Haut == 1);
        rbBas_->setChecked(r.Haut != 1);
        speTrait_->setValue(r.Autre);
    }
    int choix = 0;
    // Row 2 holds the style (PosX, 0 when out of range), names (PosY), capacity (Larg), the
    // after-sending choice (Haut, 0 when outside 0 to 2) and coordinates (Autre). Coordinates are
    // restored as checked only together with names.
    if (dispositions().size() > 2) {
        const TDisposition& r = dispositions().at(2);
        // Keeps changerStyle from running: here the after-sending choice comes from the saved row,
        // not from which of site and program happens to be non-empty.
        const QSignalBlocker bloque(cbStylePlan_);
        cbStylePlan_->setCurrentIndex(r.PosX >= 0 && r.PosX < cbStylePlan_->count() ? r.PosX : 0);
        cbNoms_->setChecked(r.PosY == 1);
        cbCoordonnees_->setChecked(r.PosY == 1 && r.Autre == 1);
        cbCapacite_->setChecked(r.Larg == 1);
        choix = r.Haut >= 0 && r.Haut <= 2 ? r.Haut : 0;
    }
    // Re-syncs the text box and position buttons with the just-restored cbAvecTexte_, since a
    // restored state equal to the current one emits no toggled.
    activerTexte();
    speHorizon_->setValue(contexte().velorin.options().lire().HorizonCalendriers);
    PublicationWeb publication(contexte().velorin.commun(), contexte().velorin.acces(), contexte().velorin.options());
    // The accompanying text is loaded only when its file exists in the data folder; otherwise the
    // box keeps its current content.
    if (QFile::exists(QDir(dm.dossierDonnees()).filePath(PublicationWeb::fichierTexte())))
        TexteAcc_->setPlainText(publication.LireTexteAccompagnement());
    const int style = cbStylePlan_->currentIndex();
    const QString site = dm.info().siteAOuvrir(style);
    const QString programme = dm.info().progAOuvrir(style);
    // Only the field matching the restored choice is filled; the other is emptied.
    setChoixApres(choix);
    edNomSite_->setText(choix == 1 ? site : QString());
    edNomProg_->setText(choix == 2 ? programme : QString());
}

void TFrmExportPlanning::enregistrerFermeture()
{
    T_FrmPI::enregistrerFermeture();
    DMCommun& dm = commun();
    // The brace order must match the fields preparerAffichage reads: PosX, PosY, Larg, Haut,
    // Autre. Here that is titles, legend, text, top, thickness for row 1, and style, names,
    // capacity, choice, coordinates for row 2.
    const TDisposition rang1{entier(cbAvecTitres_->isChecked()), entier(cbAvecLeg_->isChecked()),
        entier(cbAvecTexte_->isChecked()), entier(rbHaut_->isChecked()), speTrait_->value()};
    const TDisposition rang2{cbStylePlan_->currentIndex(), entier(cbNoms_->isChecked()),
        entier(cbCapacite_->isChecked()), choixApres(), entier(cbCoordonnees_->isChecked())};
    // Row 0 is written back as it was read; only rows 1 and 2 belong to this screen.
    dm.disposition().EnregistrerDisposition(cleFenetre(), {dispositions().first(), rang1, rang2});
    // The text is saved only while it can be edited, i.e. while "Avec le texte d'accompagnement"
    // is checked.
    if (TexteAcc_->isEnabled())
        PublicationWeb(contexte().velorin.commun(), contexte().velorin.acces(), contexte().velorin.options())
            .EnregistrerTexteAccompagnement(TexteAcc_->toPlainText());
    const int choix = choixApres();
    dm.info().setAOuvrir(cbStylePlan_->currentIndex(), choix == 1 ? edNomSite_->text() : QString(),
        choix == 2 ? edNomProg_->text() : QString());
    // Starts from the stored colours so the slots outside 15 to 20 stay untouched, and writes only
    // when a swatch changed.
    TCouleurs valeurs = dm.couleurs();
    for (int k = 0; k < panneaux_.size(); ++k)
        valeurs[static_cast<size_t>(15 + k)] = couleurs::depuisQColor(couleurPanneau(15 + k));
    if (valeurs != dm.couleurs()) dm.EnregistrerCouleurs(valeurs);
    if (speHorizon_->value() != contexte().velorin.options().lire().HorizonCalendriers)
        contexte().velorin.options().ecrireOption(u"HorizonCalendriers"_qs, speHorizon_->value());
}

void TFrmExportPlanning::activerTexte()
{
    const bool actif = cbAvecTexte_->isChecked();
    TexteAcc_->setEnabled(actif);
    rbHaut_->setEnabled(actif);
    rbBas_->setEnabled(actif);
}

int TFrmExportPlanning::choixApres() const
{
    // Returns 0 when no button is checked.
    for (int k = 0; k < 3; ++k)
        if (apres_[k]->isChecked()) return k;
    return 0;
}

void TFrmExportPlanning::setChoixApres(int choix)
{
    // Any choice outside 0 to 2 selects "Ne rien faire".
    apres_[choix >= 0 && choix <= 2 ? choix : 0]->setChecked(true);
}

// A remembered site wins over a program: with both set for the style, choice 1 is selected. The
// field of the option not chosen keeps its text.
void TFrmExportPlanning::changerStyle()
{
    const int style = cbStylePlan_->currentIndex();
    const QString site = commun().info().siteAOuvrir(style);
    const QString programme = commun().info().progAOuvrir(style);
    if (site.isEmpty() && programme.isEmpty()) {
        setChoixApres(0);
        edNomSite_->clear();
        edNomProg_->clear();
    } else if (!site.isEmpty()) {
        setChoixApres(1);
        edNomSite_->setText(site);
    } else {
        setChoixApres(2);
        edNomProg_->setText(programme);
    }
}

QColor TFrmExportPlanning::couleurPanneau(int slot) const
{
    // The colour lives only in the swatch's Window palette role. Slot 15 maps to panneaux_[0], so
    // valid slots are 15 to 20.
    return panneaux_.at(slot - 15)->palette().color(QPalette::Window);
}

void TFrmExportPlanning::setCouleurPanneau(int slot, const QColor& couleur)
{
    QLabel* panneau = panneaux_.at(slot - 15);
    QPalette palette = panneau->palette();
    palette.setColor(QPalette::Window, couleur);
    // The caption stays readable on any colour.
    palette.setColor(QPalette::WindowText, couleur.lightness() < 128 ? Qt::white : Qt::black);
    panneau->setPalette(palette);
}

// qobject_cast gives null for objects that are not labels, and indexOf then gives -1, so only
// swatch double-clicks are handled here. They are consumed even when the colour dialog is
// cancelled, which returns an invalid colour.
bool TFrmExportPlanning::eventFilter(QObject* objet, QEvent* evenement)
{
    if (evenement->type() == QEvent::MouseButtonDblClick) {
        const int k = static_cast<int>(panneaux_.indexOf(qobject_cast<QLabel*>(objet)));
        if (k >= 0) {
            const QColor choisie = dialogues().choisirCouleur(couleurPanneau(15 + k));
            if (choisie.isValid()) setCouleurPanneau(15 + k, choisie);
            return true;
        }
    }
    return T_FrmPI::eventFilter(objet, evenement);
}

void TFrmExportPlanning::options(TOptionsPlanning& o, TOptionsExportPlan& e) const
{
    const int style = cbStylePlan_->currentIndex();
    o = TOptionsPlanning();
    o.DateDeb = edDateDeb_->valeur();
    o.DateFin = edDateFin_->valeur();
    // Every style but the first is widened to whole months, e.g. 10 March to 5 June becomes 1
    // March to 30 June. An invalid date is left as it is for Creer to reject.
    if (style > 0 && o.DateDeb.isValid() && o.DateFin.isValid()) {
        o.DateDeb = QDate(o.DateDeb.year(), o.DateDeb.month(), 1);
        o.DateFin = QDate(o.DateFin.year(), o.DateFin.month(), o.DateFin.daysInMonth());
    }
    // The iCal style is never anonymous, whatever the names box says.
    o.Anonyme = style == stylesPlanning::ICal ? false : !cbNoms_->isChecked();
    o.AvecCapacite = cbCapacite_->isChecked();
    o.NbChambresParPartie = -1;
    o.Observations = false;
    e = TOptionsExportPlan();
    e.Style = style;
    e.AvecLegende = cbAvecLeg_->isChecked();
    e.AvecTexte = cbAvecTexte_->isChecked();
    e.AvecTitres = cbAvecTitres_->isChecked();
    e.TexteEnHaut = rbHaut_->isChecked();
    e.EpaisseurTrait = speTrait_->value();
    // Line breaks in the accompanying text are converted to CR LF before export.
    e.TexteAccompagnement = TexteAcc_->toPlainText().replace(u"\n"_qs, u"\r\n"_qs);
    const auto couleur = [&](int slot) { return CouleurHtml(couleurs::depuisQColor(couleurPanneau(slot))); };
    e.CouleurFond = couleur(15);
    e.CouleurTexte = couleur(16);
    e.CouleurLibre = couleur(17);
    e.CouleurOccupe = couleur(18);
    e.CouleurCadre = couleur(19);
    e.CouleurTitre = couleur(20);
    // The iCal style produces no HTML file, so no path is given.
    e.FichierHtml = style == stylesPlanning::ICal
        ? QString()
        : QDir(commun().dossierDonnees()).filePath(PagesWeb::fichierPlanning());
    e.AvecNoms = !o.Anonyme;
    // Coordinates are exported only together with names.
    e.AvecCoordonnees = e.AvecNoms && cbCoordonnees_->isChecked();
    const int choix = choixApres();
    e.ApresEnvoi = choix != 0;
    e.SiteAOuvrir = choix == 1 ? edNomSite_->text().trimmed() : QString();
    e.ProgAOuvrir = choix == 2 ? edNomProg_->text().trimmed() : QString();
}

// Rejects an invalid or reversed period before anything is written. The iCal style publishes
// directly; other styles build planning.html and open it.
void TFrmExportPlanning::Creer()
{
    TOptionsPlanning o;
    TOptionsExportPlan e;
    options(o, e);
    if (!o.DateDeb.isValid() || !o.DateFin.isValid() || o.DateFin < o.DateDeb) {
        dialogues().information(u"La période à exporter n'est pas valide."_qs);
        return;
    }
    // The wait cursor lasts until the method returns.
    CurseurAttente attente;
    if (e.Style == stylesPlanning::ICal) {
        GestionOptions& options = contexte().velorin.options();
        // Stores the on-screen horizon before publishing, so the saved option matches the spin box
        // when PublierPlanning runs.
        if (speHorizon_->value() != options.lire().HorizonCalendriers)
            options.ecrireOption(u"HorizonCalendriers"_qs, speHorizon_->value());
        // A local build runs no after-sending action.
        e.ApresEnvoi = false;
        PublicationWeb(contexte().velorin.commun(), contexte().velorin.acces(), contexte().velorin.options())
            .PublierPlanning(o, e, false, {});
        return;
    }
    if (PagesWeb(contexte().velorin.commun(), contexte().velorin.acces(), contexte().velorin.options())
            .CreerPlanningHtml(o, e)
        && QFile::exists(e.FichierHtml))
        contexte().services.plateforme.ouvrir(e.FichierHtml);
}

void TFrmExportPlanning::Envoyer()
{
    // The FTP connection settings are obtained before the upload starts.
    const ParamConnexion compte = TFrmParamConnect::Obtenir(contexte(), InfoIni::Connexion::Ftp, this);
    {
        CurseurAttente attente;
        PublicationWeb publication(
            contexte().velorin.commun(), contexte().velorin.acces(), contexte().velorin.options());
        lbProgression_->show();
        barre_->show();
        Horloge& horloge = contexte().services.horloge;
        // Progress is shown per mille: 250 of 1000 bytes sets the bar to 250. With an unknown
        // total, the range 0 to 0 shows a busy bar. Processing events lets the label and bar
        // repaint during the upload.
        publication.setProgression([this, &horloge](const QString& fichier, qint64 envoye, qint64 total) {
            lbProgression_->setText(u"Envoi de "_qs + fichier);
            barre_->setRange(0, total > 0 ? 1000 : 0);
            if (total > 0) barre_->setValue(static_cast<int>(envoye * 1000 / total));
            horloge.traiterEvenements();
            return true;
        });
        publication.EnvoyerPlanningFTP(cbStylePlan_->currentIndex(), compte);
        lbProgression_->hide();
        barre_->hide();
    }
    // Whatever the outcome of the sending.
    PublicationWeb publication(contexte().velorin.commun(), contexte().velorin.acces(), contexte().velorin.options());
    // The after-sending action runs only with a non-blank name; the text is passed untrimmed.
    if (choixApres() == 1) {
        if (edNomSite_->text().trimmed().isEmpty())
            dialogues().information(u"Vous n'avez pas indiqué le nom du site à ouvrir à la fin de l'exportation"_qs);
        else
            publication.ActionApresEnvoi(edNomSite_->text(), QString());
    } else if (choixApres() == 2) {
        if (edNomProg_->text().trimmed().isEmpty())
            dialogues().information(
                u"Vous n'avez pas indiqué le nom du programme à lancer à la fin de l'exportation"_qs);
        else
            publication.ActionApresEnvoi(QString(), edNomProg_->text());
    }
}

void TFrmExportPlanning::Parametres()
{
    // Opens the FTP connection settings for editing; the planning is not sent.
    TFrmParamConnect::Editer(contexte(), InfoIni::Connexion::Ftp, this);
}

} // namespace velorin
