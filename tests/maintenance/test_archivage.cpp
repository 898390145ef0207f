#include "ArchivesTest.h"

#include "../store/DonneesTest.h"

#include "base/ArchiveZip.h"
#include "maintenance/Archivage.h"
#include "maintenance/SauvegardeAuto.h"
#include "maintenance/TransfertServeur.h"
#include "maintenance/screens/TFrmSauveAuto.h"
#include "store/VerificationTables.h"

#include <QFileInfo>

#include <memory>

using namespace velorin;
using namespace velorin::test;

namespace {

const QDate debut2024(2024, 1, 1);
const QDate fin2024(2024, 12, 31);

// The tables the period rules split between the archive and the main data.
const QStringList tablesDecoupees{u"Reservation"_qs, u"Planning"_qs, u"PrestCompl"_qs, u"Repas"_qs, u"FactLig"_qs,
    u"Factures"_qs, u"BonsCadeau"_qs, u"BonCHeb"_qs, u"BonCRepas"_qs, u"BonCPrest"_qs, u"PlanRep"_qs, u"JoursFerie"_qs,
    u"Remarques"_qs, u"DepRec"_qs};

struct Archives : DonneesArchives, ::testing::Test {
    Archivage archivage{commun, velorin.acces()};

    QString dossier(int id) const { return Archivage::dossierArchive(env.programme(), id); }
    QString baseArchive(int id) const { return QDir(dossier(id)).filePath(DMCommun::nomBase()); }

    // Runs a query on the archive's database with the main one attached as "P".
    QList<QVariant> colonne(int id, const QString& sql)
    {
        BaseDonnees archive;
        archive.ouvrir(baseArchive(id));
        archive.executer(u"ATTACH DATABASE ? AS P"_qs, {fichierPrincipal()});
        QList<QVariant> valeurs;
        QSqlQuery requete = archive.executer(sql);
        while (requete.next()) valeurs.append(requete.value(0));
        return valeurs;
    }
    int nombreArchive(int id, const QString& sql) { return colonne(id, sql).value(0).toInt(); }
    int registre() { return commun.baseArchives().valeur(u"SELECT COUNT(*) FROM Archives"_qs).toInt(); }

    // The main data as a file the archive can attach: on the server, its schema as it is now,
    // exported the way the archive was.
    QString fichierPrincipal()
    {
        if (!surServeurDeTest()) return commun.fichierBase();
        exportation_ = std::make_unique<QTemporaryDir>();
        const BilanTransfert bilan
            = TransfertServeur(env.programme()).exporterVersSQLite(base().serveur(), exportation_->path());
        EXPECT_TRUE(bilan.effectue) << bilan.texte().toStdString();
        return QDir(exportation_->path()).filePath(DMCommun::nomBase());
    }
    // The main data's rows written as the archive's are, to be set beside them.
    Contenu contenuPrincipal() { return surServeurDeTest() ? contenuFichier(fichierPrincipal()) : contenu(base()); }

private:
    std::unique_ptr<QTemporaryDir> exportation_;
};

// Rows of the first query missing from the second, both run on the archive with main as P.
QString difference(const QString& table, const QString& conditionArchive, const QString& conditionPrincipale)
{
    const QString archive = u"SELECT * FROM "_qs + table + u" WHERE "_qs + conditionArchive;
    const QString principale = u"SELECT * FROM P."_qs + table + u" WHERE "_qs + conditionPrincipale;
    return u"SELECT (SELECT COUNT(*) FROM ("_qs + archive + u" EXCEPT "_qs + principale
        + u")) + (SELECT COUNT(*) FROM ("_qs + principale + u" EXCEPT "_qs + archive + u"))"_qs;
}

} // namespace

