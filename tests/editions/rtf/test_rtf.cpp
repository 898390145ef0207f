// Rich texts: our reader and writer, checked against each other, against hand-written and
// damaged input, and against LibreOffice (headless), which reads what we write and writes what
// we read.

#include "base/Windows1252.h"
#include "editions/Rtf.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>

#include <gtest/gtest.h>

using namespace velorin;
using namespace Qt::StringLiterals;

// Lets GoogleTest print failing QString values as UTF-8 text between quotes, so accents, no-break
// spaces and U+2028 show as characters in the failure message.
inline void PrintTo(const QString& texte, std::ostream* flux)
{
    *flux << '"' << texte.toStdString() << '"';
}

namespace {

// Text of each block, with tabs, line breaks (U+2028) and no-break spaces as they are.
QString texte(const QTextDocument& document)
{
    // Blocks are joined with '\n' and no line end follows the last one. A document always has at
    // least one block, so one empty block gives "" and two empty blocks give "\n".
    QStringList blocs;
    for (QTextBlock bloc = document.begin(); bloc.isValid(); bloc = bloc.next()) blocs << bloc.text();
    return blocs.join('\n');
}

// Reads into a fresh document. The text is returned even when lireRtf fails, so the damaged-input
// cases can check what was kept before the fault, while `complet` receives lireRtf's own result.
QString texteRtf(const QByteArray& rtf, bool* complet = nullptr, QString* erreur = nullptr)
{
    QTextDocument document;
    const bool ok = lireRtf(rtf, document, erreur);
    if (complet) *complet = ok;
    return texte(document);
}

// What the reader keeps, one line per paragraph and per run of text of one format.
// Through another program, fonts, sizes and indents are left out (it has defaults of its own)
// and tabs read as spaces (HTML folds them).
QStringList signature(const QTextDocument& document, bool policesEtRetraits = true)
{
    // Paragraph lines start with "¶ " and run lines with "[attributes] ". Blank paragraphs are
    // skipped, so empty paragraphs that another program adds or drops do not change the
    // comparison.
    QStringList lignes;
    for (QTextBlock bloc = document.begin(); bloc.isValid(); bloc = bloc.next()) {
        if (bloc.text().trimmed().isEmpty()) continue;
        const QTextBlockFormat f = bloc.blockFormat();
        // The horizontal bits are tested with centre first, then right, then justify. Anything
        // else, including Qt::AlignLeft and an alignment that was never set, reads as "gauche".
        const Qt::Alignment a = f.alignment() & Qt::AlignHorizontal_Mask;
        QString paragraphe = a & Qt::AlignHCenter ? "centré"
            : a & Qt::AlignRight                  ? "droite"
            : a & Qt::AlignJustify                ? "justifié"
                                                  : "gauche";
        // Margins and first-line indent are rounded to whole pixels, for example "g48 d24 p-24"
        // for a hanging indent.
        if (policesEtRetraits)
            paragraphe += QString(" g%1 d%2 p%3")
                              .arg(qRound(f.leftMargin()))
                              .arg(qRound(f.rightMargin()))
                              .arg(qRound(f.textIndent()));
        lignes << "¶ " + paragraphe;
        QString precedent;
        for (auto it = bloc.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat c = it.fragment().charFormat();
            QStringList attributs;
            // Only weights above Medium count as bold, so Normal and Medium both read as plain.
            if (c.fontWeight() > QFont::Medium) attributs << "gras";
            if (c.fontItalic()) attributs << "italique";
            if (c.fontUnderline()) attributs << "souligné";
            // A missing brush and an explicit black are both treated as no colour, so a program
            // that writes black everywhere still matches the default.
            if (c.foreground().style() != Qt::NoBrush && c.foreground().color() != Qt::black)
                attributs << c.foreground().color().name();
            if (policesEtRetraits) {
                const QStringList familles = c.fontFamilies().toStringList();
                // A run with no family, or with no point size, takes the document's default font,
                // so an inherited font and an explicit one compare equal.
                attributs << (familles.isEmpty() ? document.defaultFont().family() : familles.first());
                attributs << QString::number(
                    c.fontPointSize() > 0 ? c.fontPointSize() : document.defaultFont().pointSizeF());
            }
            const QString entete = "[" + attributs.join(' ') + "] ";
            QString morceau = it.fragment().text();
            if (!policesEtRetraits) morceau.replace('\t', ' ');
            // Consecutive fragments with the same header are merged, because Qt may split one
            // visible run into fragments that differ only in attributes not printed here.
            // `precedent` starts empty in each paragraph, so runs are never merged across
            // paragraphs.
            if (entete == precedent)
                lignes.last() += morceau;
            else
                lignes << entete + morceau;
            precedent = entete;
        }
    }
    return lignes;
}

QByteArray fixture(const char* nom)
{
    // The folder comes from the VELORIN_RTF_FIXTURES compile definition. When the file cannot be
    // opened, a non-fatal failure is recorded and empty bytes are returned.
    QFile fichier(QStringLiteral(VELORIN_RTF_FIXTURES "/") + nom);
    EXPECT_TRUE(fichier.open(QIODevice::ReadOnly)) << nom;
    return fichier.readAll();
}

// A text with what documents hold: accents, €, œ, characters beyond Windows-1252, bold,
// italic, underline, colour, centring, indents, a tab and a line break.
void remplirExemple(QTextDocument& document)
{
    // The default font is set before the HTML, so unstyled runs get Liberation Sans 11.
    document.setDefaultFont(QFont("Liberation Sans", 11));
    document.setHtml(QString::fromUtf8(
        "<p align=\"center\"><span style=\"font-size:16pt\"><b>Contrat de réservation</b></span></p>"
        "<p>Séjour à l'<i>Hôtel-Dieu</i>, cœur du bourg : <u>acompte</u> 120 € ; "
        "<span style=\"color:#c00000\">solde à l'arrivée</span> Ω 😀 {accolades} \\barre\\.</p>"
        "<p style=\"margin-left:48px; margin-right:24px; text-indent:-24px\">"
        "<span style=\"font-family:'Liberation Serif'\">Retrait TAB et tabulation<br>nouvelle ligne</span></p>"
        "<p align=\"right\">Signature</p>"));
    // HTML folds tabs into spaces: put it in place afterwards.
    QTextCursor tabulation = document.find(" TAB ");
    // insertText replaces the whole selection " TAB ", spaces included, so the paragraph reads
    // "Retrait\tet tabulation".
    tabulation.insertText("\t");
}

} // namespace

