/*
 * Implements ChampDate, a QDateEdit whose minimum date, 01/01/1900, stands for "empty" and is
 * shown blank through the special value text. The first printable key switches to free typing
 * (saisieLibre_): keys then build the text by hand, and Qt's validate and fixup stand aside.
 * terminerSaisie reads the text with lire when focus leaves, Tab or Enter is pressed, or the
 * screen calls terminerSaisies. valider emits dateModifiee only when valeur() differs from
 * derniere_, the last date reported or set through setValeur. An event filter on the calendar
 * popup drops pending typing and chooses the page an empty field opens on.
 */
#include "ui/ChampDate.h"

#include "base/DatesFr.h"
#include "base/Dialogues.h"
#include "base/Horloge.h"
#include "ui/T_FrmPI.h"

#include <QCalendarWidget>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>

namespace velorin {

namespace {

// The longest text a date is typed as: "dd/mm/yyyy".
constexpr int longueurMaximale = 10;

// Walks up the parents to the nearest T_FrmPI; null when there is none, such as for a field not
// yet placed in a screen.
T_FrmPI* ecranDe(const QWidget* champ)
{
    for (QWidget* w = champ->parentWidget(); w; w = w->parentWidget())
        if (auto* ecran = qobject_cast<T_FrmPI*>(w)) return ecran;
    return nullptr;
}

} // namespace

ChampDate::ChampDate(QWidget* parent)
    : QDateEdit(parent)
{
    setCalendarPopup(true);
    setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    setMinimumDate(QDate(1900, 1, 1));
    // A single space rather than an empty string, since an empty special value text turns Qt's
    // special value off.
    setSpecialValueText(QStringLiteral(" "));
    setDate(minimumDate());
    // The text being typed is read once, when the typing ends.
    setKeyboardTracking(false);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 36);
    if (QCalendarWidget* calendrier = calendarWidget()) {
        calendrier->installEventFilter(this);
        // A click or an activation in the calendar reports the chosen date at once.
        connect(calendrier, &QCalendarWidget::clicked, this, &ChampDate::valider);
        connect(calendrier, &QCalendarWidget::activated, this, &ChampDate::valider);
    }
    // While free text is pending, valider is skipped here: terminerSaisie reads the text and
    // validates it instead.
    connect(this, &QDateEdit::editingFinished, this, [this] {
        if (!saisieLibre_) valider();
    });
}

QDate ChampDate::valeur() const
{
    const QDate d = date();
    return d == minimumDate() ? QDate() : d;
}

void ChampDate::setValeur(const QDate& date)
{
    saisieLibre_ = false;
    // derniere_ follows the shown date, so a later valider finds no change and emits nothing. Any
    // pending typing is dropped.
    derniere_ = date.isValid() ? date : QDate();
    setDate(derniere_.isValid() ? derniere_ : minimumDate());
}

void ChampDate::saisir(const QDate& date)
{
    saisieLibre_ = false;
    // Unlike setValeur, derniere_ is left alone, so valider emits dateModifiee when the date
    // differs from the last one.
    setDate(date.isValid() ? date : minimumDate());
    valider();
}

void ChampDate::valider()
{
    const QDate actuelle = valeur();
    // For example, with derniere_ null and the field set to 31/03/2027, the first call emits the
    // signal and a second call emits nothing.
    if (actuelle == derniere_) return;
    derniere_ = actuelle;
    emit dateModifiee();
}

QDate ChampDate::lire(const QString& texte)
{
    QString t = texte.trimmed();
    if (t.isEmpty()) return {};
    bool chiffres = true;
    for (const QChar c : t) chiffres = chiffres && c.isDigit();
    // Six or eight digits get slashes: "310327" becomes "31/03/27" and "31032027" becomes
    // "31/03/2027". Any other text goes to dates::lireCourte as typed.
    if (chiffres && (t.size() == 8 || t.size() == 6)) t = t.left(2) + u'/' + t.mid(2, 2) + u'/' + t.mid(4);
    return dates::lireCourte(t);
}

bool ChampDate::terminerSaisie()
{
    // Nothing is being typed, so there is nothing to refuse.
    if (!saisieLibre_) return true;
    saisieLibre_ = false;
    const QString texte = lineEdit()->text().trimmed();
    const QDate lue = lire(texte);
    // The date must lie strictly after the minimum, since the minimum means empty, so a typed
    // "01/01/1900" is refused. An empty text empties the field.
    if (texte.isEmpty() || (lue.isValid() && lue > minimumDate() && lue <= maximumDate())) {
        setDate(texte.isEmpty() ? minimumDate() : lue);
        valider();
        return true;
    }
    // The field shows again what it showed before the typing.
    setDate(avantSaisie_);
    // When no Dialogues is found, no message is shown, but the field is still restored and false
    // returned.
    if (Dialogues* d = dialoguesEcran())
        d->avertissement(u"« "_qs + texte + u" » n'est pas une date valide : tapez la date sous la forme jj/mm/aaaa "_qs
            + u"(par exemple 31/03/2027) ou choisissez-la dans le calendrier."_qs);
    return false;
}

bool ChampDate::terminerSaisies(QWidget* dans)
{
    bool lues = true;
    // Every field is read, even after a failure, so each bad field gets its message and is
    // restored.
    for (ChampDate* champ : dans->findChildren<ChampDate*>())
        if (!champ->terminerSaisie()) lues = false;
    return lues;
}

void ChampDate::afficherSaisie(const QString& saisi)
{
    // Qt's date field would put its date back at the cursor's first move: it is not told.
    const QSignalBlocker blocage(lineEdit());
    lineEdit()->setText(saisi);
}

