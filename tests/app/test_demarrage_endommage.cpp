/*
 * Checks how a start reacts to a data file it cannot use: garbage, a truncated file, an emptied
 * file, a full disk, a read-only file, and a damaged file other than the data folder's own.
 * DossierSauve builds a folder that started once and holds two backups made at different times
 * with different guests. It then adds a third guest that no backup holds, so the guests found
 * after a restore show which backup was loaded. DemarrageCourt reads the guests from the open
 * database inside the replaced event loop. Most tests script the dialogs through the environment;
 * the last two use the real Qt boxes and answer them with key presses from quandModal.
 */
#include "support/DossiersTest.h"
#include "support/Modaux.h"

#include "app/screens/Demarrage.h"
#include "app/screens/SplashScreen.h"
#include "maintenance/Sauvegarde.h"
#include "reservations/Contacts.h"
#include "store/BaseDonnees.h"
#include "store/DMCommun.h"
#include "ui/DialoguesQt.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QMainWindow>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <unistd.h>

using namespace velorin;
using namespace velorin::test;

namespace {

// A start-up whose event loop returns at once; the automatic backups are not made.
struct DemarrageCourt {
    explicit DemarrageCourt(EnvironnementTest& env)
        : demarrage(env.services(), env.programme())
    {
        // Reads the guest names only when the module exists and its database is open; a start that
        // stopped early may have neither. The names are joined with commas.
        demarrage.boucleEvenements = [this] {
            boucleAtteinte = true;
            if (demarrage.commun() && demarrage.commun()->base().estOuverte())
                nomsContacts
                    = demarrage.commun()->base().valeur("SELECT group_concat(Nom, ',') FROM Contact").toString();
            return 0;
        };
        // Backups are turned off, so the backup folder holds only the two that DossierSauve made.
        demarrage.sauvegarder = [](const QString&, bool) {};
    }
    Demarrage demarrage;
    bool boucleAtteinte = false;
    QString nomsContacts;
};

// A data folder that ran once, with a guest, saved twice on 1 July (the later backup holds a
// second guest). The program folder holds the shipped description.
struct DossierSauve {
    DossierSauve()
    {
        {
            // The first start runs in its own scope, so its modules close before the database is
            // edited directly.
            DemarrageCourt d(env);
            EXPECT_EQ(d.demarrage.executer(), 0);
        }
        BaseDonnees base;
        base.ouvrir(env.donnees() + "/Velorin.db");
        base.executer("INSERT INTO Contact (Identifiant, Nom, TypeContact) VALUES (1, 'Dupont', 2)");
        base.fermer();
        // The first backup holds one guest and the second holds two. The third guest is added
        // after the last backup, so no backup holds it.
        sauvegarder("SAUVE_MATIN.ZIP", QTime(8, 15));
        base.ouvrir(env.donnees() + "/Velorin.db");
        base.executer("INSERT INTO Contact (Identifiant, Nom, TypeContact) VALUES (2, 'Martin', 2)");
        base.fermer();
        sauvegarder("SAUVE_SOIR.ZIP", QTime(18, 40));
        base.ouvrir(env.donnees() + "/Velorin.db");
        base.executer("INSERT INTO Contact (Identifiant, Nom, TypeContact) VALUES (3, 'Perdu', 2)");
        base.fermer();
    }
    void sauvegarder(const QString& nom, QTime heure)
    {
        // Backs the data folder up into Sauvegardes under the given name, with the fixed date.
        const ResultatSauvegarde r
            = velorin::sauvegarder({env.donnees(), env.chemin("Sauvegardes"), nom, QDate(2026, 7, 1)});
        ASSERT_TRUE(r.reussie) << r.message.toStdString();
        // The file's modification time is set by hand, so the two backups differ by their time of
        // day; these are the times the offer and its list show.
        QFile f(r.fichier);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime(QDate(2026, 7, 1), heure), QFileDevice::FileModificationTime));
    }
    QString base() const { return env.donnees() + "/Velorin.db"; }
    EnvironnementTest env;
};

// 40000 bytes of a repeating arithmetic pattern that is not a database; the later size checks look
// for exactly this length.
void ecrireOrdures(const QString& fichier)
{
    QByteArray octets;
    for (int i = 0; i < 40000; ++i) octets += static_cast<char>((i * 7919) % 251);
    ecrireFichier(fichier, octets);
}