TEST_F(Archives, UneAnneeSansSuppression)
{
    const Contenu avant = contenu(base());
    ProgressionTest progression;
    const int id = archivage.CreerArchive(u"Année 2024"_qs, false, &progression, debut2024, fin2024);
    ASSERT_EQ(id, 1) << env.dialogues.textes().join(u'\n').toStdString();
    EXPECT_EQ(env.dialogues.textes(), QStringList{u"L'archivage des données est terminé."_qs});
    EXPECT_TRUE(progression.libelles.contains(u"Archivage des réservations"_qs));

    // The archive holds exactly the stays beginning in 2024 with everything that hangs on them.
    const QString dansAnnee = u"DateDeb BETWEEN '2024-01-01' AND '2024-12-31'"_qs;
    const QString sejoursAnnee = u"(SELECT Identifiant FROM P.Reservation WHERE "_qs + dansAnnee + u")"_qs;
    EXPECT_GT(nombreArchive(id, u"SELECT COUNT(*) FROM Reservation"_qs), 100);
    EXPECT_EQ(nombreArchive(id, difference(u"Reservation"_qs, u"1"_qs, dansAnnee)), 0);
    for (const QString& detail : {u"PrestCompl"_qs, u"Repas"_qs, u"Planning"_qs})
        EXPECT_EQ(nombreArchive(id, difference(detail, u"1"_qs, u"IdReservation IN "_qs + sejoursAnnee)), 0)
            << detail.toStdString();
    // Their invoice lines, and every line of the invoices kept, the one shared with a January
    // stay included: an invoice is whole wherever it is.
    EXPECT_EQ(nombreArchive(id,
                  difference(u"FactLig"_qs, u"1"_qs,
                      u"IdReserv IN "_qs + sejoursAnnee + u" OR IdFact IN (SELECT Identifiant FROM main.Factures)"_qs)),
        0);
    // The invoices of those stays, the one shared with a January stay included.
    EXPECT_EQ(nombreArchive(id,
                  difference(u"Factures"_qs, u"1"_qs,
                      u"EXISTS (SELECT 1 FROM P.Reservation R WHERE R.NumFac = Factures.NumFac AND R."_qs + dansAnnee
                          + u")"_qs)),
        0);
    EXPECT_EQ(nombreArchive(id, u"SELECT COUNT(*) FROM Factures WHERE NumFac IN ('F-2024', 'F-PARTAGEE')"_qs), 2);
    // The stay of New Year's Eve keeps its January nights.
    EXPECT_EQ(nombreArchive(id, u"SELECT COUNT(*) FROM Planning WHERE IdReservation = 900001"_qs), 3);
    EXPECT_EQ(nombreArchive(id, u"SELECT COUNT(*) FROM BonsCadeau"_qs), 1);
    // The receipts go with what they pay: those of another year in the archive pay its stays or
    // vouchers, and those of the year paying stays or vouchers of another year are not there.
    EXPECT_EQ(nombreArchive(id,
                  u"SELECT COUNT(*) FROM DepRec WHERE DateEcr NOT BETWEEN '2024-01-01' AND "
                  u"'2024-12-31' AND NOT (TypeEcr = 1 AND (IdRef IN (SELECT Identifiant FROM "
                  u"Reservation) OR -IdRef IN (SELECT Identifiant FROM BonsCadeau)))"_qs),
        0);
    EXPECT_EQ(nombreArchive(id,
                  u"SELECT COUNT(*) FROM DepRec WHERE TypeEcr = 1 AND IdRef <> 0 AND IdRef NOT IN "
                  u"(SELECT Identifiant FROM Reservation) AND -IdRef NOT IN (SELECT Identifiant FROM "
                  u"BonsCadeau) AND (IdRef IN (SELECT Identifiant FROM P.Reservation) OR -IdRef IN "
                  u"(SELECT Identifiant FROM P.BonsCadeau))"_qs),
        0);
    EXPECT_EQ(nombreArchive(id, u"SELECT COUNT(*) FROM DepRec WHERE Identifiant IN (9000001, 9000004)"_qs), 0);
    // Tables outside the period rules are copied whole; the register and SQLite's own files stay out.
    EXPECT_EQ(nombreArchive(id, difference(u"Contact"_qs, u"1"_qs, u"1"_qs)), 0);
    EXPECT_TRUE(QFileInfo::exists(QDir(dossier(id)).filePath(u"Notes.txt"_qs)));
    EXPECT_FALSE(QFileInfo::exists(QDir(dossier(id)).filePath(DMCommun::nomBaseArchives())));
    EXPECT_EQ(QDir(dossier(id)).entryList(QDir::Files).size(), 2);

    EXPECT_EQ(contenu(base()), avant);
    EXPECT_EQ(registre(), 1);
    EXPECT_EQ(archivage.ListeArchives().value(0).Nom, u"Année 2024"_qs);
}

