#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QString>
#include <QWidget>

namespace velorin::test {

// Types a text into a widget as the keyboard would, one key press and release per character
// (QTest's key clicks do not reach Qt's date fields on the offscreen platform).
inline void taper(QWidget* cible, const QString& texte)
{
    for (const QChar c : texte) {
        const Qt::Key touche = c.isDigit() ? Qt::Key(Qt::Key_0 + c.digitValue())
            : c == u'/'                    ? Qt::Key_Slash
                                           : Qt::Key(c.toUpper().unicode());
        QKeyEvent appui(QEvent::KeyPress, touche, Qt::NoModifier, QString(c));
        QApplication::sendEvent(cible, &appui);
        QKeyEvent relache(QEvent::KeyRelease, touche, Qt::NoModifier, QString(c));
        QApplication::sendEvent(cible, &relache);
    }
}

// A key without text (Return, Tab, Delete...).
inline void touche(QWidget* cible, Qt::Key touche)
{
    QKeyEvent appui(QEvent::KeyPress, touche, Qt::NoModifier);
    QApplication::sendEvent(cible, &appui);
    QKeyEvent relache(QEvent::KeyRelease, touche, Qt::NoModifier);
    QApplication::sendEvent(cible, &relache);
}

} // namespace velorin::test
