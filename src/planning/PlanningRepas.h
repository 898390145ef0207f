#pragma once

#include "editions/Etat.h"
#include "store/Disposition.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>

namespace velorin {

class BaseDonnees;
class DMCommun;

inline constexpr int nombrePlats = 10;
inline constexpr int longueurPlat = 50;

// One day of the meal plan.
struct TMenuJour {
    QDate Jour;
    qint32 NbRepas = 0;
    std::array<QString, nombrePlats> Plats;
};

// Element 0: the dish column titles; elements 1 to 45: the days from the start date.
using TMoisMenu = std::array<TMenuJour, 46>;

struct TOccurrencesPlat {
    QDate premier; // invalid when never served
    QDate dernier;
    int nombre = 0;
};

// The meal plan: the dishes of each day in up to ten dish columns (table PlanRep, one row per
// day, the column titles on the row of 29 December 1899) beside the meals booked that day.
class PlanningRepas {
public:
    explicit PlanningRepas(DMCommun& commun);

    // The day of the title row.
    static QDate jourTitres() { return QDate(1899, 12, 29); }

    // The titles (created "Plat 1" ... "Plat 10" when missing) and the 45 days from debut.
    void ChargerMenuMois(TMoisMenu& mois, const QDate& debut);
    // Writes dish column n (1 to 10) of the day, its row appended when missing; an invalid day or
    // jourTitres() writes the column's title. A text longer than the column is refused (Erreur).
    void EnregistrerPlat(const QString& texte, int n, const QDate& jour);
    // The distinct dishes of column n, letter case ignored, titles left out.
    QStringList ListePlats(int n);
    TOccurrencesPlat OccurrencesPlat(int n, const QString& plat);
    // The ten dishes of the day each followed by a line break; empty when the day has no row.
    QString PlatsDuJour(const QDate& jour);
    // Meals booked per day from debut to fin.
    QList<int> RepasParJour(const QDate& debut, const QDate& fin);

    // The printout of the period: every day gets its row and its meal count (one write
    // transaction), then the layout from the saved columns of the meal plan screen (or, before
    // any were saved, the date, the count and nbPlatsEcran dish columns at their default widths)
    // and the rows of those very days.
    struct Edition {
        Etat etat;
        DonneesEtat donnees;
    };
    Edition PreparerPlanningRepas(const QDate& debut, const QDate& fin, const QList<TColonneGrille>& colonnes);
    // The screen's columns before any layout was saved: "Date" and "Nbre Repas" at 80, dishes at 120.
    static QList<TColonneGrille> colonnesParDefaut(int nbPlats);

private:
    BaseDonnees& base();
    QStringList titres();

    DMCommun& commun_;
};

} // namespace velorin
