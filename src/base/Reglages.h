#pragma once

#include "base/FichierIni.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace velorin {

class Dialogues;

// One line of [Sites]: the name shown to the user and its data folder.
struct Site {
    QString nom;
    QString dossier;
};

// Account of [ParamMail] or [ParamFTP].
struct ParamConnexion {
    QString utilisateur;
    QString motPasse;
    QString hote;
    QString repDest;
    QString port;
    // "Exiger une connexion chiffrée": a server that cannot encrypt is refused rather than
    // given the password in clear (on unless the owner unticks it).
    bool chiffrementExige = true;
    // The public key of a certificate the owner chose to trust although the system does not
    // ("sha256//" and its hash in base 64); empty: the system's trust only.
    QString clePublique{};
};

// [Serveur]: the database server of a workstation whose data is on PostgreSQL rather than in the
// data folder's Velorin.db. No base: the embedded database of the data folder.
struct ParamServeur {
    QString hote; // a name, an address or a socket folder
    int port = 5432;
    QString base;
    QString utilisateur;
    QString motPasse; // kept apart (CoffreSecrets), never in info.ini
    // The schema holding the tables, "public" unless several houses share one database.
    QString schema = QStringLiteral("public");
    bool actif() const { return !base.trimmed().isEmpty(); }
};

// Connection settings written as PostgreSQL's tools write them ("host=... port=... dbname=...
// user=... [password=...] [schema=...]", separated by spaces); the password, when not given,
// is PGPASSWORD's. Throws Erreur on an unknown key or without a database.
ParamServeur lireParamServeur(const QString& texte);

// The keys of [Missivo], written together by the mail settings screen.
struct ReglagesMessagerie {
    QString nomProgMail;
    bool fermerProg = false;
    bool garderFerme = false;
    bool assistant = false;
    // Documents and mails leave straight through the mail account (SMTP), the PDF attached.
    bool envoiDirect = false;
};

// info.ini, the settings of the installation, in the program folder.
class InfoIni {
public:
    enum class Connexion { Mail, Ftp };

    explicit InfoIni(const QString& dossierProgramme);
    FichierIni& fichier() { return fichier_; }
    const QString& dossierProgramme() const { return dossierProgramme_; }

    // [SauvegardesAuto]
    bool faireSauvegarde() const;
    void setFaireSauvegarde(bool valeur);
    int nbJours(int defaut = 0) const;
    void setNbJours(int valeur);
    int nbFic(int defaut = 0) const;
    void setNbFic(int valeur);
    QString repDest() const; // default: Sauvegardes in the program folder
    void setRepDest(const QString& dossier);
    bool sauverFermeture() const;
    void setSauverFermeture(bool valeur);
    // Writes NbJours = 7, FaireSauvegarde = 1 and NbFic = 4 when NbJours is absent or 0;
    // returns the number of days to use.
    int nbJoursAvecDefauts();

    // [Reseau]
    QString dossierReseau() const;
    void setDossierReseau(const QString& dossier);
    int frequence() const; // seconds, default 5
    void setFrequence(int secondes);

    // [Missivo]
    ReglagesMessagerie messagerie() const;
    // The setters below return false when info.ini could not be written (nothing changed).
    bool setMessagerie(const ReglagesMessagerie& reglages);
    // The message of a screen whose OK could not write info.ini.
    static QString messageEcritureImpossible();

    // [Sites]: in file order; an empty section first receives Principal = donnees.
    QList<Site> sites();
    bool setSites(const QList<Site>& sites); // erases and rewrites the whole section
    QString dossierSite(const QString& nom) const;

    // [ParamMail] and [ParamFTP]; the password is kept apart (CoffreSecrets). A password an
    // earlier version left in info.ini moves there at its first reading.
    ParamConnexion connexion(Connexion genre) const;
    bool setConnexion(Connexion genre, const ParamConnexion& valeurs);
    // [Serveur]; the password is kept apart (CoffreSecrets, account "Serveur").
    ParamServeur serveur() const;
    // Whether [Serveur] names a database (without reading the password).
    bool serveurActif() const;
    bool setServeur(const ParamServeur& valeurs);
    QString siteAOuvrir(int style) const;
    QString progAOuvrir(int style) const;
    // Both keys of one publishing style, written together.
    bool setAOuvrir(int style, const QString& site, const QString& programme);

private:
    QString dossierProgramme_;
    mutable FichierIni fichier_;
};

// Network data folder of a network installation (may prompt); empty when none was chosen.
QString dossierDonneesReseau(InfoIni& info, Dialogues& dialogues);
// Asks for a network folder; an existing choice is written to [Reseau] Dossier and returned.
QString choisirDossierReseau(InfoIni& info, Dialogues& dialogues);

} // namespace velorin