void tronquer(const QString& fichier)
{
    // Big enough that its second half holds table pages.
    {
        BaseDonnees base;
        base.ouvrir(fichier);
        // Rows with identifiers 10 to 3000 (2991 rows, clear of guests 1 to 3), each with a
        // 200-character name, push the file past the 200000 bytes asserted next.
        base.executer("WITH RECURSIVE n(i) AS (SELECT 10 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                      "INSERT INTO Contact (Identifiant, Nom, TypeContact) SELECT i, printf('%.200c', 'x'), 2 FROM n");
    }
    QFile f(fichier);
    ASSERT_GT(f.size(), 200000);
    // Cutting the file in half keeps its start and loses later pages, which the start reports as
    // damaged or truncated content.
    ASSERT_TRUE(f.resize(f.size() / 2));
}

void vider(const QString& fichier)
{
    // Leaves the file at zero bytes.
    ecrireFichier(fichier, {});
}

// The caption of the button Enter presses.
QString boutonParDefaut(QMessageBox* boite)
{
    // Walks the box's buttons for the push button marked as default and returns its caption, or an
    // empty string when there is none.
    for (QAbstractButton* bouton : boite->buttons())
        if (auto* b = qobject_cast<QPushButton*>(bouton); b && b->isDefault()) return b->text();
    return {};
}

} // namespace

// A garbage, a truncated or an emptied Velorin.db: one French message offers the backups at
// once, newest first with their time; the one chosen replaces the file whole and the program
// starts on its data. The unreadable file is kept aside, hidden, and named in the trace.
TEST(DemarrageEndommage, UneSauvegardeChargeeDepuisLeMessageEtLeProgrammeDemarreDessus)
{
    // Each case gives the way to damage the file, the expected start of the offer after the file's
    // path, and whether the file ends up empty, which adds a first question about empty tables.
    struct Cas {
        const char* nom;
        std::function<void(const QString&)> abimer;
        QString constat; // the start of the offer, after the file's path
        bool vide = false;
    };
    const QList<Cas> cas{
        {"ordures", ecrireOrdures,
            " est endommagé et ne peut pas être lu (ce n'est pas une base de données).\n"
            "Il n'a pas été modifié.\nVoulez-vous charger une sauvegarde maintenant ? La plus "
            "récente date du 01/07/2026 18:40."},
        {"tronqué", tronquer,
            " est endommagé et ne peut pas être lu (son contenu est abîmé ou tronqué).\n"
            "Il n'a pas été modifié.\nVoulez-vous charger une sauvegarde maintenant ?"},
        {"0 octet", vider, " est vide, alors que ce dossier de données contenait des tables (version ", true},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        // A fresh folder for each case.
        DossierSauve d;
        c.abimer(d.base());
        // The damaged bytes, kept to compare with the copy set aside.
        const QByteArray abime = lireFichier(d.base());
        if (c.vide) d.env.dialogues.reponses.enqueue(false); // no empty tables
        d.env.dialogues.reponses.enqueue(true); // load a backup
        // Index 1 is the second and older entry, since the list is newest first.
        d.env.dialogues.lignesChoisies.enqueue(1); // the morning's

        DemarrageCourt demarrage(d.env);
        EXPECT_EQ(demarrage.demarrage.executer(), 0);
        EXPECT_TRUE(demarrage.boucleAtteinte);
        EXPECT_EQ(demarrage.nomsContacts, "Dupont") << "the morning's backup's data";

        const auto& messages = d.env.dialogues.messages;
        ASSERT_GE(messages.size(), 3);
        qsizetype i = 0;
        if (c.vide) {
            EXPECT_TRUE(messages.at(i).nonParDefaut) << "a blind Enter keeps the file as it is";
            ++i;
        }
        EXPECT_EQ(messages.at(i).genre, DialoguesScriptes::Genre::Question);
        EXPECT_TRUE(messages.at(i).texte.startsWith("Le fichier de données " + d.base() + c.constat))
            << messages.at(i).texte.toStdString();
        EXPECT_FALSE(messages.at(i).texte.contains("database")) << "no English of the engine";
        ++i;
        ASSERT_EQ(messages.at(i).genre, DialoguesScriptes::Genre::Liste);
        ASSERT_EQ(messages.at(i).lignes.size(), 2);
        EXPECT_TRUE(messages.at(i).lignes.at(0).startsWith("01/07/2026 18:40  —  SAUVE_SOIR.ZIP  (")) << "newest first";
        EXPECT_TRUE(messages.at(i).lignes.at(1).startsWith("01/07/2026 08:15  —  SAUVE_MATIN.ZIP  ("));
        ++i;
        EXPECT_EQ(messages.at(i).texte,
            "Chargement terminé : le programme démarre sur les données de la sauvegarde "
            "du 01/07/2026 08:15.");
        // Only one plain text is recorded across the whole start.
        EXPECT_EQ(d.env.dialogues.textes().size(), 1) << d.env.dialogues.textes().join("\n").toStdString();

        // The unreadable file, kept whole where no backup takes it.
        const QStringList gardes
            = QDir(d.env.donnees()).entryList({".Velorin-endommage-*.db"}, QDir::Files | QDir::Hidden);
        if (c.vide) {
            EXPECT_TRUE(gardes.isEmpty()) << "an empty file's content was replaced";
        } else {
            ASSERT_EQ(gardes.size(), 1);
            EXPECT_EQ(lireFichier(d.env.donnees() + "/" + gardes.first()), abime);
            BaseDonnees base;
            base.ouvrir(d.base());
            // The trace records the replacement once and names the kept file.
            EXPECT_EQ(base.valeur("SELECT COUNT(*) FROM Trace WHERE Evenement = ?",
                              {"Base illisible remplacée, gardée sous " + gardes.first()})
                          .toInt(),
                1);
        }
        // No hidden loading folder is left behind in the data folder.
        EXPECT_TRUE(QDir(d.env.donnees()).entryList({".chargement-*"}, QDir::Dirs | QDir::Hidden).isEmpty());
    }
}

