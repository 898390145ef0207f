/*
 * Numbers, creates, deletes and groups the invoices of reservations, and keeps the totals of
 * groups. Each public method runs its work through operationFacturation, with an error phrase and
 * a value for failure; the lowercase helpers run inside that operation and throw Refus or Erreur.
 * Numbering takes the next counter from the options row through DevelopperFormat, then spreads the
 * number to the reservation, its group and their receipts in DepRec. creerFacture then rebuilds
 * the Factures row and its FactLig lines from RequetesLignes, which prepares the line query and
 * the insert once for every invoice of one operation. A start-up pass seeds an empty Factures
 * table from the reservations already numbered.
 */
#include "billing/Facturation.h"

#include "billing/OperationFacturation.h"
#include "reservations/Reservations.h"

#include "base/DatesFr.h"
#include "base/Horloge.h"
#include "base/Progression.h"
#include "store/AccesDonnees.h"
#include "store/BaseDonnees.h"
#include "store/DMCommun.h"
#include "store/DMVelorin.h"
#include "store/Dialecte.h"
#include "store/RequetePreparee.h"

#include <QSqlQuery>
#include <QStringList>

#include <memory>
#include <set>

namespace velorin {

namespace {

// Error phrases handed to operationFacturation. reservationIntrouvable is also the text of the
// Refus thrown when the reservation row is missing.
const QString phraseNumerotation = u"Erreur pendant la numérotation de la facture"_qs;
const QString reservationIntrouvable = u"Impossible de numéroter la facture de la réservation."_qs;
const QString phraseGroupe = u"Erreur pendant le calcul des montants du regroupement"_qs;

using dialecte::lireDate;
using dialecte::valeurDate;

// The lines of one reservation (bound four times): a reservation without guest has none. The
// nights' rates are the highest of the nights; the VAT parts of meals and services are per
// unit, those of the discount line are its own.
const char* const requeteLignes
    = "SELECT 1 AS TypePrest, P.IdPrest, P.IdTarif, C.Nom AS Libelle, C.Capacite, P.PrixUnit, COUNT(*) AS NbJours, "
      "SUM(P.PrixUnit), SUM(P.HT1), SUM(P.HT2), SUM(P.TVA1), SUM(P.TVA2), SUM(P.TTC1), SUM(P.TTC2), "
      "MAX(P.Taux1), MAX(P.Taux2), 0 AS Offert "
      "FROM Reservation R, Contact K, Planning P, Prestation C "
      "WHERE R.Identifiant = ? AND K.Identifiant = R.IdContact AND P.IdReservation = R.Identifiant "
      "AND C.Identifiant = P.IdPrest "
      "GROUP BY P.IdPrest, P.IdTarif, P.PrixUnit, C.Nom, C.Capacite "
      "UNION ALL "
      "SELECT 2, M.IdPrest, 0, C.Nom, 0, M.PrixUnit, SUM(M.Nombre), SUM(M.PrixTot), SUM(M.HT1 * M.Nombre), "
      "SUM(M.HT2 * M.Nombre), SUM(M.TVA1 * M.Nombre), SUM(M.TVA2 * M.Nombre), SUM(M.TTC1 * M.Nombre), "
      "SUM(M.TTC2 * M.Nombre), MAX(M.Taux1), MAX(M.Taux2), 0 "
      "FROM Reservation R, Contact K, Repas M, Prestation C "
      "WHERE R.Identifiant = ? AND K.Identifiant = R.IdContact AND M.IdReservation = R.Identifiant "
      "AND C.Identifiant = M.IdPrest "
      "GROUP BY M.IdPrest, M.PrixUnit, C.Nom "
      "UNION ALL "
      "SELECT 3, S.IdPrest, 0, S.Nom, 0, S.PrixUnit, S.Qte, S.PrixTot, S.HT1 * S.Qte, S.HT2 * S.Qte, "
      "S.TVA1 * S.Qte, S.TVA2 * S.Qte, S.TTC1 * S.Qte, S.TTC2 * S.Qte, S.Taux1, S.Taux2, S.Offert "
      "FROM Reservation R, Contact K, PrestCompl S, Prestation C "
      "WHERE R.Identifiant = ? AND K.Identifiant = R.IdContact AND S.IdReservation = R.Identifiant "
      "AND S.TypePrest <> 4 AND C.Identifiant = S.IdPrest "
      "UNION ALL "
      "SELECT 4, S.IdPrest, 0, S.Nom, 0, S.PrixUnit, S.Qte, S.PrixTot, S.HT1, S.HT2, S.TVA1, S.TVA2, S.TTC1, "
      "S.TTC2, S.Taux1, S.Taux2, S.Offert "
      "FROM Reservation R, Contact K, PrestCompl S "
      "WHERE R.Identifiant = ? AND K.Identifiant = R.IdContact AND S.IdReservation = R.Identifiant "
      "AND S.TypePrest = 4 "
      "ORDER BY 1, 4";

// Twenty-one columns, in the order RequetesLignes::inserer expects its values; the INSERT has one
// placeholder for each.
const char* const colonnesLigne = "Identifiant, IdFact, IdReserv, NumLig, TypePrest, IdPrest, IdTarif, Libelle, "
                                  "Capacite, PrixUnit, NbJours, PrixTotP, HT1, HT2, Taux1, Taux2, TVA1, TVA2, "
                                  "TTC1, TTC2, Offert";

// A stored flag is true when its text is "true" in any case, or a nonzero integer. So "TRUE", "1"
// and "-1" are true, while "false", "0", "" and "oui" are not.
bool vrai(const QVariant& valeur)
{
    const QString texte = valeur.toString().trimmed();
    return texte.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || texte.toInt() != 0;
}

// One reservation invoiced, with what the invoice needs of it.
struct Membre {
    int identifiant = 0;
    QDate DateDeb;
    QDate DateFin;
    double DejaPaye = 0;
};

// Pads to two digits: month 5 gives "05", and 2024 % 100 gives "24".
QString deuxChiffres(int valeur)
{
    return QStringLiteral("%1").arg(valeur, 2, 10, QLatin1Char('0'));
}

} // namespace

// The statements of the invoice lines, prepared once for the invoices of one operation.
class Facturation::RequetesLignes {
public:
    // Both statements are prepared once against base and reused by every lire and inserer call, so
    // one object serves all the invoices of an operation.
    explicit RequetesLignes(BaseDonnees& base)
        : requete_(base, QString::fromLatin1(requeteLignes))
        , insertion_(base,
              QStringLiteral(
                  "INSERT INTO FactLig (%1) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                  "?, ?)")
                  .arg(QLatin1String(colonnesLigne)))
    {
    }

