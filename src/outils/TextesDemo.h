#pragma once

#include <QString>

namespace velorin {

// The French texts of the demonstration guest house: the contract's header, footer and general
// conditions, the invoice's header and footer, and the mail texts. Written into Langues/FR of
// the data folder, each only when the folder has no such file yet; returns how many were
// written. Throws Erreur when a file cannot be written.
int ecrireTextesDemo(const QString& dossierDonnees);

} // namespace velorin