// Declined, the offer leaves the folder byte for byte; without any backup, the one message
// says where none was found.
TEST(DemarrageEndommage, OffreRefuseeOuSansSauvegardeRienNeChange)
{
    {
        DossierSauve d;
        ecrireOrdures(d.base());
        // The offer is declined.
        d.env.dialogues.reponses.enqueue(false);
        DemarrageCourt demarrage(d.env);
        // Exit 1, with the file still at its 40000 garbage bytes.
        EXPECT_EQ(demarrage.demarrage.executer(), 1);
        EXPECT_FALSE(demarrage.boucleAtteinte);
        EXPECT_EQ(d.env.dialogues.questions().size(), 1);
        EXPECT_TRUE(d.env.dialogues.textes().isEmpty());
        EXPECT_EQ(lireFichier(d.base()).size(), 40000);
    }
    {
        DossierSauve d;
        ecrireOrdures(d.base());
        d.env.dialogues.reponses.enqueue(true);
        // The list cancelled.
        DemarrageCourt demarrage(d.env);
        EXPECT_EQ(demarrage.demarrage.executer(), 1);
        EXPECT_EQ(lireFichier(d.base()).size(), 40000);
    }
    {
        DossierSauve d;
        // With the backup folder removed there is nothing to offer, so no question is asked and a
        // single message explains the stop.
        QDir(d.env.chemin("Sauvegardes")).removeRecursively();
        ecrireOrdures(d.base());
        DemarrageCourt demarrage(d.env);
        EXPECT_EQ(demarrage.demarrage.executer(), 1);
        EXPECT_TRUE(d.env.dialogues.questions().isEmpty());
        ASSERT_EQ(d.env.dialogues.textes().size(), 1);
        const QString message = d.env.dialogues.textes().first();
        EXPECT_TRUE(message.startsWith("Le fichier de données " + d.base() + " est endommagé"))
            << message.toStdString();
        EXPECT_TRUE(message.contains("Aucune sauvegarde n'a été trouvée")) << message.toStdString();
        EXPECT_TRUE(message.endsWith("Le programme va se fermer.")) << message.toStdString();
        EXPECT_EQ(lireFichier(d.base()).size(), 40000);
    }
}

