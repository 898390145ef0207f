#pragma once

#include "base/Services.h"

#include <QString>

#include <functional>
#include <memory>

class QMainWindow;

namespace velorin {

class BaseDonnees;
class DialoguesArretables;
class DMCommun;
class DMVelorin;
class InstanceUnique;
class TemoinOuverture;
class TSplashScreen;

// The program from start to end: splash, data modules, verification and repairs, main
// window, automatic backup, event loop, and the at-close backup that runs whatever
// happened before it.
class Demarrage {
public:
    Demarrage(Services services, QString dossierProgramme);
    ~Demarrage();

    // Runs the whole sequence; returns the program's exit code.
    int executer();

    // Replaceable pieces (tests install their own).
    std::function<std::unique_ptr<QMainWindow>(DMCommun&, DMVelorin&)> creerFenetrePrincipale;
    // Runs a backup with the given name prefix; attendre asks for the user's acknowledgement.
    std::function<void(const QString& prefixe, bool attendre)> sauvegarder;
    std::function<int()> boucleEvenements;

    DMCommun* commun() const { return commun_.get(); }
    DMVelorin* velorin() const { return velorin_.get(); }
    QMainWindow* fenetrePrincipale() const { return fenetre_.get(); }

    static QString titreApplication() { return QStringLiteral("Gestion de chambres d'hôtes"); }
    static QString messageFatal()
    {
        return QStringLiteral("Le programme a rencontré un problème, et doit s'arrêter : ");
    }

private:
    void demarrer();
    // A database of the data folder found damaged (pages SQLite cannot read) or that can no
    // longer be written: one message, then the stop, nothing more asked nor written.
    void surEndommagement(BaseDonnees& base);
    bool endommagee() const { return !messageEndommagement_.isEmpty(); }
    bool seulSurLeDossier();
    void nettoyerTravaux();
    // Offers the backups, newest first, in place of a damaged or emptied database; true
    // once one is loaded and the data folder opens again.
    bool chargerUneSauvegarde();
    void reparerColGrille();
    void verifierTables();
    bool baseEndommagee();
    void reparerDonnees();
    void sauvegardeAuDemarrage();
    void ouvrirPlanning();
    void sauvegardeALaFermeture();

    // The dialogs of the whole program, silenced once it stops on a damaged database.
    std::unique_ptr<DialoguesArretables> dialogues_;
    Services services_;
    QString dossierProgramme_;
    QString messageEndommagement_;
    bool ecritureImpossible_ = false; // the stop came from a write refused, not a damaged page
    std::unique_ptr<TSplashScreen> splash_;
    std::unique_ptr<DMCommun> commun_;
    std::unique_ptr<DMVelorin> velorin_;
    std::unique_ptr<QMainWindow> fenetre_;
    // Present in the data folder while the program runs on this workstation.
    std::unique_ptr<TemoinOuverture> temoin_;
    // Held while the program runs on the data folder; a start that finds it held ends at once.
    std::unique_ptr<InstanceUnique> instance_;
    bool dejaOuvert_ = false;
    bool arretBrutal_ = false;
    // The data folder was verified at this start (new version, missing index, damage).
    bool verifie_ = false;
};

} // namespace velorin
