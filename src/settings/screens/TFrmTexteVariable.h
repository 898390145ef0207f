#pragma once

#include "settings/screens/TFrmInsertChamps.h"
#include "ui/T_FrmSaisieStd.h"

class QPlainTextEdit;

namespace velorin {

// A plain text of the documents (the mails' standard texts), typed with the variable fields
// picked in TFrmInsertChamps.
class TFrmTexteVariable : public T_FrmSaisieStd {
    Q_OBJECT
public:
    TFrmTexteVariable(ContexteEcrans& contexte, const QString& titre, const QString& texte, TFrmInsertChamps::Mode mode,
        QWidget* parent = nullptr);

    QString texte() const;
    QPlainTextEdit* memo() const { return memo_; }
    // "Insérer variable": the fields chosen go in at the cursor.
    void InsererVariable();

signals:
    // The variable dialog is about to be shown (tests tick its boxes).
    void choixOuvert(TFrmInsertChamps* choix);

private:
    TFrmInsertChamps::Mode mode_;
    QPlainTextEdit* memo_ = nullptr;
};

} // namespace velorin