    void inserer(const QVariantList& valeurs) { insertion_.executer(valeurs); }

    QList<TLigneFacture> lire(int idReserv)
    {
        QList<TLigneFacture> lignes;
        // The same reservation binds the four placeholders of the UNION, one for each line kind
        // (nights, meals, services, discount).
        QSqlQuery& requete = requete_.executer({idReserv, idReserv, idReserv, idReserv});
        while (requete.next()) {
            TLigneFacture l;
            l.TypePrest = requete.value(0).toInt();
            // A NULL service id is read as -1, not 0.
            l.IdPrest = requete.value(1).isNull() ? -1 : requete.value(1).toInt();
            l.IdTarif = requete.value(2).toInt();
            l.Libelle = requete.value(3).toString();
            l.Capacite = requete.value(4).toInt();
            l.PrixUnit = requete.value(5).toDouble();
            l.NbJours = requete.value(6).toInt();
            l.PrixTotP = requete.value(7).toDouble();
            // The six HT, TVA and TTC parts come from the query; the seventh value is set to 0
            // here.
            l.parts = {requete.value(8).toDouble(), requete.value(9).toDouble(), requete.value(10).toDouble(),
                requete.value(11).toDouble(), requete.value(12).toDouble(), requete.value(13).toDouble(), 0};
            l.Taux1 = requete.value(14).toDouble();
            l.Taux2 = requete.value(15).toDouble();
            l.Offert = vrai(requete.value(16));
            lignes.append(l);
        }
        // finish releases the result set so that the prepared statement can run again for the next
        // reservation.
        requete.finish();
        return lignes;
    }

private:
    RequetePreparee requete_;
    RequetePreparee insertion_;
};

Facturation::Facturation(DMVelorin& dm)
    : dm_(dm)
{
}

BaseDonnees& Facturation::base()
{
    return dm_.commun().base();
}

Dialogues& Facturation::dialogues()
{
    return dm_.commun().services().dialogues;
}

// ---------------------------------------------------------------------------------------------
// Numbering

QString Facturation::DevelopperFormat(const QString& format, int compteur, const QDate& jour)
{
    QString texte = format;
    // Each pass rescans from the start. A replacement never holds "<#", so each pass removes one
    // token. With the format "F<#AA><#M>-<#N>", counter 42 and 5 March 2024, the passes give
    // "F24<#M>-<#N>", then "F2403-<#N>", then "F2403-42".
    for (qsizetype debut = texte.indexOf(QLatin1String("<#")); debut >= 0; debut = texte.indexOf(QLatin1String("<#"))) {
        const qsizetype fermeture = texte.indexOf(QLatin1Char('>'), debut);
        // A token with no closing '>' runs to the end of the text and is replaced whole.
        const qsizetype finJeton = fermeture < 0 ? texte.size() : fermeture;
        QString jeton;
        for (qsizetype i = debut; i < finJeton; ++i)
            if (!texte.at(i).isSpace()) jeton += texte.at(i);
        // Blanks are dropped and one trailing '#' is removed, so "<# n #>" becomes "<#n" and then
        // "<#N".
        if (jeton.endsWith(QLatin1Char('#'))) jeton.chop(1);
        jeton = jeton.toUpper();

        QString valeur; // an unknown token is removed
        // The longer prefix is tested first so that "<#AAAA>" is not read as "<#AA>". Any token
        // starting "<#M" is the month, but the counter needs exactly "<#N".
        if (jeton.startsWith(QLatin1String("<#AAAA")))
            valeur = QStringLiteral("%1").arg(jour.year(), 4, 10, QLatin1Char('0'));
        else if (jeton.startsWith(QLatin1String("<#AA")))
            valeur = deuxChiffres(jour.year() % 100);
        else if (jeton.startsWith(QLatin1String("<#M")))
            valeur = deuxChiffres(jour.month());
        else if (jeton == QLatin1String("<#N"))
            valeur = QString::number(compteur);
        // The replacement covers the closing '>' when there is one, and otherwise the rest of the
        // text.
        texte.replace(debut, (fermeture < 0 ? texte.size() : fermeture + 1) - debut, valeur);
    }
    return texte;
}

TNumeroFacture Facturation::NumeroterFacture(int idReserv)
{
    return operationFacturation(
        base(), dialogues(), phraseNumerotation, TNumeroFacture(), [&] { return numeroter(idReserv); });
}

// A stay is on one invoice only. A group one of whose members is still on an invoice of its
// own (invoiced before the group was made) is neither numbered nor invoiced until that invoice
// is deleted: its number would go to the whole group and the stay would be on two invoices.
void Facturation::verifierMembresFactures(int idReserv)
{
    BaseDonnees& b = base();
    const int idReg
        = b.valeur(QStringLiteral("SELECT IdReg FROM Reservation WHERE Identifiant = ?"), {idReserv}).toInt();
    // A reservation outside any group has nothing to check.
    if (idReg <= 0) return;
    // COALESCE makes a group with no invoice compare against 0, so a member's line on any invoice
    // at all counts as a conflict.
    const int factureGroupe
        = b.valeur(QStringLiteral("SELECT COALESCE(IdFact, 0) FROM Regroupements WHERE Identifiant = ?"), {idReg})
              .toInt();
    // Lines on the group's own invoice are left out. The member named is the earliest by start
    // date, then by id, among those still on another invoice.
    QSqlQuery autre = b.executer(
        QStringLiteral("SELECT R.Identifiant, F.NumFac FROM Reservation R "
                       "JOIN FactLig L ON L.IdReserv = R.Identifiant JOIN Factures F ON F.Identifiant = L.IdFact "
                       "WHERE R.IdReg = ? AND L.IdFact <> ? ORDER BY R.DateDeb, R.Identifiant LIMIT 1"),
        {idReg, factureGroupe});
    if (!autre.next()) return;
    const int membre = autre.value(0).toInt();
    const QString numero = autre.value(1).toString().trimmed();
    autre.finish();
    throw Refus(u"Le regroupement ne peut pas être facturé : la réservation "_qs
        + dm_.reservations().LibelleReservation(membre) + u" figure déjà sur la facture n° "_qs + numero
        + u". Supprimez d'abord cette facture, puis facturez à nouveau le regroupement."_qs);
}

TNumeroFacture Facturation::numeroter(int idReserv)
{
    BaseDonnees& b = base();
    // Checked before anything is written, so a refused group takes no number and moves no counter.
    verifierMembresFactures(idReserv);
    TNumeroFacture resultat;
    {
        QSqlQuery reservation
            = b.executer(QStringLiteral("SELECT NumFac, IdFact FROM Reservation WHERE Identifiant = ?"), {idReserv});
        if (!reservation.next()) throw Refus(reservationIntrouvable);
        resultat = {reservation.value(0).toString().trimmed(), reservation.value(1).toInt()};
    }
    if (!resultat.NumFac.isEmpty()) {
        // Already numbered: the group and the receipts taken since receive it again.
        affecterNumFac(idReserv, resultat.NumFac);
        return resultat;
    }

    // Only an unnumbered reservation uses up a counter value; a renumbering reuses the stored
    // number.
    resultat.NumFac = prendreNumero();
    affecterNumFac(idReserv, resultat.NumFac);
    return resultat;
}

// The next number of the options' pattern; the counter moves on by one. Inside the caller's
// transaction.
QString Facturation::prendreNumero()
{
    BaseDonnees& b = base();
    // The options are read through a lambda so that the same query can run again after the row is
    // created.
    const auto lireOptions = [&] {
        return b.executer(QStringLiteral("SELECT rowid, NumFac, FormatNumFac FROM options ORDER BY rowid LIMIT 1"));
    };
    QSqlQuery options = lireOptions();
    if (!options.next()) {
        options.finish();
        dm_.options().creerSiAbsent();
        options = lireOptions();
        if (!options.next()) throw Erreur(u"les options n'ont pas pu être créées."_qs);
    }
    // The rowid pins both later updates to the same first row that was read.
    const qint64 ligneOptions = options.value(0).toLongLong();
    const QVariant valeurCompteur = options.value(1);
    // A NULL or blank counter starts at 1, so the first number uses 1 and 2 is stored.
    const int compteur
        = valeurCompteur.isNull() || valeurCompteur.toString().trimmed().isEmpty() ? 1 : valeurCompteur.toInt();
    QString format = options.value(2).toString();
    options.finish();
    // A format without the counter token would repeat the same number, so it is replaced by the
    // counter token alone, and that is saved.
    if (!format.contains(jetonCompteur())) {
        format = jetonCompteur();
        b.executer(QStringLiteral("UPDATE options SET FormatNumFac = ? WHERE rowid = ?"), {format, ligneOptions});
    }

    const QString numero = DevelopperFormat(format, compteur, dm_.commun().services().horloge.aujourdhui());
    // Cut to the stored width, the number could lose its counter and repeat another one.
    if (numero.size() > longueurNumero)
        throw Erreur(u"le numéro « %1 » que donne le format des options dépasse %2 caractères, raccourcissez "
                     u"le format."_qs.arg(numero)
                         .arg(longueurNumero));
    // The counter moves on only after the number has passed the width check, so a refused format
    // leaves it unchanged. Counter 41 gives a number built from 41 and stores 42.
    b.executer(QStringLiteral("UPDATE options SET NumFac = ? WHERE rowid = ?"), {compteur + 1, ligneOptions});
    return numero;
}

QString Facturation::NumeroterBonCadeau(int idBon)
{
    // A voucher keeps its number once it has taken it. A later call only dates an undated voucher
    // and rewrites the references of its receipts.
    return operationFacturation(
        base(), dialogues(), u"Erreur lors de la numérotation de la facture d'un bon cadeau"_qs, QString(), [&] {
            BaseDonnees& b = base();
            QSqlQuery stocke
                = b.executer(QStringLiteral("SELECT NumFac, DateFact FROM BonsCadeau WHERE Identifiant = ?"), {idBon});
            if (!stocke.next()) throw Erreur(u"le bon cadeau %1 n'existe pas."_qs.arg(idBon));
            QString numero = stocke.value(0).toString().trimmed();
            const bool sansDate = !lireDate(stocke.value(1)).isValid();
            stocke.finish();
            if (numero.isEmpty()) {
                numero = prendreNumero();
                b.executer(QStringLiteral("UPDATE BonsCadeau SET NumFac = ? WHERE Identifiant = ?"), {numero, idBon});
            }
            // Dated the day it takes its number; one numbered by an older version, the day it is
            // printed again.
            if (sansDate)
                b.executer(QStringLiteral("UPDATE BonsCadeau SET DateFact = ? WHERE Identifiant = ?"),
                    {dialecte::valeurDate(dm_.commun().services().horloge.aujourdhui()), idBon});
            // The receipts of a voucher are the type 1 entries whose IdRef is the voucher id
            // negated (voucher 7 gives IdRef -7), which keeps them apart from the positive ids of
            // reservations.
            b.executer(
                QStringLiteral("UPDATE DepRec SET RefPiece = ? WHERE TypeEcr = 1 AND IdRef = ?"), {numero, -idBon});
            return numero;
        });
}

bool Facturation::AffecterNumFac(int idReserv, const QString& numFac)
{
    return operationFacturation(base(), dialogues(), phraseNumerotation, false, [&] {
        affecterNumFac(idReserv, numFac);
        return true;
    });
}

void Facturation::affecterNumFac(int idReserv, const QString& numFac)
{
    BaseDonnees& b = base();
    // Cut to the stored width. prendreNumero refuses longer numbers, but a number given by a
    // caller is only cut here.
    const QString numero = numFac.left(longueurNumero);
    const QVariant idReg = b.valeur(QStringLiteral("SELECT IdReg FROM Reservation WHERE Identifiant = ?"), {idReserv});
    // An invalid value is taken to mean there is no such reservation, which is different from a
    // reservation whose IdReg is 0.
    if (!idReg.isValid()) throw Refus(reservationIntrouvable);
    b.executer(QStringLiteral("UPDATE Reservation SET NumFac = ? WHERE Identifiant = ?"), {numero, idReserv});
    // The type 1 and 2 receipts of the reservation take the number as their document reference.
    b.executer(
        QStringLiteral("UPDATE DepRec SET RefPiece = ? WHERE TypeEcr IN (1, 2) AND IdRef = ?"), {numero, idReserv});
    // In a group, every member and every member's receipts take the same number. IdRef > 0 leaves
    // out voucher receipts, whose IdRef is negative.
    if (idReg.toInt() > 0) {
        b.executer(QStringLiteral("UPDATE Reservation SET NumFac = ? WHERE IdReg = ?"), {numero, idReg.toInt()});
        b.executer(QStringLiteral("UPDATE DepRec SET RefPiece = ? WHERE TypeEcr IN (1, 2) AND IdRef > 0 AND IdRef IN "
                                  "(SELECT Identifiant FROM Reservation WHERE IdReg = ?)"),
            {numero, idReg.toInt()});
    }
}

// ---------------------------------------------------------------------------------------------
// Invoices

QList<TLigneFacture> Facturation::LignesReservation(int idReserv)
{
    return operationFacturation(base(), dialogues(), u"Erreur pendant la lecture des lignes d'une réservation"_qs,
        QList<TLigneFacture>(), [&] { return RequetesLignes(base()).lire(idReserv); });
}

std::function<QList<TLigneFacture>(int)> Facturation::lecteurLignes()
{
    // The reader shares ownership of the prepared statements, so they live as long as the returned
    // function and are reused by each of its calls.
    auto lecteur = std::make_shared<RequetesLignes>(base());
    return [lecteur](int idReserv) { return lecteur->lire(idReserv); };
}

int Facturation::CreerFacture(int idReserv, const QString& numFac, int idFact, const QDate& dateFact)
{
    return operationFacturation(base(), dialogues(), u"Erreur lors de la création de la facture"_qs, 0, [&] {
        RequetesLignes lecteur(base());
        return creerFacture(lecteur, idReserv, numFac, idFact, dateFact);
    });
}

TNumeroFacture Facturation::Facturer(int idReserv, const QDate& dateFact)
{
    return operationFacturation(
        base(), dialogues(), u"Erreur lors de la création de la facture"_qs, TNumeroFacture(), [&] {
            // Numbers first so that the invoice row carries the number, then creates or refills
            // the invoice named by the reservation's IdFact.
            TNumeroFacture numero = numeroter(idReserv);
            RequetesLignes lecteur(base());
            numero.IdFact = creerFacture(lecteur, idReserv, numero.NumFac, numero.IdFact, dateFact);
            return numero;
        });
}

int Facturation::creerFacture(
    RequetesLignes& lecteur, int idReserv, const QString& numFac, int idFact, const QDate& dateFact)
{
    BaseDonnees& b = base();
    // executerPreparee keeps its statements prepared across calls, so each write is finished at
    // once so that it can run again.
    const auto ecrire
        = [&b](const QString& sql, const QVariantList& valeurs) { b.executerPreparee(sql, valeurs).finish(); };
    int idReg = 0;
    int destinataire = -1;
    {
        // Run for every invoice of a first start: the statements stay prepared.
        QSqlQuery& reservation = b.executerPreparee(
            QStringLiteral("SELECT R.IdReg, R.IdContact, B.IdDonateur FROM Reservation R "
                           "LEFT JOIN BonsCadeau B ON R.IdBonSource > 0 AND B.Identifiant = R.IdBonSource "
                           "WHERE R.Identifiant = ?"),
            {idReserv});
        if (!reservation.next()) {
            reservation.finish();
            throw Erreur(u"la réservation %1 n'existe pas."_qs.arg(idReserv));
        }
        // A negative or missing IdReg counts as no group.
        idReg = qMax(0, reservation.value(0).toInt());
        // A stay given as a gift is invoiced to the donor, while the voucher exists.
        destinataire = reservation.value(2).isNull() ? reservation.value(1).toInt() : reservation.value(2).toInt();
        reservation.finish();
    }

    QList<Membre> membres;
    {
        // A group invoices all its members, ordered by start date, then end date, then id; a lone
        // reservation invoices only itself.
        QSqlQuery& requete = idReg > 0
            ? b.executerPreparee(QStringLiteral("SELECT Identifiant, DateDeb, DateFin, DejaPaye FROM Reservation "
                                                "WHERE IdReg = ? ORDER BY DateDeb, DateFin, Identifiant"),
                {idReg})
            : b.executerPreparee(QStringLiteral("SELECT Identifiant, DateDeb, DateFin, DejaPaye FROM Reservation "
                                                "WHERE Identifiant = ?"),
                {idReserv});
        while (requete.next())
            membres.append({requete.value(0).toInt(), lireDate(requete.value(1)), lireDate(requete.value(2)),
                requete.value(3).toDouble()});
        requete.finish();
    }
    if (idReg > 0) {
        QSqlQuery& groupe
            = b.executerPreparee(QStringLiteral("SELECT IdContact FROM Regroupements WHERE Identifiant = ?"), {idReg});
        const QVariant contactGroupe = groupe.next() ? groupe.value(0) : QVariant();
        groupe.finish();
        // The group's contact, when it is set, takes the place of both the guest and the donor.
        if (contactGroupe.isValid() && !contactGroupe.isNull()) destinataire = contactGroupe.toInt();
    }

    bool existe = false;
    // An IdFact of 0, or one naming a deleted invoice, gets a freshly allocated Factures row.
    if (idFact > 0) {
        QSqlQuery& facture
            = b.executerPreparee(QStringLiteral("SELECT COUNT(*) FROM Factures WHERE Identifiant = ?"), {idFact});
        existe = facture.next() && facture.value(0).toInt() > 0;
        facture.finish();
    }
    if (!existe) {
        idFact = dm_.acces().allouerIdentifiant(QStringLiteral("Factures"));
        ecrire(QStringLiteral("INSERT INTO Factures (Identifiant, NumFac, DateFact) VALUES (?, ?, ?)"),
            {idFact, numFac.left(longueurNumero), valeurDate(dateFact)});
    }
    // The old lines are dropped so that a rebuilt invoice holds only the current ones.
    ecrire(QStringLiteral("DELETE FROM FactLig WHERE IdFact = ?"), {idFact});

    // Every line first, so that their identifiers are taken together.
    QList<QPair<int, TLigneFacture>> lignes; // the reservation, the line
    TMontantsTVA totaux;
    double paye = 0;
    for (const Membre& m : membres) {
        // Only a group gets a heading line before each member's lines.
        if (idReg > 0) {
            TLigneFacture entete;
            entete.TypePrest = TypeLigneFacture::EnTete;
            entete.Libelle
                = u"Séjour du "_qs + dates::courte(m.DateDeb) + u" au "_qs + dates::courte(m.DateFin.addDays(1));
            entete.NbJours = static_cast<int>(m.DateDeb.daysTo(m.DateFin)) + 1;
            lignes.append({m.identifiant, entete});
        }
        for (const TLigneFacture& l : lecteur.lire(m.identifiant)) {
            lignes.append({m.identifiant, l});
            // Offered lines are printed but add nothing to the totals.
            if (l.Offert) continue;
            totaux += l.parts;
            totaux.Total += l.PrixTotP;
        }
        paye += m.DejaPaye;
    }
    if (!lignes.isEmpty()) {
        // One allocation covers every line. The identifiers run premiere, premiere+1, and so on,
        // and NumLig counts from 1 across all members.
        const int premiere
            = dm_.acces().allouerIdentifiants(QStringLiteral("FactLig"), static_cast<int>(lignes.size()));
        for (int n = 0; n < lignes.size(); ++n) {
            const auto& [reservation, l] = lignes.at(n);
            const bool entete = l.TypePrest == TypeLigneFacture::EnTete;
            // A heading carries no price.
            const auto montant = [entete](double valeur) { return entete ? QVariant() : QVariant(valeur); };
            // Libelle is cut to 50 characters; a heading stores NULL in every price column but
            // keeps its NbJours.
            lecteur.inserer({premiere + n, idFact, reservation, n + 1, l.TypePrest, l.IdPrest, l.IdTarif,
                l.Libelle.left(50), l.Capacite, montant(l.PrixUnit), l.NbJours, montant(l.PrixTotP),
                montant(l.parts.HT1), montant(l.parts.HT2), montant(l.Taux1), montant(l.Taux2), montant(l.parts.TVA1),
                montant(l.parts.TVA2), montant(l.parts.TTC1), montant(l.parts.TTC2),
                dialecte::valeurBooleen(l.Offert)});
        }
    }

    const OptionsMemoire& options = dm_.options().memoire();
    // The rates stored are the current options, not the lines' rates. DejaPaye is the sum of the
    // members' payments.
    ecrire(QStringLiteral("UPDATE Factures SET HT1 = ?, HT2 = ?, TVA1 = ?, TVA2 = ?, TTC1 = ?, TTC2 = ?, "
                          "PrixTotal = ?, Taux1 = ?, Taux2 = ?, DejaPaye = ?, IdReg = ?, IdContact = ? "
                          "WHERE Identifiant = ?"),
        {totaux.HT1, totaux.HT2, totaux.TVA1, totaux.TVA2, totaux.TTC1, totaux.TTC2, totaux.Total, options.Taux1,
            options.Taux2, paye, idReg, destinataire, idFact});
    // Every member of a group points to the invoice, and the group records its number and id.
    if (idReg > 0) {
        ecrire(QStringLiteral("UPDATE Regroupements SET NumFac = ?, IdFact = ? WHERE Identifiant = ?"),
            {numFac.left(longueurNumero), idFact, idReg});
        ecrire(QStringLiteral("UPDATE Reservation SET IdFact = ? WHERE IdReg = ?"), {idFact, idReg});
    } else {
        ecrire(QStringLiteral("UPDATE Reservation SET IdFact = ? WHERE Identifiant = ?"), {idFact, idReserv});
    }
    return idFact;
}

bool Facturation::SupprimerFacture(int idFact)
{
    return operationFacturation(base(), dialogues(), u"Erreur lors de la suppression de la facture"_qs, false, [&] {
        BaseDonnees& b = base();
        QString numero;
        int idReg = 0;
        {
            QSqlQuery facture
                = b.executer(QStringLiteral("SELECT NumFac, IdReg FROM Factures WHERE Identifiant = ?"), {idFact});
            if (!facture.next()) throw Erreur(u"la facture n'existe plus."_qs);
            numero = facture.value(0).toString().trimmed();
            idReg = facture.value(1).toInt();
        }
        // Its reservations: those of its lines, and those that name it (a stay without any
        // priced line has no line on its invoice).
        b.executer(QStringLiteral("UPDATE Reservation SET NumFac = '' WHERE IdFact = ? OR Identifiant IN "
                                  "(SELECT IdReserv FROM FactLig WHERE IdFact = ?)"),
            {idFact, idFact});
        b.executer(QStringLiteral("DELETE FROM FactLig WHERE IdFact = ?"), {idFact});
        if (idReg > 0)
            b.executer(QStringLiteral("UPDATE Regroupements SET NumFac = '' WHERE Identifiant = ?"), {idReg});
        b.executer(QStringLiteral("DELETE FROM Factures WHERE Identifiant = ?"), {idFact});
        // An empty number is skipped, so receipts with no reference are not matched by RefPiece =
        // ''.
        if (!numero.isEmpty())
            b.executer(
                QStringLiteral("UPDATE DepRec SET RefPiece = '' WHERE TypeEcr IN (1, 2) AND RefPiece = ?"), {numero});
        return true;
    });
}

// ---------------------------------------------------------------------------------------------
// Groups

int Facturation::RegrouperReservations(int idReserv, const QList<int>& selection)
{
    return operationFacturation(base(), dialogues(), u"Erreur lors du regroupement des réservations"_qs, 0, [&] {
        BaseDonnees& b = base();
        const auto lire = [&](int id) {
            return b.executer(QStringLiteral("SELECT IdReg, IdContact FROM Reservation WHERE Identifiant = ?"), {id});
        };
        const QString refus = u"Les réservations que vous avez sélectionnées ne peuvent pas être regroupées, car au "
                              u"moins l'une d'elles est déjà regroupée avec d'autres."_qs;
        QSqlQuery reservation = lire(idReserv);
        if (!reservation.next()) throw Refus(refus);
        // Refused if the reservation or any other selected one already belongs to a group.
        bool dejaRegroupee = reservation.value(0).toInt() > 0;
        const QVariant contact = reservation.value(1);
        reservation.finish();

        std::set<int> autres;
        for (const int id : selection) {
            // The reservation itself and duplicates are skipped, and ids with no row are ignored.
            if (id == idReserv || autres.count(id) > 0) continue;
            QSqlQuery autre = lire(id);
            if (!autre.next()) continue;
            dejaRegroupee = dejaRegroupee || autre.value(0).toInt() > 0;
            autres.insert(id);
        }
        // The reservation alone is no group.
        if (autres.empty()) return 0;
        if (dejaRegroupee) throw Refus(refus);

        const int idReg = dm_.acces().allouerIdentifiant(QStringLiteral("Regroupements"));
        // The new group takes the first reservation's contact and starts with no invoice and no
        // number.
        b.executer(QStringLiteral("INSERT INTO Regroupements (Identifiant, IdContact, IdFact, NumFac) "
                                  "VALUES (?, ?, 0, '')"),
            {idReg, contact});
        RequetePreparee membre(b, QStringLiteral("UPDATE Reservation SET IdReg = ? WHERE Identifiant = ?"));
        membre.executer({idReg, idReserv});
        for (const int id : autres) membre.executer({idReg, id});
        // The totals are computed only after every member is set, since recalculerGroupe sums by
        // IdReg.
        recalculerGroupe(idReg);
        // The group spans from the earliest start date to the latest end date of its members.
        b.executer(QStringLiteral("UPDATE Regroupements SET PremDate = (SELECT MIN(DateDeb) FROM Reservation "
                                  "WHERE IdReg = ?), DerDate = (SELECT MAX(DateFin) FROM Reservation WHERE IdReg = ?) "
                                  "WHERE Identifiant = ?"),
            {idReg, idReg, idReg});
        return idReg;
    });
}

bool Facturation::DegrouperReservations(int idReserv)
{
    return operationFacturation(base(), dialogues(), u"Erreur lors du dégroupement des réservations"_qs, false, [&] {
        BaseDonnees& b = base();
        const int idReg
            = b.valeur(QStringLiteral("SELECT IdReg FROM Reservation WHERE Identifiant = ?"), {idReserv}).toInt();
        // A reservation outside any group has nothing to undo.
        if (idReg < 1) return true;
        int idFact = 0;
        QString numero;
        {
            QSqlQuery groupe
                = b.executer(QStringLiteral("SELECT IdFact, NumFac FROM Regroupements WHERE Identifiant = ?"), {idReg});
            if (groupe.next()) {
                idFact = groupe.value(0).toInt();
                numero = groupe.value(1).toString().trimmed();
            }
        }
        // Members are released before the group's invoice and lines are deleted.
        b.executer(QStringLiteral("UPDATE Reservation SET IdReg = 0 WHERE IdReg = ?"), {idReg});
        if (idFact > 0) {
            b.executer(QStringLiteral("DELETE FROM FactLig WHERE IdFact = ?"), {idFact});
            b.executer(QStringLiteral("DELETE FROM Factures WHERE Identifiant = ?"), {idFact});
        }
        // An empty number is skipped, so unnumbered reservations are not matched by NumFac = ''.
        if (!numero.isEmpty())
            b.executer(QStringLiteral("UPDATE Reservation SET NumFac = '' WHERE NumFac = ?"), {numero});
        b.executer(QStringLiteral("DELETE FROM Regroupements WHERE Identifiant = ?"), {idReg});
        return true;
    });
}

TMontantsGroupe Facturation::MontantsGroupe(int idReg)
{
    return operationFacturation(base(), dialogues(), phraseGroupe, TMontantsGroupe(), [&] {
        BaseDonnees& b = base();
        const auto lire = [&] {
            return b.executer(
                QStringLiteral("SELECT PrixTotal, Acompte, DejaPaye FROM Regroupements WHERE Identifiant = ?"),
                {idReg});
        };
        QSqlQuery groupe = lire();
        // An unknown group gives the default TMontantsGroupe.
        if (!groupe.next()) return TMontantsGroupe();
        // If any of the three stored sums is NULL, only the NULL ones are filled from the members'
        // sums, and then the row is read again.
        if (groupe.value(0).isNull() || groupe.value(1).isNull() || groupe.value(2).isNull()) {
            groupe.finish();
            // Only the sums never stored: the others are the group's own.
            b.executer(QStringLiteral("UPDATE Regroupements SET PrixTotal = COALESCE(PrixTotal, "
                                      "(SELECT COALESCE(SUM(PrixTotal), 0) FROM Reservation WHERE IdReg = ?)), "
                                      "Acompte = COALESCE(Acompte, "
                                      "(SELECT COALESCE(SUM(Acompte), 0) FROM Reservation WHERE IdReg = ?)), "
                                      "DejaPaye = COALESCE(DejaPaye, "
                                      "(SELECT COALESCE(SUM(DejaPaye), 0) FROM Reservation WHERE IdReg = ?)) "
                                      "WHERE Identifiant = ?"),
                {idReg, idReg, idReg, idReg});
            groupe = lire();
            groupe.next();
        }
        TMontantsGroupe montants;
        montants.PrixTotal = groupe.value(0).toDouble();
        montants.Acompte = groupe.value(1).toDouble();
        montants.DejaPaye = groupe.value(2).toDouble();
        // Remaining due is the total minus what has been paid; the deposit does not reduce it.
        montants.ResteDu = round2(montants.PrixTotal - montants.DejaPaye);
        return montants;
    });
}

bool Facturation::RecalculerGroupe(int idReg)
{
    return operationFacturation(base(), dialogues(), phraseGroupe, false, [&] {
        recalculerGroupe(idReg);
        return true;
    });
}

void Facturation::recalculerGroupe(int idReg)
{
    BaseDonnees& b = base();
    QVariantList sommes;
    {
        // COALESCE gives zeros for a group with no members, so the update always writes numbers.
        QSqlQuery requete = b.executer(
            QStringLiteral("SELECT COALESCE(SUM(HT1), 0), COALESCE(SUM(HT2), 0), COALESCE(SUM(TVA1), 0), "
                           "COALESCE(SUM(TVA2), 0), COALESCE(SUM(TTC1), 0), COALESCE(SUM(TTC2), 0), "
                           "COALESCE(SUM(DejaPaye), 0), COALESCE(SUM(PrixTotal), 0), COALESCE(SUM(Acompte), 0) "
                           "FROM Reservation WHERE IdReg = ?"),
            {idReg});
        requete.next();
        for (int i = 0; i < 9; ++i) sommes.append(requete.value(i).toDouble());
    }
    const OptionsMemoire& options = dm_.options().memoire();
    // Appended in the order of the UPDATE's remaining placeholders: the two rates, then the group
    // id.
    sommes << options.Taux1 << options.Taux2 << idReg;
    b.executer(QStringLiteral("UPDATE Regroupements SET HT1 = ?, HT2 = ?, TVA1 = ?, TVA2 = ?, TTC1 = ?, TTC2 = ?, "
                              "DejaPaye = ?, PrixTotal = ?, Acompte = ?, Taux1 = ?, Taux2 = ? WHERE Identifiant = ?"),
        sommes);
}

// ---------------------------------------------------------------------------------------------
// Start-up repair

void Facturation::creerFacturesManquantes(Progression* progression)
{
    operationFacturation(base(), dialogues(), u"Erreur pendant la mise à jour de la table des factures"_qs, false, [&] {
        BaseDonnees& b = base();
        // Without these tables there is nothing to seed.
        for (const char* table : {"Factures", "FactLig", "Reservation", "Regroupements"})
            if (!b.tableExiste(QString::fromLatin1(table))) return false;
        // Checked under the write lock: two workstations starting together seed it once.
        if (b.valeur(QStringLiteral("SELECT COUNT(*) FROM Factures")).toInt() > 0) return false;
        struct Numerotee {
            int identifiant;
            QString numFac;
            QDate dateFin;
            int idReg;
        };
        QList<Numerotee> reservations;
        {
            // Only numbered reservations, oldest end first, so invoices are created in that order.
            QSqlQuery requete = b.executer(QStringLiteral("SELECT Identifiant, NumFac, DateFin, IdReg FROM Reservation "
                                                          "WHERE NumFac <> '' ORDER BY DateFin, Identifiant"));
            while (requete.next())
                reservations.append({requete.value(0).toInt(), requete.value(1).toString().trimmed(),
                    lireDate(requete.value(2)), requete.value(3).toInt()});
        }
        if (reservations.isEmpty()) return false;
        // The progress object is optional; without it the pass runs silently.
        if (progression) {
            progression->setLibelle(u"Mise à jour de la table des factures"_qs);
            progression->setMaximum(static_cast<int>(reservations.size()));
            progression->setPosition(0);
        }
        RequetesLignes lecteur(b);
        std::set<int> groupesFactures;
        for (int i = 0; i < reservations.size(); ++i) {
            const Numerotee& r = reservations.at(i);
            // A group is invoiced once, from its first member in this order.
            const bool dejaFacturee = r.idReg > 0 && !groupesFactures.insert(r.idReg).second;
            // Invoice id 0 makes creerFacture insert a new Factures row, dated the day after the
            // stay ends.
            if (!dejaFacturee) creerFacture(lecteur, r.identifiant, r.numFac, 0, r.dateFin.addDays(1));
            // Progress is reported every 100 reservations and at the last one, which limits event
            // processing on large tables.
            if (progression && (i % 100 == 0 || i + 1 == reservations.size())) {
                progression->setPosition(i + 1);
                progression->traiterEvenements();
            }
        }
        return true;
    });
}

} // namespace velorin