// A full data disk or a read-only database: one French message, then the stop, nothing written.
TEST(DemarrageEndommage, DisquePleinOuBaseEnLectureSeuleUnMessagePuisLArret)
{
    {
        DossierSauve d;
        const QByteArray avant = lireFichier(d.base());
        // The platform reports 300 * 1024 bytes free, which the message shows as 300 Ko.
        d.env.plateforme.espaceLibreImpose = 300 * 1024;
        DemarrageCourt demarrage(d.env);
        EXPECT_EQ(demarrage.demarrage.executer(), 1);
        EXPECT_FALSE(demarrage.boucleAtteinte);
        ASSERT_EQ(d.env.dialogues.messages.size(), 1);
        EXPECT_EQ(d.env.dialogues.textes().first(),
            "Le disque du dossier de données " + d.env.donnees()
                + " est plein (il y reste 300 Ko) : le programme ne "
                  "pourrait pas y enregistrer vos données.\nLibérez de la place sur ce disque, puis relancez le "
                  "programme.\n"
                  "Le programme va se fermer.");
        // The database file is byte for byte what it was.
        EXPECT_EQ(lireFichier(d.base()), avant);
    }
    // Root can write to a read-only file, so this case runs only for other users.
    if (::geteuid() != 0) {
        DossierSauve d;
        const QByteArray avant = lireFichier(d.base());
        // The owner and the group keep only read permission.
        QFile::setPermissions(d.base(), QFileDevice::ReadOwner | QFileDevice::ReadGroup);
        DemarrageCourt demarrage(d.env);
        EXPECT_EQ(demarrage.demarrage.executer(), 1);
        ASSERT_EQ(d.env.dialogues.messages.size(), 1);
        EXPECT_TRUE(d.env.dialogues.textes().first().startsWith("Le fichier de données " + d.base()
            + " est en lecture seule : le programme ne pourrait pas y enregistrer"));
        EXPECT_EQ(lireFichier(d.base()), avant);
    }
}

// Another file than the data folder's own (an archive being written, a copy) found damaged
// while the program runs: the work on it fails, the program goes on with its own data.
TEST(DemarrageEndommage, UnAutreFichierEndommageNArretePasLeProgramme)
{
    DossierSauve d;
    DemarrageCourt demarrage(d.env);
    bool refusee = false;
    QString contacts;
    // Inside the loop the program's database is open; a garbage file is opened on a separate
    // BaseDonnees and queried.
    demarrage.demarrage.boucleEvenements = [&] {
        const QString autre = d.env.chemin("archive-abimee.db");
        ecrireOrdures(autre);
        BaseDonnees archive;
        try {
            archive.ouvrir(autre);
            archive.valeur("SELECT COUNT(*) FROM sqlite_master");
        } catch (const std::exception&) {
            // The failure surfaces as an exception from opening or querying the other file.
            refusee = true;
        }
        contacts = demarrage.demarrage.commun()->base().valeur("SELECT COUNT(*) FROM Contact").toString();
        return 0;
    };
    EXPECT_EQ(demarrage.demarrage.executer(), 0);
    EXPECT_TRUE(refusee);
    // All three guests, including the one that no backup holds: the program kept its own data.
    EXPECT_EQ(contacts, "3");
    // No dialog of any kind.
    EXPECT_TRUE(d.env.dialogues.messages.isEmpty()) << d.env.dialogues.textes().join("\n").toStdString();
}

// The program's own boxes: the splash goes before any of them, the emptied file's question
// answers No to Enter, and the list of backups answers its first line to Enter. With
// VELORIN_CAPTURE set, the screen at the damaged file's offer is pictured there.
TEST(DemarrageEndommage, LaBoiteEstAuPremierPlanEtEntreeNeCreeRien)
{
    // Real Qt dialogs, with the splash shown first.
    DialoguesQt dialogues;
    TSplashScreen splash;
    splash.show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(splash.isVisible());

    bool splashCache = false;
    QString defaut;
    // The callback is set before the blocking call and handles the box once it shows. It notes
    // whether the splash is hidden and which button is the default, then presses Enter.
    quandModal<QMessageBox>([&](QMessageBox* boite) {
        splashCache = !splash.isVisible();
        defaut = boutonParDefaut(boite);
        QTest::keyClick(boite, Qt::Key_Return);
    });
    // Enter on a question whose default is No returns false.
    EXPECT_FALSE(dialogues.questionNonParDefaut("Voulez-vous créer des tables vides ?"));
    EXPECT_TRUE(splashCache) << "the splash is gone before the box shows";
    EXPECT_EQ(defaut, "&Non");

    // The splash is shown again before each box, since the previous box hid it.
    splash.show();
    quandModal<QMessageBox>([&](QMessageBox* boite) {
        splashCache = !splash.isVisible();
        defaut = boutonParDefaut(boite);
        QTest::keyClick(boite, Qt::Key_Return);
    });
    // On a plain question, Enter answers Yes.
    EXPECT_TRUE(dialogues.question("Voulez-vous charger une sauvegarde maintenant ?"));
    EXPECT_TRUE(splashCache);
    EXPECT_EQ(defaut, "&Oui");

    splash.show();
    QStringList lignes;
    quandModal<QDialog>([&](QDialog* boite) {
        splashCache = !splash.isVisible();
        auto* liste = boite->findChild<QListWidget*>("Liste");
        ASSERT_NE(liste, nullptr);
        for (int i = 0; i < liste->count(); ++i) {
            lignes << liste->item(i)->text();
            // Every line whole.
            EXPECT_LE(liste->fontMetrics().horizontalAdvance(liste->item(i)->text()), liste->viewport()->width())
                << liste->item(i)->text().toStdString();
        }
        // Enter in the list picks the current line, the first, so the call returns 0.
        QTest::keyClick(liste, Qt::Key_Return);
    });
    EXPECT_EQ(dialogues.choisirDansListe("Sauvegarde à charger :",
                  {"01/07/2026 18:40  —  SAUVE_SOIR.ZIP  (12 Ko)", "01/07/2026 08:15  —  SAUVE_MATIN.ZIP  (11 Ko)"},
                  "&Charger"),
        0);
    EXPECT_TRUE(splashCache);
    EXPECT_EQ(lignes.size(), 2);
}

