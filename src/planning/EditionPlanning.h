#pragma once

#include "editions/Etat.h"
#include "planning/DonneesPlanning.h"
#include "store/Disposition.h"

#include <QList>
#include <QString>

#include <optional>

namespace velorin {

class AccesDonnees;
class DMCommun;
class GestionOptions;

// The planning printout "EditionPlanning": one row per day, one column per accommodation of
// the part, one part per page, framed cells shaded by kind of day.
struct TEditionPlanning {
    Etat etat;
    DonneesEtat donnees;
    Gestionnaires gestionnaires;
    QString sousTitre; // "Du dd/mm/yyyy au dd/mm/yyyy"
    int parties = 0;
    int colonnes = 0; // accommodation (and remarks) columns per part
};

namespace editionPlanning {

// The mail that goes with the printout.
QString objet(const QString& sousTitre);
QString corps();
// The attachment: Planning_ddmmyyyy_ddmmyyyy.PDF in the data folder.
QString fichierPdf(const QString& dossierDonnees, const QDate& debut, const QDate& fin);

// The layout and data from the rows of TmpEdPlan as CreerTableEditionPlanning wrote them;
// typesJour gives the kind of each day of the period (0 ordinary, 1 holiday, 2 weekend).
TEditionPlanning construire(const TOptionsPlanning& options, int nbChambres, const TTableEdPlan& lignes,
    const QList<int>& typesJour, const TCouleurs& couleurs);

} // namespace editionPlanning

// Builds the period table and the printout from its rows; nothing when the table could not
// be built (its message was shown).
std::optional<TEditionPlanning> PreparerEditionPlanning(
    DMCommun& commun, AccesDonnees& acces, GestionOptions& gestionOptions, TOptionsPlanning options);

} // namespace velorin
