// velorin-sync [--publier] [--delai=SECONDES] [dossier]: reads the booking platforms' calendars
// of every active feed into the planning, without a window, for a timer; with --publier, then
// publishes the planning and the calendars as the planning screen does. One line per feed, then
// one per conflict; exit code 0 when everything succeeded, 1 otherwise.

#include "base/DialoguesConsole.h"
#include "base/Erreur.h"
#include "base/Horloge.h"
#include "base/Plateforme.h"
#include "base/Reglages.h"
#include "base/Secrets.h"
#include "base/Version.h"
#include "composition/DMVelorin.h"
#include "planning/CalendriersPlateformes.h"
#include "planning/PagesWeb.h"
#include "planning/PublicationWeb.h"
#include "store/DMCommun.h"
#include "store/DecisionVerification.h"
#include "store/DossierCommande.h"
#include "store/VerificationTables.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

using namespace velorin;

namespace {

void afficher(const QString& texte)
{
    std::printf("%s\n", texte.toLocal8Bit().constData());
    std::fflush(stdout);
}

constexpr int codeEchec = 1;
constexpr int codeUsage = 64;

void usage()
{
    afficher(u"Usage : velorin-sync [--publier] [--delai=SECONDES] [dossier]"_qs);
    afficher(u"  Lit les calendriers actifs des plateformes de réservation dans le planning du dossier de"_qs);
    afficher(u"  données (par défaut celui du programme, ou le dossier réseau d'une installation en réseau)."_qs);
    afficher(u"  Avec --publier, met ensuite à jour le planning et les calendriers sur internet."_qs);
    afficher(u"  --delai : durée permise pour télécharger chaque calendrier (60 secondes par défaut)."_qs);
}

// Nothing is opened or started on the screen from a timer: the action the options chose for
// after a publication belongs to the program's window.
class PlateformeSansEcran : public PlateformeSysteme {
public:
    bool demarrer(const QString&, const QStringList&) override { return false; }
    bool ouvrir(const QString&) override { return false; }
    void amenerAuPremierPlan() override { }
};

// The data folder may be used as the program would after its start-up: no verification of the
// tables running on another workstation, and tables already verified by this version (a
// headless run never changes the structure of a shared folder under the users' feet).
QString raisonDossierInutilisable(DMCommun& commun)
{
    VerifIni verif(commun.dossierDonnees());
    if (verif.fichier().existe() && verif.enCours(false))
        return u"La vérification des tables est en cours sur un autre poste depuis le "_qs + verif.dateDebut().trimmed()
            + u" : la synchronisation n'est pas faite."_qs;
    if (!verif.fichier().existe() || verif.version() != texteVersionProgramme()
        || VerificationTables(commun).indexManquants())
        return u"Les tables du dossier de données n'ont pas été vérifiées par cette version du programme : démarrez "
               "Velorin une fois sur ce dossier, puis relancez la synchronisation."_qs;
    return {};
}

bool publier(DMVelorin& velorin)
{
    DMCommun& commun = velorin.commun();
    const auto rangs = commun.disposition().LireDisposition(PublicationWeb::cleEcran());
    const int style = rangs && rangs->size() > 2 ? rangs->at(2).PosX : stylesPlanning::ICal;
    // The pages span the planning screen's last choice for "Màj planning internet" (12 months when
    // it was never chosen); the calendars always cover their own horizon.
    const auto planning = commun.disposition().LireDisposition(u"TFrmPlanning"_qs);
    const int etendue = planning && planning->size() > 2 && planning->at(2).Autre >= 0 && planning->at(2).Autre <= 12
        ? planning->at(2).Autre
        : 12;
    const auto parametres = [&] { return commun.info().connexion(InfoIni::Connexion::Ftp); };
    // The pages of the style last chosen, and the calendars the platforms read back.
    bool fait = true;
    for (int s : {style, stylesPlanning::ICal}) {
        if (s < 0 || s >= stylesPlanning::nombre) continue;
        fait = PublicationWeb(velorin.commun(), velorin.acces(), velorin.options())
                   .PublierDepuisPlanning(s, etendue, parametres)
            && fait;
        if (s == stylesPlanning::ICal) break;
    }
    afficher(fait ? u"Publication : faite"_qs : u"Publication : échec"_qs);
    return fait;
}

} // namespace

