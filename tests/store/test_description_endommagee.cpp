// A damaged schema description must never cost the owner data: it stops the verification
// before the first change. A column really taken out of the description is dropped only
// once a copy of the database beside it holds its values.

#include "support/DossiersTest.h"

#include "base/Reglages.h"
#include "composition/DMVelorin.h"
#include "outils/DonneesDemo.h"
#include "store/DMCommun.h"
#include "store/DecisionVerification.h"
#include "store/VerificationTables.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

using namespace velorin;
using namespace velorin::test;

namespace {

// A small demonstration guest house, generated once per test program; each test works on a copy.
QString modeleDemo()
{
    // Static, so the model lives until the program exits. The existence check means the
    // demonstration is generated on the first call only and then reused.
    static QTemporaryDir dossier;
    const QString fichier = dossier.filePath(DMCommun::nomBase());
    if (!QFile::exists(fichier)) {
        EnvironnementTest env;
        DMCommun commun(env.services(), env.programme());
        commun.creer();
        DMVelorin velorin(commun);
        ParametresDemo parametres;
        parametres.nbHebergements = 4;
        parametres.nbAnnees = 2;
        // A fixed reference date rather than the current one.
        parametres.reference = QDate(2025, 6, 15);
        GenerateurDemo(velorin).generer(parametres);
        // Closed before the copy so that the copied file is not taken from an open connection.
        commun.base().fermer();
        QFile::copy(commun.fichierBase(), fichier);
    }
    return fichier;
}

// Line number (from 1) of the first line of contenu that starts with debut, 0 when none.
int numeroLigne(const QByteArray& contenu, const QByteArray& debut)
{
    // A file ending in '\n' gives a last empty element, which never matches a non-empty debut. i +
    // 1 turns the index into a line number counted from 1.
    const QList<QByteArray> lignes = contenu.split('\n');
    for (int i = 0; i < lignes.size(); ++i)
        if (lignes.at(i).startsWith(debut)) return i + 1;
    return 0;
}

class DescriptionEndommagee : public ::testing::Test {
protected:
    void SetUp() override
    {
        // On the test server the test is skipped before anything is copied.
        if (surServeurDeTest()) GTEST_SKIP() << "starts from a copy of the demonstration's database file";
        QDir().mkpath(env.donnees());
        // The database and verif.ini are both written before commun.creer(). Version 0.9.000 is
        // older than the 2.0.003 given below, so the start is an update.
        ASSERT_TRUE(QFile::copy(modeleDemo(), base()));
        // The data was last verified by an older program: this start is an update.
        ecrireFichier(env.donnees() + "/verif.ini", "[Verification]\nEnCours=0\nAFaire=0\nVersion=0.9.000\n");
        commun.creer();
        // creer itself must show nothing, so any message seen later comes from the verification.
        ASSERT_TRUE(env.dialogues.messages.isEmpty());
    }

    QString base() const { return env.donnees() + "/" + DMCommun::nomBase(); }
    QString fichierChamps() const { return env.chemin("StructuresTables/ChampDescription.tsv"); }
    QString fichierIndex() const { return env.chemin("StructuresTables/IndexDescription.tsv"); }

    // The start-up decision and verification of a program update.
    void verifierCommeUneMiseAJour()
    {
        // The decision is given a callback that asks the verification for missing indexes. A
        // failed ASSERT here only leaves this helper, and the calling test goes on.
        VerificationTables verification(commun, "2.0.003");
        DecisionVerification decision(env.donnees(), "2.0.003", env.dialogues, env.horloge,
            [&verification] { return verification.indexManquants(); });
        ASSERT_TRUE(decision.aVerifier());
        verification.VerifierTables();
    }
    // The copies the verification keeps before dropping a column; none must appear when nothing
    // was dropped.
    QStringList copiesAvantVerif() const { return QDir(env.donnees()).entryList({"AvantVerif-*"}, QDir::Files); }
    QVariant valeur(BaseDonnees& b, const QString& sql) { return b.valeur(sql); }

    EnvironnementTest env;
    DMCommun commun{env.services(), env.programme()};
};

} // namespace

