// Printed listings through the report layer, read back from real PDF files with poppler.

#include "OutilsPdf.h"

#include "base/NombresFr.h"
#include "editions/EtatListe.h"
#include "editions/ListeGroupee.h"
#include "editions/Rendu.h"

#include <QDate>
#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace velorin::test {
namespace {

// The income listing of a year sorted by payment mode: about 7,100 entries in five groups.
ListeGroupee recettesAnnee(int lignes, double* total = nullptr)
{
    // Rows are dealt in turn over the five modes: row i goes to mode i % 5, so 7100 rows give 1420
    // per group.
    ListeGroupee liste;
    liste.titre = QStringLiteral("Liste des recettes");
    liste.sousTitre = QStringLiteral("du 01/01/2024 au 31/12/2024\ntriées par mode de paiement et date");
    liste.colonnes = {{QStringLiteral("Date"), {}, 1.2, false, Qt::AlignLeft},
        {QStringLiteral("Réf Pièce"), {}, 1.2, false, Qt::AlignLeft},
        {QStringLiteral("Client"), {}, 3, false, Qt::AlignLeft},
        {QStringLiteral("Nature"), {}, 2, false, Qt::AlignLeft},
        {QStringLiteral("Montant"), QStringLiteral("#,0.00;-#,0.00"), 1.4, true, Qt::AlignRight},
        {QStringLiteral("Mode paiement"), {}, 1.6, false, Qt::AlignLeft}};
    const QStringList modes{QStringLiteral("Carte bancaire"), QStringLiteral("Chèque"), QStringLiteral("Espèces"),
        QStringLiteral("Chèques vacances"), QStringLiteral("Virement")};
    double somme = 0;
    for (int m = 0; m < modes.size(); ++m) {
        GroupeListe groupe;
        groupe.entete = modes[m];
        groupe.pied = QStringLiteral("Sous-total");
        for (int i = m; i < lignes; i += static_cast<int>(modes.size())) {
            // Amount rounded to cents; for i = 8: 35 + 296 + 0.13 = 331.13. The rounded value is
            // what is summed, so the total matches the printed rows.
            const double montant = std::round((35 + (i * 37) % 1900 + (i % 7) * 0.13) * 100) / 100;
            somme += montant;
            // Dates cycle over the 366 days of 2024; rows with i % 3 == 0 get "Arrhes", the others
            // "Solde du séjour".
            groupe.lignes.push_back({QDate(2024, 1, 1).addDays(i % 366), QStringLiteral("P%1").arg(i),
                QStringLiteral("Anne-Sophie Martin-Dupont %1").arg(i),
                i % 3 ? QStringLiteral("Solde du séjour") : QStringLiteral("Arrhes"), montant, modes[m]});
        }
        liste.groupes.push_back(std::move(groupe));
    }
    liste.libelleTotal = QStringLiteral("Total");
    if (total) *total = somme;
    return liste;
}

// Where the pictures of the pages go to be looked at, when asked for.
void garderImage(const QImage& image, const QString& nom)
{
    // Pictures are saved only when VELORIN_APERCUS names a folder; the folder is created if
    // needed.
    const QString dossier = qEnvironmentVariable("VELORIN_APERCUS");
    if (!dossier.isEmpty() && QDir().mkpath(dossier)) image.save(QDir(dossier).filePath(nom));
}

// True when the strip of `mm` millimetres along the right and bottom edges of a page image is blank.
bool bordsBlancs(const QImage& page, double mm, double dpi)
{
    // Strip width in pixels: 7 mm at 60 dpi is 16.5, truncated to 16; any pixel with lightness
    // below 250 counts as ink. Only the right and bottom edges are checked.
    const int bande = static_cast<int>(mm / 25.4 * dpi);
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if ((x >= page.width() - bande || y >= page.height() - bande) && page.pixelColor(x, y).lightness() < 250)
                return false;
    return true;
}

TEST(ListesImprimees, GrandeListeGroupeeEnPdfA4)
{
    double total = 0;
    const ListeGroupee liste = recettesAnnee(7100, &total);
    QTemporaryDir dossier;
    const QString pdf = dossier.filePath(QStringLiteral("recettes.pdf"));
    QString erreur;
    ASSERT_TRUE(ecrirePdf(liste, pdf, &erreur)) << erreur.toStdString();

    const QString info = poppler(QStringLiteral("pdfinfo"), {pdf});
    // 595 × 842 points is portrait A4.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("Page size:\\s+595 x 842 pts \\(A4\\)")).match(info).hasMatch())
        << info.toStdString();
    const QRegularExpressionMatch pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    ASSERT_TRUE(pages.hasMatch());
    const int n = pages.captured(1).toInt();
    EXPECT_GT(n, 100);

    const QStringList textes = pagesTexte(pdf);
    ASSERT_EQ(textes.size(), n);
    int sousTotaux = 0;
    int lignesMontant = 0;
    for (int k = 0; k < n; ++k) {
        const QString& page = textes[k];
        // Every page must end with its own number and the page count.
        EXPECT_TRUE(derniereLigne(page).endsWith(QStringLiteral("Page %1 sur %2").arg(k + 1).arg(n)))
            << "page " << k + 1 << " : " << derniereLigne(page).toStdString();
        for (const char* entete : {"Liste des recettes", "triées par mode de paiement et date", "Réf Pièce", "Client",
                 "Nature", "Montant", "Mode paiement"})
            EXPECT_TRUE(page.contains(QString::fromUtf8(entete))) << "page " << k + 1 << " sans " << entete;
        sousTotaux += static_cast<int>(page.count(QStringLiteral("Sous-total")));
        lignesMontant += static_cast<int>(page.count(QStringLiteral("Anne-Sophie Martin-Dupont")));
    }
    // Each of the five groups has a "Sous-total" footer, so five in the whole document.
    EXPECT_EQ(sousTotaux, 5);
    EXPECT_EQ(lignesMontant, 7100); // every row printed once, none lost at a page end
    // The expected total uses the Montant column's format and must follow "Total" on the last
    // page.
    const QString totalTexte = nombres::formater(QStringLiteral("#,0.00;-#,0.00"), total);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("Total\\s+") + QRegularExpression::escape(totalTexte))
                    .match(textes.last())
                    .hasMatch())
        << totalTexte.toStdString();
    // modes[0] is "Carte bancaire", so the first group starts on page 1.
    EXPECT_TRUE(textes.first().contains(QStringLiteral("Carte bancaire")));

    // Every font is embedded.
    const QStringList polices = poppler(QStringLiteral("pdffonts"), {pdf}).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_GT(polices.size(), 2);
    // After pdffonts' two heading lines, each font line must read yes in the embedded column,
    // followed by the subset and unicode columns and the object number.
    for (const QString& ligne : polices.mid(2))
        EXPECT_TRUE(QRegularExpression(QStringLiteral("\\s+yes\\s+(yes|no)\\s+(yes|no)\\s+\\d+\\s+\\d+$"))
                        .match(ligne)
                        .hasMatch())
            << ligne.toStdString();

    // First and last page as pictures: nothing drawn in the margins (nothing cut or overflowing).
    for (const int page : {1, n}) {
        const QString prefixe = dossier.filePath(QStringLiteral("page%1").arg(page));
        // Renders one page at 60 dpi; -singlefile writes prefixe.png without a page-number suffix.
        poppler(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QStringLiteral("60"), QStringLiteral("-f"), QString::number(page),
                QStringLiteral("-l"), QString::number(page), QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf,
                prefixe});
        const QImage image(prefixe + QStringLiteral(".png"));
        ASSERT_FALSE(image.isNull());
        EXPECT_TRUE(bordsBlancs(image, 7, 60)) << "page " << page;
        garderImage(image, QStringLiteral("liste-page%1.png").arg(page));
    }
}

