#pragma once

#include "base/Reglages.h"
#include "planning/PagesWeb.h"
#include "reseau/Transfert.h"

#include <QDate>
#include <QString>

#include <functional>

namespace velorin {

class DMCommun;
class AccesDonnees;
class GestionOptions;

// The publication of the planning on the owner's web site: the files are written (PagesWeb),
// sent by FTP, and an address may be opened or a program started afterwards.
class PublicationWeb {
public:
    PublicationWeb(DMCommun& commun, AccesDonnees& acces, GestionOptions& options);

    // Shown while a file goes (the screens show its name and a bar, and let window events run).
    void setProgression(ProgressionTransfert progression) { progression_ = std::move(progression); }
    // Time-outs of the FTP connection.
    void setDelais(int connexionMs, int inactiviteMs)
    {
        delaiConnexionMs_ = connexionMs;
        delaiInactiviteMs_ = inactiviteMs;
    }

    // Sends the files of the style; true (after "L'envoi s'est terminé sans erreur.") only
    // when every file was stored.
    bool EnvoyerPlanningFTP(int style, const ParamConnexion& parametres);
    // Creates the files, sends them when envoyer is set (else tells where they are), then runs
    // the action chosen for after the publication. False when the files could not be created.
    bool PublierPlanning(const TOptionsPlanning& options, const TOptionsExportPlan& export_, bool envoyer,
        const ParamConnexion& parametres);
    // Publishing from the planning screen with the choices last saved by the export screen,
    // from today to the end of the span indexMaj of its list. obtenirParametres is the
    // connection settings dialog's "get" entry point.
    bool PublierDepuisPlanning(int style, int indexMaj, const std::function<ParamConnexion()>& obtenirParametres);

    // The period of a publication from the planning screen.
    static TOptionsPlanning periodeDepuisPlanning(int style, int indexMaj, const QDate& aujourdhui);
    // The server of the [ParamFTP] settings: port Port, or 21 when empty or invalid.
    ServeurDistant serveur(const ParamConnexion& parametres) const;

    // The saved choices of the export screen and its accompanying text.
    static QString cleEcran() { return QStringLiteral("TFrmExportPlanning"); }
    static QString fichierTexte() { return QStringLiteral("TexteAccPlanInt.txt"); }
    // TexteAccPlanInt.txt of the data folder: UTF-8, else Windows-1252; empty when absent.
    QString LireTexteAccompagnement();
    bool EnregistrerTexteAccompagnement(const QString& texte);

    // Opens the site and starts the program of the options (never through a shell).
    void ActionApresEnvoi(const QString& site, const QString& programme);

private:
    DMCommun& commun_;
    AccesDonnees& acces_;
    GestionOptions& options_;
    ProgressionTransfert progression_;
    int delaiConnexionMs_ = 20000;
    int delaiInactiviteMs_ = 30000;
};

} // namespace velorin
