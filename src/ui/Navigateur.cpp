/*
 * Builds a strip of flat tool buttons whose clicks become the widget's navigation signals, plus an
 * optional second group whose signals drive editing. Every button comes from bouton, which parents
 * it to the widget, so the widget owns it. The edit buttons exist only after
 * AjouterBoutonsEdition; until then their pointers stay null, and setEtatEdition does nothing, so
 * callers may call it on a navigator without them.
 */
#include "ui/Navigateur.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace velorin {

Navigateur::Navigateur(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Navig"));
    auto* disposition = new QHBoxLayout(this);
    // Zero margins and 2-pixel spacing keep the buttons packed against the widget's edges.
    disposition->setContentsMargins(0, 0, 0, 0);
    disposition->setSpacing(2);
    auto* btnPremier = bouton(QStringLiteral("BtnPremier"), QStringLiteral("|◀"), u"Premier"_qs);
    auto* btnPrecedent = bouton(QStringLiteral("BtnPrecedent"), QStringLiteral("◀"), u"Précédent"_qs);
    auto* btnSuivant = bouton(QStringLiteral("BtnSuivant"), QStringLiteral("▶"), u"Suivant"_qs);
    auto* btnDernier = bouton(QStringLiteral("BtnDernier"), QStringLiteral("▶|"), u"Dernier"_qs);
    // Added in this order, the buttons read first, prior, next, last from left to right.
    for (QToolButton* b : {btnPremier, btnPrecedent, btnSuivant, btnDernier}) disposition->addWidget(b);
    connect(btnPremier, &QToolButton::clicked, this, &Navigateur::premier);
    connect(btnPrecedent, &QToolButton::clicked, this, &Navigateur::precedent);
    connect(btnSuivant, &QToolButton::clicked, this, &Navigateur::suivant);
    connect(btnDernier, &QToolButton::clicked, this, &Navigateur::dernier);
}

void Navigateur::AjouterBoutonsEdition()
{
    // A non-null btnInserer_ means the buttons are already there; a second call returns here
    // instead of adding duplicate buttons and connections.
    if (btnInserer_) return;
    btnInserer_ = bouton(QStringLiteral("BtnInserer"), QStringLiteral("+"), u"Insérer"_qs);
    btnSupprimer_ = bouton(QStringLiteral("BtnSupprimer"), QStringLiteral("−"), u"Supprimer"_qs);
    btnEnregistrer_ = bouton(QStringLiteral("BtnEnregistrer"), QStringLiteral("✓"), u"Enregistrer"_qs);
    btnAnnuler_ = bouton(QStringLiteral("BtnAnnuler"), QStringLiteral("✗"), u"Annuler"_qs);
    // layout() is the QHBoxLayout made by the constructor, so the edit buttons follow the four
    // navigation buttons on the same row.
    for (QToolButton* b : {btnInserer_, btnSupprimer_, btnEnregistrer_, btnAnnuler_}) layout()->addWidget(b);
    connect(btnInserer_, &QToolButton::clicked, this, &Navigateur::inserer);
    connect(btnSupprimer_, &QToolButton::clicked, this, &Navigateur::supprimer);
    connect(btnEnregistrer_, &QToolButton::clicked, this, &Navigateur::enregistrer);
    connect(btnAnnuler_, &QToolButton::clicked, this, &Navigateur::annuler);
    // Starts with no entry in progress and no record, so only insert is enabled.
    setEtatEdition(false, false);
}

void Navigateur::setEtatEdition(bool enEdition, bool avecEnregistrement)
{
    if (!btnInserer_) return;
    btnInserer_->setEnabled(!enEdition);
    // With (false, false), only insert is enabled; with (false, true), insert and delete are
    // enabled.
    btnSupprimer_->setEnabled(enEdition || avecEnregistrement);
    btnEnregistrer_->setEnabled(enEdition);
    btnAnnuler_->setEnabled(enEdition);
}

QToolButton* Navigateur::bouton(const QString& nom, const QString& texte, const QString& bulle)
{
    auto* b = new QToolButton(this);
    b->setObjectName(nom);
    b->setText(texte);
    b->setToolTip(bulle);
    b->setAutoRaise(true);
    // NoFocus keeps a click from taking the keyboard focus away from the screen's controls.
    b->setFocusPolicy(Qt::NoFocus);
    b->setMinimumWidth(28);
    return b;
}

} // namespace velorin
