/*
 * A rich text editing window: a QTextEdit under a toolbar with undo and redo, font family and
 * size, bold, italic, underline, colour and four alignment buttons. Each formatting control builds
 * a QTextCharFormat holding the one property it changes and hands it to fusionner, which applies
 * it to the selection or to the word under the cursor. majBoutons works the other way: on each
 * format or cursor change, it sets the buttons and boxes to match the text at the cursor. Actions
 * are looked up by object name, so the names given in the constructor and those read in majBoutons
 * must match.
 */
#include "settings/screens/TFrmEditeurTexte.h"

#include "base/Dialogues.h"

#include <QAction>
#include <QComboBox>
#include <QFontComboBox>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolBar>
#include <QVBoxLayout>

namespace velorin {

TFrmEditeurTexte::TFrmEditeurTexte(ContexteEcrans& contexte, QWidget* parent)
    : T_FrmSaisieStd(contexte, parent)
{
    setWindowTitle(u"Editeur de texte"_qs);
    auto* principale = new QVBoxLayout(centre());
    barre_ = new QToolBar(centre());
    barre_->setObjectName(QStringLiteral("BarreOutils"));
    principale->addWidget(barre_);
    memo_ = new QTextEdit(centre());
    memo_->setObjectName(QStringLiteral("Memo"));
    memo_->setAcceptRichText(true);
    principale->addWidget(memo_, 1);

    QAction* annuler = ajouterAction(QStringLiteral("ActAnnuler"), u"↶"_qs, u"Annuler la dernière modification"_qs);
    QAction* refaire = ajouterAction(QStringLiteral("ActRefaire"), u"↷"_qs, u"Rétablir la modification annulée"_qs);
    annuler->setShortcut(QKeySequence::Undo);
    refaire->setShortcut(QKeySequence::Redo);
    // Disabled until the text edit reports something to undo or redo through the two connections
    // below.
    annuler->setEnabled(false);
    refaire->setEnabled(false);
    connect(annuler, &QAction::triggered, memo_, &QTextEdit::undo);
    connect(refaire, &QAction::triggered, memo_, &QTextEdit::redo);
    connect(memo_, &QTextEdit::undoAvailable, annuler, &QAction::setEnabled);
    connect(memo_, &QTextEdit::redoAvailable, refaire, &QAction::setEnabled);
    barre_->addSeparator();

    cbPolice_ = new QFontComboBox(barre_);
    cbPolice_->setObjectName(QStringLiteral("cbPolice"));
    barre_->addWidget(cbPolice_);
    cbTaille_ = new QComboBox(barre_);
    cbTaille_->setObjectName(QStringLiteral("cbTaille"));
    // Editable, so sizes not in the list can be typed.
    cbTaille_->setEditable(true);
    for (int taille : {8, 9, 10, 11, 12, 14, 16, 18, 20, 24, 28, 36}) cbTaille_->addItem(QString::number(taille));
    cbTaille_->setToolTip(u"Taille des caractères"_qs);
    barre_->addWidget(cbTaille_);
    connect(cbPolice_, &QFontComboBox::textActivated, this, &TFrmEditeurTexte::changerPolice);
    connect(cbTaille_, &QComboBox::textActivated, this, [this](const QString& texte) {
        bool ok = false;
        // French locale, so "10,5" reads as 10.5. A size of zero, a negative size or text that is
        // not a number is ignored.
        const double taille = QLocale(QLocale::French).toDouble(texte, &ok);
        if (ok && taille > 0) changerTaille(taille);
    });
    barre_->addSeparator();

    QAction* gras = ajouterAction(QStringLiteral("ActGras"), u"G"_qs, u"Gras"_qs, true);
    QFont f = gras->font();
    f.setBold(true);
    gras->setFont(f);
    gras->setShortcut(QKeySequence::Bold);
    QAction* italique = ajouterAction(QStringLiteral("ActItalique"), u"I"_qs, u"Italique"_qs, true);
    f = italique->font();
    f.setItalic(true);
    italique->setFont(f);
    italique->setShortcut(QKeySequence::Italic);
    QAction* souligne = ajouterAction(QStringLiteral("ActSouligne"), u"S"_qs, u"Souligné"_qs, true);
    f = souligne->font();
    f.setUnderline(true);
    souligne->setFont(f);
    souligne->setShortcut(QKeySequence::Underline);
    // Not checkable: it opens a colour dialog instead of toggling.
    QAction* couleur = ajouterAction(QStringLiteral("ActCouleur"), u"Couleur…"_qs, u"Couleur du texte"_qs);
    connect(gras, &QAction::triggered, this, &TFrmEditeurTexte::basculerGras);
    connect(italique, &QAction::triggered, this, &TFrmEditeurTexte::basculerItalique);
    connect(souligne, &QAction::triggered, this, &TFrmEditeurTexte::basculerSouligne);
    connect(couleur, &QAction::triggered, this, &TFrmEditeurTexte::choisirCouleur);
    barre_->addSeparator();

    const struct {
        const char* nom;
        QString texte;
        QString bulle;
        Qt::Alignment alignement;
    } alignements[] = {
        {"ActGauche", u"Gauche"_qs, u"Aligner à gauche"_qs, Qt::AlignLeft},
        {"ActCentre", u"Centré"_qs, u"Centrer"_qs, Qt::AlignHCenter},
        {"ActDroite", u"Droite"_qs, u"Aligner à droite"_qs, Qt::AlignRight},
        {"ActJustifie", u"Justifié"_qs, u"Justifier"_qs, Qt::AlignJustify},
    };
    for (const auto& a : alignements) {
        QAction* action = ajouterAction(QLatin1String(a.nom), a.texte, a.bulle, true);
        // Copied so that each lambda captures its own alignment.
        const Qt::Alignment alignement = a.alignement;
        connect(action, &QAction::triggered, this, [this, alignement] { aligner(alignement); });
    }
    // Both signals are needed: a move of the cursor to another paragraph changes the alignment
    // without necessarily changing the character format.
    connect(memo_, &QTextEdit::currentCharFormatChanged, this, &TFrmEditeurTexte::majBoutons);
    connect(memo_, &QTextEdit::cursorPositionChanged, this, &TFrmEditeurTexte::majBoutons);
    // Sets the buttons for the empty text before anything is typed.
    majBoutons();
    resize(720, 520);
}

QTextDocument* TFrmEditeurTexte::document() const
{
    return memo_->document();
}

QAction* TFrmEditeurTexte::ajouterAction(const QString& nom, const QString& texte, const QString& bulle, bool cochable)
{
    QAction* action = barre_->addAction(texte);
    // The object name is what action() later searches for.
    action->setObjectName(nom);
    action->setToolTip(bulle);
    action->setCheckable(cochable);
    return action;
}

QAction* TFrmEditeurTexte::action(const QString& nom) const
{
    // Returns null for an unknown name, and majBoutons calls through the result without checking.
    return barre_->findChild<QAction*>(nom);
}

void TFrmEditeurTexte::fusionner(const QTextCharFormat& format)
{
    QTextCursor curseur = memo_->textCursor();
    // Without a selection the word under the cursor takes the format, as word processors do.
    if (!curseur.hasSelection()) curseur.select(QTextCursor::WordUnderCursor);
    curseur.mergeCharFormat(format);
    // Also sets the format for the characters typed next, including at a cursor standing between
    // two words.
    memo_->mergeCurrentCharFormat(format);
    // Clicking the toolbar took the focus; it goes back so that typing continues in the text.
    memo_->setFocus();
}

void TFrmEditeurTexte::basculerGras()
{
    QTextCharFormat format;
    // The toggle reads the current weight: any weight from Bold up becomes Normal, and anything
    // lighter, DemiBold included, becomes Bold.
    format.setFontWeight(memo_->fontWeight() >= QFont::Bold ? QFont::Normal : QFont::Bold);
    fusionner(format);
}

void TFrmEditeurTexte::basculerItalique()
{
    QTextCharFormat format;
    format.setFontItalic(!memo_->fontItalic());
    fusionner(format);
}

void TFrmEditeurTexte::basculerSouligne()
{
    QTextCharFormat format;
    format.setFontUnderline(!memo_->fontUnderline());
    fusionner(format);
}

void TFrmEditeurTexte::choisirCouleur()
{
    const QColor couleur = dialogues().choisirCouleur(memo_->textColor());
    // An invalid colour, as from a cancelled dialog, leaves the text unchanged.
    if (!couleur.isValid()) return;
    QTextCharFormat format;
    format.setForeground(couleur);
    fusionner(format);
}

void TFrmEditeurTexte::aligner(Qt::Alignment alignement)
{
    memo_->setAlignment(alignement);
    // Called directly so that the alignment buttons follow the new alignment at once.
    majBoutons();
}

void TFrmEditeurTexte::changerPolice(const QString& famille)
{
    QTextCharFormat format;
    format.setFontFamilies({famille});
    fusionner(format);
}

void TFrmEditeurTexte::changerTaille(double points)
{
    QTextCharFormat format;
    format.setFontPointSize(points);
    fusionner(format);
}

void TFrmEditeurTexte::majBoutons()
{
    // Guards against a nested run while the controls are being set.
    if (majEnCours_) return;
    majEnCours_ = true;
    action(QStringLiteral("ActGras"))->setChecked(memo_->fontWeight() >= QFont::Bold);
    action(QStringLiteral("ActItalique"))->setChecked(memo_->fontItalic());
    action(QStringLiteral("ActSouligne"))->setChecked(memo_->fontUnderline());
    const Qt::Alignment a = memo_->alignment();
    // Each alignment button is checked from its own flag, so the four act as one choice.
    action(QStringLiteral("ActGauche"))->setChecked(a.testFlag(Qt::AlignLeft));
    action(QStringLiteral("ActCentre"))->setChecked(a.testFlag(Qt::AlignHCenter));
    action(QStringLiteral("ActDroite"))->setChecked(a.testFlag(Qt::AlignRight));
    action(QStringLiteral("ActJustifie"))->setChecked(a.testFlag(Qt::AlignJustify));
    cbPolice_->setCurrentFont(memo_->currentFont());
    // pointSizeF() is -1 for a font sized in pixels; the size box then keeps its previous text.
    const double taille = memo_->currentFont().pointSizeF();
    // Written with the French decimal comma, 10.5 as "10,5", the same form the size box parses.
    if (taille > 0) cbTaille_->setEditText(QLocale(QLocale::French).toString(taille));
    majEnCours_ = false;
}

} // namespace velorin
