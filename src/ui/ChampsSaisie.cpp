/*
 * Formats and reads amounts, and provides small input widgets that filter keys before QLineEdit
 * sees them. SaisieHeure works through a "99:99" mask with per-digit range checks. SaisieMontant
 * takes digits, one decimal separator and a leading minus, and SaisieEntier takes digits only. For
 * both, toucheEdition keys pass through untouched. PanneauRepliable is a title button that shows
 * or hides a content widget and signals each change.
 */
#include "ui/ChampsSaisie.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace velorin {

QString texteMontant(double valeur)
{
    // The default locale is used, without grouping and with two decimals: under a French locale
    // 1234.5 gives "1234,50".
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    // No "-0,00" for a value rounded to zero.
    const double arrondi = std::abs(valeur) < 0.005 ? 0.0 : valeur;
    return locale.toString(arrondi, 'f', 2);
}

std::optional<double> lireNombre(const QString& texte)
{
    QString nettoye = texte.trimmed();
    nettoye.remove(QLatin1Char(' ')).remove(QChar(0x00A0)).remove(QChar(0x202F));
    nettoye.replace(QLatin1Char(','), QLatin1Char('.'));
    if (nettoye.isEmpty()) return std::nullopt;
    bool ok = false;
    const double valeur = nettoye.toDouble(&ok);
    // Text that is not a number, such as "12,3,4", which becomes "12.3.4", gives no value.
    if (!ok) return std::nullopt;
    return valeur;
}

