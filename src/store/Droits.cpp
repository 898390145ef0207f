/*
 * Moves the rights record from the program folder's Donnees subfolder up beside the program, and
 * reads from that record whether the installation works over a network. Every file and folder name
 * is looked up without regard to case, so a name stored in other letters is still found.
 * installationReseau opens the record read-only under its own named connection and removes that
 * connection before it returns, so each call leaves no connection behind.
 */
#include "store/Droits.h"

#include "base/Fichiers.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>

namespace velorin::droits {

void relocaliser(const QString& dossierProgramme)
{
    // Nothing is done when there is no Donnees subfolder or no record inside it.
    const QString donnees = fichiers::trouverSansCasse(dossierProgramme, QStringLiteral("Donnees"));
    if (donnees.isEmpty()) return;
    const QString dansDonnees = fichiers::trouverSansCasse(donnees, nomFichier);
    if (dansDonnees.isEmpty()) return;
    // A record already beside the program is never overwritten; the copy is made only when none
    // stands there.
    if (fichiers::trouverSansCasse(dossierProgramme, nomFichier).isEmpty())
        QFile::copy(dansDonnees, QDir(dossierProgramme).filePath(nomFichier));
    // Removed only once a record stands beside the program: a failed copy (a program folder
    // that cannot be written) must not lose it.
    if (!fichiers::trouverSansCasse(dossierProgramme, nomFichier).isEmpty()) QFile::remove(dansDonnees);
}

bool installationReseau(const QString& dossierProgramme)
{
    const QString chemin = fichiers::trouverSansCasse(dossierProgramme, nomFichier);
    // No record beside the program reads as false.
    if (chemin.isEmpty()) return false;
    bool reseau = false;
    const QString connexion = QStringLiteral("velorin_droits");
    {
        // The connection lives in this inner block so that it is destroyed before removeDatabase
        // runs, which Qt needs to drop a connection that is no longer in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connexion);
        db.setDatabaseName(chemin);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        // A file that does not open, or has no Droits table or no Reseau column, leaves the answer
        // false.
        if (db.open()) {
            QString table;
            const QStringList tables = db.tables();
            for (const QString& nom : tables)
                if (nom.compare(QStringLiteral("Droits"), Qt::CaseInsensitive) == 0) table = nom;
            if (!table.isEmpty()) {
                const QSqlRecord structure = db.record(table);
                int colonne = -1;
                for (int i = 0; i < structure.count(); ++i)
                    if (structure.fieldName(i).compare(QStringLiteral("Reseau"), Qt::CaseInsensitive) == 0) colonne = i;
                if (colonne >= 0) {
                    QSqlQuery requete(db);
                    if (requete.exec(
                            QStringLiteral("SELECT \"%1\" FROM \"%2\"").arg(structure.fieldName(colonne), table))
                        && requete.next()) {
                        const QVariant valeur = requete.value(0);
                        const QString texte = valeur.toString().trimmed().toLower();
                        // Only the first row is read. A text "true" in any case counts, as does
                        // any value whose integer reading is not zero: 1 or "1" give true, while
                        // "false", "0", an empty text or NULL give false.
                        reseau = texte == QLatin1String("true") || (valeur.toInt() != 0);
                    }
                }
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(connexion);
    return reseau;
}

} // namespace velorin::droits
