// Rich texts taller than a page (general conditions, long footers) run on over the next pages.

#include "OutilsPdf.h"
#include "editions/Rendu.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace velorin::test {
namespace {

// A title, a band holding a stretching rich text of `paragraphes` numbered paragraphs, a band
// after it, and page numbers at the bottom.
Etat etatTexteLong(int paragraphes, double taille = 11)
{
    Etat etat;
    Bande& titre = etat.ajouter(TypeBande::Titre, 20, QStringLiteral("Titre"));
    Place t;
    t.nom = QStringLiteral("LabelTitre");
    t.cadre = QRectF(0, 0, 190, 10);
    t.texte = QStringLiteral("Conditions générales");
    titre.ajouter(t);

    Bande& detail = etat.ajouter(TypeBande::Detail, 10, QStringLiteral("DetailCondGen"));
    Place riche;
    riche.type = TypePlace::TexteRiche;
    riche.nom = QStringLiteral("TexteCondGen");
    riche.cadre = QRectF(0, 2, 190, 5);
    riche.etirable = true;
    riche.taille = taille;
    QTextDocument document;
    QString html;
    for (int i = 1; i <= paragraphes; ++i)
        html += QStringLiteral("<p>Paragraphe %1 : le solde est dû à l'arrivée, les arrhes restent acquises.</p>")
                    .arg(i);
    document.setHtml(html);
    riche.remplir(document);
    detail.ajouter(riche);

    Bande& resume = etat.ajouter(TypeBande::Resume, 8, QStringLiteral("Fin"));
    Place fin;
    fin.nom = QStringLiteral("LabelFin");
    fin.cadre = QRectF(0, 1, 190, 6);
    fin.texte = QStringLiteral("Cette page est à conserver.");
    resume.ajouter(fin);

    Bande& bas = etat.ajouter(TypeBande::PiedPage, 10);
    Place page;
    page.type = TypePlace::NumeroPage;
    page.nom = QStringLiteral("Page");
    page.cadre = QRectF(130, 2, 60, 6);
    page.texte = QStringLiteral("Page %1 sur %2");
    bas.ajouter(page);
    return etat;
}

DonneesEtat uneLigne()
{
    return {{QStringLiteral("Identifiant")}, {{1}}};
}

// Every paragraph number found in the texts, in order.
std::vector<int> numeros(const QString& texte)
{
    std::vector<int> trouves;
    static const QRegularExpression motif(QStringLiteral("Paragraphe (\\d+) :"));
    for (auto it = motif.globalMatch(texte); it.hasNext();) trouves.push_back(it.next().captured(1).toInt());
    return trouves;
}

std::vector<int> suite(int n)
{
    std::vector<int> v;
    for (int i = 1; i <= n; ++i) v.push_back(i);
    return v;
}

TEST(TexteRicheLong, CoupeEntreLesLignesSurLesPagesSuivantes)
{
    struct Cas {
        int paragraphes;
        int pagesMin;
        int pagesMax;
    };
    // Fits on one page; just over one page; several pages.
    for (const Cas& cas : {Cas{5, 1, 1}, Cas{40, 2, 2}, Cas{160, 5, 9}}) {
        SCOPED_TRACE(cas.paragraphes);
        const Etat etat = etatTexteLong(cas.paragraphes);
        const Rendu rendu(etat, uneLigne());
        ASSERT_GE(rendu.nombrePages(), cas.pagesMin);
        ASSERT_LE(rendu.nombrePages(), cas.pagesMax);

        QString tout;
        for (int p = 0; p < rendu.nombrePages(); ++p) {
            tout += rendu.textes(p).join(QLatin1Char('\n')) + QLatin1Char('\n');
            // Nothing runs into the page footer (10 mm above the 10 mm margin).
            for (const Rendu::Element& e : rendu.pages()[static_cast<size_t>(p)])
                if (e.place.nom == QLatin1String("TexteCondGen")) {
                    EXPECT_LE(e.cadre.bottom(), 297 - 10 - 10 + 0.01) << "page " << p + 1;
                    EXPECT_GT(e.cadre.height(), 1.0);
                }
        }
        // Each paragraph once, in order, and the band after the text on the last page.
        EXPECT_EQ(numeros(tout), suite(cas.paragraphes));
        EXPECT_TRUE(rendu.textes(rendu.nombrePages() - 1).contains(QStringLiteral("Cette page est à conserver.")));
    }
}

TEST(TexteRicheLong, PdfLuParPdftotextSansLigneDoubleeNiPerdue)
{
    QTemporaryDir dossier;
    const QString pdf = dossier.filePath(QStringLiteral("conditions.pdf"));
    const Rendu rendu(etatTexteLong(120), uneLigne());
    QString erreur;
    ASSERT_TRUE(rendu.ecrirePdf(pdf, QStringLiteral("Conditions"), &erreur)) << erreur.toStdString();
    const QStringList pages = pagesTexte(pdf);
    ASSERT_EQ(pages.size(), rendu.nombrePages());
    ASSERT_GE(pages.size(), 3);
    for (int k = 0; k < pages.size(); ++k)
        EXPECT_EQ(derniereLigne(pages[k]), QStringLiteral("Page %1 sur %2").arg(k + 1).arg(pages.size()));
    // The lines cut at a page end are neither written twice (clipped but present) nor lost.
    EXPECT_EQ(numeros(pages.join(QLatin1Char('\n'))), suite(120));
}

TEST(TexteRicheLong, LigneTropHautePourUnePageNeBouclePas)
{
    // One word in a font taller than the page body: the text is cut anyway and pages move on.
    Etat etat = etatTexteLong(1, 700);
    etat.trouver(QStringLiteral("TexteCondGen"))->texte = QStringLiteral("<p>A</p><p>B</p>");
    const Rendu rendu(etat, uneLigne());
    EXPECT_GE(rendu.nombrePages(), 2);
    EXPECT_LT(rendu.nombrePages(), 10);
}

} // namespace
} // namespace velorin::test
