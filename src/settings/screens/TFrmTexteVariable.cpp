/*
 * Edits a plain text in a memo, with an "Insérer variable" button that opens `TFrmInsertChamps` in
 * the given mode and inserts the chosen fields at the cursor. `texte` reads the result once the
 * dialog is closed.
 */
#include "settings/screens/TFrmTexteVariable.h"

#include "ui/PanneauDegrade.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace velorin {

TFrmTexteVariable::TFrmTexteVariable(
    ContexteEcrans& contexte, const QString& titre, const QString& texte, TFrmInsertChamps::Mode mode, QWidget* parent)
    : T_FrmSaisieStd(contexte, parent)
    , mode_(mode)
{
    setWindowTitle(titre);
    auto* principale = new QVBoxLayout(centre());
    memo_ = new QPlainTextEdit(centre());
    memo_->setObjectName(QStringLiteral("Memo"));
    memo_->setPlainText(texte);
    principale->addWidget(memo_);
    auto* inserer = new QPushButton(u"Insérer variable"_qs, panelBas());
    inserer->setObjectName(QStringLiteral("BtnInsererVariable"));
    // Index 0 puts the button first in the bottom bar, before the bar's own buttons.
    dispositionBas()->insertWidget(0, inserer);
    connect(inserer, &QPushButton::clicked, this, &TFrmTexteVariable::InsererVariable);
    resize(600, 420);
}

QString TFrmTexteVariable::texte() const
{
    return memo_->toPlainText();
}

void TFrmTexteVariable::InsererVariable()
{
    TFrmInsertChamps choix(contexte(), mode_, this);
    // Emitted before `exec`, so a receiver can act on the dialog while it is open.
    emit choixOuvert(&choix);
    if (choix.exec() != QDialog::Accepted) return;
    const QString champs = choix.champs();
    // Nothing is inserted when the choice is empty, and the focus goes back to the memo in either
    // case.
    if (!champs.isEmpty()) memo_->insertPlainText(champs);
    memo_->setFocus();
}

} // namespace velorin
