/*
 * Tests automatic backups: the rotation that prunes old archives of one prefix, a full automatic
 * backup with default settings, and the rule that decides when a backup is due. The archive helper
 * writes a placeholder file and sets its modification time, so the tests steer rotation and due
 * dates through file times measured against the fixed day aujourdhui.
 */
#include "SauvegardeTest.h"

#include "base/Reglages.h"
#include "maintenance/SauvegardeAuto.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace velorin;
using namespace velorin::test;

namespace {

// A fixed day keeps file ages and expected names independent of the clock.
const QDate aujourdhui(2026, 7, 1);

// An archive of the backup folder dated days before today (0: today, at 08:00).
void archive(const QString& dossier, const QString& nom, int joursAvant)
{
    const QString chemin = QDir(dossier).filePath(nom);
    ecrireFichier(chemin, "zip");
    QFile f(chemin);
    f.open(QIODevice::ReadWrite);
    // The content is not a real zip. Only the modification time matters, set to 08:00 on the day
    // joursAvant days back.
    f.setFileTime(QDateTime(aujourdhui.addDays(-joursAvant), QTime(8, 0)), QFileDevice::FileModificationTime);
}

QStringList restants(const QString& dossier)
{
    // Sorted by name so the comparisons do not depend on the order the directory returns.
    return QDir(dossier).entryList(QDir::Files, QDir::Name);
}

struct CasRotation {
    const char* nom;
    // Passed as the count to faireTournerSauvegardes.
    int nbFic;
    QList<std::pair<QString, int>> archives; // name, days before today
    QStringList attendus; // after the rotation of SauvAuto
};

} // namespace

TEST(SauvegardeAuto, Rotation)
{
    // The expectations trim the archives of the prefix to the nbFic − 1 newest. For example, five
    // with nbFic 4 leave three, making room for the backup about to be written. Those dated today
    // stay even beyond that count: three of today with nbFic 2 remain, and only yesterday's goes.
    const CasRotation cas[] = {
        {"NbFic 4, cinq plus anciennes : les deux plus anciennes partent", 4,
            {{"SauvAuto20260626.zip", 5}, {"SauvAuto20260627.zip", 4}, {"SauvAuto20260628.zip", 3},
                {"SauvAuto20260629.zip", 2}, {"SauvAuto20260630.zip", 1}},
            {"SauvAuto20260628.zip", "SauvAuto20260629.zip", "SauvAuto20260630.zip"}},
        {"L'autre préfixe ne compte pas et reste", 1,
            {{"SauvAuto20260630.zip", 1}, {"SauveFerme20260630.zip", 1}, {"SauveFerme20260701.zip", 0}},
            {"SauveFerme20260630.zip", "SauveFerme20260701.zip"}},
        {"Celles du jour ne partent jamais", 2,
            {{"SauvAutoA.zip", 0}, {"SauvAutoB.zip", 0}, {"SauvAutoC.zip", 0}, {"SauvAuto20260630.zip", 1}},
            {"SauvAutoA.zip", "SauvAutoB.zip", "SauvAutoC.zip"}},
        {"Moins que NbFic : rien ne part", 4, {{"SauvAuto20260101.zip", 180}, {"sauvauto20260102.ZIP", 179}},
            {"SauvAuto20260101.zip", "sauvauto20260102.ZIP"}},
    };
    for (const CasRotation& c : cas) {
        SCOPED_TRACE(c.nom);
        EnvironnementTest env(false);
        const QString dossier = env.chemin("Sauvegardes");
        for (const auto& [nom, jours] : c.archives) archive(dossier, nom, jours);
        // Only prefixeSauvegardeAuto is rotated, which is why SauveFerme archives are never
        // counted or removed.
        faireTournerSauvegardes(dossier, prefixeSauvegardeAuto, c.nbFic, aujourdhui);
        EXPECT_EQ(restants(dossier), c.attendus);
    }
}

