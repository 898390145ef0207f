#pragma once

#include "base/Horloge.h"
#include "base/Progression.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>

namespace velorin {

// The progress of a long operation on a screen's own label and bar (either may be null);
// the window repaints through the clock's event processing.
class ProgressionControles : public Progression {
public:
    ProgressionControles(QLabel* libelle, QProgressBar* barre, Horloge& horloge)
        : libelle_(libelle)
        , barre_(barre)
        , horloge_(horloge)
    {
    }
    void setLibelle(const QString& texte) override
    {
        if (libelle_) libelle_->setText(texte);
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

} // namespace velorin
