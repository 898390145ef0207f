/*
 * Reads the monthly planning from the database at every call: chargerJours copies a blank window
 * of joursPlanning days to each accommodation, then fills it from a few range queries on Repas,
 * Reservation, PrestCompl and Planning, joined in memory through hashes keyed by reservation.
 * ChargerFenetre gathers one redisplay from those pieces: the days, the meals and remarks per day,
 * the booked count per day, and the totals of the month and of the same month a year earlier. The
 * totals are aggregate queries whose meaning follows the options TxOccFerme, ModeCalcCA, CAAvecRes
 * and DimCACom. Remarks are written by an update, falling back to an insert, inside one
 * transaction.
 */
#include "planning/DonneesPlanning.h"

#include "base/Erreur.h"
#include "planning/Calendrier.h"
#include "planning/LectureDates.h"
#include "store/AccesDonnees.h"
#include "store/BaseDonnees.h"
#include "store/DMCommun.h"
#include "store/Dialecte.h"
#include "store/Options.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>

namespace velorin {

using dialecte::valeurDate;

namespace {

// Key of a (reservation, day of the window) pair.
qint64 cle(qint64 idReservation, int jour)
{
    // Unique as long as jour stays in [0, joursPlanning): with 45 days, reservation 3 on day 10
    // gives 145, and reservation 4 starts at 180. Both callers check the day index before building
    // a key.
    return idReservation * joursPlanning + jour;
}

} // namespace

DonneesPlanning::DonneesPlanning(DMCommun& commun, AccesDonnees& acces, GestionOptions& options)
    : commun_(commun)
    , acces_(acces)
    , options_(options)
{
}

BaseDonnees& DonneesPlanning::base()
{
    return commun_.base();
}

const OptionsMemoire& DonneesPlanning::options() const
{
    return options_.memoire();
}

// ---------------------------------------------------------------- days

int DonneesPlanning::TypeDeJour(const QDate& jour)
{
    // The order decides overlaps: a Saturday that is also a holiday reports WeekEnd, and fixed
    // holidays are settled without querying the holiday table.
    if (calendrier::estWeekEnd(jour)) return typesJour::WeekEnd;
    if (calendrier::estFerieFixe(jour)) return typesJour::Ferie;
    // Builds a one-day holiday set from the database just to classify this one day.
    return calendrier::JoursFeries(base(), jour, jour).typeDeJour(jour);
}

void DonneesPlanning::ChargerListeHebergements(TListeChambres& liste)
{
    TListeChambres chambres;
    // Only prestation rows of TypePrest 0 are listed, in NumOrdre order; their days are left
    // blank.
    QSqlQuery requete = base().executer(QStringLiteral("SELECT Identifiant, Nom, Capacite, Couleur, AffCouleur "
                                                       "FROM prestation WHERE TypePrest = ? ORDER BY NumOrdre"),
        {0});
    while (requete.next()) {
        TMoisChambre chambre;
        chambre.Identifiant = requete.value(0).toInt();
        chambre.Nom = requete.value(1).toString();
        chambre.Capacite = requete.value(2).toInt();
        const bool enCouleur = requete.value(4).toInt() != 0;
        // -1 stands for no colour, whether the colour display is off or the column is null.
        chambre.Couleur = enCouleur && !requete.isNull(3) ? requete.value(3).toInt() : -1;
        chambres.append(chambre);
    }
    // The list is built aside and assigned at the end, so liste is only replaced once every row
    // has been read.
    liste = chambres;
}

void DonneesPlanning::ChargerPlanningChambre(int idPrest, const QDate& debut, TMoisPlan& jours)
{
    TMoisChambre chambre;
    chambre.Identifiant = idPrest;
    // A one-element list with seule set, so every query is filtered on this accommodation alone.
    chargerJours(debut, {&chambre}, idPrest);
    jours = chambre.Jours;
}

void DonneesPlanning::ChargerPlanning(TListeChambres& liste, const QDate& debut)
{
    QList<TMoisChambre*> chambres;
    chambres.reserve(liste.size());
    // The pointers point into liste, which must not be resized until chargerJours returns.
    for (TMoisChambre& chambre : liste) chambres.append(&chambre);
    chargerJours(debut, chambres, std::nullopt);
}

void DonneesPlanning::chargerJours(const QDate& debut, QList<TMoisChambre*> chambres, std::optional<int> seule)
{
    // fin is inclusive: the window runs from debut to debut plus joursPlanning minus 1.
    const QDate fin = debut.addDays(joursPlanning - 1);
    const calendrier::JoursFeries feries(base(), debut, fin);

    // Every day starts free, with its calendar kind.
    TMoisPlan vierge;
    // This template is filled once and then copied to each accommodation, so the calendar kinds
    // are worked out only once per window.
    for (int i = 0; i < joursPlanning; ++i) {
        TJourPlan& jour = vierge[i];
        jour.Jour = debut.addDays(i);
        jour.NomJour = calendrier::nomJour(jour.Jour);
        jour.TypeJour = feries.typeDeJour(jour.Jour);
    }
    QHash<int, TMoisPlan*> parHebergement;
    for (TMoisChambre* chambre : chambres) {
        chambre->Jours = vierge;
        // If the list holds the same Identifiant twice, only the first entry is filled and the
        // others keep blank days.
        if (!parHebergement.contains(chambre->Identifiant))
            parHebergement.insert(chambre->Identifiant, &chambre->Jours);
    }
    // With no accommodation to fill, no query is run.
    if (parHebergement.isEmpty()) return;

    const QVariant deb = valeurDate(debut);
    const QVariant fn = valeurDate(fin);
    // The filter is appended both to the reservation subquery and to the Planning query, and
    // valeurs carries its extra parameter for each of them.
    const QString filtre = seule ? QStringLiteral(" AND P.IdPrest = ?") : QString();
    QVariantList valeurs{deb, fn};
    if (seule) valeurs.append(*seule);

    // Meals of the window, for the "day with meals" kind.
    const bool avecRepas = options().AffRepas;
    QSet<qint64> repas;
    if (avecRepas) {
        QSqlQuery requete = base().executer(
            QStringLiteral("SELECT IdReservation, Jour FROM Repas WHERE Jour >= ? AND Jour <= ?"), {deb, fn});
        while (requete.next()) {
            // Converts the meal date to an index in the window; dates outside it are dropped
            // before a key is made.
            const int i = static_cast<int>(debut.daysTo(lecture::date(requete.value(1))));
            if (i >= 0 && i < joursPlanning) repas.insert(cle(requete.value(0).toLongLong(), i));
        }
    }

    // The reservations holding a day of the window, each read once with its guest (the
    // subquery is answered from the Jour;IdReservation index alone).
    const QString reservationsDeLaFenetre
        = QStringLiteral("SELECT P.IdReservation FROM Planning P WHERE P.Jour >= ? AND P.Jour <= ?") + filtre;
    // What every day of one reservation shows, read once per reservation rather than once per day.
    struct Tenue {
        QString nomHote;
        bool contratRecu = true;
        int nbPers = 0;
        bool solde = false;
        bool contratNonEnvoye = false;
        int idReg = 0;
        QDate milieu; // the middle night, when it is marked
        int couleur = -1;
    };
    QHash<int, Tenue> tenues;
    const int milieuSej = options().MilieuSej;
    {
        QSqlQuery requete = base().executer(
            QStringLiteral(
                "SELECT R.Identifiant, R.DateRecContrat, R.NbPers, R.PrixTotal, R.DejaPaye, R.DateEnvContrat, "
                "R.IdReg, R.DateDeb, R.DateFin, C.Nom, C.Prenom "
                "FROM Reservation R LEFT JOIN Contact C ON C.Identifiant = R.IdContact "
                "WHERE R.Identifiant IN (")
                + reservationsDeLaFenetre + QStringLiteral(")"),
            valeurs);
        while (requete.next()) {
            Tenue t;
            const QString nom = requete.value(9).toString();
            // Falls back to the first name when the surname is blank.
            t.nomHote = nom.trimmed().isEmpty() ? requete.value(10).toString() : nom;
            t.contratRecu = lecture::renseignee(requete.value(1));
            t.nbPers = requete.value(2).toInt();
            // Paid in full only when DejaPaye exactly equals PrixTotal as doubles.
            t.solde = requete.value(4).toDouble() == requete.value(3).toDouble();
            t.contratNonEnvoye = !lecture::renseignee(requete.value(5));
            t.idReg = requete.value(6).toInt();
            // The middle night of a stay longer than MilieuSej nights.
            const QDate arrivee = lecture::date(requete.value(7));
            const QDate dernier = lecture::date(requete.value(8));
            // A MilieuSej below 2 disables the mark. Example: arrival on the 1st and last night on
            // the 7th give n = 6, so 7 nights; with MilieuSej 5 the middle night is the 1st plus
            // 3, the 4th.
            if (milieuSej >= 2 && arrivee.isValid() && dernier.isValid()) {
                const qint64 n = arrivee.daysTo(dernier);
                if (n + 1 > milieuSej) t.milieu = arrivee.addDays(n / 2);
            }
            tenues.insert(requete.value(0).toInt(), t);
        }
    }

    // Coloured services of those stays: taken by descending NumOrdre, so the service that
    // comes first in the catalogue wins.
    {
        // The boolean goes first because the AffCouleur placeholder comes before the subquery's
        // placeholders in the SQL text.
        QVariantList valeursCouleurs{dialecte::valeurBooleen(true)};
        valeursCouleurs << valeurs;
        QSqlQuery requete = base().executer(
            QStringLiteral("SELECT C.IdReservation, S.Couleur FROM PrestCompl C CROSS JOIN prestation S "
                           "WHERE S.Identifiant = C.IdPrest AND S.AffCouleur = ? AND C.IdReservation IN (")
                + reservationsDeLaFenetre + QStringLiteral(") ORDER BY S.NumOrdre DESC"),
            valeursCouleurs);
        while (requete.next()) {
            const auto tenue = tenues.find(requete.value(0).toInt());
            // Later rows overwrite earlier ones, so with descending NumOrdre the service with the
            // lowest NumOrdre is kept; a null colour also overwrites, as -1.
            if (tenue != tenues.end()) tenue->couleur = requete.isNull(1) ? -1 : requete.value(1).toInt();
        }
    }

    // The planning rows. A row whose reservation no longer exists leaves its day free.
    QSqlQuery requete
        = base().executer(QStringLiteral("SELECT P.IdPrest, P.Jour, P.Etat, P.IdReservation FROM Planning P "
                                         "WHERE P.Jour >= ? AND P.Jour <= ?")
                + filtre,
            valeurs);
    while (requete.next()) {
        // Planning rows of accommodations that are not in the list are skipped.
        TMoisPlan* plan = parHebergement.value(requete.value(0).toInt());
        if (!plan) continue;
        const int i = static_cast<int>(debut.daysTo(lecture::date(requete.value(1))));
        if (i < 0 || i >= joursPlanning) continue;
        const int idReservation = requete.value(3).toInt();
        const auto tenue = tenues.constFind(idReservation);
        // A row whose reservation was not found in the Reservation query leaves its day free.
        if (tenue == tenues.cend()) continue;
        TJourPlan& jour = (*plan)[i];
        jour.Etat = requete.value(2).toInt();
        jour.IdReservation = idReservation;
        // Guest details are copied only for occupied states; Etat, the reservation and the service
        // colour are set whatever the state.
        if (EtatReservation::occupe(jour.Etat)) {
            jour.NomHote = tenue->nomHote;
            jour.ContratRecu = tenue->contratRecu;
            jour.NbPers = tenue->nbPers;
            jour.Solde = tenue->solde;
            jour.ContratNonEnvoye = tenue->contratNonEnvoye;
            jour.IdReg = tenue->idReg;
            jour.MilieuSejour = tenue->milieu == jour.Jour;
        }
        jour.CouleurPrest = tenue->couleur;
        // A day with a meal of this reservation shows the meal kind instead of its weekend or
        // holiday kind.
        if (avecRepas && repas.contains(cle(idReservation, i))) jour.TypeJour = typesJour::AvecRepas;
    }
}

// ---------------------------------------------------------------- meals and remarks

std::array<int, joursPlanning> DonneesPlanning::NbRepasParJour(const QDate& debut)
{
    // Zero-initialised, so days without meals read 0.
    std::array<int, joursPlanning> nombres{};
    QSqlQuery requete = base().executer(
        QStringLiteral("SELECT Jour, SUM(Nombre) FROM Repas WHERE Jour >= ? AND Jour <= ? GROUP BY Jour"),
        {valeurDate(debut), valeurDate(debut.addDays(joursPlanning - 1))});
    while (requete.next()) {
        const qint64 i = debut.daysTo(lecture::date(requete.value(0)));
        // Adds each day's sum at its index in the window; rows outside the window are ignored.
        if (i >= 0 && i < joursPlanning) nombres[static_cast<size_t>(i)] += requete.value(1).toInt();
    }
    return nombres;
}

QString DonneesPlanning::LireRemarque(const QDate& jour)
{
    return base()
        .valeur(QStringLiteral("SELECT Remarque FROM Remarques WHERE Jour = ?"), {valeurDate(jour)})
        .toString();
}

std::array<QString, joursPlanning> DonneesPlanning::LireRemarques(const QDate& debut)
{
    std::array<QString, joursPlanning> remarques;
    QSqlQuery requete
        = base().executer(QStringLiteral("SELECT Jour, Remarque FROM Remarques WHERE Jour >= ? AND Jour <= ?"),
            {valeurDate(debut), valeurDate(debut.addDays(joursPlanning - 1))});
    while (requete.next()) {
        const qint64 i = debut.daysTo(lecture::date(requete.value(0)));
        // Rows outside the window are ignored; a day without a row keeps an empty string.
        if (i >= 0 && i < joursPlanning) remarques[static_cast<size_t>(i)] = requete.value(1).toString();
    }
    return remarques;
}

void DonneesPlanning::EnregistrerRemarque(const QDate& jour, const QString& texte)
{
    if (!jour.isValid()) throw Erreur(u"La date de la remarque n'est pas valide."_qs);
    // Refused rather than cut, so a stored remark always fits longueurRemarque.
    if (texte.size() > longueurRemarque)
        throw Erreur(u"Une remarque ne peut pas dépasser %1 caractères."_qs.arg(longueurRemarque));
    // An empty remark is an empty text, not a null.
    const QVariant remarque = texte.isEmpty() ? QVariant(QStringLiteral("")) : QVariant(texte);
    BaseDonnees& b = base();
    // The update and the possible insert belong to one transaction, which is committed only by
    // valider.
    Transaction transaction(b);
    const QSqlQuery modification
        = b.executer(QStringLiteral("UPDATE Remarques SET Remarque = ? WHERE Jour = ?"), {remarque, valeurDate(jour)});
    // No updated row means the day has no remark yet, so one is inserted; a count that is unknown
    // (-1) also leads to an insert.
    if (modification.numRowsAffected() <= 0)
        b.executer(
            QStringLiteral("INSERT INTO Remarques (Jour, Remarque) VALUES (?, ?)"), {valeurDate(jour), remarque});
    transaction.valider();
}

// ---------------------------------------------------------------- totals

TTotauxPlanning DonneesPlanning::CalculerTotauxPlanning(const QDate& premierDuMois)
{
    // Any day of the month is brought back to its first day.
    const QDate debMois(premierDuMois.year(), premierDuMois.month(), 1);
    const QDate finMois = debMois.addDays(debMois.daysInMonth() - 1);
    const QDate debAn(debMois.year(), 1, 1);
    const QDate finAn(debMois.year(), 12, 31);
    const OptionsMemoire& opt = options();
    TTotauxPlanning t;

    // Each figure is read for the year and for the month by the same plain aggregate, so
    // that the engine walks an index range without evaluating anything per row.
    struct Periode {
        QDate debut;
        QDate fin;
    };
    const Periode annee{debAn, finAn};
    const Periode mois{debMois, finMois};

    // Booked and closed nights of the accommodations counted in the occupancy.
    const auto nuits = [&](const Periode& p, int& reservees, int& fermees) {
        // Counts booked and closed nights of the accommodations of TypePrest 0 flagged
        // DansPourcent, one row per state.
        QSqlQuery requete = base().executer(
            QStringLiteral("SELECT P.Etat, COUNT(*) FROM Planning P "
                           "WHERE P.Jour >= ? AND P.Jour <= ? AND P.Etat IN (?, ?) AND P.IdPrest IN "
                           "(SELECT Identifiant FROM prestation WHERE TypePrest = ? AND DansPourcent = ?) "
                           "GROUP BY P.Etat"),
            {valeurDate(p.debut), valeurDate(p.fin), EtatReservation::Reserve, EtatReservation::Fermee, 0,
                dialecte::valeurBooleen(true)});
        reservees = fermees = 0;
        while (requete.next()) {
            if (requete.value(0).toInt() == EtatReservation::Reserve)
                reservees = requete.value(1).toInt();
            else
                fermees = requete.value(1).toInt();
        }
        // When TxOccFerme is off, closed nights are not taken from the possible nights.
        if (!opt.TxOccFerme) fermees = 0;
    };
    int fermeesAn = 0, fermeesMois = 0;
    nuits(annee, t.TotNuitAn, fermeesAn);
    nuits(mois, t.TotNuitMois, fermeesMois);

    const int comptees
        = base()
              .valeur(QStringLiteral("SELECT COUNT(*) FROM prestation WHERE TypePrest = ? AND DansPourcent = ?"),
                  {0, dialecte::valeurBooleen(true)})
              .toInt();
    // Example: 4 counted accommodations, a 30-day month and 10 closed nights give 4 × 30 − 10 =
    // 110 possible nights.
    t.PosNuitMois = comptees * debMois.daysInMonth() - fermeesMois;
    t.PosNuitAn = comptees * debAn.daysInYear() - fermeesAn;

    const auto repas = [&](const Periode& p) {
        return base()
            .valeur(QStringLiteral("SELECT SUM(Nombre) FROM Repas WHERE Jour >= ? AND Jour <= ?"),
                {valeurDate(p.debut), valeurDate(p.fin)})
            .toInt();
    };
    t.NbRepAn = repas(annee);
    t.NbRepMois = repas(mois);

    // Example: 55 booked nights out of 110 possible give 50 %. With no possible night the rate is
    // 0 rather than a division by zero.
    t.PourMois = t.PosNuitMois != 0 ? static_cast<double>(t.TotNuitMois) / t.PosNuitMois * 100 : 0;
    t.PourAn = t.PosNuitAn != 0 ? static_cast<double>(t.TotNuitAn) / t.PosNuitAn * 100 : 0;

    // Turnover, paid amounts and commissions.
    struct Chiffres {
        double ca = 0;
        double dejaPaye = 0;
        double commission = 0;
    };
    const auto chiffres = [&](const Periode& p) {
        Chiffres c;
        // Mode 2 takes the ledger receipts (TypeEcr 1) as both turnover and paid amount; the
        // commission stays 0, and DimCACom is not applied because the lambda returns here.
        if (opt.ModeCalcCA == 2) {
            // The receipts entered in the ledger.
            c.ca = c.dejaPaye = base()
                                    .valeur(QStringLiteral("SELECT SUM(Montant) FROM DepRec WHERE TypeEcr = ? "
                                                           "AND DateEcr >= ? AND DateEcr <= ?"),
                                        {1, valeurDate(p.debut), valeurDate(p.fin)})
                                    .toDouble();
            return c;
        }
        // The reservations dated by their first night (1) or their last night (0).
        const QString date = opt.ModeCalcCA == 1 ? QStringLiteral("DateDeb") : QStringLiteral("DateFin");
        QString sql = QStringLiteral("SELECT SUM(PrixTotal), SUM(DejaPaye), SUM(MontantCom) FROM Reservation "
                                     "WHERE %1 >= ? AND %1 <= ? AND IdContact > ?")
                          .arg(date);
        // Only reservations with an IdContact above 0 are summed.
        QVariantList valeurs{valeurDate(p.debut), valeurDate(p.fin), 0};
        // With CAAvecRes, only reservations in the Reserve state count.
        if (opt.CAAvecRes) {
            sql += QStringLiteral(" AND Etat = ?");
            valeurs.append(EtatReservation::Reserve);
        }
        QSqlQuery requete = base().executer(sql, valeurs);
        if (requete.next()) {
            c.ca = requete.value(0).toDouble();
            c.dejaPaye = requete.value(1).toDouble();
            c.commission = requete.value(2).toDouble();
        }
        // With DimCACom, the turnover is net of commissions; the commission total itself is still
        // reported.
        if (opt.DimCACom) c.ca -= c.commission;
        return c;
    };
    const Chiffres an = chiffres(annee);
    const Chiffres m = chiffres(mois);
    t.CAAn = an.ca;
    t.DejaPAn = an.dejaPaye;
    t.ComAn = an.commission;
    t.CAMois = m.ca;
    t.DejaPMois = m.dejaPaye;
    t.ComMois = m.commission;
    return t;
}

// ---------------------------------------------------------------- one redisplay

FenetrePlanning DonneesPlanning::ChargerFenetre(TListeChambres& liste, const QDate& debut)
{
    FenetrePlanning fenetre;
    fenetre.Debut = debut;
    ChargerPlanning(liste, debut);
    fenetre.Repas = NbRepasParJour(debut);
    fenetre.Remarques = LireRemarques(debut);
    // Counts, for each day, the accommodations of the list whose day is in the Reserve state;
    // other occupied states are not counted.
    for (const TMoisChambre& chambre : liste)
        for (int i = 0; i < joursPlanning; ++i)
            if (chambre.Jours[i].Etat == EtatReservation::Reserve) ++fenetre.ChambresReservees[i];
    const QDate mois(debut.year(), debut.month(), 1);
    fenetre.Totaux = CalculerTotauxPlanning(mois);
    // The same month one year earlier, for comparison.
    fenetre.TotauxAnneePrecedente = CalculerTotauxPlanning(mois.addYears(-1));
    return fenetre;
}

QList<int> DonneesPlanning::ListeAnnees()
{
    // The years found in the Jour column of Planning, taken from AccesDonnees.
    return acces_.ListeAnnees(QStringLiteral("Planning"), QStringLiteral("Jour"));
}

} // namespace velorin
