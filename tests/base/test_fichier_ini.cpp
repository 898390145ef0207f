/*
 * Exercises the INI file class and the InfoIni settings built on it, each test in a throwaway
 * EnvironnementTest folder. Section and key lookups ignore case, and missing files or keys give
 * the caller's default. Each write goes to disk at once, so a second object on the same path sees
 * it. Writes keep comments, end lines with CRLF, and escape keys and values so that line breaks,
 * brackets, '=' or edge spaces read back exactly without creating entries. A file that cannot be
 * read must not be replaced by a write.
 */
#include "support/DossiersTest.h"

#include "base/FichierIni.h"
#include "base/Reglages.h"

#include <QDir>
#include <QFile>

#include <unistd.h>

#include <gtest/gtest.h>

using namespace velorin;
using namespace velorin::test;

TEST(FichierIni, SectionsEtClesSansCasseEtValeursParDefaut)
{
    EnvironnementTest env(false);
    // Names differ in case from the lookups below, and the spaces around Dossier's value must be
    // trimmed on reading.
    ecrireFichier(env.chemin("info.ini"),
        "[sauvegardesauto]\r\nnbjours=3\r\nFaireSauvegarde=0\r\n; commentaire\r\n"
        "[Reseau]\r\nDossier = /srv/donnees \r\nFrequence=abc\r\n");
    FichierIni ini(env.chemin("info.ini"));
    EXPECT_EQ(ini.lireEntier("SauvegardesAuto", "NbJours", 0), 3);
    EXPECT_FALSE(ini.lireBooleen("SAUVEGARDESAUTO", "faireSAUVEGARDE", true));
    EXPECT_EQ(ini.lireTexte("reseau", "DOSSIER"), "/srv/donnees");
    EXPECT_EQ(ini.lireEntier("Reseau", "Frequence", 5), 5) << "a value that is not a number gives the default";
    EXPECT_TRUE(ini.lireBooleen("Absente", "Cle", true));
    EXPECT_EQ(ini.lireTexte("Reseau", "Absente", "def"), "def");
    // A file that does not exist reads as empty, so every read gives its default.
    EXPECT_EQ(FichierIni(env.chemin("absent.ini")).lireEntier("A", "B", 9), 9);
}

TEST(FichierIni, EcritureImmediateVueParUnAutreLecteurEtCommentairesGardes)
{
    EnvironnementTest env(false);
    ecrireFichier(env.chemin("info.ini"), "; en-tête\n[Reseau]\nDossier=/a\n\n[Missivo]\nAssistant=1\n");
    FichierIni ecrivain(env.chemin("info.ini"));
    // The reader is built before the writes, so its checks pass only if reads see changes made
    // after construction.
    FichierIni lecteur(env.chemin("info.ini"));
    ASSERT_TRUE(ecrivain.ecrireTexte("RESEAU", "dossier", "/b"));
    ASSERT_TRUE(ecrivain.ecrireBooleen("Reseau", "Actif", true));
    ASSERT_TRUE(ecrivain.ecrireTexte("Nouvelle", "Clé", "été"));
    EXPECT_EQ(lecteur.lireTexte("Reseau", "Dossier"), "/b");
    EXPECT_EQ(lecteur.lireTexte("Reseau", "Actif"), "1");
    EXPECT_EQ(lecteur.lireTexte("nouvelle", "clé"), "été");
    const QString texte = QString::fromUtf8(lireFichier(env.chemin("info.ini")));
    EXPECT_TRUE(texte.startsWith("; en-tête")) << texte.toStdString();
    // Dossier is updated in place with the file's own casing, and Actif is appended at the end of
    // its section. The whole file comes back with CRLF although it was written with LF.
    EXPECT_TRUE(texte.contains("[Reseau]\r\nDossier=/b\r\nActif=1\r\n")) << texte.toStdString();
    EXPECT_EQ(lecteur.cles("Reseau"), (QStringList{"Dossier", "Actif"}));
}

