/*
 * Manages gift vouchers. It saves, reads and deletes a voucher and its lodging, service and meal
 * lines, which live in three separate tables. It also prices the lines, checks the entry screen,
 * builds the list query, prints or mails documents, and turns a voucher into a reservation.
 * Database work runs under operationSignalee with an error phrase and a fallback result, and
 * writes go through a Transaction committed only by valider. A voucher's receipts sit in DepRec
 * under its identifier negated; conversion moves them to the reservation, and IdReservDest > 0
 * then blocks any further save of the voucher. NumModif makes a save apply only over the version
 * the screen read.
 */
#include "billing/BonsCadeau.h"

#include "base/DatesFr.h"
#include "base/Dialogues.h"
#include "base/Erreur.h"
#include "base/Horloge.h"
#include "billing/Documents.h"
#include "billing/Facturation.h"
#include "billing/OperationFacturation.h"
#include "billing/Recettes.h"
#include "catalogue/CalculsSejour.h"
#include "catalogue/LignesTable.h"
#include "catalogue/Tarification.h"
#include "reservations/Contacts.h"
#include "reservations/Ecritures.h"
#include "reservations/LignesSejour.h"
#include "reservations/Reservations.h"
#include "store/AccesDonnees.h"
#include "store/BaseDonnees.h"
#include "store/DMCommun.h"
#include "store/Dialecte.h"
#include "store/NumModif.h"
#include "store/Options.h"

#include <QSqlQuery>

#include <algorithm>
#include <cmath>

