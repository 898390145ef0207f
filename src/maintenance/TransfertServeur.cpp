/*
 * Copies the program's described tables from a data folder's SQLite file into an empty server
 * schema, or from a server schema into a new SQLite file, and proves each copy before keeping it.
 * Both directions read the table list from the program's structure description, then for each
 * table create it, copy its rows with their row numbers and add its indexes. Each table is then
 * compared on both sides, row count and an order-independent SHA-256 checksum of values written in
 * one normal form. The copy is committed only when every table matches. comparer runs that proof
 * alone, without copying. The progress advances once per copied table and once per checked table.
 */
#include "maintenance/TransfertServeur.h"

#include "base/Erreur.h"
#include "base/Progression.h"
#include "store/BaseDonnees.h"
#include "store/DMCommun.h"
#include "store/DescriptionStructures.h"
#include "store/Dialecte.h"
#include "store/VerificationTables.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSqlQuery>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace velorin {

namespace {

// A described column: its name, the first letter of its Type uppercased (a null character when
// Type is empty), and its Taille, which creerTable passes to dialecte::definitionColonne.
struct ColonneDecrite {
    QString nom;
    QChar code;
    int taille = 0;
};

// A described index: its name, fields and options, taken as raw strings and handed on to
// dialecte::creationIndex.
struct IndexDecrit {
    QString nom;
    QString champs;
    QString options;
};

// One table of the description, with its columns in the description's Ordre order; this column
// order is used by every SELECT list and INSERT built here.
struct TableDecrite {
    QString nom;
    QList<ColonneDecrite> colonnes;
    QList<IndexDecrit> index;
    // The numbered column (type A), when the table has one.
    QString colonneNumerotee;
};

// Rows read from the server at a time: the driver holds a whole result in memory.
constexpr int lignesParLecture = 20000;
// Values bound by one insertion into the server.
constexpr int valeursParInsertion = 4000;

// Gives the name as an identifier in the dialect of base's engine, so the same name is written per
// engine on each side.
QString id(const BaseDonnees& base, const QString& nom)
{
    return dialecte::identifiant(base.moteur(), nom);
}

// Columns coded C and M are texts: their values are copied as strings, and an empty text stays an
// empty text rather than becoming null.
bool estTexte(QChar code)
{
    return code == u'C' || code == u'M';
}

// The described tables, in the description's order; the archive register stays a file.
QList<TableDecrite> lireDescription(const QString& dossierProgramme)
{
    // Throws before anything is opened on the data side when the structure description is missing.
    const QString dossier = VerificationTables::dossierStructures(dossierProgramme);
    if (!DescriptionStructures::presente(dossier))
        throw Erreur(
            u"La description des tables est introuvable dans "_qs + QDir::toNativeSeparators(dossier) + u"."_qs);
    DescriptionStructures description;
    description.charger(dossier);
    QList<TableDecrite> tables;
    QHash<QString, int> rang;
    QSqlQuery champs = description.base().executer(
        QStringLiteral("SELECT NomTable, NomChamps, Type, Taille FROM ChampDescription ORDER BY Ordre"));
    while (champs.next()) {
        const QString table = champs.value(0).toString().trimmed();
        const QString colonne = champs.value(1).toString().trimmed();
        if (table.isEmpty() || colonne.isEmpty()) continue;
        // The archive register table is left out, so it is never created, copied or checked.
        if (table.compare(DMCommun::tableArchives(), Qt::CaseInsensitive) == 0) continue;
        // Tables are keyed in lowercase, so differently cased spellings of one table merge into
        // the first spelling seen. rang gives each table's position in tables, which keeps the
        // order of first appearance.
        if (!rang.contains(table.toLower())) {
            rang.insert(table.toLower(), static_cast<int>(tables.size()));
            tables.append({table, {}, {}, {}});
        }
        TableDecrite& decrite = tables[rang.value(table.toLower())];
        const QString type = champs.value(2).toString().trimmed();
        // An empty Type gives a null code. Such a column is passed through unchanged by
        // valeurPourServeur, and formeNormale still tries to read it as a number.
        const QChar code = type.isEmpty() ? QChar() : type.at(0).toUpper();
        decrite.colonnes.append({colonne, code, champs.value(3).toInt()});
        // Only the first A column of a table becomes its numbered column.
        if (code == u'A' && decrite.colonneNumerotee.isEmpty()) decrite.colonneNumerotee = colonne;
    }
    // The first query is released before the second one runs on the same description database.
    champs.finish();
    QSqlQuery index = description.base().executer(
        QStringLiteral("SELECT NomTable, NomIndex, Champs, Options FROM IndexDescription ORDER BY Ordre"));
    while (index.next()) {
        const QString table = index.value(0).toString().trimmed().toLower();
        // Indexes of tables that have no described columns, or of the archive register, are
        // dropped here.
        if (!rang.contains(table)) continue;
        tables[rang.value(table)].index.append(
            {index.value(1).toString(), index.value(2).toString(), index.value(3).toString()});
    }
    return tables;
}

// ---- Values

// A number as stored or as typed: an integer when it is a whole number, otherwise a real.
std::optional<QVariant> lireNombre(const QVariant& valeur)
{
    // Whole numbers come back as qlonglong and other numbers as double, so that callers can test
    // for an integer with typeId() == LongLong.
    switch (valeur.typeId()) {
    // A boolean reads as the integer 0 or 1.
    case QMetaType::Bool: return QVariant(qlonglong(valeur.toBool() ? 1 : 0));
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort: return QVariant(valeur.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = valeur.toDouble();
        // 9007199254740992 is 2^53. Below it a whole double converts to an integer without loss.
        // Examples: 12.0 gives the integer 12, 12.5 stays a real, and 1e20 stays a real.
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9007199254740992.0)
            return QVariant(static_cast<qlonglong>(d));
        return QVariant(d);
    }
    default: break;
    }
    // Any other type is read through its text. For example, "42" gives the integer 42.
    const QString texte = valeur.toString().trimmed();
    bool ok = false;
    const qlonglong entier = texte.toLongLong(&ok);
    if (ok) return QVariant(entier);
    // A decimal comma is accepted: "3,5" gives the real 3.5. The recursive call turns a whole
    // result such as "3,0" into the integer 3.
    const double d = QString(texte).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    // Text that is not a number, such as "abc", gives no value; callers refuse it or keep it
    // marked.
    if (!ok) return std::nullopt;
    return lireNombre(QVariant(d));
}

