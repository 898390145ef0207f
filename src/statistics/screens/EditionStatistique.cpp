/*
 * Wraps a computed statistic for printing. Its titles can be replaced by label, then the statistic
 * and its edition moment are rendered onto a layout sent either to the preview or to the printer.
 */
#include "statistics/screens/EditionStatistique.h"

#include "editions/Rendu.h"
#include "statistics/EtatStatistiques.h"

namespace velorin {

EditionStatistique::EditionStatistique(TStatistique statistique, const QDateTime& edite)
    : statistique_(std::move(statistique))
    , edite_(edite)
{
}

void EditionStatistique::definirTexte(const QString& libelle, const QString& texte)
{
    // Labels are compared ignoring letter case; any other label is ignored.
    if (libelle.compare(QStringLiteral("Titre"), Qt::CaseInsensitive) == 0)
        statistique_.Titre = texte;
    else if (libelle.compare(QStringLiteral("SousTitre"), Qt::CaseInsensitive) == 0)
        statistique_.SousTitre = texte;
}

void EditionStatistique::apercu(QWidget* parent)
{
    // A new rendering is built on each call, so titles changed through definirTexte show in it.
    afficherApercu(std::shared_ptr<const Rendu>(renduStatistique(statistique_, edite_)), statistique_.Titre, parent);
}

bool EditionStatistique::imprimer(QWidget* parent)
{
    return imprimerPages(*renduStatistique(statistique_, edite_), statistique_.Titre, parent);
}

} // namespace velorin
