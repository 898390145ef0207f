#pragma once

#include "editions/ListeGroupee.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace velorin {

class BaseDonnees;
class DMCommun;
class AccesDonnees;
class Catalogue;
class Dialogues;

// How a commission type computes the commission of a reservation (column ModeCalc of TypeCom).
struct ModeCalcCom {
    static constexpr int MontantLibre = 0; // ValeurCalc: the default amount
    static constexpr int FixeParNuit = 1;
    static constexpr int FixeParReservation = 2;
    static constexpr int PourcentageNuitees = 3; // of the accommodations' prices of the stay
    static constexpr int PourcentageReservation = 4; // of the total after services, meals and discount
};

// Which date of the reservations the commission list selects on.
struct DateListeCom {
    static constexpr int Arrivee = 0; // DateDeb
    static constexpr int Depart = 1; // DateFin
    static constexpr int Saisie = 2; // DateSaisie
    static constexpr int Edition = 3; // DateEnvContrat
    static constexpr int Confirmation = 4; // DateRecContrat
};

// One commission type as its edit screen holds it; an empty mode or value is stored as 0.
struct TTypeCom {
    int Identifiant = 0;
    QString Nom;
    std::optional<int> ModeCalc;
    std::optional<double> ValeurCalc;

    bool operator==(const TTypeCom&) const = default;
};

// The commission types and the printed list of the commissions to pay. The commission of one
// reservation is computed with its price (Tarification::CalculerTotalSejour).
class Commissions {
public:
    Commissions(DMCommun& commun, AccesDonnees& acces, Catalogue& catalogue);

    // The five modes as the edit screen offers them, in ModeCalc order, and the explanation
    // shown under the value for each.
    static QStringList nomsModes();
    static QString explicationMode(int modeCalc);
    // The five dates the list may select on, in DateListeCom order, and the list's subtitle.
    static QStringList choixDates();
    static QString sousTitre(int typeDate, const QDate& debut, const QDate& fin);

    // The identifier of a new type, taken but not stored yet (the edit screen saves it with
    // EnregistrerTypeCom); 0 after a failure (shown).
    int CreerTypeCom();
    // The stored type; nothing when it does not exist or after a failure (shown).
    std::optional<TTypeCom> ModifierTypeCom(int identifiant);
    // Every type, by name; empty after a failure (shown).
    QList<TTypeCom> ListerTypesCom();
    // The rules of every save: a name, not another type's, a percentage from 0 to 100; an
    // empty mode or value becomes 0. False with the message shown when refused.
    bool TypeComBeforePost(TTypeCom& type);
    // Checks and stores the type (appended or rewritten) in one transaction, so that two
    // workstations cannot both store one name. False when refused or failed (shown).
    bool EnregistrerTypeCom(TTypeCom& type);
    // Deletes the type. The list runs the deletion check first (Catalogue::PeutSupprimer, kind
    // 7); the check is made again under the write lock, so that a reservation that took the
    // type meanwhile still keeps it. False when refused or failed (shown).
    bool SupprimerTypeCom(int identifiant);

    // The list of the reservations of the chosen types whose date typeDate (DateListeCom) lies
    // from debut to fin (in either order), one group per type with the commission to pay, and
    // the general total when more than one type was chosen. Nothing when no type is chosen or
    // no reservation matches (the message is shown) or after a failure (shown). The screen
    // shows it (Apercu) or prints it.
    std::optional<ListeGroupee> ListeCommissions(QDate debut, QDate fin, int typeDate, const QList<int>& types);

private:
    BaseDonnees& base();
    Dialogues& dialogues();
    // The message that refuses the type, empty when it may be stored; normalises empty values.
    QString refusTypeCom(TTypeCom& type);

    DMCommun& commun_;
    AccesDonnees& acces_;
    Catalogue& catalogue_;
};

} // namespace velorin
