// The price of a stay and its deposit: the part of Tarification the reservation editor drives.

#include "catalogue/Tarification.h"

#include "base/Dialogues.h"
#include "base/Erreur.h"
#include "catalogue/LignesTable.h"
#include "store/AccesDonnees.h"
#include "store/BaseDonnees.h"
#include "store/DMCommun.h"
#include "store/Options.h"

#include <QSqlQuery>

#include <algorithm>

namespace velorin {

namespace {

// Nights from the first to the last night; throws for dates that make no stay.
int nombreNuits(const QDate& dateDeb, const QDate& dateFin)
{
    if (!dateDeb.isValid() || !dateFin.isValid()) throw Erreur(u"Les dates du séjour ne sont pas indiquées."_qs);
    if (dateFin < dateDeb) throw Erreur(u"La date de fin du séjour précède sa date de début."_qs);
    return static_cast<int>(dateDeb.daysTo(dateFin)) + 1;
}

TMontantsTVA montants(const QSqlQuery& requete)
{
    TMontantsTVA m;
    m.HT1 = requete.value(u"HT1"_qs).toDouble();
    m.HT2 = requete.value(u"HT2"_qs).toDouble();
    m.TVA1 = requete.value(u"TVA1"_qs).toDouble();
    m.TVA2 = requete.value(u"TVA2"_qs).toDouble();
    m.TTC1 = requete.value(u"TTC1"_qs).toDouble();
    m.TTC2 = requete.value(u"TTC2"_qs).toDouble();
    return m;
}

} // namespace

QStringList Tarification::TarifsPossibles(int idPrest, const QDate& dateDeb, const QDate& dateFin)
{
    // operationSignalee runs the lambda and, when it throws, shows the error under this title and
    // returns the empty list, so invalid dates or a database error give no offered tariff.
    return operationSignalee(dialogues(), u"Erreur pendant la recherche du tarif"_qs, QStringList(), [&] {
        // The night count is computed before any query, so dates that make no stay throw here and
        // nothing is read.
        const int nuits = nombreNuits(dateDeb, dateFin);
        const QVariant simple
            = base().valeur(QStringLiteral("SELECT TarifSimple FROM prestation WHERE Identifiant = ?"), {idPrest});
        // A prestation flagged TarifSimple offers only the single-price name, and the TypeTarif
        // periods are never consulted for it.
        if (lignes::booleen(simple)) return QStringList{tarifSimple()};
        // The week-day flags of the types play no part; a stay over two periods is offered
        // the tariffs of both.
        QSqlQuery requete = base().executer(QStringLiteral("SELECT TT.Nom FROM Tarifs T, TypeTarif TT "
                                                           "WHERE T.IdPrest = :IdPrest "
                                                           "AND T.IdTarif = TT.Identifiant "
                                                           "AND T.Applicable <> 0 "
                                                           "AND ((TT.Per_Deb <= :Debut AND TT.Per_Fin >= :Debut) "
                                                           "  OR (TT.Per_Deb <= :Fin AND TT.Per_Fin >= :Fin)) "
                                                           "AND TT.NbJours <= :Nuits "
                                                           "ORDER BY TT.Nom"),
            QVariantMap{{u"IdPrest"_qs, idPrest}, {u"Debut"_qs, lignes::dateIso(dateDeb)},
                {u"Fin"_qs, lignes::dateIso(dateFin)}, {u"Nuits"_qs, nuits}});
        // The query keeps a type when its period contains the first night or the last night, so a
        // type whose period lies wholly inside a longer stay is not offered; NbJours <= nights
        // means a 7-night package is left out of a 5-night stay. Dates go in as ISO strings, whose
        // text order is their date order.
        QStringList noms;
        while (requete.next()) noms.append(requete.value(0).toString());
        return noms;
    });
}

// The parameter is taken by value and the sorted copy is returned; stable_sort keeps the query's
// order for names that differ only by letter case.
QStringList Tarification::trierTarifs(QStringList offerts)
{
    std::stable_sort(offerts.begin(), offerts.end(),
        [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return offerts;
}

QString Tarification::choisirTarif(const QStringList& offertsTries, const QString& tarifActuel)
{
    // With offered {"Été", "Week-end"}: a current "Week-end" stays, a current "Noël" gives an
    // empty name rather than switching the line to another tariff, and no current tariff gives
    // "Été". The contains test is case-sensitive.
    if (!tarifActuel.isEmpty()) return offertsTries.contains(tarifActuel) ? tarifActuel : QString();
    return offertsTries.isEmpty() ? QString() : offertsTries.first();
}

QString Tarification::messageAucunTarif()
{
    return u"Aucun tarif n'a été trouvé pour les dates mentionnées."_qs + u"\n"_qs
        + u"Vérifiez dans le menu Paramétrages / Types de tarifs les dates de fin de validité des types de tarifs."_qs
        + u"\n"_qs
        + u"Vérifiez également pour chaque hébergement, qu'au moins un type de tarif lui est applicable "
          u"(dans le "
          u"menu Paramétrages / Hébergements)"_qs;
}

int Tarification::IdentifiantTarif(const QString& nom)
{
    // The single-price name maps to -1, which prixSejour reads as the prestation's own price.
    if (nom == tarifSimple()) return -1;
    return acces_.ChercherIdentifiant(nom, u"TypeTarif"_qs);
}

TMontantsTVA Tarification::prixSejour(int idTarif, int idPrest, const QDate& dateDeb, const QDate& dateFin)
{
    // This helper does not catch its errors: inside CalculerTotalSejour a failure aborts the whole
    // total under that method's message instead of pricing the line at zero.
    const int nuits = nombreNuits(dateDeb, dateFin);
    // For idTarif < 0 the price comes from the prestation itself with NbJours forced to 1, so Prix
    // counts as the price of one night; otherwise the tariff row is joined with its type for the
    // package length and with the prestation for SansTVA. Only the first row is read, so with
    // several rows for the pair the lowest T.Identifiant is used.
    QSqlQuery requete = idTarif < 0
        ? base().executer(QStringLiteral("SELECT 1 AS NbJours, SansTVA, Prix, HT1, HT2, TVA1, TVA2, TTC1, TTC2 "
                                         "FROM prestation WHERE Identifiant = ?"),
            {idPrest})
        : base().executer(QStringLiteral("SELECT TT.NbJours, P.SansTVA, T.Prix, T.HT1, T.HT2, T.TVA1, T.TVA2, "
                                         "T.TTC1, T.TTC2 "
                                         "FROM Tarifs T, TypeTarif TT, prestation P "
                                         "WHERE T.IdTarif = TT.Identifiant AND T.IdPrest = ? AND T.IdTarif = ? "
                                         "AND P.Identifiant = T.IdPrest "
                                         "ORDER BY T.Identifiant"),
            {idPrest, idTarif});
    // No matching row gives all-zero amounts, not an error.
    if (!requete.next()) return {};
    TMontantsTVA tarif = montants(requete);
    // Total is taken from the stored Prix column rather than summed from TTC1 and TTC2.
    tarif.Total = requete.value(u"Prix"_qs).toDouble();
    // The package length, the stay's nights and the SansTVA flag go to calculs::prixProrata, whose
    // result is the returned price.
    return calculs::prixProrata(
        tarif, requete.value(u"NbJours"_qs).toInt(), nuits, lignes::booleen(requete.value(u"SansTVA"_qs)));
}

TMontantsTVA Tarification::PrixSejour(int idTarif, int idPrest, const QDate& dateDeb, const QDate& dateFin)
{
    // Public form of prixSejour: failures are shown and give all-zero amounts.
    return operationSignalee(dialogues(), u"Erreur pendant la recherche du prix"_qs, TMontantsTVA(),
        [&] { return prixSejour(idTarif, idPrest, dateDeb, dateFin); });
}

TMontantsTVA Tarification::prixPlanning(int idTarif, int idPrest, const QDate& dateDeb, const QDate& dateFin)
{
    // Jour is compared as ISO text with both ends included, so a stay from the 1st to the 3rd sums
    // three daily rows. When no row matches, the SUMs are NULL and montants reads them as 0.
    QSqlQuery requete = base().executer(
        QStringLiteral("SELECT SUM(PrixUnit) AS PU, SUM(HT1) AS HT1, SUM(HT2) AS HT2, SUM(TVA1) AS TVA1, "
                       "SUM(TVA2) AS TVA2, SUM(TTC1) AS TTC1, SUM(TTC2) AS TTC2 "
                       "FROM Planning WHERE IdPrest = :IdPrest AND IdTarif = :IdTarif "
                       "AND Jour >= :Deb AND Jour <= :Fin"),
        QVariantMap{{u"IdPrest"_qs, idPrest}, {u"IdTarif"_qs, idTarif}, {u"Deb"_qs, lignes::dateIso(dateDeb)},
            {u"Fin"_qs, lignes::dateIso(dateFin)}});
    if (!requete.next()) return {};
    TMontantsTVA r = montants(requete);
    // The planning rows hold no total of their own here: Total is rebuilt from the two TTC parts.
    r.Total = r.TTC1 + r.TTC2;
    return r;
}

TMontantsTVA Tarification::PrixPlanning(int idTarif, int idPrest, const QDate& dateDeb, const QDate& dateFin)
{
    return operationSignalee(dialogues(), u"Erreur pendant la recherche du prix dans le planning"_qs, TMontantsTVA(),
        [&] { return prixPlanning(idTarif, idPrest, dateDeb, dateFin); });
}

TNuitee Tarification::PrixParNuit(int idTarif, int idPrest, const QDate& dateDeb, const QDate& dateFin, int etat)
{
    // A closure (state 0) returns the default nightly values without reading any tariff or
    // checking the dates.
    if (etat == 0) return TNuitee{};
    return operationSignalee(dialogues(), u"Erreur pendant la recherche du prix"_qs, TNuitee{}, [&] {
        // The price of the whole stay and its night count go to calculs::nuitee together with
        // idTarif.
        return calculs::nuitee(idTarif, prixSejour(idTarif, idPrest, dateDeb, dateFin), nombreNuits(dateDeb, dateFin));
    });
}

TCommission Tarification::TypeCommission(const QString& nom)
{
    // An empty name gives the default commission without a query or a message.
    if (nom.isEmpty()) return {};
    return operationSignalee(dialogues(), u"Erreur lors de la recherche du type de commission"_qs, TCommission{}, [&] {
        QSqlQuery requete = base().executer(
            QStringLiteral("SELECT ModeCalc, ValeurCalc FROM TypeCom WHERE Nom = ? ORDER BY Identifiant"), {nom});
        if (!requete.next()) {
            // An unknown name warns but returns the default rather than throwing, so
            // CalculerTotalSejour goes on with no commission.
            dialogues().avertissement(u"Le type de commission "_qs + nom + u" n'a pas été trouvé dans la table."_qs);
            return TCommission{};
        }
        // Empty columns read as 0.
        return TCommission{requete.value(0).toInt(), requete.value(1).toDouble()};
    });
}

TTotalSejour Tarification::CalculerTotalSejour(const TDonneesSejour& sejour)
{
    return operationSignalee(dialogues(), u"Erreur lors du calcul du prix du séjour"_qs, TTotalSejour{}, [&] {
        TTotalSejour resultat;
        // The lines are copied so the caller's data stays untouched; the result carries the
        // updated lines back.
        resultat.Lignes = sejour.Lignes;
        // TypeCommission catches its own errors, so an unknown commission type leaves the rest of
        // the total to be computed.
        const TCommission commission = TypeCommission(sejour.TypeCom);
        const int nuits = nombreNuits(sejour.DateDeb, sejour.DateFin);

        TMontantsTVA t;
        for (TLigneHebergement& ligne : resultat.Lignes) {
            if (sejour.PrixFixes) {
                // The donor paid these lines: neither the dates nor the tariffs change them.
                if (ligne.AvecPrix) t += ligne.Prix;
                continue;
            }
            // Unselected lines keep their own tariff; their price is recomputed below but never
            // written back onto the line.
            if (ligne.Selectionnee) ligne.Tarif = sejour.TarifChoisi;
            if (ligne.Tarif.isEmpty()) {
                // No tariff yet (none was offered): the line counts as zero until it gets one.
                if (ligne.Selectionnee) {
                    ligne.Prix = TMontantsTVA{};
                    ligne.AvecPrix = false;
                }
                continue;
            }
            const int idTarif = IdentifiantTarif(ligne.Tarif);
            const int idPrest = acces_.ChercherIdentifiant(ligne.Nom, Catalogue::table());
            // A blocked stay is priced from the amounts already stored in Planning, so tariff
            // edits made since then do not change it.
            const TMontantsTVA prix = sejour.Bloquee ? prixPlanning(idTarif, idPrest, sejour.DateDeb, sejour.DateFin)
                                                     : prixSejour(idTarif, idPrest, sejour.DateDeb, sejour.DateFin);
            if (ligne.Selectionnee) {
                ligne.Prix = prix;
                ligne.AvecPrix = true;
            }
            // An unselected line counts only if it already shows a price, and it counts with the
            // freshly computed price, not the one it shows.
            if (ligne.AvecPrix) t += prix;
        }

        // The commission is worked out on the accommodation total alone, before services, meals
        // and discount.
        resultat.MontantCom = calculs::commissionHebergement(commission, sejour.MontantComSaisi, nuits, t.Total);
        t += sejour.Prestations;
        t += sejour.Repas;
        // Only Total is rounded to cents; the HT, TVA and TTC parts keep their full precision.
        t.Total = round2(t.Total);
        // The amounts before discount are kept so RepartirRemise can later split the discount over
        // the parts.
        resultat.AvantRemise = t;
        t = calculs::appliquerRemise(t, sejour.ValRemise, sejour.TypeRemise);
        resultat.Montants = t;

        // With the fixed-amount deposit option, a deposit already shown is kept; otherwise the
        // deposit is recomputed from the total after discount.
        if (options_.memoire().montantFixeParDefaut && sejour.AvecAcompte && sejour.AcompteAffiche)
            resultat.Acompte = *sejour.AcompteAffiche; // a fixed deposit stays as typed
        else
            resultat.Acompte = CalculerAcompte(sejour.AvecAcompte, t.Total);
        // For example, a total of 350.00 with 100.00 paid gives 250.00 still due; with no paid
        // amount shown, ResteDu stays empty.
        if (sejour.DejaPaye) resultat.ResteDu = round2(t.Total - *sejour.DejaPaye);
        if (commission.ModeCalc == 4) resultat.MontantCom = calculs::commissionSurTotal(commission, t.Total);
        return resultat;
    });
}

TMontantsTVA Tarification::RepartirRemise(const TMontantsTVA& total, const TMontantsTVA& avantRemise)
{
    return calculs::repartirRemise(total, avantRemise);
}

double Tarification::CalculerAcompte(bool avecAcompte, double total)
{
    // Without a deposit the options are not read at all.
    if (!avecAcompte) return 0;
    const Options options = options_.lire();
    ReglesAcompte regles;
    // montantFixe comes from options_.memoire(), while the three other rules come from the Options
    // returned by lire().
    regles.montantFixe = options_.memoire().montantFixeParDefaut;
    regles.ArrhesDefaut = options.ArrhesDefaut;
    regles.PourcentAcompte = options.PourcentAcompte;
    regles.ArrondiAcompte = options.ArrondiAcompte;
    return calculs::calculerAcompte(regles, avecAcompte, total);
}

bool Tarification::AcompteParDefaut()
{
    return options_.lire().AvecAcompte;
}

} // namespace velorin
