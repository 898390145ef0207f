/*
 * Tests the backup routine end to end. An archive built from a prepared data folder is checked by
 * the unzip tool and by a Python script that reads it with zipfile and sqlite3. Further tests
 * cover a folder with nothing to save, a destination that cannot be written, recognising a backup
 * by its name or its marker, backups taken while another process writes the database, and a
 * language folder name that is refused. Each test builds its own folders through the helpers of
 * SauvegardeTest.h and judges the result by its reussie, message and fichier fields.
 */
#include "SauvegardeTest.h"

#include "maintenance/Sauvegarde.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace velorin;
using namespace velorin::test;

namespace {

// What Python's zipfile reads of an archive: its entry names, the result of its CRC test,
// the marker, the entries of the inner language archives and the database's integrity.
QString lirePython(const QString& archive)
{
    // Each check prints one line, so a single string comparison covers everything. testzip()
    // prints None when every entry passes its CRC. Velorin.db is extracted to a temporary folder
    // first because sqlite3 opens a path, not bytes held in memory.
    static const QString script = QStringLiteral(R"(
import sys, zipfile, sqlite3, tempfile, os, io
z = zipfile.ZipFile(sys.argv[1])
print('noms', sorted(z.namelist()))
print('test', z.testzip())
print('marqueur', z.read('SauveVelorin.txt').decode().splitlines())
for n in sorted(z.namelist()):
    if n.startswith('Langue_'):
        print(n, sorted(zipfile.ZipFile(io.BytesIO(z.read(n))).namelist()))
d = tempfile.mkdtemp()
z.extract('Velorin.db', d)
c = sqlite3.connect(os.path.join(d, 'Velorin.db'))
print('integrite', c.execute('PRAGMA integrity_check').fetchone()[0])
print('clients', c.execute('SELECT COUNT(*) FROM Client').fetchone()[0])
)");
    // With -c the script runs inline, and the archive path becomes sys.argv[1].
    return executer(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, archive});
}

} // namespace

