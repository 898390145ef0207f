#include "base/Erreur.h"
#include "store/BaseDonnees.h"
#include "store/Endommagement.h"

#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace velorin;

namespace {

// A guest table over some hundred pages, and a total kept beside it.
void creerBase(const QString& fichier)
{
    BaseDonnees base;
    base.ouvrir(fichier);
    base.executer(u"CREATE TABLE Contact (Identifiant INTEGER, Nom TEXT)"_qs);
    base.executer(u"CREATE TABLE Totaux (N INTEGER)"_qs);
    base.executer(u"INSERT INTO Totaux VALUES (0)"_qs);
    base.executer(u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                  "INSERT INTO Contact SELECT i, printf('%.300c', 'x') FROM n"_qs);
}

// A page in the middle of the file (one of the guests' pages) overwritten with garbage.
void abimerMilieu(const QString& fichier)
{
    QFile f(fichier);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const qint64 pages = f.size() / 4096;
    ASSERT_GT(pages, 100);
    QByteArray ordures;
    for (int i = 0; i < 4096; ++i) ordures += static_cast<char>((i * 7919 + 13) % 251);
    ASSERT_TRUE(f.seek(pages / 2 * 4096));
    ASSERT_EQ(f.write(ordures), 4096);
}

} // namespace

// A damaged page met by a statement, whether SQLite says it to the statement or only ends its
// rows early (the reader sees fewer rows and no error): the connection refuses every later
// statement, the transaction under way is never committed (what it wrote goes back), and the
// program is told once.
TEST(BaseEndommagee, LaConnexionRefuseLaSuiteEtRienNEstValide)
{
    struct Cas {
        const char* nom;
        std::function<int(BaseDonnees&)> lire; // the rows read
    };
    const QList<Cas> cas{
        {"lignes arrêtées sans erreur",
            [](BaseDonnees& base) {
                int lues = 0;
                QSqlQuery q = base.executer(u"SELECT Identifiant FROM Contact"_qs);
                while (q.next()) ++lues;
                EXPECT_LT(lues, 3000) << "the read stops at the damaged page";
                return lues;
            }},
        {"erreur de l'instruction",
            [](BaseDonnees& base) {
                EXPECT_THROW(base.valeur(u"SELECT COUNT(*) FROM Contact WHERE Nom <> ''"_qs), Erreur);
                return 0;
            }},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        QTemporaryDir dossier;
        const QString fichier = dossier.filePath(u"Velorin.db"_qs);
        creerBase(fichier);
        abimerMilieu(fichier);
        int signalees = 0;
        setSurEndommagement([&](BaseDonnees& b) {
            ++signalees;
            EXPECT_EQ(b.fichier(), fichier);
        });
        {
            BaseDonnees base;
            base.ouvrir(fichier);
            EXPECT_FALSE(baseEndommagee(base));
            {
                Transaction transaction(base);
                base.executer(u"UPDATE Totaux SET N = -1"_qs);
                const int lues = c.lire(base);
                EXPECT_THROW(base.executer(u"UPDATE Totaux SET N = ?"_qs, {lues}), Erreur);
                EXPECT_THROW(transaction.valider(), Erreur);
            }
            EXPECT_TRUE(baseEndommagee(base));
            EXPECT_THROW(base.valeur(u"SELECT N FROM Totaux"_qs), Erreur);
            try {
                base.valeur(u"SELECT N FROM Totaux"_qs);
            } catch (const Erreur& e) {
                EXPECT_TRUE(texteErreur(e).contains(u"est endommagé"_qs)) << e.what();
            }
            EXPECT_EQ(base.profondeurTransaction(), 0);
        }
        setSurEndommagement({});
        EXPECT_EQ(signalees, 1);
        // What was stored before is as it was: the transaction went back.
        BaseDonnees relue;
        relue.ouvrir(fichier);
        EXPECT_EQ(relue.valeur(u"SELECT N FROM Totaux"_qs).toInt(), 0);
        EXPECT_FALSE(controleRapide(relue).isEmpty());
    }
}
