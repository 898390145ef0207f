/*
 * Checks the grouped list's sums and French cell formatting on two groups of payments, then writes
 * it as a PDF and reads it back with the external pdftotext tool. The printed text must show the
 * title, the subtitle's second line, a client name, sub-totals and the grand total. Writing into a
 * missing folder must fail with a French reason.
 */
#include "editions/ListeGroupee.h"

#include <QDate>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace velorin;

namespace {

ListeGroupee listeDeuxGroupes()
{
    ListeGroupee liste;
    liste.titre = QStringLiteral("Liste des recettes");
    liste.sousTitre = QStringLiteral("du 01/03/2026 au 31/03/2026\ntriées par mode de paiement et date");
    // Only Montant carries a number format and a true fourth field; it is column 2, the one
    // totalGroupe and total sum.
    liste.colonnes = {{QStringLiteral("Date"), {}, 1, false, Qt::AlignLeft},
        {QStringLiteral("Client"), {}, 3, false, Qt::AlignLeft},
        {QStringLiteral("Montant"), QStringLiteral("#,0.00;-#,0.00"), 1, true, Qt::AlignRight}};
    liste.groupes = {
        {QStringLiteral("Chèque"), QStringLiteral("Sous-total"),
            {{QDate(2026, 3, 2), QStringLiteral("Élodie Martin"), 1000.0},
                {QDate(2026, 3, 9), QStringLiteral("Paul O'Brien"), 234.56}}},
        {QStringLiteral("Espèces"), QStringLiteral("Sous-total"), {{QDate(2026, 3, 5), QStringLiteral("Zoé"), -10.0}}},
    };
    liste.libelleTotal = QStringLiteral("Total");
    return liste;
}

} // namespace

TEST(ListeGroupee, TotauxEtTextes)
{
    const ListeGroupee liste = listeDeuxGroupes();
    EXPECT_EQ(liste.nombreLignes(), 3);
    EXPECT_EQ(liste.colonneLibelles(), 0);
    // Group "Chèque": 1000 + 234.56 = 1234.56; with the Espèces row, 1234.56 − 10 = 1224.56.
    EXPECT_DOUBLE_EQ(liste.totalGroupe(liste.groupes[0], 2), 1234.56);
    EXPECT_DOUBLE_EQ(liste.total(2), 1224.56);
    EXPECT_EQ(liste.texte(0, QDate(2026, 3, 2)), QStringLiteral("02/03/2026"));
    // French number format: a space between thousands and a comma before the decimals.
    EXPECT_EQ(liste.texte(2, 1234.56), QStringLiteral("1 234,56"));
    // An empty QVariant formats to an empty string.
    EXPECT_EQ(liste.texte(2, QVariant()), QString());
}

TEST(ListeGroupee, PdfLuParPdftotext)
{
    QTemporaryDir dossier;
    const QString chemin = dossier.filePath(QStringLiteral("liste.pdf"));
    QString erreur;
    ASSERT_TRUE(ecrirePdf(listeDeuxGroupes(), chemin, &erreur)) << erreur.toStdString();

    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), chemin, QStringLiteral("-")});
    // Waits up to 30 seconds; the test needs pdftotext to be installed.
    ASSERT_TRUE(pdftotext.waitForFinished(30000));
    const QString texte = QString::fromUtf8(pdftotext.readAllStandardOutput());
    for (const char* attendu : {"Liste des recettes", "triées par mode de paiement et date", "Élodie Martin",
             "Sous-total", "1 234,56", "Total", "1 224,56"})
        EXPECT_TRUE(texte.contains(QString::fromUtf8(attendu))) << attendu << "\n" << texte.toStdString();

    // A folder that cannot be written: a French reason, and no file.
    EXPECT_FALSE(ecrirePdf(listeDeuxGroupes(), dossier.filePath(QStringLiteral("absent/liste.pdf")), &erreur));
    EXPECT_TRUE(erreur.startsWith(QStringLiteral("Impossible d'écrire le fichier"))) << erreur.toStdString();
}
