/*
 * Lists the gift vouchers from the BonsCadeau table with the shared search fields and a row of
 * criteria above them: the contract state, hide expired and hide paid. instruction() combines the
 * search filter, these criteria, today's date and pourPaiement_ through
 * BonsCadeau::InstructionListe. Adding and changing a voucher open a modal TFrmBonC, then reload
 * the list and reselect that voucher. modifies_ records any saved or deleted voucher so that
 * closing asks the main window to refresh its planning once. choisirBon reuses the list in
 * selection mode to pick a voucher for a payment.
 */
#include "billing/screens/TListeBonsC.h"

#include "base/Dialogues.h"
#include "base/Horloge.h"
#include "billing/BonsCadeau.h"
#include "billing/screens/TFrmBonC.h"
#include "ui/Edition.h"
#include "ui/MessagesFenetre.h"
#include "ui/ServicesMetier.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace velorin {

TListeBonsC::TListeBonsC(ContexteEcrans& contexte, QWidget* parent)
    : T_FrmRecherchePI(contexte, parent)
{
    setWindowTitle(u"Liste des bons cadeaux"_qs);
    setCleFenetre(QStringLiteral("BonsCadeau"));
    setTable(QStringLiteral("BonsCadeau"));
    // The four name columns are declared as text of up to 50 characters.
    for (const char* colonne : {"NomDon", "PrenomDon", "NomBen", "PrenomBen"})
        setTypeColonne(QLatin1String(colonne), TypeColonne::Texte, 50);

    AjouterColonne(QStringLiteral("DateSaisie"), u"Date saisie"_qs, 80);
    AjouterColonne(QStringLiteral("DateRecContrat"), u"Confirmée le"_qs, 80);
    AjouterColonne(QStringLiteral("NomDon"), u"Nom donateur"_qs, 150);
    AjouterColonne(QStringLiteral("PrenomDon"), u"Prénom donateur"_qs, 150);
    AjouterColonne(QStringLiteral("NomBen"), u"Nom bénéficiaire"_qs, 150);
    AjouterColonne(QStringLiteral("PrenomBen"), u"Prénom bénéficiaire"_qs, 150);
    AjouterColonne(QStringLiteral("NbPers"), u"Nb pers."_qs, 80);
    AjouterColonne(QStringLiteral("DateValid"), u"Valable jusqu'au"_qs, 80);

    AjouterRecherche(QStringLiteral("NomDon"), u"Nom donateur"_qs, nullptr, 50);
    AjouterRecherche(QStringLiteral("NomBen"), u"Nom bénéficiaire"_qs, nullptr, 50);
    AjouterRecherche(QStringLiteral("DateValid"), u"Date de fin de validité"_qs, nullptr, 10);

    // Above the list: the contract's state and the two boxes.
    auto* criteres = new QWidget(centre());
    criteres->setObjectName(u"PanelCriteres"_qs);
    auto* ligne = new QHBoxLayout(criteres);
    ligne->setContentsMargins(0, 0, 0, 0);
    cbEtat_ = new QComboBox(criteres);
    cbEtat_->setObjectName(u"cbEtat"_qs);
    cbEtat_->addItems(BonsCadeau::libellesEtats());
    auto* lbEtat = new QLabel(u"Etat"_qs, criteres);
    lbEtat->setBuddy(cbEtat_);
    ligne->addWidget(lbEtat);
    ligne->addWidget(cbEtat_);
    ligne->addSpacing(12);
    cbPerimes_ = new QCheckBox(u"Masquer les bons périmés"_qs, criteres);
    cbPerimes_->setObjectName(u"cbPerimes"_qs);
    ligne->addWidget(cbPerimes_);
    cbPayes_ = new QCheckBox(u"Masquer les bons déjà payés"_qs, criteres);
    cbPayes_->setObjectName(u"cbPayes"_qs);
    ligne->addWidget(cbPayes_);
    ligne->addStretch(1);
    // The criteria row is placed above the list only when the central layout is a QVBoxLayout.
    if (auto* principale = qobject_cast<QVBoxLayout*>(centre()->layout())) principale->insertWidget(0, criteres);

    // Changing a criterion rereads the list only while the window is shown, so no query runs
    // during construction or while the window is hidden.
    const auto relire = [this] {
        if (isVisible()) RelireSource();
    };
    connect(cbEtat_, &QComboBox::activated, this, relire);
    connect(cbPerimes_, &QCheckBox::toggled, this, relire);
    connect(cbPayes_, &QCheckBox::toggled, this, relire);

    setEdition(std::make_shared<EditionListe>(modele()), EditionListe::libelleTitre(), u"Liste des bons cadeaux"_qs);
    resize(1000, 520);
}