bool texteVide(const QVariant& valeur)
{
    // Only a string counts here; a null is handled by the callers before this test.
    return valeur.typeId() == QMetaType::QString && valeur.toString().trimmed().isEmpty();
}

Erreur valeurRefusee(const QString& table, const QString& colonne, const QVariant& valeur, const QString& genre)
{
    // genre is the French noun phrase ("une date", "un entier"...) completing the message.
    return Erreur(u"La valeur \""_qs + valeur.toString() + u"\" du champ "_qs + colonne + u" de la table "_qs + table
        + u" n'est pas "_qs + genre + u"."_qs);
}

// A value of the file as the server stores it in a column of that type. An empty text of a
// date, time or number column becomes null (counted in vides).
QVariant valeurPourServeur(const QString& table, const ColonneDecrite& colonne, const QVariant& valeur, qint64& vides)
{
    // A null stays null. A text column takes any value as its string.
    if (valeur.isNull()) return {};
    if (estTexte(colonne.code)) return valeur.toString();
    // An empty or blank text in a date, time, number or boolean column becomes null and is counted
    // in vides, which the report shows per table.
    if (texteVide(valeur)) {
        ++vides;
        return {};
    }
    switch (colonne.code.unicode()) {
    // dialecte::lireDate decides which forms are read as dates; anything it cannot read stops the
    // copy with a message naming the table and column.
    case 'D': {
        const QDate date = dialecte::lireDate(valeur);
        if (!date.isValid()) throw valeurRefusee(table, colonne.nom, valeur, u"une date"_qs);
        return dialecte::valeurDate(date);
    }
    case 'T': {
        try {
            // The time conversion is delegated to the dialect; its error is replaced by one that
            // names the table and column.
            return dialecte::valeurPourType(QStringLiteral("T"), valeur);
        } catch (const Erreur&) {
            throw valeurRefusee(table, colonne.nom, valeur, u"une heure"_qs);
        }
    }
    // The words true, vrai, false and faux are read in any case and with spaces trimmed. Any other
    // value must be a whole number and is kept as it is: "1" gives 1, "2" gives 2, and "0,5" is
    // refused.
    case 'B': {
        const QString mot = valeur.toString().trimmed().toLower();
        if (valeur.typeId() == QMetaType::QString) {
            if (mot == u"true"_qs || mot == u"vrai"_qs) return 1;
            if (mot == u"false"_qs || mot == u"faux"_qs) return 0;
        }
        const std::optional<QVariant> nombre = lireNombre(valeur);
        if (!nombre || nombre->typeId() != QMetaType::LongLong)
            throw valeurRefusee(table, colonne.nom, valeur, u"un booléen"_qs);
        return *nombre;
    }
    // Numbered and integer columns take whole numbers only: "7,0" gives 7, while "7,5" is refused.
    case 'A':
    case 'I': {
        const std::optional<QVariant> nombre = lireNombre(valeur);
        if (!nombre || nombre->typeId() != QMetaType::LongLong)
            throw valeurRefusee(table, colonne.nom, valeur, u"un entier"_qs);
        return *nombre;
    }
    // Real columns take any number, stored as a double: "3,25" gives 3.25.
    case 'F': {
        const std::optional<QVariant> nombre = lireNombre(valeur);
        if (!nombre) throw valeurRefusee(table, colonne.nom, valeur, u"un nombre"_qs);
        return nombre->toDouble();
    }
    default: return valeur;
    }
}

