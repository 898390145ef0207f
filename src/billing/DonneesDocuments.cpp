/*
 * Builds the rows that contracts, reservation sheets, invoices and gift vouchers print, straight
 * from the database. Every query result goes through lireDonnees. It takes the column names from
 * the query's record, turns date columns into QDate and time columns into "hh:mm" text, and keeps
 * every other value as read. Contract rows need PreparerContrat first: it refills the TmpContrat
 * table with the invoice lines of the reservation or its group and refreshes the group's totals.
 * DonneesContrat then reads that table joined to the reservation, group and contact, all within
 * one transaction. Contract and invoice rows get the tourist tax columns on every row, and any
 * failure is shown to the user and gives no data.
 */
#include "billing/DonneesDocuments.h"

#include "base/DatesFr.h"
#include "base/Dialogues.h"
#include "base/Erreur.h"
#include "base/Horloge.h"
#include "billing/Documents.h"
#include "billing/Facturation.h"
#include "billing/TaxeSejour.h"
#include "store/AccesDonnees.h"
#include "store/BaseDonnees.h"
#include "store/DMCommun.h"
#include "store/Dialecte.h"
#include "store/Options.h"
#include "store/RequetePreparee.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace velorin {

namespace {

// Columns of the document data that hold dates and times (stored as text).
bool colonneDate(const QString& nom)
{
    // The list is built once, and names are matched ignoring case, so a query that spells a column
    // "datedeb" still gets a QDate.
    static const QStringList dates{u"DateDeb"_qs, u"DateFin"_qs, u"DateEnvContrat"_qs, u"DateSaisie"_qs,
        u"DateRecContrat"_qs, u"DateFact"_qs, u"DateValid"_qs, u"PremDate"_qs, u"DerDate"_qs};
    return dates.contains(nom, Qt::CaseInsensitive);
}
// Only the arrival and departure time columns qualify; any other text holding a time passes
// through unchanged.
bool colonneHeure(const QString& nom)
{
    return nom.compare(u"HeureArr"_qs, Qt::CaseInsensitive) == 0
        || nom.compare(u"HeureDep"_qs, Qt::CaseInsensitive) == 0;
}

// The column names come from the record before any row is read, so an empty result still gives
// every column and no rows. Each value is then read by its position, in the same order as the
// names.
DonneesEtat lireDonnees(QSqlQuery& requete)
{
    DonneesEtat donnees;
    const QSqlRecord enregistrement = requete.record();
    for (int i = 0; i < enregistrement.count(); ++i) donnees.colonnes.append(enregistrement.fieldName(i));
    while (requete.next()) {
        QVariantList ligne;
        ligne.reserve(donnees.colonnes.size());
        for (int i = 0; i < donnees.colonnes.size(); ++i) {
            const QVariant v = requete.value(i);
            const QString& nom = donnees.colonnes.at(i);
            // A null stays an invalid QVariant whatever its column, so a missing date or time
            // prints empty rather than being converted.
            if (v.isNull())
                ligne.append(QVariant());
            else if (colonneDate(nom)) {
                // A date text that dialecte::lireDate cannot read becomes an empty value, never an
                // invalid QDate.
                const QDate jour = dialecte::lireDate(v);
                ligne.append(jour.isValid() ? QVariant(jour) : QVariant());
            } else if (colonneHeure(nom)) {
                // Only the first five characters are parsed, so "14:30:00" is put back as the text
                // "14:30". Anything not in hh:mm form gives an empty string, not a null.
                const QTime heure = QTime::fromString(v.toString().left(5), QStringLiteral("hh:mm"));
                ligne.append(heure.isValid() ? heure.toString(QStringLiteral("hh:mm")) : QString());
            } else
                ligne.append(v);
        }
        donnees.lignes.push_back(std::move(ligne));
    }
    return donnees;
}

// The tourist tax of the stays a document covers, on every row, for the bands that print it.
void ajouterTaxeSejour(DonneesEtat& donnees, const TaxeDocument& t)
{
    // The four names go after the existing columns, and every row gets the same four values in the
    // same order, so each row stays as long as the column list. With no rows, only the columns are
    // added.
    donnees.colonnes << u"TaxeSejour"_qs << u"TaxePlateforme"_qs << u"TaxeEncaissee"_qs << u"CommuneTaxe"_qs;
    for (QVariantList& ligne : donnees.lignes) ligne << t.due << t.plateforme << t.encaissee << t.commune;
}

} // namespace

