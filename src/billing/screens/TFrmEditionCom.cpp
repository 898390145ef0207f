/*
 * Builds the commission-list print dialog. It has two date fields set to the current month, a
 * radio group whose choices come from Commissions::choixDates, and a checkable list of commission
 * types, each holding its identifier under Qt::UserRole. "Aperçu" and "&Imprimer" both call
 * Imprimer. Imprimer closes pending date entries, requires at least one ticked type and both
 * dates, asks the commissions service for a grouped list, then hands it to sortie_. sortie_ starts
 * as sortieEdition, and setSortie replaces it.
 */
#include "billing/screens/TFrmEditionCom.h"

#include "base/Dialogues.h"
#include "base/Horloge.h"
#include "billing/Commissions.h"
#include "ui/ChampDate.h"
#include "ui/Edition.h"
#include "ui/ServicesMetier.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace velorin {

namespace {

// The default Sortie wraps the grouped list in an EditionGroupee. It opens it in preview when
// apercu is true and sends it to the printer otherwise.
void sortieEdition(const ListeGroupee& liste, bool apercu, QWidget* parent)
{
    EditionGroupee edition(liste);
    if (apercu)
        edition.apercu(parent);
    else
        edition.imprimer(parent);
}

} // namespace

TFrmEditionCom::TFrmEditionCom(ContexteEcrans& contexte, QWidget* parent)
    : T_FrmPI(contexte, parent)
    , sortie_(sortieEdition)
{
    setWindowTitle(u"Edition de la liste des commissions"_qs);
    auto* principale = new QVBoxLayout(centre());
    principale->setContentsMargins(12, 12, 12, 8);
    principale->addWidget(new QLabel(u"Impression de la liste des commissions pour les réservations :"_qs, centre()));

    const QDate aujourdhui = contexte.services.horloge.aujourdhui();
    auto* periode = new QGridLayout;
    edDateDeb_ = new ChampDate(centre());
    edDateDeb_->setObjectName(QStringLiteral("edDateDeb"));
    edDateDeb_->setToolTip(u"Saisissez la date de début de sélection"_qs);
    // The period covers the whole current month: day 1 to daysInMonth(), so in a 30-day month it
    // runs from the 1st to the 30th.
    edDateDeb_->setValeur(QDate(aujourdhui.year(), aujourdhui.month(), 1));
    edDateFin_ = new ChampDate(centre());
    edDateFin_->setObjectName(QStringLiteral("edDateFin"));
    edDateFin_->setToolTip(u"Saisissez la date de fin de la sélection"_qs);
    edDateFin_->setValeur(QDate(aujourdhui.year(), aujourdhui.month(), aujourdhui.daysInMonth()));
    periode->addWidget(new QLabel(u"Du :"_qs, centre()), 0, 0);
    periode->addWidget(edDateDeb_, 0, 1);
    periode->addWidget(new QLabel(u"Au : "_qs, centre()), 0, 2);
    periode->addWidget(edDateFin_, 0, 3);
    periode->setColumnStretch(4, 1);
    principale->addLayout(periode);

    auto* choixDate = new QGroupBox(u"Choix de la date pour la sélection :"_qs, centre());
    choixDate->setObjectName(QStringLiteral("rgTypeDate"));
    auto* boutonsDate = new QVBoxLayout(choixDate);
    rgTypeDate_ = new QButtonGroup(this);
    const QStringList choix = Commissions::choixDates();
    for (int i = 0; i < choix.size(); ++i) {
        auto* bouton = new QRadioButton(choix.at(i), choixDate);
        bouton->setObjectName(QStringLiteral("rbTypeDate%1").arg(i));
        // Each button's id is its index in choixDates, so checkedId() passes that index to
        // ListeCommissions.
        rgTypeDate_->addButton(bouton, i);
        boutonsDate->addWidget(bouton);
    }
    // Checking the first choice means checkedId() returns a button's index from the start rather
    // than -1.
    rgTypeDate_->button(0)->setChecked(true);
    principale->addWidget(choixDate);

    principale->addWidget(new QLabel(u"Cochez les commissions à inclure dans l'édition :"_qs, centre()));
    grille_ = new QListWidget(centre());
    grille_->setObjectName(QStringLiteral("Grille"));
    for (const TTypeCom& type : contexte.velorin.commissions().ListerTypesCom()) {
        auto* element = new QListWidgetItem(type.Nom, grille_);
        // typesCoches reads the type identifier back from here.
        element->setData(Qt::UserRole, type.Identifiant);
        element->setFlags(element->flags() | Qt::ItemIsUserCheckable);
        element->setCheckState(Qt::Unchecked);
    }
    principale->addWidget(grille_, 1);

    auto* apercu = ajouterBouton(u"Aperçu"_qs, QStringLiteral("BtnApercu"));
    connect(apercu, &QPushButton::clicked, this, [this] { Imprimer(true); });
    auto* imprimer = ajouterBouton(u"&Imprimer"_qs, QStringLiteral("BtnImprimer"));
    connect(imprimer, &QPushButton::clicked, this, [this] { Imprimer(false); });
    auto* quitter = ajouterBouton(u"&Quitter"_qs, QStringLiteral("BtnQuitter"));
    connect(quitter, &QPushButton::clicked, this, &QDialog::reject);
    resize(480, 520);
}

// Rows are walked in display order, and the identifier of each checked row is kept. The result is
// empty when nothing is ticked, which Imprimer refuses.
QList<int> TFrmEditionCom::typesCoches() const
{
    QList<int> resultat;
    for (int i = 0; i < grille_->count(); ++i)
        if (grille_->item(i)->checkState() == Qt::Checked)
            resultat.append(grille_->item(i)->data(Qt::UserRole).toInt());
    return resultat;
}

bool TFrmEditionCom::Imprimer(bool apercu)
{
    // Date fields finish their entry first. If that fails, nothing is checked or printed.
    if (!ChampDate::terminerSaisies(this)) return false;
    const QList<int> types = typesCoches();
    if (types.isEmpty()) {
        dialogues().information(u"Vous devez sélectionner au moins un type de commission."_qs);
        return false;
    }
    if (edDateDeb_->estVide() || edDateFin_->estVide()) {
        dialogues().information(u"Vous devez saisir les dates de début et de fin de la sélection."_qs);
        return false;
    }
    // An empty optional from ListeCommissions means no list, so nothing is printed and false is
    // returned.
    const std::optional<ListeGroupee> liste = contexte().velorin.commissions().ListeCommissions(
        edDateDeb_->valeur(), edDateFin_->valeur(), rgTypeDate_->checkedId(), types);
    if (!liste) return false;
    sortie_(*liste, apercu, this);
    return true;
}

} // namespace velorin
