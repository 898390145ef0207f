/*
 * The print selection screen: its mode decides whether it shows the statistics panel or the panels
 * for a period, the lodger register or the planning, and what "&Imprimer" runs. Statistic modes
 * build their whole screen in construireStatistique and return early from the constructor; the
 * other modes share the date fields, the sort box and the preview box, and each adds its own
 * panel. Imprimer picks the printout by mode. Each printout holds a wait cursor and shows a
 * two-step label and bar while it runs. The planning mode's layout choices are read back from the
 * saved dispositions when the screen is shown and saved again when it closes.
 */
#include "statistics/screens/TFrmEditPlanning.h"

#include "billing/screens/TFrmListeDepRec.h"

#include "base/DatesFr.h"
#include "base/Dialogues.h"
#include "base/Erreur.h"
#include "base/Horloge.h"
#include "base/NombresFr.h"
#include "billing/Recettes.h"
#include "billing/screens/ImpressionEcritures.h"
#include "planning/DonneesPlanning.h"
#include "planning/screens/ImpressionPlanning.h"
#include "reservations/Contacts.h"
#include "statistics/Statistiques.h"
#include "statistics/screens/EditionStatistique.h"
#include "statistics/screens/ImpressionsRegistre.h"
#include "store/AccesDonnees.h"
#include "store/DMCommun.h"
#include "store/Options.h"
#include "ui/ChampDate.h"
#include "ui/ProgressionEcran.h"
#include "ui/ServicesMetier.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlRecord>
#include <QTableWidget>
#include <QValidator>

#include <algorithm>

