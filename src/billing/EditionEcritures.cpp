#include "billing/EditionEcritures.h"

#include "billing/Recettes.h"

namespace velorin {

ListeGroupee ListeEcrituresImprimee(const TListeEcritures& source)
{
    ListeGroupee liste;
    liste.titre = source.Titre;
    liste.sousTitre = source.SousTitre;
    // Six columns of free texts: across the page, so that names, natures and invoice numbers
    // of usual lengths keep to one line.
    liste.paysage = true;
    liste.colonnes = {
        {u"Date"_qs, {}, 12},
        {u"Réf Pièce"_qs, {}, 16},
        {source.ColonneNom, {}, 24},
        {u"Nature"_qs, {}, 18},
        {u"Montant"_qs, u"#,0.00;-#,0.00"_qs, 12, true, Qt::AlignRight},
        {u"Mode paiement"_qs, {}, 18},
    };
    for (const TLigneListeEcritures& ligne : source.lignes) {
        // The rows come in the order of their sub-total key: a new key starts a new group.
        if (liste.groupes.empty() || (source.sousTotaux && ligne.Rupture != liste.groupes.back().entete)) {
            GroupeListe groupe;
            if (source.sousTotaux) {
                groupe.entete = ligne.Rupture;
                groupe.pied = u"Sous-total"_qs;
            }
            liste.groupes.push_back(std::move(groupe));
        }
        liste.groupes.back().lignes.push_back(
            {ligne.DateEcr, ligne.RefPiece, ligne.Nom, ligne.Nature, ligne.Montant, ligne.ModePaie});
    }
    liste.libelleTotal = u"Total"_qs;
    return liste;
}

std::optional<ListeGroupee> ListeEcrituresImprimee(Recettes& recettes, int typeEcr, int tri, QDate debut, QDate fin)
{
    const std::optional<TListeEcritures> lue = recettes.ListeEcritures(typeEcr, tri, debut, fin);
    if (!lue) return std::nullopt;
    return ListeEcrituresImprimee(*lue);
}

} // namespace velorin