TEST(Windows1252, CodePageBothWays)
{
    QString tous;
    // Every byte from 0x20 to 0xFF is mapped, and undefined bytes come back as U+FFFD, which the
    // next line removes.
    for (int octet = 0x20; octet <= 0xFF; ++octet) tous += caractereWindows1252(static_cast<unsigned char>(octet));
    tous.remove(QChar(QChar::ReplacementCharacter));
    // 0xFF - 0x20 + 1 = 224 bytes, minus the five undefined ones, gives 219 characters. These must
    // survive the trip to bytes and back.
    EXPECT_EQ(tous.size(), 0xFF - 0x20 + 1 - 5); // five bytes undefined
    EXPECT_EQ(depuisWindows1252(versWindows1252(tous)), tous);
    EXPECT_EQ(octetWindows1252(U'€'), 0x80);
    // Code point U+0081 has no byte, even though 0x81 is itself an undefined byte value.
    EXPECT_EQ(octetWindows1252(0x81), -1);
    EXPECT_EQ(octetWindows1252(U'😀'), -1);
    EXPECT_EQ(versWindows1252(u"œ😀Ω"_qs), "\x9c??"); // one '?' per character, pairs included
}

TEST(LectureRtf, WordsSymbolsAndDestinations)
{
    struct Cas {
        const char* rtf;
        QString attendu;
    };
    const Cas cas[] = {
        {R"({\rtf1\ansi\ansicpg1252 caf\'e9 \'80 \'9c})", u"café € œ"_qs},
        {R"({\rtf1\ansi\ansicpg1251 \'c0\'e1\'e2})", u"Абв"_qs},
        {R"({\rtf1\ansi{\fonttbl{\f0 Arial;}{\f1\fcharset204 Arial Cyr;}}\f1\'c0\f0\'c0})", u"АÀ"_qs},
        {R"({\rtf1\ansi\mac caf\'8e})", u"café"_qs},
        {R"({\rtf1\ansi\ansicpg65001 caf\'c3\'a9 \'e2\'82\'ac})", u"café €"_qs},
        {R"({\rtf1 \u8364?\uc0\u8364 \uc2\u8364\'80\'80x})", u"€€€x"_qs},
        {R"({\rtf1 \u-10179?\u-8704? {\uc3\u937 abcd}e})", u"😀 Ωde"_qs},
        {R"({\rtf1 a\~b\-c\_d\\\{\}\tab e\line f})", u"a\u00A0b\u00ADc\u2011d\\{}\te\u2028f"_qs},
        {R"({\rtf1 \emdash\endash\bullet\lquote\rquote\ldblquote\rdblquote})", u"—–•‘’“”"_qs},
        {R"({\rtf1 a\par b\par\par c\par})", u"a\nb\n\nc"_qs},
        {R"({\rtf1{\fonttbl{\f0\froman Times{\*\falt T};}}{\colortbl;\red1\green2\blue3;}{\stylesheet{\s0 Normal;}})"
         R"({\info{\title Titre}{\author Moi}}{\*\generator X;}{\*\inconnu caché}{\header entête}corps})",
            u"corps"_qs},
        {R"({\rtf1 avant{\pict\pngblip\picw10 89504e47}{\*\shppict{\pict 00}}{\nonshppict{\pict 00}}apr\'e8s})",
            u"avantaprès"_qs},
        {R"({\rtf1 {\field{\*\fldinst HYPERLINK "http://x"}{\fldrslt lien}} \bin3 {}\ fin})", u"lien  fin"_qs},
        {R"({\rtf1 \trowd\cellx100\cellx200 a\cell b\cell\row\trowd\cellx100 c\cell\row d})", u"a\tb\nc\nd"_qs},
        {R"({\rtf1 visible{\v caché}\v0  oui})", u"visible oui"_qs},
        {R"({\rtf1 mot\motinconnu42 suite\'zz!})", u"motsuitezz!"_qs},
        {R"({\rtf1 a\u8?b\u9?c\'07d})", u"ab\tcd"_qs},
    };
    for (const Cas& c : cas) {
        bool complet = false;
        // Every case must be read to its end without an error, not just give the expected text.
        EXPECT_EQ(texteRtf(QByteArray(c.rtf), &complet), c.attendu) << c.rtf;
        EXPECT_TRUE(complet) << c.rtf;
    }
}

TEST(LectureRtf, WordPadFileKeepsTextAndFormats)
{
    QTextDocument document;
    QString erreur;
    // Old content must be replaced by the file, not kept before or after it.
    QTextCursor(&document).insertText("ancien texte");
    ASSERT_TRUE(lireRtf(fixture("wordpad.rtf"), document, &erreur)) << erreur.toStdString();
    // An editor opened on the text starts with nothing to undo.
    EXPECT_FALSE(document.isUndoAvailable());
    // Undo stays enabled after loading, yet the load itself is not an undo step.
    EXPECT_TRUE(document.isUndoRedoEnabled());
    EXPECT_EQ(texte(document),
        u"Conditions générales\n"
        "Le séjour est réservé après versement d'un acompte de 30\u00A0% ; le solde est dû à l'arrivée.\n"
        "Annulation : l'acompte reste acquis («\u00A0cœur de métier\u00A0»).\tFin\u2028suite\n"
        "€ 120, soit € 120 – Ω"_qs);
    const QStringList attendu{
        "¶ centré g0 d0 p0",
        "[gras Calibri 14] Conditions générales",
        "¶ gauche g0 d0 p0",
        "[Calibri 11] Le séjour est réservé après versement d'un ",
        "[italique Calibri 11] acompte",
        "[Calibri 11]  de 30\u00A0% ; le solde est dû ",
        "[souligné Calibri 11] à l'arrivée",
        "[Calibri 11] .",
        "¶ gauche g0 d0 p0",
        "[#ff0000 Calibri 11] Annulation :",
        "[Calibri 11]  l'acompte reste acquis («\u00A0cœur de métier\u00A0»).\tFin\u2028suite",
        "¶ gauche g48 d24 p-24",
        "[#004dbb Arial 10] € 120, soit € 120 – Ω",
    };
    // In the last paragraph, g48 d24 p-24 are pixels at 96 dpi: 720 twips is half an inch, which
    // is 48 px.
    EXPECT_EQ(signature(document), attendu);
}

TEST(EcritureRtf, WindowsCodePageAndRoundTrip)
{
    QTextDocument document;
    remplirExemple(document);
    const QByteArray rtf = ecrireRtf(document);
    for (const char* attendu : {"{\\rtf1\\ansi\\ansicpg1252", "S\\'e9jour", "120 \\'80", "c\\'9cur", "\\u937?",
             "\\u-10179?\\u-8704?", "\\{accolades\\} \\\\barre\\\\.", "\\tab ", "\\line ", "\\qc", "\\qr",
             "\\li720\\ri360\\fi-360", "Liberation Serif;"})
        EXPECT_TRUE(rtf.contains(attendu)) << attendu << "\n" << rtf.constData();
    // Every byte must be at least 0x0A and below 0x7F, which excludes 8-bit bytes, NUL and raw
    // tabs.
    for (const char c : rtf) EXPECT_TRUE(c >= 0x0A && c < 0x7F) << rtf.constData(); // 7 bits only

    QTextDocument relu;
    QString erreur;
    ASSERT_TRUE(lireRtf(rtf, relu, &erreur)) << erreur.toStdString();
    EXPECT_EQ(texte(relu), texte(document));
    EXPECT_EQ(signature(relu), signature(document));
    // A second round gives the same bytes.
    relu.setDefaultFont(document.defaultFont());
    EXPECT_EQ(ecrireRtf(relu), rtf) << ecrireRtf(relu).constData() << "\n-----\n" << rtf.constData();

    // Empty paragraphs at the end are kept; a font name cannot end its table entry early.
    for (const QString& lignes : {u"a\n\n"_qs, u"\n"_qs, u""_qs}) {
        QTextDocument vide;
        vide.setPlainText(lignes);
        vide.setDefaultFont(QFont("Liberation Sans;\tb", 11));
        QTextDocument relu2;
        ASSERT_TRUE(lireRtf(ecrireRtf(vide), relu2));
        EXPECT_EQ(relu2.blockCount(), vide.blockCount()) << lignes.toStdString();
        EXPECT_EQ(texte(relu2), texte(vide));
    }

    QBuffer tampon;
    tampon.open(QIODevice::WriteOnly);
    // The overload that writes to a device must produce exactly the bytes the returning overload
    // gives.
    ecrireRtf(document, tampon);
    EXPECT_EQ(tampon.data(), rtf);
}

TEST(LectureRtf, DamagedInputEndsAndKeepsWhatItRead)
{
    QByteArray aleatoire = "{\\rtf1\\ansi debut ";
    QRandomGenerator hasard(15);
    // Fixed seed 15, so the same 1 MiB of random bytes follows the valid start on every run.
    for (int i = 0; i < 1 << 20; ++i) aleatoire += char(hasard.bounded(256));
    QByteArray profond = "{\\rtf1 a";
    // 100000 balanced nested groups must be read completely, so nesting depth must not break the
    // reader.
    profond += QByteArray(100000, '{') + "b" + QByteArray(100000, '}') + "c}";
    QByteArray accolades = "{\\rtf1 a}";
    // The document closes after "a", and then 100000 surplus closing braces come before " b".
    accolades += QByteArray(100000, '}') + " b";

    struct Cas {
        QByteArray rtf;
        QString debut; // the text read begins so
        bool complet;
    };
    // Trailing whitespace and NUL bytes after the final brace still count as complete, while
    // surplus braces do not. \bin counts that run past the end, or overflow, stop the reading,
    // whereas \bin-5 reads on. The overflowing parameters and the 100000-letter control word are
    // absorbed without losing the text around them.
    const Cas cas[] = {
        {"{\\rtf1 texte {\\b gras", u"texte gras"_qs, false},
        {"{\\rtf1 a}}} b}", u"a b"_qs, false},
        {"{\\rtf1 a} \r\n\0\0"_ba, u"a"_qs, true},
        {accolades, u"a b"_qs, false},
        {profond, u"abc"_qs, true},
        {"{\\rtf1 a\\bin2147483647 abc}", u"a"_qs, false},
        {"{\\rtf1 a\\bin99999999999999999999999 abc}", u"a"_qs, false},
        {"{\\rtf1 a\\bin-5 b}", u"ab"_qs, true},
        {"{\\rtf1 \\u-99999999999?\\fs99999999999 a\\li-99999999999\\uc999999999\\u66 bc d}", u"aB"_qs, true},
        {"{\\rtf1 a\\'", u"a"_qs, false},
        {"{\\rtf1 a\\'4", u"a"_qs, false},
        {"{\\rtf1 a\\", u"a"_qs, false},
        {"{\\rtf1 a{\\*", u"a"_qs, false},
        {"{\\rtf1{\\fonttbl{\\f0 Ari", u""_qs, false},
        {"{\\rtf1{\\colortbl;\\red300\\green-4;\\red", u""_qs, false},
        {"{\\rtf1 a\\" + QByteArray(100000, 'x') + " b}", u"ab"_qs, true},
        {aleatoire, u"debut"_qs, false},
        {"{\\rtf", u""_qs, false},
    };
    for (const Cas& c : cas) {
        bool complet = true;
        QString erreur;
        const QString lu = texteRtf(c.rtf, &complet, &erreur);
        // Only the start of the text is compared, because what follows a fault depends on how the
        // rest of the input is handled.
        EXPECT_EQ(lu.left(c.debut.size()), c.debut)
            << c.rtf.left(60).toStdString() << " -> " << lu.left(60).toStdString();
        EXPECT_EQ(complet, c.complet) << c.rtf.left(60).toStdString();
        // An error message is given exactly when the reading is incomplete.
        EXPECT_EQ(erreur.isEmpty(), c.complet) << erreur.toStdString();
    }

    // The inputs are empty bytes, plain text, braces before "{\rtf", and 1000 NUL bytes. Each must
    // be refused with the French message and must leave the document empty, with "ancien" gone.
    for (const QByteArray& pasRtf : {QByteArray(), "texte"_ba, "}}{\\rtf1 x}"_ba, QByteArray(1000, '\0')}) {
        QTextDocument document;
        document.setPlainText("ancien");
        QString erreur;
        EXPECT_FALSE(lireRtf(pasRtf, document, &erreur));
        EXPECT_EQ(erreur, u"Ce texte n'est pas au format RTF."_qs);
        EXPECT_TRUE(document.isEmpty());
        EXPECT_FALSE(estRtf(pasRtf));
    }
    // Leading spaces and line ends before "{\rtf" are still accepted.
    EXPECT_TRUE(estRtf(" \r\n{\\rtf1}"));
}

// LibreOffice --------------------------------------------------------------------------------

namespace {

// One LibreOffice start per output format for every file of the suite: it is slow to start.
class LibreOffice : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The folder is created even when soffice is missing, so TearDownTestSuite always has
        // something to delete.
        dossier_ = new QTemporaryDir;
        const QString soffice = QStandardPaths::findExecutable("soffice");
        // present_ stays false, so each test stops in SetUp with the install hint.
        if (soffice.isEmpty()) return;
        const QDir d(dossier_->path());

        QTextDocument exemple;
        remplirExemple(exemple);
        ecrireFichier(d.filePath("nous.rtf"), ecrireRtf(exemple));
        ecrireFichier(d.filePath("wordpad.rtf"), fixture("wordpad.rtf"));
        ecrireFichier(d.filePath("source.html"), exemple.toHtml().toUtf8());

        // The profile lives in the temporary folder, as a file URL, so conversions do not use or
        // lock the user's own LibreOffice profile. Merged output goes to journal_, which is shown
        // when an expected file is missing.
        const auto convertir = [&](const QStringList& arguments) {
            QProcess processus;
            processus.setWorkingDirectory(d.path());
            processus.setProcessChannelMode(QProcess::MergedChannels);
            processus.start(soffice,
                QStringList{"-env:UserInstallation=" + QUrl::fromLocalFile(d.filePath("profil")).toString(),
                    "--headless", "--norestore"}
                    + arguments);
            // Exit codes are not checked, and a hung run is killed after two minutes. A failed
            // conversion shows up later as a missing file in lire.
            if (!processus.waitForFinished(120000)) processus.kill();
            journal_ += processus.readAll();
        };
        convertir({"--convert-to", "txt:Text (encoded):UTF8", "--outdir", "txt", "nous.rtf", "wordpad.rtf"});
        convertir({"--convert-to", "html", "--outdir", "html", "nous.rtf"});
        // The example goes in as Qt's HTML and comes back as LibreOffice's RTF, for
        // ItsRtfReadsBackAlike.
        convertir({"--infilter=HTML (StarWriter)", "--convert-to", "rtf", "--outdir", "rtf", "source.html"});
        // Set once the three conversions have run, whatever their outcome.
        present_ = true;
    }
    static void TearDownTestSuite()
    {
        delete dossier_;
        dossier_ = nullptr;
    }

    void SetUp() override
    {
        // An ASSERT in SetUp ends the test before its body runs.
        ASSERT_TRUE(present_) << "LibreOffice (soffice) est introuvable : scripts/installer-dependances";
    }

    static QByteArray lire(const QString& relatif)
    {
        QFile fichier(QDir(dossier_->path()).filePath(relatif));
        // On failure the LibreOffice log is printed and empty bytes are returned.
        EXPECT_TRUE(fichier.open(QIODevice::ReadOnly)) << relatif.toStdString() << "\n" << journal_.constData();
        return fichier.readAll();
    }
    // LibreOffice's text: UTF-8 with a byte-order mark, CR LF or LF, a final line end.
    static QString texteLibreOffice(const QString& relatif)
    {
        QString t = QString::fromUtf8(lire(relatif));
        if (t.startsWith(QChar(0xFEFF))) t.remove(0, 1);
        t.replace("\r\n", "\n");
        while (t.endsWith('\n')) t.chop(1);
        // All trailing line ends are removed, not just one.
        return t;
    }
    static void ecrireFichier(const QString& chemin, const QByteArray& octets)
    {
        QFile fichier(chemin);
        // The ASSERT leaves only this helper, so the suite setup goes on with the next file.
        ASSERT_TRUE(fichier.open(QIODevice::WriteOnly));
        fichier.write(octets);
    }

    // Shared by all tests of the suite, from SetUpTestSuite to TearDownTestSuite.
    static inline QTemporaryDir* dossier_ = nullptr;
    static inline bool present_ = false;
    static inline QByteArray journal_;
};

