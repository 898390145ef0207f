/*
 * Tests the spreadsheet export. ecrireTableur writes a title row plus rows supplied by a callback
 * into a QIODevice, and the result is compared byte for byte with feuilleAttendue. versWindows1252
 * converts text, writing '?' for each character outside that code page. TFrmVillesEssai, a search
 * list over a Villes table filled from lignes, drives Exporter through the file-choice,
 * overwrite-question and message dialogs queued in env.dialogues. The tests check that ".xls" is
 * appended to a chosen name and that a refused overwrite keeps the old file. They also check that
 * a missing column leaves no file and that abandoning the file choice shows nothing.
 */
#include "ui/FixtureEcrans.h"

#include "support/CellulesTableur.h"

#include "base/Windows1252.h"
#include "ui/ExportListe.h"
#include "ui/ExportTableur.h"
#include "ui/T_FrmRecherchePI.h"

#include <QBuffer>
#include <QFile>
#include <QProgressBar>
#include <QPushButton>

using namespace velorin;
using namespace velorin::test;

namespace {

// Titles Nom and Ville, then three records: ("", "€"), ("DUP", "PARIS"), ("Zoé", "Nîmes").
QByteArray feuilleAttendue()
{
    // QByteArray::fromHex skips characters that are not hex digits, so the spaces inside two of
    // the pieces do not change the bytes.
    return QByteArray::fromHex("090808000000100000000000" // beginning of file
                               "04020B0000000000000003004E6F6D" // (0,0) Nom
                               "04020D00000001000000050056696C6C65" // (0,1) Ville
                               "0402080001000000000000 00" // (1,0) empty
                               "04020900010001000000010080" // (1,1) € in Windows-1252
                               "04020B000200000000000300445550" // (2,0) DUP
                               "04020D0002000100000005005041524953" // (2,1) PARIS
                               "04020B0003000000000003005A6FE9" // (3,0) Zoé
                               "04020D000300010000000500 4EEE6D6573" // (3,1) Nîmes
                               "0A000000"); // end of file
}

// Shared by the fixture, which inserts these rows into Villes, and by the direct writer test, so
// both compare against the same expected sheet. The first record's empty Nom becomes an empty
// cell.
const QList<QStringList> lignes{{"", u"€"_qs}, {"DUP", "PARIS"}, {u"Zoé"_qs, u"Nîmes"_qs}};

class TFrmVillesEssai : public T_FrmRecherchePI {
    Q_OBJECT
public:
    // The list shows Nom and Ville and sorts on Nom, which gives the column and row order that the
    // expected sheet holds.
    explicit TFrmVillesEssai(ContexteEcrans& contexte)
        : T_FrmRecherchePI(contexte)
    {
        setTable("Villes");
        AjouterColonne("Nom", "Nom");
        AjouterColonne("Ville", "Ville");
        AjouterTri("Nom", "Nom");
    }
};

class Export : public FixtureEcrans {
protected:
    Export()
    {
        base().executer("CREATE TABLE Villes (Nom Char(30), Ville Char(30))");
        for (const QStringList& l : lignes) base().executer("INSERT INTO Villes VALUES (?, ?)", {l.at(0), l.at(1)});
    }
    // Builds a path inside the test data folder, env.donnees().
    QString fichier(const QString& nom) const { return env.donnees() + "/" + nom; }
};

} // namespace

TEST(Tableur, TroisEnregistrementsDeuxColonnesOctetPourOctet)
{
    QBuffer tampon;
    tampon.open(QIODevice::WriteOnly);
    QList<int> apres;
    ecrireTableur(
        tampon, {"Nom", "Ville"}, 3, [](int i) { return lignes.at(i); }, [&apres](int i) { apres.append(i); });
    // Comparing spaced hex strings gives a readable difference when the bytes disagree.
    EXPECT_EQ(tampon.data().toHex(' '), feuilleAttendue().toHex(' '));
    EXPECT_EQ(apres, (QList<int>{0, 1, 2}));
}

