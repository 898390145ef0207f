// Three workstations booking the same nights at once, a thousand times each, on whichever data
// the tests run on (the data folder's file, or the database server): every night is sold once,
// no save is lost, and the invoices are numbered without a gap.

#include "GiteTest.h"

#include "billing/Facturation.h"
#include "reservations/Reservations.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>

#include <cstdio>
#include <memory>
#include <vector>

using namespace velorin;
using namespace velorin::test;

namespace {

const char* const variableDossier = "VELORIN_TEST_MILLE_DOSSIER";
const char* const variablePoste = "VELORIN_TEST_MILLE_POSTE";
constexpr int postes = 3;
constexpr int essaisParPoste = 1000;
constexpr int chambres = 3;
constexpr int partagee = 1; // the reservation every workstation changes now and then

// Try n of a workstation's guest: a room and a night, which the same try of the other
// workstations asks for too, for their own guests.
TReservation essai(int n, int hote)
{
    TReservation r;
    r.IdContact = hote;
    r.DateDeb = QDate(2031, 1, 1).addDays(n / chambres);
    r.DateFin = r.DateDeb;
    r.Etat = EtatReservation::Reserve;
    r.NbPers = 2;
    r.Remarque = QStringLiteral("essai %1").arg(n);
    r.hebergements.append({1 + n % chambres, -1, {90.91, 0, 9.09, 0, 100, 0, 0}, 100});
    r.montants = {90.91, 0, 9.09, 0, 100, 0, 100};
    return r;
}

} // namespace

// One workstation: tries every booking, starting at its own third, invoices what it sold, and
// every tenth try adds a person to the shared reservation (refused when another workstation
// saved it since it was read). Prints what it did: "vendues refusees ajouts".
TEST(MilleReservationsPoste, Role)
{
    const QString dossier = qEnvironmentVariable(variableDossier);
    if (dossier.isEmpty()) GTEST_SKIP() << "started by TroisPostesVendentChaqueNuitUneFois";
    const int poste = qEnvironmentVariableIntValue(variablePoste);
    EnvironnementTest env(false);
    DMCommun commun(env.services(), env.programme());
    commun.setDossierDonnees(dossier);
    DMVelorin velorin(commun);
    velorin.options().ChargerOptions();
    int vendues = 0;
    int refusees = 0;
    int ajouts = 0;
    for (int i = 0; i < essaisParPoste; ++i) {
        const int n = (i + poste * essaisParPoste / postes) % essaisParPoste;
        TReservation r = essai(n, 1 + poste);
        if (velorin.reservations().EnregistrerReservation(r)) {
            ++vendues;
            ASSERT_FALSE(velorin.facturation().NumeroterFacture(r.Identifiant).NumFac.isEmpty())
                << env.dialogues.textes().join("\n").toStdString();
        } else {
            ++refusees;
        }
        if (i % 10 == 0) {
            TReservation commune = velorin.reservations().ChargerReservation(partagee);
            ASSERT_EQ(commune.Identifiant, partagee);
            ++commune.NbPers;
            if (velorin.reservations().EnregistrerReservation(commune)) ++ajouts;
        }
    }
    // Each refusal said why: the nights were taken, or the shared reservation changed meanwhile.
    for (const QString& texte : env.dialogues.textes())
        ASSERT_TRUE(
            texte.contains(u"réservé par un autre hôte"_qs) || texte.contains(u"modifiée sur un autre poste"_qs))
            << texte.toStdString();
    std::printf("%d %d %d\n", vendues, refusees, ajouts);
}

class MilleReservations : public GiteTest { };

TEST_F(MilleReservations, TroisPostesVendentChaqueNuitUneFois)
{
    for (int c = 1; c <= chambres; ++c) chambre(QStringLiteral("Chambre %1").arg(c));
    for (int p = 1; p <= postes; ++p) ASSERT_EQ(hote(QStringLiteral("Hôte %1").arg(p)), p);
    TReservation commune = essai(0, 1);
    commune.DateDeb = commune.DateFin = QDate(2030, 1, 1);
    commune.NbPers = 0;
    ASSERT_TRUE(velorin.reservations().EnregistrerReservation(commune));
    ASSERT_EQ(commune.Identifiant, partagee);
    sql("UPDATE options SET NumFac = 1, FormatNumFac = 'F<#N#>'");

    // The workstations, started together; each prints its counts on its last line.
    std::vector<std::unique_ptr<QProcess>> processus;
    for (int p = 0; p < postes; ++p) {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(variableDossier, env.donnees());
        e.insert(variablePoste, QString::number(p));
        auto poste = std::make_unique<QProcess>();
        poste->setProcessEnvironment(e);
        poste->start(QCoreApplication::applicationFilePath(), {u"--gtest_filter=MilleReservationsPoste.Role"_qs});
        ASSERT_TRUE(poste->waitForStarted());
        processus.push_back(std::move(poste));
    }
    int venduesPostes = 0;
    int ajouts = 0;
    for (auto& poste : processus) {
        ASSERT_TRUE(poste->waitForFinished(600000));
        const QString sortie = QString::fromUtf8(poste->readAllStandardOutput());
        ASSERT_EQ(poste->exitCode(), 0) << sortie.toStdString() << poste->readAllStandardError().toStdString();
        static const QRegularExpression compte(u"^(\\d+) (\\d+) (\\d+)$"_qs, QRegularExpression::MultilineOption);
        const auto trouve = compte.match(sortie);
        ASSERT_TRUE(trouve.hasMatch()) << sortie.toStdString();
        venduesPostes += trouve.captured(1).toInt();
        ajouts += trouve.captured(3).toInt();
    }

    // Every night of every room sold once at most, and each sold stay whole.
    EXPECT_EQ(valeur("SELECT COUNT(*) FROM (SELECT IdPrest, Jour FROM Planning GROUP BY IdPrest, Jour "
                     "HAVING COUNT(*) > 1) D")
                  .toInt(),
        0);
    // Each of the thousand nights asked for is sold once, by whichever workstation came first.
    const int vendues = valeur("SELECT COUNT(*) FROM Reservation WHERE Identifiant <> ?", {partagee}).toInt();
    EXPECT_EQ(vendues, essaisParPoste);
    EXPECT_EQ(venduesPostes, essaisParPoste);
    EXPECT_EQ(valeur("SELECT COUNT(*) FROM Planning WHERE IdReservation <> ?", {partagee}).toInt(), vendues);
    // Each sold stay invoiced once, the numbers following each other from 1.
    EXPECT_EQ(valeur("SELECT COUNT(DISTINCT NumFac) FROM Reservation WHERE NumFac <> ''").toInt(), vendues);
    QList<int> numeros;
    for (const QVariantList& ligne : lignes("SELECT NumFac FROM Reservation WHERE NumFac <> ''"))
        numeros.append(ligne.value(0).toString().mid(1).toInt());
    std::sort(numeros.begin(), numeros.end());
    for (int i = 0; i < numeros.size(); ++i) ASSERT_EQ(numeros.at(i), i + 1) << "no number skipped nor repeated";
    EXPECT_EQ(valeur("SELECT NumFac FROM options").toInt(), vendues + 1);
    std::printf("%d nuits vendues une fois, %d factures de F1 à F%d, %d ajouts à la réservation commune\n", vendues,
        static_cast<int>(numeros.size()), static_cast<int>(numeros.size()), ajouts);
    // No lost update: the shared reservation counts every person added by a save that succeeded.
    EXPECT_GT(ajouts, 0);
    EXPECT_EQ(valeur("SELECT NbPers FROM Reservation WHERE Identifiant = ?", {partagee}).toInt(), ajouts);
}
