#pragma once

#include "base/Erreur.h"
#include "base/Reglages.h"
#include "store/Dialecte.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

namespace velorin {

// One database and its connection: a file (SQLite), or a schema of a database server
// (PostgreSQL) that several workstations share. Every statement binds its values as
// parameters; a failure throws Erreur with the engine's text.
class BaseDonnees {
public:
    BaseDonnees();
    ~BaseDonnees();
    BaseDonnees(const BaseDonnees&) = delete;
    BaseDonnees& operator=(const BaseDonnees&) = delete;

    // Opens (and creates when missing) the database file; closes the previous one.
    void ouvrir(const QString& fichier);
    // Opens a private database in memory.
    void ouvrirEnMemoire();
    // Connects to a database server (the schema is created when missing); closes the previous
    // database. A server that does not answer within 10 seconds fails with its reason.
    void ouvrirServeur(const ParamServeur& serveur);
    void fermer();
    bool estOuverte() const;
    Moteur moteur() const { return moteur_; }
    bool surServeur() const { return moteur_ == Moteur::PostgreSQL; }
    // The server's settings, when surServeur().
    const ParamServeur& serveur() const { return serveur_; }
    // The file, or for a server "base (schéma) sur hôte:port", as messages name it.
    const QString& fichier() const { return fichier_; }
    const QString& nomConnexion() const { return nomConnexion_; }
    QSqlDatabase db() const;

    // Runs one statement with positional (?) or named (:Nom) values; throws on failure.
    QSqlQuery executer(const QString& sql, const QVariantList& valeurs = {});
    QSqlQuery executer(const QString& sql, const QVariantMap& valeurs);
    // First column of the first row, or an invalid QVariant when there is no row.
    QVariant valeur(const QString& sql, const QVariantList& valeurs = {});
    // Runs a statement kept prepared on this connection until it closes (another data folder
    // opened), for the reads an operation repeats at each call. Its previous result ends; the
    // caller finish()es it once read, so that it holds no read lock.
    QSqlQuery& executerPreparee(const QString& sql, const QVariantList& valeurs = {});
    // Ends the results of every kept statement (after an error while one was being read).
    void terminerPreparees();

    // Table names are compared without regard to letter case.
    bool tableExiste(const QString& table) const;
    // The table's name as stored, or empty when it does not exist.
    QString nomTable(const QString& table) const;
    QStringList tables() const;
    QStringList colonnes(const QString& table) const;
    // An empty record of the table's columns (the server's row number aside).
    QSqlRecord enregistrementVide(const QString& table) const;
    // The indexes of a table: name, indexed columns in order, and whether the index was
    // created by a statement (rather than by the engine for a constraint).
    struct Index {
        QString nom;
        QStringList colonnes;
        bool nomme = true;
    };
    QList<Index> index(const QString& table);
    // On the server, the columns of the table that hold texts (lower case), for the indexes
    // that ignore letter case; empty on SQLite, where any column may.
    QStringList colonnesTexte(const QString& table);
    // The columns of the table with their declared types as SQLite writes them ("CHAR(50)",
    // "INTEGER", "DATE", "FLOAT", "BOOLEAN", "TEXT", "TIME"), in the table's order; on the server,
    // its types named so.
    QList<std::pair<QString, QString>> typesDeclares(const QString& table);

    // Transaction nesting, used by Transaction.
    void commencerTransaction();
    void validerTransaction();
    void annulerTransaction();
    int profondeurTransaction() const { return profondeur_; }

private:
    struct Preparees;
    std::unique_ptr<Preparees> preparees_;
    void preparerServeur();
    QSqlQuery executerDirect(const QString& sql);
    Erreur echec(const QString& texte);
    void verifierTransaction() const;
    void lireTablesServeur() const;

    QString nomConnexion_;
    QString fichier_;
    int profondeur_ = 0;
    Moteur moteur_ = Moteur::SQLite;
    ParamServeur serveur_;
    QString echecTransaction_;
};

// Writes that belong together: rolled back unless valider() was called. Nested
// transactions become save points of the outer one.
class Transaction {
public:
    explicit Transaction(BaseDonnees& base);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void valider();

private:
    BaseDonnees& base_;
    bool terminee_ = false;
};

} // namespace velorin
