/*
 * Tests backup and restore against a PostgreSQL test server, and each test is skipped when
 * surServeurDeTest() is false. MaisonServeur fills the server schema with 30 stays and writes two
 * documents, and its sauvegarder builds a description that points at that server. The tests check
 * that the archive holds a dump in place of Velorin.db and never the password, and that a restore
 * brings every table back while dropping foreign objects. They check that damaged or wrong-kind
 * archives are refused with data and documents unchanged, and that RestaurationServeur counts the
 * dump's rows and removes its scratch schema when destroyed.
 */
#include "SauvegardeTest.h"

#include "base/ArchiveZip.h"
#include "maintenance/Chargement.h"
#include "maintenance/ChargementServeur.h"
#include "maintenance/Sauvegarde.h"
#include "support/BaseVerifiee.h"
#include "support/MaisonTest.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace velorin;
using namespace velorin::test;

namespace {

// A small house on the test server (a few stays with their nights, meals, services and
// payments), with documents.
struct MaisonServeur : ConstructeurMaison {
    MaisonServeur()
    {
        // The verified database must be open before the builder methods below add rows to it.
        ouvrirBaseVerifiee(commun, env.donnees());
        const int double1 = chambre("Chambre bleue", 90);
        const int double2 = chambre("Chambre « Rose »", 110);
        const int diner = article(1, "Dîner", 25);
        const int vin = article(1, "Vin", 18);
        // Thirty stays four days apart, each 1 to 3 nights long (1 + i % 3), alternating between
        // the two rooms. Every fourth stay (i = 0, 4, …, 28, so 8 in all) gets a wine service
        // whose name holds a newline and a tab.
        for (int i = 0; i < 30; ++i) {
            const int client = hote(QStringLiteral("Hôte %1").arg(i), i % 2 ? "Éloïse" : "Jean-Noël");
            const QDate debut = juillet(1).addDays(4 * i);
            const int res = reservation(client, debut, debut.addDays(1 + i % 3), 300 + i);
            nuits(res, i % 2 ? double1 : double2, debut, debut.addDays(1 + i % 3));
            repas(res, diner, debut, 2, 25);
            if (i % 4 == 0) service(res, vin, "Vin\nrouge\ttab", 1, 18);
            recette(res, 100 + i);
        }
        ecrireFichier(commun.dossierDonnees() + "/Modele.rtm", "modèle");
        ecrireFichier(commun.dossierDonnees() + "/Langues/FR/Contrat.rtf", "contrat");
    }
    BaseDonnees& base() override { return commun.base(); }
    ResultatSauvegarde sauvegarder(const QString& nom, const QString& motPasse = {})
    {
        DescriptionSauvegarde description{
            commun.dossierDonnees(), env.chemin("Sauvegardes"), nom, QDate(2025, 6, 15), serveurDesDonnees(commun)};
        // The test server trusts its local users: any password goes, and must not be kept.
        if (!motPasse.isEmpty()) description.serveur.motPasse = motPasse;
        return velorin::sauvegarder(description);
    }
    // Schemas a restore may have left on the server.
    int schemasProvisoires()
    {
        // The backslash escapes the underscore, so only names literally beginning with velorin_
        // are counted, not any single character after velorin.
        return commun.base().valeur("SELECT COUNT(*) FROM pg_namespace WHERE nspname LIKE 'velorin\\_%'").toInt();
    }

    EnvironnementTest env;
    DMCommun commun{env.services(), env.programme()};
};

// The names and contents of a zip's entries.
QMap<QString, QByteArray> entreesZip(const QString& archive)
{
    QMap<QString, QByteArray> entrees;
    ZipLu zip;
    // An archive that cannot be opened yields an empty map. The result of each read is not
    // checked.
    if (!zip.ouvrir(archive, nullptr)) return entrees;
    const QStringList noms = zip.noms();
    for (int i = 0; i < noms.size(); ++i) {
        QByteArray contenu;
        zip.lire(i, contenu, nullptr);
        entrees.insert(noms.at(i), contenu);
    }
    return entrees;
}

} // namespace

