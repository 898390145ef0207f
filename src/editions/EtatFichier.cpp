/*
 * Saves report layouts to JSON template files and reads them back. Writing goes from versObjet
 * down through versJson for each band and place; most optional fields are left out when they hold
 * their default, and the reader puts back the same defaults. Reading goes from etatDepuis through
 * bandeDepuis and placeDepuis, and each of them throws Illisible on malformed input. depuisJson
 * catches that and turns it into an error text. lireEtat adds the file access, and chargerEtat
 * falls back to the built-in layout when a template is missing or cannot be read.
 */
#include "editions/EtatFichier.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace velorin {

// Category for the warning chargerEtat logs when a template cannot be read.
Q_LOGGING_CATEGORY(lcEditions, "velorin.editions")

namespace {

// A file whose top object lacks this exact marker is refused on reading.
const QString kFormat = QStringLiteral("velorin-etat");
// Files with a higher version are refused; a lower or missing version (read as 0) is accepted.
constexpr int kVersion = 1;

// The list index is the enumerator's value in both directions, so this order must match TypePlace
// exactly.
const QStringList& nomsPlaces()
{
    static const QStringList noms{u"Texte"_qs, u"Champ"_qs, u"Calcul"_qs, u"TexteRiche"_qs, u"Region"_qs, u"Image"_qs,
        u"Ligne"_qs, u"NumeroPage"_qs};
    return noms;
}

// The order must likewise match TypeBande, for the same reason.
const QStringList& nomsBandes()
{
    static const QStringList noms{u"Titre"_qs, u"EntetePage"_qs, u"EnteteGroupe"_qs, u"Detail"_qs, u"PiedGroupe"_qs,
        u"Resume"_qs, u"PiedPage"_qs, u"SousEtat"_qs};
    return noms;
}

// A malformed template stops the reading with its reason.
struct Illisible {
    // The text handed back to the caller through the erreur pointer.
    QString raison;
};

QJsonArray versTableau(const QRectF& r)
{
    // The order x, y, width, height is the order placeDepuis reads back.
    return {r.x(), r.y(), r.width(), r.height()};
}

QJsonObject versJson(const Place& p)
{
    QJsonObject o;
    o[u"type"_qs] = nomsPlaces().at(static_cast<int>(p.type));
    // Empty or default fields are omitted, but font, size, colour, alignment and thickness are
    // always written.
    if (!p.nom.isEmpty()) o[u"nom"_qs] = p.nom;
    o[u"cadre"_qs] = versTableau(p.cadre);
    if (!p.texte.isEmpty()) o[u"texte"_qs] = p.texte;
    if (!p.champ.isEmpty()) o[u"champ"_qs] = p.champ;
    if (!p.format.isEmpty()) o[u"format"_qs] = p.format;
    o[u"police"_qs] = p.police;
    o[u"taille"_qs] = p.taille;
    if (p.gras) o[u"gras"_qs] = true;
    if (p.italique) o[u"italique"_qs] = true;
    if (p.souligne) o[u"souligne"_qs] = true;
    // HexArgb keeps the alpha channel, in a form QColor::fromString reads back.
    o[u"couleur"_qs] = p.couleur.name(QColor::HexArgb);
    o[u"alignement"_qs] = p.alignement;
    if (!p.visible) o[u"visible"_qs] = false;
    if (p.etirable) o[u"etirable"_qs] = true;
    if (p.hauteurBande) o[u"hauteurBande"_qs] = true;
    if (!p.gestionnaire.isEmpty()) o[u"gestionnaire"_qs] = p.gestionnaire;
    o[u"epaisseur"_qs] = p.epaisseur;
    if (p.bordure) o[u"bordure"_qs] = true;
    // An invalid background means none, so it is omitted; reading an absent key gives an invalid
    // colour again.
    if (p.fond.isValid()) o[u"fond"_qs] = p.fond.name(QColor::HexArgb);
    if (!p.fichierImage.isEmpty()) o[u"fichierImage"_qs] = p.fichierImage;
    if (!p.image.isNull()) {
        QBuffer png;
        png.open(QIODevice::WriteOnly);
        // The picture is encoded to PNG in memory and stored as base64 text.
        p.image.save(&png, "PNG");
        o[u"image"_qs] = QString::fromLatin1(png.data().toBase64());
    }
    if (!p.enfants.empty()) {
        QJsonArray enfants;
        for (const Place& e : p.enfants) enfants.append(versJson(e));
        o[u"enfants"_qs] = enfants;
    }
    return o;
}

// Declared ahead because bands hold sub-reports, which hold bands again.
QJsonObject versObjet(const Etat& etat);

QJsonObject versJson(const Bande& b)
{
    QJsonObject o;
    o[u"type"_qs] = nomsBandes().at(static_cast<int>(b.type));
    if (!b.nom.isEmpty()) o[u"nom"_qs] = b.nom;
    o[u"hauteur"_qs] = b.hauteur;
    if (!b.champGroupe.isEmpty()) o[u"champGroupe"_qs] = b.champGroupe;
    if (b.nouvellePage) o[u"nouvellePage"_qs] = true;
    if (!b.visible) o[u"visible"_qs] = false;
    if (!b.avantImpression.isEmpty()) o[u"avantImpression"_qs] = b.avantImpression;
    QJsonArray places;
    for (const Place& p : b.places) places.append(versJson(p));
    o[u"places"_qs] = places;
    // A sub-report is written as a full object with its own format and version, and these are
    // checked again when it is read.
    if (b.sousEtat) o[u"sousEtat"_qs] = versObjet(*b.sousEtat);
    return o;
}

QJsonObject versObjet(const Etat& etat)
{
    QJsonObject o;
    o[u"format"_qs] = kFormat;
    o[u"version"_qs] = kVersion;
    o[u"nom"_qs] = etat.nom;
    o[u"paysage"_qs] = etat.paysage;
    // The paper size is written only when set; an absent size means A4.
    if (!etat.papier.isEmpty()) o[u"papier"_qs] = QJsonArray{etat.papier.width(), etat.papier.height()};
    o[u"marge"_qs] = etat.marge;
    QJsonArray bandes;
    for (const Bande& b : etat.bandes) bandes.append(versJson(b));
    o[u"bandes"_qs] = bandes;
    return o;
}

int enumeration(const QJsonObject& o, const QStringList& noms, const QString& genre)
{
    const int i = noms.indexOf(o.value(u"type"_qs).toString());
    // A missing type reads as empty text, which no name matches, so it fails here too.
    if (i < 0) throw Illisible{QStringLiteral("%1 de genre inconnu « %2 »").arg(genre, o.value(u"type"_qs).toString())};
    return i;
}

QColor couleur(const QJsonValue& v, const QColor& defaut)
{
    // An absent or non-text value takes the default, while text that is not a colour is refused.
    if (!v.isString()) return defaut;
    const QColor c = QColor::fromString(v.toString());
    if (!c.isValid()) throw Illisible{QStringLiteral("couleur invalide « %1 »").arg(v.toString())};
    return c;
}

Place placeDepuis(const QJsonObject& o)
{
    Place p;
    p.type = static_cast<TypePlace>(enumeration(o, nomsPlaces(), u"place"_qs));
    p.nom = o.value(u"nom"_qs).toString();
    const QJsonArray c = o.value(u"cadre"_qs).toArray();
    // The frame must be an array of exactly four entries; an absent frame is an empty array and is
    // refused, and non-numeric entries read as 0.
    if (c.size() != 4) throw Illisible{QStringLiteral("cadre invalide pour la place « %1 »").arg(p.nom)};
    p.cadre = QRectF(c[0].toDouble(), c[1].toDouble(), c[2].toDouble(), c[3].toDouble());
    p.texte = o.value(u"texte"_qs).toString();
    p.champ = o.value(u"champ"_qs).toString();
    p.format = o.value(u"format"_qs).toString();
    // Absent keys keep the defaults of a freshly built Place.
    p.police = o.value(u"police"_qs).toString(p.police);
    p.taille = o.value(u"taille"_qs).toDouble(p.taille);
    p.gras = o.value(u"gras"_qs).toBool();
    p.italique = o.value(u"italique"_qs).toBool();
    p.souligne = o.value(u"souligne"_qs).toBool();
    p.couleur = couleur(o.value(u"couleur"_qs), p.couleur);
    p.alignement = o.value(u"alignement"_qs).toInt(p.alignement);
    // The default is true because the writer omits visible only when it is false.
    p.visible = o.value(u"visible"_qs).toBool(true);
    p.etirable = o.value(u"etirable"_qs).toBool();
    p.hauteurBande = o.value(u"hauteurBande"_qs).toBool();
    p.gestionnaire = o.value(u"gestionnaire"_qs).toString();
    p.epaisseur = o.value(u"epaisseur"_qs).toDouble(p.epaisseur);
    p.bordure = o.value(u"bordure"_qs).toBool();
    p.fond = couleur(o.value(u"fond"_qs), QColor());
    p.fichierImage = o.value(u"fichierImage"_qs).toString();
    if (o.contains(u"image"_qs)) {
        // An image key whose content does not decode as PNG makes the whole template unreadable.
        if (!p.image.loadFromData(QByteArray::fromBase64(o.value(u"image"_qs).toString().toLatin1()), "PNG"))
            throw Illisible{QStringLiteral("image illisible dans la place « %1 »").arg(p.nom)};
    }
    // Children are read recursively, so an error in any child rejects the whole template.
    for (const QJsonValue& e : o.value(u"enfants"_qs).toArray()) p.enfants.push_back(placeDepuis(e.toObject()));
    // A size of zero or less and a negative width or height are refused, while a zero width or
    // height is accepted.
    if (p.taille <= 0 || p.cadre.width() < 0 || p.cadre.height() < 0)
        throw Illisible{QStringLiteral("dimensions invalides pour la place « %1 »").arg(p.nom)};
    return p;
}

Etat etatDepuis(const QJsonObject& o);

Bande bandeDepuis(const QJsonObject& o)
{
    Bande b;
    b.type = static_cast<TypeBande>(enumeration(o, nomsBandes(), u"bande"_qs));
    b.nom = o.value(u"nom"_qs).toString();
    b.hauteur = o.value(u"hauteur"_qs).toDouble(b.hauteur);
    // Band heights from 0 up to 297 mm, the height of an A4 page, are accepted.
    if (b.hauteur < 0 || b.hauteur > 297)
        throw Illisible{QStringLiteral("hauteur invalide pour la bande « %1 »").arg(b.nom)};
    b.champGroupe = o.value(u"champGroupe"_qs).toString();
    b.nouvellePage = o.value(u"nouvellePage"_qs).toBool();
    b.visible = o.value(u"visible"_qs).toBool(true);
    b.avantImpression = o.value(u"avantImpression"_qs).toString();
    for (const QJsonValue& p : o.value(u"places"_qs).toArray()) b.places.push_back(placeDepuis(p.toObject()));
    // The nested sub-report goes through the same format, version and range checks as a top-level
    // layout.
    if (o.contains(u"sousEtat"_qs)) b.sousEtat = std::make_shared<Etat>(etatDepuis(o.value(u"sousEtat"_qs).toObject()));
    return b;
}

Etat etatDepuis(const QJsonObject& o)
{
    if (o.value(u"format"_qs).toString() != kFormat) throw Illisible{u"ce n'est pas un modèle d'édition de Velorin"_qs};
    if (o.value(u"version"_qs).toInt() > kVersion)
        throw Illisible{u"modèle écrit par une version plus récente du programme"_qs};
    Etat etat;
    etat.nom = o.value(u"nom"_qs).toString();
    etat.paysage = o.value(u"paysage"_qs).toBool();
    // The paper size is ignored unless it is an array of exactly two entries.
    if (const QJsonArray papier = o.value(u"papier"_qs).toArray(); papier.size() == 2)
        etat.papier = QSizeF(papier.at(0).toDouble(), papier.at(1).toDouble());
    etat.marge = o.value(u"marge"_qs).toDouble(etat.marge);
    // Margins from 0 to 50 mm are accepted.
    if (etat.marge < 0 || etat.marge > 50) throw Illisible{u"marges invalides"_qs};
    // A band entry that is not an object reads as an empty object, which has no type and is
    // refused.
    for (const QJsonValue& b : o.value(u"bandes"_qs).toArray()) etat.bandes.push_back(bandeDepuis(b.toObject()));
    return etat;
}

} // namespace

