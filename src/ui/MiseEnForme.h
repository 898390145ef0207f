#pragma once

// Small helpers the entry screens share to lay out their fields.

#include <QGridLayout>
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

// A field as wide as `caracteres` digits, and at most half as wide again.
inline void largeurCaracteres(QWidget* champ, int caracteres)
{
    const int largeur = champ->fontMetrics().horizontalAdvance(QString(caracteres, QLatin1Char('0'))) + 20;
    champ->setMinimumWidth(largeur);
    champ->setMaximumWidth(largeur * 3 / 2);
}

// The grid of a panel's content, with the margins and spacing of the entry panels.
inline QGridLayout* grillePanneau(QWidget* contenu)
{
    auto* g = new QGridLayout(contenu);
    g->setContentsMargins(8, 6, 8, 8);
    g->setHorizontalSpacing(8);
    g->setVerticalSpacing(6);
    return g;
}

} // namespace velorin::miseEnForme
