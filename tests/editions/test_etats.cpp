// The report layer: places by name, handlers, groups, sub-reports, templates.

#include "OutilsPdf.h"

#include "editions/EtatFichier.h"
#include "editions/Rendu.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace velorin::test {
namespace {

// Builds a plain text place from a name, a frame in millimetres and an optional fixed text; the
// type is left as Place defaults it, so callers wanting another kind overwrite `type` afterwards.
Place texte(const QString& nom, const QRectF& cadre, const QString& valeur = {})
{
    Place p;
    p.nom = nom;
    p.cadre = cadre;
    p.texte = valeur;
    return p;
}

// Starts from a text place with no fixed text, then binds it to the data column `colonne`; an
// empty `format` is passed through unchanged.
Place champ(const QString& nom, const QRectF& cadre, const QString& colonne, const QString& format = {})
{
    Place p = texte(nom, cadre);
    p.type = TypePlace::Champ;
    p.champ = colonne;
    p.format = format;
    return p;
}

// A small contract-like layout using every kind of place and band.
Etat etatComplet()
{
    Etat etat;
    etat.nom = QStringLiteral("Contrat");
    // The title band names a before-print handler; the first test maps that name in
    // `Gestionnaires::bandes` to a lambda that hides the Logo place.
    Bande& titre = etat.ajouter(TypeBande::Titre, 30, QStringLiteral("Entete"));
    titre.avantImpression = QStringLiteral("EnteteBeforePrint");
    // A region holding two children, so the lookup by name must search inside regions as well as
    // directly in bands.
    Place region = texte(QStringLiteral("RegEntete"), QRectF(0, 0, 120, 20));
    region.type = TypePlace::Region;
    region.bordure = true;
    region.enfants.push_back(
        texte(QStringLiteral("LabelTitre"), QRectF(2, 2, 100, 6), QStringLiteral("Confirmation de réservation")));
    region.enfants.push_back(champ(QStringLiteral("PrenomNom"), QRectF(2, 10, 100, 6), QStringLiteral("Nom")));
    // The text handler named here overrides the bound Nom column; the first test maps it to
    // "Prenom Nom", so the row prints "Anne Morel".
    region.enfants.back().gestionnaire = QStringLiteral("PrenomNomGetText");
    titre.ajouter(region);
    Place image;
    image.type = TypePlace::Image;
    image.nom = QStringLiteral("Logo");
    image.cadre = QRectF(150, 0, 30, 20);
    // An 8 by 4 pixel image filled in one colour; its content is never checked, only whether the
    // place is drawn.
    image.image = QImage(8, 4, QImage::Format_RGB32);
    image.image.fill(Qt::darkBlue);
    titre.ajouter(image);
    // A 5 mm high rich text that may stretch; the first test fills it with three paragraphs and
    // expects it to grow past 10 mm and push the group header down.
    Place riche = texte(QStringLiteral("TexteEntete"), QRectF(0, 22, 190, 5));
    riche.type = TypePlace::TexteRiche;
    riche.etirable = true;
    titre.ajouter(riche);

    // Group header keyed on IdReg; lignesContrat gives two IdReg values, so two groups.
    Bande& groupe = etat.ajouter(TypeBande::EnteteGroupe, 6, QStringLiteral("EnteteReserv"));
    groupe.champGroupe = QStringLiteral("IdReg");
    groupe.ajouter(champ(QStringLiteral("Groupe"), QRectF(0, 0, 100, 6), QStringLiteral("IdReg")));
    Bande& detail = etat.ajouter(TypeBande::Detail, 5);
    detail.ajouter(champ(QStringLiteral("NomChambre"), QRectF(0, 0, 100, 5), QStringLiteral("NomChambre")));
    detail.ajouter(champ(QStringLiteral("PrixTotP"), QRectF(150, 0, 40, 5), QStringLiteral("PrixTotP"),
        QStringLiteral("#,0.00;-#,0.00")));
    detail.places.back().alignement = Qt::AlignRight | Qt::AlignVCenter;
    // The group footer uses the same key, so its Calcul place sums PrixTotP over each group and
    // prints the total in French format, for example "304,50".
    Bande& pied = etat.ajouter(TypeBande::PiedGroupe, 8, QStringLiteral("BasGroupe"));
    pied.champGroupe = QStringLiteral("IdReg");
    Place somme = champ(QStringLiteral("TotalGroupe"), QRectF(150, 1, 40, 5), QStringLiteral("PrixTotP"),
        QStringLiteral("#,0.00;-#,0.00"));
    somme.type = TypePlace::Calcul;
    pied.ajouter(somme);
    Place trait;
    trait.type = TypePlace::Ligne;
    trait.nom = QStringLiteral("Trait");
    // A line of zero height, drawn half a millimetre below the footer's top.
    trait.cadre = QRectF(0, 0.5, 190, 0);
    pied.ajouter(trait);
    Bande& bas = etat.ajouter(TypeBande::PiedPage, 8);
    // A page-number place whose "%1 sur %2" becomes the page number and the page count, for
    // example "Page 1 sur 2".
    Place page = texte(QStringLiteral("Page"), QRectF(130, 2, 60, 5), QStringLiteral("Page %1 sur %2"));
    page.type = TypePlace::NumeroPage;
    bas.ajouter(page);

    // The sub-report is a separate Etat shared by pointer; the first test expects its stretching
    // text alone on the second page.
    auto conditions = std::make_shared<Etat>();
    Bande& cg = conditions->ajouter(TypeBande::Detail, 10, QStringLiteral("DetailCondGen"));
    Place texteCg
        = texte(QStringLiteral("TexteCondGen"), QRectF(0, 0, 190, 10), QStringLiteral("Cette page est à conserver."));
    texteCg.etirable = true;
    cg.ajouter(texteCg);
    // The sub-report band is declared with height 0.
    Bande& sous = etat.ajouter(TypeBande::SousEtat, 0, QStringLiteral("ConditionsGen"));
    sous.sousEtat = conditions;
    return etat;
}

// Columns are IdReg, NomChambre, PrixTotP, Nom, Prenom; the first lignes/2 rows get IdReg 1 and
// the rest 2, priced 100.5 + i. With 6 rows, rows 0 to 2 form group 1 and rows 3 to 5 group 2;
// with 5 rows, 5/2 = 2 rows go to group 1.
DonneesEtat lignesContrat(int lignes)
{
    DonneesEtat d{{QStringLiteral("IdReg"), QStringLiteral("NomChambre"), QStringLiteral("PrixTotP"),
                      QStringLiteral("Nom"), QStringLiteral("Prenom")},
        {}};
    for (int i = 0; i < lignes; ++i)
        d.lignes.push_back({i < lignes / 2 ? 1 : 2, QStringLiteral("Chambre %1").arg(i), 100.5 + i,
            QStringLiteral("Morel"), QStringLiteral("Anne")});
    return d;
}

TEST(Etats, PlacesParNomGestionnairesGroupesEtSousEtat)
{
    Etat etat = etatComplet();
    ASSERT_NE(etat.trouver(QStringLiteral("prenomnom")), nullptr); // inside a region, case ignored
    ASSERT_NE(etat.trouver(QStringLiteral("TexteCondGen")), nullptr); // inside the sub-report
    EXPECT_EQ(etat.trouver(QStringLiteral("Absente")), nullptr);
    QTextDocument riche;
    riche.setHtml(QStringLiteral("<p><b>Bienvenue</b> chez nous.</p><p>Deuxième paragraphe.</p><p>Troisième.</p>"));
    // Fills the stretching rich-text place from the document before any rendering, so its height
    // is measured on these three paragraphs.
    etat.trouver(QStringLiteral("TexteEntete"))->remplir(riche);

    Gestionnaires g;
    g.textes[QStringLiteral("PrenomNomGetText")] = [](const Place&, const LigneEtat& l) {
        return l.valeur(QStringLiteral("Prenom")).toString() + QLatin1Char(' ')
            + l.valeur(QStringLiteral("Nom")).toString();
    };
    int appels = 0;
    // Counts calls: the title band prints once, so exactly one call is expected. The handler
    // receives the Etat itself and hides Logo through it; the loop after the text checks confirms
    // that.
    g.bandes[QStringLiteral("EnteteBeforePrint")] = [&appels](Etat& e, const LigneEtat&) {
        ++appels;
        e.montrer(QStringLiteral("Logo"), false);
    };
    // Built with the handler table, so both handlers take part; every check below reads this const
    // Rendu.
    const Rendu rendu(etat, lignesContrat(6), g);
    ASSERT_EQ(rendu.nombrePages(), 2); // the conditions on a page of their own
    EXPECT_EQ(appels, 1);
    const QStringList page1 = rendu.textes(0);
    EXPECT_TRUE(page1.contains(QStringLiteral("Anne Morel")));
    EXPECT_TRUE(page1.contains(QStringLiteral("Page 1 sur 2")));
    EXPECT_FALSE(page1.contains(QStringLiteral("Cette page est à conserver.")));
    // Exactly one text entry holds the first paragraph, with its bold markup absent from the
    // extracted text.
    EXPECT_TRUE(page1.filter(QStringLiteral("Bienvenue chez nous.")).size() == 1);
    // Sums per group: 100.5 + 101.5 + 102.5, then 103.5 + 104.5 + 105.5.
    EXPECT_TRUE(page1.contains(QStringLiteral("304,50")));
    EXPECT_TRUE(page1.contains(QStringLiteral("313,50")));
    EXPECT_EQ(rendu.textes(1), QStringList{QStringLiteral("Cette page est à conserver.")});
    for (const Rendu::Element& e : rendu.pages()[0]) EXPECT_NE(e.place.nom, QStringLiteral("Logo"));
    // The rich text grew to hold its three paragraphs, and what follows it moved down.
    const auto& elements = rendu.pages()[0];
    const auto it = std::find_if(elements.begin(), elements.end(),
        [](const Rendu::Element& e) { return e.place.nom == QStringLiteral("TexteEntete"); });
    ASSERT_NE(it, elements.end());
    // The frame was declared 5 mm high; more than 10 mm shows it stretched.
    EXPECT_GT(it->cadre.height(), 10);
    for (const Rendu::Element& e : elements)
        if (e.place.nom == QStringLiteral("Groupe")) {
            // The 0.01 mm tolerance absorbs floating-point rounding of the moved position.
            EXPECT_GE(e.cadre.top(), it->cadre.bottom() - 0.01);
        }

    // A hidden band or sub-report is left out; a group may start each page.
    etat.montrer(QStringLiteral("ConditionsGen"), false);
    // With the sub-report hidden, the page count still reaches 2 only because group 2 starts a new
    // page; its first row is "Chambre 3".
    etat.bande(QStringLiteral("EnteteReserv"))->nouvellePage = true;
    const Rendu groupes(etat, lignesContrat(6), g);
    ASSERT_EQ(groupes.nombrePages(), 2);
    EXPECT_TRUE(groupes.textes(1).contains(QStringLiteral("Page 2 sur 2")));
    EXPECT_TRUE(groupes.textes(1).contains(QStringLiteral("Chambre 3")));
}

TEST(Etats, ModeleEnregistreEtRelu)
{
    QTemporaryDir dossier;
    const Etat etat = etatComplet();
    const QString chemin = dossier.filePath(QStringLiteral("contrat.rtm"));
    QString erreur;
    ASSERT_TRUE(enregistrerEtat(etat, chemin, &erreur)) << erreur.toStdString();
    const std::optional<Etat> relu = lireEtat(chemin, &erreur);
    ASSERT_TRUE(relu.has_value()) << erreur.toStdString();
    // The re-read layout must match field for field, serialise to the same JSON and render the
    // same first page.
    EXPECT_TRUE(*relu == etat);
    EXPECT_EQ(versJson(*relu), versJson(etat));
    // Rendered with the two-argument constructor, without handlers, on both sides, so the
    // comparison does not depend on them.
    EXPECT_EQ(Rendu(*relu, lignesContrat(4)).textes(0), Rendu(etat, lignesContrat(4)).textes(0));
    // Readable: a text file naming its bands and places.
    QFile f(chemin);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray contenu = f.readAll();
    // The saved JSON names the group-header band type and a place from inside the sub-report, so
    // sub-report places are written in the same file.
    EXPECT_TRUE(contenu.contains("\"EnteteGroupe\"") && contenu.contains("\"TexteCondGen\""));
    // A folder that cannot be written: a French reason.
    EXPECT_FALSE(enregistrerEtat(etat, dossier.filePath(QStringLiteral("absent/contrat.rtm")), &erreur));
    EXPECT_TRUE(erreur.startsWith(QStringLiteral("Impossible d'écrire le modèle")));
}

// Shared between the handler and the test; cleared before each case.
QStringList avertissements;
void noterAvertissement(QtMsgType type, const QMessageLogContext& contexte, const QString& message)
{
    // Keeps only warnings of the velorin.editions category; every other message is dropped, not
    // passed on to the previous handler.
    if (type == QtWarningMsg && QByteArray(contexte.category) == "velorin.editions") avertissements.append(message);
}

TEST(Etats, ModeleIllisibleRemplaceParLaMiseEnPageIntegree)
{
    QTemporaryDir dossier;
    const Etat integre = etatComplet();
    QByteArray valide = versJson(integre);
    // Each damaged template must make chargerEtat fall back to the given layout, with exactly one
    // warning that names the file path.
    const struct {
        const char* cas;
        QByteArray contenu;
    } cas[] = {
        {"vide", QByteArray()},
        {"binaire (ancien format)", QByteArray("TPF0\x0bTppReport\x00\x01\xff\xfe", 16)},
        {"JSON tronqué", valide.left(valide.size() / 2)},
        {"autre JSON", QByteArray("{\"bandes\": []}")},
        {"bande inconnue", QByteArray(valide).replace("\"PiedPage\"", "\"Inconnue\"")},
        {"place inconnue", QByteArray(valide).replace("\"NumeroPage\"", "\"Inconnue\"")},
        {"couleur invalide", QByteArray(valide).replace("\"#ff000000\"", "\"pas une couleur\"")},
        {"version future", QByteArray(valide).replace("\"version\": 1", "\"version\": 99")},
    };
    // The previous handler is kept so it can be restored once every case has run.
    const QtMessageHandler precedent = qInstallMessageHandler(noterAvertissement);
    for (const auto& c : cas) {
        // Every case reuses the same path; Truncate discards the previous case's bytes.
        const QString chemin = dossier.filePath(QStringLiteral("modele.rtm"));
        QFile f(chemin);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.contenu);
        f.close();
        avertissements.clear();
        Etat defaut;
        defaut.nom = QStringLiteral("Intégré");
        // The fallback is recognised by its name "Intégré", which the saved layout ("Contrat")
        // does not share.
        const Etat charge = chargerEtat(chemin, defaut);
        EXPECT_EQ(charge.nom, QStringLiteral("Intégré")) << c.cas;
        EXPECT_EQ(avertissements.size(), 1) << c.cas;
        if (!avertissements.isEmpty()) {
            EXPECT_TRUE(avertissements.first().contains(chemin)) << c.cas;
        }
    }
    // A missing template is no fault: the built-in layout, silently.
    avertissements.clear();
    Etat defaut;
    defaut.nom = QStringLiteral("Intégré");
    // A missing file also returns the fallback, but must raise no warning.
    EXPECT_EQ(chargerEtat(dossier.filePath(QStringLiteral("absent.rtm")), defaut).nom, QStringLiteral("Intégré"));
    EXPECT_TRUE(avertissements.isEmpty());
    qInstallMessageHandler(precedent);
}

} // namespace
} // namespace velorin::test

