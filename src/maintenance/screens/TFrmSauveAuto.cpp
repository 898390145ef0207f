/*
 * Shows an automatic backup in a borderless, always-on-top dialog and runs it synchronously.
 * executer builds the window on the stack and calls sauvegarder. sauvegarder reads the backup
 * settings from commun's info, writes their text into the label, and passes the bar to
 * sauvegardeAutomatique through a ProgressionEcran. It then either reports the failure or switches
 * the window to its finished state.
 */
#include "maintenance/screens/TFrmSauveAuto.h"

#include "base/Dialogues.h"
#include "base/Horloge.h"
#include "maintenance/SauvegardeAuto.h"
#include "store/DMCommun.h"

#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace velorin {

TFrmSauveAuto::TFrmSauveAuto(DMCommun& commun, Services services, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , commun_(commun)
    , services_(services)
{
    setObjectName(QStringLiteral("TFrmSauveAuto"));
    setWindowTitle(QStringLiteral("Sauvegarde automatique en cours..."));
    // With no title bar, the boxed frame draws the window's border, and the bold label below
    // repeats the title.
    auto* cadre = new QFrame(this);
    cadre->setFrameShape(QFrame::Box);
    auto* externe = new QVBoxLayout(this);
    externe->setContentsMargins(0, 0, 0, 0);
    externe->addWidget(cadre);
    auto* d = new QVBoxLayout(cadre);
    d->setContentsMargins(16, 12, 16, 12);
    auto* titre = new QLabel(windowTitle(), cadre);
    QFont gras = titre->font();
    gras.setBold(true);
    titre->setFont(gras);
    d->addWidget(titre);
    lbMessage_ = new QLabel(cadre);
    lbMessage_->setObjectName(QStringLiteral("lbMessage"));
    lbMessage_->setWordWrap(true);
    d->addWidget(lbMessage_);
    barre_ = new QProgressBar(cadre);
    barre_->setObjectName(QStringLiteral("BarreProg"));
    barre_->setTextVisible(false);
    d->addWidget(barre_);
    btnOk_ = new QPushButton(QStringLiteral("OK"), cadre);
    btnOk_->setObjectName(QStringLiteral("btnOk"));
    btnOk_->setVisible(false);
    d->addWidget(btnOk_, 0, Qt::AlignHCenter);
    connect(btnOk_, &QPushButton::clicked, this, &QDialog::accept);
    // The label keeps the settings text: only the bar follows the work.
    progression_ = std::make_unique<ProgressionEcran>(nullptr, barre_, services_.horloge);
    setMinimumWidth(460);
}

bool TFrmSauveAuto::executer(DMCommun& commun, Services services, const QString& prefixe, bool attendre)
{
    // The window lives on the stack and is destroyed when executer returns, so without attendre it
    // disappears as soon as the backup ends.
    TFrmSauveAuto fenetre(commun, services);
    return fenetre.sauvegarder(prefixe, attendre);
}

bool TFrmSauveAuto::sauvegarder(const QString& prefixe, bool attendre)
{
    show();
    raise();
    const ReglagesSauvegardeAuto reglages = lireReglagesSauvegardeAuto(commun_.info());
    lbMessage_->setText(texteSauvegardeAuto(reglages));
    // Called after show, raise and the settings text, and just before the blocking backup call, so
    // the window's first state is already in place when it runs.
    progression_->traiterEvenements();
    ResultatSauvegarde resultat;
    {
        // The block limits the wait cursor to the backup call itself, before any message or button
        // is shown.
        CurseurAttente attente;
        resultat = sauvegardeAutomatique(reglages, commun_.dossierDonnees(), prefixe, services_.horloge.aujourdhui(),
            progression_.get(), serveurDesDonnees(commun_));
    }
    barre_->setVisible(false);
    // On failure the window is hidden before the error dialog, so this stay-on-top window does not
    // cover it. The message also goes to the event trace.
    if (!resultat.reussie) {
        hide();
        commun_.TracerEvenement(resultat.message);
        services_.dialogues.erreur(resultat.message);
        return false;
    }
    lbMessage_->setText(QStringLiteral("Sauvegarde terminée."));
    btnOk_->setVisible(true);
    btnOk_->setFocus();
    // exec blocks until OK triggers accept. Without attendre, true is returned with the finished
    // window still shown.
    if (attendre) exec();
    return true;
}

} // namespace velorin