// Text as LibreOffice's text export gives it: line breaks as line ends, no-break spaces kept.
QString commeTexteLibreOffice(const QTextDocument& document)
{
    // U+2028 line breaks become '\n'. Tabs and no-break spaces are left as they are.
    return texte(document).replace(QChar::LineSeparator, '\n');
}

} // namespace

TEST_F(LibreOffice, ReadsOurTextAndFormats)
{
    QTextDocument exemple;
    remplirExemple(exemple);
    EXPECT_EQ(texteLibreOffice("txt/nous.txt"), commeTexteLibreOffice(exemple));

    // LibreOffice's web page, read back by Qt: same text, same bold, italic, underline, colour
    // and alignment.
    QTextDocument page;
    page.setHtml(QString::fromUtf8(lire("html/nous.html")));
    // The page is compared without fonts and indents, which LibreOffice's HTML does not carry over
    // one to one.
    EXPECT_EQ(signature(page, false), signature(exemple, false));
}

TEST_F(LibreOffice, AgreesOnWordPadText)
{
    QTextDocument document;
    ASSERT_TRUE(lireRtf(fixture("wordpad.rtf"), document));
    EXPECT_EQ(texteLibreOffice("txt/wordpad.txt"), commeTexteLibreOffice(document));
}

TEST_F(LibreOffice, ItsRtfReadsBackAlike)
{
    QTextDocument exemple;
    remplirExemple(exemple);
    QTextDocument relu;
    QString erreur;
    ASSERT_TRUE(lireRtf(lire("rtf/source.rtf"), relu, &erreur)) << erreur.toStdString();
    // LibreOffice received the example as HTML, where the tab folds to a space, so the expected
    // text has a space there too.
    EXPECT_EQ(texte(relu), texte(exemple).replace('\t', ' '));
    EXPECT_EQ(signature(relu, false), signature(exemple, false));
}
