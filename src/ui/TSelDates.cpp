/*
 * Holds the start date of a period and an "everything" flag, and mirrors both into the month list,
 * the year list, the date field and the selection list. User changes to any control go through
 * choisirMois, choisirAnnee or deplacer to setDate. setDate stores the date, adds its year to the
 * list if needed, and brings the controls back in line through suivreDate. It emits periodeChangee
 * only when the date really changed and a selection is active. While suivreDate writes to the
 * controls it sets miseAJour_, so the change handlers ignore the echoes of its own updates.
 */
#include "ui/TSelDates.h"

#include "base/DatesFr.h"
#include "base/Horloge.h"
#include "store/AccesDonnees.h"
#include "ui/ChampDate.h"
#include "ui/ContexteEcrans.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QToolButton>

#include <algorithm>

namespace velorin {

TSelDates::TSelDates(ContexteEcrans& contexte, QWidget* parent)
    : QWidget(parent)
    , contexte_(contexte)
{
    setObjectName(u"SelDates"_qs);
    auto* disposition = new QHBoxLayout(this);
    disposition->setContentsMargins(0, 0, 0, 0);
    disposition->setSpacing(6);

    auto* lblMois = new QLabel(u"Mois"_qs, this);
    cbMois_ = new QComboBox(this);
    cbMois_->setObjectName(u"cbMois"_qs);
    // Item i holds month i + 1. The index handler and suivreDate both rely on that offset. Each
    // name is shown with a capital first letter.
    for (int mois = 1; mois <= 12; ++mois) {
        QString nom = dates::moisLong(mois);
        nom[0] = nom.at(0).toUpper();
        cbMois_->addItem(nom);
    }
    lblMois->setBuddy(cbMois_);
    cbAnnee_ = new QComboBox(this);
    cbAnnee_->setObjectName(u"cbAnnee"_qs);
    cbAnnee_->setToolTip(u"Sélectionne le mois et l'année choisis"_qs);
    cbMois_->setToolTip(cbAnnee_->toolTip());
    btnPrecedent_ = new QToolButton(this);
    btnPrecedent_->setObjectName(u"BtnMoisPrecedent"_qs);
    btnPrecedent_->setText(u"Mois précédent"_qs);
    btnPrecedent_->setArrowType(Qt::LeftArrow);
    btnPrecedent_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    btnSuivant_ = new QToolButton(this);
    btnSuivant_->setObjectName(u"BtnMoisSuivant"_qs);
    btnSuivant_->setText(u"Mois suivant"_qs);
    btnSuivant_->setArrowType(Qt::RightArrow);
    btnSuivant_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    lblDate_ = new QLabel(u"Afficher à partir du :"_qs, this);
    edDate_ = new ChampDate(this);
    edDate_->setObjectName(u"edDateSel"_qs);
    edDate_->setToolTip(u"Sélectionne la date désirée, et les 30 jours suivants"_qs);
    edDate_->dialogues = &contexte_.services.dialogues;
    lblDate_->setBuddy(edDate_);
    cbSelection_ = new QComboBox(this);
    cbSelection_->setObjectName(u"cbSelection"_qs);
    cbSelection_->addItems({u"Effectuer une sélection de dates"_qs, u"Afficher tout"_qs});
    cbSelection_->setSizeAdjustPolicy(QComboBox::AdjustToContents);

    for (QWidget* w : std::initializer_list<QWidget*>{
             lblMois, cbMois_, cbAnnee_, btnPrecedent_, btnSuivant_, lblDate_, edDate_, cbSelection_})
        disposition->addWidget(w);
    disposition->addStretch(1);

    // Index −1 comes from an emptied list and is ignored. Indexes 0 to 11 become months 1 to 12.
    connect(cbMois_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!miseAJour_ && index >= 0) choisirMois(index + 1);
    });
    connect(cbAnnee_, &QComboBox::currentIndexChanged, this, [this](int index) {
        // The year is read back from the item text, so the list holds only plain numbers, as
        // setSource and ajouterAnnee add them.
        if (!miseAJour_ && index >= 0) choisirAnnee(cbAnnee_->itemText(index).toInt());
    });
    connect(btnPrecedent_, &QToolButton::clicked, this, &TSelDates::MoisPrecedent);
    connect(btnSuivant_, &QToolButton::clicked, this, &TSelDates::MoisSuivant);
    // An invalid value, such as the empty field that suivreDate shows under "Afficher tout",
    // changes nothing.
    connect(edDate_, &ChampDate::dateModifiee, this, [this] {
        if (!miseAJour_ && edDate_->valeur().isValid()) setDate(edDate_->valeur());
    });
    connect(cbSelection_, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Index 1 is "Afficher tout"; any other index is a selection of dates.
        if (!miseAJour_) setToutAfficher(index == 1);
    });
}

