#include "statistics/screens/TFrmEditPlanning.h"

#include "base/DatesFr.h"
#include "base/Dialogues.h"
#include "base/Erreur.h"
#include "base/Horloge.h"
#include "billing/Recettes.h"
#include "billing/screens/ImpressionEcritures.h"
#include "statistics/Statistiques.h"
#include "statistics/screens/EditionStatistique.h"
#include "store/AccesDonnees.h"
#include "store/DMVelorin.h"
#include "ui/ChampDate.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QHBoxLayout>
#include <QPushButton>

#include <algorithm>

namespace velorin {

namespace {

// What a statistic's mode shows.
struct ModeStatistique {
    int mode;
    const char16_t* titre;
    const char16_t* explication;
    bool mois; // false: the year alone
};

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

} // namespace

TFrmEditPlanning::TFrmEditPlanning(ContexteEcrans& contexte, int mode, QWidget* parent)
    : T_FrmPI(contexte, parent)
    , mode_(mode)
{
    if (construireStatistique()) return;
    setWindowTitle(mode == ListeDepenses ? u"Liste des dépenses"_qs : u"Liste des recettes"_qs);
    auto* grille = new QGridLayout(centre());
    lblExplication_ = new QLabel(u"Liste pour la période du "_qs, centre());
    lblExplication_->setObjectName(QStringLiteral("lbExplication"));
    edDateDeb_ = new ChampDate(centre());
    edDateDeb_->setObjectName(QStringLiteral("edDateDeb"));
    edDateFin_ = new ChampDate(centre());
    edDateFin_->setObjectName(QStringLiteral("edDateFin"));
    const QDate aujourdhui = contexte.services.horloge.aujourdhui();
    const QDate premier(aujourdhui.year(), aujourdhui.month(), 1);
    edDateDeb_->setValeur(premier);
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
    grille->addWidget(new QLabel(u"Tri"_qs, centre()), 1, 0);
    grille->addWidget(cbTri_, 1, 1, 1, 3);

    cbApercu_ = new QCheckBox(u"Aperçu"_qs, centre());
    cbApercu_->setObjectName(QStringLiteral("cbApercu"));
    cbApercu_->setChecked(true);
    grille->addWidget(cbApercu_, 2, 0, 1, 4);
    grille->setRowStretch(3, 1);

    auto* imprimer = ajouterBouton(u"&Imprimer"_qs, QStringLiteral("BtnImprimer"));
    auto* quitter = ajouterBouton(u"&Quitter"_qs, QStringLiteral("BtnQuitter"));
    connect(imprimer, &QPushButton::clicked, this, &TFrmEditPlanning::Imprimer);
    connect(quitter, &QPushButton::clicked, this, [this] { close(); });

    impression_ = [this](int typeEcr, bool apercu, int tri, QDate debut, QDate fin) {
        return ImprimerEcritures(this->contexte(), typeEcr, apercu, tri, debut, fin, this);
    };
    resize(470, 150);
}

void TFrmEditPlanning::Imprimer()
{
    if (modeStatistique(mode_)) {
        imprimerStatistique();
        return;
    }
    if (!ChampDate::terminerSaisies(this)) return;
    QDate debut = edDateDeb_->valeur();
    QDate fin = edDateFin_->valeur();
    if (!debut.isValid() || !fin.isValid()) {
        dialogues().information(u"Vous devez saisir les dates de début et de fin de la période."_qs);
        return;
    }
    if (debut > fin) {
        std::swap(debut, fin);
        edDateDeb_->setValeur(debut);
        edDateFin_->setValeur(fin);
    }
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
    if (mode_ == BilanActivite) {
        cbAnneePrec_ = new QCheckBox(u"Avec rappel des totaux année précédente, et écarts"_qs, centre());
        cbAnneePrec_->setObjectName(QStringLiteral("cbAnneePrec"));
        cbAnneePrec_->setChecked(true);
        grille->addWidget(cbAnneePrec_, ligne++, 0, 1, 2);
        cbFermees_ = new QCheckBox(u"Diminuer le nombre de nuitées possibles, du nombre de nuitées fermées"_qs, centre());
        cbFermees_->setObjectName(QStringLiteral("cbFermees"));
        cbFermees_->setChecked(false);
        grille->addWidget(cbFermees_, ligne++, 0, 1, 2);
    }
    cbApercu_ = new QCheckBox(u"Aperçu"_qs, centre());
    cbApercu_->setObjectName(QStringLiteral("cbApercu"));
    cbApercu_->setChecked(true);
    grille->addWidget(cbApercu_, ligne, 0, 1, 2);

    auto* imprimer = ajouterBouton(u"&Imprimer"_qs, QStringLiteral("BtnImprimer"));
    auto* quitter = ajouterBouton(u"&Quitter"_qs, QStringLiteral("BtnQuitter"));
    connect(imprimer, &QPushButton::clicked, this, &TFrmEditPlanning::Imprimer);
    connect(quitter, &QPushButton::clicked, this, [this] { close(); });
    // Only as tall as the panels shown.
    setMinimumSize(400, 0);
    adjustSize();
    resize(std::max(width(), 470), sizeHint().height());
    return true;
}

QDate TFrmEditPlanning::debutStatistique() const
{
    if (!cbAnnee_ || cbAnnee_->currentIndex() < 0) return {};
    // The month box of the comparison is hidden and stays on January.
    return QDate(cbAnnee_->currentData().toInt(), cbMois_->currentIndex() + 1, 1);
}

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

void TFrmEditPlanning::imprimerStatistique()
{
    const QDate debut = debutStatistique();
    if (!debut.isValid()) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        // A failed statistic has told why; nothing is printed.
        std::optional<TStatistique> statistique = calculerStatistique(debut);
        QApplication::restoreOverrideCursor();
        if (!statistique) return;
        EditionStatistique edition(*statistique, contexte().services.horloge.maintenant());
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

} // namespace velorin
