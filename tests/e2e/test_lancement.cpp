#include "support/DossiersTest.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>

#include <QImage>

#include <csignal>
#include <dlfcn.h>
#include <functional>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace velorin::test;

namespace {

// The real program in a fresh program folder, its log and messages read from its output.
class Velorin {
public:
    Velorin()
    {
        copierArborescence(QStringLiteral(VELORIN_PROGRAM_DIR), env.programme());
        executable = env.chemin("velorin");
        QFile::setPermissions(executable, QFile::permissions(QStringLiteral(VELORIN_EXECUTABLE)));
        // The first start verifies the tables: without a schema description its message box
        // would wait for a click, so a build that ships none gets a one-table description.
        if (!QFileInfo::exists(env.chemin("StructuresTables/ChampDescription.tsv"))) {
            ecrireFichier(env.chemin("StructuresTables/ChampDescription.tsv"),
                "NomTable\tNomChamps\tType\tTaille\tNom\tValDef\nTrace\tEvenement\tC\t100\tEvenement\t\n");
            ecrireFichier(env.chemin("StructuresTables/IndexDescription.tsv"), "NomTable\tNomIndex\tChamps\tOptions\n");
        }
    }

    // Starts the program, under another user when one is given (root writes everywhere), on
    // an X display when one is given.
    void demarrer(bool autreUtilisateur = false, const QString& affichage = {})
    {
        QProcessEnvironment environnement = QProcessEnvironment::systemEnvironment();
        environnement.insert("QT_QPA_PLATFORM", affichage.isEmpty() ? "offscreen" : "xcb");
        if (!affichage.isEmpty()) environnement.insert("DISPLAY", affichage);
        // The start-up's milestones and every message shown, in the program's output.
        environnement.insert("QT_LOGGING_RULES", "velorin.*=true");
        processus.setProcessEnvironment(environnement);
        processus.setProcessChannelMode(QProcess::MergedChannels);
        if (autreUtilisateur) {
            environnement.insert("HOME", env.programme());
            processus.setProcessEnvironment(environnement);
            processus.start("setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups", "--", executable});
        } else if (limiteEcriture > 0) {
            // The system refuses to write a file past the limit, as on a full disk (the signal
            // it would send first is ignored, as the program would meet it).
            processus.start("bash",
                {"-c", QStringLiteral("trap '' XFSZ; ulimit -f %1; exec \"$0\"").arg(limiteEcriture / 1024),
                    executable});
        } else {
            processus.start(executable, {});
        }
        ASSERT_TRUE(processus.waitForStarted(10000));
    }

    // Reads the output until it holds marque, the program ends or 60 s pass.
    bool attendre(const QByteArray& marque)
    {
        QDeadlineTimer limite(60000);
        while (!sortie.contains(marque) && !limite.hasExpired() && processus.state() == QProcess::Running) {
            processus.waitForReadyRead(500);
            sortie += processus.readAll();
        }
        sortie += processus.readAll();
        return sortie.contains(marque);
    }

    // SIGTERM, as a session logout sends it; true once the program has ended.
    bool terminer()
    {
        ::kill(static_cast<pid_t>(processus.processId()), SIGTERM);
        const bool fini = processus.waitForFinished(30000);
        sortie += processus.readAll();
        return fini;
    }

    // The messages the program showed, in order.
    QStringList messages() const
    {
        QStringList resultat;
        const QString texte = QString::fromUtf8(sortie);
        const QString marque = QStringLiteral("velorin.dialogues: ");
        for (qsizetype debut = texte.indexOf(marque); debut >= 0;) {
            debut += marque.size();
            const qsizetype suivant = texte.indexOf(QRegularExpression("\nvelorin\\.|\nqt\\."), debut);
            resultat << texte.mid(debut, suivant < 0 ? -1 : suivant - debut).trimmed();
            debut = suivant < 0 ? -1 : texte.indexOf(marque, suivant);
        }
        return resultat;
    }

    EnvironnementTest env{false};
    QString executable;
    qint64 limiteEcriture = 0; // bytes a file may not go past; 0: none
    QProcess processus;
    QByteArray sortie;
};