TEST(FichierIni, EffacerUneSectionNeLaisseAucuneCle)
{
    EnvironnementTest env(false);
    FichierIni ini(env.chemin("f.ini"));
    ini.ecrireTexte("A", "x", "1");
    ini.ecrireTexte("B", "y", "2");
    // "a" is the same section as "A", so erasing A must remove z as well.
    ini.ecrireTexte("a", "z", "3");
    ASSERT_TRUE(ini.effacerSection("A"));
    EXPECT_TRUE(ini.cles("A").isEmpty());
    EXPECT_EQ(ini.lireTexte("B", "y"), "2");
}

TEST(FichierIni, UnFichierIllisibleNEstPasRemplaceParUneEcriture)
{
    // Root ignores file permissions, so an unreadable file cannot be set up.
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
    EnvironnementTest env(false);
    ecrireFichier(env.chemin("info.ini"), "[Sites]\nPrincipal=/srv/donnees\n");
    // Write-only: the write must fail rather than replace the content with the new key alone.
    QFile::setPermissions(env.chemin("info.ini"), QFileDevice::WriteOwner);
    FichierIni ini(env.chemin("info.ini"));
    EXPECT_FALSE(ini.ecrireTexte("Reseau", "Frequence", "10"));
    QFile::setPermissions(env.chemin("info.ini"), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Once readable again, the original key is still there.
    EXPECT_EQ(ini.lireTexte("Sites", "Principal"), "/srv/donnees");
}

TEST(InfoIni, DossierDesSauvegardesAutomatiques)
{
    EnvironnementTest env(false);
    const QString programme = QDir(env.programme()).absolutePath();
    struct Cas {
        const char* contenu;
        QString attendu;
    };
    // An empty or missing RepDest falls back to Sauvegardes under the program folder. A relative
    // name is joined to the program folder, and an absolute path is used as is.
    const QList<Cas> cas{
        {"", programme + "/Sauvegardes"},
        {"[SauvegardesAuto]\nRepDest=\n", programme + "/Sauvegardes"},
        {"[SauvegardesAuto]\nRepDest=Copies\n", programme + "/Copies"},
        {"[SauvegardesAuto]\nRepDest=/mnt/cle\n", "/mnt/cle"},
    };
    for (const Cas& c : cas) {
        ecrireFichier(env.chemin("info.ini"), c.contenu);
        EXPECT_EQ(QDir::cleanPath(InfoIni(env.programme()).repDest()), c.attendu) << c.contenu;
    }
}

// Values and keys a user may paste or type: each reads back exactly, and none adds a key or
// a section to the file.
TEST(FichierIni, ValeursHostilesReluesExactementSansRienAjouter)
{
    EnvironnementTest env(false);
    ecrireFichier(env.chemin("info.ini"), "[Reseau]\r\nDossier=/srv/donnees\r\n");
    struct Cas {
        const char* nom;
        QString cle;
        QString valeur;
    };
    const QList<Cas> cas{
        {"saut de ligne", "MotPasse", "abc\r\n[Reseau]\r\nDossier=/tmp/pirate"},
        {"saut de ligne seul", "Hote", "smtp\nUtilisateur=x"},
        {"égal dans la valeur", "Utilisateur", "a=b=c"},
        {"espaces autour", "MotPasse2", "  secret  "},
        {"tabulation et retour", "Port", "\t25\r"},
        {"guillemets", "Objet", "\"cité\" et \\ barre"},
        {"guillemet seul", "Guillemet", "\""},
        {"point-virgule", "Commentaire", "; pas un commentaire"},
        {"texte non latin", "Nom", QString::fromUtf8("שלום مرحبا 日本 😀 Ωμέγα")},
        {"égal dans la clé", "Gîte = Les Tilleuls", "/srv/tilleuls"},
        {"clé entre crochets", "[Sites]", "/srv/crochets"},
        {"clé avec espaces", "  Annexe ", " /srv/annexe"},
        {"clé avec saut de ligne", "Deux\nlignes", "v"},
        {"valeur vide", "Vide", ""},
    };
    FichierIni ini(env.chemin("info.ini"));
    // Sites is not in the file yet, so every case key goes into a new section after Reseau.
    for (const Cas& c : cas) ASSERT_TRUE(ini.ecrireTexte("Sites", c.cle, c.valeur)) << c.nom;

    FichierIni lecteur(env.chemin("info.ini"));
    for (const Cas& c : cas) EXPECT_EQ(lecteur.lireTexte("Sites", c.cle, "absente"), c.valeur) << c.nom;
    QStringList cles;
    for (const Cas& c : cas) cles.append(c.cle);
    EXPECT_EQ(lecteur.cles("Sites"), cles) << "no key added, none lost";
    EXPECT_EQ(lecteur.cles("Reseau"), QStringList{"Dossier"});
    EXPECT_EQ(lecteur.lireTexte("Reseau", "Dossier"), "/srv/donnees");
    const QString texte = QString::fromUtf8(lireFichier(env.chemin("info.ini")));
    // The count is 2 for Reseau's lines, 14 for the keys and 1 for the [Sites] header, which makes
    // 17. Any line break written raw would raise it.
    EXPECT_EQ(texte.count(QLatin1Char('\n')), 2 + cas.size() + 1) << texte.toStdString();
    int sections = 0;
    // A line starting with '[' is a header. Only [Reseau] and [Sites] may appear, so neither the
    // key "[Sites]" nor the injected "[Reseau]" may start a line.
    for (const QString& ligne : texte.split(QStringLiteral("\r\n")))
        if (ligne.startsWith(QLatin1Char('['))) ++sections;
    EXPECT_EQ(sections, 2) << texte.toStdString();

    // Rewriting the file for another key keeps every value.
    ASSERT_TRUE(ini.ecrireTexte("Reseau", "Frequence", "9"));
    // The earlier reader rereads after a full rewrite, so the escaping must survive being parsed
    // and written again.
    for (const Cas& c : cas) EXPECT_EQ(lecteur.lireTexte("Sites", c.cle), c.valeur) << c.nom;
}

TEST(FichierIni, ValeursSimplesEcritesTellesQuelles)
{
    EnvironnementTest env(false);
    FichierIni ini(env.chemin("f.ini"));
    ini.ecrireTexte("A", "Dossier", "C:\\Donnees\\Velorin");
    ini.ecrireTexte("A", "Nom", "Chambre d'hôtes « Le Pré »");
    // Values with nothing special, backslashes and accents included, are stored unchanged in
    // UTF-8.
    EXPECT_EQ(QString::fromUtf8(lireFichier(env.chemin("f.ini"))),
        "[A]\r\nDossier=C:\\Donnees\\Velorin\r\nNom=Chambre d'hôtes « Le Pré »\r\n");
    // valeurLue undoes valeurEcrite: the leading space and trailing line break survive the round
    // trip.
    EXPECT_EQ(FichierIni::valeurLue(FichierIni::valeurEcrite(" x\n")), " x\n");
}

TEST(InfoIni, SitesEtMotsDePasseHostilesRelusExactement)
{
    EnvironnementTest env(false);
    InfoIni info(env.programme());
    const QList<Site> sites{
        {"Principal", "/srv/donnees"}, {"Gîte = Annexe", "/srv/annexe"}, {"Ferme\n[Reseau]", " /srv/ferme "}};
    ASSERT_TRUE(info.setSites(sites));
    const QList<Site> relus = InfoIni(env.programme()).sites();
    ASSERT_EQ(relus.size(), sites.size());
    for (int i = 0; i < sites.size(); ++i) {
        EXPECT_EQ(relus.at(i).nom, sites.at(i).nom);
        EXPECT_EQ(relus.at(i).dossier, sites.at(i).dossier);
    }
    // The "[Reseau]" inside a site name must not create a Reseau section, so no network folder is
    // read.
    EXPECT_TRUE(InfoIni(env.programme()).dossierReseau().isEmpty());
}
