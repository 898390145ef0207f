#pragma once

#include "billing/Documents.h"

class QWidget;

namespace velorin {

struct ContexteEcrans;
class Imprimante;

// The documents go to the preview window and the system's printer of the screens.
class SortieDocumentsEcran : public SortieDocuments {
public:
    SortieDocumentsEcran(ContexteEcrans& contexte, QWidget* parent);

    void apercu(const DocumentPret& document) override;
    bool imprimer(const DocumentPret& document) override;

    // The printer used instead of the system's (tests record the pages); nullptr: the system's.
    static void remplacerImprimante(Imprimante* imprimante);

private:
    ContexteEcrans& contexte_;
    QWidget* parent_;
};

// Sends the documents of the data module to the screens while it lives (a menu entry, a
// button), then puts back what was there.
class SortieDocumentsActive {
public:
    SortieDocumentsActive(ContexteEcrans& contexte, QWidget* parent);
    ~SortieDocumentsActive();
    SortieDocumentsActive(const SortieDocumentsActive&) = delete;
    SortieDocumentsActive& operator=(const SortieDocumentsActive&) = delete;

private:
    Documents& documents_;
    SortieDocuments* precedente_;
    SortieDocumentsEcran sortie_;
};

} // namespace velorin