// A value of the server as the file stores it: dates "yyyy-MM-dd", times "hh:mm:ss".
QVariant valeurPourFichier(const QVariant& valeur)
{
    // Only date and time values are rewritten as text; every other value is passed on as the
    // server driver returned it.
    if (valeur.isNull()) return {};
    if (valeur.typeId() == QMetaType::QDate) return dialecte::valeurDate(valeur.toDate());
    if (valeur.typeId() == QMetaType::QTime) return dialecte::valeurHeure(valeur.toTime());
    return valeur;
}

// The text of a value for the proof, the same whichever engine it was read from: dates
// yyyy-MM-dd, times hh:mm:ss, numbers in full, null apart from every text. An empty text of
// a date, time or number column is null (it becomes one on the way). A value that is not of
// its column's type keeps its text, marked, so that it never equals a converted one.
QString formeNormale(QChar code, const QVariant& valeur)
{
    // Each form starts with a kind letter (N, T, D, H, I, R or ?), so values of different kinds
    // never give the same text. For example, the text "N" becomes "TN", never the null's "N".
    if (valeur.isNull()) return QStringLiteral("N");
    if (estTexte(code)) return u'T' + valeur.toString();
    if (texteVide(valeur)) return QStringLiteral("N");
    const QString brut = u'?' + valeur.toString();
    switch (code.unicode()) {
    case 'D': {
        const QDate date = dialecte::lireDate(valeur);
        return date.isValid() ? u'D' + date.toString(Qt::ISODate) : brut;
    }
    case 'T': {
        // A time is taken as a QTime or read from text as hh:mm:ss and then hh:mm. So "08:30" in
        // the file and the server's QTime 08:30 both give "H08:30:00".
        QTime heure = valeur.typeId() == QMetaType::QTime ? valeur.toTime() : QTime();
        const QString texte = valeur.toString().trimmed();
        if (!heure.isValid()) heure = QTime::fromString(texte, QStringLiteral("hh:mm:ss"));
        if (!heure.isValid()) heure = QTime::fromString(texte, QStringLiteral("hh:mm"));
        return heure.isValid() ? u'H' + heure.toString(QStringLiteral("hh:mm:ss")) : brut;
    }
    default: {
        QVariant lu = valeur;
        // Boolean words are read as 0 and 1, as valeurPourServeur stored them, so both sides give
        // the same form.
        if (code == u'B' && valeur.typeId() == QMetaType::QString) {
            const QString mot = valeur.toString().trimmed().toLower();
            if (mot == u"true"_qs || mot == u"vrai"_qs) lu = 1;
            if (mot == u"false"_qs || mot == u"faux"_qs) lu = 0;
        }
        const std::optional<QVariant> nombre = lireNombre(lu);
        if (!nombre) return brut;
        // 12 from one side and 12.0 from the other both give "I12".
        if (nombre->typeId() == QMetaType::LongLong) return u'I' + QString::number(nombre->toLongLong());
        // 17 significant digits keep distinct doubles from sharing one text.
        return u'R' + QString::number(nombre->toDouble(), 'g', 17);
    }
    }
}

// ---- The proof

// The rows of one table on one side: their number and a checksum of their values.
struct Empreinte {
    // The number of rows read on one side; a missing table gives 0.
    qint64 lignes = 0;
    QByteArray somme;
};

// Collects the rows' checksums. The engines do not order texts and nulls alike, so the rows
// are put in one order here, by their own checksum, before the table's is computed: the result
// is that of the rows sorted on all their columns, the same on both sides.
class Accumulateur {
public:
    // Each value is written as its byte length, a colon and its bytes. This way ("ab","c") and
    // ("a","bc") make different rows. premiere skips the row number the server read puts first.
    void ajouter(const QList<ColonneDecrite>& colonnes, const QSqlQuery& requete, int premiere)
    {
        QByteArray ligne;
        for (int i = 0; i < colonnes.size(); ++i) {
            const QByteArray forme = formeNormale(colonnes.at(i).code, requete.value(premiere + i)).toUtf8();
            ligne += QByteArray::number(forme.size());
            ligne += ':';
            ligne += forme;
        }
        sommes_.push_back(QCryptographicHash::hash(ligne, QCryptographicHash::Sha256));
    }
    Empreinte resultat()
    {
        // Sorting the row checksums makes the result independent of reading order. Duplicate rows
        // are all kept, so a row present twice on one side and once on the other changes the
        // result.
        std::sort(sommes_.begin(), sommes_.end());
        QCryptographicHash total(QCryptographicHash::Sha256);
        for (const QByteArray& somme : sommes_) total.addData(somme);
        // An empty table gives 0 rows and the checksum of no data, the same on both sides.
        return {static_cast<qint64>(sommes_.size()), total.result()};
    }

private:
    std::vector<QByteArray> sommes_;
};

