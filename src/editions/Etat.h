#pragma once

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVariant>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QTextDocument;

namespace velorin {

// A report layout: bands holding named places, sizes in millimetres on an A4 page.
// Layouts are built in code (the built-in ones) or read from a template file (EtatFichier.h);
// the program then finds places by name, shows or hides them and fills them before printing.

enum class TypePlace {
    Texte, // fixed text
    Champ, // value of a data column, through `format`
    Calcul, // sum of a data column over the group (group footer) or the whole report
    TexteRiche, // HTML of a rich text, grows downwards with its content
    Region, // a frame holding other places, shown or hidden as a whole
    Image, // a picture, scaled into the frame keeping its proportions
    Ligne, // a line from the frame's top-left to its bottom-right corner
    NumeroPage, // "Page" n "sur" m: `texte` holds the pattern, %1 the page and %2 the count
};

struct Place {
    TypePlace type = TypePlace::Texte;
    QString nom;
    QRectF cadre; // mm, from the band's top-left corner (a region's children: from the region's)
    QString texte; // Texte: the text; TexteRiche: HTML; NumeroPage: the pattern
    QString champ; // Champ and Calcul: the data column
    // Champ and Calcul: a number format for nombres::formater, or for dates a QDate pattern
    // ("dd/MM/yyyy", "dd MMMM yyyy"); empty: dates dd/mm/yyyy and numbers as they are.
    QString format;
    QString police = QStringLiteral("Arial");
    double taille = 9; // points
    bool gras = false;
    bool italique = false;
    bool souligne = false;
    QColor couleur = Qt::black;
    int alignement = Qt::AlignLeft | Qt::AlignVCenter;
    bool visible = true;
    bool etirable = false; // wraps and grows downwards instead of being cut to the frame
    bool hauteurBande = false; // as high as its band once printed (a band grown by a stretching place)
    QString gestionnaire; // named text handler computing the printed text
    double epaisseur = 0.25; // Ligne, and the outline of a Region: points
    bool bordure = false; // Region, Texte, Champ: outline
    QColor fond; // background, none when invalid
    QString fichierImage; // Image: file read when printed
    QImage image; // Image: picture set in code (kept in templates as PNG)
    std::vector<Place> enfants; // Region

    // Puts a rich text in the place (HTML of the document).
    void remplir(const QTextDocument& document);
};

// A fixed text of the given size (points) and alignment, in the default font.
Place placeTexte(const QString& nom, const QRectF& cadre, const QString& valeur, double taille = 9,
    int alignement = Qt::AlignLeft | Qt::AlignVCenter);

enum class TypeBande {
    Titre, // once, at the top of the first page
    EntetePage, // top of every page
    EnteteGroupe, // at the start of each group of rows having the same `champGroupe`
    Detail, // once per data row
    PiedGroupe, // at the end of each group
    Resume, // once, after the last row
    PiedPage, // bottom of every page
    SousEtat, // another layout printed from a new page after this one
};

struct Etat;

struct Bande {
    TypeBande type = TypeBande::Detail;
    QString nom;
    double hauteur = 5; // mm; stretching places make the band taller
    QString champGroupe;
    bool nouvellePage = false; // EnteteGroupe: each group starts a page
    bool visible = true;
    QString avantImpression; // named handler run before each print of the band
    std::vector<Place> places;
    std::shared_ptr<Etat> sousEtat; // SousEtat

    Place& ajouter(Place place);
};

struct Etat {
    QString nom;
    bool paysage = false;
    double marge = 10; // mm, every side
    // Paper of another size than A4 (an envelope), width by height in mm; empty: A4.
    QSizeF papier;
    std::vector<Bande> bandes;

    double largeurPage() const { return !papier.isEmpty() ? papier.width() : paysage ? 297 : 210; }
    double hauteurPage() const { return !papier.isEmpty() ? papier.height() : paysage ? 210 : 297; }
    double largeurUtile() const { return largeurPage() - 2 * marge; }

    Bande& ajouter(TypeBande type, double hauteur, const QString& nom = {});
    // The first band of that name; nullptr when none.
    Bande* bande(const QString& nom);
    // A place by name (case ignored) in any band, region or sub-report; nullptr when none.
    Place* trouver(const QString& nom);
    const Place* trouver(const QString& nom) const;
    // Shows or hides a place or a band by name; false when there is none.
    bool montrer(const QString& nom, bool visible);
    // Puts a text into a place by name; false when there is none.
    bool definirTexte(const QString& nom, const QString& texte);
};

bool operator==(const Place& a, const Place& b);
bool operator==(const Bande& a, const Bande& b);
bool operator==(const Etat& a, const Etat& b);

// The data a layout prints: named columns and rows of values.
struct DonneesEtat {
    QStringList colonnes;
    std::vector<QVariantList> lignes;

    // Names are compared without regard to letter case (a database server gives them in lower
    // case); the exact name is looked for first.
    int indexColonne(const QString& nom) const;
    QVariant valeur(int ligne, const QString& colonne) const;
};

// What a handler sees: the data and the row being printed (-1 outside rows), page numbers.
struct LigneEtat {
    const DonneesEtat* donnees = nullptr;
    int ligne = -1;
    QVariant valeur(const QString& colonne) const;
};

// Named handlers that templates refer to: a text handler returns the text of its place for
// the current row; a band handler runs before the band prints and may show, hide or fill
// places of the layout being printed.
struct Gestionnaires {
    std::map<QString, std::function<QString(const Place&, const LigneEtat&)>> textes;
    std::map<QString, std::function<void(Etat&, const LigneEtat&)>> bandes;
};

// The text of a value with a place's format.
QString texteValeur(const QVariant& valeur, const QString& format);

} // namespace velorin