// Name and SHA-256 of every file of a folder tree.
QMap<QString, QByteArray> empreintes(const QString& dossier)
{
    QMap<QString, QByteArray> resultat;
    QDirIterator it(dossier, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString fichier = it.next();
        resultat.insert(QDir(dossier).relativeFilePath(fichier),
            QCryptographicHash::hash(lireFichier(fichier), QCryptographicHash::Sha256).toHex());
    }
    return resultat;
}

// True when every folder above dossier lets other users through.
bool accessibleATous(const QString& dossier)
{
    for (QDir d(dossier); !d.isRoot(); d.cdUp())
        if (!(QFile::permissions(d.absolutePath()) & QFile::ExeOther)) return false;
    return true;
}

// A database of some size, in a file of its own.
void creerBase(const QString& fichier)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "e2e");
        db.setDatabaseName(fichier);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec("CREATE TABLE Contact (Identifiant INTEGER, Nom CHAR(50), Notes TEXT)"));
        ASSERT_TRUE(q.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                           "INSERT INTO Contact SELECT i, 'Nom ' || i, printf('%.200c', 'x') FROM n"));
        db.close();
    }
    QSqlDatabase::removeDatabase("e2e");
}

// An X display of its own (Xvfb, without a window manager), whose keyboard is pressed and
// screen read through Xlib and its test extension, loaded when the display opens.
class EcranX {
public:
    ~EcranX()
    {
        if (affichage_ && fermer_) fermer_(affichage_);
        xvfb_.terminate();
        xvfb_.waitForFinished(10000);
        if (xtst_) dlclose(xtst_);
        if (x11_) dlclose(x11_);
    }

    // False, with the reason, when there is no Xvfb or no Xlib.
    bool ouvrir(QString* raison)
    {
        x11_ = dlopen("libX11.so.6", RTLD_NOW);
        xtst_ = dlopen("libXtst.so.6", RTLD_NOW);
        if (!x11_ || !xtst_) return (*raison = "Xlib or its test extension absent"), false;
        ouvrir_ = reinterpret_cast<OuvrirAffichage>(dlsym(x11_, "XOpenDisplay"));
        fermer_ = reinterpret_cast<FermerAffichage>(dlsym(x11_, "XCloseDisplay"));
        code_ = reinterpret_cast<CodeTouche>(dlsym(x11_, "XKeysymToKeycode"));
        vider_ = reinterpret_cast<Vider>(dlsym(x11_, "XFlush"));
        image_ = reinterpret_cast<LireImage>(dlsym(x11_, "XGetImage"));
        detruire_ = reinterpret_cast<DetruireImage>(dlsym(x11_, "XDestroyImage"));
        racine_ = reinterpret_cast<Racine>(dlsym(x11_, "XDefaultRootWindow"));
        touche_ = reinterpret_cast<FausseTouche>(dlsym(xtst_, "XTestFakeKeyEvent"));
        if (!ouvrir_ || !fermer_ || !code_ || !vider_ || !image_ || !racine_ || !touche_)
            return (*raison = "Xlib functions missing"), false;
        xvfb_.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
        if (!xvfb_.waitForStarted(10000)) return (*raison = "Xvfb absent"), false;
        QDeadlineTimer limite(20000);
        while (nom_.isEmpty() && !limite.hasExpired()) {
            xvfb_.waitForReadyRead(500);
            const QString lu = QString::fromLatin1(xvfb_.readAllStandardOutput()).trimmed();
            if (!lu.isEmpty()) nom_ = ":" + lu;
        }
        if (nom_.isEmpty()) return (*raison = "Xvfb gave no display"), false;
        affichage_ = ouvrir_(nom_.toLatin1().constData());
        if (!affichage_) return (*raison = "the display does not open"), false;
        return true;
    }
    QString nom() const { return nom_; }

    // Enter, pressed and released where the keyboard's focus is.
    void entree()
    {
        const unsigned char code = code_(affichage_, 0xff0d); // XK_Return
        touche_(affichage_, code, 1, 0);
        touche_(affichage_, code, 0, 0);
        vider_(affichage_);
    }