// The whole start on a garbage Velorin.db, with the program's own boxes: the offer shows
// with nothing over it, and from it the evening's backup is loaded.
TEST(DemarrageEndommage, ParcoursAvecLesVraiesBoites)
{
    DossierSauve d;
    ecrireOrdures(d.base());
    DialoguesQt dialogues;
    // The start is built on the real dialogs, with the environment's clock and platform.
    Demarrage demarrage({dialogues, d.env.horloge, d.env.plateforme}, d.env.programme());
    demarrage.sauvegarder = [](const QString&, bool) {};
    QString contacts;
    demarrage.boucleEvenements = [&] {
        contacts = demarrage.commun()->base().valeur("SELECT group_concat(Nom, ',') FROM Contact").toString();
        return 0;
    };
    QStringList visibles;
    QString texte;
    const QString capture = qEnvironmentVariable("VELORIN_CAPTURE");
    // At the offer, the visible top-level windows are collected and painted over a plain
    // background; the picture is saved only when VELORIN_CAPTURE names a folder.
    quandModal<QMessageBox>([&](QMessageBox* boite) {
        texte = boite->text();
        for (QWidget* fenetre : QApplication::topLevelWidgets())
            if (fenetre->isVisible()) visibles << fenetre->metaObject()->className();
        // The screen as the owner sees it: only the box is shown.
        QPixmap ecran(QGuiApplication::primaryScreen()->size());
        ecran.fill(QColor(0x3A, 0x6E, 0xA5));
        {
            QPainter p(&ecran);
            for (QWidget* fenetre : QApplication::topLevelWidgets())
                if (fenetre->isVisible()) p.drawPixmap(fenetre->frameGeometry().topLeft(), fenetre->grab());
        }
        if (!capture.isEmpty()) {
            EXPECT_TRUE(ecran.save(QDir(capture).filePath("demarrage-base-endommagee.png"), "PNG"));
        }
        // Set before the offer is answered, so the backup list that follows gets Enter and so its
        // first line.
        quandModal<QDialog>(
            [](QDialog* liste) { QTest::keyClick(liste->findChild<QListWidget*>("Liste"), Qt::Key_Return); });
        QTest::keyClick(boite, Qt::Key_Return);
    });
    // Then "Chargement terminé", acknowledged.
    QTimer attente;
    // The completion notice comes later as another modal box; a timer checks for it every 20 ms
    // and presses Enter on it.
    QObject::connect(&attente, &QTimer::timeout, [&] {
        auto* boite = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (boite && boite->text().startsWith("Chargement terminé")) QTest::keyClick(boite, Qt::Key_Return);
    });
    attente.start(20);
    EXPECT_EQ(demarrage.executer(), 0);
    attente.stop();
    EXPECT_EQ(visibles, QStringList{"QMessageBox"}) << "the splash went before the box";
    EXPECT_TRUE(texte.contains("Voulez-vous charger une sauvegarde maintenant ?")) << texte.toStdString();
    EXPECT_EQ(contacts, "Dupont,Martin") << "the newest backup, first in the list";
}