TEST_F(DescriptionEndommagee, ArreteLaVerificationSansRienChanger)
{
    struct Cas {
        const char* nom;
        bool index; // the damaged file: IndexDescription rather than ChampDescription
        // Damages the file's content and returns the number of the faulty line.
        std::function<int(QByteArray&)> abimer;
        QString raison;
    };
    const QList<Cas> cas{
        {"une espace au lieu d'une tabulation", false,
            [](QByteArray& c) {
                // The line number is taken from the intact content, before the replacement changes
                // what debut would match.
                const int n = numeroLigne(c, "Reservation\tPrixTotal\t");
                c.replace("Reservation\tPrixTotal\t", "Reservation PrixTotal\t");
                return n;
            },
            "le nom de table \"Reservation PrixTotal\" est incorrect."},
        {"un type inconnu", false,
            [](QByteArray& c) {
                const int n = numeroLigne(c, "Reservation\tRemarque\t");
                c.replace("Reservation\tRemarque\tC\t", "Reservation\tRemarque\tX\t");
                return n;
            },
            "type de champ inconnu \"X\" pour le champ Remarque."},
        {"une taille qui n'est pas un nombre", false,
            [](QByteArray& c) {
                const int n = numeroLigne(c, "Reservation\tRemarque\t");
                c.replace("Reservation\tRemarque\tC\t250\t", "Reservation\tRemarque\tC\tRemarque\t");
                return n;
            },
            "la taille \"Remarque\" du champ Remarque n'est pas un nombre."},
        {"un fichier tronqué au milieu d'une ligne", false,
            [](QByteArray& c) {
                const int n = numeroLigne(c, "Reservation\tRemarque\t");
                // 15 bytes is "Reservation" (11), the tab (1) and "Rem" (3), so the file stops in
                // the middle of the column name.
                c.truncate(c.indexOf("Reservation\tRemarque\t") + 15);
                return n;
            },
            "la ligne est incomplète : le fichier a été tronqué."},
        {"un fichier vidé", false,
            [](QByteArray& c) {
                c.clear();
                return 1;
            },
            "le fichier est vide."},
        {"un index sur un champ inconnu", true,
            [](QByteArray& c) {
                c += "Reservation\tReservation_Absent\tDateDeb;Absente\t\n";
                // Counting '\n' gives the appended line's number only if the shipped file ends
                // with a newline; otherwise the new text would join the last line.
                return static_cast<int>(c.count('\n'));
            },
            "l'index porte sur le champ \"Absente\", qui n'est pas un champ décrit de la table Reservation."},
    };
    const QByteArray champsLivres = lireFichier(fichierChamps());
    const QByteArray indexLivres = lireFichier(fichierIndex());
    // Kept so that each case starts from the shipped files and the database can be compared byte
    // for byte after each one.
    const QByteArray octetsAvant = lireFichier(base());
    // There must be remarks in the database for the cases to show that none were lost.
    ASSERT_GT(valeur(commun.base(), "SELECT COUNT(Remarque) FROM Reservation").toInt(), 0);

    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        QByteArray contenu = c.index ? indexLivres : champsLivres;
        const int ligne = c.abimer(contenu);
        ASSERT_GT(ligne, 0);
        // Only one file is damaged per case. The other is rewritten with its shipped content,
        // which also undoes the previous case.
        ecrireFichier(fichierChamps(), c.index ? champsLivres : contenu);
        ecrireFichier(fichierIndex(), c.index ? contenu : indexLivres);
        // Cleared so that each case must add exactly one message.
        env.dialogues.vider();

        verifierCommeUneMiseAJour();

        ASSERT_EQ(env.dialogues.textes().size(), 1) << env.dialogues.textes().join('\n').toStdString();
        const QString attendu = "Erreur pendant la vérification des tables : La description des tables est "
                                "endommagée, aucune table n'a été modifiée.\nFichier "
            + QDir::toNativeSeparators(c.index ? fichierIndex() : fichierChamps()) + ", ligne " + QString::number(ligne)
            + " : " + c.raison;
        EXPECT_EQ(env.dialogues.textes().first(), attendu);
        EXPECT_EQ(lireFichier(base()), octetsAvant) << "Velorin.db is left byte for byte";
        EXPECT_TRUE(copiesAvantVerif().isEmpty());
        // The version is left at the old value, so the update is still pending.
        EXPECT_EQ(VerifIni(env.donnees()).version(), "0.9.000") << "the next start verifies again";
    }

    // The shipped description put back, the same start upgrades without a message.
    ecrireFichier(fichierChamps(), champsLivres);
    ecrireFichier(fichierIndex(), indexLivres);
    env.dialogues.vider();
    verifierCommeUneMiseAJour();
    EXPECT_TRUE(env.dialogues.textes().isEmpty()) << env.dialogues.textes().join('\n').toStdString();
    // A copy is made only when a dropped column held values, so a clean upgrade leaves none.
    EXPECT_TRUE(copiesAvantVerif().isEmpty()) << "nothing was dropped: no copy";
    EXPECT_EQ(VerifIni(env.donnees()).version(), "2.0.003");
}