    // The whole screen, as a person sees it.
    QImage ecran()
    {
        struct DebutXImage { // the leading members of Xlib's XImage
            int width, height, xoffset, format;
            char* data;
            int byte_order, bitmap_unit, bitmap_bit_order, bitmap_pad, depth, bytes_per_line, bits_per_pixel;
        };
        auto* image = static_cast<DebutXImage*>(image_(affichage_, racine_(affichage_), 0, 0, 1024, 768, ~0UL, 2));
        if (!image) return {};
        QImage copie;
        if (image->bits_per_pixel == 32)
            copie = QImage(reinterpret_cast<const uchar*>(image->data), image->width, image->height,
                image->bytes_per_line, QImage::Format_RGB32)
                        .copy();
        if (detruire_) detruire_(image);
        return copie;
    }

private:
    using OuvrirAffichage = void* (*)(const char*);
    using FermerAffichage = int (*)(void*);
    using CodeTouche = unsigned char (*)(void*, unsigned long);
    using Vider = int (*)(void*);
    using LireImage = void* (*)(void*, unsigned long, int, int, unsigned int, unsigned int, unsigned long, int);
    using DetruireImage = int (*)(void*);
    using Racine = unsigned long (*)(void*);
    using FausseTouche = int (*)(void*, unsigned int, int, unsigned long);
    QProcess xvfb_;
    QString nom_;
    void* x11_ = nullptr;
    void* xtst_ = nullptr;
    void* affichage_ = nullptr;
    OuvrirAffichage ouvrir_ = nullptr;
    FermerAffichage fermer_ = nullptr;
    CodeTouche code_ = nullptr;
    Vider vider_ = nullptr;
    LireImage image_ = nullptr;
    DetruireImage detruire_ = nullptr;
    Racine racine_ = nullptr;
    FausseTouche touche_ = nullptr;
};

// The guests' names of a database.
QString nomsContacts(const QString& fichier)
{
    QString noms;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "noms");
        db.setDatabaseName(fichier);
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec("SELECT group_concat(Nom, ',') FROM (SELECT Nom FROM Contact ORDER BY Nom)") && q.next())
                noms = q.value(0).toString();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase("noms");
    return noms;
}

} // namespace

// Starts the real program on a fresh program folder, waits for its event loop, and asks it
// to quit as a session logout does; twice: without, then with the backup at close.
TEST(Lancement, DemarreSurUnDossierNeufEtSeFermeProprement)
{
    Velorin velorin;
    // The automatic backup at start would wait for its OK: not this time.
    ecrireFichier(velorin.env.chemin("info.ini"), "[SauvegardesAuto]\nFaireSauvegarde=0\nNbJours=7\n");
    velorin.demarrer();
    ASSERT_TRUE(velorin.attendre("Boucle d'événements atteinte")) << velorin.sortie.toStdString();
    EXPECT_TRUE(QFileInfo(velorin.env.donnees() + "/contrats").isDir());
    EXPECT_TRUE(QFileInfo::exists(velorin.env.donnees() + "/Velorin.db"));

    ASSERT_TRUE(velorin.terminer());
    EXPECT_EQ(velorin.processus.exitStatus(), QProcess::NormalExit) << velorin.sortie.toStdString();
    EXPECT_EQ(velorin.processus.exitCode(), 0) << velorin.sortie.toStdString();
    EXPECT_TRUE(QDir(velorin.env.chemin("Sauvegardes")).entryList({"*.zip"}).isEmpty());

    // With the backup at close, the end of the session leaves a real archive.
    ecrireFichier(
        velorin.env.chemin("info.ini"), "[SauvegardesAuto]\nFaireSauvegarde=0\nNbJours=7\nSauverFermeture=1\n");
    velorin.sortie.clear();
    velorin.demarrer();
    ASSERT_TRUE(velorin.attendre("Boucle d'événements atteinte")) << velorin.sortie.toStdString();
    ASSERT_TRUE(velorin.terminer());
    EXPECT_EQ(velorin.processus.exitCode(), 0) << velorin.sortie.toStdString();
    const QStringList archives = QDir(velorin.env.chemin("Sauvegardes")).entryList({"SauveFerme*.zip"});
    ASSERT_EQ(archives.size(), 1);
    QProcess unzip;
    unzip.start("unzip", {"-l", velorin.env.chemin("Sauvegardes/" + archives.first())});
    ASSERT_TRUE(unzip.waitForFinished(30000));
    const QString liste = QString::fromUtf8(unzip.readAllStandardOutput());
    EXPECT_TRUE(liste.contains("Velorin.db")) << liste.toStdString();
    EXPECT_TRUE(liste.contains("SauveVelorin.txt")) << liste.toStdString();
}

