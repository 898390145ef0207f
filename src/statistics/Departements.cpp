/*
 * Keeps a fixed table of French départements with their regions and copies it into the database
 * tables departements and Regions when they are empty. departementsFrancais builds the table once
 * and hands out a reference to it. remplirDepartements reads that table twice inside a single
 * transaction: once for every département row and once for each distinct region. A table that
 * already holds rows is left untouched.
 */
#include "statistics/Departements.h"

#include "store/BaseDonnees.h"
#include "store/RequetePreparee.h"

#include <QSet>

namespace velorin {

// The vector is a function-local static, built on the first call (C++11 makes that initialisation
// thread-safe) and kept until exit, so callers may keep the reference. Its pointers refer to
// string literals, which have static storage.
const std::vector<TDepartement>& departementsFrancais()
{
    // Entries are in code order and regions repeat, so the Regions fill below has to skip names it
    // has already written. Codes are plain ASCII, read with fromLatin1; region names are UTF-16
    // literals so their accents survive.
    static const std::vector<TDepartement> liste{
        {"01", u"Auvergne-Rhône-Alpes"},
        {"02", u"Hauts-de-France"},
        {"03", u"Auvergne-Rhône-Alpes"},
        {"04", u"Provence-Alpes-Côte d'Azur"},
        {"05", u"Provence-Alpes-Côte d'Azur"},
        {"06", u"Provence-Alpes-Côte d'Azur"},
        {"07", u"Auvergne-Rhône-Alpes"},
        {"08", u"Grand Est"},
        {"09", u"Occitanie"},
        {"10", u"Grand Est"},
        {"11", u"Occitanie"},
        {"12", u"Occitanie"},
        {"13", u"Provence-Alpes-Côte d'Azur"},
        {"14", u"Normandie"},
        {"15", u"Auvergne-Rhône-Alpes"},
        {"16", u"Nouvelle-Aquitaine"},
        {"17", u"Nouvelle-Aquitaine"},
        {"18", u"Centre-Val de Loire"},
        {"19", u"Nouvelle-Aquitaine"},
        {"20", u"Corse"},
        {"21", u"Bourgogne-Franche-Comté"},
        {"22", u"Bretagne"},
        {"23", u"Nouvelle-Aquitaine"},
        {"24", u"Nouvelle-Aquitaine"},
        {"25", u"Bourgogne-Franche-Comté"},
        {"26", u"Auvergne-Rhône-Alpes"},
        {"27", u"Normandie"},
        {"28", u"Centre-Val de Loire"},
        {"29", u"Bretagne"},
        {"30", u"Occitanie"},
        {"31", u"Occitanie"},
        {"32", u"Occitanie"},
        {"33", u"Nouvelle-Aquitaine"},
        {"34", u"Occitanie"},
        {"35", u"Bretagne"},
        {"36", u"Centre-Val de Loire"},
        {"37", u"Centre-Val de Loire"},
        {"38", u"Auvergne-Rhône-Alpes"},
        {"39", u"Bourgogne-Franche-Comté"},
        {"40", u"Nouvelle-Aquitaine"},
        {"41", u"Centre-Val de Loire"},
        {"42", u"Auvergne-Rhône-Alpes"},
        {"43", u"Auvergne-Rhône-Alpes"},
        {"44", u"Pays de la Loire"},
        {"45", u"Centre-Val de Loire"},
        {"46", u"Occitanie"},
        {"47", u"Nouvelle-Aquitaine"},
        {"48", u"Occitanie"},
        {"49", u"Pays de la Loire"},
        {"50", u"Normandie"},
        {"51", u"Grand Est"},
        {"52", u"Grand Est"},
        {"53", u"Pays de la Loire"},
        {"54", u"Grand Est"},
        {"55", u"Grand Est"},
        {"56", u"Bretagne"},
        {"57", u"Grand Est"},
        {"58", u"Bourgogne-Franche-Comté"},
        {"59", u"Hauts-de-France"},
        {"60", u"Hauts-de-France"},
        {"61", u"Normandie"},
        {"62", u"Hauts-de-France"},
        {"63", u"Auvergne-Rhône-Alpes"},
        {"64", u"Nouvelle-Aquitaine"},
        {"65", u"Occitanie"},
        {"66", u"Occitanie"},
        {"67", u"Grand Est"},
        {"68", u"Grand Est"},
        {"69", u"Auvergne-Rhône-Alpes"},
        {"70", u"Bourgogne-Franche-Comté"},
        {"71", u"Bourgogne-Franche-Comté"},
        {"72", u"Pays de la Loire"},
        {"73", u"Auvergne-Rhône-Alpes"},
        {"74", u"Auvergne-Rhône-Alpes"},
        {"75", u"Île-de-France"},
        {"76", u"Normandie"},
        {"77", u"Île-de-France"},
        {"78", u"Île-de-France"},
        {"79", u"Nouvelle-Aquitaine"},
        {"80", u"Hauts-de-France"},
        {"81", u"Occitanie"},
        {"82", u"Occitanie"},
        {"83", u"Provence-Alpes-Côte d'Azur"},
        {"84", u"Provence-Alpes-Côte d'Azur"},
        {"85", u"Pays de la Loire"},
        {"86", u"Nouvelle-Aquitaine"},
        {"87", u"Nouvelle-Aquitaine"},
        {"88", u"Grand Est"},
        {"89", u"Bourgogne-Franche-Comté"},
        {"90", u"Bourgogne-Franche-Comté"},
        {"91", u"Île-de-France"},
        {"92", u"Île-de-France"},
        {"93", u"Île-de-France"},
        {"94", u"Île-de-France"},
        {"95", u"Île-de-France"},
        {"971", u"Guadeloupe"},
        {"972", u"Martinique"},
        {"973", u"Guyane"},
        {"974", u"La Réunion"},
        {"976", u"Mayotte"},
    };
    return liste;
}

void remplirDepartements(BaseDonnees& base)
{
    // Nothing is written when either table is missing, even if the other one exists.
    if (!base.tableExiste(QStringLiteral("departements")) || !base.tableExiste(QStringLiteral("Regions"))) return;
    // Counted under the write lock, so that another workstation's filling is seen.
    Transaction transaction(base);
    // The test is on emptiness only: a single existing row, for example one the user added, keeps
    // the whole table as it is, and missing départements are not added.
    if (base.valeur(QStringLiteral("SELECT COUNT(*) FROM departements")).toInt() == 0) {
        // One prepared statement serves every row; each call binds the code and the region in that
        // order.
        RequetePreparee insertion(base, QStringLiteral("INSERT INTO departements (Departement, Region) VALUES (?, ?)"));
        for (const TDepartement& d : departementsFrancais())
            insertion.executer({QString::fromLatin1(d.Departement), QString::fromUtf16(d.Region)});
    }
    if (base.valeur(QStringLiteral("SELECT COUNT(*) FROM Regions")).toInt() == 0) {
        RequetePreparee insertion(base, QStringLiteral("INSERT INTO Regions (Region) VALUES (?)"));
        // ecrites holds the regions already inserted, so regions go in by first appearance in the
        // list: "Auvergne-Rhône-Alpes" (from 01), then "Hauts-de-France" (from 02), and so on.
        QSet<QString> ecrites;
        for (const TDepartement& d : departementsFrancais()) {
            const QString region = QString::fromUtf16(d.Region);
            if (ecrites.contains(region)) continue;
            ecrites.insert(region);
            insertion.executer({region});
        }
    }
    // Both fills are committed together here; nothing is committed before this point.
    transaction.valider();
}

} // namespace velorin