// The described columns as a SELECT list: null for a column the table lacks.
QString listeLecture(const BaseDonnees& base, const TableDecrite& table, const QStringList& presentes)
{
    // presentes holds lowercase names. A described column the table lacks is read as NULL, so
    // every side returns one value per described column, in the same positions.
    QStringList liste;
    for (const ColonneDecrite& colonne : table.colonnes)
        liste.append(presentes.contains(colonne.nom.toLower()) ? id(base, colonne.nom) : QStringLiteral("NULL"));
    return liste.join(QStringLiteral(", "));
}

QStringList colonnesEnMinuscules(BaseDonnees& base, const QString& table)
{
    QStringList noms = base.colonnes(table);
    for (QString& nom : noms) nom = nom.toLower();
    return noms;
}

void suivre(Progression* progression, const QString& libelle)
{
    if (!progression) return;
    progression->setLibelle(libelle);
    // Each call advances the progress by one step: one step per table for copying and one for
    // checking, against the maximum set by commencer.
    progression->setPosition(progression->position() + 1);
    progression->traiterEvenements();
}

// Reads a table of the server in pieces, by its row number, the row number first in each row.
template <typename Traitement>
void lireServeur(BaseDonnees& serveur, const TableDecrite& table, Progression* progression, Traitement traiter)
{
    // The server is read page by page on the row-number column: each query asks for the rows after
    // the last number seen, in order, limited to lignesParLecture.
    const QString ligne = dialecte::colonneLigne();
    const QString sql = u"SELECT "_qs + ligne + u", "_qs
        + listeLecture(serveur, table, colonnesEnMinuscules(serveur, table.nom)) + u" FROM "_qs + id(serveur, table.nom)
        + u" WHERE "_qs + ligne + u" > ? ORDER BY "_qs + ligne + u" LIMIT "_qs + QString::number(lignesParLecture);
    // -1 lets the first page start at the smallest row number, provided numbers are not negative.
    qlonglong derniere = -1;
    for (;;) {
        QSqlQuery requete = serveur.executer(sql, {derniere});
        int lues = 0;
        while (requete.next()) {
            // The row number is column 0; traiter finds the described columns from index 1.
            derniere = requete.value(0).toLongLong();
            traiter(requete);
            ++lues;
        }
        // A short page is the last one. Example: 45000 rows are read as 20000, 20000 and 5000;
        // exactly 40000 rows need a third query that returns nothing.
        if (lues < lignesParLecture) return;
        // Events are processed between pages, which keeps the window responsive during long reads.
        if (progression) progression->traiterEvenements();
    }
}

Empreinte empreinte(BaseDonnees& base, const TableDecrite& table, Progression* progression)
{
    Accumulateur accumulateur;
    // A table absent from one side counts as empty there, so it matches an empty table on the
    // other side.
    if (!base.tableExiste(table.nom)) return accumulateur.resultat();
    if (base.surServeur()) {
        lireServeur(base, table, progression,
            [&](const QSqlQuery& requete) { accumulateur.ajouter(table.colonnes, requete, 1); });
        return accumulateur.resultat();
    }
    // The file is read in one query, without a row number, so its columns start at index 0.
    QSqlQuery requete = base.executer(u"SELECT "_qs + listeLecture(base, table, colonnesEnMinuscules(base, table.nom))
        + u" FROM "_qs + id(base, table.nom));
    while (requete.next()) accumulateur.ajouter(table.colonnes, requete, 0);
    return accumulateur.resultat();
}

void prouver(BaseDonnees& fichier, BaseDonnees& serveur, const QList<TableDecrite>& tables,
    const QHash<QString, qint64>& vides, Progression* progression, BilanTransfert& bilan)
{
    for (const TableDecrite& table : tables) {
        // Both sides of a table are read one after the other, counting a single step.
        suivre(progression, u"Contrôle de la table "_qs + table.nom);
        const Empreinte cote = empreinte(fichier, table, progression);
        const Empreinte autre = empreinte(serveur, table, progression);
        TableTransferee resultat;
        resultat.nom = table.nom;
        resultat.lignesSQLite = cote.lignes;
        resultat.lignesServeur = autre.lignes;
        resultat.sommesEgales = cote.somme == autre.somme;
        // vides is empty when comparing or exporting, so its value() then gives 0 for every table.
        resultat.videsDevenusNuls = vides.value(table.nom);
        bilan.tables.append(resultat);
    }
}

// ---- Creation

void creerTable(BaseDonnees& base, const TableDecrite& table)
{
    // Columns are created in description order, with the type definition the dialect gives for
    // each code and size on this engine.
    QStringList definitions;
    for (const ColonneDecrite& colonne : table.colonnes)
        definitions.append(
            id(base, colonne.nom) + dialecte::definitionColonne(base.moteur(), QString(colonne.code), colonne.taille));
    base.executer(
        u"CREATE TABLE "_qs + id(base, table.nom) + u" (\n"_qs + definitions.join(QStringLiteral(",\n")) + u" )"_qs);
}

