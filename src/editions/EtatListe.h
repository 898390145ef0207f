#pragma once

#include "editions/Etat.h"

#include <memory>

namespace velorin {

struct ListeGroupee;
class Rendu;

// The printed form of a grouped listing: title, subtitle and column headings at the top of
// every page, group headings, "Sous-total" lines, the final total, "Page" n "sur" m below.
Etat etatListe(const ListeGroupee& liste);
DonneesEtat donneesListe(const ListeGroupee& liste);
std::unique_ptr<Rendu> renduListe(const ListeGroupee& liste);

} // namespace velorin