namespace velorin {

namespace {

// The screen's label and bar, shown for one printout: its computation, then its layout.
class ProgressionImpression : public ProgressionEcran {
public:
    // Shows the label and bar at step 0 of 2. imprimerStatistique moves it to step 1 when the
    // layout begins, and the destructor hides both widgets when the printout's scope ends, whether
    // it returned or threw.
    ProgressionImpression(QLabel* libelle, QProgressBar* barre, Horloge& horloge, const QString& premiereEtape)
        : ProgressionEcran(libelle, barre, horloge)
        , libelle_(libelle)
        , barre_(barre)
    {
        libelle_->show();
        barre_->show();
        setMaximum(2);
        setPosition(0);
        setLibelle(premiereEtape);
    }
    // The QPointer checks let a printout outlive its widgets without touching deleted ones.
    ~ProgressionImpression() override
    {
        if (libelle_) libelle_->hide();
        if (barre_) barre_->hide();
    }
    // One object per printout: a copy would hide the shared widgets a second time when it ended.
    ProgressionImpression(const ProgressionImpression&) = delete;
    ProgressionImpression& operator=(const ProgressionImpression&) = delete;

private:
    QPointer<QLabel> libelle_;
    QPointer<QProgressBar> barre_;
};

// What a statistic's mode shows.
struct ModeStatistique {
    int mode;
    const char16_t* titre;
    const char16_t* explication;
    bool mois; // false: the year alone
};

// Looks up a mode in a static table of the five statistic modes. It returns nullptr for every
// other mode, which is how the constructor and Imprimer tell statistics from the other printouts.
// The pointer refers to static storage and stays valid.
const ModeStatistique* modeStatistique(int mode)
{
    static const ModeStatistique modes[]{
        {TFrmEditPlanning::BilanActivite, u"Impression du bilan d'activité",
            u"Imprimer le bilan d'activité sur 12 mois à partir de :", true},
        {TFrmEditPlanning::RepartitionPays, u"Impression de la répartition par pays",
            u"Répartition par pays sur 12 mois à partir de :", true},
        {TFrmEditPlanning::DureesSejour, u"Impression des durées de séjour",
            u"Imprimer les durées de séjour sur 12 mois à partir de :", true},
        {TFrmEditPlanning::RepartitionOrigine, u"Impression de la répartition par origine",
            u"Répartition par origine sur 12 mois à partir de :", true},
        {TFrmEditPlanning::ComparaisonAnnees, u"Impression de la comparaison des années",
            u"Comparer les années à partir de :", false},
    };
    for (const ModeStatistique& m : modes)
        if (m.mode == mode) return &m;
    return nullptr;
}

// The default case covers ListeRecettes and any unlisted mode. Statistic modes never get here
// because construireStatistique sets their caption first.
QString titreMode(int mode)
{
    switch (mode) {
    case TFrmEditPlanning::ListeDepenses: return u"Liste des dépenses"_qs;
    case TFrmEditPlanning::Registre: return u"Impression du Registre du logeur"_qs;
    case TFrmEditPlanning::EditionPlanning: return u"Edition du planning"_qs;
    case TFrmEditPlanning::PlanningRepas: return u"Edition du planning des repas"_qs;
    default: return u"Liste des recettes"_qs;
    }
}

// The period texts end in "du " because the start date field follows them, then "au", then the end
// date field.
QString explicationMode(int mode)
{
    switch (mode) {
    case TFrmEditPlanning::Registre: return u"Registre du logeur pour le mois de :"_qs;
    case TFrmEditPlanning::EditionPlanning:
    case TFrmEditPlanning::PlanningRepas: return u"Edition du planning pour la période du "_qs;
    default: return u"Liste pour la période du "_qs;
    }
}

// The tax price field: digits, one decimal separator (a typed "." or "," becomes the
// system's), a minus sign in first place.
class ValidateurPrix : public QValidator {
public:
    using QValidator::QValidator;
    // Walks the text once and rewrites each "." or "," in place as the locale's separator. On a
    // locale using a comma, "-1.5" becomes "-1,5" and is Acceptable. "1.5.2" is Invalid at the
    // second separator, and "1-5" at the minus. The function never answers Intermediate.
    State validate(QString& texte, int&) const override
    {
        const QChar separateur = QLocale().decimalPoint().at(0);
        bool vu = false;
        for (qsizetype i = 0; i < texte.size(); ++i) {
            QChar& c = texte[i];
            if (c == QLatin1Char('.') || c == QLatin1Char(',')) {
                if (vu) return Invalid;
                c = separateur;
                vu = true;
            } else if (c == QLatin1Char('-')) {
                if (i != 0) return Invalid;
            } else if (!c.isDigit()) {
                return Invalid;
            }
        }
        return Acceptable;
    }
};

} // namespace

// Statistic modes get their own panel and leave at once. The other modes start on the current
// month: on the 15th of a 30-day month, the 1st to the 30th.
TFrmEditPlanning::TFrmEditPlanning(ContexteEcrans& contexte, int mode, QWidget* parent)
    : T_FrmPI(contexte, parent)
    , mode_(mode)
{
    // After an early return edDateDeb_, edDateFin_, cbTri_ and the rest stay null, so later code
    // checks them before use.
    if (construireStatistique()) return;
    setWindowTitle(titreMode(mode));
    auto* grille = new QGridLayout(centre());
    lblExplication_ = new QLabel(explicationMode(mode), centre());
    lblExplication_->setObjectName(QStringLiteral("lbExplication"));
    edDateDeb_ = new ChampDate(centre());
    edDateDeb_->setObjectName(QStringLiteral("edDateDeb"));
    edDateFin_ = new ChampDate(centre());
    edDateFin_->setObjectName(QStringLiteral("edDateFin"));
    const QDate aujourdhui = contexte.services.horloge.aujourdhui();
    const QDate premier(aujourdhui.year(), aujourdhui.month(), 1);
    edDateDeb_->setValeur(premier);
    // One month after the first day, minus one day, gives the month's last day whatever its
    // length.
    edDateFin_->setValeur(premier.addMonths(1).addDays(-1));
    grille->addWidget(lblExplication_, 0, 0);
    grille->addWidget(edDateDeb_, 0, 1);
    grille->addWidget(new QLabel(u"au"_qs, centre()), 0, 2);
    grille->addWidget(edDateFin_, 0, 3);

    cbTri_ = new QComboBox(centre());
    cbTri_->setObjectName(QStringLiteral("cbTri"));
    // In the order of TriEcritures.
    cbTri_->addItems({u"Par ordre de saisie"_qs, u"Par date"_qs, u"Par mode de paiement et date"_qs,
        u"Par nature et mode de paiement"_qs});
    cbTri_->setCurrentIndex(TriEcritures::Saisie);
    auto* lbTri = new QLabel(u"Tri"_qs, centre());
    grille->addWidget(lbTri, 1, 0);
    grille->addWidget(cbTri_, 1, 1, 1, 3);
    // Said by the mode: the screen itself is not shown yet, so neither are its controls.
    const bool avecTri = mode == ListeDepenses || mode == ListeRecettes;
    // Only the ledger listings use the sort box. Their Imprimer passes its index as the order.
    lbTri->setVisible(avecTri);
    cbTri_->setVisible(avecTri);

    cbApercu_ = new QCheckBox(u"Aperçu"_qs, centre());
    cbApercu_->setObjectName(QStringLiteral("cbApercu"));
    cbApercu_->setChecked(true);
    grille->addWidget(cbApercu_, 2, 0, 1, 4);
    // Row 5 stays empty in every mode (the register fills rows up to 3, the organisms panel row
    // 4), so it takes the spare height between the panels and the progression rows.
    grille->setRowStretch(5, 1);
    if (mode == Registre) construireRegistre(grille);
    if (mode == EditionPlanning) construireOrganismes(grille);
    // The meal planning covers two weeks from today; setPeriode puts the two dates in order.
    if (mode == PlanningRepas) setPeriode(aujourdhui, aujourdhui.addDays(14));
    // Progression label and bar go on rows 6 and 7, below every panel.
    construireProgression(grille, 6);

    auto* imprimer = ajouterBouton(u"&Imprimer"_qs, QStringLiteral("BtnImprimer"));
    auto* quitter = ajouterBouton(u"&Quitter"_qs, QStringLiteral("BtnQuitter"));
    connect(imprimer, &QPushButton::clicked, this, &TFrmEditPlanning::Imprimer);
    connect(quitter, &QPushButton::clicked, this, [this] { close(); });

    // The default ledger printout, which setImpressionEcritures may replace. It captures this, so
    // it must not be called after the screen is gone.
    impression_ = [this](int typeEcr, bool apercu, int tri, QDate debut, QDate fin) {
        return ImprimerEcritures(this->contexte(), typeEcr, apercu, tri, debut, fin, this);
    };
    // Only the panels of the mode: the screen shrinks to them.
    resize(470, 150);
    // adjustSize recomputes the size from the visible controls, so the hidden panels of other
    // modes take no room.
    adjustSize();
}

// Swaps the period fields for a month box and a year box in columns 1 and 3. It hides the "au"
// label by its grid position (0, 2), where the constructor put it, so the constructor must run
// first.
void TFrmEditPlanning::construireRegistre(QGridLayout* grille)
{
    edDateDeb_->hide();
    edDateFin_->hide();
    grille->itemAtPosition(0, 2)->widget()->hide();
    cbMois_ = new QComboBox(centre());
    cbMois_->setObjectName(QStringLiteral("cbMois"));
    for (int m = 1; m <= 12; ++m) {
        QString nom = dates::moisLong(m);
        nom[0] = nom[0].toUpper();
        cbMois_->addItem(nom);
    }
    cbAnnee_ = new QComboBox(centre());
    cbAnnee_->setObjectName(QStringLiteral("cbAnnee"));
    // The planning's years plus the current one, sorted. If nothing is planned yet, the list holds
    // the current year alone.
    QList<int> annees
        = DonneesPlanning(contexte().velorin.commun(), contexte().velorin.acces(), contexte().velorin.options())
              .ListeAnnees();
    const QDate aujourdhui = contexte().services.horloge.aujourdhui();
    if (!annees.contains(aujourdhui.year())) annees.append(aujourdhui.year());
    std::sort(annees.begin(), annees.end());
    // The previous month: the register is printed once the month is over.
    const QDate precedent = aujourdhui.addMonths(-1);
    // In January the previous month falls in last year, which is added at the front when missing
    // so the preselection below always finds its item.
    if (!annees.contains(precedent.year())) annees.prepend(precedent.year());
    for (int a : annees) cbAnnee_->addItem(QString::number(a));
    cbMois_->setCurrentIndex(precedent.month() - 1);
    // Selects the item whose text is that year; the year is in the list by the steps above.
    cbAnnee_->setCurrentText(QString::number(precedent.year()));
    grille->addWidget(cbMois_, 0, 1);
    grille->addWidget(cbAnnee_, 0, 3);

    edPrixTaxe_ = new QLineEdit(centre());
    edPrixTaxe_->setObjectName(QStringLiteral("edPrixTaxe"));
    edPrixTaxe_->setToolTip(u"Indiquez le prix de la taxe de séjour par jour et par personne"_qs);
    edPrixTaxe_->setValidator(new ValidateurPrix(edPrixTaxe_));
    // Starts from the tax price kept in the options' memory, formatted as the screen shows
    // numbers.
    edPrixTaxe_->setText(nombres::texte(contexte().velorin.options().memoire().PrixTaxeSej));
    grille->addWidget(new QLabel(u"Prix de la taxe de séjour : "_qs, centre()), 3, 0);
    grille->addWidget(edPrixTaxe_, 3, 1);
}

// The planning mode's extra panel: a two-week period from today, a read-only table of organisms to
// mail, and the layout choices. It also sets the default planning printout.
void TFrmEditPlanning::construireOrganismes(QGridLayout* grille)
{
    const QDate aujourdhui = contexte().services.horloge.aujourdhui();
    setPeriode(aujourdhui, aujourdhui.addDays(14));
    auto* panneau = new QWidget(centre());
    panneau->setObjectName(QStringLiteral("PanelOrganismes"));
    auto* g = new QGridLayout(panneau);
    g->setContentsMargins(0, 0, 0, 0);
    g->addWidget(new QLabel(u"Envoyer par mail aux organismes sélectionnés :"_qs, panneau), 0, 0, 1, 2);
    grilleOrganismes_ = new QTableWidget(panneau);
    grilleOrganismes_->setObjectName(QStringLiteral("Grille"));
    grilleOrganismes_->setColumnCount(3);
    grilleOrganismes_->setHorizontalHeaderLabels({u"Organisme"_qs, u"Ville"_qs, u"Mail"_qs});
    grilleOrganismes_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grilleOrganismes_->setSelectionMode(QAbstractItemView::MultiSelection);
    grilleOrganismes_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grilleOrganismes_->verticalHeader()->hide();
    grilleOrganismes_->horizontalHeader()->setStretchLastSection(true);
    const QList<QSqlRecord> organismes = contexte().velorin.contacts().Organismes();
    grilleOrganismes_->setRowCount(static_cast<int>(organismes.size()));
    // Record field c + 1 fills column c, so field 0 is never shown. optionsPlanning reads the mail
    // from column 2, that is field 3.
    for (int i = 0; i < organismes.size(); ++i)
        for (int c = 0; c < 3; ++c)
            grilleOrganismes_->setItem(i, c, new QTableWidgetItem(organismes[i].value(c + 1).toString()));
    grilleOrganismes_->setColumnWidth(0, 160);
    grilleOrganismes_->setMinimumHeight(110);
    g->addWidget(grilleOrganismes_, 1, 0, 1, 2);
    cbSelTous_ = new QCheckBox(u"Sélectionner tous"_qs, panneau);
    cbSelTous_->setObjectName(QStringLiteral("cbSelTous"));
    // Ticking selects every row and unticking clears them. Picking rows by hand does not change
    // the box.
    connect(cbSelTous_, &QCheckBox::toggled, this, [this](bool tous) {
        if (tous)
            grilleOrganismes_->selectAll();
        else
            grilleOrganismes_->clearSelection();
    });
    g->addWidget(cbSelTous_, 2, 0);
    cbOrientation_ = new QComboBox(panneau);
    cbOrientation_->setObjectName(QStringLiteral("RGOrientation"));
    cbOrientation_->addItems({u"Portrait"_qs, u"Paysage"_qs});
    // Landscape by default; optionsPlanning treats index 0 as portrait.
    cbOrientation_->setCurrentIndex(1);
    g->addWidget(new QLabel(u"Orientation"_qs, panneau), 3, 0);
    g->addWidget(cbOrientation_, 3, 1);
    cbAnonyme_ = new QCheckBox(u"Planning anonyme"_qs, panneau);
    cbAnonyme_->setObjectName(QStringLiteral("cbAnonyme"));
    cbAnonyme_->setToolTip(u"Si cochée, planning sera imprimé sans indiquer le nom des hôtes."_qs);
    g->addWidget(cbAnonyme_, 4, 0, 1, 2);
    spNbChambres_ = new QSpinBox(panneau);
    spNbChambres_->setObjectName(QStringLiteral("SpNbChambres"));
    spNbChambres_->setRange(1, 50);
    spNbChambres_->setValue(1);
    g->addWidget(new QLabel(u"Nombre d'hébergements par page : "_qs, panneau), 5, 0);
    g->addWidget(spNbChambres_, 5, 1);
    cbObservations_ = new QCheckBox(u"Imprimer les observations"_qs, panneau);
    cbObservations_->setObjectName(QStringLiteral("cbObservations"));
    g->addWidget(cbObservations_, 6, 0, 1, 2);
    grille->addWidget(panneau, 4, 0, 1, 4);
    // progressionPlanning_ is read when the lambda runs, so it sees the progression Imprimer has
    // just set, or null outside a printout.
    impressionPlanning_ = [this](const TOptionsPlanning& options) {
        return ImprimerPlanning(this->contexte(), options, this, nullptr, progressionPlanning_);
    };
}

// The label and bar span the grid's column count at call time: two columns in the statistics
// panel, four elsewhere.
void TFrmEditPlanning::construireProgression(QGridLayout* grille, int ligne)
{
    lbProgression_ = new QLabel(centre());
    lbProgression_->setObjectName(QStringLiteral("lbProgression"));
    barreProgression_ = new QProgressBar(centre());
    barreProgression_->setObjectName(QStringLiteral("barreProgression"));
    grille->addWidget(lbProgression_, ligne, 0, 1, grille->columnCount());
    grille->addWidget(barreProgression_, ligne + 1, 0, 1, grille->columnCount());
    // Their place is kept while they are hidden: shown for a printout, they neither grow the
    // window nor move its controls. The height the window has beyond its controls goes below them.
    for (QWidget* w : std::initializer_list<QWidget*>{lbProgression_, barreProgression_}) {
        QSizePolicy politique = w->sizePolicy();
        politique.setRetainSizeWhenHidden(true);
        w->setSizePolicy(politique);
        w->hide();
    }
    // The row after the bar takes the rest of the window's height.
    grille->setRowStretch(ligne + 2, 1);
}

// The dates come out in order whatever order they were typed. Outside the planning mode there is
// no organism table, so only the dates and the preview are set.
TOptionsPlanning TFrmEditPlanning::optionsPlanning() const
{
    TOptionsPlanning o;
    o.DateDeb = std::min(edDateDeb_->valeur(), edDateFin_->valeur());
    o.DateFin = std::max(edDateDeb_->valeur(), edDateFin_->valeur());
    o.Apercu = cbApercu_->isChecked();
    if (!grilleOrganismes_) return o;
    o.Portrait = cbOrientation_->currentIndex() == 0;
    o.Anonyme = cbAnonyme_->isChecked();
    o.Observations = cbObservations_->isChecked();
    o.AvecCapacite = false;
    o.NbChambresParPartie = spNbChambres_->value();
    QStringList mails;
    // Keeps the non-blank mails of the selected rows. With rows 1 and 2 selected and row 2's mail
    // blank, only row 1's mail is kept and no ";" is added.
    for (int i = 0; i < grilleOrganismes_->rowCount(); ++i) {
        const QString mail = grilleOrganismes_->item(i, 2)->text().trimmed();
        // Testing column 0 is enough: with row selection, a selected row has every cell selected.
        if (grilleOrganismes_->item(i, 0)->isSelected() && !mail.isEmpty()) mails.append(mail);
    }
    o.Mails = mails.join(QLatin1Char(';'));
    return o;
}

// In the planning mode, entry 1 of the dispositions holds the choices saved by
// enregistrerFermeture. PosX is the orientation index, checked against the box; PosY == 1 means
// anonymous; Larg == 1 means remarks; Autre is the parts per page, ignored below 1, the spin box's
// minimum.
void TFrmEditPlanning::preparerAffichage()
{
    T_FrmPI::preparerAffichage();
    if (mode_ == EditionPlanning && dispositions().size() > 1) {
        // The choices of the last printout: orientation, anonymous, remarks, parts.
        const TDisposition& d = dispositions().at(1);
        if (d.PosX >= 0 && d.PosX < cbOrientation_->count()) cbOrientation_->setCurrentIndex(d.PosX);
        cbAnonyme_->setChecked(d.PosY == 1);
        cbObservations_->setChecked(d.Larg == 1);
        if (d.Autre >= 1) spNbChambres_->setValue(d.Autre);
    }
    // The date field is null in statistic modes, hence the test.
    if (edDateDeb_) edDateDeb_->setFocus();
}

// Saves the window's own disposition unchanged plus a second one with the planning choices, in the
// field order preparerAffichage reads back. The fourth field is unused and stays 0.
void TFrmEditPlanning::enregistrerFermeture()
{
    T_FrmPI::enregistrerFermeture();
    if (mode_ != EditionPlanning) return;
    const TDisposition choix{cbOrientation_->currentIndex(), cbAnonyme_->isChecked() ? 1 : 0,
        cbObservations_->isChecked() ? 1 : 0, 0, spNbChambres_->value()};
    commun().disposition().EnregistrerDisposition(cleFenetre(), {dispositions().first(), choix});
}

// Whatever order the dates come in, the start field always gets the earlier one.
void TFrmEditPlanning::setPeriode(const QDate& debut, const QDate& fin)
{
    edDateDeb_->setValeur(std::min(debut, fin));
    edDateFin_->setValeur(std::max(debut, fin));
}

// An invalid date in modes without the month and year boxes. Month index 0 is January.
QDate TFrmEditPlanning::moisChoisi() const
{
    if (!cbMois_ || !cbAnnee_) return {};
    return QDate(cbAnnee_->currentText().toInt(), cbMois_->currentIndex() + 1, 1);
}

// Prints the register for the chosen month, whose last day is derived the same way as in the
// constructor (February of a leap year ends on the 29th). The tax price goes through as typed in
// the field.
void TFrmEditPlanning::imprimerRegistre()
{
    const QDate premier = moisChoisi();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ProgressionImpression progression(
        lbProgression_, barreProgression_, contexte().services.horloge, u"Recherche des séjours du mois..."_qs);
    try {
        ImprimerRegistreLogeur(contexte(), edPrixTaxe_->text(), cbApercu_->isChecked(),
            premier.addMonths(1).addDays(-1), premier, this, nullptr, &progression);
    } catch (const std::exception& e) {
        // The cursor is restored before the dialog so the message is not shown under a wait
        // cursor. The progression is hidden when the function returns.
        QApplication::restoreOverrideCursor();
        dialogues().erreur(u"Une erreur est survenue lors de l'édition du rapport : "_qs + texteErreur(e));
        return;
    }
    QApplication::restoreOverrideCursor();
}

// Dispatches in this order: statistic modes, register, both plannings, then the ledger listings
// for ListeDepenses, ListeRecettes and any other mode.
void TFrmEditPlanning::Imprimer()
{
    if (modeStatistique(mode_)) {
        imprimerStatistique();
        return;
    }
    if (mode_ == Registre) return imprimerRegistre();
    if (mode_ == EditionPlanning || mode_ == PlanningRepas) {
        // When terminerSaisies returns false, nothing is printed.
        if (!ChampDate::terminerSaisies(this)) return;
        if (!edDateDeb_->valeur().isValid() || !edDateFin_->valeur().isValid()) {
            dialogues().information(u"Vous devez saisir les dates de début et de fin de la période."_qs);
            return;
        }
        setPeriode(edDateDeb_->valeur(), edDateFin_->valeur());
        QApplication::setOverrideCursor(Qt::WaitCursor);
        ProgressionImpression progression(lbProgression_, barreProgression_, contexte().services.horloge,
            mode_ == PlanningRepas ? u"Préparation du planning des menus..."_qs : u"Préparation du planning..."_qs);
        // progressionPlanning_ points to this local object only during the call and is cleared
        // after, so the planning lambda never keeps a pointer to it.
        progressionPlanning_ = &progression;
        if (mode_ == PlanningRepas)
            ImprimerPlanningRepas(contexte(), cbApercu_->isChecked(), edDateDeb_->valeur(), edDateFin_->valeur(), this);
        else
            impressionPlanning_(optionsPlanning());
        progressionPlanning_ = nullptr;
        QApplication::restoreOverrideCursor();
        return;
    }
    if (!ChampDate::terminerSaisies(this)) return;
    QDate debut = edDateDeb_->valeur();
    QDate fin = edDateFin_->valeur();
    if (!debut.isValid() || !fin.isValid()) {
        dialogues().information(u"Vous devez saisir les dates de début et de fin de la période."_qs);
        return;
    }
    // Swaps the dates and writes them back, so the fields show the period that was actually
    // printed.
    if (debut > fin) {
        std::swap(debut, fin);
        edDateDeb_->setValeur(debut);
        edDateFin_->setValeur(fin);
    }
    // Any mode but ListeDepenses prints receipts.
    const int typeEcr = mode_ == ListeDepenses ? TypeEcriture::Depense : TypeEcriture::Recette;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        impression_(typeEcr, cbApercu_->isChecked(), cbTri_->currentIndex(), debut, fin);
    } catch (const std::exception& e) {
        QApplication::restoreOverrideCursor();
        dialogues().erreur(u"Une erreur est survenue lors de l'édition du rapport : "_qs + texteErreur(e));
        return;
    }
    QApplication::restoreOverrideCursor();
}