void creerIndex(BaseDonnees& base, const TableDecrite& table)
{
    QSet<QString> crees;
    for (const IndexDecrit& index : table.index) {
        // Names are compared through the dialect's final index name in lowercase, so two
        // descriptions that lead to the same index create it only once.
        const QString nom = dialecte::nomIndex(table.nom, index.nom).toLower();
        if (crees.contains(nom)) continue;
        crees.insert(nom);
        base.executer(dialecte::creationIndex(base.moteur(), table.nom, index.nom, index.champs, index.options));
    }
}

QStringList tablesNonDecrites(BaseDonnees& base, const QList<TableDecrite>& tables)
{
    QSet<QString> decrites;
    for (const TableDecrite& table : tables) decrites.insert(table.nom.toLower());
    QStringList ignorees;
    for (const QString& nom : base.tables()) {
        // SQLite's own sqlite_ tables are not reported. The other undescribed tables are listed,
        // sorted without regard to case, for the report.
        if (nom.startsWith(u"sqlite_"_qs, Qt::CaseInsensitive) || decrites.contains(nom.toLower())) continue;
        ignorees.append(nom);
    }
    ignorees.sort(Qt::CaseInsensitive);
    return ignorees;
}

QString fichierDe(const QString& dossierDonnees)
{
    return QDir(dossierDonnees).filePath(DMCommun::nomBase());
}

// The data folder's database file, which must be there.
QString fichierPresent(const QString& dossierDonnees)
{
    const QString chemin = fichierDe(dossierDonnees);
    // Fails with a message naming the folder when the data file is missing, before any connection
    // is made.
    if (!QFileInfo::exists(chemin))
        throw Erreur(u"Le dossier "_qs + QDir::toNativeSeparators(dossierDonnees)
            + u" ne contient pas de fichier de données "_qs + DMCommun::nomBase() + u"."_qs);
    return chemin;
}

// ---- Copies

// Writes rows into the server by groups, one statement binding the values of many rows.
class InsertionGroupee {
public:
    // parGroupe_ is 4000 values divided by the column count, and at least 1. For example, 9
    // described columns plus the row number give 400 rows per statement, while 5000 columns give
    // 1. The full-group statement text is built once.
    InsertionGroupee(BaseDonnees& base, const QString& table, const QStringList& colonnes)
        : base_(base)
        , debut_(
              u"INSERT INTO "_qs + id(base, table) + u" ("_qs + colonnes.join(QStringLiteral(", ")) + u") VALUES "_qs)
        , marques_(u"("_qs + QStringList(colonnes.size(), QStringLiteral("?")).join(QStringLiteral(", ")) + u")"_qs)
        , parGroupe_(std::max(1, valeursParInsertion / static_cast<int>(colonnes.size())))
        , complet_(instruction(parGroupe_))
    {
    }
    void ajouter(const QVariantList& ligne)
    {
        valeurs_ += ligne;
        // A group is sent as soon as it is full, so at most parGroupe_ rows are held in memory.
        if (++lignes_ == parGroupe_) vider();
    }
    void vider()
    {
        // Calling with nothing pending does nothing, so the final vider after the loop needs no
        // check.
        if (lignes_ == 0) return;
        // A full group uses the text built once, through executerPreparee; the last, shorter group
        // gets a text with just its number of rows.
        if (lignes_ == parGroupe_)
            base_.executerPreparee(complet_, valeurs_).finish();
        else
            base_.executer(instruction(lignes_), valeurs_);
        // Values and row count are reset together, so the next group starts empty.
        valeurs_.clear();
        lignes_ = 0;
    }

private:
    QString instruction(int lignes) const { return debut_ + QStringList(lignes, marques_).join(QStringLiteral(", ")); }

    BaseDonnees& base_;
    QString debut_;
    QString marques_;
    int parGroupe_;
    QString complet_;
    QVariantList valeurs_;
    int lignes_ = 0;
};