int TListeBonsC::choisirBon(ContexteEcrans& contexte, QWidget* parent)
{
    TListeBonsC liste(contexte, parent);
    // pourPaiement_ is passed on to InstructionListe, which lets the payment pick use its own
    // selection.
    liste.pourPaiement_ = true;
    liste.EntrerModeSelection(QStringLiteral("Identifiant"), true);
    if (liste.exec() != QDialog::Accepted) return -1;
    // Returns the chosen identifier, or -1 when the dialog is cancelled or the result is not
    // positive.
    return liste.resultatEntier() > 0 ? liste.resultatEntier() : -1;
}

ConditionSql TListeBonsC::instruction() const
{
    const ConditionListe c
        = BonsCadeau::InstructionListe({filtre().sql, filtre().valeurs}, qMax(0, cbEtat_->currentIndex()),
            cbPerimes_->isChecked(), cbPayes_->isChecked(), contexte().services.horloge.aujourdhui(), pourPaiement_);
    return {c.sql, c.valeurs};
}

ConditionSql TListeBonsC::TexteFiltre(QWidget*, const QString&)
{
    return {};
}

bool TListeBonsC::ValeurRecherche(QWidget*, QString&, QVariant&)
{
    return false;
}

// ---- Actions

void TListeBonsC::ouvrir(int identifiant)
{
    // Ajouter passes -1 for a new voucher. After the dialog, fiche.identifiant() is used to find
    // the voucher's row.
    TFrmBonC fiche(contexte(), identifiant, this);
    connect(&fiche, &TFrmBonC::bonEnregistre, this, [this] { modifies_ = true; });
    fiche.exec();
    // A new voucher is found again in the list once saved.
    RelireSource();
    const int ligne = modele().ligneIdentifiant(fiche.identifiant());
    // A voucher missing from the reloaded list, because it was filtered out or never saved, leaves
    // the selection unchanged.
    if (ligne >= 0) allerLigne(ligne);
}

void TListeBonsC::Modifier()
{
    if (ligneCourante() < 0) return;
    ouvrir(valeurCourante(QStringLiteral("Identifiant")).toInt());
}

void TListeBonsC::Ajouter()
{
    ouvrir(-1);
}

void TListeBonsC::Supprimer()
{
    if (ligneCourante() < 0) return;
    const int identifiant = valeurCourante(QStringLiteral("Identifiant")).toInt();
    if (!dialogues().question(u"Confirmez-vous la suppression du bon cadeau sélectionné ?"_qs)) return;
    // modifies_ is set only when the deletion succeeds, but the list is reread in every case.
    if (contexte().velorin.bonsCadeau().SupprimerBonCadeau(identifiant)) modifies_ = true;
    RelireSource();
}

// ---- Close, messages

void TListeBonsC::enregistrerFermeture()
{
    T_FrmRecherchePI::enregistrerFermeture();
    if (modifies_) {
        // The flag is cleared before sending, so a second close does not send the refresh again.
        modifies_ = false;
        envoyerMessage(contexte().fenetrePrincipale, WMActualiserPlanning);
    }
}

void TListeBonsC::messageFenetre(QEvent::Type type)
{
    T_FrmRecherchePI::messageFenetre(type);
    // A planning refresh from elsewhere also reloads this list, but only while it is shown.
    if (type == WMActualiserPlanning && isVisible()) RelireSource();
}

} // namespace velorin
