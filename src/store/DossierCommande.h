#pragma once

#include <QString>

namespace velorin {

// The data folder a command (velorin-sync, velorin-demo) was given as its argument, set before
// DMCommun::creer: the database and the archive register are then opened there instead of the
// installation's folder, and nothing is created in the program folder, which is only read.
void imposerDossierDonnees(const QString& dossier);

} // namespace velorin
