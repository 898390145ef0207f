/*
 * Hands out record identifiers from the Compteurs table and answers the shared lookups: an
 * identifier by name, a name by identifier, the years of a date column, the distinct values of a
 * column and a contact's reservations. Each table is resolved to its database through DMCommun,
 * and every table or column name put into a statement passes identifiantSql first. The allocation
 * methods open a write-locked transaction, read the table's largest Identifiant, then call
 * avancerCompteur inside that transaction, and they throw Erreur. The lookups run inside
 * operationSignalee, so a failure is shown and the neutral value comes back.
 */
#include "store/AccesDonnees.h"

#include "store/Dialecte.h"

#include "base/Horloge.h"
#include "store/BaseDonnees.h"
#include "store/DMCommun.h"

#include <QDate>
#include <QRegularExpression>
#include <QSqlQuery>

#include <algorithm>

namespace velorin {

QString identifiantSql(const QString& nom)
{
    // A letter or underscore, then only letters, digits or underscores: "Contact" passes, while
    // "a.b" or a name holding a space or quote throws.
    static const QRegularExpression simple(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!simple.match(nom).hasMatch())
        throw Erreur(QStringLiteral("Nom de table ou de colonne incorrect : %1").arg(nom));
    return nom;
}

namespace {

// Year of a stored date ("yyyy-MM-dd", possibly followed by a time); 0 when there is none.
int anneeDe(const QVariant& valeur)
{
    if (valeur.isNull()) return 0;
    const QString texte = valeur.toString().trimmed();
    // The first ten characters are read as ISO, so "2023-05-17 10:00" gives 2023; a value the
    // driver returns as a date falls back to toDate().
    QDate date = QDate::fromString(texte.left(10), Qt::ISODate);
    if (!date.isValid()) date = valeur.toDate();
    return date.isValid() ? date.year() : 0;
}

} // namespace

AccesDonnees::AccesDonnees(DMCommun& commun)
    : commun_(commun)
{
}

BaseDonnees& AccesDonnees::base(const QString& table)
{
    return commun_.baseDeTable(table);
}

Dialogues& AccesDonnees::dialogues()
{
    return commun_.services().dialogues;
}

int AccesDonnees::allouerIdentifiant(const QString& table)
{
    return allouerIdentifiants(table, 1);
}

int AccesDonnees::allouerIdentifiants(const QString& table, int nombre)
{
    if (nombre < 1) throw Erreur(QStringLiteral("Nombre d'identifiants incorrect : %1").arg(nombre));
    BaseDonnees& b = base(table);
    // nomTable gives the name as the database spells it, or empty when there is no such table,
    // which is refused before any lock is taken.
    const QString nom = b.nomTable(identifiantSql(table));
    if (nom.isEmpty()) throw Erreur(QStringLiteral("La table %1 n'existe pas.").arg(table));

    // BEGIN IMMEDIATE: the read of the counter and its update cannot interleave with
    // another workstation's.
    Transaction transaction(b);
    // Run for each record of per-row work (the invoices of a first start): kept prepared.
    QSqlQuery& maximum = b.executerPreparee(QStringLiteral("SELECT MAX(Identifiant) FROM %1").arg(nom));
    // On an empty table MAX returns one NULL row, which toInt() reads as 0.
    const int plusGrand = maximum.next() ? maximum.value(0).toInt() : 0;
    // Ends the kept statement's read before the counter statements run on the same connection.
    maximum.finish();
    const int nouvel = avancerCompteur(b, nom, plusGrand, nombre);
    transaction.valider();
    return nouvel;
}

int AccesDonnees::allouerCompteur(const QString& nom)
{
    BaseDonnees& b = commun_.base();
    Transaction transaction(b);
    // With plusGrand 0 only the stored last value counts, so a new counter starts at 1.
    const int nouvel = avancerCompteur(b, nom, 0);
    transaction.valider();
    return nouvel;
}

int AccesDonnees::avancerCompteur(BaseDonnees& b, const QString& nom, int plusGrand, int nombre)
{
    // Compteurs is created on first use; both statements carry IF NOT EXISTS for a workstation
    // that creates it at the same moment.
    if (!b.tableExiste(tableCompteurs())) {
        b.executer(QStringLiteral("CREATE TABLE IF NOT EXISTS Compteurs (NomTable Char(50), Dernier Integer)"));
        b.executer(QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS %1 ON Compteurs (NomTable)")
                       .arg(dialecte::identifiant(b.moteur(), dialecte::nomIndex(tableCompteurs(), {}))));
    }
    QSqlQuery& lecture
        = b.executerPreparee(QStringLiteral("SELECT Dernier FROM Compteurs WHERE LOWER(NomTable) = LOWER(?)"), {nom});
    const QVariant dernier = lecture.next() ? lecture.value(0) : QVariant();
    lecture.finish();
    // Example: MAX 40, Dernier 42, nombre 3 gives nouvel 43 and stores 45; with Dernier 10
    // instead, nouvel is 41 and 43 is stored.
    const int nouvel = std::max(plusGrand, dernier.toInt()) + 1;
    const int derniere = nouvel + nombre - 1;
    // No row for nom (matched without regard to case) inserts one; otherwise the row is updated.
    if (dernier.isValid())
        b.executerPreparee(
             QStringLiteral("UPDATE Compteurs SET Dernier = ? WHERE LOWER(NomTable) = LOWER(?)"), {derniere, nom})
            .finish();
    else
        b.executerPreparee(QStringLiteral("INSERT INTO Compteurs (NomTable, Dernier) VALUES (?, ?)"), {nom, derniere})
            .finish();
    return nouvel;
}

int AccesDonnees::NouvelIdentifiant(const QString& table)
{
    // 0 is returned after a shown failure.
    return operationSignalee(dialogues(),
        u"Erreur lors de la création d'un nouvel identifiant dans la table "_qs + table, 0,
        [&] { return allouerIdentifiant(table); });
}

int AccesDonnees::ChercherIdentifiant(const QString& nom, const QString& table)
{
    return operationSignalee(
        dialogues(), u"Erreur lors de la recherche d'un identifiant dans la table "_qs + table, -1, [&] {
            const QVariant id = base(table).valeur(
                QStringLiteral("SELECT Identifiant FROM %1 WHERE Nom = ?").arg(identifiantSql(table)), {nom});
            return id.isValid() ? id.toInt() : -1;
        });
}

QString AccesDonnees::ChercherNom(const QString& table, int identifiant)
{
    return operationSignalee(
        dialogues(), u"Erreur lors de la recherche d'un nom dans la table "_qs + table, QString(), [&] {
            return base(table)
                .valeur(QStringLiteral("SELECT Nom FROM %1 WHERE Identifiant = ?").arg(identifiantSql(table)),
                    {identifiant})
                .toString();
        });
}

QList<int> AccesDonnees::ListeAnnees(const QString& table, const QString& colonneDate, QList<int> liste)
{
    // On failure the caller gets liste back unchanged.
    return operationSignalee(dialogues(), u"Erreur lors de la recherche des années de la table "_qs + table, liste, [&] {
        QList<int> annees = liste;
        const QString colonne = identifiantSql(colonneDate);
        const QString nomTable = identifiantSql(table);
        // From the first date, each step jumps to the first date of a later year (always
        // beyond the previous one, whatever the stored text).
        BaseDonnees& b = base(table);
        // The server stores dates as dates: the next year starts on its first of January.
        const QString limite = b.surServeur()
            ? u"make_date(CAST(extract(year FROM A.premier) AS INTEGER) + 1, 1, 1)"_qs
            : u"max((CAST(substr(A.premier, 1, 4) AS INTEGER) + 1) || '-01-01', A.premier || char(1))"_qs;
        // Each recursion step takes the smallest date at or past limite. On SQLite, limite is the
        // later of the next year's "yyyy-01-01" and premier followed by char(1). From "2021-03-04"
        // the next step looks from "2022-01-01". The recursion ends when that MIN is NULL.
        const QString suivante = u"(SELECT MIN("_qs + colonne + u") FROM "_qs + nomTable + u" WHERE "_qs + colonne
            + u" >= "_qs + limite + u")"_qs;
        QSqlQuery requete = b.executer(u"WITH RECURSIVE annees(premier) AS (SELECT MIN("_qs + colonne + u") FROM "_qs
            + nomTable + u" UNION ALL SELECT "_qs + suivante
            + u" FROM annees A WHERE A.premier IS NOT NULL) SELECT premier FROM annees WHERE premier IS NOT NULL"_qs);
        while (requete.next()) {
            const int annee = anneeDe(requete.value(0));
            // Years of 0 (unreadable dates) and years already in liste are skipped.
            if (annee > 0 && !annees.contains(annee)) annees.append(annee);
        }
        const int courante = commun_.services().horloge.aujourdhui().year();
        // With a clock in 2024, 2024 and then 2025 are appended when absent.
        for (const int annee : {courante, courante + 1})
            if (!annees.contains(annee)) annees.append(annee);
        return annees;
    });
}

QStringList AccesDonnees::ValeursDistinctes(const QString& table, const QString& colonne, QStringList liste,
    const QString& condition, const QVariantList& valeurs)
{
    return operationSignalee(dialogues(),
        u"Erreur lors de la recherche des valeurs de la colonne "_qs + colonne + u" de la table "_qs + table, liste,
        [&] {
            QStringList resultat = liste;
            QString sql
                = QStringLiteral("SELECT DISTINCT %1 FROM %2").arg(identifiantSql(colonne), identifiantSql(table));
            // condition is pasted as written; only its ? placeholders take values from valeurs.
            if (!condition.trimmed().isEmpty()) sql += QStringLiteral(" WHERE ") + condition;
            QSqlQuery requete = base(table).executer(sql, valeurs);
            while (requete.next()) {
                const QString valeur = requete.value(0).toString();
                // Duplicates are checked against the entries passed in as well, so "PARIS" is
                // skipped when liste holds "Paris".
                if (valeur.trimmed().isEmpty() || resultat.contains(valeur, Qt::CaseInsensitive)) continue;
                resultat.append(valeur);
            }
            return resultat;
        });
}

QList<QSqlRecord> AccesDonnees::HistoriqueContact(int idContact)
{
    return operationSignalee(
        dialogues(), u"Erreur lors de la recherche des réservations du contact"_qs, QList<QSqlRecord>(), [&] {
            QList<QSqlRecord> lignes;
            // The named placeholder :NumCli is bound from the map.
            QSqlQuery requete = base(QStringLiteral("Reservation"))
                                    .executer(QStringLiteral("SELECT * FROM Reservation WHERE IdContact = :NumCli"),
                                        QVariantMap{{QStringLiteral("NumCli"), idContact}});
            while (requete.next()) lignes.append(requete.record());
            return lignes;
        });
}

} // namespace velorin
