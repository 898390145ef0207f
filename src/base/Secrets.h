#pragma once

#include <QString>

#include <optional>

namespace velorin {

// Where the connection passwords live, never in info.ini nor anywhere in the program or data
// folder (copied, backed up, shared): the desktop's secret store (the Secret Service, through
// libsecret) when one answers on the session bus, else a file of the user's own settings
// folder that only its owner may read. A password written while no secret store answered
// moves into it the next time it is read with one. Each program folder keeps its own.
class CoffreSecrets {
public:
    explicit CoffreSecrets(QString dossierProgramme);

    // The secret of compte ("ParamMail", "ParamFTP"); nullopt when none is kept.
    std::optional<QString> lire(const QString& compte);
    // Keeps the secret (an empty one is erased); false when it could be kept nowhere.
    bool ecrire(const QString& compte, const QString& secret);

    // The owner-only file used without a secret store: "velorin/MotsDePasse.ini" of the user's
    // settings folder ($XDG_CONFIG_HOME, by default ~/.config).
    static QString fichier();

    // Whether a secret store answered the last call.
    bool trousseauUtilise() const { return trousseau_; }

private:
    QString cleFichier(const QString& compte) const;
    std::optional<QString> lireFichier(const QString& compte) const;
    bool ecrireFichier(const QString& compte, const QString& secret);

    QString dossierProgramme_;
    bool trousseau_ = false;
};

// Files the program creates are its owner's only (the database, the settings, the backups, the
// documents of guests): set once at the start of each program.
void reserverFichiersAuProprietaire();
// A network installation's data folder is shared by the users of several workstations: there the
// files are created as the system's settings would create them.
void partagerFichiersCrees();

} // namespace velorin
