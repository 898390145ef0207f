#pragma once

#include <QDate>
#include <QDateEdit>

#include <functional>

namespace velorin {

class Dialogues;

// The date field of every screen. It may be empty (its minimum date is shown blank). A date
// is chosen in its calendar, which opens on the field's date or, when empty, on its starting
// date (today unless told otherwise), or typed as "31/03/2027", "31032027", "31/3/27" or
// "310327": typing is plain text, read when the field is left, Enter or Tab is pressed, or the
// screen is confirmed. A text that is no date gets a French message and the field goes back to
// the date it showed before, so that nothing wrong is ever stored. Delete empties the field.
class ChampDate : public QDateEdit {
    Q_OBJECT
public:
    explicit ChampDate(QWidget* parent = nullptr);

    // Null when empty.
    QDate valeur() const;
    bool estVide() const { return !valeur().isValid(); }
    // Shows the date (null empties the field) without counting it as the user's.
    void setValeur(const QDate& date);
    // As the user would: the date is put in and counts as typed.
    void saisir(const QDate& date);

    // Reads the text being typed, if any: false when it is no date (the message was given
    // and the field shows its previous date again).
    bool terminerSaisie();
    // terminerSaisie on every date field inside the widget; false when one was no date.
    static bool terminerSaisies(QWidget* dans);
    // A typed text as a date: "dd/mm/yyyy", "d/m/yy", "ddmmyyyy" or "ddmmyy"; invalid when it
    // is none (an empty text too).
    static QDate lire(const QString& texte);

    // The month an empty field's calendar opens on and the day typing starts from (today,
    // by the screen's clock, when not set or null).
    std::function<QDate()> dateDepart;
    // Opening the calendar of the empty field first puts dateDepart in it, as typed (when
    // dateDepart gives a date).
    bool remplirALOuverture = false;
    // Where the message about an unreadable date goes; the screen's when not set.
    Dialogues* dialogues = nullptr;

signals:
    // The user typed or chose a date other than the one shown before (null when emptied).
    void dateModifiee();

protected:
    // While a text is typed, Qt's own reading of it stays out: it would turn 31/02 into 28/02.
    QValidator::State validate(QString& texte, int& position) const override;
    void fixup(QString& texte) const override;
    bool event(QEvent* evenement) override;
    void keyPressEvent(QKeyEvent* evenement) override;
    void focusOutEvent(QFocusEvent* evenement) override;
    bool focusNextPrevChild(bool suivant) override;
    bool eventFilter(QObject* objet, QEvent* evenement) override;

private:
    void valider();
    void commencerSaisie();
    void afficherSaisie(const QString& saisi);
    QDate depart() const;
    Dialogues* dialoguesEcran() const;

    QDate derniere_;
    QDate avantSaisie_; // what the field showed when the typing began
    bool saisieLibre_ = false; // a text is being typed
};

} // namespace velorin
