/*
 * Checks how Sites lists and switches data sites read from the program folder's info.ini. With no
 * list, a single "Principal" site points at the current data folder. Choosing a site whose folder
 * is empty, or a name absent from the list, is refused with one dialog; the current folder and
 * open base stay as they were, and verifierTables is not called. Choosing a listed folder moves
 * the shared DMCommun there, opens its base and calls verifierTables once.
 */
#include "store/DonneesTest.h"

#include "maintenance/Sites.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace velorin;
using namespace velorin::test;

TEST(Sites, ListeVideRecoitLeSitePrincipal)
{
    DonneesTest d;
    Sites sites(d.commun);
    const QList<Site> liste = sites.ListeSites();
    ASSERT_EQ(liste.size(), 1);
    EXPECT_EQ(liste[0].nom, "Principal");
    // cleanPath on both sides compares the folders, not their spelling, such as a trailing
    // separator.
    EXPECT_EQ(QDir::cleanPath(liste[0].dossier), QDir::cleanPath(d.env.donnees()));
}

TEST(Sites, SiteSansDossierLaisseLeDossierCourant)
{
    DonneesTest d;
    // A table in the current base, so the test can show the base stays open with its content after
    // each refusal.
    d.sql("CREATE TABLE Contact (Identifiant Integer)");
    ecrireFichier(d.env.chemin("info.ini"),
        ("[Sites]\nPrincipal=" + d.env.donnees() + "\nGîte du bas=\nVignes=" + d.env.chemin("vignes") + "\n").toUtf8());
    Sites sites(d.commun);
    int verifications = 0;
    // Counts calls; it must stay zero, since both refusals happen before any check.
    sites.verifierTables = [&] { ++verifications; };
    const QString avant = d.commun.dossierDonnees();

    // An empty folder and an unknown name get the same message.
    for (const QString& site : {QStringLiteral("Gîte du bas"), QStringLiteral("Inconnu")}) {
        d.env.dialogues.vider();
        EXPECT_FALSE(sites.ChangerSite(site));
        EXPECT_EQ(d.env.dialogues.textes(),
            QStringList{"Impossible de sélectionner ce site, car son dossier de données n'est pas indiqué."});
        EXPECT_EQ(d.commun.dossierDonnees(), avant);
        EXPECT_TRUE(d.base().estOuverte()) << "the current data stays open";
        EXPECT_TRUE(d.base().tableExiste("Contact"));
    }
    EXPECT_EQ(verifications, 0);
}

TEST(Sites, ChangementDeSiteOuvreSonDossierEtVerifie)
{
    DonneesTest d;
    const QString vignes = d.env.chemin("vignes");
    ecrireFichier(
        d.env.chemin("info.ini"), ("[Sites]\nPrincipal=" + d.env.donnees() + "\nVignes=" + vignes + "\n").toUtf8());
    Sites sites(d.commun);
    QStringList verifications;
    // Records the data folder at the time of the call, which proves the check runs after the
    // switch and not before.
    sites.verifierTables = [&] { verifications << d.commun.dossierDonnees(); };

    EXPECT_TRUE(sites.ChangerSite("Vignes"));
    EXPECT_EQ(d.commun.dossierDonnees(), QDir::cleanPath(vignes));
    EXPECT_TRUE(d.base().estOuverte());
    EXPECT_EQ(QFileInfo(d.base().fichier()).absolutePath(), QFileInfo(vignes).absoluteFilePath());
    EXPECT_EQ(verifications, QStringList{QDir::cleanPath(vignes)}) << "verified once, on the new folder";

    EXPECT_TRUE(sites.ChangerSite("Principal"));
    EXPECT_EQ(d.commun.dossierDonnees(), QDir::cleanPath(d.env.donnees()));
    // Switching back to the first site raises no dialog at all.
    EXPECT_TRUE(d.env.dialogues.textes().isEmpty());
}
