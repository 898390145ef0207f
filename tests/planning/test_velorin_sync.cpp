#include "CalendriersTest.h"
#include "PensionWeb.h"

#include "base/DatesFr.h"
#include "base/Reglages.h"
#include "base/Version.h"
#include "planning/LectureICal.h"
#include "planning/PublicationWeb.h"
#include "store/DecisionVerification.h"

#include <QFileInfo>
#include <QSysInfo>

#include <QBuffer>
#include <QDirIterator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QTemporaryDir>

#include <ctime>

using namespace velorin;
using namespace velorin::test;

namespace {

QString joindre(const QStringList& l)
{
    return l.join(u"\n"_qs);
}

// A workstation whose shared folder is the guest house's: on the test server, it names the
// guest house's schema too, as every workstation of a server installation does.
void partagerDonnees(const EnvironnementTest& poste, const EnvironnementTest& maison)
{
    InfoIni(poste.programme()).setDossierReseau(maison.donnees());
    if (maison.schema().isEmpty()) return;
    ParamServeur serveur = serveurDeTest();
    serveur.schema = maison.schema();
    InfoIni(poste.programme()).setServeur(serveur);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The command for a timer

namespace {

struct Commande {
    int code = -1;
    QStringList lignes;
};

// Runs velorin-sync from the program folder of poste, as a timer would: no display.
Commande velorinSync(const EnvironnementTest& poste, const QStringList& arguments = {})
{
    const QString executable = poste.chemin(u"velorin-sync"_qs);
    if (!QFileInfo::exists(executable)) {
        QFile::copy(QStringLiteral(VELORIN_SYNC), executable);
        QFile::setPermissions(executable, QFile::permissions(QStringLiteral(VELORIN_SYNC)));
    }
    QProcess processus;
    QProcessEnvironment environnement = QProcessEnvironment::systemEnvironment();
    environnement.remove(u"DISPLAY"_qs);
    environnement.remove(u"QT_QPA_PLATFORM"_qs);
    processus.setProcessEnvironment(environnement);
    processus.setProcessChannelMode(QProcess::MergedChannels);
    processus.start(executable, arguments);
    Commande c;
    if (!processus.waitForFinished(60000)) return c;
    c.code = processus.exitStatus() == QProcess::NormalExit ? processus.exitCode() : -2;
    c.lignes = QString::fromLocal8Bit(processus.readAll()).split(u'\n', Qt::SkipEmptyParts);
    return c;
}

} // namespace

TEST(VelorinSync, CommandePourMinuterie)
{
    PensionCalendriers p;
    p.env.horloge.regler(QDateTime::currentDateTime());
    const QDate demain = QDate::currentDate().addDays(1);
    const QByteArray debut = demain.toString(u"yyyyMMdd"_qs).toLatin1();
    const QByteArray fin = demain.addDays(3).toString(u"yyyyMMdd"_qs).toLatin1();
    const QString bon = p.local(u"bon.ics"_qs, calendrier({{"a", debut.constData(), fin.constData()}}));
    p.flux(p.bleue, bon, u"Airbnb"_qs);
    const int casse = p.flux(p.verte, p.local(u"casse.ics"_qs, "<html>"), u"Abritel"_qs);

    // A workstation of a network installation whose shared folder is the guest house's.
    EnvironnementTest poste(true);
    ASSERT_TRUE(installationReseau(poste));
    partagerDonnees(poste, p.env);

    Commande c = velorinSync(poste);
    EXPECT_EQ(c.code, 1) << joindre(c.lignes).toStdString();
    EXPECT_EQ(joindre(c.lignes),
        u"Bleue / Airbnb : ajouts 1, déplacements 0, suppressions 0, adoptions 0, conflits 0\n"
        "Verte / Abritel : échec, l'adresse a renvoyé une page web et non un calendrier (une page de connexion ?)"_qs);
    EXPECT_EQ(p.nombre("SELECT COUNT(*) FROM Reservation"), 1);

    TFluxCalendrier f = p.calendriers.ChargerFlux(casse);
    f.Actif = false;
    ASSERT_TRUE(p.calendriers.EnregistrerFlux(f));
    c = velorinSync(poste, {p.env.donnees()});
    EXPECT_EQ(c.code, 0) << joindre(c.lignes).toStdString();
    EXPECT_EQ(
        joindre(c.lignes), u"Bleue / Airbnb : ajouts 0, déplacements 0, suppressions 0, adoptions 0, conflits 0"_qs);

    // Another workstation is verifying the tables: nothing is read or written.
    VerifIni verif(p.env.donnees());
    verif.commencer(QDateTime(jour("2026-06-01"), QTime(8, 0)));
    ecrireFichier(bon, calendrier({}));
    c = velorinSync(poste);
    EXPECT_EQ(c.code, 1);
    ASSERT_EQ(c.lignes.size(), 1) << joindre(c.lignes).toStdString();
    EXPECT_TRUE(
        c.lignes[0].startsWith(u"La vérification des tables est en cours sur un autre poste depuis le 01/06/2026"_qs))
        << c.lignes[0].toStdString();
    EXPECT_TRUE(c.lignes[0].endsWith(u" : la synchronisation n'est pas faite."_qs)) << c.lignes[0].toStdString();
    EXPECT_EQ(p.nombre("SELECT COUNT(*) FROM Reservation"), 1);
    verif.terminer(texteVersionProgramme());
    // The calendar came back empty: the stay to come is kept until the owner confirms.
    c = velorinSync(poste);
    EXPECT_EQ(c.code, 1) << joindre(c.lignes).toStdString();
    EXPECT_TRUE(
        joindre(c.lignes).contains(u"Bleue / Airbnb : échec, le calendrier ne contient plus aucun événement"_qs))
        << joindre(c.lignes).toStdString();
    EXPECT_EQ(p.nombre("SELECT COUNT(*) FROM Reservation"), 1);

    // A data folder this version never verified, and a folder that is none.
    verif.commencer(QDateTime(jour("2026-06-01"), QTime(8, 0)));
    verif.terminer(u"0.1"_qs);
    c = velorinSync(poste);
    EXPECT_EQ(c.code, 1);
    EXPECT_TRUE(joindre(c.lignes).contains(u"démarrez Velorin une fois sur ce dossier"_qs))
        << joindre(c.lignes).toStdString();
    c = velorinSync(poste, {poste.chemin(u"nulle-part"_qs)});
    EXPECT_EQ(c.code, 1);
    EXPECT_TRUE(joindre(c.lignes).contains(u"n'est pas un dossier de données de Velorin"_qs));
    EXPECT_EQ(velorinSync(poste, {u"--inconnu"_qs}).code, 64);
}

// The command on a data folder given as its argument, from a program folder just copied (no
// data folder of its own): everything it opens and writes is in the given folder.
TEST(VelorinSync, DossierDonneDepuisUnProgrammeNeuf)
{
    EnvironnementTest poste(false);
    copierArborescence(QStringLiteral(VELORIN_PROGRAM_DIR), poste.programme());
    // Just copied: no database server named, whichever the tests use.
    if (surServeurDeTest()) InfoIni(poste.programme()).setServeur({});
    QDir(poste.donnees()).removeRecursively();
    for (const char* outil : {VELORIN_SYNC, VELORIN_DEMO}) {
        const QString copie = poste.chemin(QFileInfo(QString::fromUtf8(outil)).fileName());
        QFile::remove(copie);
        ASSERT_TRUE(QFile::copy(QString::fromUtf8(outil), copie));
        QFile::setPermissions(copie, QFile::permissions(QString::fromUtf8(outil)));
    }
    const auto fichiers = [&poste] {
        QStringList l;
        QDirIterator it(poste.programme(), QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot,
            QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString f = it.next();
            l << f + u" "_qs + QString::number(QFileInfo(f).size());
        }
        l.sort();
        return l;
    };

    QTemporaryDir demo;
    QProcess generation;
    generation.start(poste.chemin(u"velorin-demo"_qs), {demo.path()});
    ASSERT_TRUE(generation.waitForFinished(120000));
    ASSERT_EQ(generation.exitCode(), 0) << generation.readAll().toStdString();
    EXPECT_FALSE(QFileInfo::exists(poste.donnees())) << "velorin-demo wrote into the program folder";
    EXPECT_TRUE(QFileInfo::exists(QDir(demo.path()).filePath(DMCommun::nomBaseArchives())));

    // A feed of the demonstration's first room, its stay far from the demonstration's ones.
    const QDate arrivee = QDate::currentDate().addDays(900);
    const QString ics = QDir(demo.path()).filePath(u"plateforme.ics"_qs);
    ecrireFichier(ics,
        calendrier({{"loin", arrivee.toString(u"yyyyMMdd"_qs).toLatin1().constData(),
            arrivee.addDays(2).toString(u"yyyyMMdd"_qs).toLatin1().constData()}}));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_qs, u"demo"_qs);
        db.setDatabaseName(QDir(demo.path()).filePath(DMCommun::nomBase()));
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(
            q.prepare(u"INSERT INTO FluxCalendrier (Identifiant, IdPrest, Adresse, Libelle, Actif, Genre, NumModif) "
                      "SELECT 9001, MIN(Identifiant), ?, 'Airbnb', 1, 2, 0 FROM prestation WHERE TypePrest = 0"_qs));
        q.addBindValue(ics);
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
        db.close();
    }
    QSqlDatabase::removeDatabase(u"demo"_qs);

