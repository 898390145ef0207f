/*
 * Builds the test database from the shipped schema description and writes catalogue, tariff,
 * reservation and ledger rows directly with SQL, the way the program stores them.
 * creerTablesDecrites turns each table's described columns and primary index into CREATE
 * statements. It caches them for the whole run and runs them in one transaction. The CatalogueTest
 * constructor uses it for its twelve tables, then inserts the options row and reloads the
 * program's copy of it. Each builder takes the next identifier from suivant, inserts one row,
 * fills any rate columns with 10 and 20 (tarif takes rate 1 as an argument), and returns the
 * identifier so tests can link rows.
 */
#include "CatalogueTest.h"

#include "base/DatesFr.h"
#include "base/Erreur.h"
#include "store/DescriptionStructures.h"

#include <QHash>

namespace velorin::test {

namespace {

QString typeSql(const QString& type, int taille)
{
    if (type == u"C"_qs) return u"Char(%1)"_qs.arg(taille);
    if (type == u"B"_qs) return u"Boolean"_qs;
    if (type == u"D"_qs) return u"Date"_qs;
    if (type == u"F"_qs) return u"Float"_qs;
    if (type == u"M"_qs) return u"Text"_qs;
    if (type == u"T"_qs) return u"Time"_qs;
    return u"Integer"_qs; // A, I
}

} // namespace

namespace {

// The statements that create one described table and its primary index.
QStringList instructionsTable(BaseDonnees& description, const QString& table)
{
    QStringList colonnes;
    // Columns are matched to the table without regard to letter case and kept in their described
    // order.
    QSqlQuery champs = description.executer(u"SELECT NomChamps, Type, Taille FROM ChampDescription "
                                            "WHERE LOWER(NomTable) = LOWER(?) ORDER BY Ordre"_qs,
        {table});
    while (champs.next())
        colonnes.append(
            champs.value(0).toString() + u" "_qs + typeSql(champs.value(1).toString(), champs.value(2).toInt()));
    // An unknown or misspelt table name throws here, before any statement for it is made.
    if (colonnes.isEmpty()) throw Erreur(u"Table non décrite : "_qs + table);
    QStringList instructions{u"CREATE TABLE %1 (%2)"_qs.arg(table, colonnes.join(u", "_qs))};
    QSqlQuery index = description.executer(u"SELECT Champs FROM IndexDescription "
                                           "WHERE LOWER(NomTable) = LOWER(?) AND Options LIKE '%IXPRIMARY%'"_qs,
        {table});
    // Only the first index row whose options hold IXPRIMARY is used. Its field list is separated
    // by semicolons, so Nom;Ordre becomes the column list Nom,Ordre.
    if (index.next())
        instructions.append(
            u"CREATE UNIQUE INDEX %1_Primaire ON %1 (%2)"_qs.arg(table, index.value(0).toString().replace(u';', u',')));
    return instructions;
}

} // namespace

void creerTablesDecrites(BaseDonnees& base, const QStringList& tables)
{
    // The statements are made once for the whole run.
    static QHash<QString, QStringList> instructions;
    // The cache is keyed by the names exactly as passed, so the same table under another letter
    // case is described and created again.
    for (const QString& table : tables) {
        if (instructions.contains(table)) continue;
        // The description is loaded only when some name is missing, and then every missing name of
        // this call is built from it, so one load serves the whole list. A throw from
        // instructionsTable leaves the names built before it in the cache.
        DescriptionStructures description;
        description.charger(QStringLiteral(VELORIN_RESSOURCES_DIR) + u"/StructuresTables"_qs);
        for (const QString& decrite : tables)
            if (!instructions.contains(decrite))
                instructions.insert(decrite, instructionsTable(description.base(), decrite));
    }
    // All tables of the call are created in one transaction, committed by valider, which is
    // reached only when every statement has run.
    Transaction transaction(base);
    for (const QString& table : tables) {
        for (const QString& instruction : instructions.value(table)) base.executer(instruction);
    }
    transaction.valider();
}

CatalogueTest::CatalogueTest()
{
    // Numbers and dates as the program writes them.
    dates::appliquerConventions();
    // The options row can only be inserted once its table exists. ChargerOptions must follow the
    // insert so the program reads these values, rate 1 at 10 and rate 2 at 20 among them.
    creerTablesDecrites(base(),
        {u"prestation"_qs, u"TypeTarif"_qs, u"Tarifs"_qs, u"Planning"_qs, u"Reservation"_qs, u"Contact"_qs,
            u"DepRec"_qs, u"ModePaie"_qs, u"TypeCom"_qs, u"PrestCompl"_qs, u"Repas"_qs, u"options"_qs});
    sql(u"INSERT INTO options (Taux1, Taux2, AvecAcompte, ModeArrhes, PourcentAcompte, ArrondiAcompte) "
        "VALUES (10, 20, 1, 0, 30, 0)"_qs);
    velorin.options().ChargerOptions();
}

void CatalogueTest::options(const QVariantMap& colonnes)
{
    // Each key is a column name pasted into the statement and each value is bound. With no WHERE
    // clause the update reaches every options row, here the single one the constructor inserted.
    for (auto it = colonnes.cbegin(); it != colonnes.cend(); ++it)
        sql(u"UPDATE options SET %1 = ?"_qs.arg(it.key()), {it.value()});
    velorin.options().ChargerOptions();
}

int CatalogueTest::suivant(const QString& table)
{
    // Gives one more than the largest identifier, or 1 on an empty table: with identifiers 1 and 3
    // it returns 4.
    return valeur(u"SELECT COALESCE(MAX(Identifiant), 0) + 1 FROM %1"_qs.arg(table)).toInt();
}

int CatalogueTest::item(int typePrest, const QString& nom, double prix, bool tarifSimple)
{
    const int id = suivant(u"prestation"_qs);
    // The order number counts within the item's type, so the first meal gets 1 even when
    // accommodations already exist.
    const int ordre
        = valeur(u"SELECT COALESCE(MAX(NumOrdre), 0) + 1 FROM prestation WHERE TypePrest = ?"_qs, {typePrest}).toInt();
    // The price is taken as gross at 10 %: 100 gives HT1 90.91 and TVA1 9.09. The rate 2 amounts
    // stay 0 and the rates are written as 10 and 20.
    const double ht = round2(prix / 1.1);
    sql(u"INSERT INTO prestation (Identifiant, TypePrest, Nom, TarifSimple, Prix, HT1, HT2, Taux1, Taux2, "
        u"TVA1, "
        "TVA2, TTC1, TTC2, SansTVA, NumOrdre, AffCouleur) VALUES (?, ?, ?, ?, ?, ?, 0, 10, 20, ?, 0, ?, 0, 0, ?, 0)"_qs,
        {id, typePrest, nom, tarifSimple ? 1 : 0, prix, ht, round2(prix - ht), prix, ordre});
    return id;
}

int CatalogueTest::typeTarif(const QString& nom, const QDate& debut, const QDate& fin, int nbJours, bool avecRepas)
{
    const int id = suivant(u"TypeTarif"_qs);
    // Dates are stored as ISO text and all seven weekday flags are 0.
    sql(u"INSERT INTO TypeTarif (Identifiant, Nom, NbJours, Per_Deb, Per_Fin, AvecRepas, Lu, Ma, Me, Je, Ve, "
        u"Sa, Di) "
        "VALUES (?, ?, ?, ?, ?, ?, 0, 0, 0, 0, 0, 0, 0)"_qs,
        {id, nom, nbJours, debut.toString(Qt::ISODate), fin.toString(Qt::ISODate), avecRepas ? 1 : 0});
    return id;
}

int CatalogueTest::tarif(int idPrest, int idTarif, double ht1, double tva1, double ttc1, bool applicable, double taux1)
{
    const int id = suivant(u"Tarifs"_qs);
    // Prix and TTC1 both get ttc1, while ht1 and tva1 are written as given and not checked against
    // it, so a test can store a split that disagrees with its rate.
    sql(u"INSERT INTO Tarifs (Identifiant, IdPrest, IdTarif, Prix, Applicable, HT1, HT2, Taux1, Taux2, TVA1, "
        u"TVA2, "
        "TTC1, TTC2) VALUES (?, ?, ?, ?, ?, ?, 0, ?, 20, ?, 0, ?, 0)"_qs,
        {id, idPrest, idTarif, ttc1, applicable ? 1 : 0, ht1, taux1, tva1, ttc1});
    return id;
}

int CatalogueTest::reservation(const QDate& debut, const QDate& fin, int idContact, int idCom)
{
    const int id = suivant(u"Reservation"_qs);
    // Every reservation is written with Etat 3 and only these columns. The header's defaults pass
    // -1 for the contact and the commission type.
    sql(u"INSERT INTO Reservation (Identifiant, IdContact, DateDeb, DateFin, Etat, IdCom) VALUES (?, ?, ?, ?, 3, ?)"_qs,
        {id, idContact, debut.toString(Qt::ISODate), fin.toString(Qt::ISODate), idCom});
    return id;
}

void CatalogueTest::planning(
    int idPrest, const QDate& jourPlan, int idReservation, int etat, int idTarif, const TNuitee& nuit)
{
    // The day is ISO text and no identifier is written. The amounts come from nuit, zero by
    // default, while the rates are always written as 10 and 20.
    sql(u"INSERT INTO Planning (Jour, IdReservation, IdPrest, IdTarif, Etat, PrixUnit, HT1, HT2, Taux1, "
        u"Taux2, TVA1, "
        "TVA2, TTC1, TTC2) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 10, 20, ?, ?, ?, ?)"_qs,
        {jourPlan.toString(Qt::ISODate), idReservation, idPrest, idTarif, etat, nuit.PrixUnit, nuit.parts.HT1,
            nuit.parts.HT2, nuit.parts.TVA1, nuit.parts.TVA2, nuit.parts.TTC1, nuit.parts.TTC2});
}

int CatalogueTest::contact(int typeContact, const QString& nom)
{
    const int id = suivant(u"Contact"_qs);
    sql(u"INSERT INTO Contact (Identifiant, TypeContact, Nom) VALUES (?, ?, ?)"_qs, {id, typeContact, nom});
    return id;
}

int CatalogueTest::ecriture(int typeEcr, const QDate& date, double montant, int idRef, int modePaie)
{
    const int id = suivant(u"DepRec"_qs);
    sql(u"INSERT INTO DepRec (Identifiant, TypeEcr, DateEcr, Montant, IdRef, ModePaie) VALUES (?, ?, ?, ?, ?, ?)"_qs,
        {id, typeEcr, date.toString(Qt::ISODate), montant, idRef, modePaie});
    return id;
}

int CatalogueTest::typeCom(const QString& nom, int modeCalc, double valeur)
{
    const int id = suivant(u"TypeCom"_qs);
    sql(u"INSERT INTO TypeCom (Identifiant, Nom, ModeCalc, ValeurCalc) VALUES (?, ?, ?, ?)"_qs,
        {id, nom, modeCalc, valeur});
    return id;
}

} // namespace velorin::test
