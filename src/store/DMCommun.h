#pragma once

#include "base/Reglages.h"
#include "base/Services.h"
#include "store/BaseDonnees.h"
#include "store/Disposition.h"

#include <QDate>
#include <QString>

namespace velorin {

// The common data module: program and data folders, the database of the data folder,
// and what every workstation keeps of its own (layouts, colours, trace).
class DMCommun {
public:
    DMCommun(Services services, const QString& dossierProgramme);

    // The creation steps run at start-up: pending schema description, refresh period,
    // choice and creation of the data folder, the database. Errors are shown and ask for
    // the program to end (terminaisonDemandee).
    void creer();

    Services& services() { return services_; }
    // Always with a trailing separator.
    const QString& dossierProgramme() const { return dossierProgramme_; }
    // Without a trailing separator; empty when none could be chosen.
    const QString& dossierDonnees() const { return dossierDonnees_; }
    // The data folder of the main site, which keeps the archive register while archived
    // data is shown.
    const QString& dossierDonneesPrincipal() const { return dossierPrincipal_; }
    bool reseau() const { return reseau_; }
    bool terminaisonDemandee() const { return terminaisonDemandee_; }
    // True when the data folder or its database cannot be used at all (a damaged or emptied
    // file, a folder that cannot be written): the database is closed and start-up stops
    // before anything else reads or writes them.
    bool donneesInutilisables() const { return donneesInutilisables_; }
    void demanderTerminaison() { terminaisonDemandee_ = true; }
    // The program's start-up offers to load a backup in place of a damaged or emptied
    // database: set before creer, the message about such a file is not shown but left to it
    // (baseARemplacer, messageBase).
    void proposerChargement() { chargementPropose_ = true; }
    // The database file is damaged, or emptied and the owner did not take empty tables: a
    // backup may take its place. The data is unusable meanwhile (donneesInutilisables).
    bool baseARemplacer() const { return baseARemplacer_; }
    // What is wrong with the database file, in French, for the message that offers a backup.
    const QString& messageBase() const { return messageBase_; }
    // The database file to replace cannot be read at all (rather than emptied).
    bool baseIllisible() const { return baseIllisible_; }
    // After a backup was loaded in place of the database: opens the data folder again as
    // creer does, and tells whether it can be used now.
    bool reprendreApresChargement();
    // Opens the archive register of the data folder (which becomes the main one): a backup
    // loaded in place of a damaged database has its tables verified there too.
    void ouvrirBaseArchives();
    // Refresh period of network installations, in milliseconds.
    int periodeRafraichissement() const { return periodeMs_; }
    void lireFrequence();
    const QString& utilisateurTrace() const { return utilisateurTrace_; }

    InfoIni& info() { return info_; }
    // The database of the current data folder.
    BaseDonnees& base() { return base_; }
    QString fichierBase() const;
    // The archive register, in the main data folder whatever folder is current, so that a
    // restore or an opened archive never touches it.
    BaseDonnees& baseArchives() { return baseArchives_; }
    // The database that holds a table: the archive register's own, or the data folder's.
    BaseDonnees& baseDeTable(const QString& table);

    // Whether the data of that folder is on the database server: info.ini's [Serveur] names one,
    // and the folder is the workstation's data folder (archives and other sites stay files).
    bool donneesSurServeur(const QString& dossier) const;
    // Makes dossier the current data folder and opens its database.
    void setDossierDonnees(const QString& dossier);
    // Opens the database of the current data folder unless it is already open on it: every
    // service queries that one handle. A failure is shown.
    void AffecterDossier();

    // True while the data of an archive is shown instead of the current period; the
    // archive's first and last day (the planning opens on the first one).
    bool archivesAffichees() const { return archivesAffichees_; }
    QDate debutArchive() const { return debutArchive_; }
    QDate finArchive() const { return finArchive_; }
    // Set by the opening and the leaving of an archive.
    void setArchivesAffichees(bool affichees, const QDate& debut = {}, const QDate& fin = {})
    {
        archivesAffichees_ = affichees;
        debutArchive_ = affichees ? debut : QDate();
        finArchive_ = affichees ? fin : QDate();
    }

    // The computer's network name, at most 15 characters, or "Ordinateur Inconnu".
    QString nomPoste() const;

    // Window places, column widths and choices, colours and holidays (Disposition.h).
    Disposition disposition() { return Disposition(*this); }
    // The colour settings of the program, as last read.
    const TCouleurs& couleurs() const { return couleurs_; }
    // Reads the colour settings of the current data folder (defaults for those not stored).
    void LireCouleurs();
    // Stores the colour settings and makes them the current ones.
    bool EnregistrerCouleurs(const TCouleurs& valeurs);

    void TracerEvenement(const QString& message);
    void TracerEtAfficher(const QString& message);

    static QString nomBase() { return QStringLiteral("Velorin.db"); }
    static QString nomBaseArchives() { return QStringLiteral("Archives.db"); }
    static QString tableArchives() { return QStringLiteral("Archives"); }

private:
    void remplacerStructures();
    void ouvrirBase();
    void choisirDossierDonnees();
    // The start-up checks of the data folder and of its database; false (after one message)
    // when they cannot be used.
    bool dossierInscriptible();
    bool baseUtilisable(bool existait, qint64 taille);
    bool disquePlein();
    void ouvrirDonnees();
    void arreterSansDonnees(const QString& message);
    void remplacerBase(const QString& constat, bool illisible);

    Services services_;
    QString dossierProgramme_;
    QString dossierDonnees_;
    QString dossierPrincipal_;
    QString dossierServeur_;
    bool reseau_ = false;
    bool terminaisonDemandee_ = false;
    bool donneesInutilisables_ = false;
    bool chargementPropose_ = false;
    bool baseARemplacer_ = false;
    bool baseIllisible_ = false;
    QString messageBase_;
    int periodeMs_ = 5000;
    QString utilisateurTrace_;
    InfoIni info_;
    TCouleurs couleurs_ = couleursParDefaut();
    BaseDonnees base_;
    BaseDonnees baseArchives_;
    bool archivesAffichees_ = false;
    QDate debutArchive_;
    QDate finArchive_;
};

} // namespace velorin
