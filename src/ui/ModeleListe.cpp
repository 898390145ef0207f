/*
 * Holds the result of an SQL query in memory and shows chosen fields of it in a grid. charger()
 * reads every row as a list of values, keeps a typed description of each result column, guessing
 * the type from the values when none is given, and maps each grid column to its result column by
 * name. texte() builds a cell's text from a per-field format when one is set, otherwise from
 * texteParDefaut by type, and data() serves it to views. A checkable model shows a check box in
 * column 0, whose state is kept by the row's Identifiant, or by row position when the result has
 * no such field.
 */
#include "ui/ModeleListe.h"

#include "base/DatesFr.h"
#include "store/BaseDonnees.h"

#include <QDate>
#include <QLocale>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>

namespace velorin {

TypeColonne typeDeclare(const QString& declaration, int* taille)
{
    const QString d = declaration.trimmed().toUpper();
    if (taille) {
        // The first parenthesised run of digits is the size: "VARCHAR(40)" gives 40, while
        // "NUMERIC(10,2)" matches nothing and gives 0.
        static const QRegularExpression longueur(QStringLiteral("\\((\\d+)\\)"));
        const auto trouve = longueur.match(d);
        *taille = trouve.hasMatch() ? trouve.captured(1).toInt() : 0;
    }
    if (d.isEmpty()) return TypeColonne::Autre;
    // Order matters: DATETIME also contains DATE and TIME, and TIMESTAMP contains TIME, so the
    // combined forms are tested first.
    if (d.contains(QLatin1String("TIMESTAMP")) || d.contains(QLatin1String("DATETIME"))) return TypeColonne::DateHeure;
    if (d.contains(QLatin1String("DATE"))) return TypeColonne::Date;
    if (d.contains(QLatin1String("TIME"))) return TypeColonne::Heure;
    if (d.contains(QLatin1String("BOOL")) || d.contains(QLatin1String("LOGICAL"))) return TypeColonne::Booleen;
    if (d.contains(QLatin1String("CHAR")) || d.contains(QLatin1String("ALPHA"))) return TypeColonne::Texte;
    if (d.contains(QLatin1String("BLOB")) || d.contains(QLatin1String("MEMO")) || d.contains(QLatin1String("TEXT"))
        || d.contains(QLatin1String("CLOB")))
        return TypeColonne::TexteLong;
    // Tested after the date and text forms, so "BIGINT" is Entier; a declaration matching none of
    // the checks is Autre.
    if (d.contains(QLatin1String("INT")) || d.contains(QLatin1String("AUTOINC"))) return TypeColonne::Entier;
    if (d.contains(QLatin1String("FLOA")) || d.contains(QLatin1String("REAL")) || d.contains(QLatin1String("DOUB"))
        || d.contains(QLatin1String("NUM")) || d.contains(QLatin1String("DEC")) || d.contains(QLatin1String("MONEY")))
        return TypeColonne::Reel;
    return TypeColonne::Autre;
}

namespace {
TypeColonne typeDesValeurs(const QList<QVariantList>& lignes, int colonne)
{
    // The first non-null value decides. A column with no rows or only nulls counts as Texte, and a
    // date or boolean value counts as Autre.
    for (const QVariantList& ligne : lignes) {
        const QVariant& v = ligne.at(colonne);
        if (v.isNull()) continue;
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong: return TypeColonne::Entier;
        case QMetaType::Double: return TypeColonne::Reel;
        case QMetaType::QString: return TypeColonne::Texte;
        default: return TypeColonne::Autre;
        }
    }
    return TypeColonne::Texte;
}

} // namespace

QDate ModeleListe::dateDe(const QVariant& valeur)
{
    if (valeur.typeId() == QMetaType::QDate) return valeur.toDate();
    if (valeur.typeId() == QMetaType::QDateTime) return valeur.toDateTime().date();
    // Text is read from its first 10 characters as an ISO date, so a date followed by a time still
    // gives its day; anything else gives an invalid QDate.
    return QDate::fromString(valeur.toString().left(10), Qt::ISODate);
}

ModeleListe::ModeleListe(QObject* parent)
    : QAbstractTableModel(parent)
{
}

