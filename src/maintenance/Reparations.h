#pragma once

#include <QString>

#include <exception>
#include <initializer_list>

namespace velorin {

class BaseDonnees;
class DMCommun;
class Facturation;
class Progression;

// The repairs applied at start-up to data written by older versions, in their order. Each
// one reports into the progress (none in tests), looks for its work with a read first, runs
// a few set-based statements in one short write transaction only when there is some, and
// shows its own failure without stopping the others.
class Reparations {
public:
    // The invoice repair needs the billing service; without it (the verification's tests) it is
    // left out.
    Reparations(DMCommun& commun, Progression* progression, Facturation* facturation = nullptr);

    // 1. Before the verification: the column-chooser table.
    void reparerColGrille();
    // 2. to 9., after the verification. The two repairs of references (6 and 7) read every
    // invoice line and receipt, a cost that grows with the years kept: what they mend is only
    // written by older versions, so a start runs them when the data folder was just verified
    // (new version, missing index, damage) or when the last run did not end cleanly; the
    // reindexing runs them too.
    enum class Portee { Complete, SansReferences };
    void reparerDonnees(Portee portee = Portee::Complete);

    // The repairs one by one, in the order of reparerDonnees.
    void creerFacturesManquantes(); // 2
    void convertirRemarques(); // 3
    void convertirRemarquesReservations(); // 4
    void rangerDocuments(); // 5
    void referencesFactures(); // 6
    void referencesRecettes(); // 7
    void nettoyerCatalogue(); // 8
    void creerHotesManquants(); // 9
    // 10. Rows whose VAT parts contradict their own rates (priced at 0 % and stored with the
    // rates set afterwards, or changed by hand) are split again from their gross parts, which
    // are what the guest pays and do not change; a stay then takes its net and VAT parts from
    // its nights, services, meals and discount line again. The counts go to the event trace.
    // Run with the references (a read of every amount row).
    void accorderTVA();

    // Declared type of a column (upper case), empty when the table or column is missing.
    static QString typeDeclare(BaseDonnees& base, const QString& table, const QString& colonne);
    // True for a declared type of text of any length written by an older version.
    static bool estMemo(const QString& typeDeclare);

private:
    void libelle(const QString& texte);
    void avancer(int position, int maximum);
    void signaler(const QString& phrase, const std::exception& e);
    bool tablesPresentes(std::initializer_list<const char*> tables);
    // True when the query (a SELECT) returns a row.
    bool aReparer(const QString& requete);

    DMCommun& commun_;
    BaseDonnees& base_;
    Progression* progression_;
    Facturation* facturation_;
};

} // namespace velorin