// A data folder the program cannot use: one message, left open until the session ends it
// (SIGTERM answers the box), then the program stops; not one byte of the folder changed.
// A second start on the same data folder of the same workstation opens no second main window:
// it brings the first to the front and ends, touching nothing.
TEST(Lancement, UnSeulVelorinParDossierEtPoste)
{
    Velorin premier;
    ecrireFichier(
        premier.env.chemin("info.ini"), "[SauvegardesAuto]\nFaireSauvegarde=0\nNbJours=7\nSauverFermeture=1\n");
    premier.demarrer();
    ASSERT_TRUE(premier.attendre("Boucle d'événements atteinte")) << premier.sortie.toStdString();

    Velorin second;
    second.executable = premier.executable; // the same program folder, so the same data folder
    second.demarrer();
    ASSERT_TRUE(second.processus.waitForFinished(30000)) << "a second main window stays open";
    second.sortie += second.processus.readAll();
    EXPECT_EQ(second.processus.exitCode(), 0) << second.sortie.toStdString();
    EXPECT_TRUE(second.sortie.contains("Velorin est déjà ouvert sur ce dossier : il est amené au premier plan"))
        << second.sortie.toStdString();
    EXPECT_FALSE(second.sortie.contains("Boucle d'événements atteinte")) << second.sortie.toStdString();
    EXPECT_TRUE(second.messages().isEmpty()) << second.messages().join("\n").toStdString();
    EXPECT_TRUE(premier.attendre("fenêtre amenée au premier plan")) << premier.sortie.toStdString();
    EXPECT_TRUE(QDir(premier.env.chemin("Sauvegardes")).entryList({"SauveFerme*.zip"}).isEmpty())
        << "the second start made no backup at its close";

    // Once the first has ended, a new start opens normally.
    ASSERT_TRUE(premier.terminer());
    premier.sortie.clear();
    premier.demarrer();
    EXPECT_TRUE(premier.attendre("Boucle d'événements atteinte")) << premier.sortie.toStdString();
    ASSERT_TRUE(premier.terminer());
}