    const QStringList avant = fichiers();
    const Commande c = velorinSync(poste, {demo.path()});
    EXPECT_EQ(c.code, 0) << joindre(c.lignes).toStdString();
    ASSERT_EQ(c.lignes.size(), 1) << joindre(c.lignes).toStdString();
    EXPECT_TRUE(
        c.lignes[0].endsWith(u" / Airbnb : ajouts 1, déplacements 0, suppressions 0, adoptions 0, conflits 0"_qs))
        << c.lignes[0].toStdString();
    EXPECT_EQ(fichiers(), avant) << "nothing created or changed in the program folder";
}

// A server sending a calendar a few bytes at a time passes the stall guard: the overall limit of
// each feed ends the run, as a failure that changed nothing. Conflicts are printed one by one.
TEST(VelorinSync, ServeurAuCompteGouttesEtConflits)
{
    ServeurCalendriers serveur;
    ASSERT_GT(serveur.port, 0);
    PensionCalendriers p;
    p.dernierContact = 100; // clear of what the syncs create
    p.dernierReservation = 1000;
    p.env.horloge.regler(QDateTime::currentDateTime());
    const QDate demain = QDate::currentDate().addDays(1);
    const QByteArray debut = demain.toString(u"yyyyMMdd"_qs).toLatin1();
    const QByteArray fin = demain.addDays(3).toString(u"yyyyMMdd"_qs).toLatin1();
    serveur.publier(u"a.ics"_qs, calendrier({{"a", debut.constData(), fin.constData()}}));
    const int goutte = p.flux(p.bleue, serveur.adresse(u"a.ics"_qs), u"Airbnb"_qs);
    ASSERT_TRUE(p.calendriers.Synchroniser(goutte).reussi);
    TFluxCalendrier f = p.calendriers.ChargerFlux(goutte);
    f.Adresse = serveur.adresse(u"goutte"_qs);
    ASSERT_TRUE(p.calendriers.EnregistrerFlux(f));
    const int occupant = p.reservation({.contact = p.contact(u"Dupont"_qs, u"Jean"_qs),
        .debut = demain,
        .fin = demain.addDays(1),
        .hebergements = {p.verte}});
    const int conflit = p.flux(
        p.verte, p.local(u"conflit.ics"_qs, calendrier({{"c", debut.constData(), fin.constData()}})), u"Abritel"_qs);
    ASSERT_EQ(p.calendriers.Synchroniser(conflit).conflits, 1);
    const QStringList avant = p.planningTexte();

    EnvironnementTest poste(true);
    ASSERT_TRUE(installationReseau(poste));
    partagerDonnees(poste, p.env);
    const Commande c = velorinSync(poste, {u"--delai=2"_qs});
    EXPECT_EQ(c.code, 1) << joindre(c.lignes).toStdString();
    EXPECT_TRUE(c.lignes.contains(
        u"Bleue / Airbnb : échec, le calendrier n'est pas arrivé en entier dans le délai de 2 secondes"_qs))
        << joindre(c.lignes).toStdString();
    const QString periode = u"du %1 au %2"_qs.arg(dates::courte(demain), dates::courte(demain.addDays(2)));
    EXPECT_TRUE(c.lignes.contains(
        u"Conflit : Abritel, Verte : « Reserved » %1, nuits déjà prises par la réservation n° %2 du %3 "
        "au %4 (Jean Dupont)"_qs.arg(periode)
            .arg(occupant)
            .arg(dates::courte(demain), dates::courte(demain.addDays(2)))))
        << joindre(c.lignes).toStdString();
    EXPECT_EQ(p.planningTexte(), avant) << "nothing removed";
    EXPECT_EQ(velorinSync(poste, {u"--delai=0"_qs}).code, 64);
}

