/*
 * Builds the form for one platform calendar. The constructor lays out the fields and fills them
 * from flux_, and shows the outcome of the last sync in a group box. Valider copies the fields
 * into a copy of flux_ and hands it to CalendriersPlateformes::EnregistrerFlux. Only when that
 * call succeeds does flux_ take the entered values, so flux() always reflects what was last
 * stored.
 */
#include "planning/screens/TFicheCalendrier.h"

#include "catalogue/Catalogue.h"
#include "reservations/Reservations.h"
#include "store/AccesDonnees.h"
#include "store/DMCommun.h"
#include "store/Options.h"
#include "ui/ServicesMetier.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace velorin {

namespace {
// Adds an "s" only above 1: "0 conflit", "1 conflit", "3 conflits".
QString pluriel(int nombre, const QString& singulier)
{
    return QString::number(nombre) + u' ' + singulier + (nombre > 1 ? u"s"_qs : QString());
}
} // namespace

TFicheCalendrier::TFicheCalendrier(ContexteEcrans& contexte, const TFluxCalendrier& flux, QWidget* parent)
    : T_FrmSaisieStd(contexte, parent)
    , flux_(flux)
{
    setWindowTitle(u"Calendrier d'une plateforme"_qs);
    auto* principale = new QVBoxLayout(centre());
    principale->setContentsMargins(12, 12, 12, 8);
    auto* champs = new QFormLayout;

    cbPrest_ = new QComboBox(centre());
    cbPrest_->setObjectName(QStringLiteral("cbPrest"));
    for (const TSelHeb& hebergement : contexte.velorin.catalogue().ListerHebergements())
        cbPrest_->addItem(hebergement.Nom, hebergement.Identifiant);
    champs->addRow(u"Hébergement :"_qs, cbPrest_);

    edLibelle_ = new QLineEdit(centre());
    edLibelle_->setObjectName(QStringLiteral("edLibelle"));
    // The lengths 50 and 250 match those TFrmCalendriers declares for the Libelle and Adresse
    // columns.
    edLibelle_->setMaxLength(50);
    edLibelle_->setPlaceholderText(u"Booking, Airbnb, Gîtes de France…"_qs);
    edLibelle_->setToolTip(u"Le nom de la plateforme : ses réservations sont enregistrées au nom d'un organisme de "
                           u"ce nom"_qs);
    champs->addRow(u"Plateforme :"_qs, edLibelle_);

    edAdresse_ = new QLineEdit(centre());
    edAdresse_->setObjectName(QStringLiteral("edAdresse"));
    edAdresse_->setMaxLength(250);
    edAdresse_->setPlaceholderText(u"https://… ou le chemin d'un fichier .ics"_qs);
    edAdresse_->setToolTip(u"L'adresse du calendrier (iCal) que la plateforme publie pour cet hébergement"_qs);
    champs->addRow(u"Adresse du calendrier :"_qs, edAdresse_);

    cbGenre_ = new QComboBox(centre());
    cbGenre_->setObjectName(QStringLiteral("cbGenre"));
    // Each item carries its GenreFlux value, which Valider reads back with currentData.
    cbGenre_->addItem(u"Des réservations"_qs, GenreFlux::Reservations);
    cbGenre_->addItem(u"Des périodes fermées"_qs, GenreFlux::Blocages);
    cbGenre_->addItem(u"Des réservations et indisponibilités"_qs, GenreFlux::Mixte);
    cbGenre_->setToolTip(
        u"Les réservations des hôtes, les jours que vous avez bloqués sur la plateforme, ou les deux "
        "dans le même calendrier : chaque événement est alors lu d'après son titre (« Not available », "
        "« Blocked »… sont des indisponibilités)"_qs);
    champs->addRow(u"Les événements sont :"_qs, cbGenre_);

    cbActif_ = new QCheckBox(u"Synchroniser ce calendrier"_qs, centre());
    cbActif_->setObjectName(QStringLiteral("cbActif"));
    champs->addRow(QString(), cbActif_);
    principale->addLayout(champs);

    auto* derniere = new QGroupBox(u"Dernière synchronisation"_qs, centre());
    derniere->setObjectName(QStringLiteral("PanelDerniereSync"));
    auto* dispositionDerniere = new QVBoxLayout(derniere);
    lblDerniereSync_ = new QLabel(derniere);
    lblDerniereSync_->setObjectName(QStringLiteral("lblDerniereSync"));
    lblDerniereSync_->setWordWrap(true);
    lblDerniereErreur_ = new QLabel(derniere);
    lblDerniereErreur_->setTextFormat(Qt::PlainText); // the server's own words may be quoted
    lblDerniereErreur_->setObjectName(QStringLiteral("lblDerniereErreur"));
    lblDerniereErreur_->setWordWrap(true);
    lblDerniereErreur_->setStyleSheet(u"color: #b00000;"_qs);
    dispositionDerniere->addWidget(lblDerniereSync_);
    dispositionDerniere->addWidget(lblDerniereErreur_);
    principale->addWidget(derniere);
    principale->addStretch(1);

    const int index = cbPrest_->findData(flux_.IdPrest);
    // A found IdPrest selects its accommodation. A new feed (Identifiant below 0) whose IdPrest is
    // not in the list gets the first accommodation. A stored feed whose accommodation is missing
    // gets no selection, and Valider then writes IdPrest -1.
    cbPrest_->setCurrentIndex(index >= 0 ? index : (flux_.Identifiant < 0 ? 0 : -1));
    edLibelle_->setText(flux_.Libelle);
    edAdresse_->setText(flux_.Adresse);
    // A Genre not found among the items falls back to the first item.
    cbGenre_->setCurrentIndex(std::max(0, cbGenre_->findData(flux_.Genre)));
    cbActif_->setChecked(flux_.Actif);
    lblDerniereSync_->setText(texteDerniereSync(flux_));
    lblDerniereErreur_->setText(flux_.DerniereErreur);
    // The error label only takes space when there is an error to show.
    lblDerniereErreur_->setVisible(!flux_.DerniereErreur.isEmpty());
    resize(560, 330);
}

