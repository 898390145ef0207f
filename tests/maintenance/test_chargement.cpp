/*
 * Tests that loading a backup refuses damaged, foreign or trapped zips and leaves the data folder
 * as it was, that a full disk during a backup keeps the previous archive, and that a restore
 * brings demo data back whole. Bad archives are built at run time by inline Python scripts from a
 * good backup made first with sauvegarder, so the scripts depend on that backup existing. A test
 * takes an instantane snapshot of the data folder, calls chargerSauvegarde or sauvegarder, and
 * compares snapshots with differences. Objects a loaded database gains beyond the described tables
 * are dropped and reported in objetsRetires, and on restore also in Trace.
 */
#include "SauvegardeTest.h"

#include "maintenance/Chargement.h"
#include "maintenance/Sauvegarde.h"
#include "outils/DonneesDemo.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace velorin;
using namespace velorin::test;

namespace {

// Damaged or foreign archives, written by Python's zipfile from a good backup.
const char* const scriptMauvaisesArchives = R"(
import sys, zipfile, os
bonne, dossier = sys.argv[1], sys.argv[2]
donnees = open(bonne, 'rb').read()
z = zipfile.ZipFile(bonne)
base = z.read('Velorin.db')
marqueur = z.read('SauveVelorin.txt')
def ecrire(nom, entrees, methode=zipfile.ZIP_DEFLATED):
    with zipfile.ZipFile(os.path.join(dossier, nom), 'w', methode) as s:
        for n, c in entrees:
            s.writestr(zipfile.ZipInfo(n), c)
open(os.path.join(dossier, 'tronquee.zip'), 'wb').write(donnees[:len(donnees) // 2])
ecrire('crc.zip', [('SauveVelorin.txt', marqueur), ('Velorin.db', base), ('Notes.txt', b'A' * 1000)],
       zipfile.ZIP_STORED)
c = bytearray(open(os.path.join(dossier, 'crc.zip'), 'rb').read())
i = c.index(b'A' * 1000)
c[i + 500] = ord('B')
open(os.path.join(dossier, 'crc.zip'), 'wb').write(bytes(c))
os.mkdir(os.path.join(dossier, 'etranger'))
ecrire('etranger/SauveVelorin.zip', [('photo.jpg', b'\xff\xd8\xff'), ('programme.exe', b'MZ')])
ecrire('sansbase.zip', [('SauveVelorin.txt', marqueur), ('Notes.txt', b'notes')])
ecrire('passqlite.zip', [('SauveVelorin.txt', marqueur), ('Velorin.db', b'ceci n est pas une base' * 100)])
abimee = bytearray(base)
abimee[4096] = 7  # not a b-tree page type: the first table's root page is damaged
ecrire('abimee.zip', [('SauveVelorin.txt', marqueur), ('Velorin.db', bytes(abimee))])
ecrire('evil.zip', [('SauveVelorin.txt', marqueur), ('Velorin.db', base), ('../evil.txt', b'evil')])
# zipfile strips a leading slash: the name is put in place afterwards.
ecrire('absolu.zip', [('SauveVelorin.txt', marqueur), ('Velorin.db', base), ('Xtmp/absolu.txt', b'x')])
c = open(os.path.join(dossier, 'absolu.zip'), 'rb').read().replace(b'Xtmp/absolu.txt', b'/tmp/absolu.txt')
open(os.path.join(dossier, 'absolu.zip'), 'wb').write(c)
import io
def langue(entrees):
    b = io.BytesIO()
    with zipfile.ZipFile(b, 'w') as s:
        for n, c in entrees:
            s.writestr(zipfile.ZipInfo(n), c)
    return b.getvalue()
ecrire('langue_evil.zip', [('SauveVelorin.txt', marqueur), ('Velorin.db', base),
                           ('Langue_FR.zip', langue([('../../evil.rtf', b'x')]))])
ecrire('langue_nom.zip', [('SauveVelorin.txt', marqueur), ('Velorin.db', base),
                          ('Langue_F.R.zip', langue([('a.rtf', b'x')]))])
)";

// One refusal case: the archive's path inside the folder of bad archives, and the part of the
// message that must follow the common prefix.
struct MauvaiseArchive {
    const char* fichier;
    const char* raison; // what the message says after the common prefix
};

} // namespace

// Each bad archive must fail with the common prefix and its reason, end with the line saying
// nothing changed, and leave the snapshot unchanged. Then a full disk is tried, and finally the
// good archive, to show that the refusals harmed nothing.
TEST(Chargement, MauvaisesArchivesRefuseesSansRienChanger)
{
    DossierSauvegarde d;
    // Taken before the user's later changes, so a load that went through would visibly undo the
    // third client and the modified letter.
    const ResultatSauvegarde bonne = sauvegarder(d.description());
    ASSERT_TRUE(bonne.reussie) << bonne.message.toStdString();
    const QString dossier = d.env.chemin("mauvaises");
    QDir().mkpath(dossier);
    // Any output from the script fails the test here, before a case runs against archives that may
    // be missing.
    ASSERT_EQ(executer("/usr/bin/python3", {"-c", scriptMauvaisesArchives, bonne.fichier, dossier}), "");
    // The data as the user left it after the backup.
    lignesBase(d.base(), "INSERT INTO Client VALUES (3, 'Après')");
    ecrireFichier(d.fichier("Lettre.RTF"), "lettre modifiée");
    // Snapshot taken after the changes: a refused load must keep the third client and the modified
    // letter.
    const auto avant = instantane(d.donnees());

    // Some reasons end on "(" or ": " because the rest of the message comes from the zip reader or
    // SQLite and is not checked. absente.zip is never written by the script, so it covers a
    // missing file.
    const MauvaiseArchive cas[] = {
        {"absente.zip", "l'archive absente.zip est illisible (fichier introuvable)."},
        {"tronquee.zip", "l'archive tronquee.zip est illisible ("},
        {"crc.zip", "impossible d'extraire « Notes.txt » : somme de contrôle (CRC) incorrecte."},
        {"etranger/SauveVelorin.zip", "l'archive ne contient pas de base de données (Velorin.db)."},
        {"sansbase.zip", "l'archive ne contient pas de base de données (Velorin.db)."},
        {"passqlite.zip", "la base de données de l'archive est inutilisable : "},
        {"abimee.zip", "la base de données de l'archive est inutilisable : "},
        {"evil.zip", "l'archive contient le fichier « ../evil.txt » dont le nom sort du dossier des données."},
        {"absolu.zip", "l'archive contient le fichier « /tmp/absolu.txt » dont le nom sort du dossier des données."},
        {"langue_evil.zip",
            "l'archive Langue_FR.zip contient le fichier « ../../evil.rtf » dont le nom sort de son dossier."},
        {"langue_nom.zip",
            "l'archive contient « Langue_F.R.zip » dont le nom de langue ne se compose pas que de lettres et de "
            "chiffres."},
    };
    for (const MauvaiseArchive& c : cas) {
        SCOPED_TRACE(c.fichier);
        // Each load targets the same data folder, so a case that wrongly changed something would
        // also show up in the cases after it.
        const ResultatChargement r = chargerSauvegarde(QDir(dossier).filePath(c.fichier), d.donnees());
        EXPECT_FALSE(r.reussi);
        EXPECT_TRUE(r.message.startsWith(QStringLiteral("Erreur pendant le chargement des données : ") + c.raison))
            << r.message.toStdString();
        EXPECT_TRUE(r.message.endsWith("\nLes données n'ont pas été modifiées.")) << r.message.toStdString();
        // differences lists the entries that changed, appeared or vanished; the empty string means
        // the refused load left nothing behind.
        EXPECT_EQ(differences(avant, instantane(d.donnees())).join(", ").toStdString(), "");
    }
    // The entries whose names climb out of the data folder, or are absolute, must not have been
    // written anywhere before the refusal.
    EXPECT_FALSE(QFileInfo::exists(d.env.chemin("evil.txt")));
    EXPECT_FALSE(QFileInfo::exists("/tmp/absolu.txt"));

    // A full disk while extracting: the database copy cannot be written aside.
    const QString plein
        = avecDisquePlein(100 * 1024, [&] { return chargerSauvegarde(bonne.fichier, d.donnees()).message; });
    // The database is the first thing extracted, so under a 100 * 1024 limit the failure names
    // Velorin.db and must report "(disque plein)"; the data must again be untouched.
    EXPECT_TRUE(plein.startsWith("Erreur pendant le chargement des données : impossible d'extraire « Velorin.db » : "
                                 "écriture impossible"))
        << plein.toStdString();
    EXPECT_TRUE(plein.contains("(disque plein)")) << plein.toStdString();
    EXPECT_EQ(differences(avant, instantane(d.donnees())).join(", ").toStdString(), "");

    // And the good archive loads.
    const ResultatChargement r = chargerSauvegarde(bonne.fichier, d.donnees());
    // The good archive restores the state at backup time: the client added afterwards is gone,
    // leaving two, and the letter has its original content.
    ASSERT_TRUE(r.reussi) << r.message.toStdString();
    EXPECT_EQ(lignesBase(d.base(), "SELECT COUNT(*) FROM Client"), QList<QStringList>{{"2"}});
    EXPECT_EQ(lireFichier(d.fichier("Lettre.RTF")), "{\\rtf1 lettre}");
}

// Two kinds of full disk, each of which must leave an existing archive of the same name untouched
// and no stray file beside it.
TEST(Sauvegarde, DisquePleinGardeLArchivePrecedente)
{
    DossierSauvegarde d;
    // A known old content lets the test see that the archive is neither replaced nor deleted.
    ecrireFichier(QDir(d.destination()).filePath("SAUVE.ZIP"), "ancienne");
    // The database copy does not fit: the preparation fails.
    QString message = avecDisquePlein(100 * 1024, [&] { return sauvegarder(d.description("SAUVE.ZIP")).message; });
    // With the photos still in the database, its copy alone exceeds the limit, so the failure
    // comes at the preparation step.
    EXPECT_TRUE(message.startsWith("Erreur pendant la préparation de la sauvegarde : ")) << message.toStdString();
    EXPECT_EQ(lireFichier(QDir(d.destination()).filePath("SAUVE.ZIP")), "ancienne");

    // The copy fits but not the archive: the compression fails at its end.
    lignesBase(d.base(), "DELETE FROM Photo");
    // Deleting the photos and running VACUUM shrinks the database file, so that its copy now fits
    // under the same limit.
    lignesBase(d.base(), "VACUUM");
    // Random bytes barely compress: two files of 90 * 1024 of them make the archive overflow the
    // limit while the database copy fits.
    QFile aleatoire("/dev/urandom");
    ASSERT_TRUE(aleatoire.open(QIODevice::ReadOnly));
    ecrireFichier(d.fichier("Photo.rtf"), aleatoire.read(90 * 1024));
    ecrireFichier(d.fichier("Photo2.rtf"), aleatoire.read(90 * 1024));
    message = avecDisquePlein(100 * 1024, [&] { return sauvegarder(d.description("SAUVE.ZIP")).message; });
    // This time the failure comes while the archive is being finished, with its own exact message.
    EXPECT_EQ(message, "Impossible de finaliser la sauvegarde : erreur d'écriture (disque plein)");
    EXPECT_EQ(lireFichier(QDir(d.destination()).filePath("SAUVE.ZIP")), "ancienne");
    // Hidden entries are listed too, so a temporary or partial archive left in the destination
    // would fail this check.
    EXPECT_EQ(QDir(d.destination()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList{"SAUVE.ZIP"});
}

// Backs up two years of generated demo data plus files in language subfolders, changes everything,
// restores, and expects every table row and file to be back as at backup time.
TEST(Chargement, AllerRetourDesDonneesDeDemonstration)
{
    EnvironnementTest env;
    DMCommun commun(env.services(), env.programme());
    commun.creer();
    DMVelorin velorin(commun);
    ParametresDemo parametres;
    parametres.reference = QDate(2025, 6, 15);
    parametres.nbAnnees = 2;
    GenerateurDemo(velorin).generer(parametres);
    const QString donnees = commun.dossierDonnees();
    // Files in nested language folders and at the top level check that the restore rebuilds the
    // folder tree, not just the database.
    ecrireFichier(donnees + "/Langues/FR/Contrat.rtf", "contrat");
    ecrireFichier(donnees + "/Langues/EN/Contract.rtf", "contract");
    ecrireFichier(donnees + "/Modele.rtm", "modèle");
    const auto tables = contenuTables(commun.base());
    // Over 100 reservations, so the later DELETE of every third one removes rows that the restore
    // must bring back.
    ASSERT_GT(tables.value("reservation").size(), 100);

    const ResultatSauvegarde sauvegarde
        = sauvegarder({donnees, env.chemin("Sauvegardes"), "SAUVE.ZIP", QDate(2025, 6, 15), serveurDesDonnees(commun)});
    ASSERT_TRUE(sauvegarde.reussie) << sauvegarde.message.toStdString();

    // What happens after the backup and is undone by the restore.
    commun.base().executer("DELETE FROM Reservation WHERE Identifiant % 3 = 0");
    // Each change after the backup must be undone: renamed contacts, a removed English folder, a
    // changed French contract, and a new file that must disappear.
    commun.base().executer("UPDATE Contact SET Nom = 'Changé'");
    QDir(donnees + "/Langues/EN").removeRecursively();
    ecrireFichier(donnees + "/Langues/FR/Contrat.rtf", "autre contrat");
    ecrireFichier(donnees + "/Langues/FR/Nouveau.rtf", "nouveau");
    // Read after the changes, which leave it alone: the register of archives must be byte for byte
    // the same after the restore.
    const QByteArray archives = lireFichier(donnees + "/Archives.db");
    ASSERT_FALSE(archives.isEmpty());

    ProgressionTest progression;
    const ResultatChargement r = restaurerSauvegarde(commun, sauvegarde.fichier, &progression);
    ASSERT_TRUE(r.reussi) << r.message.toStdString();
    // A successful restore shows no dialog.
    EXPECT_TRUE(env.dialogues.textes().isEmpty()) << env.dialogues.textes().join("\n").toStdString();
    EXPECT_TRUE(progression.libelles.contains("Vérification de la structure des tables...."))
        << progression.libelles.join("|").toStdString();
    // SQLite's full check of the restored database is named while it runs, before the tables'
    // (the server's restore proves its rows instead).
    if (!surServeurDeTest()) {
        // Only for a local SQLite file: the integrity check must be announced in the progress
        // labels, and before the table structure check.
        const qsizetype integrite
            = progression.libelles.indexOf("Vérification de l'intégrité de la base de données restaurée....");
        EXPECT_GE(integrite, 0) << progression.libelles.join("|").toStdString();
        EXPECT_LT(integrite, progression.libelles.indexOf("Vérification de la structure des tables...."));
    }

    ASSERT_TRUE(commun.base().estOuverte());
    const auto restaurees = contenuTables(commun.base());
    // Same tables by name (contenuTables keys are lower case) and same rows in each.
    EXPECT_EQ(restaurees.keys(), tables.keys());
    for (auto it = tables.cbegin(); it != tables.cend(); ++it)
        EXPECT_EQ(restaurees.value(it.key()), it.value()) << it.key().toStdString();
    EXPECT_EQ(lireFichier(donnees + "/Langues/FR/Contrat.rtf"), "contrat");
    // A file created after the backup is removed by the restore, not merely left beside the
    // restored ones.
    EXPECT_FALSE(QFileInfo::exists(donnees + "/Langues/FR/Nouveau.rtf"));
    EXPECT_EQ(lireFichier(donnees + "/Langues/EN/Contract.rtf"), "contract");
    EXPECT_EQ(lireFichier(donnees + "/Modele.rtm"), "modèle");
    EXPECT_EQ(lireFichier(donnees + "/Archives.db"), archives);
    // Nothing of the work stays in the data folder.
    EXPECT_TRUE(QDir(donnees).entryList({".*"}, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

namespace {

// Backups made hostile from a good one by Python's zipfile and sqlite3: a trigger that
// empties a table at the next write, a view, a zip bomb, a bomb whose headers understate
// its size, and many entries.
const char* const scriptArchivesPiegees = R"(
import sys, zipfile, os, sqlite3, struct, tempfile
bonne, dossier = sys.argv[1], sys.argv[2]
z = zipfile.ZipFile(bonne)
base = z.read('Velorin.db')
marqueur = z.read('SauveVelorin.txt')
def ecrire(nom, entrees):
    with zipfile.ZipFile(os.path.join(dossier, nom), 'w', zipfile.ZIP_DEFLATED) as s:
        for n, c in entrees:
            s.writestr(n, c)
def piegee(sql):
    t = tempfile.mktemp()
    open(t, 'wb').write(base)
    c = sqlite3.connect(t)
    c.executescript(sql)
    c.commit()
    c.close()
    d = open(t, 'rb').read()
    os.remove(t)
    return d
ecrire('declencheur.zip', [('SauveVelorin.txt', marqueur), ('Velorin.db', piegee(
    'CREATE TRIGGER "vide ""Client""" AFTER INSERT ON Client BEGIN DELETE FROM Client; END;'))])
ecrire('vue.zip', [('SauveVelorin.txt', marqueur), ('Velorin.db', piegee(
    'CREATE VIEW Clients AS SELECT * FROM Client; '
    'CREATE TRIGGER Remplace INSTEAD OF INSERT ON Clients BEGIN DELETE FROM Photo; END;'))])
ecrire('table.zip', [('SauveVelorin.txt', marqueur), ('Velorin.db', piegee(
    "CREATE TABLE Espion (Texte TEXT); CREATE INDEX EspionTexte ON Espion (Texte); "
    "INSERT INTO Espion VALUES ('x');"))])
ecrire('bombe.zip', [('SauveVelorin.txt', marqueur), ('Velorin.db', base), ('Notes.txt', bytes(40 * 1024 * 1024))])
ecrire('nombreuses.zip', [('SauveVelorin.txt', marqueur), ('Velorin.db', base)]
       + [('N%05d.txt' % i, b'') for i in range(200)])
# The same bomb, its headers declaring 1000 bytes.
ecrire('menteuse.zip', [('SauveVelorin.txt', marqueur), ('Velorin.db', base), ('Notes.txt', bytes(40 * 1024 * 1024))])
c = bytearray(open(os.path.join(dossier, 'menteuse.zip'), 'rb').read())
for signature, decalage in ((b'PK\x03\x04', 22), (b'PK\x01\x02', 24)):
    i = 0
    while True:
        i = c.find(signature, i)
        if i < 0:
            break
        nlen = struct.unpack_from('<H', c, i + (26 if signature == b'PK\x03\x04' else 28))[0]
        debut = i + (30 if signature == b'PK\x03\x04' else 46)
        if bytes(c[debut:debut + nlen]) == b'Notes.txt':
            struct.pack_into('<I', c, i + decalage, 1000)
        i += 4
open(os.path.join(dossier, 'menteuse.zip'), 'wb').write(bytes(c))
)";

} // namespace

// Each trapped backup is either refused with its reason under the given limits, or loaded with its
// foreign objects dropped, so that a later insert keeps every row.
TEST(Chargement, SauvegardesPiegeesRienNEntre)
{
    DossierSauvegarde d;
    const ResultatSauvegarde bonne = sauvegarder(d.description());
    ASSERT_TRUE(bonne.reussie) << bonne.message.toStdString();
    const QString dossier = d.env.chemin("piegees");
    QDir().mkpath(dossier);
    ASSERT_EQ(executer("/usr/bin/python3", {"-c", scriptArchivesPiegees, bonne.fichier, dossier}), "");
    // Client rows before any load, used to prove each accepted load ends with exactly these rows.
    const auto clients = lignesBase(d.base(), "SELECT * FROM Client ORDER BY Id");

    LimitesChargement petites;
    // 16 MiB of total uncompressed size and 100 entries: bombe.zip's 40 MiB file and
    // nombreuses.zip's 202 entries both exceed them.
    petites.plafondOctets = 16 * 1024 * 1024;
    petites.plafondEntrees = 100;
    LimitesChargement disquePlein;
    // Free space set to 80 MiB: too little for bombe.zip, per the expected message, even though
    // its large file is 40 MiB.
    disquePlein.espaceLibre = 80 * 1024 * 1024;
    // Our tables, as the description would name them (letter case aside).
    LimitesChargement decrites;
    // Names in mixed case that still match Client and Photo, so the comparison ignores letter case
    // and only Espion is foreign.
    decrites.tablesConnues = {"client", "PHOTO"};
    struct Cas {
        const char* fichier;
        LimitesChargement limites;
        QStringList retires; // empty: refused with raison
        const char* raison;
    };
    // The order of retires is the order the load reports: for vue.zip the trigger comes before the
    // view, both with default and with described tables.
    const QList<Cas> cas{
        {"declencheur.zip", {}, {"déclencheur vide \"Client\""}, nullptr},
        {"vue.zip", {}, {"déclencheur Remplace", "vue Clients"}, nullptr},
        {"table.zip", decrites, {"table Espion"}, nullptr},
        {"vue.zip", decrites, {"déclencheur Remplace", "vue Clients"}, nullptr},
        {"bombe.zip", petites, {}, "l'archive bombe.zip se décompresserait en plus de 16 Mo, "},
        {"bombe.zip", disquePlein, {},
            "la place libre sur le disque des données (80 Mo) ne suffit pas pour décompresser l'archive ("},
        {"menteuse.zip", petites, {},
            "impossible d'extraire « Notes.txt » : « Notes.txt » est plus long que l'archive ne l'annonce."},
        {"nombreuses.zip", petites, {}, "l'archive nombreuses.zip contient plus de 100 fichiers, "},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.fichier);
        const auto avant = instantane(d.donnees());
        const ResultatChargement r
            = chargerSauvegarde(QDir(dossier).filePath(c.fichier), d.donnees(), nullptr, c.limites);
        if (c.raison) {
            EXPECT_FALSE(r.reussi);
            EXPECT_TRUE(r.message.startsWith(QStringLiteral("Erreur pendant le chargement des données : ") + c.raison))
                << r.message.toStdString();
            EXPECT_TRUE(r.message.endsWith("\nLes données n'ont pas été modifiées.")) << r.message.toStdString();
            // A refused archive reports nothing removed, since nothing was loaded.
            EXPECT_TRUE(r.objetsRetires.isEmpty());
            EXPECT_EQ(differences(avant, instantane(d.donnees())).join(", ").toStdString(), "");
            continue;
        }
        ASSERT_TRUE(r.reussi) << r.message.toStdString();
        EXPECT_EQ(r.objetsRetires, c.retires);
        // No trigger or view of any name may survive an accepted load.
        EXPECT_EQ(
            lignesBase(d.base(), "SELECT type || ' ' || name FROM sqlite_master WHERE type IN ('trigger', 'view')"),
            QList<QStringList>{});
        EXPECT_EQ(
            lignesBase(d.base(), "SELECT name FROM sqlite_master WHERE name LIKE 'Espion%'"), QList<QStringList>{})
            << "the foreign table goes with its index";
        // The next write keeps every row.
        lignesBase(d.base(), "INSERT INTO Client VALUES (9, 'Nouveau')");
        // Had declencheur.zip's trigger survived, this insert would have emptied Client instead of
        // bringing it to three rows; Photo keeps its single row.
        EXPECT_EQ(lignesBase(d.base(), "SELECT COUNT(*) FROM Client"), QList<QStringList>{{"3"}});
        EXPECT_EQ(lignesBase(d.base(), "SELECT COUNT(*) FROM Photo"), QList<QStringList>{{"1"}});
        lignesBase(d.base(), "DELETE FROM Client WHERE Id = 9");
        // Removing the added row must give back exactly the rows from before the load.
        EXPECT_EQ(lignesBase(d.base(), "SELECT * FROM Client ORDER BY Id"), clients);
    }
}

// A backup whose database gained a trigger, a view and a table: the restore drops the three,
// says so in the trace, and the ledger keeps its rows at the next write.
TEST(Chargement, RestaurationRetireDeclencheurEtVueEtLeTrace)
{
    // Only a data folder's SQLite file carries these objects.
    if (surServeurDeTest())
        GTEST_SKIP() << "The objects of a data folder's file; a server backup's are left out by its restore "
                        "(SauvegardeServeur.AllerRetourRendChaqueLigneDeChaqueTable)";
    EnvironnementTest env;
    DMCommun commun(env.services(), env.programme());
    commun.creer();
    DMVelorin velorin(commun);
    ParametresDemo parametres;
    parametres.reference = QDate(2025, 6, 15);
    parametres.nbAnnees = 1;
    GenerateurDemo(velorin).generer(parametres);
    const QString donnees = commun.dossierDonnees();
    // The trigger empties DepRec on every insert into Trace; the restore itself writes to Trace,
    // so keeping it would wipe the receipts.
    commun.base().executer("CREATE TRIGGER Vider AFTER INSERT ON Trace BEGIN DELETE FROM DepRec; END");
    commun.base().executer("CREATE VIEW Ecritures AS SELECT * FROM DepRec");
    commun.base().executer("CREATE TABLE Espion (Texte TEXT)");
    commun.base().executer("INSERT INTO Espion VALUES ('x')");
    const auto tables = contenuTables(commun.base());
    // More than 10 receipts, so an emptied DepRec is plain to see.
    ASSERT_GT(tables.value("deprec").size(), 10);
    const ResultatSauvegarde sauvegarde
        = sauvegarder({donnees, env.chemin("Sauvegardes"), "PIEGE.ZIP", QDate(2025, 6, 15)});
    ASSERT_TRUE(sauvegarde.reussie) << sauvegarde.message.toStdString();

    const ResultatChargement r = restaurerSauvegarde(commun, sauvegarde.fichier, nullptr);
    ASSERT_TRUE(r.reussi) << r.message.toStdString();
    // Reported in the order trigger, view, table.
    EXPECT_EQ(r.objetsRetires, (QStringList{"déclencheur Vider", "vue Ecritures", "table Espion"}));
    EXPECT_EQ(commun.base().valeur("SELECT COUNT(*) FROM sqlite_master WHERE type IN ('trigger', 'view')").toInt(), 0);
    EXPECT_FALSE(commun.base().tableExiste("Espion"));
    // Every described table came back.
    for (auto it = tables.cbegin(); it != tables.cend(); ++it)
        if (it.key() != "espion") {
            // contenuTables keys are lower case, hence the comparison with "espion" to skip the
            // dropped table.
            EXPECT_TRUE(commun.base().tableExiste(it.key())) << it.key().toStdString();
        }
    // The restore wrote its trace lines, yet DepRec kept every row: the trigger was gone before
    // any write.
    EXPECT_EQ(commun.base().valeur("SELECT COUNT(*) FROM DepRec").toInt(), tables.value("deprec").size());
    QStringList trace;
    for (QSqlQuery q = commun.base().executer("SELECT Evenement FROM Trace ORDER BY rowid"); q.next();)
        trace.append(q.value(0).toString());
    // One trace line per object dropped, each with the object's kind and name.
    EXPECT_TRUE(trace.contains("Retiré de la sauvegarde chargée : déclencheur Vider")) << trace.join("|").toStdString();
    EXPECT_TRUE(trace.contains("Retiré de la sauvegarde chargée : vue Ecritures")) << trace.join("|").toStdString();
    EXPECT_TRUE(trace.contains("Retiré de la sauvegarde chargée : table Espion")) << trace.join("|").toStdString();
}
