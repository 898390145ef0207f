/*
 * Lists the commission types from table TypeCom, showing and sorting on Nom. Ajouter creates the
 * record first and only then opens TFicheCom on it. A double click opens an existing type. editer
 * rereads the list after an accepted edit and moves to the edited row. modifies_ is set by an
 * accepted edit or a successful deletion, and on closing it sends WMActualiserPlanning to the main
 * window.
 */
#include "billing/screens/TFrmListeCom.h"

#include "billing/Commissions.h"
#include "billing/screens/TFicheCom.h"
#include "catalogue/Catalogue.h"
#include "ui/MessagesFenetre.h"
#include "ui/ServicesMetier.h"

namespace velorin {

TFrmListeCom::TFrmListeCom(ContexteEcrans& contexte, QWidget* parent)
    : T_FrmRecherchePI(contexte, parent)
{
    setWindowTitle(u"Calcul des commissions"_qs);
    setTable(QStringLiteral("TypeCom"));
    AjouterColonne(QStringLiteral("Nom"), u"Nom du calcul"_qs, 250);
    AjouterTri(QStringLiteral("Nom"), QStringLiteral("Nom"));
    resize(520, 400);
}

void TFrmListeCom::editer(const TTypeCom& type)
{
    TFicheCom fiche(contexte(), type, this);
    // The signal fires before exec(), so a connected receiver gets the sheet before it runs
    // modally.
    emit ficheOuverte(&fiche);
    if (fiche.exec() != QDialog::Accepted) return;
    // Only an accepted sheet marks the list as modified; a cancelled one changes nothing here.
    modifies_ = true;
    RelireSource();
    const int position = modele().ligneIdentifiant(fiche.type().Identifiant);
    if (position >= 0) allerLigne(position);
}

void TFrmListeCom::Ajouter()
{
    TTypeCom type;
    type.Identifiant = contexte().velorin.commissions().CreerTypeCom();
    // A non-positive identifier means no type was created, so no sheet opens.
    if (type.Identifiant <= 0) return;
    editer(type);
}

void TFrmListeCom::doubleClicGrille()
{
    const QVariant identifiant = valeurCourante(QStringLiteral("Identifiant"));
    if (identifiant.isNull() || valeurCourante(QStringLiteral("Nom")).toString().trimmed().isEmpty()) {
        // A row left without a name is completed as a new type would be.
        if (identifiant.isNull()) return Ajouter();
        TTypeCom type;
        type.Identifiant = identifiant.toInt();
        return editer(type);
    }
    // When ModifierTypeCom gives nothing, no sheet opens and the list is reread instead.
    const std::optional<TTypeCom> type = contexte().velorin.commissions().ModifierTypeCom(identifiant.toInt());
    if (type)
        editer(*type);
    else
        RelireSource();
}

void TFrmListeCom::Supprimer()
{
    const QVariant identifiant = valeurCourante(QStringLiteral("Identifiant"));
    if (identifiant.isNull()) return;
    // The catalogue decides whether the type may be deleted; a refusal stops here without
    // rereading.
    if (!contexte().velorin.catalogue().PeutSupprimer(suppression::TypeCom, identifiant.toInt())) return;
    if (contexte().velorin.commissions().SupprimerTypeCom(identifiant.toInt())) modifies_ = true;
    RelireSource();
}

void TFrmListeCom::enregistrerFermeture()
{
    // The message goes out before the base class does its own closing work.
    if (modifies_) envoyerMessage(contexte().fenetrePrincipale, WMActualiserPlanning);
    T_FrmRecherchePI::enregistrerFermeture();
}

} // namespace velorin
