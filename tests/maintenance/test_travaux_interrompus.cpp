#include "SauvegardeTest.h"

#include "base/Progression.h"
#include "maintenance/Chargement.h"
#include "maintenance/TravauxInterrompus.h"

#include <QFile>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace velorin;
using namespace velorin::test;

namespace {

// Ends the process, as a kill would, the n-th time the work lets window events run.
class ArretBrutal : public Progression {
public:
    explicit ArretBrutal(int n)
        : n_(n)
    {
    }
    void setLibelle(const QString&) override { }
    void setMaximum(int maximum) override { maximum_ = maximum; }
    int maximum() const override { return maximum_; }
    void setPosition(int position) override { position_ = position; }
    int position() const override { return position_; }
    void traiterEvenements() override
    {
        if (--n_ == 0) ::_exit(9);
    }

private:
    int n_;
    int maximum_ = 0;
    int position_ = 0;
};

// Runs travail in a child process, which may end abruptly inside it.
void dansUnAutreProcessus(const std::function<void()>& travail)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        travail();
        ::_exit(0);
    }
    int etat = 0;
    ::waitpid(pid, &etat, 0);
}

QStringList travaux(const QString& dossier)
{
    return QDir(dossier).entryList({".sauvegarde-*", ".chargement-*", "*.zip.*", "*.ZIP.*"},
        QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

void vieillir(const QString& fichier)
{
    QFile f(fichier);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
}

} // namespace

// Backups killed before and while compressing leave their work folder; the next start removes
// it, and a temporary archive of an older version an hour old, but not what a running
// program works in.
TEST(TravauxInterrompus, SauvegardesTueesNettoyeesAuDemarrageSuivant)
{
    DossierSauvegarde d;
    ecrireFichier(d.destination() + "/SAUVE.ZIP", "ancienne");
    for (int n : {1, 3}) {
        SCOPED_TRACE(n);
        dansUnAutreProcessus([&] {
            ArretBrutal arret(n);
            sauvegarder(d.description("SAUVE.ZIP"), &arret);
        });
        EXPECT_EQ(lireFichier(d.destination() + "/SAUVE.ZIP"), "ancienne") << "the older archive stays until the end";
    }
    const QStringList laisses = travaux(d.destination());
    ASSERT_EQ(laisses.size(), 2) << laisses.join(", ").toStdString();

    ecrireFichier(d.destination() + "/VIEILLE.ZIP.a1B2c3", "x");
    vieillir(d.destination() + "/VIEILLE.ZIP.a1B2c3");
    ecrireFichier(d.destination() + "/RECENTE.zip.Zz9Yy8", "x");
    const DossierTravail vivant(d.destination(), DossierTravail::prefixeSauvegarde());
    ASSERT_TRUE(vivant.isValid());
    const DossierTravail chargement(d.donnees(), DossierTravail::prefixeChargement());

    const QStringList retires = nettoyerTravauxInterrompus(
        d.donnees(), {d.destination(), d.destination() + "/"}, QDateTime::currentDateTime());
    EXPECT_EQ(retires.size(), 3) << retires.join(", ").toStdString();
    EXPECT_EQ(travaux(d.destination()), (QStringList{QFileInfo(vivant.path()).fileName(), "RECENTE.zip.Zz9Yy8"}));
    EXPECT_TRUE(QFileInfo(chargement.path()).isDir());
    EXPECT_EQ(lireFichier(d.destination() + "/SAUVE.ZIP"), "ancienne");

    // Once it ends, a backup leaves nothing beside its archive.
    ASSERT_TRUE(sauvegarder(d.description("NOUVELLE.ZIP")).reussie);
    EXPECT_EQ(travaux(d.destination()), (QStringList{QFileInfo(vivant.path()).fileName(), "RECENTE.zip.Zz9Yy8"}));
}

// A restore killed after it put the backup's documents in place but before the database was
// replaced: the next start puts the documents back, the data folder is as before. Killed
// once the database is replaced: the restored data stay whole.
TEST(TravauxInterrompus, ChargementTueRepriseAuDemarrageSuivant)
{
    DossierSauvegarde d;
    const ResultatSauvegarde sauvegarde = sauvegarder(d.description());
    ASSERT_TRUE(sauvegarde.reussie) << sauvegarde.message.toStdString();
    lignesBase(d.base(), "UPDATE Client SET Nom = 'Changé'");
    ecrireFichier(d.fichier("Lettre.RTF"), "lettre modifiée");
    ecrireFichier(d.fichier("Langues/FR/Contrat.rtf"), "autre contrat");
    ecrireFichier(d.fichier("Langues/FR/Nouveau.rtf"), "nouveau");
    const auto avant = instantane(d.donnees());
    const auto tuerA = [&](bool baseRemplacee) {
        dansUnAutreProcessus([&] {
            LimitesChargement limites;
            limites.etape = [&](bool remplacee) {
                if (remplacee == baseRemplacee) ::_exit(9);
            };
            chargerSauvegarde(sauvegarde.fichier, d.donnees(), nullptr, limites);
        });
    };

    tuerA(false);
    ASSERT_EQ(travaux(d.donnees()).size(), 1);
    ASSERT_EQ(lireFichier(d.fichier("Lettre.RTF")), "{\\rtf1 lettre}")
        << "the backup's document beside the old database";
    nettoyerTravauxInterrompus(d.donnees(), {}, QDateTime::currentDateTime());
    EXPECT_TRUE(travaux(d.donnees()).isEmpty());
    EXPECT_EQ(differences(avant, instantane(d.donnees())).join(", ").toStdString(), "");
    EXPECT_EQ(lignesBase(d.base(), "SELECT Nom FROM Client WHERE Id = 1"), QList<QStringList>{{"Changé"}});

    tuerA(true);
    ASSERT_EQ(travaux(d.donnees()).size(), 1);
    nettoyerTravauxInterrompus(d.donnees(), {}, QDateTime::currentDateTime());
    EXPECT_TRUE(travaux(d.donnees()).isEmpty());
    EXPECT_EQ(lignesBase(d.base(), "SELECT Nom FROM Client WHERE Id = 1"), QList<QStringList>{{"Durand"}});
    EXPECT_EQ(lireFichier(d.fichier("Lettre.RTF")), "{\\rtf1 lettre}");
    EXPECT_EQ(lireFichier(d.fichier("Langues/FR/Contrat.rtf")), "contrat");
    EXPECT_FALSE(QFileInfo::exists(d.fichier("Langues/FR/Nouveau.rtf")));
}
