#pragma once

#include "base/Imprimante.h"

namespace velorin {

// The system's default printer, through Qt's printing support. Without any printer Qt would
// silently print into an unnamed PDF file: the user is told instead.
class ImprimanteQt : public Imprimante {
public:
    bool imprimer(const QString& titre, const QPageLayout& miseEnPage, int nombrePages, const PeintrePage& peindre,
        QString* erreur) override;

    static QString messageAucuneImprimante();
};

} // namespace velorin
