// The document texts of a language: files found whatever their letter case, plain texts in
// UTF-8 or Windows-1252, rich texts, languages created and removed, labels of templates.

#include "editions/EtatFichier.h"
#include "settings/TextesDocuments.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextDocument>

#include <gtest/gtest.h>

using namespace velorin;

namespace {

// Reads a whole file's bytes. A file that cannot be opened gives an empty array, so a later
// comparison fails instead of the test stopping.
QByteArray lire(const QString& chemin)
{
    QFile f(chemin);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Creates any missing parent folders before writing. ASSERT_TRUE in a void helper returns only
// from this helper, so a failed open does not end the calling test.
void ecrire(const QString& chemin, const QByteArray& octets)
{
    QDir().mkpath(QFileInfo(chemin).absolutePath());
    QFile f(chemin);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(octets);
}

// Sets only the name, the text and a 120 by 6 frame whose top sits at y; every other member keeps
// the default Place gives it.
Place libelle(const QString& nom, const QString& texte, double y = 0)
{
    Place p;
    p.nom = nom;
    p.texte = texte;
    p.cadre = QRectF(0, y, 120, 6);
    return p;
}

// A contract-like layout with fixed words in a band, in a region and in the conditions page.
Etat modeleAvecLibelles()
{
    // The title band "Entete" holds one label, a region with two children and a data field. A
    // sub-report band adds a conditions page. The label test expects exactly LabelTitre,
    // LabelNbPers and LabelConserver, in that order, from this layout.
    Etat etat;
    Bande& titre = etat.ajouter(TypeBande::Titre, 30, QStringLiteral("Entete"));
    titre.ajouter(libelle(QStringLiteral("LabelTitre"), QStringLiteral("Confirmation de réservation")));
    Place region;
    region.type = TypePlace::Region;
    region.nom = QStringLiteral("RegEntete");
    region.cadre = QRectF(0, 8, 190, 20);
    region.enfants.push_back(libelle(QStringLiteral("LabelNbPers"), QStringLiteral("Nombre de personnes :")));
    // Not named with the Label prefix, so it is left out of the labels read and keeps its French
    // text after a translation.
    region.enfants.push_back(libelle(QStringLiteral("TexteFixe"), QStringLiteral("pas un libellé"), 8));
    titre.ajouter(region);
    Place champ = libelle(QStringLiteral("LabelChamp"), QString(), 20);
    champ.type = TypePlace::Champ; // a data field named like a label is no fixed word
    champ.champ = QStringLiteral("Nom");
    titre.ajouter(champ);
    // The conditions page is a separate Etat held through the sub-report band. Its label is
    // reached only by going down into sousEtat, and it comes last among the labels read.
    auto conditions = std::make_shared<Etat>();
    conditions->ajouter(TypeBande::Detail, 10)
        .ajouter(libelle(QStringLiteral("LabelConserver"), QStringLiteral("Cette page est à conserver.")));
    etat.ajouter(TypeBande::SousEtat, 0, QStringLiteral("ConditionsGen")).sousEtat = conditions;
    return etat;
}

} // namespace

TEST(TextesDocuments, OnzeTextesDansLOrdreDeLEcran)
{
    // The table is fixed: eleven entries in screen order, six of them rich texts.
    // texteMailBonCadeau is an index into it.
    const auto& textes = textesDocuments();
    ASSERT_EQ(textes.size(), 11u);
    EXPECT_EQ(textes[0].fichier, "EnteteContrat.RTF");
    EXPECT_EQ(textes[3].titre, "Conditions générales à joindre aux contrats");
    EXPECT_EQ(textes[texteMailBonCadeau].fichier, "TexteMailBonC.TXT");
    EXPECT_EQ(textes[10].fichier, "BasFacture.RTF");
    int riches = 0;
    for (const auto& t : textes) riches += t.riche() ? 1 : 0;
    EXPECT_EQ(riches, 6);
}

TEST(TextesDocuments, TextesPlatsUtf8SinonWindows1252)
{
    struct Cas {
        QByteArray octets;
        QString attendu;
    };
    // Valid UTF-8 is read as UTF-8, with or without its byte-order mark. One invalid sequence
    // makes the whole text Windows-1252, so in the last case even the valid é pair turns into two
    // characters.
    const Cas cas[] = {
        {QByteArray(), QString()}, {QByteArray("Bonjour <#PRENOM#> "), u"Bonjour <#PRENOM#> "_qs},
        {QByteArray("\xc3\xa9t\xc3\xa9 \xe2\x82\xac \xc5\x93"), u"été € œ"_qs}, // UTF-8
        {QByteArray("\xef\xbb\xbf\xc3\xa0 bient\xc3\xb4t"), u"à bientôt"_qs}, // with its byte-order mark
        {QByteArray("\xe9t\xe9 \x80 \x9c\r\nC:\\chemin"), u"été € œ\r\nC:\\chemin"_qs}, // Windows-1252
        {QByteArray("caf\xe9 \xc3\xa9"), u"café Ã©"_qs}, // one invalid UTF-8 sequence makes it all 1252
    };
    // Prints the bytes in hex to name the failing case, since the raw bytes may not print.
    for (const Cas& c : cas) EXPECT_EQ(decoderTextePlat(c.octets), c.attendu) << c.octets.toHex().toStdString();

    QTemporaryDir dossier;
    const QString chemin = dossier.filePath(QStringLiteral("TexteMailAR.TXT"));
    QString texte = u"reste"_qs;
    // Reading a missing file succeeds and replaces the previous content ("reste") with an empty
    // string.
    EXPECT_TRUE(lireTextePlat(chemin, texte)); // a missing file reads as empty
    EXPECT_TRUE(texte.isEmpty());
    // Stored as Windows-1252 (é is the single byte e9). After reading and rewriting, the file
    // holds UTF-8 with no byte-order mark: é becomes c3 a9 and € becomes e2 82 ac.
    ecrire(chemin, "Merci de votre s\xe9jour");
    ASSERT_TRUE(lireTextePlat(chemin, texte));
    ASSERT_TRUE(ecrireTextePlat(chemin, texte + u" €"_qs));
    EXPECT_EQ(lire(chemin), QByteArray("Merci de votre s\xc3\xa9jour \xe2\x82\xac"));
}

TEST(TextesDocuments, EcritureImpossibleDitPourquoiEtGardeLAncienFichier)
{
    QTemporaryDir dossier;
    // The parent of the file is a plain file: nothing can be written under it, even as root.
    ecrire(dossier.filePath(QStringLiteral("FR")), "un fichier");
    QString erreur;
    // The reason is returned through the optional error pointer and begins with a fixed phrase.
    EXPECT_FALSE(ecrireTextePlat(dossier.filePath(QStringLiteral("FR/TexteMailAR.TXT")), u"x"_qs, &erreur));
    EXPECT_TRUE(erreur.startsWith(u"Impossible d'enregistrer le fichier"_qs)) << erreur.toStdString();

    // A file replaced through a temporary name: the old one stays whole until the new one is.
    const QString chemin = dossier.filePath(QStringLiteral("CondGen.RTF"));
    QTextDocument document;
    document.setHtml(u"<p><b>Conditions</b> générales</p>"_qs);
    // Rich texts are stored as RTF, so the file starts with {\rtf.
    ASSERT_TRUE(ecrireTexteRiche(chemin, document));
    EXPECT_TRUE(lire(chemin).startsWith("{\\rtf"));
    EXPECT_EQ(QDir(dossier.path()).entryList(QDir::Files).size(), 2); // FR and CondGen.RTF, no leftover
    QTextDocument relu;
    // Reading back drops the bold. Both toPlainText and apercuTexte give only the words.
    ASSERT_TRUE(lireTexteRiche(chemin, relu));
    EXPECT_EQ(relu.toPlainText(), u"Conditions générales"_qs);
    EXPECT_EQ(apercuTexte(chemin), u"Conditions générales"_qs);
}

TEST(TextesDocuments, FichiersTrouvesSansEgardALaCasse)
{
    QTemporaryDir dossier;
    ecrire(dossier.filePath(QStringLiteral("langues/fr/entetecontrat.rtf")), "{\\rtf1 Bonjour}");
    // Asking for FR finds the existing lower-case langues/fr. Both the Langues level and the
    // language level are matched whatever their case.
    const QString langue = dossierLangue(dossier.path(), QStringLiteral("FR"));
    EXPECT_EQ(langue, dossier.filePath(QStringLiteral("langues/fr")));
    // The file name is matched the same way: EnteteContrat.RTF finds entetecontrat.rtf, and the
    // preview gives the RTF's text.
    EXPECT_EQ(apercuTexte(fichierDansDossier(langue, QStringLiteral("EnteteContrat.RTF"))), u"Bonjour"_qs);
    // A file missing is created as spelt.
    EXPECT_EQ(fichierDansDossier(langue, QStringLiteral("CondGen.RTF")), langue + QStringLiteral("/CondGen.RTF"));
}

TEST(TextesDocuments, NouvelleLangueCopieLesModelesSeulement)
{
    QTemporaryDir dossier;
    const QString donnees = dossier.path();
    // The source language holds two templates, with extensions in either case, and one rich text.
    // Only the templates are expected in the copy.
    ecrire(donnees + QStringLiteral("/Langues/FR/contrat.rtm"), versJson(modeleAvecLibelles()));
    ecrire(donnees + QStringLiteral("/Langues/FR/FACTURETVA.RTM"), versJson(Etat{}));
    ecrire(donnees + QStringLiteral("/Langues/FR/CondGen.RTF"), "{\\rtf1 Conditions}");

    struct Cas {
        QString nom;
        bool accepte;
    };
    // Refused: an empty name, one with ñ, one that climbs out with .., one with a blank. Accepted:
    // EN and de2. For each call, the error text is empty exactly when the call succeeds.
    for (const Cas& c : {Cas{u""_qs, false}, Cas{u"Español"_qs, false}, Cas{u"../EN"_qs, false},
             Cas{u"EN us"_qs, false}, Cas{u"EN"_qs, true}, Cas{u"de2"_qs, true}}) {
        QString erreur;
        EXPECT_EQ(creerLangue(donnees, c.nom, QStringLiteral("fr"), &erreur), c.accepte) << c.nom.toStdString();
        EXPECT_EQ(erreur.isEmpty(), c.accepte) << c.nom.toStdString();
    }
    // The refused ../EN left nothing beside Langues.
    EXPECT_FALSE(QFileInfo::exists(donnees + QStringLiteral("/EN")));
    QStringList copies = QDir(donnees + QStringLiteral("/Langues/EN")).entryList(QDir::Files);
    copies.sort();
    // The copies keep the source names' case, leave the RTF out, and are byte for byte the same as
    // the source.
    EXPECT_EQ(copies, QStringList({u"FACTURETVA.RTM"_qs, u"contrat.rtm"_qs}));
    EXPECT_EQ(lire(donnees + QStringLiteral("/Langues/EN/contrat.rtm")),
        lire(donnees + QStringLiteral("/Langues/FR/contrat.rtm")));

    // Asked as "en", the EN folder is still found and removed.
    EXPECT_TRUE(supprimerLangue(donnees, QStringLiteral("en")));
    EXPECT_FALSE(QFileInfo::exists(donnees + QStringLiteral("/Langues/EN")));
    QString erreur;
    // Both ".." and a language that does not exist fail, and FR's files are untouched.
    EXPECT_FALSE(supprimerLangue(donnees, QStringLiteral(".."), &erreur)); // never outside Langues
    EXPECT_FALSE(supprimerLangue(donnees, QStringLiteral("IT"), &erreur));
    EXPECT_TRUE(QFileInfo::exists(donnees + QStringLiteral("/Langues/FR/CondGen.RTF")));
}

TEST(TextesDocuments, LibellesDuModeleLusEtTraduits)
{
    QTemporaryDir dossier;
    const QString donnees = dossier.path();
    const QString chemin = donnees + QStringLiteral("/Langues/EN/contrat.rtm");
    ecrire(chemin, versJson(modeleAvecLibelles()));

    // Only the fixed labels come back, in layout order: the field LabelChamp and TexteFixe are not
    // among them.
    QList<LibelleModele> libelles = libellesLangue(donnees, QStringLiteral("EN"), QStringLiteral("contrat.rtm"));
    QStringList noms;
    for (const auto& l : libelles) noms << l.nom;
    EXPECT_EQ(noms, QStringList({u"LabelTitre"_qs, u"LabelNbPers"_qs, u"LabelConserver"_qs}));

    // Only two texts change. LabelNbPers keeps its text, and TexteFixe is checked below to be
    // untouched by the rewrite.
    libelles[0].texte = u"Booking confirmation"_qs;
    libelles[2].texte = u"Please keep this page."_qs;
    ASSERT_TRUE(traduireModele(donnees, QStringLiteral("EN"), QStringLiteral("contrat.rtm"), libelles));
    const Etat relu = *lireEtat(chemin);
    EXPECT_EQ(relu.trouver(QStringLiteral("LabelTitre"))->texte, u"Booking confirmation"_qs);
    EXPECT_EQ(relu.trouver(QStringLiteral("LabelConserver"))->texte, u"Please keep this page."_qs);
    EXPECT_EQ(relu.trouver(QStringLiteral("TexteFixe"))->texte, u"pas un libellé"_qs);

    // A template that cannot be read is never overwritten by the built-in layout.
    ecrire(chemin, "{ illisible");
    QString erreur;
    // The call fails with a reason, and the unreadable file keeps its exact bytes.
    EXPECT_FALSE(traduireModele(donnees, QStringLiteral("EN"), QStringLiteral("contrat.rtm"), libelles, &erreur));
    EXPECT_FALSE(erreur.isEmpty());
    EXPECT_EQ(lire(chemin), QByteArray("{ illisible"));
}

TEST(TextesDocuments, LangueSansModeleTraduitLaMiseEnPageIntegree)
{
    QTemporaryDir dossier;
    const QString donnees = dossier.path();
    // The DE folder exists but holds no essai.rtm, and no built-in layout is registered under that
    // name.
    QDir().mkpath(donnees + QStringLiteral("/Langues/DE"));
    // Nothing registered for this template: nothing to translate, and said so.
    QString erreur;
    EXPECT_TRUE(libellesLangue(donnees, QStringLiteral("DE"), QStringLiteral("essai.rtm")).isEmpty());
    EXPECT_FALSE(traduireModele(donnees, QStringLiteral("DE"), QStringLiteral("essai.rtm"), {}, &erreur));

    // Registers modeleAvecLibelles as the built-in layout for essai.rtm, so a language without
    // that file reads its labels from it.
    enregistrerEtatIntegre(QStringLiteral("essai.rtm"), modeleAvecLibelles);
    QList<LibelleModele> libelles = libellesLangue(donnees, QStringLiteral("DE"), QStringLiteral("essai.rtm"));
    ASSERT_EQ(libelles.size(), 3);
    EXPECT_EQ(libelles[1].texte, u"Nombre de personnes :"_qs);
    libelles[1].texte = u"Anzahl der Personen:"_qs;
    // The translation writes a new essai.rtm into DE from the built-in layout. Labels left
    // unchanged keep their French text.
    ASSERT_TRUE(traduireModele(donnees, QStringLiteral("DE"), QStringLiteral("essai.rtm"), libelles));
    const auto ecrit = lireEtat(donnees + QStringLiteral("/Langues/DE/essai.rtm"));
    ASSERT_TRUE(ecrit.has_value());
    EXPECT_EQ(ecrit->trouver(QStringLiteral("LabelNbPers"))->texte, u"Anzahl der Personen:"_qs);
    EXPECT_EQ(ecrit->trouver(QStringLiteral("LabelTitre"))->texte, u"Confirmation de réservation"_qs);
    // Registers no layout under the name again, so the registration made above does not outlast
    // this test.
    enregistrerEtatIntegre(QStringLiteral("essai.rtm"), nullptr);
}