// Copies a table of the file into the server, row numbers included, and returns the number of
// empty texts that became nulls.
qint64 copierVersServeur(
    BaseDonnees& fichier, BaseDonnees& serveur, const TableDecrite& table, Progression* progression)
{
    // A described table missing from the file is left uncreated on the data side here and reports
    // no empty values.
    if (!fichier.tableExiste(table.nom)) return 0;
    const QStringList presentes = colonnesEnMinuscules(fichier, table.nom);
    QStringList colonnes;
    for (const ColonneDecrite& colonne : table.colonnes) colonnes.append(id(serveur, colonne.nom));
    // The row-number column is appended last, matching each value list, which ends with the file's
    // rowid.
    colonnes.append(dialecte::colonneLigne());
    InsertionGroupee insertion(serveur, table.nom, colonnes);
    qint64 vides = 0;
    qint64 lues = 0;
    // rowid is read first and the rows come in rowid order; the described values are therefore at
    // index i + 1.
    QSqlQuery requete = fichier.executer(u"SELECT rowid, "_qs + listeLecture(fichier, table, presentes) + u" FROM "_qs
        + id(fichier, table.nom) + u" ORDER BY rowid"_qs);
    QVariantList ligne;
    while (requete.next()) {
        ligne.clear();
        for (int i = 0; i < table.colonnes.size(); ++i)
            ligne.append(valeurPourServeur(table.nom, table.colonnes.at(i), requete.value(i + 1), vides));
        ligne.append(requete.value(0).toLongLong());
        insertion.ajouter(ligne);
        // Events are processed every 5000 rows read.
        if (progression && ++lues % 5000 == 0) progression->traiterEvenements();
    }
    // The rows of the last, incomplete group are sent here.
    insertion.vider();

    // The server numbers new rows after the last one copied, as SQLite would have: for a
    // numbered column, after the highest number it ever gave.
    const auto recaler = [&](const QString& colonne, qlonglong plancher) {
        // setval with false makes the sequence's next value exactly the one given. Example: a
        // highest copied number of 120 with sqlite_sequence at 150 gives 151; an empty table with
        // floor 0 starts at 1.
        serveur.executer(u"SELECT setval(pg_get_serial_sequence(?, ?), GREATEST(COALESCE(MAX("_qs + id(serveur, colonne)
                + u"), 0), ?) + 1, false) FROM "_qs + id(serveur, table.nom),
            {id(serveur, table.nom), colonne.toLower(), plancher});
    };
    qlonglong plancher = 0;
    if (!table.colonneNumerotee.isEmpty()) {
        // sqlite_sequence holds the highest number SQLite ever gave a table's AUTOINCREMENT
        // column. Using it as the floor keeps the numbers of deleted rows from being given again.
        if (fichier.tableExiste(QStringLiteral("sqlite_sequence")))
            plancher = fichier
                           .valeur(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ? COLLATE NOCASE"),
                               {table.nom})
                           .toLongLong();
        recaler(table.colonneNumerotee, plancher);
    }
    // The row-number column is moved past the highest copied value too, so that new rows do not
    // reuse a copied number.
    recaler(dialecte::colonneLigne(), 0);
    return vides;
}

void copierVersFichier(BaseDonnees& serveur, BaseDonnees& fichier, const TableDecrite& table, Progression* progression)
{
    if (!serveur.tableExiste(table.nom)) return;
    // A numbered column is the file's row number itself; any other table keeps the server's.
    const bool avecLigne = table.colonneNumerotee.isEmpty();
    QStringList colonnes;
    for (const ColonneDecrite& colonne : table.colonnes) colonnes.append(id(fichier, colonne.nom));
    if (avecLigne) colonnes.append(QStringLiteral("rowid"));
    const QString insertion = u"INSERT INTO "_qs + id(fichier, table.nom) + u" ("_qs
        + colonnes.join(QStringLiteral(", ")) + u") VALUES ("_qs
        + QStringList(colonnes.size(), QStringLiteral("?")).join(QStringLiteral(", ")) + u")"_qs;
    QVariantList ligne;
    // Each server row is inserted with its own statement; finish releases it before the next row.
    lireServeur(serveur, table, progression, [&](const QSqlQuery& requete) {
        ligne.clear();
        // The server read puts the row number at index 0, so the described values start at index
        // 1.
        for (int i = 0; i < table.colonnes.size(); ++i) ligne.append(valeurPourFichier(requete.value(i + 1)));
        if (avecLigne) ligne.append(requete.value(0).toLongLong());
        fichier.executerPreparee(insertion, ligne).finish();
    });
}

void commencer(Progression* progression, int etapes)
{
    // The maximum is a number of steps: twice the table count for a transfer, and the table count
    // alone for a comparison.
    if (!progression) return;
    progression->setMaximum(etapes);
    progression->setPosition(0);
}

void terminer(Progression* progression, const QString& libelle)
{
    if (!progression) return;
    // The bar is filled to its end whatever steps were counted on the way.
    progression->setPosition(progression->maximum());
    progression->setLibelle(libelle);
    progression->traiterEvenements();
}

QString libelleCopie(const BilanTransfert& bilan)
{
    // Based on effectue, which is set only when every table matched and the copy was kept.
    return bilan.effectue ? u"Les données sont copiées et contrôlées."_qs
                          : u"Des tables diffèrent : la copie n'a pas été gardée."_qs;
}

} // namespace

// ---------------------------------------------------------------- report

bool BilanTransfert::egal() const
{
    // With no tables, all_of gives true.
    return std::all_of(tables.cbegin(), tables.cend(), [](const TableTransferee& t) { return t.egale(); });
}

qint64 BilanTransfert::videsDevenusNuls() const
{
    qint64 total = 0;
    for (const TableTransferee& table : tables) total += table.videsDevenusNuls;
    return total;
}

QStringList BilanTransfert::tablesDifferentes() const
{
    QStringList noms;
    for (const TableTransferee& table : tables)
        if (!table.egale()) noms.append(table.nom);
    return noms;
}

