/*
 * Loads, saves, deletes and checks reservations and closures against Planning, which holds one row
 * per accommodation and night. A save goes from EnregistrerReservation to ecrire. ecrire takes
 * DejaPaye from the ledger, runs Verifier again and checks that the named accommodations and
 * contact still exist. It then writes the Reservation row, its nights and its extra lines in that
 * order, inside one transaction. juger holds the availability rules shared by the editor's check,
 * the save and LotSejours. LotSejours writes many stays of one accommodation with grouped inserts
 * and a cache of known nights. NumModif is advanced on each change so concurrent edits can be
 * detected.
 */
#include "reservations/Reservations.h"

#include "base/DatesFr.h"
#include "base/Dialogues.h"
#include "base/Erreur.h"
#include "base/Horloge.h"
#include "catalogue/LignesTable.h"
#include "catalogue/Tarification.h"
#include "reservations/Contacts.h"
#include "reservations/Ecritures.h"
#include "reservations/Paiements.h"
#include "store/AccesDonnees.h"
#include "store/BaseDonnees.h"
#include "store/DMCommun.h"
#include "store/Dialecte.h"
#include "store/NumModif.h"
#include "store/Options.h"
#include "store/RequetePreparee.h"

#include <QSqlQuery>
#include <QStringList>

#include <cmath>

