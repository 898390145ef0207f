#pragma once

#include "support/DialoguesScriptes.h"
#include "support/HorlogeFactice.h"
#include "support/PlateformeFactice.h"

#include "base/Reglages.h"
#include "base/Services.h"

#include <QTemporaryDir>

namespace velorin {
class BaseDonnees;
}

namespace velorin::test {

// A temporary program folder, optionally with the shipped files beside the program, and
// the fake services every test uses. When the tests run against a database server
// (VELORIN_TEST_SERVEUR holds its connection settings, "host=... port=... dbname=... user=..."),
// the program folder's info.ini names it, with a schema of the test's own, dropped at the end.
class EnvironnementTest {
public:
    explicit EnvironnementTest(bool avecFichiersLivres = true);
    ~EnvironnementTest();
    EnvironnementTest(const EnvironnementTest&) = delete;
    EnvironnementTest& operator=(const EnvironnementTest&) = delete;

    QString programme() const; // with trailing separator
    QString donnees() const; // programme() + "Donnees"
    QString chemin(const QString& relatif) const;
    Services services() { return {dialogues, horloge, plateforme}; }
    // The schema of this test on the server; empty on SQLite.
    const QString& schema() const { return schema_; }

    DialoguesScriptes dialogues;
    HorlogeFactice horloge;
    PlateformeFactice plateforme;

private:
    QTemporaryDir dossier_;
    QString schema_;
    bool schemaPartage_ = false;
};

// Opens the data of env's data folder outside the program's modules: its Velorin.db, or its
// schema on the test server.
void ouvrirBaseDeTest(velorin::BaseDonnees& base, const EnvironnementTest& env);
// The schema of the last test environment created: the workstations a test starts
// (PostesConcurrents.h) work in it too (VELORIN_TEST_SCHEMA).
QString schemaDeTest();

// Whether the tests run against the database server, and its settings (schema "public").
bool surServeurDeTest();
ParamServeur serveurDeTest();
// Runs statements on the test server outside the program (a schema to drop, a lock to hold).
void executerSurServeurDeTest(const QStringList& sql);

// Copies a folder tree.
void copierArborescence(const QString& source, const QString& destination);
// Writes a text file (UTF-8), creating its folder.
void ecrireFichier(const QString& chemin, const QByteArray& contenu);
QByteArray lireFichier(const QString& chemin);
// Writes an installation record table: created by definition, with the row of insertion when
// given. False when the file could not be written.
bool creerDroits(const QString& chemin, const QString& definition, const QString& insertion);
// The program folder of env is a network installation (Droits.db with Reseau true).
bool installationReseau(const EnvironnementTest& env);

} // namespace velorin::test