QString BilanTransfert::texte() const
{
    QStringList lignes;
    // One line per table, with both row counts and whether the table matched.
    for (const TableTransferee& table : tables)
        lignes.append(u"%1 : %2 lignes dans le fichier, %3 sur le serveur, %4"_qs.arg(table.nom,
            QString::number(table.lignesSQLite), QString::number(table.lignesServeur),
            table.egale() ? u"identiques"_qs : u"DIFFÉRENTES"_qs));
    if (!tablesIgnorees.isEmpty())
        lignes.append(u"Tables de travail non copiées : "_qs + tablesIgnorees.join(QStringLiteral(", ")));
    // The empty values that became nulls are listed per table only when there is at least one.
    if (videsDevenusNuls() > 0) {
        QStringList detail;
        for (const TableTransferee& table : tables)
            if (table.videsDevenusNuls > 0)
                detail.append(u"%1 : %2"_qs.arg(table.nom, QString::number(table.videsDevenusNuls)));
        lignes.append(u"Dates, heures ou nombres vides devenus des valeurs nulles : %1 ("_qs.arg(videsDevenusNuls())
            + detail.join(QStringLiteral(", ")) + u")"_qs);
    }
    if (egal())
        lignes.append(u"Toutes les tables sont identiques des deux côtés."_qs);
    else
        lignes.append(u"Tables différentes : "_qs + tablesDifferentes().join(QStringLiteral(", ")) + u"."_qs);
    return lignes.join(u'\n');
}

// ---------------------------------------------------------------- transfers

TransfertServeur::TransfertServeur(QString dossierProgramme, Progression* progression)
    : dossierProgramme_(std::move(dossierProgramme))
    , progression_(progression)
{
}

BilanTransfert TransfertServeur::transfererVersServeur(
    const QString& dossierDonnees, const ParamServeur& serveur, const QDateTime& retrait)
{
    // The description is read before connecting, so a missing description fails without touching
    // the server.
    const QList<TableDecrite> tables = lireDescription(dossierProgramme_);
    const QString chemin = fichierPresent(dossierDonnees);
    if (progression_) progression_->setLibelle(u"Connexion au serveur..."_qs);
    BaseDonnees cible;
    cible.ouvrirServeur(serveur);
    QStringList presentes;
    // Every described table is checked, but the message names only the first five, followed by
    // "..." when there are more.
    for (const TableDecrite& table : tables)
        if (cible.tableExiste(table.nom)) presentes.append(table.nom);
    if (!presentes.isEmpty())
        throw Erreur(u"Le schéma "_qs + serveur.schema + u" de la base "_qs + serveur.base
            + u" contient déjà des tables du programme ("_qs + presentes.mid(0, 5).join(QStringLiteral(", "))
            + (presentes.size() > 5 ? u"..."_qs : QString())
            + u") : les données ne sont copiées que dans un schéma vide. Rien n'a été modifié."_qs);

    BaseDonnees fichier;
    fichier.ouvrir(chemin);
    BilanTransfert bilan;
    // Tables of the file that are not described are only reported; they are not copied.
    bilan.tablesIgnorees = tablesNonDecrites(fichier, tables);
    // Two steps per table: its copy, then its check.
    commencer(progression_, static_cast<int>(tables.size()) * 2);
    // The file's write lock is held to the end: no workstation changes it during the copy, and
    // it is released without any write.
    Transaction lecture(fichier);
    // The server's writes wait for valider below, taken only when the proof succeeds.
    Transaction ecriture(cible);
    QHash<QString, qint64> vides;
    for (const TableDecrite& table : tables) {
        suivre(progression_, u"Copie de la table "_qs + table.nom);
        try {
            creerTable(cible, table);
            vides.insert(table.nom, copierVersServeur(fichier, cible, table, progression_));
            // Indexes are created after the rows, so the rows go in without index upkeep.
            creerIndex(cible, table);
        } catch (const std::exception& e) {
            // The table's name is added to whatever error stopped its creation, copy or indexes.
            throw Erreur(u"Copie de la table "_qs + table.nom + u" : "_qs + texteErreur(e)
                + u"\nLa copie a été annulée, rien n'a été modifié sur le serveur."_qs);
        }
    }
    // The proof runs inside the same transactions, so the server side reads the rows just written.
    prouver(fichier, cible, tables, vides, progression_, bilan);
    // The copy is committed only when every table matches. Otherwise effectue stays false and the
    // report names the differing tables.
    if (bilan.egal()) {
        ecriture.valider();
        bilan.effectue = true;
        // An invalid retrait keeps the file in place. A failed rename is recorded in echecRetrait;
        // the committed copy stays.
        if (retrait.isValid()) {
            try {
                bilan.fichierRetire = retirerFichier(dossierDonnees, retrait);
            } catch (const std::exception& e) {
                bilan.echecRetrait = texteErreur(e);
            }
        }
        // The server plans its statements on statistics it gathers in the background a while
        // after a change: gathered now, so that the first workstations on the copied data do
        // not read whole tables where an index would serve. Only an optimisation: a failure is
        // left to the background gathering.
        for (const TableDecrite& table : tables) {
            // Each table is analysed on its own, so one failure does not stop the others.
            try {
                cible.executer(u"ANALYZE "_qs + table.nom);
            } catch (const std::exception&) {
            }
        }
    }
    // The final label says whether the copy was kept.
    terminer(progression_, libelleCopie(bilan));
    return bilan;
}

