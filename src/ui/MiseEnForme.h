#pragma once

// Small helpers the entry screens share to lay out their fields.

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>

#include <initializer_list>

namespace velorin::miseEnForme {

// A caption whose mnemonic gives the focus to its field.
inline QLabel* etiquette(const QString& texte, QWidget* champ, QWidget* parent)
{
    auto* label = new QLabel(texte, parent);
    label->setBuddy(champ);
    return label;
}

// A field the user reads but does not type into: out of the tab order, drawn as text.
inline void lectureSeule(QLineEdit* champ)
{
    champ->setReadOnly(true);
    champ->setFocusPolicy(Qt::ClickFocus);
    QPalette p = champ->palette();
    p.setColor(QPalette::Base, p.color(QPalette::Window));
    champ->setPalette(p);
}

// Fields side by side, pushed to the left unless told to stretch themselves.
inline QHBoxLayout* rangee(std::initializer_list<QWidget*> champs, bool etirer = true)
{
    auto* r = new QHBoxLayout;
    r->setContentsMargins(0, 0, 0, 0);
    r->setSpacing(4);
    for (QWidget* w : champs) r->addWidget(w);
    if (etirer) r->addStretch(1);
    return r;
}

} // namespace velorin::miseEnForme