// Returns false for non-statistic modes so the constructor builds its own panels. Otherwise builds
// a two-column panel with month and year boxes, the activity report's options, the preview box and
// the progression. It also wires the buttons, which the constructor would do but never reaches.
bool TFrmEditPlanning::construireStatistique()
{
    const ModeStatistique* m = modeStatistique(mode_);
    if (!m) return false;
    setWindowTitle(QString::fromUtf16(m->titre));
    auto* grille = new QGridLayout(centre());
    lblExplication_ = new QLabel(QString::fromUtf16(m->explication), centre());
    lblExplication_->setObjectName(QStringLiteral("lbExplication"));
    grille->addWidget(lblExplication_, 0, 0, 1, 2);

    cbMois_ = new QComboBox(centre());
    cbMois_->setObjectName(QStringLiteral("cbMois"));
    for (int mois = 1; mois <= 12; ++mois) {
        QString nom = dates::moisLong(mois);
        if (!nom.isEmpty()) nom[0] = nom[0].toUpper();
        cbMois_->addItem(nom);
    }
    cbMois_->setCurrentIndex(0);
    cbMois_->setVisible(m->mois);
    cbAnnee_ = new QComboBox(centre());
    cbAnnee_->setObjectName(QStringLiteral("cbAnnee"));
    const int annee = contexte().services.horloge.aujourdhui().year();
    // Years with days in the planning, plus the current year, sorted. Each item carries its year
    // as data, which debutStatistique reads back.
    QList<int> annees = contexte().velorin.acces().ListeAnnees(QStringLiteral("Planning"), QStringLiteral("Jour"));
    if (!annees.contains(annee)) annees.append(annee);
    std::sort(annees.begin(), annees.end());
    for (int a : annees) cbAnnee_->addItem(QString::number(a), a);
    // The comparison starts at the oldest year; the others at the current one.
    cbAnnee_->setCurrentIndex(mode_ == ComparaisonAnnees ? 0 : static_cast<int>(annees.indexOf(annee)));
    auto* date = new QHBoxLayout;
    date->addWidget(cbMois_);
    date->addWidget(cbAnnee_);
    date->addStretch(1);
    grille->addLayout(date, 1, 0, 1, 2);

    int ligne = 2;
    // These two boxes exist only in this mode, where calculerStatistique reads them.
    if (mode_ == BilanActivite) {
        cbAnneePrec_ = new QCheckBox(u"Avec rappel des totaux année précédente, et écarts"_qs, centre());
        cbAnneePrec_->setObjectName(QStringLiteral("cbAnneePrec"));
        cbAnneePrec_->setChecked(true);
        grille->addWidget(cbAnneePrec_, ligne++, 0, 1, 2);
        cbFermees_
            = new QCheckBox(u"Diminuer le nombre de nuitées possibles, du nombre de nuitées fermées"_qs, centre());
        cbFermees_->setObjectName(QStringLiteral("cbFermees"));
        cbFermees_->setChecked(false);
        grille->addWidget(cbFermees_, ligne++, 0, 1, 2);
    }
    cbApercu_ = new QCheckBox(u"Aperçu"_qs, centre());
    cbApercu_->setObjectName(QStringLiteral("cbApercu"));
    cbApercu_->setChecked(true);
    grille->addWidget(cbApercu_, ligne, 0, 1, 2);
    construireProgression(grille, ligne + 1);

    auto* imprimer = ajouterBouton(u"&Imprimer"_qs, QStringLiteral("BtnImprimer"));
    auto* quitter = ajouterBouton(u"&Quitter"_qs, QStringLiteral("BtnQuitter"));
    connect(imprimer, &QPushButton::clicked, this, &TFrmEditPlanning::Imprimer);
    connect(quitter, &QPushButton::clicked, this, [this] { close(); });
    // Only as tall as the panels shown.
    setMinimumSize(400, 0);
    adjustSize();
    // The window is at least 470 wide, or its natural width if wider, and exactly as tall as its
    // size hint.
    resize(std::max(width(), 470), sizeHint().height());
    return true;
}

