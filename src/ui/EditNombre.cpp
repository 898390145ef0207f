/*
 * A right-aligned number field. A validator admits an optional minus, digits and at most one point
 * or comma, which also filters pasted text, and keyPressEvent screens each typed character so that
 * a point or a comma becomes the locale's separator. lire turns the text into a double whichever
 * separator it holds, and setValeur writes through nombres::texte.
 */
#include "ui/EditNombre.h"

#include "base/NombresFr.h"

#include <QKeyEvent>
#include <QLocale>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

namespace velorin {

EditNombre::EditNombre(QWidget* parent)
    : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9]*([.,][0-9]*)?")), this));
}

QChar EditNombre::separateur()
{
    const QString point = QLocale().decimalPoint();
    // The first character of the locale's decimal point, or '.' when the locale gives none.
    return point.isEmpty() ? QLatin1Char('.') : point.front();
}

QVariant EditNombre::lire(const QString& texte, bool* ok)
{
    if (ok) *ok = true;
    QString t = texte.trimmed();
    // An empty field or a lone minus gives a null QVariant with ok still true, so it reads as no
    // value rather than as an error.
    if (t.isEmpty() || t == QLatin1String("-")) return {};
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    // "12." and ".5" are numbers as typed.
    if (t.endsWith(QLatin1Char('.'))) t += QLatin1Char('0');
    if (t.startsWith(QLatin1Char('.'))) t.prepend(QLatin1Char('0'));
    // '-.5' becomes '-0.5'. With the two lines above, '12.' reads as 12 and ',5' becomes '.5' and
    // then 0.5.
    if (t.startsWith(QLatin1String("-."))) t.insert(1, QLatin1Char('0'));
    bool lu = false;
    // Parsed with the C locale, because by now the separator is always '.'.
    const double nombre = QLocale::c().toDouble(t, &lu);
    if (ok) *ok = lu;
    return lu ? QVariant(nombre) : QVariant();
}

QVariant EditNombre::valeur(bool* ok) const
{
    return lire(text(), ok);
}

void EditNombre::setValeur(const QVariant& valeur)
{
    setText(valeur.isNull() ? QString() : nombres::texte(valeur.toDouble()));
}

void EditNombre::keyPressEvent(QKeyEvent* evenement)
{
    const QString texte = evenement->text();
    const bool raccourci = evenement->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (texte.size() != 1 || raccourci || !texte.front().isPrint()) {
        // Editing and moving keys, backspace, tab and enter.
        QLineEdit::keyPressEvent(evenement);
        return;
    }
    const QChar c = texte.front();
    // What stays of the box once the typed character replaces the selection.
    QString reste = text();
    if (hasSelectedText()) reste.remove(selectionStart(), selectedText().size());
    if (c.isDigit()) {
        QLineEdit::keyPressEvent(evenement);
    } else if (c == QLatin1Char('.') || c == QLatin1Char(',')) {
        // A second separator is refused unless the selection it replaces holds the first one: in
        // '1,5' with ',5' selected, typing '.' is accepted.
        if (!reste.contains(QLatin1Char('.')) && !reste.contains(QLatin1Char(','))) insert(QString(separateur()));
    } else if (c == QLatin1Char('-')) {
        // A minus is taken only when it would be the whole text.
        if (reste.isEmpty()) QLineEdit::keyPressEvent(evenement);
    }
    // The key is accepted even when refused, so it does not travel on to the parent widget.
    evenement->accept();
}

} // namespace velorin