TEST(SauvegardeServeur, AllerRetourRendChaqueLigneDeChaqueTable)
{
    if (!surServeurDeTest()) GTEST_SKIP() << "sans serveur de test (VELORIN_TEST_SERVEUR)";
    MaisonServeur maison;
    BaseDonnees& base = maison.commun.base();
    ASSERT_TRUE(base.surServeur());
    // What a foreign hand added to the schema: dropped by the restore, and said.
    base.executer("CREATE TABLE espion (texte TEXT)");
    base.executer("INSERT INTO espion VALUES ('x')");
    base.executer("CREATE VIEW ecritures AS SELECT * FROM deprec");
    base.executer("CREATE FUNCTION vider() RETURNS trigger LANGUAGE plpgsql AS "
                  "$$ BEGIN DELETE FROM deprec; RETURN NULL; END $$");
    base.executer("CREATE TRIGGER vider AFTER INSERT ON trace FOR EACH ROW EXECUTE FUNCTION vider()");
    // Every table's rows are captured before the backup, for comparison after the restore.
    auto tables = contenuTables(base);
    ASSERT_EQ(tables.value("reservation").size(), 30);
    ASSERT_EQ(tables.value("deprec").size(), 30);

    const QString secret = QStringLiteral("Secret-du-serveur-7391");
    const ResultatSauvegarde sauvegarde = maison.sauvegarder("SAUVE.ZIP", secret);
    ASSERT_TRUE(sauvegarde.reussie) << sauvegarde.message.toStdString();
    const QMap<QString, QByteArray> entrees = entreesZip(sauvegarde.fichier);
    EXPECT_TRUE(entrees.contains(entreeDumpServeur));
    EXPECT_FALSE(entrees.contains("Velorin.db"));
    EXPECT_TRUE(entrees.contains("SauveVelorin.txt"));
    EXPECT_EQ(entrees.value("Modele.rtm"), "modèle");
    EXPECT_TRUE(entrees.value(entreeDumpServeur).startsWith("PGDMP"));
    // The secret is searched for both in the raw archive and in each decompressed entry, since
    // compression would hide it from the raw bytes.
    EXPECT_FALSE(lireFichier(sauvegarde.fichier).contains(secret.toUtf8()));
    for (auto it = entrees.cbegin(); it != entrees.cend(); ++it)
        EXPECT_FALSE(it.value().contains(secret.toUtf8())) << it.key().toStdString();

    // Changed, emptied and dropped after the backup; all of it undone by the restore.
    base.executer("DROP TRIGGER vider ON trace");
    // These changes come after the backup, so the restore must undo all of them, including the
    // dropped table and the document's new text.
    base.executer("DELETE FROM reservation WHERE identifiant % 3 = 0");
    base.executer("UPDATE contact SET nom = 'Changé'");
    base.executer("DELETE FROM deprec");
    base.executer("DROP TABLE prestation");
    base.executer("CREATE TABLE nouvelle (a INTEGER)");
    ecrireFichier(maison.commun.dossierDonnees() + "/Modele.rtm", "autre");

    const ResultatChargement r = restaurerSauvegarde(maison.commun, sauvegarde.fichier, nullptr);
    ASSERT_TRUE(r.reussi) << r.message.toStdString();
    // Each removed object is reported with a French kind label followed by its name.
    EXPECT_TRUE(r.objetsRetires.contains("vue ecritures")) << r.objetsRetires.join("|").toStdString();
    EXPECT_TRUE(r.objetsRetires.contains("fonction vider()")) << r.objetsRetires.join("|").toStdString();
    EXPECT_TRUE(r.objetsRetires.contains("table espion")) << r.objetsRetires.join("|").toStdString();
    // The trigger's label carries more than its name, so it is matched by prefix and substring.
    EXPECT_TRUE(std::any_of(r.objetsRetires.cbegin(), r.objetsRetires.cend(), [](const QString& o) {
        return o.startsWith("déclencheur ") && o.contains("vider");
    })) << r.objetsRetires.join("|").toStdString();
    ASSERT_TRUE(base.estOuverte());
    ASSERT_TRUE(base.surServeur());
    EXPECT_EQ(base.serveur().schema, maison.commun.info().serveur().schema);
    // espion was dropped by the restore, so it is taken out of the expected tables.
    tables.remove("espion");
    auto apres = contenuTables(base);
    // The restore's own line in the trace.
    apres.remove("trace");
    // trace is left out on both sides because the restore adds its own line there.
    tables.remove("trace");
    EXPECT_EQ(apres, tables);
    // No view and no user trigger may remain in the restored schema.
    EXPECT_EQ(base.valeur("SELECT COUNT(*) FROM pg_views WHERE schemaname = current_schema()").toInt(), 0);
    EXPECT_EQ(base.valeur("SELECT COUNT(*) FROM pg_trigger t JOIN pg_class c ON c.oid = t.tgrelid "
                          "WHERE c.relnamespace = current_schema()::regnamespace AND NOT t.tgisinternal")
                  .toInt(),
        0);
    EXPECT_EQ(lireFichier(maison.commun.dossierDonnees() + "/Modele.rtm"), "modèle");
    // The restore leaves no scratch schema on the server.
    EXPECT_EQ(maison.schemasProvisoires(), 0);
}