// Each member of ServicesDocuments is a reference, so the objects it names must outlive this one.
DonneesDocuments::DonneesDocuments(const ServicesDocuments& dm)
    : dm_(dm)
{
}

BaseDonnees& DonneesDocuments::base()
{
    return dm_.commun.base();
}

Dialogues& DonneesDocuments::dialogues()
{
    return dm_.commun.services().dialogues;
}

TaxeSejour DonneesDocuments::taxe()
{
    // Built anew on each call, with the tax price the options hold at that moment.
    return TaxeSejour(base(), dialogues(), dm_.options.memoire().PrixTaxeSej);
}

// Everything from the DELETE to valider is one Transaction. When DonneesContrat calls this, it
// runs inside that call's transaction.
void DonneesDocuments::PreparerContrat(int IdReserv)
{
    BaseDonnees& b = base();
    Transaction transaction(b);
    // Every line of the table goes, whatever reservation it came from, so the table only holds the
    // contract being prepared.
    b.executer(QStringLiteral("DELETE FROM TmpContrat"));
    int idReg = 0;
    int idContact = -1;
    {
        QSqlQuery r
            = b.executer(QStringLiteral("SELECT IdReg, IdContact FROM Reservation WHERE Identifiant = ?"), {IdReserv});
        if (!r.next()) throw Erreur(u"la réservation %1 n'existe pas."_qs.arg(IdReserv));
        // A negative or null group id counts as no group (0).
        idReg = qMax(0, r.value(0).toInt());
        idContact = r.value(1).toInt();
    }
    if (idReg > 0) {
        const QVariant contact
            = b.valeur(QStringLiteral("SELECT IdContact FROM Regroupements WHERE Identifiant = ?"), {idReg});
        // The group's contact replaces the reservation's only when the group row exists and its
        // contact is set.
        if (contact.isValid() && !contact.isNull()) idContact = contact.toInt();
    }
    struct Membre {
        int id;
        QDate deb, fin;
    };
    QList<Membre> membres;
    double acompte = 0, prixTotal = 0, dejaPaye = 0;
    {
        // Group members come in order of arrival, departure, then id, so the stays and their lines
        // are written in stay order. A single reservation gives just itself.
        QSqlQuery m = idReg > 0
            ? b.executer(QStringLiteral("SELECT Identifiant, DateDeb, DateFin, Acompte, PrixTotal, DejaPaye FROM "
                                        "Reservation WHERE IdReg = ? ORDER BY DateDeb, DateFin, Identifiant"),
                {idReg})
            : b.executer(QStringLiteral("SELECT Identifiant, DateDeb, DateFin, Acompte, PrixTotal, DejaPaye FROM "
                                        "Reservation WHERE Identifiant = ?"),
                {IdReserv});
        while (m.next()) {
            membres.append({m.value(0).toInt(), dialecte::lireDate(m.value(1)), dialecte::lireDate(m.value(2))});
            // Deposits, totals and paid amounts are summed over every member, for the group record
            // below.
            acompte += m.value(3).toDouble();
            prixTotal += m.value(4).toDouble();
            dejaPaye += m.value(5).toDouble();
        }
    }

    const auto lire = dm_.facturation.lecteurLignes();
    QList<QPair<int, TLigneFacture>> lignes;
    TMontantsTVA sommes;
    QDate premiere, derniere;
    for (const Membre& m : membres) {
        // In a group, each stay opens with a header line. Example: DateDeb 10 June and DateFin 12
        // June give a label ending on 13 June, and NbJours 2 + 1 = 3.
        if (idReg > 0) {
            TLigneFacture entete;
            entete.TypePrest = TypeLigneFacture::EnTete;
            entete.IdPrest = -1;
            entete.Libelle = u"Séjour du "_qs + dates::courte(m.deb) + u" au "_qs + dates::courte(m.fin.addDays(1));
            entete.NbJours = static_cast<int>(m.deb.daysTo(m.fin)) + 1;
            lignes.append({m.id, entete});
        }
        // An offered line is written to the table but left out of the VAT sums.
        for (const TLigneFacture& l : lire(m.id)) {
            lignes.append({m.id, l});
            if (l.Offert) continue;
            sommes += l.parts;
            sommes.Total += l.PrixTotP;
        }
        // Tracks the earliest arrival and latest DateFin over all members, skipping invalid dates.
        if (m.deb.isValid() && (!premiere.isValid() || m.deb < premiere)) premiere = m.deb;
        if (m.fin.isValid() && (!derniere.isValid() || m.fin > derniere)) derniere = m.fin;
    }

    if (!lignes.isEmpty()) {
        // The identifiers are reserved as one block, and line n gets premier + n. Their order
        // therefore follows the list, which is what the contract query orders by.
        const int premier = dm_.acces.allouerIdentifiants(u"TmpContrat"_qs, static_cast<int>(lignes.size()));
        RequetePreparee inserer(b,
            QStringLiteral("INSERT INTO TmpContrat (Identifiant, IdReserv, IdReg, IdContact, TypePrest, IdPrest, "
                           "IdTarif, NomChambre, Capacite, NbJours, PrixUnit, PrixTotP, HT1, HT2, Taux1, Taux2, "
                           "TVA1, TVA2, TTC1, TTC2, Offert) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                           "?, ?, ?, ?, ?, ?)"));
        for (int n = 0; n < lignes.size(); ++n) {
            const auto& [reservation, l] = lignes.at(n);
            // Header lines store NULL for the tariff and every amount, so they print empty and
            // never add into totals. Each label is cut to 50 characters.
            const bool entete = l.TypePrest == TypeLigneFacture::EnTete;
            const auto montant = [entete](double valeur) { return entete ? QVariant() : QVariant(valeur); };
            inserer.executer({premier + n, reservation, idReg, idContact, l.TypePrest, l.IdPrest,
                entete ? QVariant() : QVariant(l.IdTarif), l.Libelle.left(50), l.Capacite, l.NbJours,
                montant(l.PrixUnit), montant(l.PrixTotP), montant(l.parts.HT1), montant(l.parts.HT2), montant(l.Taux1),
                montant(l.Taux2), montant(l.parts.TVA1), montant(l.parts.TVA2), montant(l.parts.TTC1),
                montant(l.parts.TTC2), dialecte::valeurBooleen(l.Offert)});
        }
        // The first line written, which is the first stay's header in a group, gets the span of
        // the whole group. Example: first arrival 10 June and last DateFin 20 June give 10 + 1 =
        // 11.
        if (idReg > 0 && premiere.isValid() && derniere.isValid())
            b.executer(QStringLiteral("UPDATE TmpContrat SET NbJours = ? WHERE Identifiant = ?"),
                {static_cast<int>(premiere.daysTo(derniere)) + 1, premier});
    }
    if (idReg > 0) {
        const OptionsMemoire& options = dm_.options.memoire();
        // The group record receives the summed VAT parts, the rates the options hold now, the
        // members' summed amounts and the first and last dates.
        b.executer(QStringLiteral("UPDATE Regroupements SET HT1 = ?, HT2 = ?, TVA1 = ?, TVA2 = ?, TTC1 = ?, TTC2 = ?, "
                                  "Taux1 = ?, Taux2 = ?, DejaPaye = ?, PrixTotal = ?, Acompte = ?, PremDate = ?, "
                                  "DerDate = ? WHERE Identifiant = ?"),
            {sommes.HT1, sommes.HT2, sommes.TVA1, sommes.TVA2, sommes.TTC1, sommes.TTC2, options.Taux1, options.Taux2,
                dejaPaye, prixTotal, acompte, dialecte::valeurDate(premiere), dialecte::valeurDate(derniere), idReg});
    }
    transaction.valider();
}

std::optional<DonneesEtat> DonneesDocuments::DonneesContrat(int IdReserv, bool fiche)
{
    try {
        BaseDonnees& b = base();
        // Filled and read under one write lock: another workstation's contract waits.
        Transaction transaction(b);
        // Only a contract sets the sending date; a reservation sheet leaves it as it is.
        if (!fiche) {
            // The sending date: kept once set on a single reservation, today on every member of a group
            // (an empty text of an older file sorts before any date: not set).
            const QVariant aujourdhui = dialecte::valeurDate(dm_.commun.services().horloge.aujourdhui());
            const int idReg
                = b.valeur(QStringLiteral("SELECT IdReg FROM Reservation WHERE Identifiant = ?"), {IdReserv}).toInt();
            if (idReg > 0)
                b.executer(
                    QStringLiteral("UPDATE Reservation SET DateEnvContrat = ? WHERE IdReg = ?"), {aujourdhui, idReg});
            else
                b.executer(QStringLiteral("UPDATE Reservation SET DateEnvContrat = ? WHERE Identifiant = ? AND "
                                          "(DateEnvContrat IS NULL OR DateEnvContrat <= "
                                          "'1899-12-30')"),
                    {aujourdhui, IdReserv});
        }
        // Refills TmpContrat inside this transaction, so the lines read below are the ones just
        // written.
        PreparerContrat(IdReserv);
        // The sheet prints its stay's own dates. The contract takes the group's first and last
        // dates for a line that belongs to a group.
        const QString dates = fiche ? u"R.DateDeb, R.DateFin"_qs
                                    : u"CASE WHEN G.Identifiant IS NULL THEN R.DateDeb ELSE G.PremDate END AS DateDeb, "
                                      "CASE WHEN G.Identifiant IS NULL THEN R.DateFin ELSE G.DerDate END AS DateFin"_qs;
        // Example: ("HT1", "HT1", "ResHT1") gives "CASE WHEN G.Identifiant IS NULL THEN R.HT1 ELSE
        // G.HT1 END AS ResHT1", so a group's totals replace the stay's own.
        const auto somme = [](const char* r, const char* g, const char* nom) {
            return QStringLiteral("CASE WHEN G.Identifiant IS NULL THEN R.%1 ELSE G.%2 END AS %3")
                .arg(QLatin1String(r), QLatin1String(g), QLatin1String(nom));
        };
        QStringList montants;
        for (const char* c : {"Acompte", "PrixTotal", "DejaPaye"}) montants << somme(c, c, c);
        const std::pair<const char*, const char*> parts[]{{"HT1", "ResHT1"}, {"HT2", "ResHT2"}, {"Taux1", "ResTaux1"},
            {"Taux2", "ResTaux2"}, {"TVA1", "ResTVA1"}, {"TVA2", "ResTVA2"}, {"TTC1", "ResTTC1"}, {"TTC2", "ResTTC2"}};
        for (const auto& [c, nom] : parts) montants << somme(c, c, nom);
        // Rows are the TmpContrat lines whose IdReg matches the reservation's group, or 0 for a
        // single stay. The contract orders by T.Identifiant, which is insertion order, so each
        // stay's header comes before its lines. The sheet orders by reservation and line type.
        QSqlQuery requete = b.executer(u"SELECT R.Identifiant AS Identifiant, "_qs + dates +
                // A group's contract counts the persons of every stay; the sheet those of its own.
                (fiche ? u", R.NbPers"_qs
                       : u", CASE WHEN G.Identifiant IS NULL THEN R.NbPers ELSE (SELECT SUM(M.NbPers) FROM Reservation "
                         u"M "
                         "WHERE M.IdReg = G.Identifiant) END AS NbPers"_qs)
                + u", R.DateEnvContrat, R.AvecAcompte, R.NumFac, R.Remarque, R.DateSaisie, R.DateRecContrat, "
                  "R.HeureArr, R.HeureDep, "_qs
                + montants.join(u", "_qs)
                + u", C.Civilite, C.Nom, C.Prenom, C.Adr1, C.Adr2, C.Adr3, C.CodPost, C.Ville, C.Mail, C.Pays, "
                  "C.Societe, C.Tel, C.Fax, C.Langue, T.IdReg, T.IdReserv, T.TypePrest, T.IdPrest, T.NomChambre, "
                  "T.Capacite, T.IdTarif, T.PrixUnit, T.Offert, T.NbJours, T.PrixTotP, T.HT1, T.HT2, T.Taux1, T.Taux2, "
                  "T.TVA1, T.TVA2, T.TTC1, T.TTC2 FROM TmpContrat T JOIN Reservation R ON R.Identifiant = T.IdReserv "
                  "LEFT JOIN Regroupements G ON T.IdReg > 0 AND G.Identifiant = T.IdReg "
                  "LEFT JOIN Contact C ON C.Identifiant = T.IdContact WHERE T.IdReg = "
                  "(SELECT CASE WHEN IdReg > 0 THEN IdReg ELSE 0 END FROM Reservation WHERE Identifiant = ?) ORDER BY "_qs
                + (fiche ? u"T.IdReg, T.IdReserv, T.TypePrest, T.IdPrest"_qs
                         : u"T.IdReg, T.Identifiant, T.TypePrest, T.IdPrest"_qs),
            {IdReserv});
        DonneesEtat donnees = lireDonnees(requete);
        // Releases the result before the tax queries and the commit.
        requete.finish();
        if (!fiche) {
            QList<int> sejours;
            // Gathers the distinct stays in row order. If the IdReserv column is missing, the list
            // stays empty.
            const int colonne = donnees.indexColonne(u"IdReserv"_qs);
            for (const QVariantList& ligne : donnees.lignes)
                if (colonne >= 0 && !sejours.contains(ligne.at(colonne).toInt()))
                    sejours.append(ligne.at(colonne).toInt());
            ajouterTaxeSejour(donnees, taxe().taxeDocument(sejours));
        }
        transaction.valider();
        return donnees;
    } catch (const std::exception& e) {
        dialogues().erreur(u"Erreur lors de la préparation du contrat : "_qs + texteErreur(e));
        return std::nullopt;
    }
}

// Gives one row per invoice line in NumLig order, read without a transaction. The invoice totals
// are aliased Res* like the contract's columns. PremDate, DerDate and NbPersTotal cover every
// reservation that any line of the invoice names. The left joins keep lines without a reservation,
// with null stay columns.
std::optional<DonneesEtat> DonneesDocuments::DonneesFacture(int IdFact)
{
    try {
        QSqlQuery requete = base().executer(
            QStringLiteral(
                "SELECT L.TypePrest, R.IdReg AS Identifiant, R.IdReg, R.DateDeb, R.DateFin, R.NbPers, R.Acompte, "
                "R.DateEnvContrat, R.AvecAcompte, R.HeureArr, R.HeureDep, F.PrixTotal, F.DejaPaye, F.NumFac, "
                "F.DateFact, F.HT1 AS ResHT1, F.HT2 AS ResHT2, F.Taux1 AS ResTaux1, F.Taux2 AS ResTaux2, "
                "F.TVA1 AS ResTVA1, F.TVA2 AS ResTVA2, F.TTC1 AS ResTTC1, F.TTC2 AS ResTTC2, C.Civilite, C.Nom, "
                "C.Prenom, C.Adr1, C.Adr2, C.Adr3, C.CodPost, C.Ville, C.Mail, C.Pays, C.Societe, C.Langue, C.Tel, "
                "L.Libelle AS NomChambre, L.Capacite, L.IdPrest, L.NumLig, L.IdTarif, L.PrixUnit, L.Offert, "
                "L.NbJours, L.PrixTotP, L.HT1, L.HT2, L.Taux1, L.Taux2, L.TVA1, L.TVA2, L.TTC1, L.TTC2, "
                // The guest of each stay, and what the whole invoice covers.
                "S.Civilite AS CivSejour, S.Prenom AS PrenomSejour, S.Nom AS NomSejour, "
                "(SELECT MIN(D.DateDeb) FROM Reservation D WHERE D.Identifiant IN (SELECT M.IdReserv FROM FactLig M "
                "WHERE M.IdFact = F.Identifiant)) AS PremDate, "
                "(SELECT MAX(D.DateFin) FROM Reservation D WHERE D.Identifiant IN (SELECT M.IdReserv FROM FactLig M "
                "WHERE M.IdFact = F.Identifiant)) AS DerDate, "
                "(SELECT SUM(D.NbPers) FROM Reservation D WHERE D.Identifiant IN (SELECT M.IdReserv FROM FactLig M "
                "WHERE M.IdFact = F.Identifiant)) AS NbPersTotal "
                "FROM Factures F JOIN FactLig L ON L.IdFact = F.Identifiant "
                "LEFT JOIN Reservation R ON R.Identifiant = L.IdReserv "
                "LEFT JOIN Contact S ON S.Identifiant = R.IdContact "
                "LEFT JOIN Contact C ON C.Identifiant = F.IdContact WHERE F.Identifiant = ? ORDER BY L.NumLig"),
            {IdFact});
        DonneesEtat donnees = lireDonnees(requete);
        requete.finish();
        QList<int> sejours;
        // The stays for the tax are the distinct positive IdReserv of the invoice's lines, in
        // ascending order.
        QSqlQuery couverts = base().executer(
            QStringLiteral("SELECT DISTINCT IdReserv FROM FactLig WHERE IdFact = ? AND IdReserv > 0 ORDER BY IdReserv"),
            {IdFact});
        while (couverts.next()) sejours.append(couverts.value(0).toInt());
        couverts.finish();
        ajouterTaxeSejour(donnees, taxe().taxeDocument(sejours));
        return donnees;
    } catch (const std::exception& e) {
        dialogues().erreur(u"Erreur lors de la préparation de la facture : "_qs + texteErreur(e));
        return std::nullopt;
    }
}

// Glues three selects with UNION ALL, one per line kind. All three share entete, fin and depuis,
// so every branch has the same columns in the same order, and the named :Id is bound in each place
// it appears. The first branch's aliases name the columns. Ordre is the line's identifier, or the
// smallest one among grouped meals.
std::optional<DonneesEtat> DonneesDocuments::DonneesBonC(int idBon)
{
    try {
        // Example for DejaPaye: a converted voucher priced 200, with receipts of 150 on the
        // voucher and 80 on the stay, sums to 230, above the price, so the result is 200. With no
        // receipts, the SUM is null and COALESCE gives 0.
        const QString entete = QStringLiteral(
            "SELECT B.Identifiant, 0 AS IdReg, B.NbJours, B.NbPers, B.PrixTotal, B.Acompte, "
            // Converted, its receipts went to the stay: what they paid of it, up to its price.
            "CASE WHEN COALESCE(B.IdReservDest, -1) > 0 THEN (SELECT CASE WHEN SUM(E.Montant) > B.PrixTotal "
            "THEN B.PrixTotal ELSE COALESCE(SUM(E.Montant), 0) END FROM DepRec E WHERE E.TypeEcr = 1 "
            "AND E.IdRef IN (-B.Identifiant, B.IdReservDest)) "
            "ELSE (SELECT COALESCE(SUM(E.Montant), 0) FROM DepRec E WHERE E.TypeEcr = 1 AND E.IdRef = -B.Identifiant) "
            "END AS DejaPaye, "
            "B.DateEnvContrat, B.AvecAcompte, B.NumFac, B.DateValid, B.DateFact, D.Civilite AS CivDon, D.Nom AS "
            "NomDon, "
            "D.Prenom AS PrenomDon, D.Adr1 AS Adr1Don, D.Adr2 AS Adr2Don, D.Adr3 AS Adr3Don, D.CodPost AS CPostDon, "
            "D.Ville AS VilleDon, D.Mail AS MailDon, D.Pays AS PaysDon, D.Langue AS LangueDon, "
            "K.Civilite AS CivBen, K.Nom AS NomBen, K.Prenom AS PrenomBen, K.Adr1 AS Adr1Ben, K.Adr2 AS Adr2Ben, "
            "K.Adr3 AS Adr3Ben, K.CodPost AS CPostBen, K.Ville AS VilleBen, K.Mail AS MailBen, K.Pays AS PaysBen, "
            "K.Langue AS LangueBen, ");
        // After the line's columns, so that the positions the order names stay.
        const QString fin = QStringLiteral(
            ", B.HT1 AS ResHT1, B.HT2 AS ResHT2, B.Taux1 AS ResTaux1, B.Taux2 AS ResTaux2, B.TVA1 AS ResTVA1, "
            "B.TVA2 AS ResTVA2, B.TTC1 AS ResTTC1, B.TTC2 AS ResTTC2, B.DateFact, D.Societe AS SocieteDon");
        // Left joins, so a voucher without a donor or beneficiary still gives rows, with null
        // contact columns.
        const QString depuis = QStringLiteral(" FROM BonsCadeau B LEFT JOIN Contact D ON D.Identifiant = B.IdDonateur "
                                              "LEFT JOIN Contact K ON K.Identifiant = B.IdBenef ");
        // Meals by meal and unit price, as on a stay's invoice: unit price × quantity = total, summed
        // apart so that the voucher's columns need no grouping. The paid amount is the ledger's.
        QSqlQuery requete = base().executer(entete
                + u"1 AS TypePrest, P.Nom, P.Nom AS NomChambre, P.Capacite, L.IdPrest, L.IdTarif, 0 AS Offert, "
                  u"L.PrixUnit, "
                  u"L.Qte, L.PrixTot, L.Identifiant AS Ordre"_qs
                + fin + depuis
                + u"JOIN BonCHeb L ON L.IdBon = B.Identifiant LEFT JOIN Prestation P ON P.Identifiant = "
                  u"L.IdPrest WHERE B.Identifiant = :Id UNION ALL "_qs
                + entete + u"2, P.Nom, P.Nom, 0, L.IdPrest, 0, 0, L.PrixUnit, L.Qte, L.PrixTot, L.Identifiant"_qs + fin
                + depuis
                + u"JOIN (SELECT IdBon, IdPrest, PrixUnit, SUM(Qte) AS Qte, SUM(PrixTot) AS PrixTot, "
                  u"MIN(Identifiant) AS Identifiant FROM BonCRepas WHERE IdBon = :Id GROUP BY IdBon, IdPrest, "
                  u"PrixUnit) L ON L.IdBon = B.Identifiant LEFT JOIN Prestation P ON P.Identifiant = "
                  u"L.IdPrest WHERE B.Identifiant = :Id UNION ALL "_qs
                + entete + u"3, P.Nom, P.Nom, 0, L.IdPrest, 0, L.Offert, L.PrixUnit, L.Qte, L.PrixTot, L.Identifiant"_qs
                + fin + depuis
                + u"JOIN BonCPrest L ON L.IdBon = B.Identifiant LEFT JOIN Prestation P ON P.Identifiant = "
                  u"L.IdPrest WHERE B.Identifiant = :Id ORDER BY TypePrest, Ordre"_qs,
            QVariantMap{{u"Id"_qs, idBon}});
        // Voucher rows get no tourist tax columns.
        return lireDonnees(requete);
    } catch (const std::exception& e) {
        dialogues().erreur(u"Erreur lors de la préparation du bon cadeau : "_qs + texteErreur(e));
        return std::nullopt;
    }
}

} // namespace velorin