TEST(SauvegardeAuto, SauvegardeAvecRotationEtReglagesParDefaut)
{
    DossierSauvegarde d;
    InfoIni info(d.env.programme());
    const QString dossier = info.repDest();
    for (int jours = 5; jours >= 1; --jours)
        archive(dossier, prefixeSauvegardeAuto + aujourdhui.addDays(-jours).toString("yyyyMMdd") + ".zip", jours);
    archive(dossier, prefixeSauvegardeFermeture + "20260701.zip", 0);

    // NbFic and NbJours absent: 4 and 7, written back.
    const ReglagesSauvegardeAuto reglages = lireReglagesSauvegardeAuto(info);
    EXPECT_EQ(reglages.nbFic, 4);
    EXPECT_EQ(reglages.nbJours, 7);
    // Reading the settings also wrote the defaults back, so InfoIni now returns them.
    EXPECT_EQ(info.nbFic(), 4);
    EXPECT_EQ(info.nbJours(), 7);
    EXPECT_EQ(texteSauvegardeAuto(reglages),
        "(Valeurs par défaut tous les 7 jours sur 4 générations,\ndossier cible : " + dossier
            + "\nmodifiables par le menu Options)\nVeuillez patienter quelques instants....");

    ProgressionTest progression;
    const ResultatSauvegarde r
        = sauvegardeAutomatique(reglages, d.donnees(), prefixeSauvegardeAuto, aujourdhui, &progression);
    ASSERT_TRUE(r.reussie) << r.message.toStdString();
    // Three older archives remain plus the new one, four in all as NbFic asks. The two oldest
    // went, and the closing backup is untouched.
    EXPECT_EQ(restants(dossier),
        QStringList({"SauvAuto20260628.zip", "SauvAuto20260629.zip", "SauvAuto20260630.zip", "SauvAuto20260701.zip",
            "SauveFerme20260701.zip"}));
    EXPECT_TRUE(estSauvegarde(r.fichier));
}

TEST(SauvegardeAuto, Echeance)
{
    struct Cas {
        const char* nom;
        QString nbJours; // empty: absent
        int joursDerniere; // -1: no earlier backup
        bool due;
    };
    // With NbJours 7, a last backup 6 days old is due and one 5 days old is not. With NbJours 1, a
    // backup made today still leaves the next one due.
    const Cas cas[] = {
        {"NbJours 1 : à chaque démarrage", "1", 0, true},
        {"NbJours 7, dernière il y a 6 jours", "7", 6, true},
        {"NbJours 7, dernière il y a 5 jours", "7", 5, false},
        {"NbJours absent, aucune sauvegarde", "", -1, true},
        {"NbJours 0, dernière d'hier", "0", 1, false},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        EnvironnementTest env(false);
        InfoIni info(env.programme());
        // Writes the raw text into the SauvegardesAuto section, so an absent key and an explicit 0
        // can both be tried.
        if (!c.nbJours.isEmpty()) info.fichier().ecrireTexte("SauvegardesAuto", "NbJours", c.nbJours);
        // The last backup is found from the file time of an archive in the destination folder.
        if (c.joursDerniere >= 0) archive(info.repDest(), "SauvAuto.zip", c.joursDerniere);
        EXPECT_EQ(sauvegardeAutoDue(info, aujourdhui), c.due);
        // An explicit 0 is handled like an absent key: replaced by 7 and written back, so a backup
        // made yesterday is not due.
        if (c.nbJours.isEmpty() || c.nbJours == "0") {
            // Absent or 0 is written back with its companions.
            EXPECT_EQ(info.nbJours(), 7);
            EXPECT_EQ(info.nbFic(), 4);
            EXPECT_TRUE(info.faireSauvegarde());
        }
    }
}

TEST(SauvegardeAuto, RegleDEcheance)
{
    EnvironnementTest env(false);
    InfoIni info(env.programme());
    const QDate aujourdhui(2026, 7, 10);
    EXPECT_TRUE(sauvegardeAutoDue(info, aujourdhui)) << "no backup yet";

    const QString fichier = QDir(info.repDest()).filePath("SauvAuto_20260710.zip");
    ecrireFichier(fichier, "zip");
    QFile f(fichier);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.setFileTime(QDateTime(QDate(2026, 7, 10), QTime(8, 0)), QFileDevice::FileModificationTime);
    f.close();

    info.setNbJours(1);
    // NbJours 1 makes a backup due even though one was written on the same day.
    EXPECT_TRUE(sauvegardeAutoDue(info, aujourdhui)) << "NbJours = 1: due on every start";
    info.setNbJours(7);
    EXPECT_FALSE(sauvegardeAutoDue(info, aujourdhui));
    EXPECT_FALSE(sauvegardeAutoDue(info, QDate(2026, 7, 15)));
    // Five days later is not due and six days later is, for NbJours 7.
    EXPECT_TRUE(sauvegardeAutoDue(info, QDate(2026, 7, 16)));
    info.setFaireSauvegarde(false);
    // Turning backups off wins even when the last one is weeks old.
    EXPECT_FALSE(sauvegardeAutoDue(info, QDate(2026, 8, 1)));
}