TEST(Lancement, DonneesInutilisablesUnSeulMessageEtRienNeChange)
{
    struct Cas {
        const char* nom;
        std::function<void(const QString& donnees)> preparer;
        QString message; // the start of the one message, after the data folder's path
        bool lectureSeule = false;
        bool fichierLectureSeule = false;
    };
    const QList<Cas> cas{
        {"un fichier qui n'est pas une base",
            [](const QString& donnees) {
                QByteArray octets;
                for (int i = 0; i < 40000; ++i) octets += static_cast<char>((i * 7919) % 251);
                ecrireFichier(donnees + "/Velorin.db", octets);
            },
            "Erreur : Le fichier de données %1/Velorin.db est endommagé et ne peut pas être lu (ce n'est pas une base "
            "de "
            "données).\nIl n'a pas été modifié.\nAucune sauvegarde n'a été trouvée (dossier "},
        {"une base tronquée",
            [](const QString& donnees) {
                creerBase(donnees + "/Velorin.db");
                QFile fichier(donnees + "/Velorin.db");
                ASSERT_GT(fichier.size(), 100000);
                fichier.resize(fichier.size() / 2);
            },
            "Erreur : Le fichier de données %1/Velorin.db est endommagé et ne peut pas être lu (son contenu est abîmé "
            "ou tronqué).\nIl n'a pas été modifié.\nAucune sauvegarde n'a été trouvée (dossier "},
        {"une base vide de 0 octet", [](const QString& donnees) { ecrireFichier(donnees + "/Velorin.db", {}); },
            "Question : Le fichier de données %1/Velorin.db est vide, alors que ce dossier de données contenait des "
            "tables (version 1.0.1)."},
        {"un dossier en lecture seule", [](const QString& donnees) { creerBase(donnees + "/Velorin.db"); },
            "Erreur : Le dossier de données %1 n'est pas accessible en écriture", true},
        {"un fichier de données en lecture seule",
            [](const QString& donnees) {
                creerBase(donnees + "/Velorin.db");
                QFile::setPermissions(donnees + "/Velorin.db", QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
            },
            "Erreur : Le fichier de données %1/Velorin.db est en lecture seule : le programme ne pourrait pas y "
            "enregistrer vos données.",
            false, true},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        Velorin velorin;
        const QString donnees = velorin.env.donnees();
        QDir().mkpath(donnees);
        ecrireFichier(donnees + "/verif.ini", "[Verification]\nEnCours=0\nAFaire=0\nVersion=1.0.1\n");
        c.preparer(donnees);
        const bool autreUtilisateur = (c.lectureSeule || c.fichierLectureSeule) && ::geteuid() == 0;
        const QString parent = QFileInfo(QDir(velorin.env.programme()).absolutePath()).absolutePath();
        if (autreUtilisateur && !accessibleATous(parent)) {
            ADD_FAILURE() << "the temporary folder cannot be reached by another user: set TMPDIR to /tmp";
            continue;
        }
        if (c.fichierLectureSeule) {
            // Another user reaches and writes both folders, and only reads the database.
            for (const QString& dossier : {velorin.env.programme(), donnees})
                QFile::setPermissions(
                    dossier, QFile::permissions(dossier) | QFile::ReadOther | QFile::ExeOther | QFile::WriteOther);
            const QStringList fichiers = QDir(donnees).entryList(QDir::Files);
            for (const QString& f : fichiers)
                if (f != "Velorin.db")
                    QFile::setPermissions(donnees + "/" + f, QFile::permissions(donnees + "/" + f) | QFile::WriteOther);
        }
        if (c.lectureSeule) {
            // Another user must reach the program folder, and write nowhere in the data folder.
            QFile::setPermissions(velorin.env.programme(),
                QFile::permissions(velorin.env.programme()) | QFile::ReadOther | QFile::ExeOther | QFile::WriteOther);
            QFile::setPermissions(donnees,
                QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther
                    | QFile::ExeOther);
        }
        const QMap<QString, QByteArray> avant = empreintes(donnees);

        velorin.demarrer(autreUtilisateur);
        ASSERT_TRUE(velorin.attendre("velorin.dialogues: ")) << velorin.sortie.toStdString();
        ASSERT_TRUE(velorin.terminer()) << "a message box open at SIGTERM must not keep the program running";
        EXPECT_EQ(velorin.processus.exitStatus(), QProcess::NormalExit) << velorin.sortie.toStdString();
        EXPECT_EQ(velorin.processus.exitCode(), 1) << velorin.sortie.toStdString();

        const QStringList messages = velorin.messages();
        ASSERT_EQ(messages.size(), 1) << velorin.sortie.toStdString();
        EXPECT_TRUE(messages.first().startsWith(c.message.arg(donnees))) << messages.first().toStdString();
        EXPECT_FALSE(velorin.sortie.contains("Boucle d'événements atteinte"));
        if (c.lectureSeule) QFile::setPermissions(donnees, QFile::permissions(donnees) | QFile::WriteOwner);
        EXPECT_EQ(empreintes(donnees), avant) << "the data folder is left byte for byte";
    }
}

// A garbage, a truncated or an emptied Velorin.db beside a backup made at the previous close:
// on a real display, the program's box is alone on the screen, and Enter on each box (No to
// empty tables, Yes to a backup, the newest one, OK) loads it and the program starts on its
// data. With VELORIN_CAPTURE set, the screen at the first box is pictured there.
TEST(Lancement, BaseEndommageeUneSauvegardeChargeeDepuisLaBoite)
{
    struct Cas {
        const char* nom;
        std::function<void(const QString& base)> abimer;
        const char* premiere; // the first message, after "velorin.dialogues: "
    };
    const QList<Cas> cas{
        {"ordures",
            [](const QString& base) {
                QByteArray octets;
                for (int i = 0; i < 40000; ++i) octets += static_cast<char>((i * 7919) % 251);
                ecrireFichier(base, octets);
            },
            "Question : Le fichier de données"},
        {"tronquée",
            [](const QString& base) {
                QFile fichier(base);
                ASSERT_GT(fichier.size(), 100000);
                fichier.resize(fichier.size() / 2);
            },
            "Question : Le fichier de données"},
        {"0 octet", [](const QString& base) { ecrireFichier(base, {}); }, "Question : Le fichier de données"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        Velorin velorin;
        const QString base = velorin.env.donnees() + "/Velorin.db";
        // A first run, closed with its backup; the guests written while it ran are in it.
        ecrireFichier(
            velorin.env.chemin("info.ini"), "[SauvegardesAuto]\nFaireSauvegarde=0\nNbJours=7\nSauverFermeture=1\n");
        velorin.demarrer();
        ASSERT_TRUE(velorin.attendre("Boucle d'événements atteinte")) << velorin.sortie.toStdString();
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "hotes");
            db.setDatabaseName(base);
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            ASSERT_TRUE(q.exec("INSERT INTO Contact (Identifiant, Nom, TypeContact) VALUES (1, 'Dupont', 2)"));
            ASSERT_TRUE(q.exec("WITH RECURSIVE n(i) AS (SELECT 10 UNION ALL SELECT i + 1 FROM n WHERE i < 1500) "
                               "INSERT INTO Contact (Identifiant, Nom, TypeContact) SELECT i, 'Z' || printf('%.200c', "
                               "'x'), 2 FROM n"));
            db.close();
        }
        QSqlDatabase::removeDatabase("hotes");
        ASSERT_TRUE(velorin.terminer());
        ASSERT_EQ(QDir(velorin.env.chemin("Sauvegardes")).entryList({"SauveFerme*.zip"}).size(), 1);
        const QString attendus = nomsContacts(base);
        ASSERT_TRUE(attendus.startsWith("Dupont,Z"));
        ecrireFichier(velorin.env.chemin("info.ini"), "[SauvegardesAuto]\nFaireSauvegarde=0\nNbJours=7\n");
        c.abimer(base);

        EcranX ecran;
        QString raison;
        if (!ecran.ouvrir(&raison)) GTEST_SKIP() << raison.toStdString();
        velorin.sortie.clear();
        velorin.demarrer(false, ecran.nom());
        ASSERT_TRUE(velorin.attendre(QByteArray("velorin.dialogues: ") + c.premiere)) << velorin.sortie.toStdString();
        // The box drawn, and nothing of the splash (its roof's red) left on the screen.
        const auto splashVisible = [](const QImage& i) {
            for (int y = 0; y < i.height(); y += 2)
                for (int x = 0; x < i.width(); x += 2)
                    if ((i.pixel(x, y) & 0xffffff) == 0xB23A2E) return true;
            return false;
        };
        QImage image;
        bool boiteSeule = false;
        for (QDeadlineTimer limite(20000); !limite.hasExpired() && !boiteSeule;) {
            image = ecran.ecran();
            boiteSeule = !image.isNull() && image.pixel(512, 384) != image.pixel(0, 0) && !splashVisible(image);
            if (!boiteSeule) QThread::msleep(100);
        }
        ASSERT_FALSE(image.isNull());
        EXPECT_TRUE(boiteSeule) << "the splash stays on the screen with the box";
        const QString capture = qEnvironmentVariable("VELORIN_CAPTURE");
        if (!capture.isEmpty())
            image.save(QDir(capture).filePath(QStringLiteral("lancement-base-%1.png").arg(c.nom).replace(' ', '-')));
        // Enter on each box in turn, until the event loop runs.
        for (QDeadlineTimer limite(60000); !velorin.sortie.contains("Boucle d'événements atteinte")
             && !limite.hasExpired() && velorin.processus.state() == QProcess::Running;) {
            ecran.entree();
            velorin.processus.waitForReadyRead(400);
            velorin.sortie += velorin.processus.readAll();
        }
        ASSERT_TRUE(velorin.attendre("Boucle d'événements atteinte")) << velorin.sortie.toStdString();
        const QStringList messages = velorin.messages();
        EXPECT_TRUE(messages.join("\n").contains("Voulez-vous charger une sauvegarde maintenant ?"))
            << messages.join("\n").toStdString();
        EXPECT_FALSE(messages.join("\n").contains("database")) << "no English of the engine";
        EXPECT_TRUE(messages.last().startsWith("Information : Chargement terminé"))
            << messages.join("\n").toStdString();
        ASSERT_TRUE(velorin.terminer());
        EXPECT_EQ(velorin.processus.exitCode(), 0) << velorin.sortie.toStdString();
        EXPECT_EQ(nomsContacts(base), attendus) << "the program ran on the backup's data";
    }
}