void TSelDates::setSource(const QString& table, const QString& colonne)
{
    table_ = table;
    colonne_ = colonne;
    QList<int> annees = AccesDonnees(contexte_.commun).ListeAnnees(table, colonne);
    // The current date's year stays listed even when no row of the column has it, so the list can
    // still show it.
    if (date_.isValid() && !annees.contains(date_.year())) annees.append(date_.year());
    std::sort(annees.begin(), annees.end());
    // Without the blocker, clearing and refilling would reach choisirAnnee with whatever year ends
    // up first. suivreDate then reselects the date's own year.
    const QSignalBlocker blocage(cbAnnee_);
    cbAnnee_->clear();
    for (const int annee : annees) cbAnnee_->addItem(QString::number(annee));
    suivreDate();
}

QDate TSelDates::debut() const
{
    return toutAfficher_ ? QDate() : date_;
}

QDate TSelDates::fin() const
{
    return toutAfficher_ ? QDate() : finPeriode(date_);
}

QDate TSelDates::finPeriode(const QDate& debut)
{
    if (!debut.isValid()) return {};
    // Example: 2024‑02‑01 gives 2024‑02‑29, while 2024‑02‑15 gives 2024‑03‑16.
    if (debut.day() == 1) return QDate(debut.year(), debut.month(), debut.daysInMonth());
    return debut.addDays(30);
}

void TSelDates::setDate(const QDate& date)
{
    if (!date.isValid()) return;
    // Taken before the assignment. Setting the same date again still resynchronises the controls
    // but emits nothing.
    const bool change = date != date_;
    date_ = date;
    // A year reached by moving past the listed ones, such as January after the last listed
    // December, is inserted so suivreDate can select it.
    if (!annees().contains(date.year())) ajouterAnnee(date.year());
    suivreDate();
    // Under "Afficher tout" the date is still kept and shown again later; the period itself stays
    // unbounded, so nothing is emitted.
    if (change && !toutAfficher_) emit periodeChangee();
}

QList<int> TSelDates::annees() const
{
    QList<int> liste;
    for (int i = 0; i < cbAnnee_->count(); ++i) liste.append(cbAnnee_->itemText(i).toInt());
    return liste;
}

void TSelDates::choisirMois(int mois)
{
    // With no date yet, today's year is used. For example, choosing March in 2025 gives
    // 2025‑03‑01.
    const int annee = date_.isValid() ? date_.year() : contexte_.services.horloge.aujourdhui().year();
    setDate(QDate(annee, mois, 1));
}

void TSelDates::choisirAnnee(int annee)
{
    const int mois = date_.isValid() ? date_.month() : contexte_.services.horloge.aujourdhui().month();
    setDate(QDate(annee, mois, 1));
}

void TSelDates::deplacer(int mois)
{
    const QDate depart = date_.isValid() ? date_ : contexte_.services.horloge.aujourdhui();
    // Moves from the 1st of the month, so the result is always a whole month. For example,
    // 2024‑01‑15 moved by +1 gives 2024‑02‑01.
    setDate(QDate(depart.year(), depart.month(), 1).addMonths(mois));
}

void TSelDates::MoisPrecedent()
{
    deplacer(-1);
}

void TSelDates::MoisSuivant()
{
    deplacer(1);
}

void TSelDates::setToutAfficher(bool tout)
{
    // An unchanged choice returns here without emitting.
    if (tout == toutAfficher_) return;
    toutAfficher_ = tout;
    // The date controls are disabled while everything is shown, so no date can be picked then.
    for (QWidget* w : std::initializer_list<QWidget*>{cbMois_, cbAnnee_, btnPrecedent_, btnSuivant_, edDate_})
        w->setEnabled(!tout);
    suivreDate();
    // Emitted in both directions, because debut and fin switch between null and the stored period.
    emit periodeChangee();
}

void TSelDates::ajouterAnnee(int annee)
{
    QList<int> liste = annees();
    liste.append(annee);
    std::sort(liste.begin(), liste.end());
    const QSignalBlocker blocage(cbAnnee_);
    // The sorted copy gives the insertion point. For example, 2022 and 2024 plus 2023 puts 2023 at
    // index 1. The blocker keeps the insertion from reaching choisirAnnee.
    cbAnnee_->insertItem(int(liste.indexOf(annee)), QString::number(annee));
}

// The lists and the date field show the date (the field is empty while everything is shown).
void TSelDates::suivreDate()
{
    miseAJour_ = true;
    {
        const QSignalBlocker selection(cbSelection_);
        // Blocked as well as guarded by the flag, so the selection list never calls
        // setToutAfficher from here.
        cbSelection_->setCurrentIndex(toutAfficher_ ? 1 : 0);
    }
    // setValeur can emit dateModifiee; miseAJour_ makes that handler skip it.
    edDate_->setValeur(toutAfficher_ ? QDate() : date_);
    if (date_.isValid()) {
        cbMois_->setCurrentIndex(date_.month() - 1);
        // findText gives −1 for a missing year, which leaves no year selected. setDate adds the
        // year before calling here.
        cbAnnee_->setCurrentIndex(cbAnnee_->findText(QString::number(date_.year())));
    }
    miseAJour_ = false;
}

} // namespace velorin
