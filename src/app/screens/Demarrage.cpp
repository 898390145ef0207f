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
#include "store/BaseDonnees.h"
#include "store/DMCommun.h"
#include "store/DecisionVerification.h"
#include "store/Droits.h"
#include "store/Endommagement.h"
#include "store/Integrite.h"
#include "store/OptionsInitiales.h"
#include "store/TemoinOuverture.h"
#include "store/VerificationTables.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMainWindow>
#include <QThread>
#include <QTimer>

namespace velorin {

Q_LOGGING_CATEGORY(lcDemarrage, "velorin.demarrage")

// The program's dialogs, passed through until the program stops on a damaged database: from
// then on nothing more is shown or asked (a question is answered No), so that the work under
// way ends on its refused statements without a cascade of boxes.
class DialoguesArretables : public Dialogues {
public:
    explicit DialoguesArretables(Dialogues& dialogues)
        : dialogues_(dialogues)
    {
    }
    void taire() { muet_ = true; }
    // The dialogs as they are, for the one message of the stop.
    Dialogues& propres() { return dialogues_; }

    void information(const QString& texte) override
    {
        if (!muet_) dialogues_.information(texte);
    }
    void avertissement(const QString& texte) override
    {
        if (!muet_) dialogues_.avertissement(texte);
    }
    void erreur(const QString& texte) override
    {
        if (muet_)
            qCInfo(lcDemarrage) << "Message non montré pendant l'arrêt :" << texte;
        else
            dialogues_.erreur(texte);
    }
    bool question(const QString& texte) override { return !muet_ && dialogues_.question(texte); }
    bool questionNonParDefaut(const QString& texte) override
    {
        return !muet_ && dialogues_.questionNonParDefaut(texte);
    }
    Reponse questionAnnulable(const QString& texte) override
    {
        return muet_ ? Reponse::Annuler : dialogues_.questionAnnulable(texte);
    }
    QString choisirDossier(const QString& invite, const QString& depart) override
    {
        return muet_ ? QString() : dialogues_.choisirDossier(invite, depart);
    }
    QString choisirFichierAOuvrir(const QString& titre, const QString& depart, const QString& filtre) override
    {
        return muet_ ? QString() : dialogues_.choisirFichierAOuvrir(titre, depart, filtre);
    }
    QString choisirFichierAEnregistrer(const QString& titre, const QString& depart, const QString& filtre) override
    {
        return muet_ ? QString() : dialogues_.choisirFichierAEnregistrer(titre, depart, filtre);
    }
    QColor choisirCouleur(const QColor& depart) override
    {
        return muet_ ? QColor() : dialogues_.choisirCouleur(depart);
    }
    bool composerMail(BrouillonMail& brouillon) override { return !muet_ && dialogues_.composerMail(brouillon); }
    int choisirDansListe(const QString& texte, const QStringList& lignes, const QString& valider) override
    {
        return muet_ ? -1 : dialogues_.choisirDansListe(texte, lignes, valider);
    }

private:
    Dialogues& dialogues_;
    bool muet_ = false;
};

Demarrage::Demarrage(Services services, QString dossierProgramme)
    : dialogues_(std::make_unique<DialoguesArretables>(services.dialogues))
    , services_{*dialogues_, services.horloge, services.plateforme}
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

Demarrage::~Demarrage()
{
    setSurEndommagement({});
}

void Demarrage::surEndommagement(BaseDonnees& base)
{
    if (endommagee()) return;
    // Only the data folder's own databases stop the program. Another file (an archive being
    // written, a copy) only refuses its statements: the work on it fails with its message.
    if (commun_ && &base != &commun_->base() && &base != &commun_->baseArchives()) return;
    const QString fichier = QDir::toNativeSeparators(base.fichier());
    ecritureImpossible_ = ecritureImpossible(base);
    if (ecritureImpossible_) {
        messageEndommagement_ = u"Le fichier de données "_qs + fichier
            + u" ne peut plus être écrit : le disque du dossier de données est plein, ou refuse l'écriture."_qs
            + u"\n"_qs + u"Ce qui n'a pas pu être enregistré est perdu ; ce qui était enregistré avant est intact."_qs
            + u"\n"_qs + u"Libérez de la place sur ce disque, puis relancez le programme."_qs + u"\n"_qs
            + u"Le programme va se fermer."_qs;
        qCWarning(lcDemarrage) << "Écriture impossible, arrêt du programme :" << base.fichier();
    } else {
        messageEndommagement_ = u"Le fichier de données "_qs + fichier
            + u" est endommagé : certaines de ses pages ne peuvent plus être lues."_qs + u"\n"_qs
            + u"Le programme va se fermer sans rien y écrire de plus ; ce qui y était enregistré n'a pas été "_qs
            + u"modifié."_qs + u"\n"_qs
            + u"À son prochain démarrage, il vérifiera ce fichier et vous proposera de charger une sauvegarde."_qs;
        qCWarning(lcDemarrage) << "Base endommagée, arrêt du programme :" << base.fichier();
        // The marker of this workstation stays (or is laid when the damage came before it): the
        // next start checks the file before anything else.
        if (!temoin_ && commun_ && !commun_->dossierDonnees().isEmpty())
            TemoinOuverture(commun_->dossierDonnees(), commun_->nomPoste()).poser();
    }
    // Nothing more is said or asked: the work under way ends on its refused statements, then
    // the windows close and the event loops end, outside the statement that found the damage.
    dialogues_->taire();
    // During the start-up, the sequence itself stops before its event loop.
    if (QThread::currentThread()->loopLevel() == 0) return;
    QTimer::singleShot(0, qApp, [] {
        QApplication::closeAllWindows();
        QCoreApplication::exit(1);
    });
}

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
        if (endommagee()) {
            // Found damaged during the start-up: the loop is not entered.
            code = 1;
        } else if (commun_ && commun_->terminaisonDemandee()) {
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
    if (endommagee()) code = 1;

    try {
        sauvegardeALaFermeture();
    } catch (const std::exception& e) {
        if (!erreur) erreur = texteErreur(e);
    }

    if (endommagee()) {
        // The one message: what the refused statements raised meanwhile was not shown.
        dialogues_->propres().erreur(messageEndommagement_);
        code = 1;
    } else if (erreur) {
        services_.dialogues.erreur(messageFatal() + *erreur);
        code = 1;
    }
    fenetre_.reset();
    velorin_.reset();
    commun_.reset();
    // Whatever happened before, the program ends here by itself: a clean stop. A damaged
    // database leaves the marker, so that the next start checks the file first.
    if (temoin_ && (!endommagee() || ecritureImpossible_)) temoin_->retirer();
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
    // From here the data folder's database is worked on: a page found damaged stops the program
    // (the start's own checks above said theirs).
    setSurEndommagement([this](BaseDonnees& base) { surEndommagement(base); });

    // 4. Business data module.
    velorin_ = std::make_unique<DMVelorin>(*commun_);
    velorin_->creer();

    // 5. to 7. Repairs and verification of the data folder.
    if (!commun_->dossierDonnees().isEmpty() && commun_->base().estOuverte()) {
        temoin_ = std::make_unique<TemoinOuverture>(commun_->dossierDonnees(), commun_->nomPoste());
        arretBrutal_ = temoin_->poser();
        reparerColGrille();
        if (!endommagee()) verifierTables();
        if (!endommagee()) reparerDonnees();
    }
    if (ApplicationVelorin::arretDemande() || endommagee()) return;

    // 8. Main window, with the options it reads already in memory.
    if (!commun_->dossierDonnees().isEmpty() && commun_->base().estOuverte()) {
        creerOptionsInitiales(*commun_, velorin_->options());
        velorin_->options().ChargerOptions();
    }
    if (endommagee()) return;
    fenetre_ = creerFenetrePrincipale(*commun_, *velorin_);
    if (endommagee()) return;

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
    if (endommagee()) return;
    // A backup of data that cannot be read would only push a sound one out of the rotation.
    if (commun_ && commun_->donneesInutilisables()) return;
    InfoIni info(commun_ ? commun_->dossierProgramme() : dossierProgramme_);
    if (!info.sauverFermeture()) return;
    if (sauvegarder) sauvegarder(prefixeSauvegardeFermeture, false);
}

} // namespace velorin