namespace {

// Keys that edit or leave a field rather than type into it.
bool toucheEdition(const QKeyEvent* evenement)
{
    if (evenement->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return true;
    switch (evenement->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape: return true;
    default: break;
    }
    // A key with no text, or with a non-printable one such as an arrow or function key, counts as
    // editing.
    return evenement->text().isEmpty() || !evenement->text().at(0).isPrint();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Time

SaisieHeure::SaisieHeure(QWidget* parent)
    : QLineEdit(parent)
{
    // Four required digits; the unfilled ones are shown as '_'.
    setInputMask(QStringLiteral("99:99;_"));
    setAlignment(Qt::AlignCenter);
    const int largeur = fontMetrics().horizontalAdvance(QStringLiteral("00:00")) + 24;
    setMinimumWidth(largeur);
    setMaximumWidth(largeur + 16);
}

bool SaisieHeure::estVide() const
{
    // Nothing but the colon and blanks means no digit was typed.
    return text().remove(QLatin1Char(':')).trimmed().isEmpty();
}

QTime SaisieHeure::heure() const
{
    const QString chiffres = text().remove(QLatin1Char(':'));
    // All four digits are needed: "09:3" gives an invalid time.
    if (chiffres.size() != 4) return {};
    return QTime(chiffres.left(2).toInt(), chiffres.right(2).toInt());
}

void SaisieHeure::setHeure(const QTime& heure)
{
    if (heure.isValid())
        setText(heure.toString(QStringLiteral("hh:mm")));
    else
        clear();
}

bool SaisieHeure::chiffreAccepte(const QString& texte, int position, QChar chiffre)
{
    if (!chiffre.isDigit()) return false;
    // The position is one in the display text, which includes the mask's '_' blanks, so an
    // unfilled place is never a digit.
    const auto caractere = [&texte](int i) { return i < texte.size() ? texte.at(i) : QChar(); };
    switch (position) {
    case 0:
        // A 2 in front of a second digit above 3 would make no hour.
        if (chiffre > QLatin1Char('2')) return false;
        return chiffre != QLatin1Char('2') || !caractere(1).isDigit() || caractere(1) <= QLatin1Char('3');
    // After a first digit 2, only 0 to 3 are allowed, so 24 to 29 are refused.
    case 1: return caractere(0) != QLatin1Char('2') || chiffre <= QLatin1Char('3');
    case 2:
    // At position 2, before the colon, the mask puts the digit in the minutes' tens, so it is
    // checked like position 3. Position 4 takes any digit, and the end of the text takes none.
    case 3: return chiffre <= QLatin1Char('5');
    default: return position == 4;
    }
}

void SaisieHeure::keyPressEvent(QKeyEvent* evenement)
{
    const QString texte = evenement->text();
    if (texte.size() == 1 && texte.at(0).isDigit()) {
        // With a selection, the digit replaces it from its start, so its start is checked.
        const int position = hasSelectedText() ? selectionStart() : cursorPosition();
        if (!chiffreAccepte(displayText(), position, texte.at(0))) return;
    }
    QLineEdit::keyPressEvent(evenement);
}

// ---------------------------------------------------------------------------------------------
// Amount and count

SaisieMontant::SaisieMontant(QWidget* parent)
    : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

void SaisieMontant::keyPressEvent(QKeyEvent* evenement)
{
    if (toucheEdition(evenement)) {
        QLineEdit::keyPressEvent(evenement);
        return;
    }
    const QString texte = evenement->text();
    // toucheEdition has returned false, so the text is non-empty and its first character exists.
    const QChar c = texte.at(0);
    QString reste = text();
    // reste is the text as it would remain once the typed key replaced the selection.
    if (hasSelectedText()) reste.remove(selectionStart(), selectedText().size());
    if (c.isDigit() && texte.size() == 1) {
        QLineEdit::keyPressEvent(evenement);
        return;
    }
    if (c == QLatin1Char('.') || c == QLatin1Char(',')) {
        const QString separateur = QLocale().decimalPoint();
        // At most one separator of any form. A typed '.' or ',' inserts the locale's own
        // separator, e.g. ',' under a French locale.
        if (reste.contains(separateur) || reste.contains(QLatin1Char('.')) || reste.contains(QLatin1Char(','))) return;
        insert(separateur);
        return;
    }
    // A minus only starts an empty field, or one whose whole text is selected.
    if (c == QLatin1Char('-') && reste.isEmpty()) {
        QLineEdit::keyPressEvent(evenement);
        return;
    }
    // Anything else is refused.
}

SaisieEntier::SaisieEntier(QWidget* parent)
    : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

void SaisieEntier::keyPressEvent(QKeyEvent* evenement)
{
    // Every other printable key, such as a letter or a sign, is refused.
    if (toucheEdition(evenement) || (evenement->text().size() == 1 && evenement->text().at(0).isDigit()))
        QLineEdit::keyPressEvent(evenement);
}

// ---------------------------------------------------------------------------------------------
// Folding panel

PanneauRepliable::PanneauRepliable(const QString& titre, const QString& nom, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(nom);
    auto* disposition = new QVBoxLayout(this);
    disposition->setContentsMargins(0, 0, 0, 0);
    disposition->setSpacing(0);

    barre_ = new QToolButton(this);
    barre_->setObjectName(nom + QStringLiteral("Titre"));
    barre_->setText(titre);
    barre_->setToolTip(u"Cliquez pour replier ou déplier"_qs);
    barre_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    barre_->setArrowType(Qt::DownArrow);
    barre_->setAutoRaise(true);
    barre_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    barre_->setAutoFillBackground(true);
    QPalette blanc = barre_->palette();
    blanc.setColor(QPalette::Window, Qt::white);
    blanc.setColor(QPalette::Button, Qt::white);
    barre_->setPalette(blanc);
    QFont gras = barre_->font();
    gras.setBold(true);
    barre_->setFont(gras);
    // Without focus, Tab never stops on the title bar.
    barre_->setFocusPolicy(Qt::NoFocus);
    disposition->addWidget(barre_);

    contenu_ = new QWidget(this);
    contenu_->setObjectName(nom + QStringLiteral("Contenu"));
    disposition->addWidget(contenu_, 1);

    connect(barre_, &QToolButton::clicked, this, [this] { setReplie(!replie()); });
}

void PanneauRepliable::setReplie(bool replie)
{
    // No signal when the state does not change.
    if (replie == this->replie()) return;
    contenu_->setVisible(!replie);
    barre_->setArrowType(replie ? Qt::RightArrow : Qt::DownArrow);
    emit replieChange(replie);
}

} // namespace velorin