namespace velorin::test {

// An amount wider than its column is set smaller, never cut: a cut amount reads as another one.
TEST(Etats, UnMontantTropLargeEstReduitPasCoupe)
{
    Etat etat;
    Bande& detail = etat.ajouter(TypeBande::Detail, 5);
    // The same amount goes into a 14 mm column and a 60 mm column, both right-aligned at size 10.
    for (const auto& [nom, largeur] : {std::pair{u"Etroit"_qs, 14.0}, std::pair{u"Large"_qs, 60.0}}) {
        detail.ajouter(
            champ(nom, QRectF(nom == u"Large"_qs ? 100 : 20, 0, largeur, 5), u"Montant"_qs, u"#,0.00;-#,0.00"_qs));
        detail.places.back().alignement = Qt::AlignRight | Qt::AlignVCenter;
        detail.places.back().taille = 10;
    }
    // A 20 mm text place with a label far longer than its frame.
    detail.ajouter(texte(u"Libelle"_qs, QRectF(0, 0, 20, 5)));
    detail.places.back().texte = u"Un libellé bien trop long pour sa place"_qs;
    // Two rows, formatted as "1 238 252,50" and "-987 654,25".
    DonneesEtat donnees{{u"Montant"_qs}, {{1238252.5}, {-987654.25}}};
    QTemporaryDir dossier;
    const QString pdf = dossier.filePath(u"montants.pdf"_qs);
    ASSERT_TRUE(Rendu(etat, donnees).ecrirePdf(pdf, u"Montants"_qs));
    const QString page = pagesTexte(pdf).value(0);
    // Both columns show each amount whole; the text place is still cut.
    const QString chiffres = QString(page).remove(QRegularExpression(u"[^0-9\\n-]"_qs));
    EXPECT_EQ(chiffres.count(u"123825250"_qs), 2) << page.toStdString();
    EXPECT_EQ(chiffres.count(u"-98765425"_qs), 2) << page.toStdString();
    // The ellipsis shows that the text place, unlike the amounts, was cut.
    EXPECT_TRUE(page.contains(u"…"_qs)) << page.toStdString();
}

TEST(Etats, UnTexteEtirableQuiPasseALaLigneAgranditSaBande)
{
    // A text a little narrower than its frame but wider than the room inside it: drawn on two
    // lines, so its band must grow (measured on the whole frame, it stayed one line high and the
    // second line was cut).
    Etat etat;
    Bande& detail = etat.ajouter(TypeBande::Detail, 5);
    Place libelle = texte(u"Tarif"_qs, QRectF(0, 0, 100, 5), u"Automne 2025"_qs);
    libelle.taille = 9;
    // Pixels per millimetre at 600 dpi, about 23.6.
    const double pxParMm = 600.0 / 25.4;
    QFont f(libelle.police);
    // Converts the 9 pt size to pixels at 600 dpi: 9 × 600 / 72 = 75 px.
    f.setPixelSize(qRound(libelle.taille * 600.0 / 72.0));
    const double largeurTexte = QFontMetricsF(f).horizontalAdvance(libelle.texte) / pxParMm;
    // The frame is set 0.8 mm wider than the measured text.
    libelle.cadre.setWidth(largeurTexte + 0.8);
    libelle.etirable = true;
    detail.ajouter(libelle);
    // The N column is bound to no place; the rows only set how many times the detail band prints.
    DonneesEtat donnees{{u"N"_qs}, {}};
    for (int i = 0; i < 45; ++i) donnees.lignes.push_back({i});
    // 45 rows of 5 mm fit an A4 page; rows of two lines do not.
    EXPECT_EQ(Rendu(etat, donnees).nombrePages(), 2);
}

} // namespace velorin::test