// A line taken out of the description cannot be told from a column the new version no
// longer has: the column goes, but only after a copy of the database holds it, and the
// owner is told which values went and where the copy is.
TEST_F(DescriptionEndommagee, ColonneRetireeCopieeAvantSaSuppression)
{
    // Ordered by Identifiant, so the same remarks give the same text in the live database and in
    // the copy.
    const QString remarques = "SELECT group_concat(Identifiant || ':' || Remarque, '|') FROM "
                              "(SELECT Identifiant, Remarque FROM Reservation WHERE Remarque IS NOT NULL "
                              "ORDER BY Identifiant)";
    const QString avant = valeur(commun.base(), remarques).toString();
    const int nombre = valeur(commun.base(), "SELECT COUNT(Remarque) FROM Reservation").toInt();
    ASSERT_GT(nombre, 1);
    QByteArray champs = lireFichier(fichierChamps());
    const int debut = champs.indexOf("Reservation\tRemarque\t");
    // Removes the whole Reservation.Remarque line, its '\n' included, so no empty line is left
    // behind.
    champs.remove(debut, champs.indexOf('\n', debut) - debut + 1);
    ecrireFichier(fichierChamps(), champs);
    // The fixed clock gives the copy's name: 2 March 2026 at 09:05:07 becomes
    // AvantVerif-20260302-090507.db.
    env.horloge.regler(QDateTime(QDate(2026, 3, 2), QTime(9, 5, 7)));

    verifierCommeUneMiseAJour();

    const QString copie = env.donnees() + "/AvantVerif-20260302-090507.db";
    EXPECT_EQ(copiesAvantVerif(), QStringList{"AvantVerif-20260302-090507.db"});
    // The column is gone from the live database, and its values are now only in the copy.
    EXPECT_FALSE(commun.base().colonnes("Reservation").contains("Remarque"));
    EXPECT_EQ(env.dialogues.textes(),
        QStringList{"La vérification des tables a supprimé des champs qui ne sont plus décrits et qui "
                    "contenaient des valeurs :\nReservation.Remarque ("
            + QString::number(nombre) + " valeurs)\nLa base telle qu'elle était avant la vérification est gardée dans "
            + QDir::toNativeSeparators(copie) + "."});
    // All trace events joined into one string, so one contains check finds each expected event.
    const QString traces = valeur(commun.base(), "SELECT group_concat(Evenement, '|') FROM Trace").toString();
    EXPECT_TRUE(traces.contains("Copie de la base avant la vérification : AvantVerif-20260302-090507.db"))
        << traces.toStdString();
    EXPECT_TRUE(traces.contains("Champ supprimé : Reservation.Remarque (" + QString::number(nombre) + " valeurs)"))
        << traces.toStdString();

    BaseDonnees sauvee;
    sauvee.ouvrir(copie);
    EXPECT_EQ(valeur(sauvee, remarques).toString(), avant) << "the copy holds every remark";
    // integrity_check returns the single row "ok" when the copy has no damage.
    EXPECT_EQ(valeur(sauvee, "PRAGMA integrity_check").toString(), "ok");
}
