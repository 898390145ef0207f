/*
 * Rebuilds the indexes listed in the IndexDescription table of the structure description, table by
 * table. It then drops the chosen auxiliary tables, has the table verification recreate what is
 * missing, and can rerun four data corrections. indexParTable groups the described indexes by
 * table in the order the rows come. Reindexer walks those groups, checking for a stop before each
 * table, and catches any exception to show it once and return false.
 */
#include "maintenance/Reindexation.h"

#include "base/Dialogues.h"
#include "base/Erreur.h"
#include "base/Progression.h"
#include "maintenance/Reparations.h"
#include "store/BaseDonnees.h"
#include "store/DMCommun.h"
#include "store/DescriptionStructures.h"
#include "store/Dialecte.h"
#include "store/VerificationTables.h"

#include <QSqlQuery>

namespace velorin {

namespace {

// One described index, whose name, fields and options are passed unchanged to
// dialecte::creationIndex.
struct IndexDecrit {
    QString nom;
    QString champs;
    QString options;
};

// The described indexes by table, tables in the description's order.
QList<std::pair<QString, QList<IndexDecrit>>> indexParTable(DescriptionStructures& description)
{
    QList<std::pair<QString, QList<IndexDecrit>>> tables;
    // Rows without a table name are skipped; ordering by Ordre fixes both the order of the tables
    // and the order of the indexes within each.
    QSqlQuery requete = description.base().executer(
        u"SELECT NomTable, NomIndex, Champs, Options FROM IndexDescription WHERE trim(coalesce(NomTable, '')) <> '' "
        u"ORDER BY Ordre"_qs);
    while (requete.next()) {
        const QString table = requete.value(0).toString().trimmed();
        // The search ignores case, so rows naming Reservation and RESERVATION fall into one group,
        // which keeps the first spelling met.
        auto it = std::find_if(tables.begin(), tables.end(),
            [&](const auto& t) { return t.first.compare(table, Qt::CaseInsensitive) == 0; });
        if (it == tables.end()) {
            tables.append({table, {}});
            // A new group was just appended, so it is the last element.
            it = tables.end() - 1;
        }
        it->second.append(
            {requete.value(1).toString().trimmed(), requete.value(2).toString(), requete.value(3).toString()});
    }
    return tables;
}

} // namespace

Reindexation::Reindexation(DMCommun& commun)
    : commun_(commun)
{
}

// The list is built once, on the first call, and shared afterwards.
const QList<Reindexation::TableAuxiliaire>& Reindexation::tablesAuxiliaires()
{
    static const QList<TableAuxiliaire> tables{{u"ColGrille"_qs, u"ColGrille"_qs}, {u"TailleCol"_qs, u"TailleCols"_qs},
        {u"TaillePos"_qs, u"TaillePos"_qs}, {u"TmpContrat"_qs, u"TmpContrat"_qs}, {u"TmpEdPlan"_qs, u"TmpEdPlan"_qs},
        {u"TmpLDepRec"_qs, u"TmpLDepRec"_qs}, {u"TmpPlan"_qs, u"TmpPlan"_qs}};
    return tables;
}

bool Reindexation::Reindexer(const QStringList& tablesASupprimer, bool corriger, Progression* progression,
    const std::function<bool()>& arretDemande)
{
    // Lets the window handle its events, so a stop button can be clicked, then asks arretDemande;
    // with no callback the work never stops.
    const auto arret = [&] {
        if (progression) progression->traiterEvenements();
        return arretDemande && arretDemande();
    };
    bool supprimees = false;
    bool arretee = false;
    try {
        // A closed base gets a single attempt to open through AffecterDossier; if it is still
        // closed, nothing has been done and false is returned without a message.
        if (!commun_.base().estOuverte()) commun_.AffecterDossier();
        if (!commun_.base().estOuverte()) return false;
        if (progression) progression->setLibelle(u"Réindexation..."_qs);

        // Each table's indexes are dropped and rebuilt together: a stop or a failure never
        // leaves a table without them.
        DescriptionStructures description;
        description.charger(VerificationTables::dossierStructures(commun_.dossierProgramme()));
        const auto tables = indexParTable(description);
        if (progression) progression->setMaximum(static_cast<int>(tables.size()));
        for (int i = 0; i < tables.size() && !arretee; ++i) {
            if (arret()) {
                arretee = true;
                break;
            }
            const QString& table = tables.at(i).first;
            if (progression) progression->setPosition(i);
            BaseDonnees& base = commun_.baseDeTable(table);
            // A described table absent from its database is skipped.
            if (!base.tableExiste(table)) continue;
            // All the drops of a table come before all its creations, inside one transaction that
            // is validated only after the last creation.
            Transaction transaction(base);
            for (const IndexDecrit& index : tables.at(i).second)
                base.executer(u"DROP INDEX IF EXISTS "_qs
                    + dialecte::identifiant(base.moteur(), dialecte::nomIndex(table, index.nom)));
            for (const IndexDecrit& index : tables.at(i).second)
                base.executer(dialecte::creationIndex(
                    base.moteur(), table, index.nom, index.champs, index.options, base.colonnesTexte(table)));
            transaction.valider();
        }

        // Auxiliary tables are matched by caption or by name, ignoring case; a stop is checked
        // only before a table that is actually chosen.
        for (const TableAuxiliaire& auxiliaire : tablesAuxiliaires()) {
            if (arretee) break;
            if (!tablesASupprimer.contains(auxiliaire.libelle, Qt::CaseInsensitive)
                && !tablesASupprimer.contains(auxiliaire.table, Qt::CaseInsensitive))
                continue;
            if (arret()) {
                arretee = true;
                break;
            }
            BaseDonnees& base = commun_.baseDeTable(auxiliaire.table);
            const QString nom = base.nomTable(auxiliaire.table);
            // An empty stored name means the table does not exist in that database.
            if (nom.isEmpty()) continue;
            base.executer(u"DROP TABLE "_qs + dialecte::identifiant(base.moteur(), nom));
            supprimees = true;
        }

        // The verification recreates, empty, the described tables just dropped and adds any
        // described index still missing.
        if (!arretee || supprimees) VerificationTables(commun_).VerifierTables(progression);
        // The corrections run only when the work was not stopped.
        if (!arretee && corriger) {
            Reparations reparations(commun_, progression);
            reparations.referencesFactures();
            reparations.referencesRecettes();
            reparations.nettoyerCatalogue();
            reparations.creerHotesManquants();
        }
    } catch (const std::exception& e) {
        commun_.services().dialogues.erreur(u"Erreur pendant la réindexation des tables : "_qs + texteErreur(e));
        return false;
    }
    return !arretee;
}

} // namespace velorin
