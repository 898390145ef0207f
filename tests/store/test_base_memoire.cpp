/*
 * Checks two behaviours of the store layer: an in-memory BaseDonnees leaves no file in the working
 * directory, and SQLite result codes become a French reason followed by the engine's own text in
 * parentheses. The second test first feeds code and text pairs straight to texteErreurSql. It then
 * meets the same texts through real statements: a 4096-byte file of 'x' that is not a database,
 * and a database renamed while a connection still holds it.
 */
#include "support/DossiersTest.h"

#include "base/Erreur.h"
#include "store/BaseDonnees.h"
#include "store/ErreursSql.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace velorin;
using velorin::test::ecrireFichier;

// A database in memory leaves nothing in the working directory.
TEST(BaseDonnees, EnMemoireSansDossierDansLeRepertoireCourant)
{
    QTemporaryDir dossier;
    ASSERT_TRUE(dossier.isValid());
    const QString courant = QDir::currentPath();
    // The empty temporary directory becomes the working directory, so any file the in-memory
    // connection created relative to it would show up in the listing below.
    ASSERT_TRUE(QDir::setCurrent(dossier.path()));
    {
        BaseDonnees base;
        base.ouvrirEnMemoire();
        base.executer(u"CREATE TABLE T (A INTEGER)"_qs);
        // Lower-case t for a table created as T: the lookup is expected to ignore case.
        EXPECT_TRUE(base.tableExiste(u"t"_qs));
    }
    // Listed after base has gone out of scope, so anything written on closing is seen as well.
    const QStringList contenu = QDir(dossier.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    // Put back before the test ends, when dossier removes the directory that would otherwise still
    // be current.
    QDir::setCurrent(courant);
    EXPECT_TRUE(contenu.isEmpty()) << contenu.join(u", "_qs).toStdString();
}

// The database errors an owner meets read in French first, SQLite's text after it.
TEST(ErreursSql, RaisonEnFrancaisPuisTexteDuMoteur)
{
    struct Cas {
        int code;
        const char* moteur;
        const char* attendu;
    };
    // 264 and 1032 keep 8 in their low byte (264 = 8 + 256, 1032 = 8 + 4 × 256). 264 gets the
    // plain read-only text, while 1032 gets its own text about a moved file.
    const QList<Cas> cas{
        {5, "database is locked",
            "la base de données est occupée par un autre poste ou un autre programme, réessayez dans un moment "
            "(database is locked)"},
        {13, "database or disk is full", "le disque du dossier de données est plein (database or disk is full)"},
        {26, "file is not a database", "le fichier de données est endommagé (file is not a database)"},
        {8, "attempt to write a readonly database",
            "le dossier ou le fichier de données est en lecture seule (attempt to write a readonly database)"},
        {264, "attempt to write a readonly database",
            "le dossier ou le fichier de données est en lecture seule (attempt to write a readonly database)"},
        {1032, "attempt to write a readonly database",
            "le fichier de données a été déplacé ou renommé depuis l'ouverture du programme (ses données ont "
            "peut-être été transférées sur un serveur), relancez le programme (attempt to write a readonly database)"},
        {19, "UNIQUE constraint failed: T.A", "UNIQUE constraint failed: T.A"},
    };
    // For code 19 the engine's text is expected unchanged, with no French reason in front of it.
    for (const Cas& c : cas)
        EXPECT_EQ(texteErreurSql(c.code, QString::fromUtf8(c.moteur)), QString::fromUtf8(c.attendu)) << c.code;

    // Through a real statement, as every operation reports it.
    QTemporaryDir dossier;
    // Page-sized bytes with no SQLite header: ouvrir goes through, and the failure is expected
    // only from the first statement.
    ecrireFichier(dossier.filePath("Velorin.db"), QByteArray(4096, 'x'));
    BaseDonnees base;
    base.ouvrir(dossier.filePath("Velorin.db"));
    try {
        base.executer("SELECT COUNT(*) FROM sqlite_master");
        ADD_FAILURE() << "a file that is not a database cannot be read";
    } catch (const Erreur& e) {
        EXPECT_EQ(e.texte(), "le fichier de données est endommagé (file is not a database)");
    }

    // A workstation still on a file another one has moved away (onto a server) saves nothing more
    // into it, and says why.
    BaseDonnees poste;
    poste.ouvrir(dossier.filePath("Poste.db"));
    poste.executer("CREATE TABLE T (A INTEGER)");
    // Renamed while poste still holds it open, so the write in the transaction below is refused.
    ASSERT_TRUE(QFile::rename(dossier.filePath("Poste.db"), dossier.filePath("Poste.db.transfere")));
    try {
        Transaction transaction(poste);
        poste.executer("INSERT INTO T VALUES (1)");
        transaction.valider();
        ADD_FAILURE() << "a moved file takes no more writes";
    } catch (const Erreur& e) {
        EXPECT_TRUE(e.texte().startsWith("le fichier de données a été déplacé ou renommé")) << e.texte().toStdString();
    }
    // Opened again under its new name, the table is empty: the refused insert was not kept.
    poste.ouvrir(dossier.filePath("Poste.db.transfere"));
    EXPECT_EQ(poste.valeur("SELECT COUNT(*) FROM T").toInt(), 0);
}
