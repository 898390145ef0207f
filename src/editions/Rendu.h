#pragma once

#include "editions/Etat.h"

#include <QPageLayout>

#include <memory>
#include <vector>

class QPagedPaintDevice;
class QPainter;

namespace velorin {

// A layout filled with its data and cut into pages, ready to be painted on the screen, a
// printer or a PDF. Pagination happens once, at construction, so every output shows the
// same pages and "Page n sur m" knows m.
class Rendu {
public:
    // One thing to draw: a place with its resolved text, framed in millimetres from the
    // paper's top-left corner.
    struct Element {
        Place place;
        QRectF cadre;
        QString texte;
        std::shared_ptr<QTextDocument> document; // TexteRiche
        // A rich text taller than the room left on a page is cut between its lines: the
        // element then shows the slice starting `decalage` mm into the document, `texte`
        // holding the slice's lines.
        double decalage = 0;
        bool tranche = false;
    };
    using Page = std::vector<Element>;

    Rendu(const Etat& etat, const DonneesEtat& donnees, const Gestionnaires& gestionnaires = {});
    ~Rendu();

    int nombrePages() const { return static_cast<int>(pages_.size()); }
    const std::vector<Page>& pages() const { return pages_; }
    bool paysage() const { return paysage_; }
    QPageLayout miseEnPage() const;
    // The text of every element of a page, in drawing order (page numbers resolved).
    QStringList textes(int page) const;

    // Paints a page on a painter whose origin is the paper's top-left corner; the painter's
    // device gives the resolution.
    void peindrePage(QPainter& peintre, int page) const;
    // The page as a picture largeur pixels wide (the preview).
    QImage image(int page, int largeur) const;
    // Every page on a paged device (printer, PDF writer); false when the device refuses.
    bool peindre(QPagedPaintDevice& appareil) const;
    // Writes the pages as a PDF file (temporary name, then renamed); false with a French reason.
    bool ecrirePdf(const QString& chemin, const QString& titre, QString* erreur = nullptr) const;

private:
    friend class Paginateur;
    bool paysage_ = false;
    std::vector<Page> pages_;
};

} // namespace velorin
