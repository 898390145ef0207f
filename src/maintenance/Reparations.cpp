/*
 * Mends the data of an open folder. It converts old memo columns, moves document templates into
 * Langues/FR, fills invoice and receipt references, cleans the catalogue, creates guests that
 * reservations point at, and brings VAT parts back in line with their rates. Each repair that
 * writes to the base first checks, through aReparer or a column's type, whether anything needs
 * doing, and only then opens a transaction. Each repair catches its own exceptions and shows them
 * through signaler, so one failing repair never stops the next. progression_, when given, receives
 * captions and positions and handles window events; facturation_, when given, does the invoice
 * creation.
 */
#include "maintenance/Reparations.h"

#include "store/Dialecte.h"

#include "base/Dialogues.h"
#include "base/Erreur.h"
#include "base/Fichiers.h"
#include "base/Progression.h"
#include "billing/Facturation.h"
#include "catalogue/MontantsTVA.h"
#include "store/BaseDonnees.h"
#include "store/DMCommun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPair>
#include <QSqlQuery>

namespace velorin {

// base_ is the main database; every repair here reads and writes through it.
Reparations::Reparations(DMCommun& commun, Progression* progression, Facturation* facturation)
    : commun_(commun)
    , base_(commun.base())
    , progression_(progression)
    , facturation_(facturation)
{
}

// Looks the column up by name ignoring case; the type is trimmed and upper-cased, so " memo "
// gives "MEMO". The result is empty when the table or column is absent.
QString Reparations::typeDeclare(BaseDonnees& base, const QString& table, const QString& colonne)
{
    const QString nom = base.nomTable(table);
    if (nom.isEmpty()) return {};
    for (const auto& [nomColonne, type] : base.typesDeclares(nom))
        if (nomColonne.compare(colonne, Qt::CaseInsensitive) == 0) return type.trimmed().toUpper();
    return {};
}

// BLOB(0), MEMO and CLOB count as memos, and so does exactly TEXT, while CHAR(250) does not. An
// empty type, meaning an absent column, is not a memo, so no conversion runs.
bool Reparations::estMemo(const QString& typeDeclare)
{
    const QString type = typeDeclare.trimmed().toUpper();
    return type.startsWith(QLatin1String("BLOB")) || type.startsWith(QLatin1String("MEMO"))
        || type.startsWith(QLatin1String("CLOB")) || type == QLatin1String("TEXT");
}

void Reparations::libelle(const QString& texte)
{
    if (!progression_) return;
    progression_->setLibelle(texte);
    progression_->traiterEvenements();
}

// The maximum is set again only when it changes.
void Reparations::avancer(int position, int maximum)
{
    if (!progression_) return;
    if (progression_->maximum() != maximum) progression_->setMaximum(maximum);
    progression_->setPosition(position);
    progression_->traiterEvenements();
}

void Reparations::signaler(const QString& phrase, const std::exception& e)
{
    commun_.services().dialogues.erreur(phrase + QStringLiteral(" : ") + texteErreur(e));
}

// Returns false as soon as one listed table is missing.
bool Reparations::tablesPresentes(std::initializer_list<const char*> tables)
{
    for (const char* table : tables)
        if (!base_.tableExiste(QString::fromLatin1(table))) return false;
    return true;
}

// Wrapped in EXISTS, the query stops at its first row: "SELECT 1 FROM T WHERE X IS NULL" is true
// when any row has a null X.
bool Reparations::aReparer(const QString& requete)
{
    // A read: it takes no write lock, so that a start with nothing to repair never keeps
    // another workstation from saving.
    return base_.valeur(u"SELECT EXISTS ("_qs + requete + u")"_qs).toBool();
}

// Where NumOrdre sits decides the outcome: if it is absent the table is left alone, as the fourth
// column (index 3) it is the current layout, and anywhere else it is an older one.
void Reparations::reparerColGrille()
{
    try {
        if (!base_.tableExiste(QStringLiteral("ColGrille"))) return;
        const QStringList colonnes = base_.colonnes(QStringLiteral("ColGrille"));
        qsizetype position = -1;
        for (qsizetype i = 0; i < colonnes.size(); ++i)
            if (colonnes.at(i).compare(QStringLiteral("NumOrdre"), Qt::CaseInsensitive) == 0) position = i;
        if (position < 0) return;
        // An older layout of the table: the verification creates it anew.
        const bool ancienne = position != 3;
        // A current layout with no null NumOrdre means nothing is written.
        if (!ancienne && !aReparer(QStringLiteral("SELECT 1 FROM ColGrille WHERE NumOrdre IS NULL"))) return;
        Transaction transaction(base_);
        // Rows without an order are deleted in both cases, and an older table is then dropped
        // whole.
        base_.executer(QStringLiteral("DELETE FROM ColGrille WHERE NumOrdre IS NULL"));
        if (ancienne) base_.executer(QStringLiteral("DROP TABLE ColGrille"));
        transaction.valider();
    } catch (const std::exception& e) {
        signaler(u"Erreur pendant la réparation de la table des colonnes affichées"_qs, e);
    }
}

// Invoices are created before the references are filled from them. Portee::Complete adds the two
// reference repairs and the VAT agreement.
void Reparations::reparerDonnees(Portee portee)
{
    creerFacturesManquantes();
    convertirRemarques();
    convertirRemarquesReservations();
    rangerDocuments();
    if (portee == Portee::Complete) {
        referencesFactures();
        referencesRecettes();
    }
    nettoyerCatalogue();
    creerHotesManquants();
    if (portee == Portee::Complete) accorderTVA();
}

void Reparations::creerFacturesManquantes()
{
    // An empty Factures beside numbered reservations: the invoice creation is billing's.
    if (facturation_) facturation_->creerFacturesManquantes(progression_);
}

// The column's type changes, so the table is rebuilt within one transaction: it is renamed,
// recreated, filled with the remarks cast to text, the old table dropped, and the unique index
// created.
void Reparations::convertirRemarques()
{
    try {
        // Only a memo-typed Remarque starts the conversion, so a table already converted is left
        // alone on later runs.
        if (!estMemo(typeDeclare(base_, QStringLiteral("Remarques"), QStringLiteral("Remarque")))) return;
        libelle(u"Mise à jour de la table des observations."_qs);
        Transaction transaction(base_);
        base_.executer(QStringLiteral("ALTER TABLE Remarques RENAME TO Remarques_anc"));
        base_.executer(QStringLiteral("CREATE TABLE Remarques (Jour date, Remarque Char(250))"));
        base_.executer(QStringLiteral("INSERT INTO Remarques (Jour, Remarque) "
                                      "SELECT Jour, CAST(Remarque AS TEXT) FROM Remarques_anc ORDER BY Jour"));
        // The old table goes first: its indexes carry the names the new ones take.
        base_.executer(QStringLiteral("DROP TABLE Remarques_anc"));
        // One remark per day: a duplicate day stops the conversion and keeps the old table.
        base_.executer(
            QStringLiteral("CREATE UNIQUE INDEX %1 ON Remarques (Jour)")
                .arg(dialecte::identifiant(base_.moteur(), dialecte::nomIndex(QStringLiteral("Remarques"), {}))));
        transaction.valider();
    } catch (const std::exception& e) {
        signaler(u"Erreur pendant la mise à jour de la table des observations"_qs, e);
    }
}

// Reservation keeps its table: the column is saved by rowid into Tmp_Reserv, dropped, added back
// with the new type, and filled again.
void Reparations::convertirRemarquesReservations()
{
    try {
        if (!estMemo(typeDeclare(base_, QStringLiteral("Reservation"), QStringLiteral("Remarque")))) return;
        libelle(u"Mise à jour de la table des réservations."_qs);
        Transaction transaction(base_);
        // The remarks are put back by row, so that a reservation without identifier or
        // sharing one with another keeps its own remark.
        base_.executer(QStringLiteral(
            "CREATE TABLE Tmp_Reserv (Ligne integer PRIMARY KEY, Identifiant integer, Remarque blob(0))"));
        base_.executer(QStringLiteral("INSERT INTO Tmp_Reserv (Ligne, Identifiant, Remarque) "
                                      "SELECT rowid, Identifiant, Remarque FROM Reservation"));
        const int nombre
            = base_.valeur(QStringLiteral("SELECT COUNT(*) FROM Tmp_Reserv WHERE Remarque IS NOT NULL")).toInt();
        // Progress has only two positions: 500 remarks show as 0 of 500, then 500 of 500.
        avancer(0, nombre);
        base_.executer(QStringLiteral("ALTER TABLE Reservation DROP COLUMN Remarque"));
        base_.executer(QStringLiteral("ALTER TABLE Reservation ADD COLUMN Remarque Char(250)"));
        // A memo holds text: put back as text, whatever the engine stored.
        base_.executer(
            QStringLiteral("UPDATE Reservation SET Remarque = CAST(T.Remarque AS TEXT) "
                           "FROM Tmp_Reserv T WHERE T.Ligne = Reservation.rowid AND T.Remarque IS NOT NULL"));
        avancer(nombre, nombre);
        // The work table is dropped inside the transaction, so it is kept only if the whole
        // conversion is.
        base_.executer(QStringLiteral("DROP TABLE Tmp_Reserv"));
        transaction.valider();
    } catch (const std::exception& e) {
        signaler(u"Erreur pendant la mise à jour de la table des réservations"_qs, e);
    }
}

// Runs once: a FR directory already present in Langues, found ignoring case, means the templates
// were moved before.
void Reparations::rangerDocuments()
{
    try {
        const QString donnees = commun_.dossierDonnees();
        if (donnees.isEmpty()) return;
        QString langues = fichiers::trouverSansCasse(donnees, QStringLiteral("Langues"));
        // When there is no Langues folder at all, the path is built with that spelling.
        if (langues.isEmpty()) langues = QDir(donnees).filePath(QStringLiteral("Langues"));
        const QString existant = fichiers::trouverSansCasse(langues, QStringLiteral("FR"));
        if (!existant.isEmpty() && QFileInfo(existant).isDir()) return;
        const QString fr = QDir(langues).filePath(QStringLiteral("FR"));
        // mkpath creates Langues and FR together when both are missing.
        if (!QDir().mkpath(fr)) throw Erreur(QStringLiteral("Impossible de créer le dossier %1").arg(fr));
        static const char* const documents[] = {"contrat.rtm", "facture.rtm", "fichereserv.rtm", "facturetva.rtm",
            "EnteteContrat.RTF", "EnteteContrat2.RTF", "ContratReserv.RTF", "CondGen.RTF", "TexteMailContrat.TXT",
            "TexteMailRelance.TXT", "TexteMailAR.TXT", "TexteMailMerci.TXT", "TexteMailBonC.TXT", "EnteteFacture.RTF",
            "BasFacture.RTF"};
        for (const char* document : documents) {
            const QString nom = QString::fromLatin1(document);
            const QString source = fichiers::trouverSansCasse(donnees, nom);
            // A template absent from the data folder is simply skipped.
            if (source.isEmpty() || !QFileInfo(source).isFile()) continue;
            const QString cible = QDir(fr).filePath(nom);
            // QFile::rename does not overwrite an existing target. A failure stops the remaining
            // moves, and the files already moved stay in FR.
            if (!QFile::rename(source, cible))
                throw Erreur(QStringLiteral("Impossible de déplacer le fichier %1 vers %2").arg(source, cible));
        }
    } catch (const std::exception& e) {
        signaler(u"Erreur pendant la mise en place du dossier des documents Langues/FR"_qs, e);
    }
}

void Reparations::referencesFactures()
{
    try {
        if (!tablesPresentes({"Factures", "FactLig", "Reservation"})) return;
        libelle(u"Mise à jour des références pièce dans la table de recettes."_qs);
        // Each invoiced reservation and its invoice: the latest one when it was invoiced twice.
        const QString references
            = QStringLiteral("WITH Derniere AS ("
                             " SELECT L.IdReserv AS IdReserv, MAX(F.Identifiant) AS IdFact"
                             " FROM Factures F, FactLig L WHERE F.Identifiant = L.IdFact AND L.IdReserv IS NOT NULL"
                             " GROUP BY L.IdReserv), "
                             "Ref AS ("
                             " SELECT D.IdReserv, D.IdFact, (SELECT F.NumFac FROM Factures F"
                             "  WHERE F.Identifiant = D.IdFact ORDER BY F.rowid DESC LIMIT 1) AS NumFac"
                             " FROM Derniere D) ");
        // Rows already right are left alone.
        const QString differentes = QStringLiteral("Reservation.Identifiant = Ref.IdReserv"
                                                   " AND (Reservation.NumFac IS DISTINCT FROM Ref.NumFac"
                                                   " OR Reservation.IdFact IS DISTINCT FROM Ref.IdFact)");
        avancer(0, 1);
        if (aReparer(references + u"SELECT 1 FROM Ref, Reservation WHERE "_qs + differentes)) {
            Transaction transaction(base_);
            // The update repeats the same WITH clause, so it writes exactly the rows the check
            // found.
            base_.executer(references
                + u"UPDATE Reservation SET NumFac = Ref.NumFac, IdFact = Ref.IdFact "
                  "FROM Ref WHERE "_qs
                + differentes);
            transaction.valider();
        }
        avancer(1, 1);
    } catch (const std::exception& e) {
        signaler(u"Erreur pendant la mise à jour des références des factures"_qs, e);
    }
}

void Reparations::referencesRecettes()
{
    try {
        if (!tablesPresentes({"DepRec", "Reservation"})) return;
        const bool avecBons = base_.tableExiste(QStringLiteral("BonsCadeau"));
        // Receipts (payments, and tourist tax received for a stay) without reference (an empty
        // one may also have been stored as null).
        const QString sansReference = QStringLiteral("D.TypeEcr IN (1, 2) AND (D.RefPiece = '' OR D.RefPiece IS NULL)");
        // Looked for from the invoiced reservations and vouchers, usually far fewer than the
        // receipts (CROSS JOIN keeps that order). A receipt of a voucher names it by minus
        // its identifier.
        QString recherche = u"SELECT 1 FROM Reservation R CROSS JOIN DepRec D "
                            "WHERE R.NumFac <> '' AND R.Identifiant > 0 AND D.IdRef = R.Identifiant AND "_qs
            + sansReference;
        // The voucher branch is added only when BonsCadeau exists.
        if (avecBons)
            recherche += u" UNION ALL SELECT 1 FROM BonsCadeau B CROSS JOIN DepRec D "
                         "WHERE B.NumFac <> '' AND B.Identifiant > 0 AND D.IdRef = -B.Identifiant AND "_qs
                + sansReference;
        if (!aReparer(recherche)) return;
        Transaction transaction(base_);
        // A negative IdRef takes the voucher's number and a positive one the reservation's. For
        // example, IdRef -7 takes the NumFac of voucher 7. The WHERE limits the update to receipts
        // of an invoiced reservation or voucher, so the others keep their empty reference.
        base_.executer(u"UPDATE DepRec AS D SET RefPiece = CASE WHEN D.IdRef < 0 THEN "_qs
            + (avecBons ? u"(SELECT B.NumFac FROM BonsCadeau B WHERE B.Identifiant = -D.IdRef)"_qs : u"NULL"_qs)
            + u" ELSE (SELECT R.NumFac FROM Reservation R WHERE R.Identifiant = D.IdRef) END "
              "WHERE "_qs
            + sansReference
            + u" AND (D.IdRef IN (SELECT Identifiant FROM Reservation WHERE NumFac <> '' AND Identifiant > 0)"_qs
            + (avecBons
                    ? u" OR D.IdRef IN (SELECT -Identifiant FROM BonsCadeau WHERE NumFac <> '' AND Identifiant > 0)"_qs
                    : QString())
            + u")"_qs);
        transaction.valider();
    } catch (const std::exception& e) {
        signaler(u"Erreur pendant la mise à jour des références pièce des recettes"_qs, e);
    }
}

void Reparations::nettoyerCatalogue()
{
    try {
        if (!tablesPresentes({"Prestation"})) return;
        // A null SansTVA becomes 0, and a service without TypePrest is deleted.
        if (!aReparer(QStringLiteral("SELECT 1 FROM Prestation WHERE SansTVA IS NULL OR TypePrest IS NULL"))) return;
        Transaction transaction(base_);
        base_.executer(QStringLiteral("UPDATE Prestation SET SansTVA = 0 WHERE SansTVA IS NULL"));
        base_.executer(QStringLiteral("DELETE FROM Prestation WHERE TypePrest IS NULL"));
        transaction.valider();
    } catch (const std::exception& e) {
        signaler(u"Erreur pendant le nettoyage du catalogue"_qs, e);
    }
}

void Reparations::creerHotesManquants()
{
    try {
        if (!tablesPresentes({"Reservation", "Contact"})) return;
        libelle(u"Correction des hôtes manquants."_qs);
        // Any contact already holding the identifier is the reservation's: a second record
        // with the same identifier would make the link ambiguous. A missing guest is named
        // after the first reservation that points at it.
        const QString manquants = QStringLiteral("FROM Reservation R WHERE R.IdContact > -1 AND NOT EXISTS "
                                                 "(SELECT 1 FROM Contact C WHERE C.Identifiant = R.IdContact)");
        avancer(0, 1);
        // Looked for by merging the guests of the reservations with the contacts, both in the
        // order of their indexes: no lookup per reservation.
        const bool aCreer = base_
                                .valeur(QStringLiteral("SELECT IdContact FROM Reservation WHERE IdContact > -1 "
                                                       "EXCEPT SELECT Identifiant FROM Contact ORDER BY 1 LIMIT 1"))
                                .isValid();
        if (aCreer) {
            Transaction transaction(base_);
            // Creates one contact of type 2 per missing identifier, named "Reserv. " followed by
            // its smallest reservation identifier. For example, reservations 40 and 52 both
            // pointing at an absent contact 9 create contact 9 named "Reserv. 40".
            base_.executer(u"INSERT INTO Contact (Identifiant, TypeContact, Nom) "
                           "SELECT R.IdContact, 2, ? || coalesce(CAST(MIN(R.Identifiant) AS TEXT), '') "_qs
                    + manquants + u" GROUP BY R.IdContact ORDER BY MIN(R.Identifiant)"_qs,
                {u"Reserv. "_qs});
            transaction.valider();
        }
        avancer(1, 1);
    } catch (const std::exception& e) {
        signaler(u"Erreur pendant la correction des hôtes manquants"_qs, e);
    }
}

namespace {

// The tables whose rows carry the two-rate split with their rates. Reservation comes last: it
// is the sum of its lines, mended before it.
const char* const tablesAvecTaux[] = {"Prestation", "Tarifs", "Planning", "PrestCompl", "Repas", "BonCHeb", "BonCRepas",
    "BonCPrest", "BonsCadeau", "FactLig", "Factures", "Regroupements", "DepRec", "Reservation"};

// A part whose VAT is not its net part at the row's rate: a cent, and a tenth of a percent of
// the net part for rows that add several rounded units (a stay, a voucher, an invoice).
QString partDesaccordee(int n)
{
    // Null columns count as 0. For example, with HT1 200 and Taux1 10 the expected TVA1 is 20. A
    // stored 20.20 lies within 0.01 + 0.2 = 0.21 and passes, while 20.30 is out of agreement.
    return u"ABS(COALESCE(TVA%1, 0) - COALESCE(HT%1, 0) * COALESCE(Taux%1, 0) / 100.0) "
           "> 0.01 + 0.001 * ABS(COALESCE(HT%1, 0))"_qs.arg(n);
}

} // namespace

void Reparations::accorderTVA()
{
    try {
        const QString desaccord = partDesaccordee(1) + u" OR "_qs + partDesaccordee(2);
        // The tables present with every column of the split.
        QStringList tables;
        // Each name is taken with its stored spelling. A table lacking any of the eight columns,
        // compared in lower case, is left out.
        for (const char* nom : tablesAvecTaux) {
            const QString table = base_.nomTable(QString::fromLatin1(nom));
            if (table.isEmpty()) continue;
            QStringList colonnes = base_.colonnes(table);
            for (QString& c : colonnes) c = c.toLower();
            bool complete = true;
            for (const char* c : {"ht1", "ht2", "taux1", "taux2", "tva1", "tva2", "ttc1", "ttc2"})
                complete = complete && colonnes.contains(QLatin1String(c));
            if (complete) tables.append(table);
        }
        QStringList aReparerDans;
        // One read per table; nothing is written unless at least one table holds a row out of
        // agreement.
        for (const QString& table : tables)
            if (aReparer(
                    u"SELECT 1 FROM "_qs + dialecte::identifiant(base_.moteur(), table) + u" WHERE "_qs + desaccord))
                aReparerDans.append(table);
        if (aReparerDans.isEmpty()) return;

        libelle(u"Mise en accord des montants de TVA avec leurs taux."_qs);
        Transaction transaction(base_);
        QList<QPair<QString, int>> bilan;
        // Stays need their sums again when one of their line tables, or Reservation itself, holds
        // a row out of agreement.
        const bool avecSejours = aReparerDans.contains(u"Planning"_qs, Qt::CaseInsensitive)
            || aReparerDans.contains(u"PrestCompl"_qs, Qt::CaseInsensitive)
            || aReparerDans.contains(u"Repas"_qs, Qt::CaseInsensitive)
            || aReparerDans.contains(u"Reservation"_qs, Qt::CaseInsensitive);
        // The stays whose parts are taken from their lines again, noted before the lines change.
        if (avecSejours && tables.contains(u"Reservation"_qs, Qt::CaseInsensitive)) {
            // A temporary table is visible to this connection only; it is emptied in case an
            // earlier run left rows in it.
            base_.executer(u"CREATE TEMP TABLE IF NOT EXISTS SejoursTVA (IdReservation integer PRIMARY KEY)"_qs);
            base_.executer(u"DELETE FROM SejoursTVA"_qs);
            // The stays to sum again are those out of agreement themselves and those with a night,
            // service or meal line out of agreement; identifiers of 0 or less are left out.
            QStringList sources{u"SELECT Identifiant FROM Reservation WHERE "_qs + desaccord};
            for (const char* ligne : {"Planning", "PrestCompl", "Repas"})
                if (tables.contains(QString::fromLatin1(ligne), Qt::CaseInsensitive))
                    sources.append(
                        u"SELECT IdReservation AS Identifiant FROM %1 WHERE "_qs.arg(QLatin1String(ligne)) + desaccord);
            // UNION leaves each stay once.
            base_.executer(u"INSERT INTO SejoursTVA (IdReservation) SELECT Identifiant FROM ("_qs
                + sources.join(u" UNION "_qs) + u") AS S WHERE Identifiant > 0"_qs);
        }
        int etape = 0;
        avancer(0, static_cast<int>(aReparerDans.size()));
        for (const QString& table : aReparerDans) {
            int nombre = 0;
            // Reservation rows are not split from their gross parts but summed from their lines
            // after the loop, so their count stays 0 here.
            if (table.compare(u"Reservation"_qs, Qt::CaseInsensitive) != 0) {
                // Each row split again from its gross parts at its own rates; a few rows, one
                // prepared statement.
                QList<QVariantList> lignes;
                {
                    // Every row is read and the query released before any update runs on the same
                    // table.
                    QSqlQuery requete = base_.executer(
                        u"SELECT rowid, COALESCE(TTC1, 0), COALESCE(TTC2, 0), COALESCE(Taux1, 0), COALESCE(Taux2, 0) "
                        "FROM "_qs
                        + dialecte::identifiant(base_.moteur(), table) + u" WHERE "_qs + desaccord);
                    while (requete.next())
                        lignes.append(
                            {requete.value(0), requete.value(1), requete.value(2), requete.value(3), requete.value(4)});
                }
                const QString miseAJour = u"UPDATE "_qs + dialecte::identifiant(base_.moteur(), table)
                    + u" SET HT1 = ?, TVA1 = ?, HT2 = ?, TVA2 = ? WHERE rowid = ?"_qs;
                for (const QVariantList& l : lignes) {
                    const double ttc1 = l.at(1).toDouble();
                    const double ttc2 = l.at(2).toDouble();
                    // Each net part comes from the gross part at the row's own rate, and the VAT
                    // is the rounded rest; the TTC columns are never written.
                    const double ht1 = montantHT(ttc1, l.at(3).toDouble());
                    const double ht2 = montantHT(ttc2, l.at(4).toDouble());
                    base_.executerPreparee(miseAJour, {ht1, round2(ttc1 - ht1), ht2, round2(ttc2 - ht2), l.at(0)});
                }
                nombre = static_cast<int>(lignes.size());
            }
            if (nombre > 0) bilan.append({table, nombre});
            avancer(++etape, static_cast<int>(aReparerDans.size()));
        }
        if (avecSejours && tables.contains(u"Reservation"_qs, Qt::CaseInsensitive)) {
            // A stay is the sum of its nights, of its services not given free, of its meals and
            // of its discount line (stored negated).
            QStringList sommes;
            // Adds one source of lines for the stays noted in SejoursTVA, multiplied by facteur. A
            // table that is not in the complete list adds nothing.
            const auto somme = [&](const char* table, const char* facteur, const char* filtre) {
                if (!tables.contains(QString::fromLatin1(table), Qt::CaseInsensitive)) return;
                sommes.append(u"SELECT IdReservation, %2 * COALESCE(HT1, 0) AS HT1, %2 * COALESCE(HT2, 0) AS HT2, "
                              "%2 * COALESCE(TVA1, 0) AS TVA1, %2 * COALESCE(TVA2, 0) AS TVA2 FROM %1 WHERE %3 "
                              "AND IdReservation IN (SELECT IdReservation FROM SejoursTVA)"_qs.arg(
                                  QLatin1String(table), QLatin1String(facteur), QLatin1String(filtre)));
            };
            somme("Planning", "1", "1 = 1");
            // A service counts only with TypePrest 1 and when not free, times its quantity; lines
            // with TypePrest 4 are added once.
            somme("PrestCompl", "COALESCE(Qte, 0)", "TypePrest = 1 AND COALESCE(Offert, 0) = 0");
            somme("PrestCompl", "1", "TypePrest = 4");
            somme("Repas", "COALESCE(Nombre, 0)", "1 = 1");
            // Counted before the update: only stays in state 2 or 3 are rewritten, and this count
            // goes into the trace.
            const int nombre
                = base_
                      .valeur(u"SELECT COUNT(*) FROM Reservation R WHERE R.Identifiant IN "
                              "(SELECT IdReservation FROM SejoursTVA) AND COALESCE(R.Etat, 0) IN (2, 3)"_qs)
                      .toInt();
            if (!sommes.isEmpty()) {
                // UNION ALL keeps identical lines, so each one counts. Only stays with at least
                // one line appear in S, so a stay without lines keeps its parts.
                base_.executer(u"UPDATE Reservation SET HT1 = S.HT1, HT2 = S.HT2, TVA1 = S.TVA1, TVA2 = S.TVA2 "
                               "FROM (SELECT IdReservation, SUM(HT1) AS HT1, SUM(HT2) AS HT2, SUM(TVA1) AS TVA1, "
                               "SUM(TVA2) AS TVA2 FROM ("_qs
                    + sommes.join(u" UNION ALL "_qs)
                    + u") AS L GROUP BY IdReservation) AS S WHERE Reservation.Identifiant = S.IdReservation "
                      "AND COALESCE(Reservation.Etat, 0) IN (2, 3)"_qs);
            }
            if (nombre > 0) bilan.append({u"Reservation"_qs, nombre});
            // The temporary table is dropped before the commit, so a later run starts from an
            // empty one.
            base_.executer(u"DROP TABLE SejoursTVA"_qs);
        }
        // The trace is written only after the commit, so it reports only changes that were kept.
        transaction.valider();
        // One line per table: a line of the trace holds 100 characters.
        for (const auto& [table, nombre] : bilan)
            commun_.TracerEvenement(u"TVA remise en accord avec les taux, TTC inchangés : %1 ligne(s) de %2"_qs.arg(
                QString::number(nombre), table));
    } catch (const std::exception& e) {
        signaler(u"Erreur pendant la mise en accord des montants de TVA avec leurs taux"_qs, e);
    }
}

} // namespace velorin