TEST_F(Archives, UneAnneeAvecSuppression)
{
    const Contenu avant = contenuPrincipal();
    const int id = archivage.CreerArchive(u"Année 2024"_qs, true, nullptr, debut2024, fin2024);
    ASSERT_EQ(id, 1) << env.dialogues.textes().join(u'\n').toStdString();
    EXPECT_EQ(env.dialogues.textes(), QStringList{u"L'archivage des données est terminé."_qs});

    EXPECT_EQ(nombre(u"SELECT COUNT(*) FROM Reservation WHERE DateDeb BETWEEN '2024-01-01' AND '2024-12-31'"_qs), 0);
    // The stay of New Year's Eve goes whole, January nights included.
    EXPECT_EQ(nombre(u"SELECT COUNT(*) FROM Planning WHERE IdReservation = 900001"_qs), 0);
    EXPECT_EQ(nombre(u"SELECT COUNT(*) FROM PrestCompl WHERE IdReservation = 900001"_qs), 0);
    // The invoice shared with a January stay stays, whole, in both; the other one leaves.
    EXPECT_EQ(nombre(u"SELECT COUNT(*) FROM Factures WHERE NumFac = 'F-PARTAGEE'"_qs), 1);
    EXPECT_EQ(nombre(u"SELECT COUNT(*) FROM FactLig WHERE IdFact = 990001"_qs), 2);
    EXPECT_EQ(nombreArchive(id, u"SELECT COUNT(*) FROM Factures WHERE NumFac = 'F-PARTAGEE'"_qs), 1);
    EXPECT_EQ(nombre(u"SELECT COUNT(*) FROM Factures WHERE NumFac = 'F-2024'"_qs), 0);
    // Receipts of what stays in the main data stay with it: the December deposit of a
    // February stay, the voucher of 2025 paid in December.
    EXPECT_EQ(nombre(u"SELECT COUNT(*) FROM DepRec WHERE Identifiant IN (9000001, 9000004)"_qs), 2);
    EXPECT_EQ(nombre(u"SELECT SUM(Montant) FROM DepRec WHERE TypeEcr = 1 AND IdRef = 900005"_qs), 30);
    EXPECT_EQ(nombre(u"SELECT COUNT(*) FROM DepRec WHERE Identifiant IN (9000002, 9000003)"_qs), 0);
    EXPECT_EQ(nombre(u"SELECT COUNT(*) FROM BonsCadeau WHERE Identifiant IN (900, 901)"_qs), 1);
    EXPECT_EQ(nombre(u"SELECT COUNT(*) FROM BonCHeb WHERE IdBon = 900"_qs), 0);
    // Only the nights of the stays removed go: an older night of no stay stays where it was.
    EXPECT_EQ(nombre(u"SELECT COUNT(*) FROM Planning P WHERE NOT EXISTS (SELECT 1 FROM Reservation R WHERE "
                     u"R.Identifiant = P.IdReservation)"_qs),
        1);

    // Nothing lost: the archive and the main data together are the data before, and what is
    // in both is only what the mended rules keep on both sides.
    const Contenu apres = contenuPrincipal();
    const Contenu archive = contenuFichier(baseArchive(id));
    for (auto it = avant.cbegin(); it != avant.cend(); ++it) {
        const QSet<QString> ensemble = apres.value(it.key()) + archive.value(it.key());
        if (it.key() == u"Compteurs"_qs) continue;
        EXPECT_EQ(ensemble, it.value()) << it.key().toStdString();
        if (!tablesDecoupees.contains(it.key())) {
            EXPECT_EQ(apres.value(it.key()), it.value()) << it.key().toStdString();
        }
    }
    EXPECT_EQ((apres.value(u"Reservation"_qs) & archive.value(u"Reservation"_qs)).size(), 0);
    // In both: the invoices of stays on both sides of the bound, F-PARTAGEE among them.
    const int partagees = nombreArchive(id,
        u"SELECT COUNT(*) FROM P.Factures F WHERE EXISTS (SELECT 1 FROM "
        u"Reservation R WHERE R.NumFac = F.NumFac) AND EXISTS (SELECT 1 FROM "
        u"P.Reservation R WHERE R.NumFac = F.NumFac)"_qs);
    EXPECT_GE(partagees, 1);
    EXPECT_EQ((apres.value(u"Factures"_qs) & archive.value(u"Factures"_qs)).size(), partagees);
}

