/*
 * Runs one-off repairs and conversions that bring an older database to the current layout. Each is
 * guarded by checks on the tables or column types it needs, so a database already converted is
 * left as it is. reparerDonnees runs them in a fixed order, most inside their own Transaction
 * committed only by valider. Each catches and shows its own exception, so one failing repair does
 * not stop the next. Long repairs first read their rows into a vector, then write them one at a
 * time while moving the optional progress window; a null progression or facturation skips those
 * parts.
 */
#include "store/Reparations.h"

#include "store/Dialecte.h"

#include "base/Dialogues.h"
#include "billing/Facturation.h"
#include "base/Erreur.h"
#include "base/Fichiers.h"
#include "base/Progression.h"
#include "store/BaseDonnees.h"
#include "store/DMCommun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>

#include <vector>

namespace velorin {

Reparations::Reparations(DMCommun& commun, Progression* progression, Facturation* facturation)
    : commun_(commun)
    , base_(commun.base())
    , progression_(progression)
    , facturation_(facturation)
{
}

// Reads a column's declared type from SQLite's table_info, matching the column name
// case-insensitively, and returns it trimmed and upper-cased. An empty name from nomTable, or a
// column that is not found, gives empty text, which estMemo treats as not a memo.
QString Reparations::typeDeclare(BaseDonnees& base, const QString& table, const QString& colonne)
{
    const QString nom = base.nomTable(table);
    if (nom.isEmpty()) return {};
    QSqlQuery requete = base.executer(QStringLiteral("SELECT name, type FROM pragma_table_info(?)"), {nom});
    while (requete.next())
        if (requete.value(0).toString().compare(colonne, Qt::CaseInsensitive) == 0)
            return requete.value(1).toString().trimmed().toUpper();
    return {};
}

// Types starting with BLOB, MEMO or CLOB count as memos, and TEXT counts only when exact. For
// example "BLOB(0)" and "MEMO" are memos, while "TEXT(50)" and "CHAR(250)" are not.
bool Reparations::estMemo(const QString& typeDeclare)
{
    const QString type = typeDeclare.trimmed().toUpper();
    return type.startsWith(QLatin1String("BLOB")) || type.startsWith(QLatin1String("MEMO")) ||
           type.startsWith(QLatin1String("CLOB")) || type == QLatin1String("TEXT");
}

void Reparations::libelle(const QString& texte)
{
    if (!progression_) return;
    progression_->setLibelle(texte);
    progression_->traiterEvenements();
}

void Reparations::avancer(int position, int maximum)
{
    if (!progression_) return;
    // The maximum is set only when it changes, and events are processed after each step so the
    // window keeps repainting during the loop.
    if (progression_->maximum() != maximum) progression_->setMaximum(maximum);
    progression_->setPosition(position);
    progression_->traiterEvenements();
}

void Reparations::signaler(const QString& phrase, const std::exception& e)
{
    commun_.services().dialogues.erreur(phrase + QStringLiteral(" : ") + texteErreur(e));
}

bool Reparations::tablesPresentes(std::initializer_list<const char*> tables)
{
    for (const char* table : tables)
        if (!base_.tableExiste(QString::fromLatin1(table))) return false;
    return true;
}

// Removes ColGrille rows without a NumOrdre, then drops the whole table when NumOrdre is not its
// fourth column; a missing table or column leaves everything as it is.
void Reparations::reparerColGrille()
{
    try {
        if (!base_.tableExiste(QStringLiteral("ColGrille"))) return;
        const QStringList colonnes = base_.colonnes(QStringLiteral("ColGrille"));
        qsizetype position = -1;
        for (qsizetype i = 0; i < colonnes.size(); ++i)
            if (colonnes.at(i).compare(QStringLiteral("NumOrdre"), Qt::CaseInsensitive) == 0) position = i;
        if (position < 0) return;
        Transaction transaction(base_);
        base_.executer(QStringLiteral("DELETE FROM ColGrille WHERE NumOrdre IS NULL"));
        // An older layout of the table: the verification creates it anew.
        if (position != 3) base_.executer(QStringLiteral("DROP TABLE ColGrille"));
        transaction.valider();
    } catch (const std::exception& e) {
        signaler(u"Erreur pendant la réparation de la table des colonnes affichées"_qs, e);
    }
}

// Part of this order matters: referencesRecettes reads Reservation.NumFac, which
// referencesFactures has just rewritten, and creerFacturesManquantes runs before both.
void Reparations::reparerDonnees()
{
    creerFacturesManquantes();
    convertirRemarques();
    convertirRemarquesReservations();
    rangerDocuments();
    referencesFactures();
    referencesRecettes();
    nettoyerCatalogue();
    creerHotesManquants();
}

void Reparations::creerFacturesManquantes()
{
    // An empty Factures beside numbered reservations: the invoice creation is billing's.
    if (facturation_) facturation_->creerFacturesManquantes(progression_);
}

void Reparations::convertirRemarques()
{
    try {
        // Once Remarque is declared Char(250) the check fails, so the conversion runs only once.
        if (!estMemo(typeDeclare(base_, QStringLiteral("Remarques"), QStringLiteral("Remarque")))) return;
        libelle(u"Mise à jour de la table des observations."_qs);
        Transaction transaction(base_);
        base_.executer(QStringLiteral("ALTER TABLE Remarques RENAME TO Remarques_anc"));
        base_.executer(QStringLiteral("CREATE TABLE Remarques (Jour date, Remarque Char(250))"));
        // Renaming keeps the old rows readable for the copy, and the CAST turns each memo into
        // text.
        base_.executer(QStringLiteral("INSERT INTO Remarques (Jour, Remarque) "
                                      "SELECT Jour, CAST(Remarque AS TEXT) FROM Remarques_anc ORDER BY Jour"));
        // The old table goes first: its indexes carry the names the new ones take.
        base_.executer(QStringLiteral("DROP TABLE Remarques_anc"));
        // One remark per day: a duplicate day stops the conversion and keeps the old table.
        base_.executer(QStringLiteral("CREATE UNIQUE INDEX %1 ON Remarques (Jour)")
                           .arg(dialecte::identifiant(dialecte::nomIndex(QStringLiteral("Remarques"), {}))));
        transaction.valider();
    } catch (const std::exception& e) {
        signaler(u"Erreur pendant la mise à jour de la table des observations"_qs, e);
    }
}

void Reparations::convertirRemarquesReservations()
{
    try {
        if (!estMemo(typeDeclare(base_, QStringLiteral("Reservation"), QStringLiteral("Remarque")))) return;
        libelle(u"Mise à jour de la table des réservations."_qs);
        Transaction transaction(base_);
        // The remarks are put back by row, so that a reservation without identifier or
        // sharing one with another keeps its own remark.
        base_.executer(
            QStringLiteral("CREATE TABLE Tmp_Reserv (Ligne integer, Identifiant integer, Remarque blob(0))"));
        base_.executer(QStringLiteral("INSERT INTO Tmp_Reserv (Ligne, Identifiant, Remarque) "
                                      "SELECT rowid, Identifiant, Remarque FROM Reservation"));
        // Dropping and re-adding the column changes its declared type to Char(250) and leaves it
        // null in every row; this is why the remarks were copied into Tmp_Reserv first.
        base_.executer(QStringLiteral("ALTER TABLE Reservation DROP COLUMN Remarque"));
        base_.executer(QStringLiteral("ALTER TABLE Reservation ADD COLUMN Remarque Char(250)"));
        std::vector<std::pair<qint64, QVariant>> remarques;
        {
            QSqlQuery requete = base_.executer(
                QStringLiteral("SELECT Ligne, Remarque FROM Tmp_Reserv WHERE Remarque IS NOT NULL ORDER BY Ligne"));
            while (requete.next())
                remarques.emplace_back(requete.value(0).toLongLong(), requete.value(1));
        }
        const int nombre = static_cast<int>(remarques.size());
        for (int i = 0; i < nombre; ++i) {
            avancer(i, nombre);
            // A memo holds text: bound as text, whatever the engine handed back.
            base_.executer(QStringLiteral("UPDATE Reservation SET Remarque = ? WHERE rowid = ?"),
                           {remarques[i].second.toString(), remarques[i].first});
        }
        // The final call shows the bar full, also when there was nothing to write (0 of 0).
        avancer(nombre, nombre);
        base_.executer(QStringLiteral("DROP TABLE Tmp_Reserv"));
        transaction.valider();
    } catch (const std::exception& e) {
        signaler(u"Erreur pendant la mise à jour de la table des réservations"_qs, e);
    }
}

// Moves the document templates found at the top of the data folder into Langues/FR, and only when
// no FR entry that is a directory exists there, whatever the case of its name.
void Reparations::rangerDocuments()
{
    try {
        const QString donnees = commun_.dossierDonnees();
        if (donnees.isEmpty()) return;
        QString langues = fichiers::trouverSansCasse(donnees, QStringLiteral("Langues"));
        if (langues.isEmpty()) langues = QDir(donnees).filePath(QStringLiteral("Langues"));
        const QString existant = fichiers::trouverSansCasse(langues, QStringLiteral("FR"));
        if (!existant.isEmpty() && QFileInfo(existant).isDir()) return;
        const QString fr = QDir(langues).filePath(QStringLiteral("FR"));
        if (!QDir().mkpath(fr)) throw Erreur(QStringLiteral("Impossible de créer le dossier %1").arg(fr));
        static const char* const documents[] = {"contrat.rtm",          "facture.rtm",       "fichereserv.rtm",
                                                "facturetva.rtm",       "EnteteContrat.RTF", "EnteteContrat2.RTF",
                                                "ContratReserv.RTF",    "CondGen.RTF",       "TexteMailContrat.TXT",
                                                "TexteMailRelance.TXT", "TexteMailAR.TXT",   "TexteMailMerci.TXT",
                                                "TexteMailBonC.TXT",    "EnteteFacture.RTF", "BasFacture.RTF"};
        for (const char* document : documents) {
            const QString nom = QString::fromLatin1(document);
            const QString source = fichiers::trouverSansCasse(donnees, nom);
            // A missing document, or a folder bearing its name, is skipped. The name is matched
            // without regard to case, while the target keeps the spelling listed above.
            if (source.isEmpty() || !QFileInfo(source).isFile()) continue;
            const QString cible = QDir(fr).filePath(nom);
            // A failed move, for instance onto a file that already exists, throws and stops the
            // remaining documents; those already moved stay moved, since files are outside the
            // transaction.
            if (!QFile::rename(source, cible))
                throw Erreur(QStringLiteral("Impossible de déplacer le fichier %1 vers %2").arg(source, cible));
        }
    } catch (const std::exception& e) {
        signaler(u"Erreur pendant la mise en place du dossier des documents Langues/FR"_qs, e);
    }
}

// Copies each invoice's number and identifier onto the reservations its lines reference,
// overwriting NumFac and IdFact even where they are already set.
void Reparations::referencesFactures()
{
    try {
        if (!tablesPresentes({"Factures", "FactLig", "Reservation"})) return;
        libelle(u"Mise à jour des références pièce dans la table de recettes."_qs);
        struct Reference {
            QVariant idReserv, numFac, idFact;
        };
        std::vector<Reference> references;
        {
            // In invoice order, so that a reservation invoiced twice keeps its latest invoice.
            QSqlQuery requete = base_.executer(QStringLiteral("SELECT DISTINCT L.IdReserv, F.NumFac, F.Identifiant "
                                                              "FROM Factures F, FactLig L "
                                                              "WHERE F.Identifiant = L.IdFact "
                                                              "ORDER BY F.Identifiant"));
            while (requete.next())
                references.push_back({requete.value(0), requete.value(1), requete.value(2)});
        }
        Transaction transaction(base_);
        const int nombre = static_cast<int>(references.size());
        for (int i = 0; i < nombre; ++i) {
            avancer(i, nombre);
            // A reservation met several times ends with its last row's values; for example,
            // invoices 4 and then 9 leave IdFact 9.
            base_.executer(QStringLiteral("UPDATE Reservation SET NumFac = ?, IdFact = ? WHERE Identifiant = ?"),
                           {references[i].numFac, references[i].idFact, references[i].idReserv});
        }
        avancer(nombre, nombre);
        transaction.valider();
    } catch (const std::exception& e) {
        signaler(u"Erreur pendant la mise à jour des références des factures"_qs, e);
    }
}

// Fills the empty piece reference of receipts (TypeEcr 1) with the invoice number of what each
// receipt is tied to. A negative IdRef names a gift voucher by its opposite, and zero or a
// positive value names a reservation.
void Reparations::referencesRecettes()
{
    try {
        if (!tablesPresentes({"DepRec", "Reservation"})) return;
        const bool avecBons = base_.tableExiste(QStringLiteral("BonsCadeau"));
        struct Recette {
            QVariant identifiant;
            int idRef;
        };
        std::vector<Recette> recettes;
        {
            // An empty reference may also have been stored as null.
            QSqlQuery requete =
                base_.executer(QStringLiteral("SELECT Identifiant, IdRef FROM DepRec "
                                              "WHERE TypeEcr = 1 AND (RefPiece = '' OR RefPiece IS NULL) "
                                              "AND IdRef IS NOT NULL"));
            while (requete.next())
                recettes.push_back({requete.value(0), requete.value(1).toInt()});
        }
        Transaction transaction(base_);
        const int nombre = static_cast<int>(recettes.size());
        for (int i = 0; i < nombre; ++i) {
            avancer(i, nombre);
            const Recette& recette = recettes[i];
            QVariant numFac;
            // For example IdRef -7 reads the NumFac of gift voucher 7; without a BonsCadeau table
            // numFac stays null and the receipt is skipped.
            if (recette.idRef < 0) {
                if (avecBons)
                    numFac = base_.valeur(QStringLiteral("SELECT NumFac FROM BonsCadeau WHERE Identifiant = ?"),
                                          {-recette.idRef});
            } else {
                numFac = base_.valeur(QStringLiteral("SELECT NumFac FROM Reservation WHERE Identifiant = ?"),
                                      {recette.idRef});
            }
            // A null or empty invoice number leaves the receipt untouched.
            if (numFac.toString().isEmpty()) continue;
            // The UPDATE repeats the selection's conditions, so only a reference that is still
            // empty gets written.
            base_.executer(QStringLiteral("UPDATE DepRec SET RefPiece = ? WHERE Identifiant = ? AND TypeEcr = 1 "
                                          "AND IdRef = ? AND (RefPiece = '' OR RefPiece IS NULL)"),
                           {numFac.toString(), recette.identifiant, recette.idRef});
        }
        avancer(nombre, nombre);
        transaction.valider();
    } catch (const std::exception& e) {
        signaler(u"Erreur pendant la mise à jour des références pièce des recettes"_qs, e);
    }
}

// Sets a null SansTVA to 0 and removes services that have no TypePrest, both in one transaction.
void Reparations::nettoyerCatalogue()
{
    try {
        if (!tablesPresentes({"Prestation"})) return;
        Transaction transaction(base_);
        base_.executer(QStringLiteral("UPDATE Prestation SET SansTVA = 0 WHERE SansTVA IS NULL"));
        base_.executer(QStringLiteral("DELETE FROM Prestation WHERE TypePrest IS NULL"));
        transaction.valider();
    } catch (const std::exception& e) {
        signaler(u"Erreur pendant le nettoyage du catalogue"_qs, e);
    }
}

// For each IdContact of a reservation that no contact carries, creates a placeholder contact of
// type 2 named after the reservation.
void Reparations::creerHotesManquants()
{
    try {
        if (!tablesPresentes({"Reservation", "Contact"})) return;
        libelle(u"Correction des hôtes manquants."_qs);
        std::vector<std::pair<QVariant, QVariant>> liens; // IdContact, reservation
        {
            // IdContact -1 and below mean no contact; a null IdContact also fails the comparison
            // and is left out.
            QSqlQuery requete = base_.executer(QStringLiteral("SELECT DISTINCT IdContact, Identifiant FROM Reservation "
                                                              "WHERE IdContact > -1 ORDER BY Identifiant"));
            while (requete.next())
                liens.emplace_back(requete.value(0), requete.value(1));
        }
        Transaction transaction(base_);
        const int nombre = static_cast<int>(liens.size());
        for (int i = 0; i < nombre; ++i) {
            avancer(i, nombre);
            const auto& [idContact, idReservation] = liens[i];
            // Any contact already holding the identifier is the reservation's: a second
            // record with the same identifier would make the link ambiguous.
            if (base_.valeur(QStringLiteral("SELECT COUNT(*) FROM Contact WHERE Identifiant = ?"), {idContact})
                    .toInt() > 0)
                continue;
            // Reservations sharing one missing contact create it once: the lowest reservation
            // inserts it, and the count then finds it for the others. For example, reservations 12
            // and 15 with contact 40 give a single contact named "Reserv. 12".
            base_.executer(QStringLiteral("INSERT INTO Contact (Identifiant, TypeContact, Nom) VALUES (?, 2, ?)"),
                           {idContact, u"Reserv. "_qs + idReservation.toString()});
        }
        avancer(nombre, nombre);
        transaction.valider();
    } catch (const std::exception& e) {
        signaler(u"Erreur pendant la correction des hôtes manquants"_qs, e);
    }
}

} // namespace velorin