QByteArray versJson(const Etat& etat)
{
    return QJsonDocument(versObjet(etat)).toJson(QJsonDocument::Indented);
}

std::optional<Etat> depuisJson(const QByteArray& json, QString* erreur)
{
    QJsonParseError analyse;
    // The parse happens outside the try; its error is thrown inside, so every failure reaches
    // erreur through the one catch.
    const QJsonDocument document = QJsonDocument::fromJson(json, &analyse);
    try {
        if (analyse.error != QJsonParseError::NoError) throw Illisible{analyse.errorString()};
        if (!document.isObject()) throw Illisible{u"ce n'est pas un modèle d'édition de Velorin"_qs};
        // Only Illisible is caught; any other exception passes on to the caller.
        return etatDepuis(document.object());
    } catch (const Illisible& e) {
        if (erreur) *erreur = e.raison;
        return std::nullopt;
    }
}

bool enregistrerEtat(const Etat& etat, const QString& chemin, QString* erreur)
{
    // QSaveFile replaces the target only on commit, so a failed write leaves any earlier file in
    // place.
    QSaveFile fichier(chemin);
    // The checks stop at the first failed step, and errorString describes that step.
    if (!fichier.open(QIODevice::WriteOnly) || fichier.write(versJson(etat)) < 0 || !fichier.commit()) {
        if (erreur)
            *erreur = QStringLiteral("Impossible d'écrire le modèle « %1 » : %2").arg(chemin, fichier.errorString());
        return false;
    }
    return true;
}

std::optional<Etat> lireEtat(const QString& chemin, QString* erreur)
{
    QFile fichier(chemin);
    if (!fichier.open(QIODevice::ReadOnly)) {
        if (erreur) *erreur = fichier.errorString();
        return std::nullopt;
    }
    // A layout is a few kilobytes; a huge file is not one of ours.
    if (fichier.size() > 64 * 1024 * 1024) {
        if (erreur) *erreur = u"fichier trop volumineux"_qs;
        return std::nullopt;
    }
    return depuisJson(fichier.readAll(), erreur);
}

Etat chargerEtat(const QString& chemin, const Etat& integre)
{
    // No path or a missing file gives the built-in layout without any warning.
    if (chemin.isEmpty() || !QFileInfo::exists(chemin)) return integre;
    QString raison;
    // An unreadable template is logged with its reason, and then the built-in layout is used.
    if (auto etat = lireEtat(chemin, &raison)) return *std::move(etat);
    qCWarning(lcEditions, "Modèle d'édition illisible %s (%s) : mise en page intégrée utilisée", qUtf8Printable(chemin),
        qUtf8Printable(raison));
    return integre;
}

} // namespace velorin
