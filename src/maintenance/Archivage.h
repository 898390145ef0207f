#pragma once

#include <QDate>
#include <QList>
#include <QString>

namespace velorin {

class BaseDonnees;
class DMCommun;
class AccesDonnees;
class Progression;

// One record of the archive register (Archives.db of the main data folder).
struct TArchive {
    int Identifiant = 0;
    QDate DateDeb;
    QDate DateFin;
    QString Nom;
    QDate DateArch;
};

// Archives: a period of activity copied into a folder of its own beside the program,
// optionally removed from the main data, and opened later in place of the main data.
class Archivage {
public:
    Archivage(DMCommun& commun, AccesDonnees& acces);

    // Conserver trims an archive copy to the period; Supprimer removes the period from the
    // main data.
    enum class Mode { Conserver, Supprimer };

    // True when no archive of the register has exactly these two days.
    bool PeriodeArchivable(const QDate& debut, const QDate& fin);

    // The identifier of the next archive, handed out once (its prior backup carries it);
    // 0 after a failure (shown).
    int NouvelleArchive();

    // Copies the data folder into the archive folder of identifiant (allocated when 0),
    // trims the copy to the period, registers it and, when supprimer, removes the period
    // from the main data in one transaction. The database enters the archive as a copy made
    // by SQLite; a failed copy or trim stops everything before the main data is touched.
    // Returns the archive's identifier, 0 when it was not made (the reason is shown).
    int CreerArchive(const QString& nom, bool supprimer, Progression* progression, const QDate& debut, const QDate& fin,
        int identifiant = 0);

    // Applies the period rules to an open database, one statement per step, in one
    // transaction: on failure nothing of it is kept and the error is thrown.
    void LimiterAPeriode(Mode mode, BaseDonnees& base, const QDate& debut, const QDate& fin, Progression* progression);

    // The register, in identifier order; empty after a failure (shown).
    QList<TArchive> ListeArchives();

    // Makes the archive's folder the current data folder, verified, in archive mode. An
    // archive whose folder or database is gone is refused with a message and nothing
    // changes. The main window is to be told (WMChangerArchives) by the caller.
    bool ConsulterArchive(const TArchive& archive, Progression* progression);
    // Back to the main data folder, archive mode off.
    bool RevenirDonneesPrincipales();
    // Deletes the archive's files, its folder when it is then empty, and its register record.
    bool SupprimerArchive(const TArchive& archive);

    // Program folder + "Archives/Arch-" + identifier on five digits.
    static QString dossierArchive(const QString& dossierProgramme, int identifiant);
    // "AvantArch-" + identifier on five digits + "-" + yyyyMMdd + ".zip".
    static QString nomSauvegardeAvant(int identifiant, const QDate& jour);

private:
    void copierDonnees(const QString& dossier, Progression* progression);
    void copierBase(const QString& dossier, Progression* progression);
    void finirBase(const QString& dossier, const QDate& debut, const QDate& fin, Progression* progression);

    DMCommun& commun_;
    AccesDonnees& acces_;
};

} // namespace velorin