TEST(ListesImprimees, PaysageEtListeVide)
{
    ListeGroupee liste = recettesAnnee(40);
    // Landscape turns the page to 842 × 595 points.
    liste.paysage = true;
    QTemporaryDir dossier;
    const QString pdf = dossier.filePath(QStringLiteral("paysage.pdf"));
    ASSERT_TRUE(ecrirePdf(liste, pdf));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("Page size:\\s+842 x 595 pts \\(A4\\)"))
                    .match(poppler(QStringLiteral("pdfinfo"), {pdf}))
                    .hasMatch());

    // Nothing to list: one page with the headings, the total and its number.
    liste.groupes.clear();
    const QString vide = dossier.filePath(QStringLiteral("vide.pdf"));
    ASSERT_TRUE(ecrirePdf(liste, vide));
    const QStringList pages = pagesTexte(vide);
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Total")));
    EXPECT_EQ(derniereLigne(pages[0]), QStringLiteral("Page 1 sur 1"));

    // A folder that does not exist: a French reason, no file.
    QString erreur;
    EXPECT_FALSE(ecrirePdf(liste, dossier.filePath(QStringLiteral("absent/liste.pdf")), &erreur));
    EXPECT_TRUE(erreur.startsWith(QStringLiteral("Impossible d'écrire le fichier PDF"))) << erreur.toStdString();
}

TEST(ListesImprimees, GroupesSansEnteteNiPied)
{
    // A plain list (one group without heading or footer) prints no heading or sub-total line;
    // a group heading never stays alone at the foot of a page.
    ListeGroupee liste = recettesAnnee(400);
    // Group 1 ("Chèque") loses its heading and footer, leaving four sub-totals; "Chèque" is
    // therefore not among the headings checked below.
    liste.groupes[1].entete.clear();
    liste.groupes[1].pied.clear();
    const auto rendu = renduListe(liste);
    int sousTotaux = 0;
    for (int page = 0; page < rendu->nombrePages(); ++page) {
        const QStringList textes = rendu->textes(page);
        sousTotaux += static_cast<int>(textes.count(QStringLiteral("Sous-total")));
        for (const char* mode : {"Carte bancaire", "Espèces", "Chèques vacances", "Virement"}) {
            const int i = static_cast<int>(textes.indexOf(QString::fromUtf8(mode)));
            // A heading found once on a page with no client row after it is a heading left alone
            // at the page foot.
            if (i >= 0 && textes.indexOf(QString::fromUtf8(mode), i + 1) < 0
                && !textes.mid(i + 1).join(u' ').contains(QStringLiteral("Anne")))
                ADD_FAILURE() << mode << " seul en bas de la page " << page + 1;
        }
    }
    EXPECT_EQ(sousTotaux, 4);
}

} // namespace
} // namespace velorin::test
