/*
 * Reads the two tab-separated schema description files, checks every line of both, then copies
 * them into two tables of a private in-memory database. charger finds both files with the case
 * ignored and has lireLignes cut each into numbered data lines after its header. It then checks
 * table and column names, sizes, type codes, duplicates and index columns over all lines before
 * the database is opened. inserer then creates each table and fills it in one transaction, with an
 * Ordre column keeping the file's order. Any faulty line throws Erreur through ligneEndommagee,
 * naming the file and the line, before any table is created.
 */
#include "store/DescriptionStructures.h"

#include "base/Erreur.h"
#include "base/Fichiers.h"
#include "store/Dialecte.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace velorin {

namespace {
// Parallel to typesChamps: typesChamps[i] is the SQL type of colonnesChamps[i], and inserer
// converts a field to a number only where that type is INTEGER.
const QStringList colonnesChamps{u"NomTable"_qs, u"NomChamps"_qs, u"Type"_qs, u"Taille"_qs, u"Nom"_qs, u"ValDef"_qs};
const QStringList typesChamps{u"TEXT"_qs, u"TEXT"_qs, u"TEXT"_qs, u"INTEGER"_qs, u"TEXT"_qs, u"TEXT"_qs};
const QStringList colonnesIndex{u"NomTable"_qs, u"NomIndex"_qs, u"Champs"_qs, u"Options"_qs};
const QStringList typesIndex{u"TEXT"_qs, u"TEXT"_qs, u"TEXT"_qs, u"TEXT"_qs};

// An ASCII letter or underscore followed by letters, digits or underscores: "Nom_Client" passes,
// "Nom Client", "2e" and an empty name are refused.
bool estIdentifiant(const QString& nom)
{
    static const QRegularExpression motif(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return motif.match(nom).hasMatch();
}

// Marked noreturn so that every refuser call below stops the reading at once.
[[noreturn]] void ligneEndommagee(const QString& chemin, int numero, const QString& raison)
{
    throw Erreur(u"La description des tables est endommagée, aucune table n'a été modifiée.\n"_qs + u"Fichier "_qs
        + QDir::toNativeSeparators(chemin) + u", ligne "_qs + QString::number(numero) + u" : "_qs + raison);
}

// A missing trailing column gives an empty string, so a short line reads as if its last fields
// were empty.
QString champ(const QStringList& champs, int i)
{
    return champs.value(i).trimmed();
}
} // namespace

bool DescriptionStructures::presente(const QString& dossierStructures)
{
    return !fichiers::trouverSansCasse(dossierStructures, fichierChamps()).isEmpty()
        && !fichiers::trouverSansCasse(dossierStructures, fichierIndex()).isEmpty();
}

void DescriptionStructures::charger(const QString& dossierStructures)
{
    const QString cheminChamps = fichiers::trouverSansCasse(dossierStructures, fichierChamps());
    const QString cheminIndex = fichiers::trouverSansCasse(dossierStructures, fichierIndex());
    // The column counts, 6 and 4, are the most fields a line of each file may have.
    const QList<Ligne> champs = lireLignes(cheminChamps, fichierChamps(), static_cast<int>(colonnesChamps.size()));
    const QList<Ligne> index = lireLignes(cheminIndex, fichierIndex(), static_cast<int>(colonnesIndex.size()));

    // Everything is checked before anything is used: a faulty line must never be read as
    // a column that is no longer described.
    QHash<QString, QSet<QString>> decrits;
    for (const Ligne& ligne : champs) {
        const QString table = champ(ligne.champs, 0);
        const QString colonne = champ(ligne.champs, 1);
        const QString type = champ(ligne.champs, 2);
        const QString texteTaille = champ(ligne.champs, 3);
        const auto refuser = [&](const QString& raison) { ligneEndommagee(cheminChamps, ligne.numero, raison); };
        if (!estIdentifiant(table)) refuser(u"le nom de table \""_qs + table + u"\" est incorrect."_qs);
        if (!estIdentifiant(colonne))
            refuser(u"le nom de champ \""_qs + colonne + u"\" de la table "_qs + table + u" est incorrect."_qs);
        bool entier = true;
        // An empty size counts as 0 and as a whole number; "12a" fails toInt and "-3" is refused
        // as negative.
        const int taille = texteTaille.isEmpty() ? 0 : texteTaille.toInt(&entier);
        if (!entier || taille < 0)
            refuser(u"la taille \""_qs + texteTaille + u"\" du champ "_qs + colonne + u" n'est pas un nombre."_qs);
        // The type code is checked by asking the SQLite dialect for a column definition: an empty
        // one means the code is unknown.
        if (dialecte::definitionColonne(Moteur::SQLite, type, taille).isEmpty())
            refuser(u"type de champ inconnu \""_qs + type + u"\" pour le champ "_qs + colonne + u"."_qs);
        // A type starting with C needs a positive size: Taille empty gives 0 and the line is
        // refused.
        if (type.at(0).toUpper() == QLatin1Char('C') && taille <= 0)
            refuser(u"le champ "_qs + colonne + u" de type C n'a pas de taille."_qs);
        // Tables and columns are keyed in lower case, so Client/Nom and client/NOM count as the
        // same column described twice.
        QSet<QString>& colonnes = decrits[table.toLower()];
        if (colonnes.contains(colonne.toLower()))
            refuser(u"le champ "_qs + colonne + u" de la table "_qs + table + u" est décrit deux fois."_qs);
        colonnes.insert(colonne.toLower());
    }
    if (champs.isEmpty()) ligneEndommagee(cheminChamps, 1, u"le fichier ne décrit aucune table."_qs);

    for (const Ligne& ligne : index) {
        const QString table = champ(ligne.champs, 0);
        const QString nom = champ(ligne.champs, 1);
        const auto refuser = [&](const QString& raison) { ligneEndommagee(cheminIndex, ligne.numero, raison); };
        // The index's table and each of its columns are matched without regard to case against the
        // descriptions just checked.
        if (!decrits.contains(table.toLower()))
            refuser(
                u"la table \""_qs + table + u"\" de l'index n'est pas décrite dans "_qs + fichierChamps() + u"."_qs);
        // An index may have no name; only a given one must be an identifier.
        if (!nom.isEmpty() && !estIdentifiant(nom)) refuser(u"le nom d'index \""_qs + nom + u"\" est incorrect."_qs);
        const QStringList colonnes = dialecte::champsIndex(champ(ligne.champs, 2));
        if (colonnes.isEmpty()) refuser(u"l'index n'a pas de champ."_qs);
        for (const QString& colonne : colonnes)
            if (!decrits.value(table.toLower()).contains(colonne.toLower()))
                refuser(u"l'index porte sur le champ \""_qs + colonne
                    + u"\", qui n'est pas un champ décrit de la table "_qs + table + u"."_qs);
    }

    // Opened only once both files passed, so a faulty file leaves no database behind.
    base_.ouvrirEnMemoire();
    inserer(QStringLiteral("ChampDescription"), colonnesChamps, typesChamps, champs);
    inserer(QStringLiteral("IndexDescription"), colonnesIndex, typesIndex, index);
}

QList<DescriptionStructures::Ligne> DescriptionStructures::lireLignes(
    const QString& chemin, const QString& nomFichier, int nombreColonnes)
{
    QFile fichier(chemin);
    if (chemin.isEmpty() || !fichier.open(QIODevice::ReadOnly))
        throw Erreur(QStringLiteral("Impossible de lire le fichier %1").arg(chemin.isEmpty() ? nomFichier : chemin));
    const QByteArray contenu = fichier.readAll();
    // A file ending with a line break splits into a last empty piece, which the loop skips as
    // blank.
    const QStringList lignes = QString::fromUtf8(contenu).split(QLatin1Char('\n'));
    // Every line ends with a line break: a last line without one is a file cut short.
    if (!contenu.isEmpty() && !contenu.endsWith('\n'))
        ligneEndommagee(
            chemin, static_cast<int>(lignes.size()), u"la ligne est incomplète : le fichier a été tronqué."_qs);

    QList<Ligne> resultat;
    bool entete = true;
    for (int i = 0; i < lignes.size(); ++i) {
        QString ligne = lignes.at(i);
        // Lines ending with CR LF are read like lines ending with LF.
        if (ligne.endsWith(QLatin1Char('\r'))) ligne.chop(1);
        // A comment needs '#' in the first column; blank and comment lines are skipped before the
        // header too.
        if (ligne.trimmed().isEmpty() || ligne.startsWith(QLatin1Char('#'))) continue;
        // The first line that is neither blank nor a comment is the header and is not checked.
        if (entete) {
            entete = false;
            continue;
        }
        const QStringList champs = ligne.split(QLatin1Char('\t'));
        // More fields than columns is refused, fewer is accepted and read as empty fields.
        if (champs.size() > nombreColonnes)
            ligneEndommagee(chemin, i + 1,
                u"la ligne a %1 colonnes au lieu de %2 au plus."_qs.arg(champs.size()).arg(nombreColonnes));
        // numero is the 1-based line in the file, counting blank and comment lines, so messages
        // point at the real line.
        resultat.append({i + 1, champs});
    }
    // No header at all means an empty file or one with only blanks and comments.
    if (entete) ligneEndommagee(chemin, 1, u"le fichier est vide."_qs);
    return resultat;
}

void DescriptionStructures::inserer(
    const QString& table, const QStringList& colonnes, const QStringList& types, const QList<Ligne>& lignes)
{
    // Ordre keeps the file's row order, which is the column order of each table.
    QStringList definitions{QStringLiteral("Ordre INTEGER")};
    for (int i = 0; i < colonnes.size(); ++i) definitions.append(colonnes[i] + QLatin1Char(' ') + types[i]);
    base_.executer(QStringLiteral("CREATE TABLE %1 (%2)").arg(table, definitions.join(QStringLiteral(", "))));

    // One placeholder per column plus one for Ordre: 7 for ChampDescription, 5 for
    // IndexDescription.
    QStringList marques(colonnes.size() + 1, QStringLiteral("?"));
    const QString insertion = QStringLiteral("INSERT INTO %1 (Ordre, %2) VALUES (%3)")
                                  .arg(table, colonnes.join(QStringLiteral(", ")), marques.join(QStringLiteral(", ")));
    // All rows of the table go in one transaction, committed only after every insert.
    Transaction transaction(base_);
    int ordre = 0;
    for (const Ligne& ligne : lignes) {
        // Ordre starts at 1 and follows the data lines in file order.
        QVariantList valeurs{++ordre};
        for (int i = 0; i < colonnes.size(); ++i) {
            const QString valeur = champ(ligne.champs, i);
            // An empty field is stored as null, and only INTEGER columns are converted with toInt.
            if (valeur.isEmpty())
                valeurs.append(QVariant());
            else if (types[i] == QLatin1String("INTEGER"))
                valeurs.append(valeur.toInt());
            else
                valeurs.append(valeur);
        }
        base_.executer(insertion, valeurs);
    }
    transaction.valider();
}

} // namespace velorin
