#pragma once

#include "base/Horloge.h"
#include "base/Progression.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>

namespace velorin {

// The progress of a long operation on a screen's own label and bar; the screen keeps
// repainting between steps.
class ProgressionEcran : public Progression {
public:
    ProgressionEcran(QLabel* libelle, QProgressBar* barre, Horloge& horloge)
        : libelle_(libelle)
        , barre_(barre)
        , horloge_(horloge)
    {
    }
    void setLibelle(const QString& texte) override
    {
        if (libelle_) libelle_->setText(texte);
        horloge_.traiterEvenements();
    }
    void setMaximum(int maximum) override
    {
        if (barre_) barre_->setRange(0, maximum);
    }
    int maximum() const override { return barre_ ? barre_->maximum() : 0; }
    void setPosition(int position) override
    {
        if (barre_) barre_->setValue(position);
    }
    int position() const override { return barre_ ? barre_->value() : 0; }
    void traiterEvenements() override { horloge_.traiterEvenements(); }

private:
    QPointer<QLabel> libelle_;
    QPointer<QProgressBar> barre_;
    Horloge& horloge_;
};

// The wait cursor while a long operation runs.
struct CurseurAttente {
    CurseurAttente() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CurseurAttente() { QApplication::restoreOverrideCursor(); }
    CurseurAttente(const CurseurAttente&) = delete;
    CurseurAttente& operator=(const CurseurAttente&) = delete;
};

} // namespace velorin
