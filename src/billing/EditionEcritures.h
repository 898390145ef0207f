#pragma once

#include "editions/ListeGroupee.h"

#include <QDate>

#include <optional>

namespace velorin {

class Recettes;
struct TListeEcritures;

// The printed ledger listing of the entries of that kind dated from debut to fin (in either
// order), in the order tri (TriEcritures): title, period and order as subtitle, a "Sous-total"
// per payment mode or nature when the order groups them, and the "Total". Nothing when there
// is no entry (the message is shown) or after a failure (shown).
std::optional<ListeGroupee> ListeEcrituresImprimee(Recettes& recettes, int typeEcr, int tri, QDate debut, QDate fin);
// The same from the listing already read.
ListeGroupee ListeEcrituresImprimee(const TListeEcritures& liste);

} // namespace velorin
