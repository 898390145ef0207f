#pragma once

#include "statistics/TableauStatistique.h"

#include <QDate>
#include <QString>

#include <functional>
#include <optional>

namespace velorin {

class BaseDonnees;
class DMCommun;
class AccesDonnees;
class GestionOptions;

// The monthly statistics. Each is computed in memory from one consistent reading of the
// tables, written to the work table Editions in the same write transaction, and handed back
// to the caller, which prints these very lines: another workstation refilling Editions
// meanwhile cannot mix its lines into this printout.
class Statistiques {
public:
    Statistiques(DMCommun& commun, AccesDonnees& acces, GestionOptions& options);

    // The activity report over the twelve months from the month of debut, with the previous
    // year's lines and differences when anneePrecedente, the closed nights taken from the
    // possible nights when deduireFermees. Nothing after a failure (its sentence is traced and
    // shown, Editions is left as it was).
    std::optional<TStatistique> CalculerBilanActivite(bool anneePrecedente, bool deduireFermees, const QDate& debut);

    // The booked nights of the window by the guest's country, then, for guests living in France,
    // by region (found from the département of the postal code). Countries and regions are
    // grouped ignoring letter case; an empty or unknown one is "(non renseigné)", printed
    // first. Nothing after a failure (traced and shown).
    std::optional<TStatistique> CalculerRepartitionPays(const QDate& debut);
    // The booked nights of the window by the guest's origin (how the guest found the house),
    // then, when the turnover is counted on the reservations, their turnover by origin.
    std::optional<TStatistique> CalculerRepartitionOrigine(const QDate& debut);
    // The booked reservations arriving in the window by number of nights and by the time
    // between their entry and their arrival, with the average stay of each month.
    std::optional<TStatistique> CalculerDureesSejour(const QDate& debut);
    // Nights, turnover and meals of each year from the year of debut to the current one, month
    // by month (January first), with the averages of the past years.
    std::optional<TStatistique> CalculerComparaisonAnnees(const QDate& debut);

    // Fills the empty reference tables of départements and regions the country statistic
    // looks the postal codes up in. A failure is shown; the program goes on without them.
    void creerDepartements();

private:
    BaseDonnees& base();
    // The frame shared by every statistic: fills the lines, writes Editions, sets the captions
    // ("mm/yyyy", or the month names). No line: messageVide is shown when given.
    std::optional<TStatistique> calculer(const QString& phrase, const QString& messageVide,
        const FenetreStatistique& fenetre, bool nomsDesMois,
        const std::function<void(TableauStatistique&, TStatistique&)>& remplir);
    void ecrireEditions(const QList<TLigneEdition>& lignes);

    // The activity report, one section group after the other (the line keys of each are given
    // where it is written).
    void remplirBilan(
        TableauStatistique& t, const FenetreStatistique& fenetre, bool anneePrecedente, bool deduireFermees);
    // The total of the booked nights and the number of accommodations counted in the occupancy.
    struct NuitsBilan {
        const TLigneEdition* total = nullptr;
        int chambres = 0;
    };
    // Booked nights per counted accommodation and their totals.
    NuitsBilan bilanNuits(TableauStatistique& t, const FenetreStatistique& fenetre, bool avecPrec);
    // Closed, possible and booked nights as an occupancy rate, and persons times nights.
    void bilanOccupation(
        TableauStatistique& t, const FenetreStatistique& fenetre, bool deduireFermees, const NuitsBilan& nuits);
    // The reservations' turnover in the counting mode of the options.
    void bilanChiffreAffaires(TableauStatistique& t, const FenetreStatistique& fenetre, bool avecPrec);
    // Receipts, expenses and their result.
    void bilanEcritures(TableauStatistique& t, const FenetreStatistique& fenetre, bool avecPrec);
    // Meals served, by meal, in number and amount.
    void bilanRepas(TableauStatistique& t, const FenetreStatistique& fenetre, bool avecPrec);
    // The other services sold, in number and amount.
    void bilanPrestations(TableauStatistique& t, const FenetreStatistique& fenetre);

    DMCommun& commun_;
    AccesDonnees& acces_;
    GestionOptions& options_;
};

} // namespace velorin