QString ModeleListe::texteParDefaut(const QVariant& valeur, TypeColonne type)
{
    if (valeur.isNull()) return {};
    switch (type) {
    case TypeColonne::Entier: return QString::number(valeur.toLongLong());
    case TypeColonne::Reel: {
        // Two decimals, a comma, and no group separator: 1234.5 gives "1234,50".
        QLocale francais(QLocale::French, QLocale::France);
        francais.setNumberOptions(QLocale::OmitGroupSeparator);
        return francais.toString(valeur.toDouble(), 'f', 2);
    }
    case TypeColonne::Booleen: {
        const QString t = valeur.toString().trimmed().toLower();
        // "TRUE" in any case, or any value whose toInt() is non-zero, gives Oui; "false" gives 0
        // and therefore Non.
        const bool vrai = t == QLatin1String("true") || valeur.toInt() != 0;
        return vrai ? QStringLiteral("Oui") : QStringLiteral("Non");
    }
    case TypeColonne::Date: {
        const QDate jour = dateDe(valeur);
        return jour.isValid() ? dates::courte(jour) : valeur.toString();
    }
    case TypeColonne::DateHeure: {
        const QString t = valeur.toString();
        const QDate jour = dateDe(valeur);
        if (!jour.isValid()) return t;
        // A text of at least 16 characters is taken as an ISO date then time, and characters 11 to
        // 15 give the hours and minutes; a shorter text shows the day alone.
        const QString heure = t.size() >= 16 ? t.mid(11, 5) : QString();
        return heure.isEmpty() ? dates::courte(jour) : dates::courte(jour) + QLatin1Char(' ') + heure;
    }
    default: return valeur.toString();
    }
}

void ModeleListe::charger(
    BaseDonnees& base, const QString& sql, const QVariantList& valeurs, const QHash<QString, ColonneSource>& types)
{
    QSqlQuery requete = base.executer(sql, valeurs);
    const QSqlRecord enregistrement = requete.record();
    QList<ColonneSource> source;
    for (int i = 0; i < enregistrement.count(); ++i) {
        const QString nom = enregistrement.fieldName(i);
        // Settings are keyed by lower-case name; a column without settings gets its own name, type
        // Autre and size 0.
        ColonneSource colonne = types.value(nom.toLower(), ColonneSource{nom, TypeColonne::Autre, 0});
        // A column of the table keeps its name as the table writes it (the server gives the
        // names of a result in lower case).
        if (colonne.nom.compare(nom, Qt::CaseInsensitive) != 0) colonne.nom = nom;
        source.append(colonne);
    }
    QList<QVariantList> lignes;
    while (requete.next()) {
        QVariantList ligne;
        ligne.reserve(source.size());
        for (int i = 0; i < source.size(); ++i) ligne.append(requete.value(i));
        lignes.append(ligne);
    }
    // Types are guessed only after all rows are read, from the first non-null value in the column.
    for (int i = 0; i < source.size(); ++i)
        if (source[i].type == TypeColonne::Autre) source[i].type = typeDesValeurs(lignes, i);

    beginResetModel();
    source_ = source;
    lignes_ = lignes;
    ouvert_ = true;
    // Result columns may have moved since the last load, so each grid column is looked up again by
    // name.
    indexGrille_.clear();
    for (const ColonneAffichee& c : grille_) indexGrille_.append(indexSource(c.nomChamp));
    endResetModel();
}

void ModeleListe::vider()
{
    // Only the rows are removed; the result columns, the grid columns and the checked set stay as
    // they were.
    beginResetModel();
    lignes_.clear();
    ouvert_ = false;
    endResetModel();
}

