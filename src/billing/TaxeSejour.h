#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace velorin {

class BaseDonnees;
class Dialogues;
struct ListeGroupee;

// Why a person of a stay pays no tourist tax (the commune's exemptions).
enum class MotifExoneration {
    Mineur = 1, // under 18
    Saisonnier = 2, // holds a seasonal work contract in the commune
    Urgence = 3, // emergency or temporary housing
    LoyerModique = 4, // rent below the commune's threshold
};
QList<MotifExoneration> motifsExoneration();
QString libelleMotif(MotifExoneration motif);

// How the commune taxes a night, from a date on.
struct TarifTaxe {
    QDate debut;
    // Fixe: a tariff per person and night (the accommodation's category); Pourcentage: a share of
    // the price per person and night before tax, for an accommodation without classification,
    // capped by the commune's highest tariff.
    enum class Regime { Fixe = 0, Pourcentage = 1 };
    Regime regime = Regime::Fixe;
    double tarif = 0; // € per person and night; the cap under Pourcentage
    double pourcentage = 0; // 1 to 5, under Pourcentage
    double departement = 0; // the department's additional percentage (10 for 10 %)
    double region = 0; // the region's additional percentage
};

// The tax settings: the commune, the accommodation's category, the collection period, and the
// tariffs by date (a stay over a change pays each night at its own tariff).
struct ParamTaxeSejour {
    QString commune;
    QString categorie;
    int periodeMois = 3; // 1, 3, 4, 6 or 12
    QList<TarifTaxe> tarifs{}; // by start date
};

// What the tax of a stay is computed from.
struct SejourTaxe {
    QList<QDate> nuits{}; // each night of the stay, once
    QList<double> prixNuitsHT{}; // the accommodations' price before tax, each night (same order)
    int personnes = 0; // every occupant, exempt or not
    QList<QPair<MotifExoneration, int>> exoneres{};
    bool plateforme = false; // the platform that sold the stay collects the tax
};

struct TaxeCalculee {
    double montant = 0; // to the cent; what the platform collects when plateforme is set
    int taxees = 0; // persons taxed
    int exonerees = 0; // persons exempt
    int nuits = 0;
};

// The tax of a stay, night by night at the tariff of each night, rounded once to the cent (half
// up) as the commune's statement does. Exact in integers: no cent lost to binary fractions.
TaxeCalculee calculerTaxe(const QList<TarifTaxe>& tarifs, const SejourTaxe& sejour);

// Checks of the settings; each reason in French, empty when they hold.
QStringList verifierParam(const ParamTaxeSejour& param);

// One stay of a declaration.
struct LigneDeclaration {
    int idReserv = 0;
    QDate arrivee;
    QDate depart;
    QString hote;
    int personnes = 0;
    QList<QPair<MotifExoneration, int>> exoneres{};
    bool plateforme = false;
    TaxeCalculee taxe{};
};

struct DeclarationTaxe {
    QDate debut;
    QDate fin;
    QString commune;
    QList<LigneDeclaration> lignes{};
    double totalDu() const; // the stays whose tax the house collected
    double totalPlateformes() const; // collected by the platforms, not owed again
    // Person-nights exempt, by reason.
    int nuiteesExonerees(MotifExoneration motif) const;
    int nuiteesTaxees() const;

    // The statement as a CSV file (UTF-8 with its mark, ";" between fields, decimal commas, as
    // French spreadsheets read it): one line per stay, then the totals.
    QByteArray csv() const;
    // The statement as a printed list (stays, then the totals by reason and for the platforms).
    ListeGroupee liste() const;
};

// The tourist tax of the stays one contract or invoice covers, each stay computed on its own.
struct TaxeDocument {
    double due = 0; // what the house collects for the commune
    double plateforme = 0; // what the platforms that sold some of the stays collect themselves
    double encaissee = 0; // what the ledger already holds as tourist tax received for them
    QString commune;
};

// The tourist tax of a data folder: its settings, the split of a reservation's persons, the
// tax of a stay and the declaration of a period.
class TaxeSejour {
public:
    // prixTaxeSej: the options' tariff per person and night, used while no tariff is set.
    TaxeSejour(BaseDonnees& base, Dialogues& dialogues, double prixTaxeSej);

    // The settings; with no tariff stored, the options' tariff from the first day.
    ParamTaxeSejour lireParam();
    // Replaces the settings and tariffs in one transaction; false with the reasons shown.
    bool enregistrerParam(const ParamTaxeSejour& param);

    // The exempt persons of a reservation by reason, and whether a platform collects its tax.
    QList<QPair<MotifExoneration, int>> exoneres(int idReserv);
    bool taxePlateforme(int idReserv);
    // Saves both in one transaction, over a reservation that still exists; the exempt persons
    // cannot outnumber its persons. False with the reason shown.
    bool enregistrerExoneres(int idReserv, const QList<QPair<MotifExoneration, int>>& exoneres, bool plateforme);

    // What the tax of a stored reservation is computed from: its nights and their prices as
    // planned, its persons, exemptions and platform; etat gets its state, -1 when it does not
    // exist. Throws Erreur.
    SejourTaxe sejourReservation(int idReserv, int* etat = nullptr);

    // The tax of a stored reservation (its nights and prices as planned); nothing after a
    // failure (shown) or for a reservation that does not exist.
    std::optional<TaxeCalculee> taxeReservation(int idReserv);

    // The tax of the stays a document covers (reservations that no longer exist count for
    // nothing). Throws Erreur.
    TaxeDocument taxeDocument(const QList<int>& reservations);

    // The stays arriving from debut to fin (booked firm), for the commune's statement, with the
    // stored settings or those given (a screen's, not stored yet).
    std::optional<DeclarationTaxe> declaration(
        const QDate& debut, const QDate& fin, const std::optional<ParamTaxeSejour>& param = std::nullopt);

private:
    BaseDonnees& base_;
    Dialogues& dialogues_;
    double prixTaxeSej_;
};

} // namespace velorin