// A dump damaged after it was written, or a backup of a data folder's own database: refused
// before anything of the server's schema or of the data folder changed.
TEST(SauvegardeServeur, SauvegardeInutilisableRefuseeSansRienChanger)
{
    if (!surServeurDeTest()) GTEST_SKIP() << "sans serveur de test (VELORIN_TEST_SERVEUR)";
    MaisonServeur maison;
    const ResultatSauvegarde sauvegarde = maison.sauvegarder("SAUVE.ZIP");
    ASSERT_TRUE(sauvegarde.reussie) << sauvegarde.message.toStdString();
    BaseDonnees& base = maison.commun.base();
    base.executer("DELETE FROM reservation WHERE identifiant % 2 = 0");
    const auto tables = contenuTables(base);
    const QString dossier = maison.env.chemin("Mauvaises");
    QDir().mkpath(dossier);
    // Starts at −1 so a script that never ran is not taken for success.
    int code = -1;
    // Five bad archives are built from the good one, each with the real marker so it is still
    // taken for a backup. They are: a dump cut to two thirds, 64 bytes XORed with a fixed byte in
    // the middle, the same near the end, a fake dump with only the header, and a SQLite file.
    const QString sortie = executer("/usr/bin/python3",
        {"-c", R"(
import sys, zipfile, os
bonne, dossier = sys.argv[1], sys.argv[2]
z = zipfile.ZipFile(bonne)
dump = z.read('Velorin.dump')
marqueur = z.read('SauveVelorin.txt')
def ecrire(nom, entrees):
    with zipfile.ZipFile(os.path.join(dossier, nom), 'w', zipfile.ZIP_DEFLATED) as s:
        for n, c in entrees:
            s.writestr(zipfile.ZipInfo(n), c)
ecrire('tronque.zip', [('SauveVelorin.txt', marqueur), ('Velorin.dump', dump[:len(dump) * 2 // 3])])
def abimer(debut):
    abime = bytearray(dump)
    for i in range(debut, debut + 64):
        abime[i] ^= 0x5a
    return bytes(abime)
ecrire('abime.zip', [('SauveVelorin.txt', marqueur), ('Velorin.dump', abimer(len(dump) // 2))])
ecrire('donnees.zip', [('SauveVelorin.txt', marqueur), ('Velorin.dump', abimer(len(dump) - 2000))])
ecrire('pasdump.zip', [('SauveVelorin.txt', marqueur), ('Velorin.dump', b'PGDMP' + b'x' * 5000)])
ecrire('sqlite.zip', [('SauveVelorin.txt', marqueur), ('Velorin.db', b'SQLite format 3\0' + b'\0' * 4080)])
)",
            sauvegarde.fichier, dossier},
        &code);
    ASSERT_EQ(code, 0) << sortie.toStdString();

    // The middle of a small dump is its table of contents, which holds no checksum: what is
    // damaged there is refused by the server when the statements run (depending on where it
    // falls, one tool or the other). The compressed rows at the end are checked on reading.
    const struct {
        const char* fichier;
        const char* raison;
    } cas[] = {
        {"tronque.zip", "pg_restore a échoué"},
        {"abime.zip", "(pg_restore|psql) a échoué"},
        {"donnees.zip", "pg_restore a échoué"},
        {"pasdump.zip", "pg_restore a échoué"},
        {"sqlite.zip", "« Transférer les données vers le serveur »"},
    };
    // raison is a regular expression, so the damage in the middle may be reported by either tool.
    for (const auto& c : cas) {
        SCOPED_TRACE(c.fichier);
        // The documents are captured before each attempt and compared afterwards, so a refusal
        // must leave the data folder as it was.
        const auto documents = instantane(maison.commun.dossierDonnees());
        const ResultatChargement r = restaurerSauvegarde(maison.commun, QDir(dossier).filePath(c.fichier), nullptr);
        EXPECT_FALSE(r.reussi);
        EXPECT_TRUE(r.message.startsWith("Erreur pendant le chargement des données : ")) << r.message.toStdString();
        EXPECT_TRUE(r.message.contains(QRegularExpression(QString::fromUtf8(c.raison)))) << r.message.toStdString();
        EXPECT_TRUE(r.message.endsWith("Les données n'ont pas été modifiées.")) << r.message.toStdString();
        ASSERT_TRUE(base.estOuverte());
        EXPECT_EQ(contenuTables(base), tables);
        EXPECT_EQ(differences(documents, instantane(maison.commun.dossierDonnees())), QStringList());
        EXPECT_EQ(maison.schemasProvisoires(), 0);
    }
}

// A backup of a server installation cannot replace a data folder's own database.
TEST(SauvegardeServeur, SauvegardeDuServeurRefuseeSansServeur)
{
    if (!surServeurDeTest()) GTEST_SKIP() << "sans serveur de test (VELORIN_TEST_SERVEUR)";
    MaisonServeur maison;
    const ResultatSauvegarde sauvegarde = maison.sauvegarder("SAUVE.ZIP");
    ASSERT_TRUE(sauvegarde.reussie) << sauvegarde.message.toStdString();
    DossierSauvegarde d;
    const auto avant = instantane(d.donnees());
    // Loading a server backup into a data folder that uses its own database must fail and leave
    // that folder unchanged.
    const ResultatChargement r = chargerSauvegarde(sauvegarde.fichier, d.donnees());
    EXPECT_FALSE(r.reussi);
    EXPECT_TRUE(r.message.contains("serveur PostgreSQL")) << r.message.toStdString();
    EXPECT_EQ(differences(avant, instantane(d.donnees())), QStringList());
}

// The rows the dump holds are counted from the dump itself (a text with a line break and a tab
// is one row), and a scratch schema not put in place goes with its restore.
TEST(SauvegardeServeur, LignesDuDumpCompteesEtSchemaProvisoireRetire)
{
    if (!surServeurDeTest()) GTEST_SKIP() << "sans serveur de test (VELORIN_TEST_SERVEUR)";
    MaisonServeur maison;
    const ResultatSauvegarde sauvegarde = maison.sauvegarder("SAUVE.ZIP");
    ASSERT_TRUE(sauvegarde.reussie) << sauvegarde.message.toStdString();
    // The temporary folder holds the extracted dump and also serves as the restore's working
    // folder.
    QTemporaryDir travail;
    ZipLu zip;
    ASSERT_TRUE(zip.ouvrir(sauvegarde.fichier, nullptr));
    const QString dump = travail.filePath(entreeDumpServeur);
    ASSERT_TRUE(zip.extraire(zip.chercher(entreeDumpServeur), dump, nullptr));
    const ParamServeur serveur = serveurDesDonnees(maison.commun);
    // The scratch schema's name is derived from the live schema, so the query below can read the
    // rows loaded into it.
    const QString provisoire = RestaurationServeur::schemaProvisoire(serveur.schema);
    {
        RestaurationServeur restauration(serveur, travail.path());
        // preparer loads the dump into the scratch schema without putting it in place; the counts
        // come from the dump.
        restauration.preparer(dump);
        EXPECT_EQ(restauration.lignesAttendues().value("reservation"), 30);
        EXPECT_EQ(restauration.lignesAttendues().value("planning"), 30 + 30 + 30 / 3 * 3);
        // Eight services, from stays 0, 4, …, 28.
        EXPECT_EQ(restauration.lignesAttendues().value("prestcompl"), 8);
        EXPECT_EQ(maison.commun.base()
                      .valeur("SELECT COUNT(*) FROM " + provisoire + ".prestcompl WHERE nom = ?", {"Vin\nrouge\ttab"})
                      .toInt(),
            8);
    }
    EXPECT_EQ(maison.schemasProvisoires(), 0);
}
