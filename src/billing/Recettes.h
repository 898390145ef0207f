#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace velorin {

class BaseDonnees;
class DMVelorin;
class Dialogues;

// Kinds of ledger entries (column TypeEcr of DepRec).
struct TypeEcriture {
    static constexpr int Depense = 0;
    static constexpr int Recette = 1;
    // Tourist tax received from a guest for the commune: it names its reservation but is
    // neither the stay's payment (never in its paid amount) nor the house's income.
    static constexpr int TaxeSejour = 2;
};

// One entry of the ledger as the entry screens edit it. IdRef: for income, a reservation when
// positive, minus a gift voucher when negative; for an expense, a supplier contact; 0 for none.
struct TEcriture {
    int Identifiant = 0;
    int TypeEcr = TypeEcriture::Recette;
    QDate DateEcr;
    std::optional<double> Montant;
    QString Libelle;
    int ModePaie = 0; // a payment mode's Identifiant; 0 for none
    int IdRef = 0;
    QString RefPiece; // income: the invoice number, kept by the program; expense: typed
    QString Nature;
    QString TypePaiement;

    bool operator==(const TEcriture&) const = default;
};

// Orders of the printed ledger listing.
struct TriEcritures {
    static constexpr int Saisie = 0;
    static constexpr int Date = 1;
    static constexpr int ModeEtDate = 2; // with a sub-total per payment mode
    static constexpr int NatureEtMode = 3; // with a sub-total per nature
};

// One row of the printed listing, as the work table TmpLDepRec holds it.
struct TLigneListeEcritures {
    int Identifiant = 0; // 1, 2, 3… in listing order
    QDate DateEcr;
    QString RefPiece;
    QString Nature;
    QString ModePaie; // the mode's name
    double Montant = 0;
    QString Rupture; // the sub-total key
    QString Nom; // who the entry concerns

    bool operator==(const TLigneListeEcritures&) const = default;
};

// The listing to print: its texts and its rows.
struct TListeEcritures {
    QString Titre;
    QString SousTitre;
    QString ColonneNom; // "Fournisseur" or "Client"
    bool sousTotaux = false;
    QList<TLigneListeEcritures> lignes;
};

// The payments ledger. The paid amount of a reservation or voucher is never typed: it is the sum
// of the income entries that name it, recomputed in the same transaction as every save or
// deletion of such an entry, which also keeps their invoice number in RefPiece.
class Recettes {
public:
    explicit Recettes(DMVelorin& dm);

    // A new entry of that kind with its identifier taken, not stored yet (the entry screen fills
    // it, then saves it with EnregistrerEcriture). Identifiant 0 after a failure (shown).
    TEcriture CreerEcriture(int typeEcr);
    // The stored entry, for the entry screen; nothing when it does not exist or after a failure
    // (shown).
    std::optional<TEcriture> ModifierEcriture(int identifiant);
    // Checks the entry (DepRecBeforePost), stores it and recomputes the paid amount of what it
    // names and of what it named before, in one transaction. False when refused or failed (shown).
    bool EnregistrerEcriture(TEcriture& ecriture);
    // Deletes the entry and recomputes the paid amount of what it named. False after a failure
    // (shown).
    bool SupprimerEcriture(int identifiant);

    // The message that refuses an entry without date, amount or payment mode; empty when it
    // may be stored.
    static QString DepRecBeforePost(const TEcriture& ecriture);

    // The sum of the income entries naming idRef (a reservation, or minus a voucher), after
    // bringing their RefPiece to its invoice number. 0 after a failure (shown).
    double TotalEncaisse(int idRef);
    // Stores TotalEncaisse as the DejaPaye of the reservation or voucher. False after a failure.
    bool MajDejaPaye(int idRef);
    // "<nights> nuit(s) par <donor> pour <beneficiary>"; empty when the voucher or a contact is
    // missing.
    QString DescriptionBonC(int identifiant);

    // The listing of the entries of that kind dated from debut to fin (in either order), through
    // the work table TmpLDepRec, filled and read in one transaction so that another
    // workstation's listing cannot mix into it. Nothing when there is no entry (the message is
    // shown) or after a failure (shown).
    std::optional<TListeEcritures> ListeEcritures(int typeEcr, int tri, QDate debut, QDate fin);

private:
    BaseDonnees& base();
    Dialogues& dialogues();
    double totalEncaisse(int idRef);
    void majDejaPaye(int idRef);

    DMVelorin& dm_;
};

} // namespace velorin