namespace {

// What must hold in each file after archiving, as far as it held before: every paid amount is
// the sum of its receipts, every receipt pays something present, every invoice has its lines.
struct Coherence {
    QSet<int> payesFaux; // reservations, and vouchers as minus their identifier
    QSet<int> recettesOrphelines;
    QMap<int, int> lignesParFacture;
};

QSet<int> entiers(BaseDonnees& b, const QString& sql)
{
    QSet<int> resultat;
    QSqlQuery requete = b.executer(sql);
    while (requete.next()) resultat.insert(requete.value(0).toInt());
    return resultat;
}

Coherence coherence(BaseDonnees& b)
{
    Coherence c;
    c.payesFaux = entiers(b,
        u"SELECT R.Identifiant FROM Reservation R WHERE ABS(COALESCE(R.DejaPaye, 0) - "
        u"COALESCE((SELECT SUM(D.Montant) FROM DepRec D WHERE D.TypeEcr = 1 AND D.IdRef = "
        u"R.Identifiant), 0)) >= 0.005 UNION SELECT -B.Identifiant FROM BonsCadeau B WHERE "
        u"COALESCE(B.IdReservDest, -1) <= 0 AND ABS(COALESCE(B.DejaPaye, 0) - COALESCE((SELECT "
        u"SUM(D.Montant) FROM DepRec D WHERE D.TypeEcr = 1 AND D.IdRef = -B.Identifiant), 0)) "
        u">= 0.005"_qs);
    c.recettesOrphelines = entiers(b,
        u"SELECT D.Identifiant FROM DepRec D WHERE D.TypeEcr = 1 AND ((D.IdRef > 0 "
        u"AND NOT EXISTS (SELECT 1 FROM Reservation R WHERE R.Identifiant = D.IdRef)) "
        u"OR (D.IdRef < 0 AND NOT EXISTS (SELECT 1 FROM BonsCadeau B WHERE "
        u"B.Identifiant = -D.IdRef)))"_qs);
    QSqlQuery factures = b.executer(u"SELECT F.Identifiant, (SELECT COUNT(*) FROM FactLig L WHERE L.IdFact = "
                                    u"F.Identifiant) FROM Factures F"_qs);
    while (factures.next()) c.lignesParFacture.insert(factures.value(0).toInt(), factures.value(1).toInt());
    return c;
}

} // namespace

