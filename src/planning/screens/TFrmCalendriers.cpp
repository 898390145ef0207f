/*
 * Lists the platform calendars in a T_FrmRecherchePI search screen over a derived SQL source, with
 * its column types, displayed columns, searches and sorts. Adding, double-clicking and editing all
 * go through editer, which opens TFicheCalendrier, re-reads the source and moves to the stored
 * feed. Deleting asks first and keeps what was already imported. SynchroniserMaintenant shares the
 * running guard and the stop flag with SynchroAutomatique, so only one sync runs at a time. It
 * shows one label and bar per feed while running, then a report and a question for each feed that
 * came back empty.
 */
#include "planning/screens/TFrmCalendriers.h"

#include "base/Dialogues.h"
#include "base/Horloge.h"
#include "catalogue/Catalogue.h"
#include "planning/screens/SynchroCalendriers.h"
#include "planning/screens/TFicheCalendrier.h"
#include "reservations/Reservations.h"
#include "store/AccesDonnees.h"
#include "store/DMCommun.h"
#include "store/Options.h"
#include "ui/MessagesFenetre.h"
#include "ui/PanneauDegrade.h"
#include "ui/ProgressionEcran.h"
#include "ui/ServicesMetier.h"

#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTableView>
#include <QVBoxLayout>

#include <memory>

