/*
 * Keeps, per workstation, the layout of windows (position and size, column widths, grid columns)
 * and the program's colours in database tables, and creates and deletes holiday records. Each
 * method reaches the database through DMCommun's base. When the base is closed or the table is
 * absent, it returns quietly with nothing, the defaults, true or 0. Writes happen inside a
 * Transaction that is validated only after every statement ran, and any exception becomes an error
 * dialogue instead of being passed on. The couleurs namespace holds the fixed table of colours,
 * each with a number, a name that is its key in the Couleurs table, a default and a group; colour
 * values keep red in the low byte.
 */
#include "store/Disposition.h"

#include "base/Dialogues.h"
#include "base/Erreur.h"
#include "store/BaseDonnees.h"
#include "store/DMCommun.h"

#include <QSqlQuery>

#include <algorithm>

namespace velorin {

namespace couleurs {

namespace {
// One colour's fixed data: its display name, which is also its key in the Couleurs table, and its
// group.
struct Definition {
    const char16_t* nom;
    unsigned rgb; // written as #RRGGBB
    const char16_t* groupe;
};

// An entry's position in this array is the colour number used by nom, defaut, groupe and every
// TCouleurs. Reordering entries changes which colour a number means, while stored rows follow the
// name.
constexpr std::array<Definition, nombre> definitions{{
    {u"Titre principal de l'application", 0xFCCE45, u"Programme"},
    {u"Sous-titre principal de l'application", 0x475CEF, u"Programme"},
    {u"Couleur 1 des grilles", 0xFFD69C, u"Programme"},
    {u"Couleur 2 des grilles", 0xB4DCFF, u"Programme"},
    {u"Couleur de fond des fenêtres", 0xB7CEE6, u"Programme"},
    {u"Couleur de fond des barres de statut", 0xFEBF3D, u"Programme"},
    {u"Couleur des titres de zones", 0x505CFE, u"Programme"},
    {u"Couleur de fond des jours fériés", 0xF4FE84, u"Jours"},
    {u"Couleur de fond des week-end", 0xDCDCDC, u"Jours"},
    {u"Couleur de fond des jours avec repas", 0xB4FFF0, u"Jours"},
    {u"Couleur de surlignage de la date du jour", 0xFFFFE1, u"Jours"},
    {u"Couleur de texte des réservations non confirmées", 0xFF0000, u"Réservations"},
    {u"Couleur de texte des réservations soldées", 0x000000, u"Réservations"},
    {u"Couleur de texte des réservations non imprimées", 0xFF8000, u"Réservations"},
    {u"Couleur de texte des réservations en option", 0xB66B6B, u"Réservations"},
    {u"Couleur de fond du planning sur internet", 0xFFFFFF, u"Internet"},
    {u"Couleur de fond du texte du planning sur internet", 0x000000, u"Internet"},
    {u"Couleur des hébergements libres sur internet", 0x009F00, u"Internet"},
    {u"Couleur des hébergements occupés sur internet", 0xFA3246, u"Internet"},
    {u"Couleur du trait de grille du planning internet", 0x000000, u"Internet"},
    {u"Couleur de fond des titres de mois du planning", 0xC0C0C0, u"Internet"},
}};

const Definition& definition(int numero)
{
    // at throws std::out_of_range for a number outside the table, negative numbers included since
    // they convert to a huge size_t.
    return definitions.at(static_cast<std::size_t>(numero));
}
} // namespace

QString nom(int numero)
{
    return QString::fromUtf16(definition(numero).nom);
}

int defaut(int numero)
{
    const unsigned rgb = definition(numero).rgb;
    // Swaps the outer bytes of the #RRGGBB constant so that red ends in the low byte: 0x112233
    // gives 0x332211, the form that versQColor, depuisQColor and versHtml read.
    return static_cast<int>(((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16));
}

QString groupe(int numero)
{
    return QString::fromUtf16(definition(numero).groupe);
}

QColor versQColor(int valeur)
{
    // Red is the low byte, green the second and blue the third.
    return QColor(valeur & 0xFF, (valeur >> 8) & 0xFF, (valeur >> 16) & 0xFF);
}

int depuisQColor(const QColor& couleur)
{
    return couleur.red() | (couleur.green() << 8) | (couleur.blue() << 16);
}

QString versHtml(int valeur)
{
    // Writes the bytes back in red, green, blue order, two upper-case hex digits each: 0x332211
    // gives "#112233".
    return QStringLiteral("#%1%2%3")
        .arg(valeur & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((valeur >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((valeur >> 16) & 0xFF, 2, 16, QLatin1Char('0'))
        .toUpper();
}

} // namespace couleurs

TCouleurs couleursParDefaut()
{
    TCouleurs valeurs{};
    // One default for each colour number.
    for (int i = 0; i < couleurs::nombre; ++i) valeurs[static_cast<std::size_t>(i)] = couleurs::defaut(i);
    return valeurs;
}

namespace {
bool tablePresente(BaseDonnees& base, const QString& table)
{
    // The open check comes first, so tableExiste is never asked of a closed base.
    return base.estOuverte() && base.tableExiste(table);
}

// Identifier of a new record: taken inside the caller's write transaction, so that no
// other workstation can take the same one.
int nouvelIdentifiant(BaseDonnees& base, const QString& table)
{
    // MAX over an empty table is null and reads as 0, so the first record gets 1.
    return base.valeur(QStringLiteral("SELECT MAX(Identifiant) FROM %1").arg(table)).toInt() + 1;
}
} // namespace

Disposition::Disposition(DMCommun& commun)
    : commun_(commun)
{
}

void Disposition::EnregistrerDisposition(const QString& cleFenetre, const QList<TDisposition>& dispositions)
{
    BaseDonnees& base = commun_.base();
    try {
        if (!tablePresente(base, QStringLiteral("TaillePos"))) return;
        const QString poste = commun_.nomPoste();
        Transaction transaction(base);
        // A row under the bare key comes from an older version: the rows are numbered now.
        base.executer(QStringLiteral("DELETE FROM TaillePos WHERE Ordinateur = ? COLLATE NOCASE "
                                     "AND Fenetre = ? COLLATE NOCASE"),
            {poste, cleFenetre});
        for (int n = 0; n < dispositions.size(); ++n) {
            const TDisposition& d = dispositions.at(n);
            // Each disposition is keyed by the window key plus its index: key Planning with two
            // entries writes Planning_0 and Planning_1.
            const QString fenetre = cleFenetre + QLatin1Char('_') + QString::number(n);
            const QSqlQuery maj
                = base.executer(QStringLiteral("UPDATE TaillePos SET PosX = ?, PosY = ?, Larg = ?, Haut = ?, Autre = ? "
                                               "WHERE Ordinateur = ? COLLATE NOCASE AND Fenetre = ? COLLATE NOCASE"),
                    {d.PosX, d.PosY, d.Larg, d.Haut, d.Autre, poste, fenetre});
            // Update first and insert only when no row matched, so a window saved before keeps its
            // row.
            if (maj.numRowsAffected() > 0) continue;
            base.executer(QStringLiteral("INSERT INTO TaillePos (Ordinateur, Fenetre, PosX, PosY, Larg, Haut, Autre) "
                                         "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                {poste, fenetre, d.PosX, d.PosY, d.Larg, d.Haut, d.Autre});
        }
        // Reached only when every statement ran; an exception jumps past it into the catch.
        transaction.valider();
    } catch (const std::exception& e) {
        commun_.services().dialogues.erreur(u"Erreur lors de l'enregistrement de la position de la fenêtre "_qs
            + cleFenetre + u" : "_qs + texteErreur(e));
    }
}

std::optional<QList<TDisposition>> Disposition::LireDisposition(const QString& cleFenetre)
{
    BaseDonnees& base = commun_.base();
    try {
        if (!tablePresente(base, QStringLiteral("TaillePos"))) return std::nullopt;
        const QString premiere = cleFenetre + QStringLiteral("_0");
        QSqlQuery requete
            = base.executer(QStringLiteral("SELECT Fenetre, PosX, PosY, Larg, Haut, Autre FROM TaillePos "
                                           "WHERE Ordinateur = ? COLLATE NOCASE AND Fenetre >= ? COLLATE NOCASE "
                                           "ORDER BY Fenetre COLLATE NOCASE"),
                {commun_.nomPoste(), premiere});
        // Rows come in ascending name order starting from key_0, so the first row must be exactly
        // key_0. Any other first row, from a window sorting after this one, means nothing was
        // saved under this key.
        if (!requete.next() || requete.value(0).toString().compare(premiere, Qt::CaseInsensitive) != 0)
            return std::nullopt;
        QList<TDisposition> dispositions;
        do {
            // The scan stops at the first name not starting with the key: with rows Planning_0,
            // Planning_1 and Reserv_0 and key Planning, two dispositions are read.
            if (!requete.value(0).toString().startsWith(cleFenetre, Qt::CaseInsensitive)) break;
            // Columns 1 to 5 are PosX, PosY, Larg, Haut and Autre, in the order
            // EnregistrerDisposition writes them; the braces fill TDisposition's members in
            // declaration order.
            dispositions.append({requete.value(1).toInt(), requete.value(2).toInt(), requete.value(3).toInt(),
                requete.value(4).toInt(), requete.value(5).toInt()});
        } while (requete.next());
        return dispositions;
    } catch (const std::exception& e) {
        commun_.services().dialogues.erreur(
            u"Erreur lors de la lecture de la position de la fenêtre "_qs + cleFenetre + u" : "_qs + texteErreur(e));
        return std::nullopt;
    }
}

void Disposition::EnregistrerLargeurs(const QString& cleFenetre, const QList<TLargeurCol>& largeurs)
{
    BaseDonnees& base = commun_.base();
    try {
        if (!tablePresente(base, QStringLiteral("TailleCols"))) return;
        const QString poste = commun_.nomPoste();
        Transaction transaction(base);
        // All of the window's widths are replaced: the old rows go, then one row is written per
        // entry.
        base.executer(QStringLiteral("DELETE FROM TailleCols WHERE Ordinateur = ? COLLATE NOCASE "
                                     "AND Fenetre = ? COLLATE NOCASE"),
            {poste, cleFenetre});
        for (const TLargeurCol& l : largeurs) {
            // An entry without a grid name is not stored.
            if (l.Grille.isEmpty()) continue;
            base.executer(QStringLiteral("INSERT INTO TailleCols (Ordinateur, Fenetre, Grille, NumCol, Larg) "
                                         "VALUES (?, ?, ?, ?, ?)"),
                {poste, cleFenetre, l.Grille, l.NumCol, l.Larg});
        }
        transaction.valider();
    } catch (const std::exception& e) {
        commun_.services().dialogues.erreur(
            u"Erreur lors de l'enregistrement de la largeur des colonnes de la fenêtre "_qs + cleFenetre + u" : "_qs
            + texteErreur(e));
    }
}

std::optional<QList<TLargeurCol>> Disposition::LireLargeurs(const QString& cleFenetre)
{
    BaseDonnees& base = commun_.base();
    try {
        if (!tablePresente(base, QStringLiteral("TailleCols"))) return std::nullopt;
        // Only this window's rows: a window whose key extends this one keeps its own widths.
        QSqlQuery requete
            = base.executer(QStringLiteral("SELECT Grille, NumCol, Larg FROM TailleCols "
                                           "WHERE Ordinateur = ? COLLATE NOCASE AND Fenetre = ? COLLATE NOCASE "
                                           "ORDER BY Grille COLLATE NOCASE, rowid"),
                {commun_.nomPoste(), cleFenetre});
        QList<TLargeurCol> largeurs;
        while (requete.next())
            largeurs.append({requete.value(0).toString(), requete.value(1).toInt(), requete.value(2).toInt()});
        // No rows reads the same as no table, giving nullopt rather than an empty list.
        if (largeurs.isEmpty()) return std::nullopt;
        return largeurs;
    } catch (const std::exception& e) {
        commun_.services().dialogues.erreur(u"Erreur lors de la lecture de la largeur des colonnes de la fenêtre "_qs
            + cleFenetre + u" : "_qs + texteErreur(e));
        return std::nullopt;
    }
}

void Disposition::EnregistrerColonnes(
    const QString& cleFenetre, const QString& grille, const QList<TColonneGrille>& colonnes)
{
    BaseDonnees& base = commun_.base();
    try {
        if (!tablePresente(base, QStringLiteral("ColGrille"))) return;
        const QString poste = commun_.nomPoste();
        Transaction transaction(base);
        // Only this grid's rows are replaced; the window's other grids keep theirs.
        base.executer(QStringLiteral("DELETE FROM ColGrille WHERE Ordinateur = ? COLLATE NOCASE "
                                     "AND Fenetre = ? COLLATE NOCASE AND Grille = ? COLLATE NOCASE"),
            {poste, cleFenetre, grille});
        // AffGrille is stored as 0 or 1 and read back as true when non-zero.
        for (const TColonneGrille& c : colonnes)
            base.executer(QStringLiteral("INSERT INTO ColGrille (Ordinateur, Fenetre, Grille, NumOrdre, NomChamp, "
                                         "Titre, AffGrille, Larg) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                {poste, cleFenetre, grille, c.NumOrdre, c.NomChamp, c.Titre, c.AffGrille ? 1 : 0, c.Larg});
        transaction.valider();
    } catch (const std::exception& e) {
        commun_.services().dialogues.erreur(u"Erreur lors de l'enregistrement des colonnes de la grille "_qs + grille
            + u" de la fenêtre "_qs + cleFenetre + u" : "_qs + texteErreur(e));
    }
}

std::optional<QList<TColonneGrille>> Disposition::LireColonnes(const QString& cleFenetre, const QString& grille)
{
    BaseDonnees& base = commun_.base();
    try {
        if (!tablePresente(base, QStringLiteral("ColGrille"))) return std::nullopt;
        // Sorted by NumOrdre, with rowid breaking ties in insertion order.
        QSqlQuery requete
            = base.executer(QStringLiteral("SELECT NumOrdre, NomChamp, Titre, AffGrille, Larg FROM ColGrille "
                                           "WHERE Ordinateur = ? COLLATE NOCASE AND Fenetre = ? COLLATE NOCASE "
                                           "AND Grille = ? COLLATE NOCASE ORDER BY NumOrdre, rowid"),
                {commun_.nomPoste(), cleFenetre, grille});
        QList<TColonneGrille> colonnes;
        while (requete.next())
            colonnes.append({requete.value(0).toInt(), requete.value(1).toString(), requete.value(2).toString(),
                requete.value(3).toInt() != 0, requete.value(4).toInt()});
        if (colonnes.isEmpty()) return std::nullopt;
        return colonnes;
    } catch (const std::exception& e) {
        commun_.services().dialogues.erreur(u"Erreur lors de la lecture des colonnes de la grille "_qs + grille
            + u" de la fenêtre "_qs + cleFenetre + u" : "_qs + texteErreur(e));
        return std::nullopt;
    }
}

namespace {
// The stored value of each colour found by its name (ignoring case).
struct CouleursStockees {
    // nullopt means no row bears the name. A row whose Valeur is null gives a present but null
    // QVariant, and LireCouleurs treats the two cases differently.
    std::array<std::optional<QVariant>, couleurs::nombre> valeurs;
};

CouleursStockees lireTableCouleurs(BaseDonnees& base)
{
    CouleursStockees stockees;
    QSqlQuery requete = base.executer(QStringLiteral("SELECT Nom, Valeur FROM Couleurs ORDER BY Identifiant"));
    while (requete.next()) {
        const QString nom = requete.value(0).toString();
        for (int i = 0; i < couleurs::nombre; ++i) {
            auto& valeur = stockees.valeurs[static_cast<std::size_t>(i)];
            // When a name appears in several rows, the row with the lowest Identifiant wins: rows
            // come in that order and a value once found is not replaced.
            if (!valeur && nom.compare(couleurs::nom(i), Qt::CaseInsensitive) == 0) valeur = requete.value(1);
        }
    }
    return stockees;
}
} // namespace

TCouleurs Disposition::LireCouleurs()
{
    // Starts from the defaults, so each colour without a usable stored value keeps its default,
    // including after an error part way through.
    TCouleurs valeurs = couleursParDefaut();
    BaseDonnees& base = commun_.base();
    try {
        if (!tablePresente(base, QStringLiteral("Couleurs"))) return valeurs;
        // A transaction, because missing colours are inserted below with identifiers taken inside
        // it.
        Transaction transaction(base);
        const CouleursStockees stockees = lireTableCouleurs(base);
        for (int i = 0; i < couleurs::nombre; ++i) {
            const auto& stockee = stockees.valeurs[static_cast<std::size_t>(i)];
            if (stockee) {
                // A stored null keeps the default and is not rewritten.
                if (!stockee->isNull()) valeurs[static_cast<std::size_t>(i)] = stockee->toInt();
                continue;
            }
            // A colour with no row gets one holding its default, so after a successful read the
            // table lists every colour.
            base.executer(QStringLiteral("INSERT INTO Couleurs (Identifiant, Nom, Valeur) VALUES (?, ?, ?)"),
                {nouvelIdentifiant(base, QStringLiteral("Couleurs")), couleurs::nom(i), couleurs::defaut(i)});
        }
        transaction.valider();
    } catch (const std::exception& e) {
        commun_.services().dialogues.erreur(u"Erreur lors de la lecture des couleurs : "_qs + texteErreur(e));
    }
    return valeurs;
}

bool Disposition::EnregistrerCouleurs(const TCouleurs& valeurs)
{
    BaseDonnees& base = commun_.base();
    try {
        // Without the table there is nowhere to store them, and nothing is said (as for every
        // layout operation); the colours still apply for this session.
        if (!tablePresente(base, QStringLiteral("Couleurs"))) return true;
        Transaction transaction(base);
        QList<QPair<int, QString>> lignes;
        // Rows are read once. Each colour then updates the first row bearing its name, in
        // Identifiant order, or inserts a new row.
        QSqlQuery requete = base.executer(QStringLiteral("SELECT Identifiant, Nom FROM Couleurs ORDER BY Identifiant"));
        while (requete.next()) lignes.append({requete.value(0).toInt(), requete.value(1).toString()});
        for (int i = 0; i < couleurs::nombre; ++i) {
            const int valeur = valeurs[static_cast<std::size_t>(i)];
            const QString nom = couleurs::nom(i);
            auto ligne = std::find_if(lignes.cbegin(), lignes.cend(),
                [&nom](const auto& l) { return l.second.compare(nom, Qt::CaseInsensitive) == 0; });
            if (ligne != lignes.cend())
                base.executer(
                    QStringLiteral("UPDATE Couleurs SET Valeur = ? WHERE Identifiant = ?"), {valeur, ligne->first});
            else
                base.executer(QStringLiteral("INSERT INTO Couleurs (Identifiant, Nom, Valeur) VALUES (?, ?, ?)"),
                    {nouvelIdentifiant(base, QStringLiteral("Couleurs")), nom, valeur});
        }
        transaction.valider();
        return true;
    } catch (const std::exception& e) {
        commun_.services().dialogues.erreur(u"Erreur lors de l'enregistrement des couleurs : "_qs + texteErreur(e));
        return false;
    }
}

int Disposition::CreerJourFerie()
{
    BaseDonnees& base = commun_.base();
    try {
        // 0 tells the caller that nothing was created, whether the table is missing or an error
        // occurred; identifiers from nouvelIdentifiant start at 1.
        if (!tablePresente(base, QStringLiteral("JoursFerie"))) return 0;
        Transaction transaction(base);
        const int identifiant = nouvelIdentifiant(base, QStringLiteral("JoursFerie"));
        base.executer(QStringLiteral("INSERT INTO JoursFerie (Identifiant, Libelle) VALUES (?, ?)"),
            {identifiant, QStringLiteral("")});
        transaction.valider();
        return identifiant;
    } catch (const std::exception& e) {
        commun_.services().dialogues.erreur(
            u"Erreur lors de la création d'un nouvel enregistrement dans la table des jours fériés : "_qs
            + texteErreur(e));
        return 0;
    }
}

void Disposition::SupprimerJourFerie(int identifiant)
{
    BaseDonnees& base = commun_.base();
    try {
        if (!tablePresente(base, QStringLiteral("JoursFerie"))) return;
        // A single statement, so no transaction; an unknown identifier deletes nothing and raises
        // no error.
        base.executer(QStringLiteral("DELETE FROM JoursFerie WHERE Identifiant = ?"), {identifiant});
    } catch (const std::exception& e) {
        commun_.services().dialogues.erreur(
            u"Erreur lors de la suppression dans la table des jours fériés : "_qs + texteErreur(e));
    }
}

} // namespace velorin