// A stay of New Year's Eve paid in January, an invoice shared by stays on both sides of the
// bound: after archiving a year with removal, each file keeps every stay with its receipts and
// every invoice with all its lines; and the main file shrinks.
TEST_F(Archives, ChaqueFichierGardeLesPaiementsDeSesSejoursEtLesLignesDeSesFactures)
{
    sql(u"INSERT INTO DepRec (TypeEcr, Identifiant, DateEcr, Montant, Libelle, IdRef) VALUES (1, 9000009, "
        u"'2025-01-03', 40, 'Solde', 900001), (1, 9000010, '2024-12-28', 25, 'Acompte', 900003)"_qs);
    sql(u"UPDATE Reservation SET DejaPaye = 40 WHERE Identifiant = 900001"_qs);
    sql(u"UPDATE Reservation SET DejaPaye = 25 WHERE Identifiant = 900003"_qs);
    const Coherence avant = coherence(base());
    const qint64 tailleAvant = QFileInfo(commun.fichierBase()).size();

    const int id = archivage.CreerArchive(u"Année 2024"_qs, true, nullptr, debut2024, fin2024);
    ASSERT_EQ(id, 1) << env.dialogues.textes().join(u'\n').toStdString();

    BaseDonnees archive;
    archive.ouvrir(baseArchive(id));
    for (BaseDonnees* fichier : {&base(), &archive}) {
        SCOPED_TRACE(fichier == &archive ? "archive" : "main data");
        Coherence apres = coherence(*fichier);
        EXPECT_TRUE(apres.payesFaux.subtract(avant.payesFaux).isEmpty())
            << "paid amounts no longer the sum of their receipts: " << apres.payesFaux.size();
        EXPECT_TRUE(apres.recettesOrphelines.subtract(avant.recettesOrphelines).isEmpty())
            << "receipts of nothing present: " << apres.recettesOrphelines.size();
        for (auto it = apres.lignesParFacture.cbegin(); it != apres.lignesParFacture.cend(); ++it)
            EXPECT_EQ(it.value(), avant.lignesParFacture.value(it.key())) << "invoice " << it.key();
    }
    // The January balance of the New Year's Eve stay went with it; the December deposit of a
    // January stay stayed with it.
    EXPECT_EQ(nombre(u"SELECT COUNT(*) FROM DepRec WHERE Identifiant = 9000009"_qs), 0);
    EXPECT_EQ(nombreArchive(id, u"SELECT COUNT(*) FROM DepRec WHERE Identifiant = 9000009"_qs), 1);
    EXPECT_EQ(nombre(u"SELECT COUNT(*) FROM DepRec WHERE Identifiant = 9000010"_qs), 1);
    EXPECT_EQ(nombreArchive(id, u"SELECT COUNT(*) FROM DepRec WHERE Identifiant = 9000010"_qs), 0);
    EXPECT_EQ(nombreArchive(id, u"SELECT COUNT(*) FROM FactLig WHERE IdFact = 990001"_qs), 2);
    // The server keeps its own files.
    if (!surServeurDeTest()) {
        EXPECT_LT(QFileInfo(commun.fichierBase()).size(), tailleAvant) << "the removal shrinks the file";
    }
}

TEST_F(Archives, EchecPendantLaSuppressionLaisseLesDonneesPrincipales)
{
    // A failure at one of the last steps of the removal (a stay the archive keeps): everything
    // before it is rolled back.
    if (surServeurDeTest()) {
        sql(u"CREATE FUNCTION panne() RETURNS trigger LANGUAGE plpgsql AS "
            u"$$ BEGIN RAISE EXCEPTION 'disque en panne'; END $$"_qs);
        sql(u"CREATE TRIGGER panne BEFORE DELETE ON Reservation FOR EACH ROW WHEN (old.Identifiant = 900004) "
            u"EXECUTE FUNCTION panne()"_qs);
    } else {
        sql(u"CREATE TRIGGER panne BEFORE DELETE ON Reservation WHEN old.Identifiant = 900004 "
            u"BEGIN SELECT RAISE(ABORT, 'disque en panne'); END"_qs);
    }
    const Contenu avant = contenu(base());
    const int id = archivage.CreerArchive(u"Année 2024"_qs, true, nullptr, debut2024, fin2024);
    EXPECT_EQ(id, 1);
    ASSERT_EQ(env.dialogues.textes().size(), 1);
    EXPECT_TRUE(env.dialogues.textes().at(0).startsWith(u"Erreur pendant la suppression des données archivées, les "
                                                        u"données principales n'ont pas été modifiées : "_qs));
    EXPECT_TRUE(env.dialogues.textes().at(0).contains(u"disque en panne"_qs));
    EXPECT_EQ(contenu(base()), avant);
    // The archive itself is complete and registered.
    EXPECT_EQ(nombreArchive(id, u"SELECT COUNT(*) FROM Reservation WHERE Identifiant = 900001"_qs), 1);
    EXPECT_EQ(registre(), 1);
}