namespace {

// Overwrites one page of a database file, its table's own, with bytes that are no page.
void abimerPage(const QString& fichier, const QString& table)
{
    qint64 taillePage = 0;
    qint64 page = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "page");
        db.setDatabaseName(fichier);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec("PRAGMA page_size") && q.next());
        taillePage = q.value(0).toLongLong();
        ASSERT_TRUE(
            q.exec("SELECT rootpage FROM sqlite_master WHERE type = 'table' AND lower(name) = lower('" + table + "')"));
        ASSERT_TRUE(q.next());
        page = q.value(0).toLongLong();
        db.close();
    }
    QSqlDatabase::removeDatabase("page");
    ASSERT_GT(page, 1);
    QFile f(fichier);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_GT(f.size(), page * taillePage) << "a page inside the file";
    QByteArray ordures;
    for (qint64 i = 0; i < taillePage; ++i) ordures += static_cast<char>((i * 7919 + 13) % 251);
    ASSERT_TRUE(f.seek((page - 1) * taillePage));
    ASSERT_EQ(f.write(ordures), taillePage);
}

// Every row of a table, read as text.
QString contenuTable(const QString& fichier, const QString& table)
{
    QString texte;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "contenu");
        db.setDatabaseName(fichier);
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec("SELECT * FROM " + table))
                while (q.next())
                    for (int i = 0; i < q.record().count(); ++i) texte += q.value(i).toString() + '|';
        }
        db.close();
    }
    QSqlDatabase::removeDatabase("contenu");
    return texte;
}

