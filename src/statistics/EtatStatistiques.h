#pragma once

#include "editions/Etat.h"
#include "statistics/TableauStatistique.h"

#include <QDateTime>

#include <memory>

namespace velorin {

class Rendu;

// The printed form shared by every statistic: A4 landscape, the title, subtitle and the
// captions "Rubrique", Mois1 to Mois12 and "Total" at the top of every page, a heading per
// section (Intitule1 and its note Intitule3), one line per row of Editions, "Edité le" and
// "Page" n "sur" m below.
Etat etatStatistiques();
// The lines of a statistic as the layout reads them (the columns of Editions).
DonneesEtat donneesStatistique(const TStatistique& statistique);
// The statistic laid out and cut into pages; edite is the moment printed in the footer.
std::unique_ptr<Rendu> renduStatistique(const TStatistique& statistique, const QDateTime& edite);

} // namespace velorin