TEST_F(Archives, CopieDeLaBaseImpossibleArreteTout)
{
    // Something in the way of the copy's file: SQLite cannot write it.
    QDir().mkpath(QDir(dossier(1)).filePath(u"Velorin.db.copie/occupe"_qs));
    const Contenu avant = contenu(base());
    EXPECT_EQ(archivage.CreerArchive(u"Année 2024"_qs, true, nullptr, debut2024, fin2024), 0);
    ASSERT_EQ(env.dialogues.textes().size(), 1);
    EXPECT_TRUE(env.dialogues.textes().at(0).startsWith(
        u"La copie de la base de données dans le dossier d'archive a échoué, l'archivage est abandonné"_qs));
    EXPECT_EQ(contenu(base()), avant);
    EXPECT_EQ(registre(), 0);
    EXPECT_FALSE(QFileInfo::exists(baseArchive(1)));
}

TEST_F(Archives, PeriodesEtNumeros)
{
    commun.baseArchives().executer(u"INSERT INTO Archives (Identifiant, DateDeb, DateFin, Nom) VALUES (9, "
                                   u"'2023-01-01', '2023-12-31', 'Année 2023')"_qs);
    struct Cas {
        QDate debut, fin;
        bool archivable;
    };
    for (const Cas& cas : {Cas{QDate(2023, 1, 1), QDate(2023, 12, 31), false},
             Cas{QDate(2023, 1, 1), QDate(2023, 6, 30), true}, Cas{QDate(2023, 6, 1), QDate(2023, 12, 31), true}})
        EXPECT_EQ(archivage.PeriodeArchivable(cas.debut, cas.fin), cas.archivable)
            << cas.debut.toString().toStdString() << cas.fin.toString().toStdString();

    const int id = archivage.NouvelleArchive();
    EXPECT_EQ(id, 10);
    EXPECT_EQ(Archivage::nomSauvegardeAvant(id, QDate(2025, 6, 15)), u"AvantArch-00010-20250615.zip"_qs);
    EXPECT_EQ(archivage.CreerArchive(u"Mars"_qs, false, nullptr, QDate(2024, 3, 1), QDate(2024, 3, 31), id), 10);
    EXPECT_TRUE(QFileInfo::exists(env.programme() + u"Archives/Arch-00010/Velorin.db"_qs));
    EXPECT_EQ(archivage.NouvelleArchive(), 11);
}

TEST_F(Archives, ConsulterRevenirSupprimer)
{
    const int id = archivage.CreerArchive(u"Mars 2024"_qs, false, nullptr, QDate(2024, 3, 1), QDate(2024, 3, 31));
    ASSERT_EQ(id, 1);
    const TArchive archive = archivage.ListeArchives().value(0);
    const QString principal = commun.dossierDonnees();

    ProgressionTest progression;
    ASSERT_TRUE(archivage.ConsulterArchive(archive, &progression));
    EXPECT_EQ(QDir(commun.dossierDonnees()), QDir(dossier(id)));
    EXPECT_TRUE(velorin.archivesAffichees());
    EXPECT_EQ(velorin.debutArchive(), QDate(2024, 3, 1));
    EXPECT_EQ(velorin.finArchive(), QDate(2024, 3, 31));
    EXPECT_TRUE(progression.libelles.contains(u"La vérification des tables est terminée."_qs));
    EXPECT_EQ(
        nombre(u"SELECT COUNT(*) FROM Reservation WHERE DateDeb NOT BETWEEN '2024-03-01' AND '2024-03-31'"_qs), 0);
    EXPECT_GT(nombre(u"SELECT COUNT(*) FROM Reservation"_qs), 0);
    // The register stays in the main data folder.
    EXPECT_EQ(registre(), 1);

    ASSERT_TRUE(archivage.RevenirDonneesPrincipales());
    EXPECT_EQ(commun.dossierDonnees(), principal);
    EXPECT_FALSE(velorin.archivesAffichees());
    EXPECT_GT(nombre(u"SELECT COUNT(*) FROM Reservation WHERE DateDeb > '2024-04-01'"_qs), 0);

    EXPECT_TRUE(archivage.SupprimerArchive(archive));
    EXPECT_FALSE(QFileInfo::exists(dossier(id)));
    EXPECT_EQ(registre(), 0);
    EXPECT_TRUE(env.dialogues.textes().size() == 1) << env.dialogues.textes().join(u'\n').toStdString();
}