// A first run on a new data folder, closed cleanly, then 1,500 guests with long names written
// into its database, so that the file spans many pages.
void premiereExecutionRemplie(Velorin& velorin, const QString& base)
{
    velorin.demarrer();
    ASSERT_TRUE(velorin.attendre("Boucle d'événements atteinte")) << velorin.sortie.toStdString();
    ASSERT_TRUE(velorin.terminer());
    ASSERT_EQ(velorin.processus.exitCode(), 0) << velorin.sortie.toStdString();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "hotes");
        db.setDatabaseName(base);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec("WITH RECURSIVE n(i) AS (SELECT 10 UNION ALL SELECT i + 1 FROM n WHERE i < 1500) "
                           "INSERT INTO Contact (Identifiant, Nom, TypeContact) SELECT i, 'Z' || printf('%.200c', "
                           "'x') || i, 2 FROM n"));
        db.close();
    }
    QSqlDatabase::removeDatabase("hotes");
}

} // namespace

// A page of Velorin.db overwritten with garbage in an otherwise readable file, the last run
// closed cleanly: the start meets it as it reads the options, says so in one French message
// and stops, without its main window, and what was stored elsewhere in the file is kept. The
// next start checks every page first and says the file cannot be worked on (no backup to load).
TEST(Lancement, PagesEndommageesUnMessagePuisLArret)
{
    Velorin velorin;
    const QString base = velorin.env.donnees() + "/Velorin.db";
    ecrireFichier(velorin.env.chemin("info.ini"), "[SauvegardesAuto]\nFaireSauvegarde=0\nNbJours=7\n");
    ASSERT_NO_FATAL_FAILURE(premiereExecutionRemplie(velorin, base));
    const QString contacts = contenuTable(base, "Contact");
    ASSERT_FALSE(contacts.isEmpty());
    abimerPage(base, "Options");

    velorin.sortie.clear();
    velorin.demarrer();
    ASSERT_TRUE(velorin.attendre("velorin.dialogues: ")) << velorin.sortie.toStdString();
    ASSERT_TRUE(velorin.terminer()) << "the box open at SIGTERM must not keep the program running";
    EXPECT_EQ(velorin.processus.exitCode(), 1) << velorin.sortie.toStdString();
    EXPECT_FALSE(velorin.sortie.contains("Boucle d'événements atteinte"));
    QStringList messages = velorin.messages();
    ASSERT_EQ(messages.size(), 1) << velorin.sortie.toStdString();
    EXPECT_TRUE(messages.first().startsWith("Erreur : Le fichier de données " + base
        + " est endommagé : certaines de ses pages ne peuvent plus être lues."))
        << messages.first().toStdString();
    EXPECT_FALSE(messages.first().contains("malformed")) << "no English of the engine";
    EXPECT_EQ(contenuTable(base, "Contact"), contacts) << "the guests stored are kept";

    velorin.sortie.clear();
    velorin.demarrer();
    ASSERT_TRUE(velorin.attendre("velorin.dialogues: ")) << velorin.sortie.toStdString();
    ASSERT_TRUE(velorin.terminer());
    EXPECT_EQ(velorin.processus.exitCode(), 1) << velorin.sortie.toStdString();
    EXPECT_FALSE(velorin.sortie.contains("Boucle d'événements atteinte"));
    messages = velorin.messages();
    ASSERT_EQ(messages.size(), 1) << velorin.sortie.toStdString();
    EXPECT_TRUE(messages.first().startsWith("Erreur : Le fichier de données " + base
        + " est endommagé : certaines de ses pages ne peuvent plus être lues, et le programme ne peut pas les "
          "réparer.\nAucune sauvegarde n'a été trouvée"))
        << messages.first().toStdString();
    EXPECT_EQ(contenuTable(base, "Contact"), contacts) << "the guests stored are kept";
}

