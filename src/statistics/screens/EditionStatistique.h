#pragma once

#include "statistics/TableauStatistique.h"
#include "ui/Edition.h"

#include <QDateTime>

namespace velorin {

// The printout of a computed statistic on the shared layout, in the preview or straight to
// the printer; its title and subtitle can be replaced through "Titre" and "SousTitre".
class EditionStatistique : public Edition {
public:
    // edite: the moment printed as "Edité le".
    EditionStatistique(TStatistique statistique, const QDateTime& edite);

    void definirTexte(const QString& libelle, const QString& texte) override;
    const TStatistique& statistique() const { return statistique_; }

    void apercu(QWidget* parent) override;
    // Straight to the printer; false when it refused (told through the screen's dialogs).
    bool imprimer(QWidget* parent);

private:
    TStatistique statistique_;
    QDateTime edite_;
};

} // namespace velorin