int main(int argc, char* argv[])
{
    reserverFichiersAuProprietaire();
    QCoreApplication application(argc, argv);
    bool avecPublication = false;
    int delaiMs = CalendriersPlateformes::delaiTotalParDefautMs;
    QString dossier;
    for (const QString& argument : QCoreApplication::arguments().mid(1)) {
        if (argument == u"--publier"_qs) {
            avecPublication = true;
        } else if (argument.startsWith(u"--delai="_qs)) {
            bool nombre = false;
            const int secondes = argument.mid(8).toInt(&nombre);
            if (!nombre || secondes < 1 || secondes > 3600) {
                usage();
                return codeUsage;
            }
            delaiMs = secondes * 1000;
        } else if (argument == u"-h"_qs || argument == u"--help"_qs) {
            usage();
            return 0;
        } else if (argument.startsWith(u'-') || !dossier.isEmpty()) {
            usage();
            return codeUsage;
        } else {
            dossier = argument;
        }
    }

    DialoguesConsole dialogues;
    HorlogeSysteme horloge;
    PlateformeSansEcran plateforme;
    try {
        // A data folder holds Velorin.db; that of a server installation, whose data is on the
        // server, only the archive register.
        const bool surServeur = InfoIni(QCoreApplication::applicationDirPath()).serveurActif();
        if (!dossier.isEmpty() && !QFileInfo(QDir(dossier).filePath(DMCommun::nomBase())).isFile()
            && !(surServeur && QFileInfo(QDir(dossier).filePath(DMCommun::nomBaseArchives())).isFile())) {
            afficher(
                u"Le dossier %1 n'est pas un dossier de données de Velorin."_qs.arg(QDir::toNativeSeparators(dossier)));
            return codeEchec;
        }
        // The given folder is the only one opened: the program folder is only read.
        DMCommun commun({dialogues, horloge, plateforme}, QCoreApplication::applicationDirPath());
        imposerDossierDonnees(dossier);
        commun.creer();
        if (commun.terminaisonDemandee() || commun.donneesInutilisables()) return codeEchec;
        const QString raison = raisonDossierInutilisable(commun);
        if (!raison.isEmpty()) {
            afficher(raison);
            return codeEchec;
        }
        DMVelorin velorin(commun);
        velorin.AffecterDossier();
        velorin.options().ChargerOptions();
        if (!dialogues.erreurs().isEmpty()) return codeEchec;

        bool reussi = true;
        CalendriersPlateformes calendriers(
            velorin.commun(), velorin.acces(), velorin.options(), velorin.reservations());
        calendriers.setDelaiTotal(delaiMs);
        const QList<ResultatSynchro> resultats = calendriers.SynchroniserTout();
        int conflits = 0;
        for (const ResultatSynchro& r : resultats) {
            afficher(r.ligne());
            reussi = reussi && r.reussi;
            conflits += r.conflits;
        }
        if (resultats.isEmpty()) afficher(u"Aucun calendrier de plateforme actif."_qs);
        // Whoever reads the timer's log must know which stay to look at.
        if (conflits > 0)
            for (const ConflitFlux& c : calendriers.Conflits()) afficher(u"Conflit : "_qs + c.texte());
        if (avecPublication) reussi = publier(velorin) && reussi;
        return reussi && dialogues.erreurs().isEmpty() ? 0 : codeEchec;
    } catch (const std::exception& e) {
        dialogues.erreur(texteErreur(e));
        return codeEchec;
    }
}