QString TFicheCalendrier::texteDerniereSync(const TFluxCalendrier& flux)
{
    // An invalid date-time is read as "never synced".
    if (!flux.DerniereSync.isValid()) return u"Jamais synchronisé"_qs;
    // Counts 2, 0, 1, 0, 0 give "… : 2 ajoutées, 0 déplacée, 1 supprimée, 0 adoptée, 0 conflit.",
    // with the date as dd/MM/yyyy and the time as HH:mm.
    return u"Le %1 à %2 : %3, %4, %5, %6, %7."_qs.arg(flux.DerniereSync.date().toString(u"dd/MM/yyyy"_qs),
        flux.DerniereSync.time().toString(u"HH:mm"_qs), pluriel(flux.NbAjoutes, u"ajoutée"_qs),
        pluriel(flux.NbDeplaces, u"déplacée"_qs), pluriel(flux.NbSupprimes, u"supprimée"_qs),
        pluriel(flux.NbAdoptes, u"adoptée"_qs), pluriel(flux.NbConflits, u"conflit"_qs));
}

bool TFicheCalendrier::Valider()
{
    // Works on a copy so a refused save leaves flux_ as it was.
    TFluxCalendrier saisi = flux_;
    // -1 when no accommodation is selected.
    saisi.IdPrest = cbPrest_->currentIndex() >= 0 ? cbPrest_->currentData().toInt() : -1;
    // Surrounding spaces are removed before the checks, so a blank name or address reaches
    // EnregistrerFlux as empty.
    saisi.Libelle = edLibelle_->text().trimmed();
    saisi.Adresse = edAdresse_->text().trimmed();
    saisi.Genre = cbGenre_->currentData().toInt();
    saisi.Actif = cbActif_->isChecked();
    // The checks are the data module's: it shows the reason and nothing is written.
    CalendriersPlateformes calendriers(contexte().velorin.commun(), contexte().velorin.acces(),
        contexte().velorin.options(), contexte().velorin.reservations());
    // A refusal returns false with flux_ untouched.
    if (!calendriers.EnregistrerFlux(saisi)) return false;
    flux_ = saisi;
    return true;
}

} // namespace velorin
