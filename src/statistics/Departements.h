#pragma once

#include <QString>

#include <vector>

namespace velorin {

class BaseDonnees;

// A French département and its region. Corsica's two départements share the postal codes
// 20xxx, hence one code "20"; overseas départements have three-character codes (971...).
struct TDepartement {
    const char* Departement;
    const char16_t* Region;
};

// Every département with its current region.
const std::vector<TDepartement>& departementsFrancais();

// Fills the tables departements and Regions, each when it is empty, in one write transaction
// (two workstations doing it at once still write each row once). The user's own rows are
// kept as they are.
void remplirDepartements(BaseDonnees& base);

} // namespace velorin