namespace velorin {

namespace {

using dialecte::lireDate;
using dialecte::valeurDate;

// What the availability rules say of one night already in the planning.
struct Verdict {
    // Accepte lets the write go on, Refuse stops it, and AConfirmer needs the user's agreement in
    // the editor. Only the save path treats AConfirmer as going through.
    enum class Genre { Accepte, Refuse, AConfirmer };
    Genre genre = Genre::Accepte;
    QString texte; // without the leading line break
};

QString texteAutreHote(const QString& hebergement, const QDate& jour)
{
    return u"L'hébergement "_qs + hebergement + u" est déjà pré-réservé ou réservé par un autre hôte le "_qs
        + dates::courte(jour);
}

// Judges one night from its current state (etatJour) and the state being written. Closing a held
// night is refused, and freeing a held night needs confirmation. For Option or Reserve, a closed
// night is refused, a night held by another guest is refused, and turning a reserved night into an
// option needs confirmation. Anything else is accepted. For example, Reserve over a Fermee night
// is refused, and Option over a Reserve night of the same guest needs confirmation.
Verdict juger(const QString& hebergement, const QDate& jour, int etatJour, bool autreHote, int nouvelEtat)
{
    const QString date = dates::courte(jour);
    const bool occupe = EtatReservation::occupe(etatJour);
    switch (nouvelEtat) {
    case EtatReservation::Fermee:
        if (occupe)
            return {Verdict::Genre::Refuse,
                u"L'hébergement "_qs + hebergement + u" est pré-réservé ou réservé le "_qs + date};
        break;
    case EtatReservation::Libre:
        if (occupe)
            return {Verdict::Genre::AConfirmer, u"Libération de l'hébergement "_qs + hebergement + u" le "_qs + date};
        break;
    case EtatReservation::Option:
    case EtatReservation::Reserve:
        if (etatJour == EtatReservation::Fermee)
            return {Verdict::Genre::Refuse, u"L'hébergement "_qs + hebergement + u" est fermé le "_qs + date};
        if (occupe && autreHote) return {Verdict::Genre::Refuse, texteAutreHote(hebergement, jour)};
        if (nouvelEtat == EtatReservation::Option && etatJour == EtatReservation::Reserve)
            return {Verdict::Genre::AConfirmer,
                u"Passage de l'état \"réservé\" à \"pré-réservé\" pour l'hébergement "_qs + hebergement + u" le "_qs
                    + date};
        break;
    default: break;
    }
    return {};
}

QString texteModifieeAilleurs()
{
    return u"la réservation a été modifiée sur un autre poste depuis son ouverture. Vos changements ne sont pas "
           u"enregistrés : elle est affichée à nouveau telle qu'elle est enregistrée."_qs;
}

// Both texts are given to numModif::avancer too, so a row found changed or gone during the save
// reports the same message.
QString texteSupprimeeAilleurs()
{
    return u"la réservation a été supprimée sur un autre poste depuis son ouverture. Vos changements ne sont pas "
           u"enregistrés : pour la garder, saisissez-la à nouveau comme une nouvelle réservation."_qs;
}

// Used only to word messages. An unknown accommodation gives an empty name.
QString nomHebergement(BaseDonnees& base, int idPrest)
{
    return base.valeur(QStringLiteral("SELECT Nom FROM Prestation WHERE Identifiant = ?"), {idPrest}).toString();
}

} // namespace

// Only references are held, so the services passed in must outlive this object.
Reservations::Reservations(
    DMCommun& commun, AccesDonnees& acces, GestionOptions& options, Tarification& tarification, Contacts& contacts)
    : commun_(commun)
    , acces_(acces)
    , options_(options)
    , tarification_(tarification)
    , contacts_(contacts)
{
}

BaseDonnees& Reservations::base()
{
    return commun_.base();
}
Dialogues& Reservations::dialogues()
{
    return commun_.services().dialogues;
}

// recalculerGroupe is an optional callback; when it is unset, a group's figures are left as they
// are.
void Reservations::RecalculerGroupe(int idReg)
{
    if (recalculerGroupe) recalculerGroupe(idReg);
}

// ---------------------------------------------------------------------------------------------
// Loading

TReservation Reservations::ChargerReservation(int identifiant)
{
    return operationSignalee(dialogues(), u"Erreur pendant la recherche d'une réservation"_qs, TReservation(), [&] {
        BaseDonnees& b = base();
        TReservation r;
        // Opening a reservation is frequent: its statements stay prepared, each one finished
        // once read, all of them when reading stops on an error.
        struct Fin {
            BaseDonnees& base;
            ~Fin() { base.terminerPreparees(); }
        } fin{b};
        // An identifier of 0 or less is a new entry: IdReg is -1, the deposit option takes its
        // default, and nothing is read.
        if (identifiant <= 0) {
            r.IdReg = -1;
            r.AvecAcompte = tarification_.AcompteParDefaut();
            return r;
        }
        QSqlQuery& ligne = b.executerPreparee(
            QStringLiteral("SELECT IdContact, DateDeb, DateFin, DateSaisie, DateEnvContrat, "
                           "DateRecContrat, HeureArr, HeureDep, HT1, HT2, TVA1, TVA2, TTC1, "
                           "TTC2, PrixTotal, ValRemise, TypeRemise, Acompte, DejaPaye, "
                           "Remarque, Etat, NbPers, AvecAcompte, IdReg, NumFac, IdCom, "
                           "MontantCom, NumModif, IdBonSource FROM Reservation WHERE Identifiant = ?"),
            {identifiant});
        // An unknown identifier returns the same blank shape as a new entry, after finishing the
        // statement.
        if (!ligne.next()) {
            ligne.finish();
            r.IdReg = -1;
            r.AvecAcompte = tarification_.AcompteParDefaut();
            return r;
        }
        // A text time is tried as hh:mm:ss, then as hh:mm. Unreadable text gives an invalid QTime.
        const auto heure = [&](int i) {
            // The server gives a time; SQLite its text.
            if (ligne.value(i).typeId() == QMetaType::QTime) return ligne.value(i).toTime();
            const QString texte = ligne.value(i).toString();
            QTime t = QTime::fromString(texte, QStringLiteral("hh:mm:ss"));
            if (!t.isValid()) t = QTime::fromString(texte, QStringLiteral("hh:mm"));
            return t;
        };
        r.Identifiant = identifiant;
        // A NULL reference becomes -1, which stands for "none" throughout this file.
        r.IdContact = ligne.value(0).isNull() ? -1 : ligne.value(0).toInt();
        r.DateDeb = lireDate(ligne.value(1));
        r.DateFin = lireDate(ligne.value(2));
        r.DateSaisie = lireDate(ligne.value(3));
        r.DateEnvContrat = lireDate(ligne.value(4));
        r.DateRecContrat = lireDate(ligne.value(5));
        r.HeureArr = heure(6);
        r.HeureDep = heure(7);
        // The six VAT parts are columns 8 to 13. The total is read from column 14.
        r.montants = ecritures::lireParts(ligne, 8);
        r.montants.Total = ligne.value(14).toDouble();
        r.ValRemise = ligne.value(15).toDouble();
        r.TypeRemise = ligne.value(16).toInt();
        r.Acompte = ligne.value(17).toDouble();
        r.DejaPaye = ligne.value(18).toDouble();
        r.Remarque = ligne.value(19).toString();
        r.Etat = ligne.value(20).toInt();
        r.NbPers = ligne.value(21).toInt();
        r.AvecAcompte = ligne.value(22).toBool();
        r.IdReg = ligne.value(23).isNull() ? -1 : ligne.value(23).toInt();
        r.NumFac = ligne.value(24).toString();
        r.IdCom = ligne.value(25).isNull() ? -1 : ligne.value(25).toInt();
        r.MontantCom = ligne.value(26).toDouble();
        r.NumModif = numModif::valeur(ligne.value(27));
        r.IdBonSource = ligne.value(28).isNull() ? -1 : ligne.value(28).toInt();
        // Every statement is finished before the next one starts.
        ligne.finish();

        // Only the two options that lock a reservation are read, as they are stored now.
        bool bloqueFact = false;
        QDate dateBloquee;
        try {
            QSqlQuery& verrou = b.executerPreparee(
                QStringLiteral("SELECT BloqueFact, DateBloquee FROM options ORDER BY rowid LIMIT 1"));
            if (verrou.next()) {
                bloqueFact = lignes::booleen(verrou.value(0));
                dateBloquee = lireDate(verrou.value(1));
            }
            verrou.finish();
        } catch (const Erreur&) {
            // Without an options record nothing is locked.
        }
        // The reservation is locked when invoices are locked and it has an invoice number, or when
        // the lock date reaches its last night. For example, a lock date of 31 May locks a stay
        // ending 31 May, but not one ending 1 June.
        r.verrouillee = (bloqueFact && !r.NumFac.trimmed().isEmpty())
            || (dateBloquee.isValid() && r.DateFin.isValid() && dateBloquee >= r.DateFin);

        // The discount's VAT parts are read only when there is a discount. TypePrest 4 is the
        // discount line that ecrireLignes writes.
        if (r.ValRemise != 0) {
            QSqlQuery& remise
                = b.executerPreparee(QStringLiteral("SELECT HT1, HT2, TVA1, TVA2, TTC1, TTC2 FROM PrestCompl "
                                                    "WHERE IdReservation = ? AND TypePrest = 4"),
                    {identifiant});
            if (remise.next()) r.remise = ecritures::lireParts(remise, 0);
            remise.finish();
        }
        // The name comes from the contact, so a reservation without a contact keeps an empty Nom
        // and Prenom.
        if (r.IdContact != -1) contacts_.NomPrenomContact(r.IdContact, r.Nom, r.Prenom);

        // One line per accommodation and tariff type, with the sums of its own nights.
        QSqlQuery& lignes = b.executerPreparee(
            QStringLiteral("SELECT IdPrest, IdTarif, SUM(PrixUnit), SUM(HT1), SUM(HT2), SUM(TVA1), SUM(TVA2), "
                           "SUM(TTC1), SUM(TTC2) FROM Planning WHERE IdReservation = ? "
                           "GROUP BY IdPrest, IdTarif ORDER BY IdPrest, IdTarif"),
            {identifiant});
        while (lignes.next()) {
            LigneHebergement h;
            h.IdPrest = lignes.value(0).toInt();
            // A NULL tariff becomes -1. PrixUnit and the parts are SUMs over the nights of that
            // accommodation and tariff, not one night's figures.
            h.IdTarif = lignes.value(1).isNull() ? -1 : lignes.value(1).toInt();
            h.PrixUnit = lignes.value(2).toDouble();
            h.parts = ecritures::lireParts(lignes, 3);
            r.hebergements.append(h);
        }
        lignes.finish();

        QSqlQuery& etat = b.executerPreparee(
            QStringLiteral("SELECT MIN(Etat) FROM Planning WHERE IdReservation = ?"), {identifiant});
        // The lowest state among the reservation's nights replaces the Etat of its row. The row's
        // Etat stays when the reservation has no night.
        if (etat.next() && !etat.value(0).isNull()) r.Etat = etat.value(0).toInt();
        etat.finish();

        QSqlQuery& repas
            = b.executerPreparee(QStringLiteral("SELECT Jour, IdPrest, Nombre, PrixUnit, PrixTot FROM Repas "
                                                "WHERE IdReservation = ? ORDER BY Jour, Identifiant"),
                {identifiant});
        // Meals come ordered by day, then by entry order within a day.
        while (repas.next())
            r.repas.append({lireDate(repas.value(0)), repas.value(1).toInt(), repas.value(2).toInt(),
                repas.value(3).toDouble(), repas.value(4).toDouble()});
        repas.finish();
        return r;
    });
}

// ---------------------------------------------------------------------------------------------
// Saving

bool Reservations::EnregistrerReservation(TReservation& r)
{
    // The work is done on a copy, so the caller's r is unchanged if the save fails. On success, r
    // takes what was written: identifier, entry date, DejaPaye and NumModif.
    TReservation ecrite = r;
    const bool fait
        = operationSignalee(dialogues(), u"Erreur lors de l'enregistrement d'une réservation"_qs, false, [&] {
              // Only a closure or a held state may be saved, and the start date is required. Both
              // are checked before the transaction opens.
              if (ecrite.Etat != EtatReservation::Fermee && !EtatReservation::occupe(ecrite.Etat))
                  throw Erreur(u"une réservation doit être fermée, en option ou réservée pour être enregistrée."_qs);
              if (!ecrite.DateDeb.isValid())
                  throw Erreur(u"les deux dates de début et de fin doivent être renseignées."_qs);
              // valider is reached only if ecrire throws nothing.
              Transaction transaction(base());
              ecrire(ecrite);
              transaction.valider();
              return true;
          });
    if (fait) r = ecrite;
    return fait;
}

QStringList Reservations::CreerDansTransaction(TReservation& r)
{
    // Only a new reservation may be created here; a positive identifier means it is already
    // stored.
    if (r.Identifiant > 0) throw Erreur(u"la réservation %1 est déjà enregistrée."_qs.arg(r.Identifiant));
    // A new reservation has no receipt yet.
    r.DejaPaye = 0;
    // The rule breaches come back first. Then every accommodation is checked over the stay, and
    // nights needing confirmation also block the creation, because nothing here can ask for it. An
    // empty list means the reservation was written.
    QStringList raisons = Verifier(r);
    if (!raisons.isEmpty()) return raisons;
    QStringList aConfirmer;
    for (const LigneHebergement& h : std::as_const(r.hebergements))
        refusDisponibilite(h.IdPrest, r.IdContact, r.DateDeb, r.DateFin, r.Etat, raisons, aConfirmer);
    raisons += aConfirmer;
    if (!raisons.isEmpty()) return raisons;
    ecrire(r);
    return {};
}

// The write of a reservation, inside the caller's transaction: the rules are checked again on
// what is stored now, under the write lock.
void Reservations::ecrire(TReservation& r)
{
    BaseDonnees& b = base();
    // The paid amount is the ledger's, whatever the screen showed when it was loaded.
    r.DejaPaye
        = r.Identifiant > 0 && r.Etat != EtatReservation::Fermee ? paiements::totalEncaisse(b, r.Identifiant) : 0;
    // Verifier runs again with the ledger's amount, so a receipt entered elsewhere that exceeds
    // the total stops the save.
    const QStringList raisons = Verifier(r);
    if (!raisons.isEmpty())
        throw Erreur(u"la réservation ne peut pas être enregistrée pour les raisons suivantes : "_qs + u"\n"_qs
            + raisons.join(u"\n"_qs));
    // What it names must still be there: another workstation may have deleted it since.
    for (const LigneHebergement& h : std::as_const(r.hebergements))
        if (!b.valeur(QStringLiteral("SELECT 1 FROM Prestation WHERE Identifiant = ? AND TypePrest = 0"), {h.IdPrest})
                 .isValid())
            throw Erreur(u"l'hébergement n° %1 n'existe plus."_qs.arg(h.IdPrest));
    // A closure names no contact, and IdContact 0 or less names none, so only a real contact is
    // checked.
    if (r.Etat != EtatReservation::Fermee && r.IdContact > 0
        && !b.valeur(QStringLiteral("SELECT 1 FROM Contact WHERE Identifiant = ?"), {r.IdContact}).isValid())
        throw Erreur(u"l'hôte de la réservation n'existe plus."_qs);
    // The Reservation row comes first because it gives a new reservation the identifier its nights
    // and lines use. The group is recalculated last, on the stored figures.
    ecrireReservation(r);
    ecrirePlanning(r);
    ecrireLignes(r);
    if (r.IdReg > 0) RecalculerGroupe(r.IdReg);
}

void Reservations::ecrireReservation(TReservation& r)
{
    BaseDonnees& b = base();
    const OptionsMemoire& options = options_.memoire();
    // A closure stores zeros for every amount and rate, and IdContact -1, whatever r held.
    const bool fermee = r.Etat == EtatReservation::Fermee;

    ecritures::Valeurs valeurs;
    if (!fermee) {
        valeurs = {{QStringLiteral("IdContact"), r.IdContact}, {QStringLiteral("PrixTotal"), r.montants.Total}};
        valeurs.append(ecritures::parts(r.montants));
        valeurs.append(
            {{QStringLiteral("Taux1"), ecritures::tauxDesParts(r.montants.HT1, r.montants.TVA1, options.Taux1)},
                {QStringLiteral("Taux2"), ecritures::tauxDesParts(r.montants.HT2, r.montants.TVA2, options.Taux2)},
                {QStringLiteral("NbPers"), r.NbPers}, {QStringLiteral("Acompte"), r.Acompte}});
    } else {
        // A closure has no guest and no price.
        valeurs = {{QStringLiteral("IdContact"), -1}, {QStringLiteral("PrixTotal"), 0.0}};
        valeurs.append(ecritures::parts(TMontantsTVA{}));
        valeurs.append({{QStringLiteral("Taux1"), 0.0}, {QStringLiteral("Taux2"), 0.0}, {QStringLiteral("NbPers"), 0},
            {QStringLiteral("Acompte"), 0.0}});
        r.IdContact = -1;
    }
    valeurs.append({QStringLiteral("DejaPaye"), r.DejaPaye});
    // A null DateFin is stored as DateDeb, so the stay lasts one night.
    valeurs.append({{QStringLiteral("DateDeb"), valeurDate(r.DateDeb)},
        {QStringLiteral("DateFin"), valeurDate(r.DateFin.isValid() ? r.DateFin : r.DateDeb)},
        {QStringLiteral("HeureArr"), dialecte::valeurHeure(r.HeureArr)},
        {QStringLiteral("HeureDep"), dialecte::valeurHeure(r.HeureDep)}, {QStringLiteral("Remarque"), r.Remarque},
        {QStringLiteral("AvecAcompte"), dialecte::valeurBooleen(r.AvecAcompte)},
        {QStringLiteral("TypeRemise"), r.TypeRemise}, {QStringLiteral("ValRemise"), r.ValRemise},
        {QStringLiteral("Etat"), r.Etat}, {QStringLiteral("IdCom"), r.IdCom},
        {QStringLiteral("MontantCom"), r.MontantCom}});
    // An empty contract date never clears a stored one.
    if (r.DateEnvContrat.isValid()) valeurs.append({QStringLiteral("DateEnvContrat"), valeurDate(r.DateEnvContrat)});
    if (r.DateRecContrat.isValid()) valeurs.append({QStringLiteral("DateRecContrat"), valeurDate(r.DateRecContrat)});

    const QDate aujourdhui = commun_.services().horloge.aujourdhui();
    // The statement runs even for a new reservation; its row only counts as found when the
    // identifier is positive.
    QSqlQuery existante
        = b.executer(QStringLiteral("SELECT IdReg, DateSaisie, DateEnvContrat, DateRecContrat FROM Reservation "
                                    "WHERE Identifiant = ?"),
            {r.Identifiant});
    const bool trouvee = r.Identifiant > 0 && existante.next();
    // A reservation deleted meanwhile (on another workstation, or by the platforms' import) is
    // not brought back under a new number: its receipts went with it.
    if (r.Identifiant > 0 && !trouvee) throw Erreur(texteSupprimeeAilleurs());
    if (trouvee) {
        // IdReg and DateSaisie are always taken from the stored row. The contract dates are taken
        // from it only where r left them empty.
        r.IdReg = existante.value(0).isNull() ? -1 : existante.value(0).toInt();
        r.DateSaisie = lireDate(existante.value(1));
        if (!r.DateEnvContrat.isValid()) r.DateEnvContrat = lireDate(existante.value(2));
        if (!r.DateRecContrat.isValid()) r.DateRecContrat = lireDate(existante.value(3));
        // A stored row without an entry date gets today's date.
        if (!r.DateSaisie.isValid()) {
            r.DateSaisie = aujourdhui;
            valeurs.append({QStringLiteral("DateSaisie"), valeurDate(aujourdhui)});
        }
        existante.finish();
        // The row is written only after numModif::avancer has been given the NumModif loaded with
        // the reservation, with the texts for a row changed or deleted since.
        r.NumModif = numModif::avancer(b, QStringLiteral("Reservation"), r.Identifiant, r.NumModif,
            texteModifieeAilleurs(), texteSupprimeeAilleurs());
        ecritures::modifier(
            b, QStringLiteral("Reservation"), valeurs, QStringLiteral("Identifiant = ?"), {r.Identifiant});
    } else {
        existante.finish();
        // A new row gets a fresh identifier, today's date, no group and NumModif 0. IdBonSource is
        // stored only when it is positive.
        r.Identifiant = acces_.allouerIdentifiant(QStringLiteral("Reservation"));
        r.DateSaisie = aujourdhui;
        r.IdReg = 0;
        r.NumModif = 0;
        valeurs.prepend({QStringLiteral("Identifiant"), r.Identifiant});
        valeurs.append({{QStringLiteral("DateSaisie"), valeurDate(aujourdhui)}, {QStringLiteral("IdReg"), 0},
            {QStringLiteral("NumModif"), 0}});
        if (r.IdBonSource > 0) valeurs.append({QStringLiteral("IdBonSource"), r.IdBonSource});
        ecritures::inserer(b, QStringLiteral("Reservation"), valeurs);
    }
}

// All nights of the reservation are deleted, then one row is written per night from DateDeb to the
// last night inclusive, for each accommodation. For example, 1 to 3 June with two accommodations
// gives six rows. A closure stores no tariff or price, but its Taux columns still come from
// h.parts.
void Reservations::ecrirePlanning(const TReservation& r)
{
    BaseDonnees& b = base();
    const OptionsMemoire& options = options_.memoire();
    const bool fermee = r.Etat == EtatReservation::Fermee;
    b.executer(QStringLiteral("DELETE FROM Planning WHERE IdReservation = ?"), {r.Identifiant});

    // A null DateFin, or one before DateDeb, gives a single night.
    const QDate fin = r.DateFin.isValid() && r.DateFin >= r.DateDeb ? r.DateFin : r.DateDeb;
    for (QDate jour = r.DateDeb; jour <= fin; jour = jour.addDays(1)) {
        for (const LigneHebergement& h : r.hebergements) {
            ecritures::Valeurs valeurs{
                {QStringLiteral("IdTarif"), fermee ? -1 : h.IdTarif},
                {QStringLiteral("PrixUnit"), fermee ? 0.0 : h.PrixUnit},
            };
            valeurs.append(ecritures::parts(fermee ? TMontantsTVA{} : h.parts));
            valeurs.append({
                {QStringLiteral("Taux1"), ecritures::tauxDesParts(h.parts.HT1, h.parts.TVA1, options.Taux1)},
                {QStringLiteral("Taux2"), ecritures::tauxDesParts(h.parts.HT2, h.parts.TVA2, options.Taux2)},
                {QStringLiteral("IdReservation"), r.Identifiant},
                {QStringLiteral("Etat"), r.Etat},
            });
            // A night held by another reservation is taken over only where the availability
            // rules allow it: another workstation may have booked it since the editor checked.
            QSqlQuery occupant = b.executer(
                QStringLiteral("SELECT P.IdReservation, P.Etat, R.Identifiant, R.IdContact FROM Planning P "
                               "LEFT JOIN Reservation R ON R.Identifiant = P.IdReservation "
                               "WHERE P.IdPrest = ? AND P.Jour = ?"),
                {h.IdPrest, valeurDate(jour)});
            // After the delete above, a row still found at this accommodation and night belongs to
            // another reservation. When that reservation's row is missing (value(2) is NULL), the
            // night is taken over without judging. Only Refuse stops the save; AConfirmer lets the
            // night be taken over.
            if (occupant.next()) {
                const bool autreReservation = occupant.value(0).toInt() != r.Identifiant && !occupant.value(2).isNull();
                if (autreReservation) {
                    const bool autreHote = occupant.value(3).toInt() != r.IdContact;
                    const Verdict verdict
                        = juger(nomHebergement(b, h.IdPrest), jour, occupant.value(1).toInt(), autreHote, r.Etat);
                    if (verdict.genre == Verdict::Genre::Refuse) throw Erreur(verdict.texte);
                }
                occupant.finish();
                // The held row is updated in place, which moves it to this reservation, instead of
                // inserting a second row.
                ecritures::modifier(b, QStringLiteral("Planning"), valeurs, QStringLiteral("IdPrest = ? AND Jour = ?"),
                    {h.IdPrest, valeurDate(jour)});
                continue;
            }
            occupant.finish();
            // Jour and IdPrest are added only for an insert; an update names them in its WHERE.
            // valeurs is rebuilt for each night, so prepending does not pile up.
            valeurs.prepend({QStringLiteral("IdPrest"), h.IdPrest});
            valeurs.prepend({QStringLiteral("Jour"), valeurDate(jour)});
            try {
                ecritures::inserer(b, QStringLiteral("Planning"), valeurs);
            } catch (const Erreur&) {
                // The one-row-per-accommodation-and-night index refused it: say which night.
                if (b.valeur(QStringLiteral("SELECT 1 FROM Planning WHERE IdPrest = ? AND Jour = ?"),
                         {h.IdPrest, valeurDate(jour)})
                        .isValid())
                    throw Erreur(texteAutreHote(nomHebergement(b, h.IdPrest), jour));
                // Any other insert failure is rethrown unchanged.
                throw;
            }
        }
    }
}

void Reservations::ecrireLignes(const TReservation& r)
{
    BaseDonnees& b = base();
    const OptionsMemoire& options = options_.memoire();
    const int id = r.Identifiant;

    // The lines typed before this save, under its entry key.
    const int cle = r.CleLignes < 0 ? r.CleLignes : -1;
    b.executer(
        QStringLiteral("UPDATE PrestCompl SET IdReservation = ? WHERE IdReservation = ? AND TypePrest = 1"), {id, cle});
    // The discount line is rebuilt on each save, so it always follows the current ValRemise and
    // its parts.
    b.executer(QStringLiteral("DELETE FROM PrestCompl WHERE IdReservation = ? AND TypePrest = 4"), {id});
    if (r.ValRemise != 0) {
        // TypeRemise 1 is a percentage, so the label shows the rate; any other type is just
        // "Remise".
        const QString nom
            = r.TypeRemise == 1 ? u"Remise "_qs + ecritures::texteNombre(r.ValRemise) + u" %"_qs : u"Remise"_qs;
        // The price is the negative of the discount's two TTC parts. For example, 20 + 5 gives
        // −25.
        const double prix = -(r.remise.TTC1 + r.remise.TTC2);
        ecritures::Valeurs valeurs{
            {QStringLiteral("Identifiant"), acces_.allouerIdentifiant(QStringLiteral("PrestCompl"))},
            {QStringLiteral("TypePrest"), 4}, {QStringLiteral("IdReservation"), id}, {QStringLiteral("IdPrest"), -1},
            {QStringLiteral("Qte"), 1}, {QStringLiteral("Offert"), dialecte::valeurBooleen(false)},
            {QStringLiteral("Nom"), nom},
            {QStringLiteral("Taux1"), ecritures::tauxDesParts(r.remise.HT1, r.remise.TVA1, options.Taux1)},
            {QStringLiteral("Taux2"), ecritures::tauxDesParts(r.remise.HT2, r.remise.TVA2, options.Taux2)},
            {QStringLiteral("PrixUnit"), prix}, {QStringLiteral("PrixTot"), prix}};
        valeurs.append(ecritures::parts(r.remise, -1));
        ecritures::inserer(b, QStringLiteral("PrestCompl"), valeurs);
    }
    // A state that is not held (a closure) keeps no extra lines and no meals.
    if (!EtatReservation::occupe(r.Etat))
        b.executer(QStringLiteral("DELETE FROM PrestCompl WHERE IdReservation = ? AND TypePrest = 1"), {id});

    b.executer(QStringLiteral("UPDATE Repas SET IdReservation = ? WHERE IdReservation = ?"), {id, cle});
    if (!EtatReservation::occupe(r.Etat)) b.executer(QStringLiteral("DELETE FROM Repas WHERE IdReservation = ?"), {id});
}

// ---------------------------------------------------------------------------------------------
// Deleting

bool Reservations::SupprimerReservation(int identifiant)
{
    // Only a stored reservation has a positive identifier. -1 is the editor's unsaved entry,
    // and the ledger names gift vouchers by negative numbers: deleting "-1" must never reach
    // voucher 1's receipts, nor the lines other entries are typing under their own keys.
    if (identifiant <= 0) return true;
    // The reservation and everything attached to it are deleted in one transaction.
    return operationSignalee(dialogues(), u"Erreur lors de la suppression d'une réservation"_qs, false, [&] {
        Transaction transaction(base());
        effacer(identifiant);
        transaction.valider();
        return true;
    });
}

// The deletion of a reservation with everything that belongs to it, inside the caller's
// transaction.
void Reservations::effacer(int identifiant)
{
    BaseDonnees& b = base();
    int groupeARecalculer = 0;
    const int idReg
        = b.valeur(QStringLiteral("SELECT IdReg FROM Reservation WHERE Identifiant = ?"), {identifiant}).toInt();
    // A group is dissolved when two or fewer reservations remain in it. For example, in a group of
    // 2 both members leave and the Regroupements row is deleted. In a group of 3 only this one
    // leaves, and the group is recalculated afterwards.
    if (idReg > 0) {
        const int membres
            = b.valeur(QStringLiteral("SELECT COUNT(*) FROM Reservation WHERE IdReg = ?"), {idReg}).toInt();
        if (membres <= 2) {
            // A group needs two reservations: the other one leaves it too.
            b.executer(QStringLiteral("UPDATE Reservation SET IdReg = 0 WHERE IdReg = ?"), {idReg});
            b.executer(QStringLiteral("DELETE FROM Regroupements WHERE Identifiant = ?"), {idReg});
        } else {
            b.executer(QStringLiteral("UPDATE Reservation SET IdReg = 0 WHERE Identifiant = ?"), {identifiant});
            groupeARecalculer = idReg;
        }
    }

    b.executer(QStringLiteral("DELETE FROM Planning WHERE IdReservation = ?"), {identifiant});
    b.executer(QStringLiteral("DELETE FROM PrestCompl WHERE IdReservation = ?"), {identifiant});
    b.executer(QStringLiteral("DELETE FROM Repas WHERE IdReservation = ?"), {identifiant});
    b.executer(QStringLiteral("DELETE FROM ExonerationTaxe WHERE IdReserv = ?"), {identifiant});
    // IdRef > 0 keeps the voucher entries, whose IdRef is negative, out of reach.
    b.executer(QStringLiteral("DELETE FROM DepRec WHERE IdRef = ? AND IdRef > 0 AND TypeEcr IN (1, 2)"), {identifiant});
    b.executer(QStringLiteral("DELETE FROM Reservation WHERE Identifiant = ?"), {identifiant});

    // The invoice that holds its lines goes with it, with all its lines.
    QList<int> factures;
    // Invoice identifiers are collected before this reservation's FactLig rows are deleted, since
    // they could not be found afterwards. Each invoice then loses its remaining lines, including
    // those of other reservations, and its Factures row.
    QSqlQuery requete = b.executer(
        QStringLiteral("SELECT DISTINCT IdFact FROM FactLig WHERE IdReserv = ? AND IdFact IS NOT NULL"), {identifiant});
    while (requete.next()) factures.append(requete.value(0).toInt());
    requete.finish();
    b.executer(QStringLiteral("DELETE FROM FactLig WHERE IdReserv = ?"), {identifiant});
    for (const int facture : factures) {
        b.executer(QStringLiteral("DELETE FROM FactLig WHERE IdFact = ?"), {facture});
        b.executer(QStringLiteral("DELETE FROM Factures WHERE Identifiant = ?"), {facture});
    }

    // Recalculated after every deletion, so the group's figures no longer count this reservation.
    if (groupeARecalculer > 0) RecalculerGroupe(groupeARecalculer);
}

void Reservations::RetirerFermetures(int idPrest)
{
    BaseDonnees& b = base();
    // Clearing is refused if the accommodation has any night in option or reserved. Otherwise
    // every Planning row of the accommodation goes.
    if (b.valeur(QStringLiteral("SELECT 1 FROM Planning WHERE IdPrest = ? AND Etat IN (?, ?)"),
             {idPrest, EtatReservation::Option, EtatReservation::Reserve})
            .isValid())
        throw Erreur(u"l'hébergement n° %1 est pré-réservé ou réservé."_qs.arg(idPrest));
    QList<int> fermetures;
    QSqlQuery requete
        = b.executer(QStringLiteral("SELECT DISTINCT IdReservation FROM Planning WHERE IdPrest = ?"), {idPrest});
    while (requete.next())
        if (requete.value(0).toInt() > 0) fermetures.append(requete.value(0).toInt());
    requete.finish();
    b.executer(QStringLiteral("DELETE FROM Planning WHERE IdPrest = ?"), {idPrest});
    // A closure has no guest, price, line or receipt: its row is all that is left of it.
    for (const int id : std::as_const(fermetures))
        b.executer(QStringLiteral("DELETE FROM Reservation WHERE Identifiant = ? AND Etat = ? AND NOT EXISTS "
                                  "(SELECT 1 FROM Planning P WHERE P.IdReservation = ?)"),
            {id, EtatReservation::Fermee, id});
}

// ---------------------------------------------------------------------------------------------
// Availability

void Reservations::refusDisponibilite(int idPrest, int idContact, const QDate& dateDeb, const QDate& dateFin,
    int nouvelEtat, QStringList& refus, QStringList& aConfirmer)
{
    // The inner join with Reservation ignores nights whose reservation row is missing. The
    // reservation's own nights are judged too, and count as the same guest when the contact
    // matches.
    QSqlQuery requete = base().executer(
        QStringLiteral("SELECT P.Jour, P.Etat, R.IdContact, C.Nom "
                       "FROM Reservation R, Planning P, Prestation C "
                       "WHERE R.Identifiant = P.IdReservation AND C.Identifiant = P.IdPrest "
                       "AND P.Jour >= :Deb AND P.Jour <= :Fin AND P.IdPrest = :Prest ORDER BY P.Jour"),
        QVariantMap{{QStringLiteral("Deb"), valeurDate(dateDeb)}, {QStringLiteral("Fin"), valeurDate(dateFin)},
            {QStringLiteral("Prest"), idPrest}});
    while (requete.next()) {
        const bool autreHote = requete.value(2).toInt() != idContact;
        const Verdict verdict = juger(
            requete.value(3).toString(), lireDate(requete.value(0)), requete.value(1).toInt(), autreHote, nouvelEtat);
        if (verdict.genre == Verdict::Genre::Refuse) refus.append(verdict.texte);
        if (verdict.genre == Verdict::Genre::AConfirmer) aConfirmer.append(verdict.texte);
    }
}

// Refusals are appended to messages, each after a line break. Nights needing confirmation are
// asked about in one question, and declining adds a message. dateFin comes before dateDeb in the
// parameters.
void Reservations::VerifierDisponibilite(
    int idPrest, int idContact, QString& messages, const QDate& dateFin, const QDate& dateDeb, int nouvelEtat)
{
    QStringList refus;
    QStringList aConfirmer;
    try {
        refusDisponibilite(idPrest, idContact, dateDeb, dateFin, nouvelEtat, refus, aConfirmer);
    } catch (const std::exception& e) {
        // The save must not go on without the check.
        messages += u"\n"_qs + u"Erreur lors de la vérification de la disponibilité : "_qs + texteErreur(e);
        return;
    }
    for (const QString& texte : std::as_const(refus)) messages += u"\n"_qs + texte;
    if (aConfirmer.isEmpty()) return;
    if (!dialogues().question(
            u"Confirmez-vous les actions suivantes ? "_qs + u"\n"_qs + u"\n"_qs + aConfirmer.join(u"\n"_qs)))
        messages += u"\n"_qs + u"Vous n'avez pas confirmé certaines actions."_qs;
}

QStringList Reservations::Verifier(const TReservation& r)
{
    // Every breach is collected, not just the first, so the editor can show them all at once.
    QStringList raisons;
    const QDate& deb = r.DateDeb;
    const QDate& fin = r.DateFin;
    if (deb.isValid() && fin.isValid() && fin < deb)
        raisons.append(u"- la date de début doit être antérieure à la date de fin"_qs);
    else if (!deb.isValid() || !fin.isValid())
        raisons.append(u"- les deux dates de début et de fin doivent être renseignées"_qs);

    const bool occupe = EtatReservation::occupe(r.Etat);
    if (occupe && r.IdContact <= 0 && r.Nom.trimmed().isEmpty() && r.Prenom.trimmed().isEmpty())
        raisons.append(u"- vous devez renseigner le nom ou le prénom de l'hôte."_qs);
    if (r.hebergements.isEmpty()) raisons.append(u"- Vous devez sélectionner au moins un hébergement"_qs);
    // Libre passes this check, but EnregistrerReservation and LotSejours refuse it.
    if (r.Etat != EtatReservation::Fermee && r.Etat != EtatReservation::Libre && !occupe)
        raisons.append(u"- Vous devez sélectionner un type de réservation"_qs);

    if (deb.isValid() && fin.isValid()) {
        // Meals are checked only when both dates are valid. A meal on the day of the last night is
        // inside the stay.
        for (const LigneRepasReservation& repas : r.repas)
            if (!repas.Jour.isValid() || repas.Jour < deb || repas.Jour > fin)
                raisons.append(u"- Le repas saisi le "_qs + dates::courte(repas.Jour)
                    + u" ne correspond pas aux dates du séjour."_qs);
    }

    // Both amounts are compared with the total after round2.
    const double total = round2(r.montants.Total);
    if (round2(r.DejaPaye) > total)
        raisons.append(u"- Le montant déjà payé ne peut pas être supérieur au prix total."_qs);
    if (round2(r.Acompte) > total)
        raisons.append(u"- Le montant des arrhes ne peut pas être supérieur au prix total."_qs);
    return raisons;
}

// ---------------------------------------------------------------------------------------------
// Deposit, description, reassignment

QString Reservations::LibelleReservation(int identifiant)
{
    return operationSignalee(
        dialogues(), u"Erreur pendant la recherche du libellé d'une réservation"_qs, QString(), [&] {
            QSqlQuery requete
                = base().executer(QStringLiteral("SELECT R.DateDeb, R.DateFin, C.Nom, C.Prenom "
                                                 "FROM Reservation R, Contact C "
                                                 "WHERE R.Identifiant = ? AND R.IdContact = C.Identifiant"),
                    {identifiant});
            // No row is found when the reservation or its contact is missing, because of the inner
            // join. The text reads "du <start> au <end> - <Prénom> <Nom>".
            if (!requete.next()) return QString();
            return u"du "_qs + dates::courte(lireDate(requete.value(0))) + u" au "_qs
                + dates::courte(lireDate(requete.value(1))) + u" - "_qs + requete.value(3).toString() + u" "_qs
                + requete.value(2).toString();
        });
}

bool Reservations::ReaffecterReservation(int identifiant, int idContact)
{
    return operationSignalee(dialogues(), u"Erreur lors de la réaffectation d'une réservation"_qs, false, [&] {
        // NumModif is advanced so an editor that opened the reservation earlier sees it as
        // changed. The result is false when no row has this identifier.
        const QSqlQuery requete = base().executer(
            QStringLiteral("UPDATE Reservation SET IdContact = ?, NumModif = COALESCE(NumModif, 0) + 1 "
                           "WHERE Identifiant = ?"),
            {idContact, identifiant});
        return requete.numRowsAffected() > 0;
    });
}

QSqlRecord Reservations::PositionnerReservation(int identifiant)
{
    return operationSignalee(dialogues(), u"Erreur pendant la recherche d'une réservation"_qs, QSqlRecord(), [&] {
        QSqlQuery requete
            = base().executer(QStringLiteral("SELECT * FROM Reservation WHERE Identifiant = ?"), {identifiant});
        // Returns the whole stored row, or an empty record when there is none.
        return requete.next() ? requete.record() : QSqlRecord();
    });
}

// ---------------------------------------------------------------------------------------------
// Stays by the thousand

LotSejours::LotSejours(Reservations& reservations, int idPrest)
    : reservations_(reservations)
    , base_(reservations.base())
    , idPrest_(idPrest)
{
    // The nights are decided on what is read here: only under the write lock.
    if (base_.profondeurTransaction() == 0) throw Erreur(u"les séjours d'un lot s'écrivent dans une transaction."_qs);
    // The accommodation's name, the VAT rates and today's date are read once here for every stay
    // of the batch.
    QSqlQuery q = base_.executer(
        QStringLiteral("SELECT Nom FROM Prestation WHERE Identifiant = ? AND TypePrest = 0"), {idPrest});
    if (!q.next()) throw Erreur(u"l'hébergement n° %1 n'existe plus."_qs.arg(idPrest));
    nomPrest_ = q.value(0).toString();
    q.finish();
    const OptionsMemoire& options = reservations.options_.memoire();
    taux1_ = options.Taux1;
    taux2_ = options.Taux2;
    aujourdhui_ = reservations.commun_.services().horloge.aujourdhui();
}

LotSejours::~LotSejours() = default;

void LotSejours::LireNuits(const QDate& debut, const QDate& fin)
{
    // An empty or reversed range reads nothing.
    if (!debut.isValid() || !fin.isValid() || fin < debut) return;
    const auto lire = [this](const QDate& d, const QDate& f) {
        // Pending grouped inserts are sent before each read, so the SELECT sees the rows this
        // batch has written.
        Envoyer();
        QSqlQuery q = base_.executer(QStringLiteral("SELECT Jour, IdReservation, Etat FROM Planning "
                                                    "WHERE IdPrest = ? AND Jour >= ? AND Jour <= ?"),
            {idPrest_, valeurDate(d), valeurDate(f)});
        while (q.next()) nuits_.insert(lireDate(q.value(0)), {q.value(1).toInt(), q.value(2).toInt()});
    };
    // Known nights form one range. The first read sets it, and later reads add only the days
    // outside it on either side. For example, with 1–10 June known, asking 28 May–12 June reads
    // 28–31 May, then 11–12 June.
    if (!luDebut_.isValid()) {
        lire(debut, fin);
        luDebut_ = debut;
        luFin_ = fin;
        return;
    }
    if (debut < luDebut_) {
        lire(debut, luDebut_.addDays(-1));
        luDebut_ = debut;
    }
    if (fin > luFin_) {
        lire(luFin_.addDays(1), fin);
        luFin_ = fin;
    }
}

int LotSejours::Occupant(const QDate& jour)
{
    // Asked for every night of every event: a read only outside what is known.
    if (!luDebut_.isValid() || jour < luDebut_ || jour > luFin_) LireNuits(jour, jour);
    const auto it = nuits_.constFind(jour);
    // -1 means the night is free.
    return it == nuits_.cend() ? -1 : it->IdReservation;
}

void LotSejours::Prevoir(int creations)
{
    // This is how many identifiers Creer allocates at a time; at least 1.
    prevus_ = std::max(1, creations);
}

void LotSejours::verifier(const SejourSansPrix& sejour, int idReservation)
{
    // A minimal reservation is built so the editor's rules in Verifier apply to the stay.
    TReservation r;
    r.Identifiant = idReservation;
    r.DateDeb = sejour.DateDeb;
    r.DateFin = sejour.DateFin;
    r.Etat = sejour.Etat;
    r.IdContact = sejour.IdContact;
    LigneHebergement h;
    h.IdPrest = idPrest_;
    r.hebergements.append(h);
    QStringList raisons = Reservations::Verifier(r);
    if (sejour.Etat != EtatReservation::Fermee && sejour.Etat != EtatReservation::Reserve
        && sejour.Etat != EtatReservation::Option)
        raisons.append(u"- une réservation doit être fermée, en option ou réservée pour être enregistrée."_qs);
    if (!raisons.isEmpty())
        throw Erreur(u"la réservation ne peut pas être enregistrée pour les raisons suivantes : "_qs + u"\n"_qs
            + raisons.join(u"\n"_qs));
    // contacts_ remembers contacts already found, so each contact is looked up once per batch.
    if (sejour.IdContact > 0 && !contacts_.contains(sejour.IdContact)) {
        if (!base_.valeur(QStringLiteral("SELECT 1 FROM Contact WHERE Identifiant = ?"), {sejour.IdContact}).isValid())
            throw Erreur(u"l'hôte de la réservation n'existe plus."_qs);
        contacts_.insert(sejour.IdContact);
    }
    // Only a free night is given: the availability rules say why a held one is refused.
    LireNuits(sejour.DateDeb, sejour.DateFin);
    for (QDate jour = sejour.DateDeb; jour <= sejour.DateFin; jour = jour.addDays(1)) {
        const auto it = nuits_.constFind(jour);
        // A free night passes, and so does a night of the reservation being moved. idReservation
        // -1 (a creation) owns no night. Any other held night is refused even when juger would
        // accept it, and the message then names the reservation holding it.
        if (it == nuits_.cend() || (idReservation > 0 && it->IdReservation == idReservation)) continue;
        const Verdict verdict = juger(nomPrest_, jour, it->Etat, true, sejour.Etat);
        throw Erreur(verdict.genre == Verdict::Genre::Refuse ? verdict.texte
                                                             : u"L'hébergement "_qs + nomPrest_
                    + u" est déjà pris par la réservation n° %1 le "_qs.arg(it->IdReservation) + dates::courte(jour));
    }
}

void LotSejours::ecrireNuits(int idReservation, const SejourSansPrix& sejour)
{
    // The grouped insert is created once and filled until Envoyer sends it.
    if (!planning_)
        planning_ = std::make_unique<InsertionGroupee>(base_,
            QStringLiteral("INSERT INTO Planning (Jour, IdPrest, IdReservation, IdTarif, Etat, PrixUnit, HT1, HT2, "
                           "TVA1, TVA2, TTC1, TTC2, Taux1, Taux2) VALUES "),
            QStringLiteral("(?, ?, ?, -1, ?, 0, 0, 0, 0, 0, 0, 0, ?, ?)"));
    for (QDate jour = sejour.DateDeb; jour <= sejour.DateFin; jour = jour.addDays(1)) {
        planning_->ajouter({valeurDate(jour), idPrest_, idReservation, sejour.Etat, taux1_, taux2_});
        // The cache is updated at once, so later stays of the batch see these nights without a
        // flush.
        nuits_.insert(jour, {idReservation, sejour.Etat});
    }
}

int LotSejours::Creer(const SejourSansPrix& sejour)
{
    verifier(sejour, -1);
    // Identifiers are allocated in blocks of prevus_. For example, after Prevoir(50) the first
    // Creer allocates 50 identifiers, and the next 49 creations use them without a query.
    if (restants_ == 0) {
        restants_ = prevus_;
        prochain_ = reservations_.acces_.allouerIdentifiants(QStringLiteral("Reservation"), restants_);
    }
    --restants_;
    const int id = prochain_++;
    const bool reservation = sejour.Etat != EtatReservation::Fermee;
    if (!lignes_)
        lignes_ = std::make_unique<InsertionGroupee>(base_,
            QStringLiteral("INSERT INTO Reservation (Identifiant, IdContact, DateDeb, DateFin, PrixTotal, HT1, HT2, "
                           "TVA1, TVA2, TTC1, TTC2, Taux1, Taux2, NbPers, Acompte, DejaPaye, Remarque, AvecAcompte, "
                           "TypeRemise, ValRemise, Etat, IdCom, MontantCom, DateSaisie, IdReg, NumModif, "
                           "TaxePlateforme) VALUES "),
            QStringLiteral("(?, ?, ?, ?, 0, 0, 0, 0, 0, 0, 0, ?, ?, 0, 0, 0, ?, ?, 0, 0, ?, -1, 0, ?, 0, 0, ?)"));
    // A closure stores contact -1, zero rates and no platform tax. The remark is cut to 250
    // characters.
    lignes_->ajouter({id, reservation ? sejour.IdContact : -1, valeurDate(sejour.DateDeb), valeurDate(sejour.DateFin),
        reservation ? taux1_ : 0.0, reservation ? taux2_ : 0.0, sejour.Remarque.left(250),
        dialecte::valeurBooleen(false), sejour.Etat, valeurDate(aujourdhui_),
        dialecte::valeurBooleen(reservation && sejour.TaxePlateforme)});
    ecrireNuits(id, sejour);
    return id;
}

void LotSejours::oublier(int idReservation, const QDate& gardeDebut, const QDate& gardeFin)
{
    // Drops the cached nights of the reservation, except those inside a valid kept range. Without
    // both dates, every cached night of it goes.
    const bool garde = gardeDebut.isValid() && gardeFin.isValid();
    for (auto it = nuits_.begin(); it != nuits_.end();) {
        const bool gardee = garde && it.key() >= gardeDebut && it.key() <= gardeFin;
        if (it->IdReservation == idReservation && !gardee)
            it = nuits_.erase(it);
        else
            ++it;
    }
}

void LotSejours::Deplacer(int idReservation, const SejourSansPrix& sejour)
{
    // Pending inserts are sent first, so the UPDATE and DELETE below reach rows written earlier in
    // the batch.
    Envoyer();
    // Refused before anything moves.
    verifier(sejour, idReservation);
    const QSqlQuery q = base_.executer(
        QStringLiteral("UPDATE Reservation SET DateDeb = ?, DateFin = ?, NumModif = COALESCE(NumModif, 0) + 1 "
                       "WHERE Identifiant = ?"),
        {valeurDate(sejour.DateDeb), valeurDate(sejour.DateFin), idReservation});
    // The row count tells whether the reservation still exists.
    if (q.numRowsAffected() < 1) throw Erreur(u"la réservation n° %1 n'existe plus."_qs.arg(idReservation));
    base_.executer(QStringLiteral("DELETE FROM Planning WHERE IdReservation = ?"), {idReservation});
    // The cache forgets the old nights, and ecrireNuits records the new ones.
    oublier(idReservation);
    ecrireNuits(idReservation, sejour);
}

void LotSejours::Reduire(int idReservation, const QDate& debut, const QDate& fin)
{
    Envoyer();
    // Only nights outside debut–fin are removed, so no availability check is needed.
    base_.executer(QStringLiteral("DELETE FROM Planning WHERE IdReservation = ? AND (Jour < ? OR Jour > ?)"),
        {idReservation, valeurDate(debut), valeurDate(fin)});
    oublier(idReservation, debut, fin);
}

void LotSejours::Supprimer(int idReservation)
{
    Envoyer();
    // effacer deletes the reservation with its nights, lines, receipts and invoices, then the
    // cache forgets its nights.
    reservations_.effacer(idReservation);
    oublier(idReservation);
}

void LotSejours::ChangerRemarque(int idReservation, const QString& remarque)
{
    Envoyer();
    // NumModif is advanced only when the text actually changes. The IS NULL test also covers an
    // empty stored remark.
    const QString texte = remarque.left(250);
    base_.executer(QStringLiteral("UPDATE Reservation SET Remarque = ?, NumModif = COALESCE(NumModif, 0) + 1 "
                                  "WHERE Identifiant = ? AND (Remarque IS NULL OR Remarque <> ?)"),
        {texte, idReservation, texte});
}

void LotSejours::Envoyer()
{
    // The reservations before their nights.
    if (lignes_) lignes_->terminer();
    if (planning_) planning_->terminer();
}

} // namespace velorin
