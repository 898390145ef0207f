#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace velorin {

class DMCommun;
class Progression;

// Repairs the data folder after a damaged index or a damaged layout or work table: every
// described index is rebuilt, chosen auxiliary tables are dropped so that the table
// verification recreates them empty, and the start-up corrections can be run again.
class Reindexation {
public:
    explicit Reindexation(DMCommun& commun);

    // The auxiliary tables that may be dropped whole, in their order, with the caption of
    // their check box.
    struct TableAuxiliaire {
        QString libelle;
        QString table;
    };
    static const QList<TableAuxiliaire>& tablesAuxiliaires();

    // Drops and recreates the described indexes of each table (one transaction per table),
    // drops the tables named (their captions or names), verifies every table and, when
    // corriger, runs the corrections 6 to 9 of start-up. arretDemande is asked between
    // tables: a stop leaves every table with its indexes, recreates what was already
    // dropped, and skips the rest. Errors are shown ("Erreur pendant la réindexation des
    // tables : ") and stop the remaining steps. True when the work ran to its end.
    bool Reindexer(const QStringList& tablesASupprimer, bool corriger, Progression* progression,
        const std::function<bool()>& arretDemande = {});

private:
    DMCommun& commun_;
};

} // namespace velorin