int ModeleListe::indexSource(const QString& nom) const
{
    // Case-insensitive, and the first match wins; -1 when no result column has that name.
    for (int i = 0; i < source_.size(); ++i)
        if (source_.at(i).nom.compare(nom, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

QVariant ModeleListe::valeur(int ligne, int index) const
{
    if (ligne < 0 || ligne >= lignes_.size() || index < 0 || index >= source_.size()) return {};
    return lignes_.at(ligne).at(index);
}

QVariant ModeleListe::valeur(int ligne, const QString& nom) const
{
    return valeur(ligne, indexSource(nom));
}

QString ModeleListe::texte(int ligne, int index) const
{
    if (index < 0 || index >= source_.size()) return {};
    const QVariant v = valeur(ligne, index);
    // A custom format also receives null values; the default formatting is used only for fields
    // without a format.
    const auto format = formats_.constFind(source_.at(index).nom.toLower());
    if (format != formats_.constEnd()) return (*format)(v);
    return texteParDefaut(v, source_.at(index).type);
}

int ModeleListe::ligneIdentifiant(const QVariant& identifiant) const
{
    const int colonne = indexSource(QStringLiteral("Identifiant"));
    if (colonne < 0 || identifiant.isNull()) return -1;
    for (int i = 0; i < lignes_.size(); ++i)
        if (lignes_.at(i).at(colonne) == identifiant) return i;
    return -1;
}

void ModeleListe::setColonnesGrille(const QList<ColonneAffichee>& colonnes)
{
    beginResetModel();
    grille_ = colonnes;
    indexGrille_.clear();
    for (const ColonneAffichee& c : grille_) indexGrille_.append(indexSource(c.nomChamp));
    endResetModel();
}

void ModeleListe::setFormat(const QString& nomChamp, std::function<QString(const QVariant&)> format)
{
    formats_.insert(nomChamp.toLower(), std::move(format));
    // Only the display text changes. Without rows or grid columns there is no valid range to
    // report.
    if (!lignes_.isEmpty() && !grille_.isEmpty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::DisplayRole});
}

void ModeleListe::setCochable(bool cochable)
{
    // A reset, because column 0 gains or loses its check flag and state.
    beginResetModel();
    cochable_ = cochable;
    endResetModel();
}

QString ModeleListe::cleCoche(int ligne) const
{
    const int colonne = indexSource(QStringLiteral("Identifiant"));
    // The identifier as text when there is one, else the row number, so row 3 gives "#3". Checks
    // therefore follow identifiers across a reload, but follow positions when there is no
    // Identifiant field.
    if (colonne >= 0) return lignes_.at(ligne).at(colonne).toString();
    return QStringLiteral("#%1").arg(ligne);
}

bool ModeleListe::estCochee(int ligne) const
{
    if (ligne < 0 || ligne >= lignes_.size()) return false;
    return cochees_.contains(cleCoche(ligne));
}

void ModeleListe::setCochee(int ligne, bool cochee)
{
    if (ligne < 0 || ligne >= lignes_.size()) return;
    const QString cle = cleCoche(ligne);
    if (cochee)
        cochees_.insert(cle);
    else
        cochees_.remove(cle);
    if (!grille_.isEmpty()) emit dataChanged(index(ligne, 0), index(ligne, 0), {Qt::CheckStateRole});
}

QList<int> ModeleListe::identifiantsCoches() const
{
    QList<int> identifiants;
    const int colonne = indexSource(QStringLiteral("Identifiant"));
    // Empty when there is no Identifiant column, even if rows are checked by position; otherwise
    // the checked identifiers in row order.
    if (colonne < 0) return identifiants;
    for (int i = 0; i < lignes_.size(); ++i)
        if (estCochee(i)) identifiants.append(lignes_.at(i).at(colonne).toInt());
    return identifiants;
}

int ModeleListe::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(lignes_.size());
}

int ModeleListe::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(grille_.size());
}

QVariant ModeleListe::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    // -1 for a grid column whose field is not in the result; texte and valeur then give nothing.
    const int source = indexGrille_.value(index.column(), -1);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: return texte(index.row(), source);
    case Qt::EditRole: return valeur(index.row(), source);
    case Qt::TextAlignmentRole: {
        if (source < 0) return {};
        const TypeColonne type = source_.at(source).type;
        if (type == TypeColonne::Entier || type == TypeColonne::Reel)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    }
    case Qt::CheckStateRole:
        if (cochable_ && index.column() == 0) return estCochee(index.row()) ? Qt::Checked : Qt::Unchecked;
        return {};
    default: return {};
    }
}

bool ModeleListe::setData(const QModelIndex& index, const QVariant& valeur, int role)
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return false;
    if (role != Qt::CheckStateRole || !cochable_ || index.column() != 0) return false;
    // Only Qt::Checked checks the row; any other state unchecks it.
    setCochee(index.row(), valeur.toInt() == Qt::Checked);
    return true;
}

QVariant ModeleListe::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= grille_.size()) return {};
    // The titles keep a little room from the next column.
    if (role == Qt::DisplayRole) return grille_.at(section).titre + QStringLiteral("  ");
    return {};
}

Qt::ItemFlags ModeleListe::flags(const QModelIndex& index) const
{
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    // ItemIsUserCheckable lets the view toggle the box through setData.
    if (cochable_ && index.column() == 0) f |= Qt::ItemIsUserCheckable;
    return f;
}

} // namespace velorin