// Texts Windows-1252 lacks: the sheet is written in BIFF8 with UTF-16 texts, every character
// kept (LibreOffice reads it so); a sheet without them keeps the Windows-1252 form above.
TEST(Tableur, TousLesCaracteresGardes)
{
    const QList<QStringList> textes{{u"Nom"_qs, u"Ville"_qs}, {u"שלום כהן"_qs, u"تل أبيب"_qs},
        {u"Zoé 😀"_qs, u"€ Ωμέγα 日本"_qs}, {QString(), u"x"_qs}};
    QBuffer tampon;
    tampon.open(QIODevice::WriteOnly);
    // No per-record callback is passed. Records are offset by one because textes.first() is the
    // title row.
    ecrireTableur(tampon, textes.first(), 3, [&](int i) { return textes.at(i + 1); });
    const QByteArray octets = tampon.data();
    EXPECT_EQ(octets.left(12).toHex(), "090808000006100000000000");
    EXPECT_EQ(octets.right(4).toHex(), "0a000000");
    // The cells are decoded back rather than matched by bytes: 4 rows × 2 columns gives 8. The
    // null QString in the last row compares equal to the empty text read back.
    const auto lues = test::cellules(octets);
    ASSERT_EQ(lues.size(), 8);
    for (int l = 0; l < textes.size(); ++l)
        for (int c = 0; c < 2; ++c) EXPECT_EQ(lues.value({l, c}), textes.at(l).at(c)) << l << "," << c;
    // The record of "Zoé 😀": 6 bytes of place, the length in UTF-16 units, the flag, the units.
    const QByteArray zoe = QByteArray::fromHex("0402") + QByteArray::fromHex("1500")
        + QByteArray::fromHex("020000000000") + QByteArray::fromHex("0600") + QByteArray::fromHex("01")
        + QByteArray::fromHex("5A006F00E90020003DD800DE");
    EXPECT_TRUE(octets.contains(zoe)) << octets.toHex(' ').toStdString();
}

TEST(Tableur, PageDeCodeWindows1252)
{
    EXPECT_EQ(versWindows1252(u"aé€œ’…Ÿ"_qs).toHex(), "61e9809c92859f");
    EXPECT_EQ(versWindows1252(u"ĀΩ"_qs), "??");
}

TEST_F(Export, ExportDeLaListeDansUnFichier)
{
    TFrmVillesEssai liste(contexte);
    liste.show();
    // The file choice returns "villes" without a suffix, and the export writes to villes.xls.
    env.dialogues.choix.enqueue(fichier("villes"));
    const int traitements = env.horloge.traitements;
    liste.Exporter();

    EXPECT_EQ(env.dialogues.textes(), QStringList{"Le fichier est disponible dans " + fichier("villes.xls")});
    EXPECT_TRUE(env.dialogues.questions().isEmpty());
    EXPECT_EQ(test::lireFichier(fichier("villes.xls")).toHex(' '), feuilleAttendue().toHex(' '));
    // The progress tick count rises by 3, as many as the records exported, and the progress bar is
    // hidden again afterwards.
    EXPECT_EQ(env.horloge.traitements - traitements, 3);
    EXPECT_FALSE(liste.findChild<QProgressBar*>("BarreProgression")->isVisible());
    liste.close();
}

TEST_F(Export, FichierExistantConserveSiLOnRefuse)
{
    ecrireFichier(fichier("villes.xls"), "ancien");
    TFrmVillesEssai liste(contexte);
    liste.show();
    env.dialogues.choix.enqueue(fichier("villes.xls"));
    // The dialog queues are consumed in order: the file choice first, then the answer false to the
    // overwrite question.
    env.dialogues.reponses.enqueue(false);
    liste.findChild<QPushButton*>("BtnExporter")->click();
    EXPECT_EQ(env.dialogues.questions(), QStringList{u"Le fichier existe déjà, voulez-vous l'écraser ?"_qs});
    EXPECT_TRUE(env.dialogues.textes().isEmpty());
    // Refusing keeps the old content and shows no message.
    EXPECT_EQ(test::lireFichier(fichier("villes.xls")), "ancien");

    env.dialogues.choix.enqueue(fichier("villes.xls"));
    env.dialogues.reponses.enqueue(true);
    liste.Exporter();
    EXPECT_EQ(test::lireFichier(fichier("villes.xls")), feuilleAttendue());
    liste.close();
}

TEST_F(Export, ColonneAbsenteArreteLExport)
{
    TFrmVillesEssai liste(contexte);
    liste.show();
    liste.construireListeColonnes();
    // Appends a column Pays that Villes does not have. The export then fails with a single error
    // message naming the file, and no file is left behind.
    liste.colonnes().append({5, "Pays", "Pays", true, 80});
    env.dialogues.choix.enqueue(fichier("villes.xls"));
    liste.Exporter();
    ASSERT_EQ(env.dialogues.textes().size(), 1);
    EXPECT_TRUE(env.dialogues.textes().first().startsWith(
        "Erreur lors de l'exportation vers le fichier " + fichier("villes.xls") + " : "));
    EXPECT_FALSE(QFile::exists(fichier("villes.xls")));
    liste.close();
}

TEST_F(Export, AbandonDuChoixDeFichier)
{
    TFrmVillesEssai liste(contexte);
    liste.show();
    // With no queued file choice the selection is abandoned, and Exporter shows nothing.
    liste.Exporter();
    EXPECT_TRUE(env.dialogues.textes().isEmpty());
    liste.close();
}

#include "test_export.moc"
