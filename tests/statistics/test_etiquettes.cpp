/*
 * Checks address labels and envelopes. The size helpers derive a label's size from how many labels
 * fit across and down a sheet, and an envelope's text block from the envelope's width. verifier
 * refuses zero counts or dimensions with a message. etat and donnees build a Rendu whose element
 * frames, named E<column>_<text line>, and whose texts are compared in millimetres, then the Rendu
 * is written to PDF and read back.
 */
#include "editions/OutilsPdf.h"
#include "editions/Rendu.h"
#include "statistics/Etiquettes.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace velorin::test {
namespace {

QList<AdresseEtiquette> adresses(int n)
{
    // Odd numbers get a first name, only address 1 has a complement, and address 2 has no postal
    // code. This exercises empty fields in the texts.
    QList<AdresseEtiquette> liste;
    for (int i = 1; i <= n; ++i)
        liste.append({"Madame", i % 2 ? QStringLiteral("Anne%1").arg(i) : QString(), QStringLiteral("Nom%1").arg(i),
            QStringLiteral("%1 rue Haute").arg(i), i == 1 ? "Bât. B" : "", i == 2 ? "" : "35000",
            QStringLiteral("Ville%1").arg(i), "France"});
    return liste;
}

// The frame of an element by its place's name on a page, in mm from the paper's corner.
QRectF cadre(const Rendu& rendu, int page, const QString& nom)
{
    // Returns the first element of that name on the page, which is the top row of labels, or a
    // null rectangle when no element has the name.
    for (const Rendu::Element& e : rendu.pages().at(static_cast<size_t>(page)))
        if (e.place.nom == nom) return e.cadre;
    return {};
}

TEST(Etiquettes, LabelSizesFollowTheCounts)
{
    const struct {
        int nbL, nbH, largeur, hauteur;
    } cas[] = {{3, 7, 70, 42}, {4, 10, 52, 29}, {1, 1, 210, 297}, {2, 8, 105, 37}, {0, 7, 0, 42}};
    for (const auto& c : cas) {
        EXPECT_EQ(etiquettes::largeurEtiquette(c.nbL), c.largeur) << c.nbL;
        EXPECT_EQ(etiquettes::hauteurEtiquette(c.nbH), c.hauteur) << c.nbH;
    }
    const struct {
        int dimL, largeur, gauche;
    } enveloppes[] = {{220, 85, 115}, {229, 89, 120}, {162, 56, 86}};
    for (const auto& e : enveloppes) {
        EXPECT_EQ(etiquettes::largeurTexteEnveloppe(e.dimL), e.largeur) << e.dimL;
        EXPECT_EQ(etiquettes::gaucheTexteEnveloppe(e.dimL), e.gauche) << e.dimL;
    }
}

TEST(Etiquettes, CountsOrSizesAtZeroAreRefused)
{
    const QString compte = "Vous devez indiquer le nombre d'étiquettes par page, en largeur et en hauteur.";
    const QString taille = "Vous devez indiquer les dimensions en hauteur et largeur des enveloppes.";
    const struct {
        TParamEtiquettes p;
        QString message;
    } cas[] = {
        {{false, 3, 7, 70, 42, false}, {}},
        {{false, 0, 7, 0, 42, false}, compte},
        {{false, 3, 0, 70, 0, false}, compte},
        {{true, 1, 1, 220, 110, false}, {}},
        {{true, 1, 1, 0, 110, false}, taille},
        {{true, 1, 1, 220, 0, false}, taille},
    };
    // With labels a zero count is refused. With envelopes (first field true) the counts are 1, and
    // only a zero width or height is refused.
    for (const auto& c : cas) EXPECT_EQ(etiquettes::verifier(c.p), c.message);
}

// 3 x 7 labels of 70 x 42 mm: texts 3 mm in, 3 mm apart, seven rows a page, left to right.
TEST(Etiquettes, SheetsOfLabelsPlaceEachAddressInItsLabel)
{
    // The last field set to true adds the country as a sixth text.
    const TParamEtiquettes p{false, 3, 7, 70, 42, true};
    const Rendu rendu(etiquettes::etat(p), etiquettes::donnees(adresses(23), p));
    // 23 addresses at 3 x 7 = 21 per sheet.
    ASSERT_EQ(rendu.nombrePages(), 2); // 21 labels on the first page, 2 on the second
    // Inset 3 mm on each side, so 70 - 2 * 3 = 64 mm wide, and 4 mm tall.
    EXPECT_EQ(cadre(rendu, 0, "E0_0"), QRectF(3, 3, 64, 4));
    // The next text starts 3 mm below the previous one: 3 + 4 + 3 = 10.
    EXPECT_EQ(cadre(rendu, 0, "E0_1"), QRectF(3, 10, 64, 4));
    // The third column starts at 2 * 70 + 3.
    EXPECT_EQ(cadre(rendu, 0, "E2_0").left(), 143);
    // The margin, the texts' heights and five 3 mm gaps. Not every height is a whole millimetre,
    // so the comparison uses a tolerance.
    EXPECT_NEAR(cadre(rendu, 0, "E0_5").bottom(), 3 + 4 * 4 + 4.2 + 3.4 + 5 * 3, 1e-9);
    const QStringList textes = rendu.textes(0);
    EXPECT_EQ(
        textes.mid(0, 6), QStringList({"Madame", "Anne1 Nom1", "1 rue Haute", "Bât. B", "35000 Ville1", "France"}));
    // The empty complement stays as an empty text, and without a postal code the town line is the
    // town alone.
    EXPECT_EQ(textes.mid(6, 6), QStringList({"Madame", "Nom2", "2 rue Haute", "", "Ville2", "France"}));
    EXPECT_EQ(rendu.textes(1).mid(6, 2), QStringList({"Madame", "Anne23 Nom23"}));
    // The third slot on the last sheet has no address, and its texts are empty strings.
    EXPECT_EQ(rendu.textes(1).mid(12, 2), QStringList({"", ""}));

    // 4 x 10 labels of 52 x 29 mm: the lines close up so that an address stays on its label.
    const TParamEtiquettes petit{false, 4, 10, 52, 29, false};
    const Rendu petits(etiquettes::etat(petit), etiquettes::donnees(adresses(40), petit));
    EXPECT_EQ(petits.nombrePages(), 1);
    // The fourth column starts at 3 * 52 + 3 = 159.
    EXPECT_EQ(cadre(petits, 0, "E3_0").left(), 3 * 52 + 3);
    // The fifth text still ends inside the 29 mm label.
    EXPECT_LE(cadre(petits, 0, "E0_4").bottom(), 29 + 1e-9);
    EXPECT_GT(cadre(petits, 0, "E0_1").top(), cadre(petits, 0, "E0_0").bottom());
    // Without the country there is no sixth text.
    EXPECT_TRUE(cadre(petits, 0, "E0_5").isNull());

    QTemporaryDir dossier;
    const QString pdf = dossier.filePath("etiquettes.pdf");
    ASSERT_TRUE(rendu.ecrirePdf(pdf, "Adresses"));
    EXPECT_TRUE(QRegularExpression("Pages:\\s+2\n").match(poppler("pdfinfo", {pdf})).hasMatch());
    const QString page = pagesTexte(pdf).value(0);
    // Three labels side by side on a line of the sheet.
    EXPECT_TRUE(QRegularExpression("Anne1 Nom1 +Nom2 +Anne3 Nom3").match(page).hasMatch()) << page.toStdString();
}

// A 220 x 110 envelope per page, its address 85 mm wide 115 mm from the left.
TEST(Etiquettes, EnvelopesCarryOneAddressEach)
{
    const TParamEtiquettes p{true, 1, 1, 220, 110, true};
    const Rendu rendu(etiquettes::etat(p), etiquettes::donnees(adresses(2), p));
    ASSERT_EQ(rendu.nombrePages(), 2);
    // The block of six texts on 7 mm steps ends 20 mm above the bottom: 110 - 20 - 42 = 48.
    EXPECT_EQ(cadre(rendu, 0, "E0_0"), QRectF(115, 110 - 20 - 6 * 7, 85, 4));
    // The second text is one 7 mm step lower.
    EXPECT_EQ(cadre(rendu, 0, "E0_1").top(), 48 + 7);
    EXPECT_EQ(rendu.textes(1).at(1), "Nom2");
    QTemporaryDir dossier;
    const QString pdf = dossier.filePath("enveloppes.pdf");
    ASSERT_TRUE(rendu.ecrirePdf(pdf, "Adresses"));
    const QString info = poppler("pdfinfo", {pdf});
    EXPECT_TRUE(QRegularExpression("Pages:\\s+2\n").match(info).hasMatch());
    // 220 x 110 mm is about 623.6 x 311.8 points (1 mm = 72/25.4 pt), so either rounding is
    // accepted.
    EXPECT_TRUE(QRegularExpression("Page size:\\s+62[34](\\.\\d+)? x 31[12](\\.\\d+)? pts").match(info).hasMatch())
        << info.toStdString();
}

} // namespace
} // namespace velorin::test
