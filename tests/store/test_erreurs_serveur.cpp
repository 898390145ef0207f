/*
 * Tests texteErreurSql, which turns a QSqlError into the text shown to the owner, and the text
 * that BaseDonnees::executer throws with it. The table-driven test builds errors by hand from a
 * native code and the engine's raw text. The second test runs a real duplicate insert on the test
 * server and checks that the thrown Erreur carries the same cleaned text.
 */
#include "support/DossiersTest.h"

#include "base/Erreur.h"
#include "store/BaseDonnees.h"
#include "store/ErreursSql.h"

#include <QSqlError>

#include <gtest/gtest.h>

using namespace velorin;
using namespace velorin::test;

// A server's error reads as its message (and detail), without the severity, the place in the
// statement, the function's context or the code; the errors an owner meets get a French reason.
TEST(ErreursSql, UneErreurDuServeurSeLitParSonMessage)
{
    // One case: the native error code, the engine's raw text and the expected text.
    struct Cas {
        const char* code;
        const char* moteur;
        const char* attendu;
    };
    // From server texts the first message line is kept, and a DETAIL line is added in parentheses;
    // LINE, CONTEXT and the trailing code are dropped. Lock timeout, full disk, lost connection
    // and SQLite's busy code 5 get a French reason with the engine's message in parentheses.
    // SQLite's 2067 passes through unchanged.
    const QList<Cas> cas{
        {"P0001", "ERROR:  disque plein\nCONTEXT:  PL/pgSQL function panne() line 1 at RAISE\n(P0001)", "disque plein"},
        {"23505",
            "ERROR:  duplicate key value violates unique constraint \"t_pkey\"\nDETAIL:  Key (a)=(1) already "
            "exists.\n(23505)",
            "duplicate key value violates unique constraint \"t_pkey\" (Key (a)=(1) already exists.)"},
        {"42601", "ERROR:  syntax error at or near \"BEGIN\"\nLINE 1: CREATE TRIGGER x BEGIN\n        ^\n(42601)",
            "syntax error at or near \"BEGIN\""},
        {"55P03", "ERROR:  canceling statement due to lock timeout\n(55P03)",
            "la base de données est occupée par un autre poste ou un autre programme, réessayez dans un moment "
            "(canceling statement due to lock timeout)"},
        {"53100", "ERROR:  could not extend file: No space left on device\n(53100)",
            "le disque du serveur de données est plein (could not extend file: No space left on device)"},
        {"57P01", "FATAL:  terminating connection due to administrator command\n(57P01)",
            "la connexion au serveur de données est perdue (terminating connection due to administrator command)"},
        // SQLite's numbers stay SQLite's.
        {"5", "database is locked",
            "la base de données est occupée par un autre poste ou un autre programme, réessayez dans un moment "
            "(database is locked)"},
        {"2067", "UNIQUE constraint failed: T.A", "UNIQUE constraint failed: T.A"},
    };
    for (const Cas& c : cas) {
        // The raw text goes in as the database text with an empty driver text, and the code as the
        // native error code.
        const QSqlError erreur(
            QString(), QString::fromUtf8(c.moteur), QSqlError::StatementError, QString::fromUtf8(c.code));
        EXPECT_EQ(texteErreurSql(erreur), QString::fromUtf8(c.attendu)) << c.code;
    }
}

// Through a real statement of the server, as every operation reports it.
TEST(ErreursSql, UnDoublonSurLeServeur)
{
    // The test needs the server's own wording, so it is skipped on SQLite.
    if (!surServeurDeTest()) GTEST_SKIP() << "the server's own texts";
    EnvironnementTest env(false);
    BaseDonnees base;
    ouvrirBaseDeTest(base, env);
    base.executer("CREATE TABLE Doublons (A INTEGER PRIMARY KEY)");
    base.executer("INSERT INTO Doublons (A) VALUES (?)", {1});
    // executer must throw Erreur on the second insert; reaching the next line means nothing was
    // raised.
    try {
        base.executer("INSERT INTO Doublons (A) VALUES (?)", {1});
        ADD_FAILURE() << "a key is unique";
    } catch (const Erreur& e) {
        // The server folds the unquoted column A to a, hence Key (a) in the detail.
        EXPECT_TRUE(e.texte().startsWith("duplicate key value violates unique constraint")) << e.texte().toStdString();
        EXPECT_TRUE(e.texte().endsWith("(Key (a)=(1) already exists.)")) << e.texte().toStdString();
    }
}
