#include "billing/BonsCadeau.h"

#include "base/Dialogues.h"
#include "base/Erreur.h"
#include "store/BaseDonnees.h"
#include "store/DMCommun.h"
#include "store/DMVelorin.h"

namespace velorin {

QList<TLigneBonCadeau> TBonCadeau::lignesDeGenre(int genre) const
{
    QList<TLigneBonCadeau> resultat;
    for (const TLigneBonCadeau& ligne : lignes)
        if (ligne.Genre == genre) resultat.append(ligne);
    return resultat;
}

BonsCadeau::BonsCadeau(DMVelorin& dm)
    : dm_(dm)
{
}

BaseDonnees& BonsCadeau::base()
{
    return dm_.commun().base();
}

Dialogues& BonsCadeau::dialogues()
{
    return dm_.commun().services().dialogues;
}

} // namespace velorin
