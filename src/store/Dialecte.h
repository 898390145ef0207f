#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QTime>
#include <QVariant>

#include <optional>

namespace velorin {

// The SQL dialect of the databases, in one place: the column types of the schema
// description's codes, how typed values are stored, how the described indexes are named, and
// what differs between the embedded engine (SQLite, a data folder's Velorin.db) and a database
// server (PostgreSQL) shared by several workstations.
enum class Moteur { SQLite, PostgreSQL };

namespace dialecte {

// Texts in the order of a French dictionary (QCollator, French): letters first, accents and
// letter case only between otherwise equal words, numbers by their value; texts equal in
// that order are ordered by their characters. Negative, zero or positive.
int comparaisonFrancaise(QStringView a, QStringView b);
// The collation of that order, installed on every connection the program opens, and an
// expression sorted by it in ORDER BY ("Nom COLLATE FRANCAIS").
QString nomTriFrancais();
QString triFrancais(const QString& expression);

// Identifier quoted for a statement (a table, column or index name of the description or
// of the program, never a text typed by the user). The server folds the unquoted names of the
// program's statements to lower case: there the quoted name is the lower-case one, so that
// both forms name the same thing.
QString identifiant(Moteur moteur, const QString& nom);

// Column definition of a type code of the description (only its first character counts),
// starting with a space. SQLite: A " INTEGER PRIMARY KEY AUTOINCREMENT", B " BOOLEAN",
// C " CHAR(taille)", D " DATE", F " FLOAT", I " INTEGER", M " TEXT", T " TIME".
// PostgreSQL: an identity column, a 0/1 SMALLINT (the program's statements compare Booleans
// with numbers), VARCHAR(taille) (CHAR would pad texts with spaces), DATE, DOUBLE PRECISION,
// INTEGER, TEXT, TIME. An unknown code has no definition (empty text).
QString definitionColonne(Moteur moteur, const QString& type, int taille);
// The description's type code of a declared column type of the database, 0 when it is
// none of them. A Memo column is 'M'.
QChar codeType(const QString& typeDeclare);

// How values are stored: dates "yyyy-MM-dd", times "hh:mm:ss", Booleans 0/1.
QVariant valeurBooleen(bool valeur);
QVariant valeurDate(const QDate& date);
QVariant valeurHeure(const QTime& heure);
// Reads a date as stored, or written "dd/mm/yyyy"; invalid when it is neither.
QDate lireDate(const QVariant& valeur);
// A value converted for a column of the given type code: null stays null; throws Erreur
// when it cannot be one.
QVariant valeurPourType(const QString& type, const QVariant& valeur);

// Described indexes. Index names are global to a database and the primary index has no
// name in the description, so the index of table T named N is "T__N" and the primary one
// "T__PRIMAIRE" (a unique index). Names are compared without regard to letter case.
QString nomIndex(const QString& table, const QString& nomDecrit);
// The described name of an index of the table ("" for the primary one), or nothing when
// the name does not follow the rule for this table.
std::optional<QString> nomIndexDecrit(const QString& table, const QString& nomSql);
// The indexed columns of a description's Champs ("A;B"), trimmed.
QStringList champsIndex(const QString& champs);
// The statement creating a described index. Options: IXPRIMARY and IXUNIQUE make it
// unique, IXDESCENDING descending, IXCASEINSENSITIVE without regard to letter case; the
// other words have no meaning here.
// On the server a collation applies only to texts: textes names (lower case) the columns of text
// types, the others are indexed as they are.
QString creationIndex(Moteur moteur, const QString& table, const QString& nomDecrit, const QString& champs,
    const QString& options, const QStringList& textes = {});

// ---- The server

// The statements that give a schema of the server what the program's statements expect of
// SQLite: the French collation, a letter-case-blind NOCASE collation, and the few functions
// SQLite has and PostgreSQL names otherwise (total, two-argument min and max).
QStringList preparationServeur();
// The statement taking the write lock of a transaction's first level, under which
// availability, numbering and versions are decided (SQLite's BEGIN IMMEDIATE).
QString verrouEcriture();
// The row number that every table has on SQLite: on the server, a column of its own.
QString colonneLigne();
// A structure statement of the program written with SQLite's types (CHAR, BOOLEAN, BLOB, FLOAT,
// INTEGER PRIMARY KEY AUTOINCREMENT), as the server takes it: the types of definitionColonne,
// and each new table given its row number. Other statements are returned unchanged.
QString structurePourServeur(const QString& sql);
// The server folds names to lower case: the statements that keep, as comments of its columns,
// the names a structure statement wrote (CREATE TABLE, ALTER TABLE ... ADD), so
// that the lists of columns read back show them as written. Only names written
// otherwise than in lower case need one.
QStringList nomsPourServeur(const QString& sql);
// The same statements for the columns of a table, named as written.
QStringList commentairesNoms(const QString& table, const QStringList& colonnes);

} // namespace dialecte
} // namespace velorin