// With --publier, the command sends the pages of the style last chosen and the calendars, so that
// a booking imported at night is on the guest house's site in the morning.
TEST(VelorinSync, PublicationApresLImport)
{
    ServeurFtp serveur;
    ASSERT_GT(serveur.port, 0);
    PensionCalendriers p;
    p.env.horloge.regler(QDateTime::currentDateTime());
    const QDate demain = QDate::currentDate().addDays(1);
    const QByteArray debut = demain.toString(u"yyyyMMdd"_qs).toLatin1();
    const QByteArray fin = demain.addDays(2).toString(u"yyyyMMdd"_qs).toLatin1();
    p.flux(p.bleue, p.local(u"bon.ics"_qs, calendrier({{"a", debut.constData(), fin.constData()}})), u"Airbnb"_qs);

    EnvironnementTest poste(true);
    ASSERT_TRUE(installationReseau(poste));
    partagerDonnees(poste, p.env);
    InfoIni info(poste.programme());

    // Nothing chosen yet on the export screen: the import is done, the publication refused.
    Commande c = velorinSync(poste, {u"--publier"_qs});
    EXPECT_EQ(c.code, 1) << joindre(c.lignes).toStdString();
    EXPECT_TRUE(c.lignes.contains(u"Publication : échec"_qs)) << joindre(c.lignes).toStdString();
    EXPECT_EQ(p.nombre("SELECT COUNT(*) FROM Reservation"), 1);

    // Style 0 chosen on this workstation (the command runs on this machine), its account set: pages
    // and calendars reach the server.
    p.env.plateforme.nom = QSysInfo::machineHostName();
    p.commun.disposition().EnregistrerDisposition(
        PublicationWeb::cleEcran(), {{10, 10, 600, 500, 0}, {1, 1, 1, 0, 2}, {0, 1, 1, 1, -1}});
    ASSERT_TRUE(info.setConnexion(InfoIni::Connexion::Ftp, serveur.compte()));
    c = velorinSync(poste, {u"--publier"_qs});
    EXPECT_EQ(c.code, 0) << joindre(c.lignes).toStdString();
    EXPECT_EQ(c.lignes.last(), u"Publication : faite"_qs) << joindre(c.lignes).toStdString();
    const QByteArray page = lireFichier(serveur.chemin(u"velorin/planning.html"_qs));
    EXPECT_TRUE(page.contains("Bleue")) << page.left(400).toStdString();
    const QStringList calendriers = QDir(serveur.chemin(u"velorin"_qs)).entryList({u"*.ics"_qs});
    ASSERT_FALSE(calendriers.isEmpty());
    bool reserve = false;
    for (const QString& nom : calendriers)
        reserve = reserve || lireFichier(serveur.chemin(u"velorin/"_qs + nom)).contains("DTSTART;VALUE=DATE:" + debut);
    EXPECT_TRUE(reserve) << "the imported stay is in the published calendars";

    // The anonymous choice, with the detailed planning: nothing personal reaches the server.
    const int dupont = 900;
    p.sql("INSERT INTO Contact (Identifiant, TypeContact, Nom, Prenom, Mail, Tel) VALUES (?, 2, 'Dupont', 'Amélie', "
          "'amelie.dupont@exemple.fr', '06 12 34 56 78')",
        {dupont});
    p.dernierReservation = 900; // beyond the imported ones
    p.reservation({.contact = dupont,
        .debut = demain.addDays(5),
        .fin = demain.addDays(7),
        .hebergements = {p.bleue},
        .prix = 480});
    p.commun.disposition().EnregistrerDisposition(
        PublicationWeb::cleEcran(), {{10, 10, 600, 500, 0}, {1, 1, 1, 0, 2}, {5, 0, 1, 1, -1}});
    c = velorinSync(poste, {u"--publier"_qs});
    EXPECT_EQ(c.code, 0) << joindre(c.lignes).toStdString();
    EXPECT_TRUE(QFile::exists(serveur.chemin(u"velorin/affdetail.js"_qs)));
    const QStringList envoyes = QDir(serveur.chemin(u"velorin"_qs)).entryList(QDir::Files);
    EXPECT_GE(envoyes.size(), 3);
    for (const QString& nom : envoyes) {
        const QByteArray octets = lireFichier(serveur.chemin(u"velorin/"_qs + nom));
        for (const char* personnel : {"Dupont", "Am&eacute;lie", "Amélie", "amelie.dupont", "06 12 34", "480,00"})
            EXPECT_FALSE(octets.contains(personnel)) << nom.toStdString() << ": " << personnel;
    }
}
