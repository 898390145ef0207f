/*
 * Builds the temporary folders and database targets the tests run against. EnvironnementTest
 * copies the shipped resource tree into a temporary program folder. When VELORIN_TEST_SERVEUR is
 * set, it picks a schema, exports a newly created one, stores it in a process-wide slot read by
 * schemaDeTest and writes it into the folder's settings; its destructor drops that schema unless
 * it was inherited. ouvrirBaseDeTest then opens either the folder's Velorin.db or that schema. The
 * other helpers copy, write and read files and run statements through short-lived named
 * connections.
 */
#include "support/DossiersTest.h"

#include "store/BaseDonnees.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace velorin::test {

bool surServeurDeTest()
{
    // Blank or whitespace-only values count as unset.
    return !qEnvironmentVariable("VELORIN_TEST_SERVEUR").trimmed().isEmpty();
}

ParamServeur serveurDeTest()
{
    return lireParamServeur(qEnvironmentVariable("VELORIN_TEST_SERVEUR"));
}

void executerSurServeurDeTest(const QStringList& sql)
{
    // The inner block destroys db and q before removeDatabase, which Qt requires of a connection
    // being removed.
    const QString nom = QStringLiteral("serveur_test");
    {
        const ParamServeur serveur = serveurDeTest();
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), nom);
        db.setHostName(serveur.hote);
        db.setPort(serveur.port);
        db.setDatabaseName(serveur.base);
        db.setUserName(serveur.utilisateur);
        db.setPassword(serveur.motPasse);
        // Statements run in order; an unreachable server or a failing statement is silently
        // skipped.
        if (db.open()) {
            QSqlQuery q(db);
            for (const QString& instruction : sql) q.exec(instruction);
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(nom);
}

namespace {
// Holds the schema of the latest server environment for the whole process.
QString& dernierSchema()
{
    static QString schema;
    return schema;
}
} // namespace

QString schemaDeTest()
{
    return dernierSchema();
}

void ouvrirBaseDeTest(BaseDonnees& base, const EnvironnementTest& env)
{
    if (env.schema().isEmpty()) {
        base.ouvrir(QDir(env.donnees()).filePath(QStringLiteral("Velorin.db")));
        return;
    }
    ParamServeur serveur = serveurDeTest();
    serveur.schema = env.schema();
    base.ouvrirServeur(serveur);
}

EnvironnementTest::EnvironnementTest(bool avecFichiersLivres)
{
    dossier_.setAutoRemove(true);
    if (avecFichiersLivres) copierArborescence(QStringLiteral(VELORIN_RESSOURCES_DIR), dossier_.path());
    if (surServeurDeTest()) {
        // Numbers environments within the process, so pid 4321 gives essai_4321_1, then
        // essai_4321_2.
        static int compteur = 0;
        // A workstation started by a test works in that test's schema, which it receives at its
        // start; a test creates its own and hands it on to the processes it starts.
        static const QString herite = qEnvironmentVariable("VELORIN_TEST_SCHEMA");
        // Read once, before the first qputenv below: a process started without a schema creates a
        // new one per environment, while one started with it reuses it and never drops it.
        schema_ = herite;
        schemaPartage_ = !schema_.isEmpty();
        if (!schemaPartage_) {
            schema_ = QStringLiteral("essai_%1_%2").arg(QCoreApplication::applicationPid()).arg(++compteur);
            qputenv("VELORIN_TEST_SCHEMA", schema_.toUtf8());
        }
        dernierSchema() = schema_;
        ParamServeur serveur = serveurDeTest();
        serveur.schema = schema_;
        InfoIni(programme()).setServeur(serveur);
    }
}

EnvironnementTest::~EnvironnementTest()
{
    // Drops only a schema this process created; CASCADE removes its tables, and the lock timeout
    // bounds waits on other sessions.
    if (!schema_.isEmpty() && !schemaPartage_)
        executerSurServeurDeTest({u"SET client_min_messages = warning"_qs, u"SET lock_timeout = '10s'"_qs,
            u"DROP SCHEMA IF EXISTS "_qs + schema_ + u" CASCADE"_qs});
}

QString EnvironnementTest::programme() const
{
    return dossier_.path() + QLatin1Char('/');
}
QString EnvironnementTest::donnees() const
{
    return programme() + QStringLiteral("Donnees");
}
QString EnvironnementTest::chemin(const QString& relatif) const
{
    return programme() + relatif;
}

void copierArborescence(const QString& source, const QString& destination)
{
    QDir().mkpath(destination);
    QDirIterator it(source, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    const QDir depart(source);
    while (it.hasNext()) {
        const QString fichier = it.next();
        const QString cible = QDir(destination).filePath(depart.relativeFilePath(fichier));
        QDir().mkpath(QFileInfo(cible).absolutePath());
        // QFile::copy does not overwrite, so an existing target is removed first.
        QFile::remove(cible);
        QFile::copy(fichier, cible);
    }
}

void ecrireFichier(const QString& chemin, const QByteArray& contenu)
{
    QDir().mkpath(QFileInfo(chemin).absolutePath());
    QFile f(chemin);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(contenu);
}

bool creerDroits(const QString& chemin, const QString& definition, const QString& insertion)
{
    bool ecrit = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("droits_test"));
        db.setDatabaseName(chemin);
        if (db.open()) {
            QSqlQuery q(db);
            // An empty insertion counts as success; a failed open or statement returns false.
            ecrit = q.exec(definition) && (insertion.isEmpty() || q.exec(insertion));
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("droits_test"));
    return ecrit;
}

bool installationReseau(const EnvironnementTest& env)
{
    return creerDroits(env.chemin(QStringLiteral("Droits.db")), QStringLiteral("CREATE TABLE Droits (Reseau BOOLEAN)"),
        QStringLiteral("INSERT INTO Droits VALUES (1)"));
}

QByteArray lireFichier(const QString& chemin)
{
    QFile f(chemin);
    // A missing or unreadable file reads as empty.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace velorin::test