// The data disk full once the program runs (no file may be written past its first 64 Ko, the
// database's pages beyond them included): the first write the system refuses stops the program
// with one French message, and what was stored before is intact.
TEST(Lancement, DisquePleinUnMessagePuisLArretSansRienPerdre)
{
    Velorin velorin;
    const QString base = velorin.env.donnees() + "/Velorin.db";
    ecrireFichier(velorin.env.chemin("info.ini"), "[SauvegardesAuto]\nFaireSauvegarde=0\nNbJours=7\n");
    ASSERT_NO_FATAL_FAILURE(premiereExecutionRemplie(velorin, base));
    const QString contacts = contenuTable(base, "Contact");
    const QString options = contenuTable(base, "Options");

    velorin.limiteEcriture = 64 * 1024;
    velorin.sortie.clear();
    velorin.demarrer();
    ASSERT_TRUE(velorin.attendre("velorin.dialogues: ")) << velorin.sortie.toStdString();
    ASSERT_TRUE(velorin.terminer());
    EXPECT_EQ(velorin.processus.exitCode(), 1) << velorin.sortie.toStdString();
    EXPECT_FALSE(velorin.sortie.contains("Boucle d'événements atteinte"));
    const QStringList messages = velorin.messages();
    ASSERT_EQ(messages.size(), 1) << velorin.sortie.toStdString();
    EXPECT_TRUE(messages.first().startsWith("Erreur : Le fichier de données " + base
        + " ne peut plus être écrit : le disque du dossier de données est plein, ou refuse l'écriture."))
        << messages.first().toStdString();
    EXPECT_FALSE(messages.first().contains("I/O")) << "no English of the engine";
    EXPECT_EQ(contenuTable(base, "Contact"), contacts);
    EXPECT_EQ(contenuTable(base, "Options"), options);
    EXPECT_TRUE(contenuTable(base, "Contact").contains("Z")) << "the file reads whole";
}
