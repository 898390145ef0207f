#include "app/screens/Demarrage.h"

#include "app/screens/ApplicationVelorin.h"
#include "app/screens/InstanceUnique.h"
#include "app/screens/SplashScreen.h"
#include "app/screens/TfrmPrincipale.h"
#include "base/Dialogues.h"
#include "base/Erreur.h"
#include "base/Horloge.h"
#include "base/Plateforme.h"
#include "base/Reglages.h"
#include "base/Version.h"
#include "composition/DMVelorin.h"
#include "maintenance/Chargement.h"
#include "maintenance/Reparations.h"
#include "maintenance/Sauvegarde.h"
#include "maintenance/SauvegardeAuto.h"
#include "maintenance/TravauxInterrompus.h"
#include "maintenance/screens/TFrmSauveAuto.h"
#include "planning/screens/SynchroCalendriers.h"
#include "store/DMCommun.h"
#include "store/DecisionVerification.h"
#include "store/Droits.h"
#include "store/Integrite.h"
#include "store/OptionsInitiales.h"
#include "store/TemoinOuverture.h"
#include "store/VerificationTables.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMainWindow>
#include <QTimer>

namespace velorin {

Q_LOGGING_CATEGORY(lcDemarrage, "velorin.demarrage")

Demarrage::Demarrage(Services services, QString dossierProgramme)
    : services_(services)
    , dossierProgramme_(std::move(dossierProgramme))
{
    creerFenetrePrincipale = [this](DMCommun& commun, DMVelorin& velorin) -> std::unique_ptr<QMainWindow> {
        return std::make_unique<TfrmPrincipale>(ContexteEcrans(commun, velorin, services_));
    };
    boucleEvenements = [] { return QApplication::exec(); };
    // The automatic backups of the data folder, when there is one (none after an error
    // early in the start-up).
    sauvegarder = [this](const QString& prefixe, bool attendre) {
        if (!commun_ || commun_->dossierDonnees().isEmpty()) return;
        TFrmSauveAuto::executer(*commun_, services_, prefixe, attendre);
    };
}

Demarrage::~Demarrage() = default;

int Demarrage::executer()
{
    std::optional<QString> erreur;
    int code = 0;
    try {
        demarrer();
        if (dejaOuvert_) {
            // The program already running on this folder keeps it: nothing of this start
            // touches the folder, not even the backup at close.
            splash_.reset();
            return 0;
        }
        if (commun_ && commun_->terminaisonDemandee()) {
            // A termination asked for during start-up ends the program once the loop is reached.
            code = 1;
        } else if (ApplicationVelorin::arretDemande()) {
            // Asked to end (a logout) during start-up: the loop is not entered, the shutdown runs.
        } else {
            QTimer::singleShot(0, [] { qCInfo(lcDemarrage) << "Boucle d'événements atteinte"; });
            code = boucleEvenements();
            erreur = ApplicationVelorin::prendreErreur();
        }
    } catch (const std::exception& e) {
        erreur = texteErreur(e);
    } catch (...) {
        erreur = QStringLiteral("erreur inconnue");
    }
    splash_.reset();
    if (fenetre_) fenetre_->hide();

    try {
        sauvegardeALaFermeture();
    } catch (const std::exception& e) {
        if (!erreur) erreur = texteErreur(e);
    }

    if (erreur) {
        services_.dialogues.erreur(messageFatal() + *erreur);
        code = 1;
    }
    fenetre_.reset();
    velorin_.reset();
    commun_.reset();
    // Whatever happened before, the program ends here by itself: a clean stop.
    if (temoin_) temoin_->retirer();
    // A new start on the folder may go from now on.
    instance_.reset();
    return code;
}

void Demarrage::demarrer()
{
    // 1. Splash window, painted at once.
    ApplicationVelorin::preparer(titreApplication());
    splash_ = std::make_unique<TSplashScreen>();
    splash_->show();
    splash_->repaint();
    QCoreApplication::processEvents();

    // 2. The installation record lives beside the program only.
    droits::relocaliser(dossierProgramme_);

    // 3. Common data module.
    commun_ = std::make_unique<DMCommun>(services_, dossierProgramme_);
    commun_->proposerChargement();
    commun_->creer();
    // A read-only data folder or file, a full disk: its one message was shown, and nothing
    // more may read or write it.
    if (commun_->donneesInutilisables() && !commun_->baseARemplacer()) return;
    if (!seulSurLeDossier()) return;
    nettoyerTravaux();
    // A damaged or emptied database: a backup may take its place at once.
    if (commun_->baseARemplacer() && !chargerUneSauvegarde()) return;

    // 4. Business data module.
    velorin_ = std::make_unique<DMVelorin>(*commun_);
    velorin_->creer();

    // 5. to 7. Repairs and verification of the data folder.
    if (!commun_->dossierDonnees().isEmpty() && commun_->base().estOuverte()) {
        temoin_ = std::make_unique<TemoinOuverture>(commun_->dossierDonnees(), commun_->nomPoste());
        arretBrutal_ = temoin_->poser();
        reparerColGrille();
        verifierTables();
        reparerDonnees();
    }
    if (ApplicationVelorin::arretDemande()) return;

    // 8. Main window, with the options it reads already in memory.
    if (!commun_->dossierDonnees().isEmpty() && commun_->base().estOuverte()) {
        creerOptionsInitiales(*commun_, velorin_->options());
        velorin_->options().ChargerOptions();
    }
    fenetre_ = creerFenetrePrincipale(*commun_, *velorin_);

    // 9. The splash goes away.
    splash_->close();
    splash_.reset();

    if (fenetre_ && !commun_->terminaisonDemandee()) fenetre_->show();

    // 10. Automatic backup of the day.
    sauvegardeAuDemarrage();

    // 11. No compatibility warning: it concerns another operating-system family.

    // 12. Planning at start.
    if (!commun_->dossierDonnees().isEmpty()) ouvrirPlanning();

    // 13. The booking platforms' calendars, when the options say so: once the event loop
    // runs, so that the window is painted before the first download.
    if (!commun_->dossierDonnees().isEmpty() && commun_->base().estOuverte())
        if (auto* principale = qobject_cast<TfrmPrincipale*>(fenetre_.get()))
            QTimer::singleShot(0, principale, [principale] { principale->synchroCalendriers()->demarrer(); });
}

bool Demarrage::seulSurLeDossier()
{
    if (commun_->dossierDonnees().isEmpty()) return true;
    instance_ = std::make_unique<InstanceUnique>(commun_->dossierDonnees());
    instance_->surDemande = [this] {
        qCInfo(lcDemarrage) << "Autre démarrage sur ce dossier : fenêtre amenée au premier plan";
        if (fenetre_) {
            if (fenetre_->isMinimized()) fenetre_->showNormal();
            fenetre_->raise();
            fenetre_->activateWindow();
        }
        services_.plateforme.amenerAuPremierPlan();
    };
    switch (instance_->prendre()) {
    case InstanceUnique::Resultat::Premiere: return true;
    case InstanceUnique::Resultat::AutreAuPremierPlan:
        qCInfo(lcDemarrage) << "Velorin est déjà ouvert sur ce dossier : il est amené au premier plan";
        break;
    case InstanceUnique::Resultat::AutreMuette:
        services_.dialogues.avertissement(
            u"Velorin est déjà ouvert sur ce dossier de données sur ce poste, mais ne répond pas. Attendez qu'il "
            "réponde, ou fermez-le, avant de le démarrer de nouveau."_qs);
        break;
    }
    dejaOuvert_ = true;
    instance_.reset();
    return false;
}

void Demarrage::nettoyerTravaux()
{
    // What a backup or restore killed midway left: this start is alone on the data folder.
    const QStringList sauvegardes{
        QDir(dossierProgramme_).filePath(u"Sauvegardes"_qs), InfoIni(dossierProgramme_).repDest()};
    // Compared with the files' own times, which are the system's.
    const QStringList retires
        = nettoyerTravauxInterrompus(commun_->dossierDonnees(), sauvegardes, QDateTime::currentDateTime());
    for (const QString& chemin : retires) qCInfo(lcDemarrage) << "Reste d'un travail interrompu retiré :" << chemin;
}

bool Demarrage::chargerUneSauvegarde()
{
    const QList<SauvegardeTrouvee> sauvegardes = sauvegardesRecentes(
        {QDir(dossierProgramme_).filePath(u"Sauvegardes"_qs), InfoIni(dossierProgramme_).repDest()});
    const QString dossierSauvegardes = QDir::toNativeSeparators(QDir(dossierProgramme_).filePath(u"Sauvegardes"_qs));
    if (sauvegardes.isEmpty()) {
        // An emptied file: the question already said what to do.
        if (commun_->baseIllisible())
            commun_->TracerEtAfficher(commun_->messageBase() + u"\n"_qs
                + u"Aucune sauvegarde n'a été trouvée (dossier "_qs + dossierSauvegardes
                + u") : remettez en place une copie de vos données, puis "_qs + u"relancez le programme."_qs + u"\n"_qs
                + u"Le programme va se fermer."_qs);
        return false;
    }
    QStringList lignes;
    for (const SauvegardeTrouvee& sauvegarde : sauvegardes)
        lignes << sauvegarde.texteMoment() + u"  —  "_qs + QFileInfo(sauvegarde.fichier).fileName() + u"  ("_qs
                + QString::number((sauvegarde.taille + 1023) / 1024) + u" Ko, dossier "_qs
                + QDir::toNativeSeparators(QFileInfo(sauvegarde.fichier).absolutePath()) + u")"_qs;
    for (;;) {
        const QString plusRecente = sauvegardes.first().texteMoment();
        if (!services_.dialogues.question(commun_->messageBase() + u"\n"_qs
                + u"Voulez-vous charger une sauvegarde maintenant ? La plus récente date du "_qs + plusRecente + u"."_qs
                + u"\n"_qs + u"Si vous répondez Non, le programme va se fermer sans rien modifier."_qs))
            return false;
        const int choix = services_.dialogues.choisirDansListe(
            u"Sauvegarde à charger à la place du fichier de données (la plus récente en premier) :"_qs, lignes,
            u"&Charger"_qs);
        if (choix < 0 || choix >= sauvegardes.size()) return false;
        const SauvegardeTrouvee& sauvegarde = sauvegardes.at(choix);
        splash_->show();
        splash_->setLibelle(u"Chargement de la sauvegarde du "_qs + sauvegarde.texteMoment() + u"..."_qs);
        QCoreApplication::processEvents();
        ResultatChargement resultat;
        try {
            commun_->ouvrirBaseArchives();
            resultat = restaurerSauvegarde(*commun_, sauvegarde.fichier, splash_.get());
        } catch (const std::exception& e) {
            resultat.message = u"Erreur pendant le chargement des données : "_qs + texteErreur(e);
        }
        splash_->setLibelle({});
        if (resultat.reussi) {
            qCInfo(lcDemarrage) << "Sauvegarde chargée au démarrage :" << sauvegarde.fichier;
            if (!commun_->reprendreApresChargement()) return false;
            services_.dialogues.information(u"Chargement terminé : le programme démarre sur les données de la "_qs
                + u"sauvegarde du "_qs + sauvegarde.texteMoment() + u"."_qs);
            splash_->show();
            return true;
        }
        // Another one may do: the question comes again.
        services_.dialogues.erreur(resultat.message);
    }
}

void Demarrage::reparerColGrille()
{
    Reparations(*commun_, splash_.get()).reparerColGrille();
}

void Demarrage::verifierTables()
{
    VerificationTables verification(*commun_);
    // The full integrity check reads the whole database: only after a run of this workstation
    // that did not end cleanly (the verification itself checks the database too).
    DecisionVerification decision(commun_->dossierDonnees(), texteVersionProgramme(), services_.dialogues,
        services_.horloge,
        [this, &verification] { return verification.indexManquants() || (arretBrutal_ && baseEndommagee()); });
    if (!decision.aVerifier()) return;
    verifie_ = true;
    verification.VerifierTables(splash_.get());
    // On a first start the payment modes table did not exist before the verification.
    velorin_->creerModesPaiement();
}

bool Demarrage::baseEndommagee()
{
    for (BaseDonnees* base : {&commun_->base(), &commun_->baseArchives()}) {
        if (!base->estOuverte()) continue;
        const QString rapport = controlerIntegrite(*base);
        if (rapport.isEmpty()) continue;
        commun_->TracerEvenement(u"Base "_qs + QFileInfo(base->fichier()).fileName() + u" endommagée : "_qs + rapport);
        return true;
    }
    return false;
}

void Demarrage::reparerDonnees()
{
    const bool complete = verifie_ || arretBrutal_;
    Reparations(*commun_, splash_.get(), &velorin_->facturation())
        .reparerDonnees(complete ? Reparations::Portee::Complete : Reparations::Portee::SansReferences);
}

void Demarrage::sauvegardeAuDemarrage()
{
    if (!sauvegardeAutoDue(commun_->info(), services_.horloge.aujourdhui())) return;
    if (sauvegarder) sauvegarder(prefixeSauvegardeAuto, true);
}

void Demarrage::ouvrirPlanning()
{
    if (!commun_->base().estOuverte() || !velorin_->options().LireOuvrirPlanning()) return;
    if (auto* principale = qobject_cast<TfrmPrincipale*>(fenetre_.get()))
        principale->ouvrirEntree(EntreeMenu::Planning);
}

void Demarrage::sauvegardeALaFermeture()
{
    // A backup of data that cannot be read would only push a sound one out of the rotation.
    if (commun_ && commun_->donneesInutilisables()) return;
    InfoIni info(commun_ ? commun_->dossierProgramme() : dossierProgramme_);
    if (!info.sauverFermeture()) return;
    if (sauvegarder) sauvegarder(prefixeSauvegardeFermeture, false);
}

} // namespace velorin