// Returns an invalid date when there is no year box or it has no selection. Month index 2 with
// year Y gives the 1st of March of Y.
QDate TFrmEditPlanning::debutStatistique() const
{
    if (!cbAnnee_ || cbAnnee_->currentIndex() < 0) return {};
    // The month box of the comparison is hidden and stays on January.
    return QDate(cbAnnee_->currentData().toInt(), cbMois_->currentIndex() + 1, 1);
}

// Returns nullopt for modes outside the statistics. BilanActivite reads its two option boxes,
// which exist only in that mode.
std::optional<TStatistique> TFrmEditPlanning::calculerStatistique(const QDate& debut)
{
    Statistiques& statistiques = contexte().velorin.statistiques();
    switch (mode_) {
    case BilanActivite:
        return statistiques.CalculerBilanActivite(cbAnneePrec_->isChecked(), cbFermees_->isChecked(), debut);
    case RepartitionPays: return statistiques.CalculerRepartitionPays(debut);
    case DureesSejour: return statistiques.CalculerDureesSejour(debut);
    case RepartitionOrigine: return statistiques.CalculerRepartitionOrigine(debut);
    case ComparaisonAnnees: return statistiques.CalculerComparaisonAnnees(debut);
    default: return std::nullopt;
    }
}

// Computes the statistic (step 0), then lays it out (step 1) into a preview or the printer. An
// invalid start date prints nothing and says nothing.
void TFrmEditPlanning::imprimerStatistique()
{
    const QDate debut = debutStatistique();
    if (!debut.isValid()) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ProgressionImpression progression(
        lbProgression_, barreProgression_, contexte().services.horloge, u"Calcul : "_qs + windowTitle() + u"..."_qs);
    try {
        // A failed statistic has told why; nothing is printed.
        std::optional<TStatistique> statistique = calculerStatistique(debut);
        // Restored before the layout so the preview runs with the normal cursor; the catch
        // restores it for a failure during the computation.
        QApplication::restoreOverrideCursor();
        if (!statistique) return;
        progression.setPosition(1);
        progression.setLibelle(u"Mise en page..."_qs);
        EditionStatistique edition(*statistique, contexte().services.horloge.maintenant());
        // A null printer leaves the system's default one in use.
        edition.definirImprimante(imprimante_);
        if (cbApercu_->isChecked())
            edition.apercu(this);
        else
            edition.imprimer(this);
    } catch (const std::exception& e) {
        QApplication::restoreOverrideCursor();
        dialogues().erreur(u"Une erreur est survenue lors de l'édition du rapport : "_qs + texteErreur(e));
    }
}

// Registers a callback with the ledger lists. Each call builds this screen on the stack in
// ListeDepenses or ListeRecettes mode and runs it modally; the screen is destroyed when it closes.
// Any entry type other than Depense opens the receipts.
void brancherImpressionEcritures()
{
    TFrmListeDepRec::definirImpression([](ContexteEcrans& contexte, int typeEcr, QWidget* parent) {
        TFrmEditPlanning selection(contexte,
            typeEcr == TypeEcriture::Depense ? TFrmEditPlanning::ListeDepenses : TFrmEditPlanning::ListeRecettes,
            parent);
        selection.exec();
    });
}

} // namespace velorin
