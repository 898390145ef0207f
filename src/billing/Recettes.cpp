/*
 * Records the ledger's expense and income entries in DepRec and keeps the paid amount (DejaPaye)
 * of the reservations and gift vouchers they pay in step. An entry names what it pays by IdRef: a
 * positive value is a reservation, a negative one is minus a voucher's identifier, and 0 names
 * nothing. The public methods wrap their work in operationFacturation. The lowercase totalEncaisse
 * and majDejaPaye do the work without that wrapper, so the save and the deletion call them inside
 * their own transaction. ListeEcritures copies the selected entries into TmpLDepRec under a
 * running number, then reads them back as the listing's lines.
 */
#include "billing/Recettes.h"

#include "billing/OperationFacturation.h"

#include "base/DatesFr.h"
#include "reservations/Ecritures.h"
#include "store/AccesDonnees.h"
#include "store/BaseDonnees.h"
#include "store/DMCommun.h"
#include "store/DMVelorin.h"
#include "store/Dialecte.h"
#include "store/RequetePreparee.h"

#include <QSqlQuery>

#include <set>
#include <utility>

namespace velorin {

namespace {

using dialecte::lireDate;
using dialecte::valeurDate;

// Shared by TotalEncaisse and MajDejaPaye, so both report a failure with the same sentence.
const QString phraseTotal = u"Erreur pendant le calcul du montant encaissé"_qs;

// The invoice number of what an income entry names: a reservation, or minus a voucher.
QString numeroCible(BaseDonnees& b, int idRef)
{
    if (idRef == 0) return u""_qs;
    // For example, idRef -7 reads voucher 7's NumFac and idRef 7 reads reservation 7's. A missing
    // row gives an invalid QVariant, whose text is empty.
    const QVariant numero = idRef < 0
        ? b.valeur(QStringLiteral("SELECT NumFac FROM BonsCadeau WHERE Identifiant = ?"), {-idRef})
        : b.valeur(QStringLiteral("SELECT NumFac FROM Reservation WHERE Identifiant = ?"), {idRef});
    // Stored as an empty text, never as null: the ledger compares it with numbers.
    const QString texte = numero.toString().trimmed();
    return texte.isNull() ? u""_qs : texte;
}

// An income entry is stored only for what can still take it: a stay that exists, a voucher
// that exists and was not turned into a stay (its payments went with it). Checked under the
// save's write lock: another workstation may have deleted or converted it since it was picked.
void verifierCible(BaseDonnees& b, int idRef)
{
    if (idRef > 0) {
        if (!b.valeur(QStringLiteral("SELECT 1 FROM Reservation WHERE Identifiant = ?"), {idRef}).isValid())
            throw Refus(u"La recette n'est pas enregistrée : la réservation qu'elle concerne a été supprimée sur un "
                        u"autre poste. Choisissez une autre réservation ou abandonnez la saisie."_qs);
    } else if (idRef < 0) {
        // COALESCE turns a null IdReservDest into -1. An invalid variant therefore means only that
        // the voucher row is missing, and a value above 0 is the reservation the voucher became.
        const QVariant destination = b.valeur(
            QStringLiteral("SELECT COALESCE(IdReservDest, -1) FROM BonsCadeau WHERE Identifiant = ?"), {-idRef});
        if (!destination.isValid())
            throw Refus(u"La recette n'est pas enregistrée : le bon cadeau qu'elle concerne a été supprimé sur un "
                        u"autre poste. Choisissez un autre bon cadeau ou abandonnez la saisie."_qs);
        if (destination.toInt() > 0)
            throw Refus(
                u"La recette n'est pas enregistrée : le bon cadeau qu'elle concerne a été transformé en "
                u"réservation n° %1. Enregistrez le paiement sur cette réservation."_qs.arg(destination.toInt()));
    }
}

// SQL fragments placed into the listing query: ordre after ORDER BY, and rupture as the sixth
// selected column, which is stored in TmpLDepRec.Rupture. Every ordre ends with E.Identifiant, so
// entries with equal keys keep their entry order.
struct Tri {
    const char* ordre;
    const char* rupture; // column of the sub-total key, or nullptr
    QString fin; // end of the subtitle
};

Tri tri(int numero)
{
    switch (numero) {
    case TriEcritures::Date: return {"E.DateEcr, E.Identifiant", nullptr, u"triées par date"_qs};
    case TriEcritures::ModeEtDate:
        return {"E.ModePaie, E.DateEcr, E.Identifiant", "M.Nom", u"triées par mode de paiement et date"_qs};
    case TriEcritures::NatureEtMode:
        return {"E.Nature, E.ModePaie, E.Identifiant", "E.Nature", u"triées par nature et mode de paiement"_qs};
    // Any unknown sort number falls back to entry order, with no sub-totals.
    default: return {"E.Identifiant", nullptr, u"triées dans l'ordre de saisie"_qs};
    }
}

} // namespace

Recettes::Recettes(DMVelorin& dm)
    : dm_(dm)
{
}

BaseDonnees& Recettes::base()
{
    return dm_.commun().base();
}

Dialogues& Recettes::dialogues()
{
    return dm_.commun().services().dialogues;
}

// ---------------------------------------------------------------------------------------------
// Entries

TEcriture Recettes::CreerEcriture(int typeEcr)
{
    // Only allocates the identifier; no DepRec row is written here. When EnregistrerEcriture later
    // saves the entry, it finds no stored row under that identifier and inserts one.
    return operationFacturation(
        base(), dialogues(), u"Erreur lors de la création d'une dépense ou recette"_qs, TEcriture(), [&] {
            TEcriture ecriture;
            ecriture.TypeEcr = typeEcr;
            ecriture.Identifiant = dm_.acces().allouerIdentifiant(QStringLiteral("DepRec"));
            return ecriture;
        });
}

std::optional<TEcriture> Recettes::ModifierEcriture(int identifiant)
{
    using Resultat = std::optional<TEcriture>;
    return operationFacturation(
        base(), dialogues(), u"Erreur lors de la mise à jour d'une dépense ou d'une recette"_qs, Resultat(), [&] {
            QSqlQuery requete = base().executer(
                QStringLiteral("SELECT TypeEcr, DateEcr, Montant, Libelle, ModePaie, IdRef, RefPiece, Nature, "
                               "TypePaiement FROM DepRec WHERE Identifiant = ?"),
                {identifiant});
            // A Refus is shown as it is, and the caller gets an empty optional.
            if (!requete.next())
                throw Refus(u"Mise à jour impossible, la dépense ou la recette n'a pas été trouvée."_qs);
            TEcriture e;
            e.Identifiant = identifiant;
            e.TypeEcr = requete.value(0).toInt();
            e.DateEcr = lireDate(requete.value(1));
            // A null amount leaves Montant unset, which DepRecBeforePost then refuses.
            if (!requete.value(2).isNull()) e.Montant = requete.value(2).toDouble();
            e.Libelle = requete.value(3).toString();
            e.ModePaie = requete.value(4).toInt();
            e.IdRef = requete.value(5).toInt();
            e.RefPiece = requete.value(6).toString();
            e.Nature = requete.value(7).toString();
            e.TypePaiement = requete.value(8).toString();
            return Resultat(e);
        });
}

// Returns the text of the refusal, or an empty string when the entry may be saved. A tourist tax
// entry must name a reservation (IdRef above 0); a voucher or nothing is refused.
QString Recettes::DepRecBeforePost(const TEcriture& ecriture)
{
    if (!ecriture.DateEcr.isValid() || !ecriture.Montant || ecriture.ModePaie <= 0)
        return u"Vous devez saisir une date, un montant et le mode de paiement."_qs;
    if (ecriture.TypeEcr == TypeEcriture::TaxeSejour && ecriture.IdRef <= 0)
        return u"La taxe de séjour encaissée concerne une réservation : saisissez-la depuis les recettes de "
               u"la réservation."_qs;
    return {};
}

bool Recettes::EnregistrerEcriture(TEcriture& ecriture)
{
    const QString refus = DepRecBeforePost(ecriture);
    if (!refus.isEmpty()) {
        dialogues().information(refus);
        return false;
    }
    // Works on a copy: the caller's entry receives the new identifier and the recomputed RefPiece
    // only once the transaction has committed.
    TEcriture ecrite = ecriture;
    const bool fait = operationFacturation(
        base(), dialogues(), u"Erreur lors de l'enregistrement d'une dépense ou d'une recette"_qs, false, [&] {
            BaseDonnees& b = base();
            // What the entry paid before this save has its paid amount recomputed too.
            std::optional<int> ancienne;
            bool existe = false;
            // A positive identifier may name a stored row; its stored type and target are read
            // before they are overwritten. Only an income entry's former target is remembered,
            // since only those feed a paid amount. Without a positive identifier a new one is
            // allocated, and the row is inserted.
            if (ecrite.Identifiant > 0) {
                QSqlQuery stockee = b.executer(
                    QStringLiteral("SELECT TypeEcr, IdRef FROM DepRec WHERE Identifiant = ?"), {ecrite.Identifiant});
                existe = stockee.next();
                if (existe && stockee.value(0).toInt() == TypeEcriture::Recette) ancienne = stockee.value(1).toInt();
            } else {
                ecrite.Identifiant = dm_.acces().allouerIdentifiant(QStringLiteral("DepRec"));
            }
            const bool encaissement
                = ecrite.TypeEcr == TypeEcriture::Recette || ecrite.TypeEcr == TypeEcriture::TaxeSejour;
            // A Refus from verifierCible rolls back the whole save, including any identifier
            // allocated above. An IdRef of 0 passes the check and clears RefPiece.
            if (encaissement) verifierCible(b, ecrite.IdRef);
            // An income entry carries the invoice number of what it pays, whatever it carried.
            if (encaissement) ecrite.RefPiece = numeroCible(b, ecrite.IdRef);
            // Text fields are cut to 50 characters. Montant can be dereferenced because
            // DepRecBeforePost refused an unset amount.
            const ecritures::Valeurs valeurs{{QStringLiteral("TypeEcr"), ecrite.TypeEcr},
                {QStringLiteral("DateEcr"), valeurDate(ecrite.DateEcr)}, {QStringLiteral("Montant"), *ecrite.Montant},
                {QStringLiteral("Libelle"), ecrite.Libelle.left(50)}, {QStringLiteral("ModePaie"), ecrite.ModePaie},
                {QStringLiteral("IdRef"), ecrite.IdRef}, {QStringLiteral("RefPiece"), ecrite.RefPiece.left(50)},
                {QStringLiteral("Nature"), ecrite.Nature.left(50)},
                {QStringLiteral("TypePaiement"), ecrite.TypePaiement.left(50)}};
            if (existe) {
                ecritures::modifier(
                    b, QStringLiteral("DepRec"), valeurs, QStringLiteral("Identifiant = ?"), {ecrite.Identifiant});
            } else {
                ecritures::Valeurs avecIdentifiant = valeurs;
                avecIdentifiant.prepend({QStringLiteral("Identifiant"), ecrite.Identifiant});
                ecritures::inserer(b, QStringLiteral("DepRec"), avecIdentifiant);
            }
            // The set removes duplicates: an entry that keeps the same reservation is recomputed
            // once. An income entry moved from reservation 12 to voucher 3 (IdRef -3) recomputes
            // both 12 and -3. Tourist tax entries trigger no recomputation.
            std::set<int> aRecalculer;
            if (ancienne && *ancienne != 0) aRecalculer.insert(*ancienne);
            if (ecrite.TypeEcr == TypeEcriture::Recette && ecrite.IdRef != 0) aRecalculer.insert(ecrite.IdRef);
            for (const int idRef : aRecalculer) majDejaPaye(idRef);
            return true;
        });
    if (fait) ecriture = ecrite;
    return fait;
}

bool Recettes::SupprimerEcriture(int identifiant)
{
    return operationFacturation(
        base(), dialogues(), u"Erreur lors de la suppression d'une dépense ou d'une recette"_qs, false, [&] {
            BaseDonnees& b = base();
            QSqlQuery ecriture
                = b.executer(QStringLiteral("SELECT TypeEcr, IdRef FROM DepRec WHERE Identifiant = ?"), {identifiant});
            // A plain Erreur, so the message is shown after the operation's sentence.
            if (!ecriture.next()) throw Erreur(u"la dépense ou la recette n'a pas été trouvée."_qs);
            const bool recette = ecriture.value(0).toInt() == TypeEcriture::Recette;
            const int idRef = ecriture.value(1).toInt();
            // Releases the SELECT's results before the DELETE runs on the same database.
            ecriture.finish();
            b.executer(QStringLiteral("DELETE FROM DepRec WHERE Identifiant = ?"), {identifiant});
            // An expense names a supplier, never what a paid amount belongs to.
            if (recette && idRef != 0) majDejaPaye(idRef);
            return true;
        });
}

// ---------------------------------------------------------------------------------------------
// Paid amounts

double Recettes::TotalEncaisse(int idRef)
{
    // Wrapped as a write transaction because totalEncaisse also rewrites RefPiece.
    return operationFacturation(base(), dialogues(), phraseTotal, 0.0, [&] { return totalEncaisse(idRef); });
}

// First copies the target's current invoice number onto its entries of types 1 and 2, but only
// when that number is not empty. It then sums the amounts of its type 1 entries; COALESCE gives 0
// when there are none. For example, entries of 150 and 50 on reservation 12 give 200.
double Recettes::totalEncaisse(int idRef)
{
    if (idRef == 0) return 0;
    BaseDonnees& b = base();
    const QString numero = numeroCible(b, idRef);
    if (!numero.isEmpty())
        b.executer(
            QStringLiteral("UPDATE DepRec SET RefPiece = ? WHERE TypeEcr IN (1, 2) AND IdRef = ?"), {numero, idRef});
    return b
        .valeur(QStringLiteral("SELECT COALESCE(SUM(Montant), 0) FROM DepRec WHERE TypeEcr = 1 AND IdRef = ?"), {idRef})
        .toDouble();
}

bool Recettes::MajDejaPaye(int idRef)
{
    return operationFacturation(base(), dialogues(), phraseTotal, false, [&] {
        majDejaPaye(idRef);
        return true;
    });
}

void Recettes::majDejaPaye(int idRef)
{
    if (idRef == 0) return;
    const double total = totalEncaisse(idRef);
    // A negative target updates voucher -idRef; for example, -3 updates BonsCadeau row 3.
    if (idRef < 0)
        base().executer(QStringLiteral("UPDATE BonsCadeau SET DejaPaye = ? WHERE Identifiant = ?"), {total, -idRef});
    else
        base().executer(QStringLiteral("UPDATE Reservation SET DejaPaye = ? WHERE Identifiant = ?"), {total, idRef});
}

QString Recettes::DescriptionBonC(int identifiant)
{
    return operationSignalee(
        dialogues(), u"Erreur pendant la recherche de la description d'un bon cadeau"_qs, QString(), [&] {
            // Inner joins: if the voucher, its donor or its beneficiary is missing, no row comes
            // back and the description is empty. Otherwise it reads like "3 nuit(s) par <donor>
            // pour <beneficiary>".
            QSqlQuery requete = base().executer(
                QStringLiteral("SELECT B.NbJours, D.Nom, K.Nom FROM BonsCadeau B, Contact D, Contact K "
                               "WHERE B.Identifiant = ? AND D.Identifiant = B.IdDonateur "
                               "AND K.Identifiant = B.IdBenef"),
                {identifiant});
            if (!requete.next()) return QString();
            return QString::number(requete.value(0).toInt()) + u" nuit(s) par "_qs + requete.value(1).toString()
                + u" pour "_qs + requete.value(2).toString();
        });
}

// ---------------------------------------------------------------------------------------------
// Listing

std::optional<TListeEcritures> Recettes::ListeEcritures(int typeEcr, int numeroTri, QDate debut, QDate fin)
{
    using Resultat = std::optional<TListeEcritures>;
    // Reversed bounds are swapped, so a range entered backwards still selects its entries and the
    // subtitle reads from the earlier date.
    if (debut > fin) std::swap(debut, fin);
    return operationFacturation(base(), dialogues(),
        u"Erreur pendant la préparation de la liste des dépenses ou des recettes"_qs, Resultat(), [&] {
            BaseDonnees& b = base();
            const Tri ordre = tri(numeroTri);
            // Emptied inside the transaction, so a failed listing leaves the table's previous
            // content in place.
            b.executer(QStringLiteral("DELETE FROM TmpLDepRec"));
            // Entries whose payment mode no longer exists are not listed.
            QSqlQuery entrees = b.executer(
                QStringLiteral("SELECT E.DateEcr, E.RefPiece, E.Nature, M.Nom, E.Montant, %1, "
                               "CASE WHEN E.TypeEcr = 0 THEN F.Societe WHEN K.Identifiant IS NULL THEN '' "
                               "ELSE COALESCE(K.Prenom, '') || ' ' || COALESCE(K.Nom, '') END "
                               "FROM DepRec E JOIN ModePaie M ON M.Identifiant = E.ModePaie "
                               "LEFT JOIN Contact F ON E.TypeEcr = 0 AND F.Identifiant = E.IdRef "
                               "LEFT JOIN Reservation R ON E.TypeEcr = 1 AND E.IdRef > 0 AND R.Identifiant = E.IdRef "
                               "LEFT JOIN Contact K ON K.Identifiant = R.IdContact "
                               "WHERE E.TypeEcr = ? AND E.DateEcr >= ? AND E.DateEcr <= ? ORDER BY %2")
                    .arg(QLatin1String(ordre.rupture ? ordre.rupture : "''"), QLatin1String(ordre.ordre)),
                {typeEcr, valeurDate(debut), valeurDate(fin)});
            RequetePreparee copie(b,
                QStringLiteral("INSERT INTO TmpLDepRec (Identifiant, DateEcr, RefPiece, Nature, ModePaie, Montant, "
                               "Rupture, Nom) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
            // The running number follows the query's ORDER BY. Reading TmpLDepRec back by
            // Identifiant therefore keeps the chosen sort.
            int numero = 0;
            while (entrees.next())
                copie.executer({++numero, entrees.value(0), entrees.value(1), entrees.value(2), entrees.value(3),
                    entrees.value(4), entrees.value(5).toString(), entrees.value(6).toString()});
            entrees.finish();
            // The Refus rolls back the emptied table as well. Its text is shown as it is, and the
            // caller gets an empty optional.
            if (numero == 0)
                throw Refus(u"Le programme n'a trouvé aucune recette ou dépense pour la sélection de dates."_qs);

            TListeEcritures liste;
            const bool depenses = typeEcr == TypeEcriture::Depense;
            liste.Titre = depenses ? u"Liste des dépenses"_qs : u"Liste des recettes"_qs;
            liste.ColonneNom = depenses ? u"Fournisseur"_qs : u"Client"_qs;
            liste.SousTitre = u"du "_qs + dates::courte(debut) + u" au "_qs + dates::courte(fin) + u"\n"_qs + ordre.fin;
            // Sub-totals are asked for exactly when the sort has a rupture column.
            liste.sousTotaux = ordre.rupture != nullptr;
            QSqlQuery lues
                = b.executer(QStringLiteral("SELECT Identifiant, DateEcr, RefPiece, Nature, ModePaie, Montant, "
                                            "Rupture, Nom FROM TmpLDepRec ORDER BY Identifiant"));
            while (lues.next())
                liste.lignes.append({lues.value(0).toInt(), lireDate(lues.value(1)), lues.value(2).toString(),
                    lues.value(3).toString(), lues.value(4).toString(), lues.value(5).toDouble(),
                    lues.value(6).toString(), lues.value(7).toString()});
            return Resultat(liste);
        });
}

} // namespace velorin
