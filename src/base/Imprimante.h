#pragma once

#include <QPageLayout>
#include <QString>

#include <functional>

class QPainter;

namespace velorin {

// The printer, as the printouts see it: pages handed over one by one. The program installs the
// system's default printer; tests install one that records the pages.
class Imprimante {
public:
    // Draws page `page` (from 0) on a painter whose origin is the paper's top-left corner
    // and whose device gives the resolution.
    using PeintrePage = std::function<void(QPainter& peintre, int page)>;

    virtual ~Imprimante() = default;

    // Prints nombrePages pages under the name titre; false with a French reason in *erreur
    // when nothing could be printed (no printer, printer refusing the job).
    virtual bool imprimer(const QString& titre, const QPageLayout& miseEnPage, int nombrePages,
        const PeintrePage& peindre, QString* erreur)
        = 0;
};

} // namespace velorin
