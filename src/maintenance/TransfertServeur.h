#pragma once

#include "base/Reglages.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace velorin {

class Progression;

// One table of a transfer and its proof: the rows on each side and whether every row is the
// same on both (the checksums of their values, read the same way on both engines).
struct TableTransferee {
    QString nom;
    qint64 lignesSQLite = 0;
    qint64 lignesServeur = 0;
    bool sommesEgales = false;
    // Empty texts of date, time and number columns, stored as null values on the other side.
    qint64 videsDevenusNuls = 0;
    bool egale() const { return sommesEgales && lignesSQLite == lignesServeur; }
};

// The result of a transfer, an export or a comparison.
struct BilanTransfert {
    QList<TableTransferee> tables;
    // Tables of the source that the description does not list (work tables): not copied.
    QStringList tablesIgnorees;
    // The copy was kept (committed on the server, the file written): only when every table is
    // equal on both sides.
    bool effectue = false;
    // After a transfer asked to put the file aside: its new path, or why it could not be renamed
    // (the copy on the server is kept all the same).
    QString fichierRetire;
    QString echecRetrait;

    bool egal() const;
    qint64 videsDevenusNuls() const;
    // The tables that differ, by name.
    QStringList tablesDifferentes() const;
    // The report shown to the owner, one line per table.
    QString texte() const;
};

// Moves the data of a data folder (its Velorin.db) into a schema of the database server and
// back, table by table, with the proof that both sides hold the same rows. The tables are
// created from the schema description shipped in StructuresTables, as the table verification
// creates them; the archive register stays a file of the data folder and is not moved.
class TransfertServeur {
public:
    // dossierProgramme holds StructuresTables; progression (a label and a bar) may be null.
    explicit TransfertServeur(QString dossierProgramme, Progression* progression = nullptr);

    // Copies the Velorin.db of the data folder into the server's schema, which must hold none
    // of the program's tables, in one server transaction, kept only when every table is proven
    // equal on both sides. The file is only read (under its write lock, so that nothing changes
    // it meanwhile). Throws Erreur when the copy cannot be made (connection, non-empty schema, a
    // value the server refuses).
    // With retrait, a kept copy is followed by retirerFichier(dossierDonnees, retrait) before the
    // file's write lock is released: a workstation that was waiting to save into the file then
    // finds it moved and saves nothing there, rather than after the copy into a file put aside.
    BilanTransfert transfererVersServeur(
        const QString& dossierDonnees, const ParamServeur& serveur, const QDateTime& retrait = {});

    // Writes the server's schema into a new Velorin.db of dossierDonnees, which must not hold
    // one yet; the file is removed again unless every table is proven equal.
    BilanTransfert exporterVersSQLite(const ParamServeur& serveur, const QString& dossierDonnees);

    // The proof alone: the data folder's Velorin.db compared with the server's schema.
    BilanTransfert comparer(const QString& dossierDonnees, const ParamServeur& serveur);

    // After a transfer: the data folder's Velorin.db renamed "Velorin.db.transfere-yyyyMMdd-HHmmss",
    // so that no workstation opens it any more; the new path. Throws Erreur when it cannot be.
    static QString retirerFichier(const QString& dossierDonnees, const QDateTime& maintenant);

private:
    QString dossierProgramme_;
    Progression* progression_ = nullptr;
};

} // namespace velorin