BilanTransfert TransfertServeur::exporterVersSQLite(const ParamServeur& serveur, const QString& dossierDonnees)
{
    const QList<TableDecrite> tables = lireDescription(dossierProgramme_);
    const QString chemin = fichierDe(dossierDonnees);
    // An existing data file is never overwritten; the folder must not hold one.
    if (QFileInfo::exists(chemin))
        throw Erreur(u"Le dossier "_qs + QDir::toNativeSeparators(dossierDonnees) + u" contient déjà un fichier "_qs
            + DMCommun::nomBase() + u" : choisissez un dossier vide."_qs);
    if (!QDir().mkpath(dossierDonnees))
        throw Erreur(u"Impossible de créer le dossier "_qs + QDir::toNativeSeparators(dossierDonnees) + u"."_qs);
    if (progression_) progression_->setLibelle(u"Connexion au serveur..."_qs);
    BaseDonnees source;
    source.ouvrirServeur(serveur);
    // At least one described table must exist on the server; the missing ones are simply skipped
    // by the copy.
    if (std::none_of(tables.cbegin(), tables.cend(), [&](const TableDecrite& t) { return source.tableExiste(t.nom); }))
        throw Erreur(u"Le schéma "_qs + serveur.schema + u" de la base "_qs + serveur.base
            + u" ne contient aucune table du programme."_qs);

    BilanTransfert bilan;
    bilan.tablesIgnorees = tablesNonDecrites(source, tables);
    commencer(progression_, static_cast<int>(tables.size()) * 2);
    {
        // The file is opened in this inner block so that it is closed before any removal below.
        BaseDonnees fichier;
        fichier.ouvrir(chemin);
        try {
            // The program's writers take the same lock: the schema does not change meanwhile.
            Transaction lecture(source);
            Transaction ecriture(fichier);
            for (const TableDecrite& table : tables) {
                suivre(progression_, u"Copie de la table "_qs + table.nom);
                try {
                    creerTable(fichier, table);
                    copierVersFichier(source, fichier, table, progression_);
                    creerIndex(fichier, table);
                } catch (const std::exception& e) {
                    throw Erreur(u"Copie de la table "_qs + table.nom + u" : "_qs + texteErreur(e));
                }
            }
            // No empty values are counted in this direction, so the report shows none.
            prouver(fichier, source, tables, {}, progression_, bilan);
            if (bilan.egal()) {
                ecriture.valider();
                bilan.effectue = true;
            }
        } catch (...) {
            fichier.fermer();
            QFile::remove(chemin);
            throw;
        }
        fichier.fermer();
    }
    // A copy that did not match is deleted too, so only a proven file remains in the folder.
    if (!bilan.effectue) QFile::remove(chemin);
    terminer(progression_, libelleCopie(bilan));
    return bilan;
}

// Nothing is copied or written: each table is checked on both sides, one step per table.
BilanTransfert TransfertServeur::comparer(const QString& dossierDonnees, const ParamServeur& serveur)
{
    const QList<TableDecrite> tables = lireDescription(dossierProgramme_);
    const QString chemin = fichierPresent(dossierDonnees);
    BaseDonnees fichier;
    fichier.ouvrir(chemin);
    BaseDonnees cible;
    cible.ouvrirServeur(serveur);
    BilanTransfert bilan;
    // The ignored tables are those of the file.
    bilan.tablesIgnorees = tablesNonDecrites(fichier, tables);
    commencer(progression_, static_cast<int>(tables.size()));
    prouver(fichier, cible, tables, {}, progression_, bilan);
    terminer(progression_, bilan.egal() ? u"Toutes les tables sont identiques."_qs : u"Des tables diffèrent."_qs);
    return bilan;
}

QString TransfertServeur::retirerFichier(const QString& dossierDonnees, const QDateTime& maintenant)
{
    const QString chemin = fichierDe(dossierDonnees);
    // The suffix carries the moment as yyyyMMdd-HHmmss, so successive transfers of one folder get
    // different names.
    const QString nouveau = chemin + u".transfere-"_qs + maintenant.toString(u"yyyyMMdd-HHmmss"_qs);
    if (!QFile::rename(chemin, nouveau))
        throw Erreur(u"Le fichier "_qs + QDir::toNativeSeparators(chemin) + u" n'a pas pu être renommé en "_qs
            + QDir::toNativeSeparators(nouveau) + u"."_qs);
    // What SQLite may keep beside it goes with it.
    for (const QString& suffixe : {u"-wal"_qs, u"-shm"_qs, u"-journal"_qs})
        if (QFileInfo::exists(chemin + suffixe)) QFile::rename(chemin + suffixe, nouveau + suffixe);
    return nouveau;
}

} // namespace velorin