TEST_F(Archives, ArchivePerdueRefusee)
{
    const int id = archivage.CreerArchive(u"Mars 2024"_qs, false, nullptr, QDate(2024, 3, 1), QDate(2024, 3, 31));
    ASSERT_EQ(id, 1);
    const TArchive archive = archivage.ListeArchives().value(0);
    const QString principal = commun.dossierDonnees();
    env.dialogues.vider();

    // Its database gone, then its whole folder: never recreated empty.
    for (bool dossierEntier : {false, true}) {
        if (dossierEntier)
            QDir(dossier(id)).removeRecursively();
        else
            QFile::remove(baseArchive(id));
        EXPECT_FALSE(archivage.ConsulterArchive(archive, nullptr));
        ASSERT_EQ(env.dialogues.textes().size(), 1);
        EXPECT_TRUE(env.dialogues.textes().at(0).startsWith(u"Impossible de consulter l'archive \"Mars 2024\""_qs));
        env.dialogues.vider();
        EXPECT_EQ(commun.dossierDonnees(), principal);
        EXPECT_FALSE(velorin.archivesAffichees());
        EXPECT_TRUE(commun.base().estOuverte());
        EXPECT_FALSE(QFileInfo::exists(baseArchive(id)));
    }
    // Deleting it still clears the register.
    EXPECT_TRUE(archivage.SupprimerArchive(archive));
    EXPECT_EQ(registre(), 0);
}

TEST_F(Archives, LaSauvegardeDeFermetureSauveLArchiveOuverte)
{
    ASSERT_EQ(archivage.CreerArchive(u"Mars 2024"_qs, false, nullptr, QDate(2024, 3, 1), QDate(2024, 3, 31)), 1);
    ASSERT_TRUE(archivage.ConsulterArchive(archivage.ListeArchives().value(0), nullptr));

    // The backup at close, as the program makes it, saves the current data folder: the
    // archive shown.
    env.horloge.reglerJour(QDate(2025, 6, 15));
    ASSERT_TRUE(TFrmSauveAuto::executer(commun, env.services(), prefixeSauvegardeFermeture, false))
        << env.dialogues.textes().join(u'\n').toStdString();
    const QString fichier
        = QDir(lireReglagesSauvegardeAuto(commun.info()).dossier).filePath(u"SauveFerme20250615.zip"_qs);
    ZipLu zip;
    QString erreur;
    ASSERT_TRUE(zip.ouvrir(fichier, &erreur)) << erreur.toStdString();
    QTemporaryDir extraction;
    const QString base = extraction.filePath(DMCommun::nomBase());
    ASSERT_TRUE(zip.extraire(zip.chercher(DMCommun::nomBase()), base, &erreur)) << erreur.toStdString();
    BaseDonnees sauvee;
    sauvee.ouvrir(base);
    EXPECT_GT(sauvee.valeur(u"SELECT COUNT(*) FROM Reservation"_qs).toInt(), 0);
    EXPECT_EQ(sauvee
                  .valeur(u"SELECT COUNT(*) FROM Reservation WHERE DateDeb NOT BETWEEN '2024-03-01' AND "
                          u"'2024-03-31'"_qs)
                  .toInt(),
        0);
}
