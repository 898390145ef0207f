#pragma once

#include "ui/T_FrmSaisieStd.h"

class QAction;
class QComboBox;
class QFontComboBox;
class QTextCharFormat;
class QTextDocument;
class QTextEdit;
class QToolBar;

namespace velorin {

// The rich-text editor of the documents' texts (headers, footers, conditions): fonts, sizes,
// bold, italic, underline, colour, alignment, undo and redo. "&OK" keeps the text.
class TFrmEditeurTexte : public T_FrmSaisieStd {
    Q_OBJECT
public:
    explicit TFrmEditeurTexte(ContexteEcrans& contexte, QWidget* parent = nullptr);

    QTextEdit* memo() const { return memo_; }
    QTextDocument* document() const;
    QAction* action(const QString& nom) const;

    // Formatting of the selection, or of what is typed next.
    void basculerGras();
    void basculerItalique();
    void basculerSouligne();
    void choisirCouleur();
    void aligner(Qt::Alignment alignement);
    void changerPolice(const QString& famille);
    void changerTaille(double points);

private:
    QAction* ajouterAction(const QString& nom, const QString& texte, const QString& bulle, bool cochable = false);
    void fusionner(const QTextCharFormat& format);
    void majBoutons();

    QTextEdit* memo_ = nullptr;
    QToolBar* barre_ = nullptr;
    QFontComboBox* cbPolice_ = nullptr;
    QComboBox* cbTaille_ = nullptr;
    bool majEnCours_ = false;
};

} // namespace velorin
