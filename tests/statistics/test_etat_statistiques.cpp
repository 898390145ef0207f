/*
 * Checks the landscape rendering of a twelve-month statistic. A 70-line statistic is rendered with
 * a fixed print time, written to PDF and read back with the poppler tools (pdfinfo and per-page
 * text). The test checks the paper size, that the page count agrees with the renderer's own count,
 * the header and footer on every page, French number formatting, and that a group heading is
 * printed only once. A second test renders a real country calculation on an empty window and
 * checks its single page.
 */
#include "StatistiquesTest.h"

#include "editions/OutilsPdf.h"
#include "editions/Rendu.h"
#include "statistics/EtatStatistiques.h"

#include <QRegularExpression>
#include <QTemporaryDir>

namespace velorin::test {
namespace {

// A statistic of three sections, 70 lines in all: more than a landscape page holds.
TStatistique statistiqueLongue()
{
    TStatistique s;
    s.Titre = u"Répartition par origine de contact"_qs;
    s.SousTitre = u"pour le mois de mars 2024 au mois de février 2025"_qs;
    // Twelve captions from 03/2024: addMonths(11) gives 02/2025, which matches the subtitle and
    // the caption regex below.
    for (int k = 0; k < 12; ++k) s.Mois.append(QDate(2024, 3, 1).addMonths(k).toString("MM/yyyy"));
    for (int i = 0; i < 70; ++i) {
        TLigneEdition l;
        l.Ident1 = i < 30 ? 1 : i < 60 ? 3 : 4;
        l.Ident2 = i;
        l.Intitule1 = l.Ident1 == 1 ? u"Section une"_qs : l.Ident1 == 3 ? u"Section trois"_qs : u"Section quatre"_qs;
        l.Intitule2 = QStringLiteral("Ligne %1").arg(i);
        l.Intitule3 = l.Ident1 == 3 ? u"calculé sur les réservations à la date de fin"_qs : QString();
        // Index 0 is the first month, 11 the last and 12 the total. The line therefore reads
        // 1234,50, ten zero months, -12,00, then 1222,50 as the total.
        l.Valeurs[0] = 1234.5;
        l.Valeurs[11] = -12;
        l.Valeurs[12] = 1222.5;
        s.lignes.append(l);
    }
    return s;
}

TEST(EtatStatistiques, LandscapePagesReadBack)
{
    const TStatistique s = statistiqueLongue();
    // The print time is passed in so the "Edité le" line can be matched exactly; the hour shows as
    // 9, without a leading zero.
    const auto rendu = renduStatistique(s, QDateTime(QDate(2026, 7, 1), QTime(9, 5, 7)));
    QTemporaryDir dossier;
    const QString pdf = dossier.filePath("statistiques.pdf");
    QString erreur;
    ASSERT_TRUE(rendu->ecrirePdf(pdf, s.Titre, &erreur)) << erreur.toStdString();

    const QString info = poppler("pdfinfo", {pdf});
    // 842 x 595 points is A4 in landscape.
    EXPECT_TRUE(info.contains(QRegularExpression("Page size:\\s+842 x 595 pts"))) << info.toStdString();
    const int pages = rendu->nombrePages();
    EXPECT_GE(pages, 2);
    // The trailing \n keeps a count of 2 from matching a page count of 20.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(pages))));

    const QStringList textes = pagesTexte(pdf);
    ASSERT_EQ(textes.size(), pages);
    for (int p = 0; p < pages; ++p) {
        const QString& page = textes.at(p);
        // The header on every page, the months of the window as captions.
        EXPECT_TRUE(page.contains("Répartition par origine de contact")) << p;
        EXPECT_TRUE(page.contains("pour le mois de mars 2024 au mois de février 2025")) << p;
        EXPECT_TRUE(page.contains(QRegularExpression("Rubrique\\s+03/2024\\s+04/2024.*02/2025\\s+Total"))) << p;
        EXPECT_TRUE(page.contains(u"Edité le 01/07/2026 à 9:05:07"_qs)) << p;
        // The footer is the last column of the page's last text line, splitting on runs of two or
        // more spaces.
        EXPECT_EQ(derniereLigne(page).section(QRegularExpression("\\s{2,}"), -1),
            QStringLiteral("Page %1 sur %2").arg(p + 1).arg(pages));
    }
    // A line: its label, the amounts in French notation right-aligned, the total.
    EXPECT_TRUE(
        textes.first().contains(QRegularExpression(u"Ligne 0\\s+1\\s234,50(\\s+0,00){10}\\s+-12,00\\s+1\\s222,50"_qs,
            QRegularExpression::UseUnicodePropertiesOption)))
        << textes.first().toStdString();
    EXPECT_TRUE(textes.first().contains("Section une"));
    const QString tout = textes.join("\n");
    EXPECT_TRUE(tout.contains(QRegularExpression("Section trois\\s+calculé sur les réservations à la date de fin")));
    EXPECT_TRUE(tout.contains("Ligne 69"));
    // This is counted over all pages joined, so a heading repeated at a page break would fail the
    // check.
    EXPECT_EQ(tout.count("Section une"), 1); // a heading where its group starts
}

class EtatStatistiquesBase : public StatistiquesTest { };

TEST_F(EtatStatistiquesBase, AnEmptyWindowPrintsItsTotalsAtZero)
{
    // This window has no stay in the fixture, but the calculation still returns its total
    // sections.
    const auto s = statistiques().CalculerRepartitionPays(QDate(2026, 3, 1));
    ASSERT_TRUE(s);
    const auto rendu = renduStatistique(*s, QDateTime(QDate(2026, 7, 1), QTime(14, 0)));
    ASSERT_EQ(rendu->nombrePages(), 1);
    const QString page = rendu->textes(0).join("|");
    EXPECT_TRUE(page.contains("Fréquentation par pays"));
    EXPECT_TRUE(page.contains("Total de la fréquentation française"));
    // Both total lines, section 2 and section 4, carry this label.
    EXPECT_EQ(page.count("Total des nuits occupées"), 2);
    // Joining with "|" makes "|0,00|" match a whole cell, not the tail of a larger amount.
    EXPECT_TRUE(page.contains("|0,00|"));
    EXPECT_TRUE(page.contains("Page 1 sur 1"));
}

} // namespace
} // namespace velorin::test
