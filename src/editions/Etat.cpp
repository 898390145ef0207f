/*
 * Builds and queries report layouts. It provides helpers that add places and bands and return
 * references to the stored copies, lookups by name that ignore letter case and go down into
 * regions and sub-reports, and setters for visibility and text built on those lookups. It also
 * gives deep equality over whole layouts, access to report data by column name, and the formatting
 * of a value for printing.
 */
#include "editions/Etat.h"

#include "base/NombresFr.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTextDocument>

namespace velorin {

Place placeTexte(const QString& nom, const QRectF& cadre, const QString& valeur, double taille, int alignement)
{
    // Only the five given fields are set; every other field keeps its default, so the place is of
    // type Texte.
    Place p;
    p.nom = nom;
    p.cadre = cadre;
    p.texte = valeur;
    p.taille = taille;
    p.alignement = alignement;
    return p;
}

void Place::remplir(const QTextDocument& document)
{
    // Any place becomes rich text here, whatever its type was before.
    type = TypePlace::TexteRiche;
    texte = document.toHtml();
}

Place& Bande::ajouter(Place place)
{
    places.push_back(std::move(place));
    // The returned reference stays valid only until the next place is added to the same band,
    // because the vector may reallocate.
    return places.back();
}

Bande& Etat::ajouter(TypeBande type, double hauteur, const QString& nom)
{
    Bande bande;
    bande.type = type;
    bande.hauteur = hauteur;
    bande.nom = nom;
    bandes.push_back(std::move(bande));
    return bandes.back();
}

Bande* Etat::bande(const QString& nom)
{
    // The first band in order whose name matches wins.
    for (Bande& b : bandes)
        if (b.nom.compare(nom, Qt::CaseInsensitive) == 0) return &b;
    return nullptr;
}

namespace {

// Depth first: a place is tested before its children, so a region and a child with the same name
// resolve to the region.
Place* chercher(std::vector<Place>& places, const QString& nom)
{
    for (Place& p : places) {
        if (p.nom.compare(nom, Qt::CaseInsensitive) == 0) return &p;
        if (Place* trouvee = chercher(p.enfants, nom)) return trouvee;
    }
    return nullptr;
}

} // namespace

Place* Etat::trouver(const QString& nom)
{
    // An empty name never matches, so unnamed places cannot be reached by name.
    if (nom.isEmpty()) return nullptr;
    for (Bande& b : bandes) {
        // Within each band its own places are searched before its sub-report, and bands are
        // searched in order.
        if (Place* p = chercher(b.places, nom)) return p;
        if (b.sousEtat)
            if (Place* p = b.sousEtat->trouver(nom)) return p;
    }
    return nullptr;
}

const Place* Etat::trouver(const QString& nom) const
{
    return const_cast<Etat*>(this)->trouver(nom);
}

bool Etat::montrer(const QString& nom, bool visible)
{
    // A place of the given name takes precedence over a band of the same name.
    if (Place* p = trouver(nom)) {
        p->visible = visible;
        return true;
    }
    if (Bande* b = bande(nom)) {
        b->visible = visible;
        return true;
    }
    return false;
}

bool Etat::definirTexte(const QString& nom, const QString& texte)
{
    Place* p = trouver(nom);
    if (!p) return false;
    p->texte = texte;
    return true;
}

bool operator==(const Place& a, const Place& b)
{
    // Images are converted to one pixel format first, so the same pixels stored in different
    // formats compare equal.
    return a.type == b.type && a.nom == b.nom && a.cadre == b.cadre && a.texte == b.texte && a.champ == b.champ
        && a.format == b.format && a.police == b.police && a.taille == b.taille && a.gras == b.gras
        && a.italique == b.italique && a.souligne == b.souligne && a.couleur == b.couleur
        && a.alignement == b.alignement && a.visible == b.visible && a.etirable == b.etirable
        && a.hauteurBande == b.hauteurBande && a.gestionnaire == b.gestionnaire && a.epaisseur == b.epaisseur
        && a.bordure == b.bordure && a.fond == b.fond && a.fichierImage == b.fichierImage
        && a.image.convertToFormat(QImage::Format_ARGB32) == b.image.convertToFormat(QImage::Format_ARGB32)
        && a.enfants == b.enfants;
}

bool operator==(const Bande& a, const Bande& b)
{
    // Sub-reports are compared by content, not by pointer; two null pointers count as equal.
    const bool memeSousEtat = (!a.sousEtat && !b.sousEtat) || (a.sousEtat && b.sousEtat && *a.sousEtat == *b.sousEtat);
    return a.type == b.type && a.nom == b.nom && a.hauteur == b.hauteur && a.champGroupe == b.champGroupe
        && a.nouvellePage == b.nouvellePage && a.visible == b.visible && a.avantImpression == b.avantImpression
        && a.places == b.places && memeSousEtat;
}

bool operator==(const Etat& a, const Etat& b)
{
    return a.nom == b.nom && a.paysage == b.paysage && a.marge == b.marge && a.papier == b.papier
        && a.bandes == b.bandes;
}

int DonneesEtat::indexColonne(const QString& nom) const
{
    const int exact = static_cast<int>(colonnes.indexOf(nom));
    if (exact >= 0) return exact;
    // Only when no exact match exists does a case-insensitive match apply, and the first such
    // column is returned.
    for (int i = 0; i < colonnes.size(); ++i)
        if (colonnes.at(i).compare(nom, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

QVariant DonneesEtat::valeur(int ligne, const QString& colonne) const
{
    const int index = indexColonne(colonne);
    // An unknown column or a row out of range gives an invalid QVariant; a row shorter than the
    // column index also gives one, through value().
    if (index < 0 || ligne < 0 || ligne >= static_cast<int>(lignes.size())) return {};
    return lignes[static_cast<size_t>(ligne)].value(index);
}

QVariant LigneEtat::valeur(const QString& colonne) const
{
    return donnees ? donnees->valeur(ligne, colonne) : QVariant();
}

QString texteValeur(const QVariant& valeur, const QString& format)
{
    // Null and invalid values both print as empty text.
    if (valeur.isNull() || !valeur.isValid()) return {};
    const auto type = valeur.metaType().id();
    // A QDateTime loses its time here; only the date part is printed.
    if (type == QMetaType::QDate || type == QMetaType::QDateTime) {
        const QDate date = valeur.toDate();
        if (!date.isValid()) return {};
        // The French locale makes patterns such as dd MMMM yyyy print French month names.
        return QLocale(QLocale::French, QLocale::France)
            .toString(date, format.isEmpty() ? QStringLiteral("dd/MM/yyyy") : format);
    }
    // Bool is not among these types, so it falls through to toString; numeric text stored as a
    // string is also printed unchanged.
    const bool nombre = type == QMetaType::Double || type == QMetaType::Float || type == QMetaType::Int
        || type == QMetaType::LongLong || type == QMetaType::UInt || type == QMetaType::ULongLong;
    if (nombre && !format.isEmpty()) return nombres::formater(format, valeur.toDouble());
    if (nombre) return nombres::texteFr(valeur.toDouble());
    return valeur.toString();
}

} // namespace velorin
