/*
 * Builds a modal list of check boxes, one for each variable field code, and returns the codes of
 * the ticked ones joined together. The mode sets the labels and which boxes are visible. Hidden
 * boxes stay in champs_ but never add to the result. caseChamp finds a box by its code without the
 * trailing blank.
 */
#include "settings/screens/TFrmInsertChamps.h"

#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>

namespace velorin {

TFrmInsertChamps::TFrmInsertChamps(ContexteEcrans& contexte, Mode mode, QWidget* parent)
    : T_FrmSaisieStd(contexte, parent)
{
    setWindowTitle(u"Insertion d'un champs variable"_qs);
    setModal(true);
    auto* principale = new QVBoxLayout(centre());
    auto* explication = new QLabel(
        u"Sélectionnez le ou les champs variables à insérer dans le texte, à l'emplacement actuel. Ces champs dont le "
        u"code est inséré ici, seront remplacés par leur valeur au moment de l'utilisation du texte."_qs,
        centre());
    explication->setWordWrap(true);
    principale->addWidget(explication);
    // bon picks the voucher wording: the names become the donor's, the stay dates are hidden and
    // the beneficiary's names are shown; a reservation shows the reverse.
    const bool bon = mode == Mode::BonCadeau;
    const struct {
        const char* nom;
        QString libelle;
        QString code;
        bool visible;
    } liste[] = {
        {"cbNom", bon ? u"Nom donateur"_qs : u"Nom"_qs, u"<#NOM#> "_qs, true},
        {"cbPrenom", bon ? u"Prénom donateur"_qs : u"Prénom"_qs, u"<#PRENOM#> "_qs, true},
        {"cbDateRes", u"Date de la réservation"_qs, u"<#DATERES#> "_qs, true},
        {"cbDateArr", u"Date d'arrivée"_qs, u"<#DATEARR#> "_qs, !bon},
        {"cbDateDep", u"Date de départ"_qs, u"<#DATEDEP#> "_qs, !bon},
        {"cbTotal", u"Montant total"_qs, u"<#TOTAL#> "_qs, true},
        {"cbArrhes", u"Montant des arrhes ou de l'acompte"_qs, u"<#ARRHES#> "_qs, true},
        {"cbBeNom", u"Nom bénéficiaire"_qs, u"<#BENOM#> "_qs, bon},
        {"cbBePrenom", u"Prénom bénéficiaire"_qs, u"<#BEPRENOM#> "_qs, bon},
        // A stay's length has a value for a reservation as well (its nights).
        {"cbDuree", u"Durée du séjour"_qs, u"<#DUREE#> "_qs, true},
    };
    for (const auto& champ : liste) {
        auto* boite = new QCheckBox(champ.libelle, centre());
        boite->setObjectName(QLatin1String(champ.nom));
        boite->setVisible(champ.visible);
        principale->addWidget(boite);
        // Each entry keeps its code with the trailing blank, so the concatenation in champs()
        // leaves the codes separated.
        champs_.push_back({champ.code, boite});
    }
    principale->addStretch(1);
    resize(440, 380);
}

QString TFrmInsertChamps::champs() const
{
    QString resultat;
    // isHidden is true after setVisible(false) even before the dialog is shown, whereas isVisible
    // would be false for every box then. Example: in BonCadeau mode with Nom and Total ticked, the
    // result is "<#NOM#> <#TOTAL#> ".
    for (const Champ& champ : champs_)
        if (!champ.boite->isHidden() && champ.boite->isChecked()) resultat += champ.code;
    return resultat;
}

QCheckBox* TFrmInsertChamps::caseChamp(const QString& code) const
{
    // The stored code is trimmed before comparing, so callers pass "<#NOM#>" without its blank; an
    // unknown code gives nullptr.
    for (const Champ& champ : champs_)
        if (champ.code.trimmed() == code) return champ.boite;
    return nullptr;
}

} // namespace velorin