TEST(Sauvegarde, ArchiveLueParUnzipEtPython)
{
    DossierSauvegarde d;
    ProgressionTest progression;
    const ResultatSauvegarde r = sauvegarder(d.description(), &progression);
    ASSERT_TRUE(r.reussie) << r.message.toStdString();
    // The expected name carries 20260701, the same day that the marker below records as
    // 01/07/2026.
    EXPECT_EQ(r.fichier, QDir(d.destination()).filePath("SAUVE_20260701.ZIP"));

    int code = 0;
    // unzip -t checks the CRC of every entry, and the test requires both a zero exit code and the
    // summary line.
    const QString unzip = executer(QStringLiteral("unzip"), {QStringLiteral("-t"), r.fichier}, &code);
    EXPECT_EQ(code, 0) << unzip.toStdString();
    EXPECT_TRUE(unzip.contains("No errors detected")) << unzip.toStdString();

    const QString python = lirePython(r.fichier);
    EXPECT_EQ(python,
        "noms ['Langue_EN.zip', 'Langue_FR.zip', 'Lettre.RTF', 'Modele.rtm', 'Notes.txt', 'SauveVelorin.txt', "
        "'Velorin.db']\n"
        "test None\n"
        "marqueur ['[Sauvegarde]', 'Date=01/07/2026']\n"
        "Langue_EN.zip ['Contract.rtf', 'Invoice.rtf']\n"
        "Langue_FR.zip ['Contrat.rtf']\n"
        "integrite ok\n"
        "clients 2\n")
        << python.toStdString();

    // The bar followed the work to its end and let the window repaint; nothing of the
    // work stays beside the archive.
    EXPECT_GT(progression.traitements, 0);
    // A position equal to the maximum means the bar reached its end, not merely that it moved.
    EXPECT_EQ(progression.position(), progression.maximum());
    // Hidden entries are listed too, so a leftover dot-file from the work would also fail the
    // test: only the final archive may remain.
    EXPECT_EQ(QDir(d.destination()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList{"SAUVE_20260701.ZIP"});
    // The marker file is also left in the data folder itself, not only stored inside the archive.
    EXPECT_TRUE(QFileInfo::exists(d.fichier("SauveVelorin.txt")));
    // estSauvegarde and dateSauvegarde read the finished archive back, and the date comes from its
    // marker.
    EXPECT_TRUE(estSauvegarde(r.fichier));
    EXPECT_EQ(dateSauvegarde(r.fichier), QDate(2026, 7, 1));
}

TEST(Sauvegarde, RienASauvegarder)
{
    EnvironnementTest env(false);
    // The data folder exists but is empty, so sauvegarder finds nothing to put in the archive.
    QDir().mkpath(env.donnees());
    const ResultatSauvegarde r
        = sauvegarder({env.donnees(), env.chemin("Sauvegardes"), QStringLiteral("X.zip"), QDate(2026, 7, 1)});
    EXPECT_FALSE(r.reussie);
    EXPECT_EQ(r.message, "Il n'y a pas de fichiers à sauvegarder.");
    // On failure no archive is left at the path the result names.
    EXPECT_FALSE(QFileInfo::exists(r.fichier));
}

TEST(Sauvegarde, RemplaceUneArchiveSeulementUneFoisComplete)
{
    DossierSauvegarde d;
    ecrireFichier(QDir(d.destination()).filePath("SAUVE.ZIP"), "ancienne");
    // A destination that cannot be written: the old archive stays as it was.
    QFile::setPermissions(d.destination(), QFile::ReadOwner | QFile::ExeOwner);
    ResultatSauvegarde r = sauvegarder(d.description("SAUVE.ZIP"));
    // Permissions are restored before any assertion, so the second save and the cleanup of the
    // folder can still run.
    QFile::setPermissions(d.destination(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Root ignores permission bits, so the failure checks only apply to other users.
    if (::geteuid() != 0) {
        EXPECT_FALSE(r.reussie);
        EXPECT_TRUE(r.message.startsWith("Erreur pendant la préparation de la sauvegarde : "))
            << r.message.toStdString();
        EXPECT_EQ(lireFichier(QDir(d.destination()).filePath("SAUVE.ZIP")), "ancienne");
    }
    // The same name saved again now succeeds and replaces the old archive with a real backup.
    r = sauvegarder(d.description("SAUVE.ZIP"));
    ASSERT_TRUE(r.reussie) << r.message.toStdString();
    EXPECT_TRUE(estSauvegarde(r.fichier));
}

TEST(Sauvegarde, ReconnueParSonNomOuSonMarqueur)
{
    EnvironnementTest env(false);
    const QString dossier = env.chemin("zips");
    ecrireFichier(dossier + "/a.txt", "a");
    // zip -j stores the file without its folder and -q keeps output empty; any text means zip
    // complained.
    ASSERT_EQ(executer("zip", {"-jq", dossier + "/Etranger.zip", dossier + "/a.txt"}), "");
    // This name alone makes the archive a backup even though its only entry is a.txt. With no
    // marker inside, it has no date (see below).
    ASSERT_EQ(executer("zip", {"-jq", dossier + "/sauvevelorin.ZIP", dossier + "/a.txt"}), "");
    // The marker uses CRLF lines, and its day-first date 03/02/2025 must read as 3 February 2025.
    ecrireFichier(dossier + "/SAUVEVELORIN.TXT", "[Sauvegarde]\r\nDate=03/02/2025\r\n");
    ASSERT_EQ(executer("zip", {"-jq", dossier + "/Marque.zip", dossier + "/SAUVEVELORIN.TXT"}), "");
    EXPECT_FALSE(estSauvegarde(dossier + "/Etranger.zip"));
    EXPECT_TRUE(estSauvegarde(dossier + "/sauvevelorin.ZIP"));
    EXPECT_FALSE(dateSauvegarde(dossier + "/sauvevelorin.ZIP").isValid());
    EXPECT_TRUE(estSauvegarde(dossier + "/Marque.zip"));
    EXPECT_EQ(dateSauvegarde(dossier + "/Marque.zip"), QDate(2025, 2, 3));
}

TEST(Sauvegarde, CoherentePendantQuUnAutreProcessusEcrit)
{
    DossierSauvegarde d;
    // The writer below adds one row to each table per transaction, so any consistent copy holds
    // equal counts in both tables.
    lignesBase(d.base(), "CREATE TABLE Debit (Id INTEGER PRIMARY KEY, Montant INTEGER)");
    lignesBase(d.base(), "CREATE TABLE Credit (Id INTEGER PRIMARY KEY, Montant INTEGER)");
    // Another workstation writes pairs of rows, each pair in one transaction, until stopped. It
    // leaves a moment between two saves, as a workstation does: a writer that never lets go of
    // the file would hold every reader off.
    static const QString ecrivain = QStringLiteral(R"(
import sqlite3, sys, os, time
c = sqlite3.connect(sys.argv[1], timeout=30, isolation_level=None)
fin = time.time() + 120
i = 0
print('pret', flush=True)
while time.time() < fin and not os.path.exists(sys.argv[2]):
    c.execute('BEGIN IMMEDIATE')
    c.execute('INSERT INTO Debit (Montant) VALUES (?)', (i,))
    c.execute('INSERT INTO Credit (Montant) VALUES (?)', (i,))
    c.execute('COMMIT')
    i += 1
    time.sleep(0.002)
)");
    // The writer stops as soon as this file exists, or after 120 seconds.
    const QString arret = d.env.chemin("arret");
    QProcess autre;
    autre.start("/usr/bin/python3", {"-c", ecrivain, d.base(), arret});
    // Waits for the writer's 'pret' line, so it is connected before the first backup starts.
    ASSERT_TRUE(autre.waitForReadyRead(20000));
    QStringList comptes;
    for (int i = 0; i < 3; ++i) {
        const ResultatSauvegarde r = sauvegarder(d.description(QStringLiteral("S%1.zip").arg(i)));
        ASSERT_TRUE(r.reussie) << r.message.toStdString();
        const QString extrait = d.env.chemin(QStringLiteral("extrait%1").arg(i));
        ASSERT_EQ(executer("unzip", {"-qd", extrait, r.fichier, "Velorin.db"}), "");
        const QString copie = extrait + "/Velorin.db";
        EXPECT_EQ(lignesBase(copie, "PRAGMA integrity_check"), QList<QStringList>{{"ok"}});
        const auto totaux = lignesBase(copie, "SELECT (SELECT COUNT(*) FROM Debit), (SELECT COUNT(*) FROM Credit)");
        ASSERT_EQ(totaux.size(), 1);
        // Equal counts show the copy did not capture half of a transaction.
        EXPECT_EQ(totaux.first().at(0), totaux.first().at(1));
        comptes.append(totaux.first().at(0));
    }
    // Creates the stop file so the writer leaves its loop and exits.
    ecrireFichier(arret, "");
    ASSERT_TRUE(autre.waitForFinished(30000));
    EXPECT_EQ(autre.exitCode(), 0) << autre.readAllStandardError().toStdString();
    // The writer did go on between the backups.
    EXPECT_NE(comptes.first(), comptes.last());
}

TEST(Sauvegarde, DossierDeLangueAuNomNonRestaurableRefuse)
{
    // A restore only recreates language folders named by letters and digits: a backup that
    // could not be loaded back is not written.
    DossierSauvegarde d;
    // The hyphen in fr-CA is neither a letter nor a digit, which triggers the refusal.
    ecrireFichier(d.fichier("Langues/fr-CA/Contrat.rtf"), "contrat");
    const ResultatSauvegarde r = sauvegarder(d.description());
    EXPECT_FALSE(r.reussie);
    EXPECT_EQ(r.message,
        "Erreur pendant la préparation de la sauvegarde : le nom du dossier de langue « fr-CA » ne "
        "doit contenir que des lettres et des chiffres");
    // A refused backup leaves no archive behind.
    EXPECT_FALSE(QFileInfo::exists(r.fichier));
}