namespace velorin {

namespace {

// The feeds with their accommodation's name and their kind in words, as the grid shows them
// and its searches find them.
const QString sourceCalendriers = QStringLiteral(
    "(SELECT F.Identifiant, F.IdPrest, P.Nom AS Hebergement, F.Libelle, F.Adresse, F.Actif, "
    "CASE F.Genre WHEN 1 THEN 'Fermetures' WHEN 2 THEN 'Réservations et indisponibilités' ELSE 'Réservations' END "
    "AS Lecture, F.DateSync, F.HeureSync, "
    "F.NbAjoutes, F.NbDeplaces, F.NbSupprimes, F.NbAdoptes, F.NbConflits, F.DerniereErreur "
    "FROM FluxCalendrier F LEFT JOIN prestation P ON P.Identifiant = F.IdPrest) FluxCalendrier");

} // namespace

TFrmCalendriers::TFrmCalendriers(ContexteEcrans& contexte, QWidget* parent)
    : T_FrmRecherchePI(contexte, parent)
{
    setWindowTitle(u"Calendriers des plateformes"_qs);
    // The subquery keeps the alias FluxCalendrier, so the joined accommodation name and the kind
    // in words can be shown, searched and sorted like plain columns.
    setTable(sourceCalendriers);
    // Types and lengths per column of the source.
    setTypeColonne(QStringLiteral("Hebergement"), TypeColonne::Texte, 50);
    setTypeColonne(QStringLiteral("Libelle"), TypeColonne::Texte, 50);
    setTypeColonne(QStringLiteral("Adresse"), TypeColonne::Texte, 250);
    setTypeColonne(QStringLiteral("Actif"), TypeColonne::Booleen);
    setTypeColonne(QStringLiteral("Lecture"), TypeColonne::Texte, 20);
    setTypeColonne(QStringLiteral("DateSync"), TypeColonne::Date);
    setTypeColonne(QStringLiteral("HeureSync"), TypeColonne::Heure);
    for (const char* nombre : {"NbAjoutes", "NbDeplaces", "NbSupprimes", "NbAdoptes", "NbConflits"})
        setTypeColonne(QLatin1String(nombre), TypeColonne::Entier);
    setTypeColonne(QStringLiteral("DerniereErreur"), TypeColonne::Texte, 250);
    // The two identifier columns are passed to ajouterExclusion.
    for (const char* cachee : {"Identifiant", "IdPrest"}) ajouterExclusion(QLatin1String(cachee));
    AjouterColonne(QStringLiteral("Hebergement"), u"Hébergement"_qs, 120);
    AjouterColonne(QStringLiteral("Libelle"), u"Plateforme"_qs, 100);
    AjouterColonne(QStringLiteral("Actif"), u"Actif"_qs, 45);
    AjouterColonne(QStringLiteral("Lecture"), u"Événements"_qs, 90);
    AjouterColonne(QStringLiteral("DateSync"), u"Synchronisé le"_qs, 105);
    AjouterColonne(QStringLiteral("HeureSync"), u"à"_qs, 75);
    AjouterColonne(QStringLiteral("NbAjoutes"), u"Ajoutées"_qs, 60);
    AjouterColonne(QStringLiteral("NbDeplaces"), u"Déplacées"_qs, 72);
    AjouterColonne(QStringLiteral("NbSupprimes"), u"Supprimées"_qs, 80);
    AjouterColonne(QStringLiteral("NbAdoptes"), u"Adoptées"_qs, 70);
    AjouterColonne(QStringLiteral("NbConflits"), u"Conflits"_qs, 55);
    AjouterColonne(QStringLiteral("DerniereErreur"), u"Dernière erreur"_qs, 200);
    AjouterColonne(QStringLiteral("Adresse"), u"Adresse du calendrier"_qs, 250);
    AjouterRecherche(QStringLiteral("Hebergement"), u"Hébergement"_qs, nullptr, 50);
    AjouterRecherche(QStringLiteral("Libelle"), u"Plateforme"_qs, nullptr, 50);
    // Each sort ends with Identifiant, so rows with the same names keep a fixed order.
    AjouterTri(QStringLiteral("Hebergement;Libelle;Identifiant"), u"Hébergement"_qs);
    AjouterTri(QStringLiteral("Libelle;Hebergement;Identifiant"), u"Plateforme"_qs);

    // One label and one bar per calendar while a sync runs; the last sync's stay shown.
    auto* defilement = new QScrollArea(centre());
    defilement->setObjectName(QStringLiteral("PanelProgression"));
    defilement->setWidgetResizable(true);
    defilement->setFrameShape(QFrame::NoFrame);
    // Beyond 140 pixels of progress rows, the panel scrolls.
    defilement->setMaximumHeight(140);
    panelProgression_ = new QWidget(defilement);
    grilleProgression_ = new QGridLayout(panelProgression_);
    grilleProgression_->setContentsMargins(0, 0, 0, 0);
    grilleProgression_->setColumnStretch(0, 1);
    grilleProgression_->setColumnStretch(1, 1);
    defilement->setWidget(panelProgression_);
    // Stays hidden until preparerProgression is called with at least one feed.
    defilement->hide();
    auto* principale = qobject_cast<QVBoxLayout*>(centre()->layout());
    // Placed right below the grid in the central layout.
    principale->insertWidget(principale->indexOf(grille()) + 1, defilement);

    btnSynchroniser_ = new QPushButton(u"Synchroniser &maintenant"_qs, panelBas());
    btnSynchroniser_->setObjectName(QStringLiteral("BtnSynchroniser"));
    btnSynchroniser_->setToolTip(u"Importer maintenant les calendriers actifs dans le planning"_qs);
    // The two buttons go at positions 2 and 3 of the bottom bar.
    dispositionBas()->insertWidget(2, btnSynchroniser_);
    connect(btnSynchroniser_, &QPushButton::clicked, this, [this] { SynchroniserMaintenant(); });
    btnArreter_ = new QPushButton(u"&Arrêter la synchronisation"_qs, panelBas());
    btnArreter_->setObjectName(QStringLiteral("BtnArreterSynchro"));
    btnArreter_->setToolTip(u"Abandonner les téléchargements en cours ; rien ne change pour ces calendriers"_qs);
    // Enabled only while SynchroniserMaintenant runs.
    btnArreter_->setEnabled(false);
    dispositionBas()->insertWidget(3, btnArreter_);
    // Only sets the shared flag; the running download stops when its next telechargement callback
    // returns false.
    connect(btnArreter_, &QPushButton::clicked, this, [] { arreterSynchronisationCalendriers(); });
    setMessage(u"Les réservations et les fermetures publiées par les plateformes de réservation (adresses "
               u"iCal) sont importées dans le planning."_qs);
    resize(1000, 520);
}

void TFrmCalendriers::editer(const TFluxCalendrier& flux)
{
    TFicheCalendrier fiche(contexte(), flux, this);
    // The pointer refers to a stack object and is only valid until editer returns.
    emit ficheOuverte(&fiche);
    if (fiche.exec() != QDialog::Accepted) return;
    // Re-reads the grid, then moves to the row of the feed as stored; if its row is not found, the
    // grid position is left alone.
    RelireSource();
    const int position = modele().ligneIdentifiant(fiche.flux().Identifiant);
    if (position >= 0) allerLigne(position);
}

void TFrmCalendriers::Ajouter()
{
    // A feed needs an accommodation, so without any the form is not opened.
    if (contexte().velorin.catalogue().ListerHebergements().isEmpty()) {
        dialogues().information(u"Vous devez tout d'abord saisir au moins un hébergement, dans le menu "
                                u"Paramétrages."_qs);
        return;
    }
    // Opens the form on a default-built feed.
    editer(TFluxCalendrier{});
}

void TFrmCalendriers::doubleClicGrille()
{
    const QVariant identifiant = valeurCourante(QStringLiteral("Identifiant"));
    // No current row: the double-click adds a feed instead.
    if (identifiant.isNull()) return Ajouter();
    const TFluxCalendrier flux = CalendriersPlateformes(contexte().velorin.commun(), contexte().velorin.acces(),
        contexte().velorin.options(), contexte().velorin.reservations())
                                     .ChargerFlux(identifiant.toInt());
    // An Identifiant below 0 from ChargerFlux leads to re-reading the grid instead of opening the
    // form.
    if (flux.Identifiant >= 0)
        editer(flux);
    else
        RelireSource();
}

void TFrmCalendriers::Supprimer()
{
    const QVariant identifiant = valeurCourante(QStringLiteral("Identifiant"));
    if (identifiant.isNull()) return;
    const QString question
        = u"Voulez-vous supprimer le calendrier « %1 » de l'hébergement %2 ?\nLes réservations et les fermetures "
          u"déjà importées restent dans le planning."_qs.arg(valeurCourante(QStringLiteral("Libelle")).toString(),
              valeurCourante(QStringLiteral("Hebergement")).toString());
    // Deletes only after the owner agrees, then re-reads the grid.
    if (!dialogues().question(question)) return;
    CalendriersPlateformes(contexte().velorin.commun(), contexte().velorin.acces(), contexte().velorin.options(),
        contexte().velorin.reservations())
        .SupprimerFlux(identifiant.toInt());
    RelireSource();
}

void TFrmCalendriers::preparerProgression(int total)
{
    // Old labels and bars are deleted and the lists emptied before rebuilding. A total of 0 leaves
    // the panel empty and hidden.
    for (QLabel* l : std::as_const(libelles_)) delete l;
    for (QProgressBar* b : std::as_const(barres_)) delete b;
    libelles_.clear();
    barres_.clear();
    for (int rang = 0; rang < total; ++rang) {
        auto* libelle = new QLabel(u"En attente"_qs, panelProgression_);
        libelle->setTextFormat(Qt::PlainText);
        libelle->setObjectName(QStringLiteral("lbProgression%1").arg(rang));
        auto* barre = new QProgressBar(panelProgression_);
        barre->setObjectName(QStringLiteral("BarreFlux%1").arg(rang));
        // Range 0..1 at 0 shows an empty bar for a feed still waiting.
        barre->setRange(0, 1);
        barre->setValue(0);
        grilleProgression_->addWidget(libelle, rang, 0);
        grilleProgression_->addWidget(barre, rang, 1);
        libelles_.append(libelle);
        barres_.append(barre);
    }
    // QScrollArea::setWidget reparents the panel to the viewport, so the grandparent is the scroll
    // area itself.
    panelProgression_->parentWidget()->parentWidget()->setVisible(total > 0);
}

QList<ResultatSynchro> TFrmCalendriers::SynchroniserMaintenant()
{
    // A sync already running is not joined. The owner may only ask it to stop, and no results are
    // returned.
    if (synchronisationCalendriersEnCours()) {
        // The automatic one may be stuck on a slow server: the owner may stop it.
        if (dialogues().question(u"Une synchronisation des calendriers est déjà en cours. Voulez-vous l'arrêter ?"_qs))
            arreterSynchronisationCalendriers();
        return {};
    }
    const SynchronisationEnCours enCours;
    // The wait cursor sits in a unique_ptr so it can be released before the report dialog and the
    // questions.
    auto attente = std::make_unique<CurseurAttente>();
    btnSynchroniser_->setEnabled(false);
    btnArreter_->setEnabled(true);
    Horloge& horloge = contexte().services.horloge;
    SuiviSynchro suivi;
    suivi.debutFlux = [this, &horloge](int rang, int total, const TFluxCalendrier& flux) {
        // The panel is rebuilt at the first feed, once the total is known; preparerProgression(0)
        // before the sync empties it first.
        if (libelles_.size() != total) preparerProgression(total);
        if (rang < 0 || rang >= libelles_.size()) return;
        libelles_.at(rang)->setText(u"%1 : téléchargement…"_qs.arg(flux.Libelle));
        // A range of 0..0 shows the bar as busy.
        barres_.at(rang)->setRange(0, 0); // busy until the size is known
        horloge.traiterEvenements();
    };
    suivi.telechargement = [this, &horloge](int rang, qint64 recu, qint64 total) {
        if (rang >= 0 && rang < barres_.size() && total > 0) {
            // In kilobytes: a bar counts in int.
            barres_.at(rang)->setRange(0, int(total / 1024) + 1);
            barres_.at(rang)->setValue(int(recu / 1024));
        }
        horloge.traiterEvenements();
        // Returning false abandons this download once Arrêter was pressed.
        return !arretSynchronisationDemande();
    };
    suivi.ecriture = [this, &horloge] {
        // Each label is rewritten, but only labels still showing "téléchargement…" change;
        // finished ones keep their text.
        for (qsizetype i = 0; i < libelles_.size(); ++i) {
            libelles_.at(i)->setText(
                libelles_.at(i)->text().replace(u"téléchargement…"_qs, u"écriture dans le planning…"_qs));
            barres_.at(i)->setRange(0, 0);
        }
        horloge.traiterEvenements();
    };
    suivi.finFlux = [this, &horloge](int rang, const ResultatSynchro& resultat) {
        if (rang < 0 || rang >= libelles_.size()) return;
        // A finished feed shows its accommodation and platform names, with "terminé" or "échec",
        // and a full bar.
        libelles_.at(rang)->setText(resultat.reussi ? u"%1 / %2 : terminé"_qs.arg(resultat.NomPrest, resultat.Libelle)
                                                    : u"%1 / %2 : échec"_qs.arg(resultat.NomPrest, resultat.Libelle));
        barres_.at(rang)->setRange(0, 1);
        barres_.at(rang)->setValue(1);
        horloge.traiterEvenements();
    };
    preparerProgression(0);
    CalendriersPlateformes calendriers(contexte().velorin.commun(), contexte().velorin.acces(),
        contexte().velorin.options(), contexte().velorin.reservations());
    QList<ResultatSynchro> resultats = calendriers.SynchroniserTout(suivi);
    // The buttons come back once SynchroniserTout returns. The guard lives until the function
    // ends, so the questions below still count as a sync in progress.
    btnSynchroniser_->setEnabled(true);
    btnArreter_->setEnabled(false);
    attente.reset();
    dialogues().information(rapportSynchro(resultats));
    // A calendar that came back empty removed nothing: the owner says whether its stays go.
    for (ResultatSynchro& r : resultats) {
        // videGarde counts the stays kept because the feed came back empty; zero or less means
        // nothing to ask.
        if (r.videGarde <= 0) continue;
        if (!dialogues().question(u"Le calendrier %1 de %2 ne contient plus aucun événement. Voulez-vous supprimer du "
                                  "planning ses %3 séjours ou fermetures à venir ?"_qs.arg(r.Libelle, r.NomPrest)
                                      .arg(r.videGarde)))
            continue;
        // Re-syncs that one feed with the third argument true, after the owner agreed. Its result
        // replaces r, so planningChange sees the new counts.
        r = calendriers.Synchroniser(r.IdFlux, {}, true);
        dialogues().information(rapportSynchro({r}));
    }
    // Re-reads the grid so the sync dates and counts of each feed are current.
    RelireSource();
    // The planning is refreshed only when planningChange finds a change among the results.
    if (planningChange(resultats)) envoyerMessage(contexte().fenetrePrincipale, WMActualiserPlanning);
    return resultats;
}

} // namespace velorin
