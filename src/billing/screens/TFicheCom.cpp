/*
 * Dialog for one commission type: its name, the calculation method picked in a combo whose index
 * is the stored mode, and the value the method uses, with a label that explains the current
 * method. The constructor fills the fields from the type it is given. Changing the method redraws
 * the explanation. Valider checks that the value is a number, stores the type through the
 * commissions service, and keeps the new version in type_ only when that store succeeds.
 */
#include "billing/screens/TFicheCom.h"

#include "base/Dialogues.h"
#include "billing/Commissions.h"
#include "ui/EditNombre.h"
#include "ui/ServicesMetier.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace velorin {

TFicheCom::TFicheCom(ContexteEcrans& contexte, const TTypeCom& type, QWidget* parent)
    : T_FrmSaisieStd(contexte, parent)
    , type_(type)
{
    setWindowTitle(u"Mode de calcul d'une commission"_qs);
    auto* principale = new QVBoxLayout(centre());
    principale->setContentsMargins(12, 12, 12, 8);
    auto* champs = new QFormLayout;
    edNom_ = new QLineEdit(centre());
    edNom_->setObjectName(QStringLiteral("edNom"));
    edNom_->setMaxLength(50);
    champs->addRow(u"Nom du mode de calcul :"_qs, edNom_);
    cbModeCalc_ = new QComboBox(centre());
    cbModeCalc_->setObjectName(QStringLiteral("cbModeCalc"));
    cbModeCalc_->addItems(Commissions::nomsModes());
    champs->addRow(u"Méthode de calcul :"_qs, cbModeCalc_);
    edValeurCalc_ = new EditNombre(centre());
    edValeurCalc_->setObjectName(QStringLiteral("edValeurCalc"));
    champs->addRow(u"Valeur utilisée pour le calcul :"_qs, edValeurCalc_);
    principale->addLayout(champs);
    lblExplication_ = new QLabel(centre());
    lblExplication_->setObjectName(QStringLiteral("lblExplication"));
    lblExplication_->setWordWrap(true);
    principale->addWidget(lblExplication_);
    principale->addStretch(1);

    edNom_->setText(type_.Nom);
    // A type without a mode starts on MontantLibre, and the index is clamped to 0–4, so a stored
    // mode outside that range still selects an entry.
    cbModeCalc_->setCurrentIndex(qBound(0, type_.ModeCalc.value_or(ModeCalcCom::MontantLibre), 4));
    // Without a stored value the number field stays empty.
    if (type_.ValeurCalc) edValeurCalc_->setValeur(*type_.ValeurCalc);
    // Called once by hand because the index was set before the signal was connected.
    expliquer();
    connect(cbModeCalc_, &QComboBox::currentIndexChanged, this, &TFicheCom::expliquer);
    resize(460, 220);
}

void TFicheCom::expliquer()
{
    lblExplication_->setText(Commissions::explicationMode(cbModeCalc_->currentIndex()));
}

bool TFicheCom::Valider()
{
    bool nombre = true;
    // nombre turns false when the text cannot be read as a number.
    const QVariant valeur = edValeurCalc_->valeur(&nombre);
    if (!nombre) {
        dialogues().avertissement(u"La valeur utilisée pour le calcul doit être un nombre."_qs);
        edValeurCalc_->setFocus(Qt::OtherFocusReason);
        return false;
    }
    // The change is made on a copy, so a refused save leaves type() as it was last stored.
    TTypeCom saisi = type_;
    saisi.Nom = edNom_->text();
    saisi.ModeCalc = cbModeCalc_->currentIndex();
    // A null value, which the number field returns when it has no number, stores no value at all.
    saisi.ValeurCalc = valeur.isNull() ? std::nullopt : std::optional<double>(valeur.toDouble());
    if (!contexte().velorin.commissions().EnregistrerTypeCom(saisi)) {
        // On refusal the dialog stays open, with the focus on the name.
        edNom_->setFocus(Qt::OtherFocusReason);
        return false;
    }
    type_ = saisi;
    return true;
}

} // namespace velorin