void ChampDate::commencerSaisie()
{
    // avantSaisie_ is recorded only at the first key of a typing, so the date to restore stays the
    // one shown before it.
    if (!saisieLibre_) avantSaisie_ = date();
    saisieLibre_ = true;
}

QDate ChampDate::depart() const
{
    // Order of choice: the dateDepart callback, then the screen's clock, then the system date.
    QDate d = dateDepart ? dateDepart() : QDate();
    if (!d.isValid())
        if (const T_FrmPI* ecran = ecranDe(this)) d = ecran->contexte().services.horloge.aujourdhui();
    return d.isValid() ? d : QDate::currentDate();
}

Dialogues* ChampDate::dialoguesEcran() const
{
    if (dialogues) return dialogues;
    const T_FrmPI* ecran = ecranDe(this);
    return ecran ? &ecran->dialogues() : nullptr;
}

QValidator::State ChampDate::validate(QString& texte, int& position) const
{
    // Intermediate keeps any typed text in the line edit without Qt refusing or correcting it.
    if (saisieLibre_) return QValidator::Intermediate;
    return QDateEdit::validate(texte, position);
}

void ChampDate::fixup(QString& texte) const
{
    if (!saisieLibre_) QDateEdit::fixup(texte);
}

void ChampDate::keyPressEvent(QKeyEvent* evenement)
{
    if (isReadOnly()) {
        QDateEdit::keyPressEvent(evenement);
        return;
    }
    const int touche = evenement->key();
    const bool modificateur = evenement->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const QString texte = evenement->text();
    if (touche == Qt::Key_Delete) {
        // Delete empties the field: the way to take a date back.
        saisieLibre_ = false;
        setDate(minimumDate());
        valider();
        return;
    }
    if (!modificateur && texte.size() == 1 && texte.at(0).isPrint() && touche != Qt::Key_Escape) {
        // Typing is plain text: the first character replaces what the field showed.
        QString saisi = saisieLibre_ ? lineEdit()->text() : QString();
        commencerSaisie();
        // Characters past the tenth are dropped.
        if (saisi.size() < longueurMaximale) saisi += texte;
        afficherSaisie(saisi);
        return;
    }
    if (touche == Qt::Key_Backspace && !modificateur) {
        // On a field showing a date, Backspace starts typing from its text less the last
        // character, e.g. "31/03/2027" becomes "31/03/202". On an empty field it starts from
        // nothing.
        QString saisi = saisieLibre_ ? lineEdit()->text() : (estVide() ? QString() : lineEdit()->text());
        commencerSaisie();
        saisi.chop(1);
        afficherSaisie(saisi);
        return;
    }
    if (saisieLibre_) {
        switch (touche) {
        case Qt::Key_Escape:
            // Escape forgets the typing, not the screen.
            saisieLibre_ = false;
            setDate(avantSaisie_);
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Enter with an unreadable text stops here; a readable one goes on to Qt's own
            // handling.
            if (!terminerSaisie()) return;
            break;
        default:
            // Other keys wait for the typing to end.
            if (touche != Qt::Key_Tab && touche != Qt::Key_Backtab) return;
            break;
        }
    }
    if (estVide() && (touche == Qt::Key_Up || touche == Qt::Key_Down)) {
        // Stepping an empty field starts from a date near the one wanted, not from 1900.
        setDate(depart());
        setCurrentSection(QDateTimeEdit::DaySection);
    }
    QDateEdit::keyPressEvent(evenement);
}

bool ChampDate::event(QEvent* evenement)
{
    // Tab leaves the field (the typed date read first) rather than stepping through its parts.
    if (evenement->type() == QEvent::KeyPress) {
        const int touche = static_cast<QKeyEvent*>(evenement)->key();
        if ((touche == Qt::Key_Tab || touche == Qt::Key_Backtab) && !isReadOnly()) {
            // On an unreadable date, focus stays and the key is still consumed.
            if (terminerSaisie()) QWidget::focusNextPrevChild(touche == Qt::Key_Tab);
            return true;
        }
    }
    return QDateEdit::event(evenement);
}

void ChampDate::focusOutEvent(QFocusEvent* evenement)
{
    // The result is not used: an unreadable text is reported and the earlier date restored, and
    // focus leaves anyway.
    terminerSaisie();
    QDateEdit::focusOutEvent(evenement);
}

bool ChampDate::focusNextPrevChild(bool suivant)
{
    // Returning true without moving focus keeps the user on the unreadable text.
    if (!terminerSaisie()) return true;
    return QWidget::focusNextPrevChild(suivant);
}

bool ChampDate::eventFilter(QObject* objet, QEvent* evenement)
{
    if (evenement->type() == QEvent::Show && objet == calendarWidget()) {
        // The calendar is chosen from: a text being typed is forgotten.
        if (saisieLibre_) {
            saisieLibre_ = false;
            setDate(avantSaisie_);
        }
        // With remplirALOuverture, the starting date is put in as typed, so dateModifiee is
        // emitted.
        if (estVide() && remplirALOuverture && dateDepart && dateDepart().isValid()) {
            saisir(dateDepart());
        } else if (estVide()) {
            // The calendar of an empty field opens on its starting date.
            QCalendarWidget* calendrier = calendarWidget();
            // Signals are blocked so that showing the starting date in the calendar is not taken
            // as a choice; the field stays empty.
            const QSignalBlocker blocage(calendrier);
            const QDate d = depart();
            calendrier->setSelectedDate(d);
            calendrier->setCurrentPage(d.year(), d.month());
        }
    }
    return QDateEdit::eventFilter(objet, evenement);
}

} // namespace velorin
