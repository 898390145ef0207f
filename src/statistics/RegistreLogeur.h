#pragma once

#include "editions/Etat.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace velorin {

class DMCommun;
class GestionOptions;

// One stay of the lodger register, as the work table Editions holds it.
struct TLigneRegistre {
    int Ident1 = 0; // month, 1 to 12
    int Ident2 = 0; // line number, from 1
    QString Intitule1; // first name and name
    QString Intitule2; // "mmmm yyyy"
    QDate Date1; // arrival, clipped to the month's first day
    QDate Date2; // departure, clipped to the next month's first day
    double Valeur1 = 0; // persons
    double Valeur2 = 0; // nights in the month
    double Valeur3 = 0; // tourist tax
    double Valeur4 = 0; // person-nights
    bool operator==(const TLigneRegistre&) const = default;
};

struct TRegistreLogeur {
    QString SousTitre; // "Pour la période du ... au ..."
    double prix = 0; // the tax per person and night used
    QList<TLigneRegistre> lignes;
};

// The tourist tax price as typed: digits, one decimal separator ("." or ","), a leading minus.
// Nothing when it cannot be read or is below 0 (a negative tax would lower what is owed).
std::optional<double> lirePrixTaxe(const QString& texte);

// The lodger register of one month.
class RegistreLogeur {
public:
    RegistreLogeur(DMCommun& commun, GestionOptions& options);

    // Every stay of a guest overlapping the month from premier to dernier (its arrival and
    // departure clipped to the month; a stay from before the month is found by its planning
    // night on premier), in arrival order, with the tax at the typed price. A
    // readable price is stored in the options (and in memory); an unreadable or negative one
    // is told and the tax is 0, the stored price unchanged. The lines are written to Editions
    // in one write transaction and handed back. Throws on a database failure.
    TRegistreLogeur CalculerRegistreLogeur(const QString& prixTexte, const QDate& dernier, const QDate& premier);

private:
    DMCommun& commun_;
    GestionOptions& options_;
};

// The report "RegistreLogeur" and its data.
Etat etatRegistreLogeur();
DonneesEtat donneesRegistreLogeur(const TRegistreLogeur& registre);

} // namespace velorin