namespace velorin {

namespace {

using dialecte::lireDate;
using dialecte::valeurDate;

// Width of the Remarque column; both the save and the conversion cut remarks to it.
constexpr int longueurRemarque = 250;

const QString phraseEnregistrement = u"Erreur lors de l'enregistrement d'un bon cadeau"_qs;
const QString phraseRecherche = u"Erreur pendant la recherche d'un bon cadeau"_qs;
const QString phraseSuppression = u"Erreur lors de la suppression d'un bon cadeau"_qs;
const QString phraseTransformation = u"Erreur lors de la transformation d'un bon cadeau en réservation"_qs;

// Shared by the save when the row has vanished and by numModif::avancer as its missing-row
// message.
QString texteBonSupprime()
{
    return u"le bon cadeau a été supprimé sur un autre poste depuis son ouverture. Vos changements ne sont pas "
           u"enregistrés : pour le garder, fermez-le et saisissez-le à nouveau."_qs;
}

// A refusal already shown to the user: the operation stops without a second message.
class DejaSignale : public Erreur {
public:
    // Empty message: BonVersReservation catches this type on its own and shows nothing more for
    // it.
    DejaSignale()
        : Erreur(QString())
    {
    }
};

// Any kind other than services and meals, including an unexpected value, maps to the lodging
// table.
const char* tableLignes(int genre)
{
    switch (genre) {
    case GenreLigneBonC::Prestation: return "BonCPrest";
    case GenreLigneBonC::Repas: return "BonCRepas";
    default: return "BonCHeb";
    }
}

// A number typed in a box, the French way ("1 234,56") or with a point; nothing when it is none.
std::optional<double> lireNombre(const QString& texte)
{
    QString t = texte.trimmed();
    // Example: "1 234,56" written with an ordinary, no-break or narrow no-break space becomes
    // "1234.56". "1,234.56" becomes "1.234.56" and fails to parse.
    t.remove(QChar(' ')).remove(QChar(0x00A0)).remove(QChar(0x202F));
    t.replace(QChar(','), QChar('.'));
    bool ok = false;
    const double valeur = t.toDouble(&ok);
    // Text that parses to NaN or infinity is refused like text that does not parse.
    if (!ok || !std::isfinite(valeur)) return std::nullopt;
    return valeur;
}

std::optional<int> lireEntier(const QString& texte)
{
    bool ok = false;
    // Surrounding spaces are trimmed; a decimal such as "2,5" or "2.5" is refused.
    const int valeur = texte.trimmed().toInt(&ok);
    if (!ok) return std::nullopt;
    return valeur;
}

// Each part is multiplied by qte with no rounding, and callers round afterwards. Total is left
// untouched.
void sommer(TMontantsTVA& total, const TLigneBonCadeau& l, int qte)
{
    total.HT1 += qte * l.parts.HT1;
    total.HT2 += qte * l.parts.HT2;
    total.TVA1 += qte * l.parts.TVA1;
    total.TVA2 += qte * l.parts.TVA2;
    total.TTC1 += qte * l.parts.TTC1;
    total.TTC2 += qte * l.parts.TTC2;
}

TMontantsTVA totaux(const TBonCadeau& bon, int genre)
{
    TMontantsTVA t;
    for (const TLigneBonCadeau& l : bon.lignes)
        if (l.Genre == genre && !(genre == GenreLigneBonC::Prestation && l.Offert)) sommer(t, l, l.Qte);
    t.HT1 = round2(t.HT1);
    t.HT2 = round2(t.HT2);
    t.TVA1 = round2(t.TVA1);
    t.TVA2 = round2(t.TVA2);
    t.TTC1 = round2(t.TTC1);
    t.TTC2 = round2(t.TTC2);
    // Total is rebuilt from the rounded gross parts, so it always equals TTC1 + TTC2 as displayed.
    t.Total = round2(t.TTC1 + t.TTC2);
    return t;
}

} // namespace

QList<TLigneBonCadeau> TBonCadeau::lignesDeGenre(int genre) const
{
    QList<TLigneBonCadeau> resultat;
    for (const TLigneBonCadeau& ligne : lignes)
        if (ligne.Genre == genre) resultat.append(ligne);
    return resultat;
}

BonsCadeau::BonsCadeau(DMCommun& commun, AccesDonnees& acces, GestionOptions& options, Tarification& tarification,
    Contacts& contacts, Reservations& reservations, LignesSejour& lignesSejour, Facturation& facturation,
    Recettes& recettes, Documents& documents)
    : commun_(commun)
    , acces_(acces)
    , options_(options)
    , tarification_(tarification)
    , contacts_(contacts)
    , reservations_(reservations)
    , lignesSejour_(lignesSejour)
    , facturation_(facturation)
    , recettes_(recettes)
    , documents_(documents)
{
}

BaseDonnees& BonsCadeau::base()
{
    return commun_.base();
}

Dialogues& BonsCadeau::dialogues()
{
    return commun_.services().dialogues;
}

QDate BonsCadeau::aujourdhui() const
{
    return commun_.services().horloge.aujourdhui();
}

// ---------------------------------------------------------------------------------------------
// The voucher

bool BonsCadeau::EnregistrerBonCadeau(TBonCadeau& bon)
{
    // The caller's bon is replaced only after a successful commit, so a failed save leaves the
    // screen's values as they were.
    TBonCadeau ecrit = bon;
    const bool fait = operationSignalee(dialogues(), phraseEnregistrement, false, [&] {
        BaseDonnees& b = base();
        const OptionsMemoire& options = options_.memoire();
        Transaction transaction(b);

        bool existe = false;
        // An identifier of 0 or less is a voucher never saved.
        if (ecrit.Identifiant > 0) {
            QSqlQuery stocke = b.executer(QStringLiteral("SELECT DateSaisie, IdReservDest, DateDebRes, NumFac, "
                                                         "DateEnvContrat FROM BonsCadeau WHERE Identifiant = ?"),
                {ecrit.Identifiant});
            if (stocke.next()) {
                existe = true;
                // The stored entry date wins, so the first save's date is kept.
                ecrit.DateSaisie = lireDate(stocke.value(0));
                // A screen opened before the conversion never brings the voucher back to life.
                const int dest = stocke.value(1).isNull() ? -1 : stocke.value(1).toInt();
                if (dest > 0) throw Erreur(messageTransforme() + dates::courte(lireDate(stocke.value(2))));
                // NumFac and DateEnvContrat are left out of the written values; copying them from
                // the stored row lets the caller see them after the save.
                ecrit.NumFac = stocke.value(3).toString();
                ecrit.DateEnvContrat = lireDate(stocke.value(4));
                // Ends the read before other statements run on the same connection.
                stocke.finish();
                // Saved only over the version this screen read: two workstations editing one
                // voucher never silently undo each other.
                ecrit.NumModif = numModif::avancer(b, QStringLiteral("BonsCadeau"), ecrit.Identifiant, ecrit.NumModif,
                    u"le bon cadeau a été modifié sur un autre poste depuis son ouverture. Vos changements ne sont pas "
                    u"enregistrés : fermez-le puis ouvrez-le à nouveau pour voir ce qui est enregistré."_qs,
                    texteBonSupprime());
            } else {
                // Deleted meanwhile: not brought back under a new number, its receipts stay
                // where they are.
                throw Erreur(texteBonSupprime());
            }
        }
        // A new voucher without a date gets today's.
        if (!ecrit.DateSaisie.isValid()) ecrit.DateSaisie = aujourdhui();
        // The screen's paid amount is ignored: it is summed from the ledger, and a new voucher has
        // no receipts yet.
        ecrit.DejaPaye = existe ? recettes_.TotalEncaisse(-ecrit.Identifiant) : 0;

        // The rates stored are the current options' at each save, not those in force when the
        // voucher was first entered.
        ecritures::Valeurs valeurs{{QStringLiteral("IdDonateur"), ecrit.IdDonateur},
            {QStringLiteral("IdBenef"), ecrit.IdBenef}, {QStringLiteral("NbJours"), ecrit.NbJours},
            {QStringLiteral("NbPers"), ecrit.NbPers}, {QStringLiteral("PrixTotal"), ecrit.montants.Total},
            {QStringLiteral("Taux1"), options.Taux1}, {QStringLiteral("Taux2"), options.Taux2},
            {QStringLiteral("Acompte"), ecrit.Acompte}, {QStringLiteral("DejaPaye"), ecrit.DejaPaye},
            {QStringLiteral("Remarque"), ecrit.Remarque.left(longueurRemarque)},
            {QStringLiteral("AvecAcompte"), dialecte::valeurBooleen(ecrit.AvecAcompte)},
            {QStringLiteral("DateValid"), valeurDate(ecrit.DateValid)},
            {QStringLiteral("DateSaisie"), valeurDate(ecrit.DateSaisie)}};
        valeurs.append(ecritures::parts(ecrit.montants));
        // An empty confirmation date never clears one the acknowledgement mail set meanwhile.
        if (ecrit.DateRecContrat.isValid())
            valeurs.append({QStringLiteral("DateRecContrat"), valeurDate(ecrit.DateRecContrat)});
        if (existe) {
            ecritures::modifier(
                b, QStringLiteral("BonsCadeau"), valeurs, QStringLiteral("Identifiant = ?"), {ecrit.Identifiant});
            // The lines are replaced wholesale: all three tables are emptied for this voucher, and
            // every line is then inserted again under a new identifier.
            for (const int genre : {GenreLigneBonC::Hebergement, GenreLigneBonC::Prestation, GenreLigneBonC::Repas})
                b.executer(QStringLiteral("DELETE FROM %1 WHERE IdBon = ?").arg(QLatin1String(tableLignes(genre))),
                    {ecrit.Identifiant});
        } else {
            // The conversion fields are reset, so a new row always starts unconverted, with
            // IdReservDest stored as -1.
            ecrit.Identifiant = acces_.allouerIdentifiant(QStringLiteral("BonsCadeau"));
            ecrit.IdReservDest = -1;
            ecrit.NumModif = 0;
            ecrit.DateDebRes = QDate();
            ecrit.NumFac.clear();
            ecrit.DateEnvContrat = QDate();
            valeurs.prepend({QStringLiteral("Identifiant"), ecrit.Identifiant});
            valeurs.append({QStringLiteral("IdReservDest"), -1});
            ecritures::inserer(b, QStringLiteral("BonsCadeau"), valeurs);
        }

        for (TLigneBonCadeau& l : ecrit.lignes) {
            const QString table = QLatin1String(tableLignes(l.Genre));
            // Services and meals get PrixTot = Qte × PrixUnit again. Lodging lines keep the
            // PrixTot set by PrixHebergementBonC.
            if (l.Genre == GenreLigneBonC::Prestation) BonCPrestBeforePost(l);
            if (l.Genre == GenreLigneBonC::Repas) BonCRepasBeforePost(l);
            ecritures::Valeurs v{{QStringLiteral("Identifiant"), acces_.allouerIdentifiant(table)},
                {QStringLiteral("IdBon"), ecrit.Identifiant}, {QStringLiteral("IdPrest"), l.IdPrest},
                {QStringLiteral("Qte"), l.Qte}, {QStringLiteral("PrixUnit"), l.PrixUnit},
                {QStringLiteral("PrixTot"), l.PrixTot}, {QStringLiteral("Taux1"), options.Taux1},
                {QStringLiteral("Taux2"), options.Taux2}};
            v.append(ecritures::parts(l.parts));
            // Each kind writes its own extra column, the same one LireBonCadeau reads back at
            // index 11.
            if (l.Genre == GenreLigneBonC::Hebergement) v.append({QStringLiteral("IdTarif"), l.IdTarif});
            if (l.Genre == GenreLigneBonC::Repas) v.append({QStringLiteral("NumJour"), l.NumJour});
            if (l.Genre == GenreLigneBonC::Prestation)
                v.append({QStringLiteral("Offert"), dialecte::valeurBooleen(l.Offert)});
            ecritures::inserer(b, table, v);
        }
        // Voucher row, line deletions and insertions are committed together here.
        transaction.valider();
        return true;
    });
    // bon gains the new identifier, NumModif and ledger total, but only when the whole operation
    // succeeded.
    if (fait) bon = ecrit;
    return fait;
}

TBonCadeau BonsCadeau::LireBonCadeau(int identifiant)
{
    // Returned when the row is missing or reading fails. BonVersReservation treats an Identifiant
    // below 0 in the result as a missing voucher.
    TBonCadeau vide;
    vide.AvecAcompte = tarification_.AcompteParDefaut();
    return operationSignalee(dialogues(), phraseRecherche, vide, [&] {
        BaseDonnees& b = base();
        QSqlQuery r = b.executer(
            QStringLiteral("SELECT IdDonateur, IdBenef, NbJours, NbPers, DateSaisie, DateValid, DateEnvContrat, "
                           "DateRecContrat, DateDebRes, HT1, HT2, TVA1, TVA2, TTC1, TTC2, PrixTotal, Acompte, "
                           "AvecAcompte, Remarque, NumFac, IdReservDest, NumModif, DateFact FROM BonsCadeau "
                           "WHERE Identifiant = ?"),
            {identifiant});
        if (!r.next()) return vide;
        TBonCadeau bon;
        // A null column gives -1, the "none" value for contacts and the destination reservation.
        const auto entier = [&](int i) { return r.value(i).isNull() ? -1 : r.value(i).toInt(); };
        bon.Identifiant = identifiant;
        bon.IdDonateur = entier(0);
        bon.IdBenef = entier(1);
        bon.NbJours = r.value(2).toInt();
        bon.NbPers = r.value(3).toInt();
        bon.DateSaisie = lireDate(r.value(4));
        bon.DateValid = lireDate(r.value(5));
        bon.DateEnvContrat = lireDate(r.value(6));
        bon.DateRecContrat = lireDate(r.value(7));
        bon.DateDebRes = lireDate(r.value(8));
        // Columns 9 to 14 hold the six VAT parts; Total comes separately from PrixTotal at column
        // 15.
        bon.montants = ecritures::lireParts(r, 9);
        bon.montants.Total = r.value(15).toDouble();
        bon.Acompte = r.value(16).toDouble();
        bon.AvecAcompte = lignes::booleen(r.value(17));
        bon.Remarque = r.value(18).toString();
        bon.NumFac = r.value(19).toString();
        bon.IdReservDest = entier(20);
        bon.NumModif = numModif::valeur(r.value(21));
        bon.DateFact = lireDate(r.value(22));
        r.finish();
        // Converted: its receipts moved to the stay with it.
        if (bon.transforme())
            bon.PayeSejour = b.valeur(QStringLiteral("SELECT COALESCE(SUM(Montant), 0) FROM DepRec "
                                                     "WHERE TypeEcr = 1 AND IdRef = ?"),
                                  {bon.IdReservDest})
                                 .toDouble();
        // What the ledger holds, whatever was stored last.
        bon.DejaPaye = b.valeur(QStringLiteral("SELECT COALESCE(SUM(Montant), 0) FROM DepRec "
                                               "WHERE TypeEcr = 1 AND IdRef = ?"),
                            {-identifiant})
                           .toDouble();
        // Names are looked up only for a contact that is set.
        if (bon.IdDonateur != -1) contacts_.NomPrenomContact(bon.IdDonateur, bon.NomDonateur, bon.PrenomDonateur);
        if (bon.IdBenef != -1) contacts_.NomPrenomContact(bon.IdBenef, bon.NomBenef, bon.PrenomBenef);

        for (const int genre : {GenreLigneBonC::Hebergement, GenreLigneBonC::Prestation, GenreLigneBonC::Repas}) {
            // One query per kind. Column 11 is IdTarif for lodging, NumJour for meals and Offert
            // for services, and meals are sorted by day and then by entry order.
            const QString extra = genre == GenreLigneBonC::Hebergement ? u"L.IdTarif"_qs
                : genre == GenreLigneBonC::Repas                       ? u"L.NumJour"_qs
                                                                       : u"L.Offert"_qs;
            const QString ordre = genre == GenreLigneBonC::Repas ? u"L.NumJour, L.Identifiant"_qs : u"L.Identifiant"_qs;
            QSqlQuery l = b.executer(
                QStringLiteral("SELECT L.IdPrest, L.Qte, L.PrixUnit, L.PrixTot, L.HT1, L.HT2, L.TVA1, L.TVA2, "
                               "L.TTC1, L.TTC2, P.Nom, %1 FROM %2 L LEFT JOIN Prestation P ON P.Identifiant = "
                               "L.IdPrest WHERE L.IdBon = ? ORDER BY %3")
                    .arg(extra, QLatin1String(tableLignes(genre)), ordre),
                {identifiant});
            while (l.next()) {
                TLigneBonCadeau ligne;
                ligne.Genre = genre;
                ligne.IdPrest = l.value(0).toInt();
                ligne.Qte = l.value(1).toInt();
                ligne.PrixUnit = l.value(2).toDouble();
                ligne.PrixTot = l.value(3).toDouble();
                ligne.parts = ecritures::lireParts(l, 4);
                ligne.Nom = l.value(10).toString();
                if (genre == GenreLigneBonC::Hebergement)
                    ligne.IdTarif = l.value(11).isNull() ? -1 : l.value(11).toInt();
                if (genre == GenreLigneBonC::Repas) ligne.NumJour = l.value(11).toInt();
                if (genre == GenreLigneBonC::Prestation) ligne.Offert = lignes::booleen(l.value(11));
                bon.lignes.append(ligne);
            }
        }
        return bon;
    });
}

bool BonsCadeau::SupprimerBonCadeau(int identifiant)
{
    // An identifier that matches no row deletes nothing and still returns true.
    return operationSignalee(dialogues(), phraseSuppression, false, [&] {
        BaseDonnees& b = base();
        Transaction transaction(b);
        // The ledger entries stay: they are money received.
        for (const int genre : {GenreLigneBonC::Hebergement, GenreLigneBonC::Prestation, GenreLigneBonC::Repas})
            b.executer(
                QStringLiteral("DELETE FROM %1 WHERE IdBon = ?").arg(QLatin1String(tableLignes(genre))), {identifiant});
        b.executer(QStringLiteral("DELETE FROM BonsCadeau WHERE Identifiant = ?"), {identifiant});
        transaction.valider();
        return true;
    });
}

// ---------------------------------------------------------------------------------------------
// Lines

TLigneBonCadeau BonsCadeau::ligneCatalogue(int genre, int idPrest)
{
    // Throws Erreur for an unknown article. The Ajouter methods do not catch it, so it reaches
    // their callers.
    BaseDonnees& b = base();
    QSqlQuery article
        = b.executer(QStringLiteral("SELECT Nom, SansTVA, Offert FROM Prestation WHERE Identifiant = ?"), {idPrest});
    if (!article.next()) throw Erreur(u"l'article %1 n'existe pas."_qs.arg(idPrest));
    TLigneBonCadeau l;
    l.Genre = genre;
    l.IdPrest = idPrest;
    l.Nom = article.value(0).toString();
    const bool sansTVA = lignes::booleen(article.value(1));
    // Only a service can come out free; lodging and meal lines never take the article's Offert.
    l.Offert = genre == GenreLigneBonC::Prestation && lignes::booleen(article.value(2));
    article.finish();
    const TMontantsTVA prix = lignesSejour_.prixUnitaire(idPrest);
    const OptionsMemoire& options = options_.memoire();
    // A VAT-free article uses rate 0 for both parts, so its gross parts equal its net parts.
    const double taux1 = sansTVA ? 0.0 : options.Taux1;
    const double taux2 = sansTVA ? 0.0 : options.Taux2;
    // The net parts are what is carried over; VAT and gross parts follow at the current rates.
    TMontantsTVA& p = l.parts;
    p.HT1 = prix.HT1;
    p.HT2 = prix.HT2;
    p.TVA1 = montantTVA(p.HT1, taux1);
    p.TVA2 = montantTVA(p.HT2, taux2);
    p.TTC1 = round2(p.HT1 + p.TVA1);
    p.TTC2 = round2(p.HT2 + p.TVA2);
    // Example: TTC1 110.00 and TTC2 22.00 give a unit price of 132.00.
    l.PrixUnit = round2(p.TTC1 + p.TTC2);
    return l;
}

TLigneBonCadeau BonsCadeau::AjouterRepasBonC(TBonCadeau& bon, int idPrest, int numJour, int qte)
{
    // Priced from the catalogue, placed on a day with a quantity, and given its total. It is both
    // appended to bon and returned.
    TLigneBonCadeau l = ligneCatalogue(GenreLigneBonC::Repas, idPrest);
    l.NumJour = numJour;
    l.Qte = qte;
    BonCRepasBeforePost(l);
    bon.lignes.append(l);
    return l;
}

void BonsCadeau::AjouterRepasBonC(TBonCadeau& bon, int idPrest, bool tousLesJours)
{
    // A voucher of 0 or fewer days counts as one day.
    const int nuits = std::max(1, bon.NbJours);
    if (tousLesJours) {
        // Every day from 1 to nuits gets a line for NbPers people, even days that already have
        // meals.
        for (int jour = 1; jour <= nuits; ++jour) AjouterRepasBonC(bon, idPrest, jour, bon.NbPers);
        return;
    }
    // Otherwise the meal goes on the first day with no meal line. Example: with 3 days and days 1
    // and 2 taken it lands on day 3; when all are taken it also lands on day 3, the last.
    int jour = nuits;
    for (int j = 1; j <= nuits; ++j) {
        const bool pris = std::any_of(bon.lignes.cbegin(), bon.lignes.cend(),
            [&](const TLigneBonCadeau& l) { return l.Genre == GenreLigneBonC::Repas && l.NumJour == j; });
        if (!pris) {
            jour = j;
            break;
        }
    }
    AjouterRepasBonC(bon, idPrest, jour, bon.NbPers);
}

TLigneBonCadeau BonsCadeau::AjouterPrestBonC(TBonCadeau& bon, int idPrest)
{
    TLigneBonCadeau l = ligneCatalogue(GenreLigneBonC::Prestation, idPrest);
    QSqlQuery article = base().executer(
        QStringLiteral("SELECT PropNuits, PropPers FROM Prestation WHERE Identifiant = ?"), {idPrest});
    // The result is not tested: ligneCatalogue has already thrown if the article is missing.
    article.next();
    // Example: a service charged per night and per person on a voucher of 3 days for 2 people gets
    // Qte 6; a plain service gets 1. NbJours is used as stored here.
    const int parNuits = lignes::booleen(article.value(0)) ? bon.NbJours : 1;
    const int parPersonnes = lignes::booleen(article.value(1)) ? bon.NbPers : 1;
    article.finish();
    l.Qte = parNuits * parPersonnes;
    BonCPrestBeforePost(l);
    bon.lignes.append(l);
    return l;
}

void BonsCadeau::RepasDemiPension(TBonCadeau& bon)
{
    // Every meal line is replaced. With no half-board article (a negative identifier), or with
    // NbJours at 0, the voucher is left without meals.
    bon.lignes.removeIf([](const TLigneBonCadeau& l) { return l.Genre == GenreLigneBonC::Repas; });
    const int demiPension = lignesSejour_.articleDemiPension();
    if (demiPension < 0) return;
    for (int jour = 1; jour <= bon.NbJours; ++jour) AjouterRepasBonC(bon, demiPension, jour, bon.NbPers);
}

TMontantsTVA BonsCadeau::TotauxRepasBonC(const TBonCadeau& bon)
{
    return totaux(bon, GenreLigneBonC::Repas);
}

TMontantsTVA BonsCadeau::TotauxPrestBonC(const TBonCadeau& bon)
{
    return totaux(bon, GenreLigneBonC::Prestation);
}

void BonsCadeau::BonCRepasBeforePost(TLigneBonCadeau& ligne)
{
    // Services and meals follow the same rule, so a line edited on screen gets the same total
    // either way.
    ligne.PrixTot = round2Produit(ligne.Qte, ligne.PrixUnit);
}

void BonsCadeau::BonCPrestBeforePost(TLigneBonCadeau& ligne)
{
    ligne.PrixTot = round2Produit(ligne.Qte, ligne.PrixUnit);
}

// ---------------------------------------------------------------------------------------------
// Price

QStringList BonsCadeau::TarifsBonC(int idPrest, const QDate& dateValid, const QDate& jour)
{
    return Tarification::trierTarifs(
        tarification_.TarifsPossibles(idPrest, jour.isValid() ? jour : aujourdhui(), dateValid));
}

void BonsCadeau::PrixHebergementBonC(TLigneBonCadeau& ligne, int nbJours, const QDate& jour)
{
    const int nuits = std::max(1, nbJours);
    const QDate debut = jour.isValid() ? jour : aujourdhui();
    // The stay is priced from the start day through start + nuits − 1. Example: 3 nights from day
    // D cover D, D+1 and D+2.
    const TMontantsTVA prix = tarification_.PrixSejour(ligne.IdTarif, ligne.IdPrest, debut, debut.addDays(nuits - 1));
    ligne.Qte = nuits;
    ligne.parts = prix;
    // The parts keep only the VAT split; the line's amount lives in PrixTot.
    ligne.parts.Total = 0;
    ligne.PrixTot = round2(prix.Total);
    // Not rounded: 250.00 over 3 nights gives 83.333….
    ligne.PrixUnit = ligne.PrixTot / nuits;
}

TPrixBonC BonsCadeau::CalculerPrixBonC(TBonCadeau& bon, const QDate& jour)
{
    // Written back into the caller's voucher, so the screen and the later save both see at least
    // one day.
    if (bon.NbJours < 1) bon.NbJours = 1;
    TMontantsTVA total;
    for (TLigneBonCadeau& l : bon.lignes) {
        if (l.Genre != GenreLigneBonC::Hebergement) continue;
        // Lodging is repriced from the tariff on every call, while services and meals keep their
        // stored prices. A lodging line is added once because its parts already cover every night.
        PrixHebergementBonC(l, bon.NbJours, jour);
        sommer(total, l, 1);
    }
    total += TotauxPrestBonC(bon);
    total += TotauxRepasBonC(bon);
    TPrixBonC prix;
    prix.montants.HT1 = round2(total.HT1);
    prix.montants.HT2 = round2(total.HT2);
    prix.montants.TVA1 = round2(total.TVA1);
    prix.montants.TVA2 = round2(total.TVA2);
    prix.montants.TTC1 = round2(total.TTC1);
    prix.montants.TTC2 = round2(total.TTC2);
    prix.montants.Total = round2(prix.montants.TTC1 + prix.montants.TTC2);
    prix.DontTVA = round2(prix.montants.TVA1 + prix.montants.TVA2);
    // The balance uses DejaPaye as last read from the ledger, not the screen's box.
    prix.Acompte = tarification_.CalculerAcompte(bon.AvecAcompte, prix.montants.Total);
    prix.ResteDu = round2(prix.montants.Total - bon.DejaPaye);
    // EnregistrerBonCadeau writes montants.Total as PrixTotal, so this must run before saving for
    // the stored price to match the lines.
    bon.montants = prix.montants;
    bon.Acompte = prix.Acompte;
    return prix;
}

// ---------------------------------------------------------------------------------------------
// Validation

QStringList BonsCadeau::RaisonsRefusBonC(TSaisieBonC& s)
{
    QStringList raisons;
    // Empty boxes are filled in the caller's entry: the day count becomes "1", and later the
    // person count becomes "0" and the amounts "0".
    if (s.NbJours.trimmed().isEmpty()) s.NbJours = u"1"_qs;
    const std::optional<int> nuits = lireEntier(s.NbJours);
    if (!nuits)
        raisons.append(u"- le nombre de jours indiqué n'est pas numérique."_qs);
    else if (*nuits <= 0)
        raisons.append(u"- le nombre de jours doit être plus grand que zéro."_qs);

    if (!s.DateValid.isValid())
        raisons.append(u" - vous devez renseigner une date de fin de validité."_qs);
    else if (!s.PourConversion && nuits && aujourdhui().daysTo(s.DateValid) < *nuits)
        raisons.append(
            u"- la date de fin de validité est trop proche de la date actuelle, par rapport au nombre de jours."_qs);

    // id starts at -1. The user is asked before creerContact is checked; if the callback is
    // missing, the answer is no, or creation returns -1, a reason is added.
    const auto contact = [&](bool donateur, const QString& nom, const QString& prenom, int& id) {
        id = -1;
        if (nom.trimmed().isEmpty() && prenom.trimmed().isEmpty()) {
            raisons.append(donateur ? u"- vous devez renseigner le nom ou le prénom du donateur."_qs
                                    : u"- vous devez renseigner le nom ou le prénom du bénéficiaire."_qs);
            return;
        }
        id = contacts_.ContactParNom(nom.trimmed(), prenom.trimmed());
        if (id != -1) return;
        if (dialogues().question(u"Ce contact n'existe pas, voulez-vous le créer ?"_qs) && s.creerContact)
            id = s.creerContact(donateur, nom.trimmed(), prenom.trimmed());
        if (id == -1) raisons.append(u"- Vous avez renoncé à créer le contact inconnu"_qs);
    };
    contact(true, s.NomDonateur, s.PrenomDonateur, s.IdDonateur);
    contact(false, s.NomBenef, s.PrenomBenef, s.IdBenef);

    // Checked on the entry's list, independently of the lines bon may already hold.
    if (s.hebergements.isEmpty()) raisons.append(u"- Vous devez sélectionner au moins un hébergement"_qs);
    if (s.NbPers.trimmed().isEmpty()) s.NbPers = u"0"_qs;
    if (!lireEntier(s.NbPers)) raisons.append(u"- Le nombre de personnes indiqué n'est pas numérique."_qs);

    // Tariff and price reasons are only looked at when every check above passed, so they never mix
    // with earlier reasons.
    if (raisons.isEmpty()) {
        for (const TSaisieBonC::Hebergement& h : s.hebergements) {
            if (h.Tarif.trimmed().isEmpty())
                raisons.append(u"- Vous n'avez pas sélectionné de tarif pour l'hébergement "_qs + h.Nom);
            else if (h.Prix.trimmed().isEmpty())
                raisons.append(u"- Le prix du tarif pour l'hébergement "_qs + h.Nom + u" est indéfini."_qs);
            else if (!lireNombre(h.Prix))
                raisons.append(u"- Le prix indiqué pour l'hébergement "_qs + h.Nom + u" n'est pas numérique."_qs);
        }
    }

    for (QString* boite : {&s.Prix, &s.Acompte, &s.DejaPaye})
        if (boite->trimmed().isEmpty()) *boite = u"0"_qs;
    const std::optional<double> prix = lireNombre(s.Prix);
    const std::optional<double> paye = lireNombre(s.DejaPaye);
    const std::optional<double> acompte = lireNombre(s.Acompte);
    if (!paye)
        raisons.append(u"- Le prix déjà payé n'est pas numérique."_qs);
    else if (prix && *paye > *prix + 0.001)
        raisons.append(u"- Le montant déjà payé ne peut pas être supérieur au prix total."_qs);
    if (!acompte)
        raisons.append(u"- Le prix des arrhes n'est pas numérique."_qs);
    else if (prix && *acompte > *prix + 0.001)
        raisons.append(u"- Le montant des arrhes ne peut pas être supérieur au prix total."_qs);
    return raisons;
}

double TBonCadeau::paye() const
{
    // The stay's later payments (its extras) are not the voucher's.
    return transforme() ? std::min(montants.Total, DejaPaye + PayeSejour) : DejaPaye;
}

QString BonsCadeau::texteReservationDuBon(int idReservation)
{
    return u" - transformé en réservation n° "_qs + QString::number(idReservation);
}

QString BonsCadeau::questionBonPerime(const QDate& dateValid)
{
    return u"Ce bon cadeau n'était valable que jusqu'au "_qs + dates::courte(dateValid)
        + u". Voulez-vous quand même le transformer en réservation ?"_qs;
}

QDate BonsCadeau::DateValidParDefaut()
{
    const int mois = options_.lire().MoisValidBonC;
    // MoisValidBonC at 0 or below means twelve months.
    return aujourdhui().addMonths(mois > 0 ? mois : 12);
}

QString BonsCadeau::MessageRefusBonC(const QStringList& raisons)
{
    QString texte = u"Le bon cadeau ne peut pas être enregistré pour les raisons suivantes : "_qs;
    // One reason per line after the heading.
    for (const QString& raison : raisons) texte += u"\n"_qs + raison;
    return texte;
}

// ---------------------------------------------------------------------------------------------
// Conversion

int BonsCadeau::BonVersReservation(int idBon, const QDate& dateDebut)
{
    // Without a start date nothing is opened or locked.
    if (!dateDebut.isValid()) {
        dialogues().information(u"Vous devez tout d'abord choisir la date de début de la réservation."_qs);
        return -1;
    }
    QStringList refus;
    // Every failure ends in -1: a DejaSignale quietly, any other std::exception through an error
    // dialog naming the conversion.
    try {
        {
            BaseDonnees& b = base();
            // Everything is read and checked under the write lock: another workstation may have
            // converted the voucher or booked its nights meanwhile.
            Transaction transaction(b);
            // Read inside the transaction, so the checks below see what is locked.
            const TBonCadeau bon = LireBonCadeau(idBon);
            if (bon.Identifiant < 0) throw Erreur(u"le bon cadeau %1 n'existe pas."_qs.arg(idBon));
            if (bon.transforme())
                throw Erreur(u"le bon cadeau a déjà été transformé en réservation commençant le "_qs
                    + dates::courte(bon.DateDebRes) + u"."_qs);
            const int nuits = std::max(1, bon.NbJours);
            // Example: a 3-day voucher starting day D ends on D+2, the date of its last night.
            const QDate dateFin = dateDebut.addDays(nuits - 1);
            const OptionsMemoire& options = options_.memoire();

            // Service and meal lines go in under an entry key, which the reservation's save attaches.
            const int cle = lignesSejour_.NouvelleCleSaisie();
            for (const TLigneBonCadeau& l : bon.lignesDeGenre(GenreLigneBonC::Prestation)) {
                ecritures::Valeurs v{
                    {QStringLiteral("Identifiant"), acces_.allouerIdentifiant(QStringLiteral("PrestCompl"))},
                    {QStringLiteral("IdReservation"), cle}, {QStringLiteral("IdPrest"), l.IdPrest},
                    {QStringLiteral("Nom"), l.Nom}, {QStringLiteral("TypePrest"), 1},
                    {QStringLiteral("PrixUnit"), l.PrixUnit}, {QStringLiteral("Qte"), l.Qte},
                    {QStringLiteral("PrixTot"), l.PrixTot},
                    {QStringLiteral("Offert"), dialecte::valeurBooleen(l.Offert)},
                    {QStringLiteral("Taux1"), ecritures::tauxDesParts(l.parts.HT1, l.parts.TVA1, options.Taux1)},
                    {QStringLiteral("Taux2"), ecritures::tauxDesParts(l.parts.HT2, l.parts.TVA2, options.Taux2)},
                    {QStringLiteral("DateDeb"), valeurDate(dateDebut)},
                    {QStringLiteral("DateFin"), valeurDate(dateFin)}};
                v.append(ecritures::parts(l.parts));
                ecritures::inserer(b, QStringLiteral("PrestCompl"), v);
            }
            for (const TLigneBonCadeau& l : bon.lignesDeGenre(GenreLigneBonC::Repas)) {
                ecritures::Valeurs v{
                    {QStringLiteral("Identifiant"), acces_.allouerIdentifiant(QStringLiteral("Repas"))},
                    {QStringLiteral("IdReservation"), cle},
                    {QStringLiteral("Jour"), valeurDate(dateDebut.addDays(l.NumJour - 1))},
                    {QStringLiteral("IdPrest"), l.IdPrest}, {QStringLiteral("Nombre"), l.Qte},
                    {QStringLiteral("PrixUnit"), l.PrixUnit}, {QStringLiteral("PrixTot"), l.PrixTot},
                    {QStringLiteral("Taux1"), ecritures::tauxDesParts(l.parts.HT1, l.parts.TVA1, options.Taux1)},
                    {QStringLiteral("Taux2"), ecritures::tauxDesParts(l.parts.HT2, l.parts.TVA2, options.Taux2)}};
                v.append(ecritures::parts(l.parts));
                ecritures::inserer(b, QStringLiteral("Repas"), v);
            }

            TReservation r;
            // The reservation belongs to the beneficiary, not the donor.
            r.IdContact = bon.IdBenef;
            r.DateDeb = dateDebut;
            r.DateFin = dateFin;
            r.HeureArr = options.HeureArr;
            r.HeureDep = options.HeureDep;
            r.montants = bon.montants;
            r.NbPers = bon.NbPers;
            r.Acompte = bon.Acompte;
            r.AvecAcompte = bon.AvecAcompte;
            r.DateRecContrat = bon.DateRecContrat;
            r.Etat = EtatReservation::Reserve;
            r.IdBonSource = bon.Identifiant;
            r.CleLignes = cle;
            QString remarque = bon.Remarque;
            // The donor's first and last names are added on a new line; the cut below applies to
            // the result.
            remarque += u"\n"_qs + u"réservation issue du Bon cadeau de "_qs + bon.PrenomDonateur + u" "_qs
                + bon.NomDonateur;
            // The column holds 250 characters: a long remark is cut, never a failed conversion.
            r.Remarque = remarque.left(longueurRemarque);
            // Each night carries its share of the stay's price and of its VAT parts, so that the
            // stay's invoice shows the voucher's VAT.
            for (const TLigneBonCadeau& h : bon.lignesDeGenre(GenreLigneBonC::Hebergement)) {
                TMontantsTVA prixSejour = h.parts;
                prixSejour.Total = h.PrixTot;
                const TNuitee n = calculs::nuitee(h.IdTarif, prixSejour, nuits);
                LigneHebergement l;
                l.IdPrest = h.IdPrest;
                l.IdTarif = h.IdTarif;
                l.PrixUnit = n.PrixUnit;
                l.parts = n.parts;
                r.hebergements.append(l);
            }
            for (const TLigneBonCadeau& l : bon.lignesDeGenre(GenreLigneBonC::Repas)) {
                LigneRepasReservation repas;
                repas.Jour = dateDebut.addDays(l.NumJour - 1);
                repas.IdPrest = l.IdPrest;
                repas.Nombre = l.Qte;
                repas.PrixUnit = l.PrixUnit;
                repas.PrixTot = l.PrixTot;
                r.repas.append(repas);
            }
            // Refusal reasons are kept in refus and shown after the transaction scope has ended.
            // On success, r.Identifiant is filled in and used below.
            refus = reservations_.CreerDansTransaction(r);
            if (!refus.isEmpty()) throw DejaSignale();

            // The payments follow the stay; the invoice number the voucher was given goes with it.
            b.executer(QStringLiteral("UPDATE DepRec SET IdRef = ? WHERE TypeEcr = 1 AND IdRef = ?"),
                {r.Identifiant, -bon.Identifiant});
            // An empty voucher number is stored as NULL rather than as empty text.
            b.executer(QStringLiteral("UPDATE Reservation SET NumFac = ? WHERE Identifiant = ?"),
                {bon.NumFac.trimmed().isEmpty() ? QVariant() : QVariant(bon.NumFac), r.Identifiant});
            // Both paid totals are recomputed after the move; a false result stops the conversion
            // without a further message here.
            if (!recettes_.MajDejaPaye(r.Identifiant) || !recettes_.MajDejaPaye(-bon.Identifiant)) throw DejaSignale();
            // From now on, saving this voucher throws, and LireBonCadeau reports it as converted.
            b.executer(QStringLiteral("UPDATE BonsCadeau SET IdReservDest = ?, DateDebRes = ? WHERE Identifiant = ?"),
                {r.Identifiant, valeurDate(dateDebut), bon.Identifiant});
            transaction.valider();
            return r.Identifiant;
        }
    } catch (const DejaSignale&) {
        // Already shown, or refused: said once the write lock is released.
    } catch (const std::exception& e) {
        dialogues().erreur(phraseTransformation + u" : "_qs + texteErreur(e));
    }
    // refus holds text only when the reservation creation refused.
    if (!refus.isEmpty()) {
        QString texte = u"Le bon cadeau ne peut pas être transformé en réservation pour les raisons suivantes : \r"_qs;
        for (const QString& raison : std::as_const(refus)) texte += u"\n"_qs + raison;
        dialogues().information(texte);
    }
    return -1;
}

} // namespace velorin

