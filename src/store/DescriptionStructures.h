#pragma once

#include "store/BaseDonnees.h"

#include <QString>

namespace velorin {

// The schema description shipped beside the program in StructuresTables: two text files,
// ChampDescription.tsv (NomTable, NomChamps, Type, Taille, Nom, ValDef) and
// IndexDescription.tsv (NomTable, NomIndex, Champs, Options), UTF-8, tab-separated, a
// header line first; lines beginning with '#' and blank lines are ignored; an empty field
// is null. They are read into two tables of a private in-memory database, so that the
// verification queries them as it would query tables.
//
// The verification drops the columns the description no longer lists, so a damaged file
// would cost the owner data: both files are checked whole as they are read (names, type
// codes, sizes, indexes on described columns, a last line that is complete), and the
// first faulty line stops the reading with a message naming the file and the line.
class DescriptionStructures {
public:
    static QString fichierChamps() { return QStringLiteral("ChampDescription.tsv"); }
    static QString fichierIndex() { return QStringLiteral("IndexDescription.tsv"); }

    // True when both files are in the folder.
    static bool presente(const QString& dossierStructures);

    // Reads and checks both files; throws Erreur when one cannot be read or has a faulty line.
    void charger(const QString& dossierStructures);

    // The in-memory database holding ChampDescription and IndexDescription.
    BaseDonnees& base() { return base_; }

private:
    struct Ligne {
        int numero = 0;
        QStringList champs;
    };
    // The data lines of a file, after its header; throws when the file is truncated.
    static QList<Ligne> lireLignes(const QString& chemin, const QString& nomFichier, int nombreColonnes);
    void inserer(
        const QString& table, const QStringList& colonnes, const QStringList& types, const QList<Ligne>& lignes);

    BaseDonnees base_;
};

} // namespace velorin
