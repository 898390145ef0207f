#pragma once

namespace velorin {

class DMCommun;
class GestionOptions;

// A data folder whose options name no default document language (a first start) gets French:
// the language "FR", its folder under Langues, and the options record when there was none, so
// that the guests of the first day already have a language. Nothing is written otherwise.
// Failures are shown.
void creerOptionsInitiales(DMCommun& commun, GestionOptions& options);

} // namespace velorin