namespace velorin {

// ---------------------------------------------------------------------------------------------
// List

QStringList BonsCadeau::libellesEtats()
{
    return {u"Tous"_qs, u"Contrat envoyé"_qs, u"Contrat reçu"_qs, u"Non confirmés"_qs};
}

ConditionListe BonsCadeau::InstructionListe(const ConditionListe& recherche, int etat, bool masquerPerimes,
    bool masquerPayes, const QDate& aujourdhui, bool masquerTransformes)
{
    ConditionListe c;
    c.sql = u"SELECT B.*, C.Nom AS NomDon, C.Prenom AS PrenomDon, D.Nom AS NomBen, D.Prenom AS PrenomBen "
            u"FROM BonsCadeau B JOIN Contact C ON C.Identifiant = B.IdDonateur "
            u"JOIN Contact D ON D.Identifiant = B.IdBenef WHERE B.IdDonateur <> -1"_qs;
    // Read as text: an older data file may hold an empty text for a date not set; the server's
    // dates are never empty.
    const QString envoye = u"B.DateEnvContrat IS NOT NULL AND CAST(B.DateEnvContrat AS TEXT) <> ''"_qs;
    const QString recu = u"B.DateRecContrat IS NOT NULL AND CAST(B.DateRecContrat AS TEXT) <> ''"_qs;
    // Sent lists contracts sent; received lists those sent and received; not confirmed lists those
    // sent but not received. Any other state adds no condition.
    switch (etat) {
    case ContratEnvoye: c.sql += u" AND "_qs + envoye; break;
    case ContratRecu: c.sql += u" AND "_qs + envoye + u" AND "_qs + recu; break;
    case NonConfirmes: c.sql += u" AND "_qs + envoye + u" AND NOT ("_qs + recu + u")"_qs; break;
    default: break;
    }
    if (masquerPerimes) {
        // A voucher stays listed through its last valid day.
        c.sql += u" AND B.DateValid >= ?"_qs;
        c.valeurs.append(valeurDate(aujourdhui));
    }
    // A converted voucher's payments are the stay's now: it counts as paid.
    if (masquerPayes)
        c.sql += u" AND ABS(COALESCE(B.DejaPaye, 0) - COALESCE(B.PrixTotal, 0)) >= 0.005 "
                 u"AND COALESCE(B.IdReservDest, -1) <= 0"_qs;
    else if (masquerTransformes)
        c.sql += u" AND COALESCE(B.IdReservDest, -1) <= 0"_qs;
    if (!recherche.estVide()) {
        // The search is wrapped in brackets so its own ORs stay within it. Its values follow the
        // date value, matching placeholder order.
        c.sql += u" AND ("_qs + recherche.sql + u")"_qs;
        c.valeurs.append(recherche.valeurs);
    }
    // Newest entry first; vouchers entered the same day are ordered by identifier.
    c.sql += u" ORDER BY B.DateSaisie DESC, B.Identifiant DESC"_qs;
    return c;
}

// ---------------------------------------------------------------------------------------------
// Documents

bool BonsCadeau::EditionBonCadeau(int identifiant, EditionBonC edition, bool apercu)
{
    Documents& documents = documents_;
    switch (edition) {
    case EditionBonC::Contrat: documents.ImprimerContratBonC(identifiant, apercu); return true;
    case EditionBonC::Facture:
        // A French invoice needs a number: the voucher's first one takes it and keeps it.
        if (facturation_.NumeroterBonCadeau(identifiant).isEmpty()) return false;
        documents.ImprimerFactureBonC(identifiant, apercu);
        return true;
    case EditionBonC::MailLibre: return documents.EnvoyerMailBonC(identifiant, Documents::Mail::Libre);
    case EditionBonC::MailRelance: return documents.EnvoyerMailBonC(identifiant, Documents::Mail::Relance);
    case EditionBonC::MailRemerciement: return documents.EnvoyerMailBonC(identifiant, Documents::Mail::Remerciement);
    case EditionBonC::MailAccuseReception:
        // The receipt date is set to today only once the mail has gone. An open screen's later
        // save keeps it, since an empty date is never written.
        if (!documents.EnvoyerMailBonC(identifiant, Documents::Mail::AccuseReception)) return false;
        return operationSignalee(dialogues(), phraseEnregistrement, false, [&] {
            base().executer(QStringLiteral("UPDATE BonsCadeau SET DateRecContrat = ? WHERE Identifiant = ?"),
                {valeurDate(aujourdhui()), identifiant});
            return true;
        });
    }
    return false;
}

} // namespace velorin
