// Several workstations on one data folder: each child process is this test program started
// again on PosteConcurrent.Role, which plays the workstation named by its environment.

#include "GiteTest.h"

#include "reservations/Reservations.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QThread>

#include <cstdio>
#include <memory>

using namespace velorin;
using namespace velorin::test;

namespace {

const char* const variableRole = "VELORIN_TEST_POSTE";
const char* const variableDossier = "VELORIN_TEST_POSTE_DOSSIER";
const char* const variableReservation = "VELORIN_TEST_POSTE_RESERVATION";
const char* const variableFichier = "VELORIN_TEST_POSTE_FICHIER";

constexpr int chambreTest = 1;
constexpr int hoteTest = 1;

// A stay in the test room, at 100 a night (rate 1).
TReservation sejour(const QDate& deb, const QDate& fin, const QString& remarque)
{
    TReservation r;
    r.IdContact = hoteTest;
    r.DateDeb = deb;
    r.DateFin = fin;
    r.Etat = EtatReservation::Reserve;
    r.NbPers = 2;
    r.Remarque = remarque;
    r.hebergements.append({chambreTest, -1, {90.91, 0, 9.09, 0, 100, 0, 0}, 100});
    const int nuits = static_cast<int>(deb.daysTo(fin)) + 1;
    r.montants = {90.91 * nuits, 0, 9.09 * nuits, 0, 100.0 * nuits, 0, 100.0 * nuits};
    return r;
}

void signaler(const char* texte)
{
    std::fputs(texte, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Another workstation, as a child process.
class AutrePoste {
public:
    AutrePoste(const QString& role, const QString& dossier, int reservation = 0, const QString& fichier = {})
    {
        QProcessEnvironment environnement = QProcessEnvironment::systemEnvironment();
        environnement.insert(variableRole, role);
        environnement.insert(variableDossier, dossier);
        environnement.insert(variableReservation, QString::number(reservation));
        environnement.insert(variableFichier, fichier);
        processus_.setProcessEnvironment(environnement);
        processus_.setProcessChannelMode(QProcess::SeparateChannels);
        processus_.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=PosteConcurrent.Role"});
    }
    ~AutrePoste()
    {
        if (processus_.state() != QProcess::NotRunning) {
            processus_.kill();
            processus_.waitForFinished(10000);
        }
    }
    // Waits for the line the child prints when it reaches the given point.
    bool attendre(const QByteArray& ligne)
    {
        while (!processus_.canReadLine() || processus_.readLine().trimmed() != ligne)
            if (!processus_.canReadLine() && !processus_.waitForReadyRead(30000)) return false;
        return true;
    }
    bool terminer()
    {
        processus_.waitForFinished(60000);
        return processus_.exitStatus() == QProcess::NormalExit && processus_.exitCode() == 0;
    }
    QString sortie()
    {
        return QString::fromUtf8(processus_.readAllStandardOutput() + processus_.readAllStandardError());
    }
    QProcess& processus() { return processus_; }

private:
    QProcess processus_;
};

// The guest house every test starts from, on a real journal (as the program writes it), so
// that a killed workstation leaves what a crash leaves.
class PostesConcurrents : public GiteTest {
protected:
    PostesConcurrents()
    {
        base().valeur("PRAGMA journal_mode = DELETE");
        sql("PRAGMA synchronous = FULL");
        EXPECT_EQ(chambre("Chambre bleue"), chambreTest);
        EXPECT_EQ(hote("Dupont", "Jean"), hoteTest);
    }
    int enregistrer(TReservation r)
    {
        EXPECT_TRUE(velorin.reservations().EnregistrerReservation(r))
            << env.dialogues.textes().join("\n").toStdString();
        return r.Identifiant;
    }
};

// What the child process does, by its role.
void jouerPoste(const QString& role, DMCommun& commun, DMVelorin& velorin, int reservation, const QString& fichier)
{
    Reservations& reservations = velorin.reservations();
    if (role == QLatin1String("paiement")) {
        // Workstation B: 4 persons, a payment of 123,45 (written by the ledger) and a remark.
        TReservation r = reservations.ChargerReservation(reservation);
        ASSERT_EQ(r.Identifiant, reservation);
        commun.base().executer("INSERT INTO DepRec (TypeEcr, Identifiant, DateEcr, Montant, IdRef) "
                               "VALUES (1, 1, '2026-07-01', 123.45, ?)",
            {reservation});
        r.NbPers = 4;
        r.Remarque = "Arrivée avec le chien";
        ASSERT_TRUE(reservations.EnregistrerReservation(r));
    } else if (role == QLatin1String("enregistrements")) {
        // Saves the reservation again and again until the file appears; without waiting for
        // the disk, so that the write lock is taken and released as often as can be.
        commun.base().executer("PRAGMA synchronous = OFF");
        signaler("pret");
        for (int i = 0; !QFile::exists(fichier); ++i) {
            TReservation r = reservations.ChargerReservation(reservation);
            ASSERT_EQ(r.Identifiant, reservation);
            r.Remarque = QStringLiteral("Enregistrement %1").arg(i);
            r.NbPers = 1 + i % 5;
            ASSERT_TRUE(reservations.EnregistrerReservation(r));
        }
    } else if (role == QLatin1String("verrouReserve") || role == QLatin1String("verrouExclusif")) {
        // A long write: the write lock held for a while, or the whole file taken.
        BaseDonnees& base = commun.base();
        // The program's own write lock (on the server, its lock of the transaction).
        if (role == QLatin1String("verrouReserve"))
            base.commencerTransaction();
        else
            base.executer("BEGIN EXCLUSIVE");
        base.executer(
            "UPDATE Reservation SET Remarque = 'Écrit pendant le verrou' WHERE Identifiant = ?", {reservation});
        signaler("verrou");
        QThread::msleep(role == QLatin1String("verrouReserve") ? 1000 : 3000);
        if (role == QLatin1String("verrouReserve"))
            base.validerTransaction();
        else
            base.executer("COMMIT");
    } else if (role == QLatin1String("boucle")) {
        // Saves new and changed reservations until it is killed, telling in the file each
        // save it tries ("E") and each save done ("F"): sequence, reservation, first and last
        // night, remark.
        QFile journal(fichier);
        ASSERT_TRUE(journal.open(QIODevice::Append));
        const auto noter = [&](char genre, int sequence, const TReservation& r) {
            journal.write(QStringLiteral("%1 %2 %3 %4 %5 %6\n")
                              .arg(QChar::fromLatin1(genre))
                              .arg(sequence)
                              .arg(r.Identifiant)
                              .arg(r.DateDeb.toString(Qt::ISODate), r.DateFin.toString(Qt::ISODate), r.Remarque)
                              .toUtf8());
            journal.flush();
        };
        const QString derniere = commun.base().valeur("SELECT MAX(DateFin) FROM Reservation").toString();
        QDate jour = derniere.isEmpty() ? QDate(2030, 1, 1) : QDate::fromString(derniere.left(10), Qt::ISODate);
        const qint64 poste = QCoreApplication::applicationPid();
        signaler("pret");
        for (int sequence = 0;; ++sequence) {
            // A new stay, then the same one lengthened by a night.
            jour = jour.addDays(1);
            const int nuits = 1 + sequence % 4;
            TReservation r
                = sejour(jour, jour.addDays(nuits - 1), QStringLiteral("P%1-%2-nouvelle").arg(poste).arg(sequence));
            noter('E', sequence, r);
            ASSERT_TRUE(reservations.EnregistrerReservation(r));
            noter('F', sequence, r);
            TReservation plus = reservations.ChargerReservation(r.Identifiant);
            ASSERT_EQ(plus.Identifiant, r.Identifiant);
            const TReservation allongee
                = sejour(jour, jour.addDays(nuits), QStringLiteral("P%1-%2-allongee").arg(poste).arg(sequence));
            plus.DateFin = allongee.DateFin;
            plus.Remarque = allongee.Remarque;
            plus.hebergements = allongee.hebergements;
            plus.montants = allongee.montants;
            noter('E', sequence, plus);
            ASSERT_TRUE(reservations.EnregistrerReservation(plus));
            noter('F', sequence, plus);
            jour = plus.DateFin;
        }
    } else {
        FAIL() << "unknown role " << role.toStdString();
    }
}

} // namespace

TEST(PosteConcurrent, Role)
{
    const QString role = qEnvironmentVariable(variableRole);
    if (role.isEmpty()) GTEST_SKIP() << "started by the other tests of PostesConcurrents";
    EnvironnementTest env(false);
    DMCommun commun(env.services(), env.programme());
    commun.setDossierDonnees(qEnvironmentVariable(variableDossier));
    DMVelorin velorin(commun);
    velorin.options().ChargerOptions();
    jouerPoste(role, commun, velorin, qEnvironmentVariableIntValue(variableReservation),
        qEnvironmentVariable(variableFichier));
    EXPECT_EQ(env.dialogues.textes(), QStringList());
}

// A and B open one reservation; B saves 4 persons, a payment and a remark; A then saves a
// remark only: A's save is refused, and nothing of B's is lost.
TEST_F(PostesConcurrents, LaSauvegardeDUnePageLueAvantUneAutreEstRefusee)
{
    const int id = enregistrer(sejour(juillet(1), juillet(3), "Première remarque"));
    sql("UPDATE Reservation SET DejaPaye = 25.5 WHERE Identifiant = ?", {id});
    TReservation a = velorin.reservations().ChargerReservation(id);

    AutrePoste b("paiement", env.donnees(), id);
    ASSERT_TRUE(b.terminer()) << b.sortie().toStdString();

    const auto stockee = [&] {
        return lignes("SELECT NbPers, DejaPaye, Remarque, NumModif FROM Reservation WHERE Identifiant = ?", {id});
    };
    const QList<QVariantList> apresB{{4, 123.45, "Arrivée avec le chien", 1}};
    ASSERT_EQ(stockee(), apresB);
    const QList<QVariantList> planning = lignes("SELECT * FROM Planning ORDER BY Jour");

    a.Remarque = "Remarque de A";
    EXPECT_FALSE(velorin.reservations().EnregistrerReservation(a));
    EXPECT_EQ(env.dialogues.textes(),
        QStringList{"Erreur lors de l'enregistrement d'une réservation : la réservation a été modifiée sur un autre "
                    "poste depuis son ouverture. Vos changements ne sont pas enregistrés : elle est affichée à "
                    "nouveau telle qu'elle est enregistrée."});
    EXPECT_EQ(stockee(), apresB);
    EXPECT_EQ(lignes("SELECT * FROM Planning ORDER BY Jour"), planning);

    // Read again, A's change goes through; the amount paid stays the ledger's, whatever A shows.
    env.dialogues.vider();
    TReservation relue = velorin.reservations().ChargerReservation(id);
    relue.Remarque = "Remarque de A";
    relue.DejaPaye = 25.5;
    EXPECT_TRUE(velorin.reservations().EnregistrerReservation(relue));
    EXPECT_EQ(stockee(), (QList<QVariantList>{{4, 123.45, "Remarque de A", 2}}));
    EXPECT_EQ(relue.DejaPaye, 123.45);
}

// Opening a reservation only reads: while another workstation saves it again and again,
// no opening fails.
TEST_F(PostesConcurrents, MilleOuverturesPendantDesEnregistrementsContinus)
{
    const int id = enregistrer(sejour(juillet(1), juillet(5), "Départ"));
    const QString arret = env.chemin("arret");
    AutrePoste autre("enregistrements", env.donnees(), id, arret);
    ASSERT_TRUE(autre.attendre("pret")) << autre.sortie().toStdString();
    // The openings start once the other workstation's saves have begun.
    QElapsedTimer attente;
    attente.start();
    while (!valeur("SELECT Remarque FROM Reservation").toString().startsWith("Enregistrement")
        && attente.elapsed() < 30000)
        QThread::msleep(1);

    int echecs = 0;
    QSet<QString> remarques;
    for (int i = 0; i < 1000; ++i) {
        const TReservation r = velorin.reservations().ChargerReservation(id);
        if (r.Identifiant != id || r.hebergements.size() != 1) ++echecs;
        remarques.insert(r.Remarque);
    }
    ecrireFichier(arret, "fin");
    ASSERT_TRUE(autre.terminer()) << autre.sortie().toStdString();
    EXPECT_EQ(echecs, 0);
    EXPECT_EQ(env.dialogues.textes(), QStringList());
    EXPECT_GT(remarques.size(), 1) << "the openings ran while the other workstation saved";
}

// While another workstation holds the write lock the opening reads what is committed; while it
// holds the whole file the opening waits, then reads what it wrote.
TEST_F(PostesConcurrents, UneOuverturePendantUneLongueEcritureAttendEtReussit)
{
    const int id = enregistrer(sejour(juillet(1), juillet(3), "Avant"));
    {
        AutrePoste autre("verrouReserve", env.donnees(), id);
        ASSERT_TRUE(autre.attendre("verrou")) << autre.sortie().toStdString();
        for (int i = 0; i < 20; ++i) {
            const TReservation r = velorin.reservations().ChargerReservation(id);
            EXPECT_EQ(r.Identifiant, id);
            EXPECT_EQ(r.Remarque, "Avant");
        }
        ASSERT_TRUE(autre.terminer()) << autre.sortie().toStdString();
    }
    // The server never keeps readers waiting: the whole file taken exists only with SQLite.
    if (surServeurDeTest()) return;
    sql("UPDATE Reservation SET Remarque = 'Avant' WHERE Identifiant = ?", {id});
    AutrePoste autre("verrouExclusif", env.donnees(), id);
    ASSERT_TRUE(autre.attendre("verrou")) << autre.sortie().toStdString();
    const TReservation r = velorin.reservations().ChargerReservation(id);
    EXPECT_EQ(r.Identifiant, id);
    EXPECT_EQ(r.Remarque, "Écrit pendant le verrou");
    EXPECT_EQ(env.dialogues.textes(), QStringList());
    ASSERT_TRUE(autre.terminer()) << autre.sortie().toStdString();
}

// A workstation killed at random while it saves: the file stays sound, no save is half
// written, and every save it reported done is there whole.
TEST_F(PostesConcurrents, UnPosteTueEnPleinEnregistrementNeLaisseRienDeMoitie)
{
    const QString journal = env.chemin("journal.txt");
    QRandomGenerator hasard(20261213);
    constexpr int arrets = 30;
    for (int i = 0; i < arrets; ++i) {
        AutrePoste autre("boucle", env.donnees(), 0, journal);
        ASSERT_TRUE(autre.attendre("pret")) << autre.sortie().toStdString();
        QThread::msleep(hasard.bounded(10, 80));
        autre.processus().kill();
        ASSERT_TRUE(autre.processus().waitForFinished(10000));
        ASSERT_EQ(autre.processus().exitStatus(), QProcess::CrashExit) << autre.sortie().toStdString();
    }

    base().fermer();
    commun.setDossierDonnees(env.donnees());
    if (!surServeurDeTest()) {
        EXPECT_EQ(valeur("PRAGMA integrity_check").toString(), "ok");
    }

    // Half written: planning rows that do not match their reservation's nights, state or total.
    EXPECT_EQ(valeur("SELECT COUNT(*) FROM Reservation R WHERE "
                     "(SELECT COUNT(*) FROM Planning P WHERE P.IdReservation = R.Identifiant) "
                     "<> "
                  + ecartJours("R.DateFin", "R.DateDeb")
                  + " + 1 "
                    "OR EXISTS (SELECT 1 FROM Planning P WHERE P.IdReservation = R.Identifiant AND "
                    "(P.Etat <> R.Etat OR P.Jour < R.DateDeb OR P.Jour > R.DateFin)) "
                    "OR ABS(R.PrixTotal - (SELECT SUM(TTC1) FROM Planning P WHERE P.IdReservation = R.Identifiant)) "
                    "> 0.001"),
        0);
    EXPECT_EQ(valeur("SELECT COUNT(*) FROM Planning P WHERE NOT EXISTS "
                     "(SELECT 1 FROM Reservation R WHERE R.Identifiant = P.IdReservation)"),
        0);

    // Lost: each reservation must be as its last save reported done, or as the save tried
    // when the workstation was killed.
    struct Etat {
        QString deb, fin, remarque;
        bool operator==(const Etat&) const = default;
    };
    QHash<int, Etat> faits;
    QHash<int, Etat> tentes; // a save tried and not reported, for a reservation already saved
    QList<Etat> nouvellesTentees;
    int nombreFaits = 0;
    const QStringList lignesJournal = QString::fromUtf8(lireFichier(journal)).split('\n', Qt::SkipEmptyParts);
    for (const QString& ligne : lignesJournal) {
        const QStringList champs = ligne.split(' ');
        ASSERT_EQ(champs.size(), 6) << ligne.toStdString();
        const int id = champs.at(2).toInt();
        const Etat etat{champs.at(3), champs.at(4), champs.at(5)};
        if (champs.at(0) == "F") {
            faits[id] = etat;
            tentes.remove(id);
            ++nombreFaits;
        } else if (id > 0) {
            tentes[id] = etat;
        } else {
            nouvellesTentees.append(etat);
        }
    }
    ASSERT_GT(nombreFaits, 0) << "the workstations saved before they were killed";

    int perdus = 0;
    int inconnues = 0;
    QSqlQuery stockees = base().executer("SELECT Identifiant, DateDeb, DateFin, Remarque FROM Reservation");
    QSet<int> vues;
    while (stockees.next()) {
        const int id = stockees.value(0).toInt();
        vues.insert(id);
        const Etat etat{
            stockees.value(1).toString().left(10), stockees.value(2).toString().left(10), stockees.value(3).toString()};
        if (faits.contains(id)) {
            if (etat != faits.value(id) && !(tentes.contains(id) && etat == tentes.value(id))) ++perdus;
        } else if (!nouvellesTentees.contains(etat)) {
            ++inconnues;
        }
    }
    for (auto it = faits.cbegin(); it != faits.cend(); ++it)
        if (!vues.contains(it.key())) ++perdus;
    EXPECT_EQ(perdus, 0);
    EXPECT_EQ(inconnues, 0);
}
