/*
 * Chooses how mails are sent, among four exclusive modes held by radio buttons in one
 * `QButtonGroup`. The constructor picks the starting mode from the stored settings, with direct
 * sending first, then the assistant, then a named mail program, and the desktop mail program
 * otherwise. `actualiserControles` enables the program fields only in the second mode. `reglages`
 * turns the chosen mode into a `ReglagesMessagerie`, with every other key left at its default.
 * `Valider` checks the program file or the SMTP host before writing the settings.
 */
#include "settings/screens/TFrmParamMessagerie.h"

#include "base/Dialogues.h"
#include "settings/screens/TFrmParamConnect.h"
#include "store/DMCommun.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace velorin {

TFrmParamMessagerie::TFrmParamMessagerie(ContexteEcrans& contexte, QWidget* parent)
    : T_FrmSaisieStd(contexte, parent)
{
    setWindowTitle(u"Paramétrage de l'envoi des mails"_qs);

    auto* disposition = new QVBoxLayout(centre());
    disposition->setContentsMargins(16, 16, 16, 12);
    disposition->setSpacing(10);

    rbAncien_ = new QRadioButton(u"Ouvrir le mail dans le logiciel de messagerie de l'ordinateur"_qs, centre());
    rbAncien_->setObjectName(QStringLiteral("rbAncien"));
    rbVista_ = new QRadioButton(
        u"Ouvrir le mail dans le logiciel de messagerie de l'ordinateur, en fermant d'abord ce programme :"_qs,
        centre());
    rbVista_->setObjectName(QStringLiteral("rbVista"));
    rbAssistant_
        = new QRadioButton(u"Créer manuellement un mail, et s'aider de l'assistant à la saisie des mails"_qs, centre());
    rbAssistant_->setObjectName(QStringLiteral("rbAssistant"));
    rbCompte_ = new QRadioButton(
        u"Envoyer directement les mails par votre compte de messagerie (SMTP), les documents en pièce jointe"_qs,
        centre());
    rbCompte_->setObjectName(QStringLiteral("rbCompte"));
    btnCompte_ = new QPushButton(u"Compte de messagerie..."_qs, centre());
    btnCompte_->setObjectName(QStringLiteral("BtnCompte"));
    // The group makes the four buttons exclusive, and its `buttonToggled` signal refreshes the
    // enabled fields on every change.
    auto* groupe = new QButtonGroup(this);
    groupe->addButton(rbAncien_);
    groupe->addButton(rbVista_);
    groupe->addButton(rbAssistant_);
    groupe->addButton(rbCompte_);

    edProgMail_ = new QLineEdit(centre());
    edProgMail_->setObjectName(QStringLiteral("edProgMail"));
    btnParcourir_ = new QPushButton(u"Parcourir"_qs, centre());
    btnParcourir_->setObjectName(QStringLiteral("BtnParcourir"));
    cbFermerProg_ = new QCheckBox(u"Ce programme doit être fermé avant de créer un mail"_qs, centre());
    cbFermerProg_->setObjectName(QStringLiteral("cbFermerProg"));
    cbGarderFerme_ = new QCheckBox(u"Garder le programme fermé ensuite"_qs, centre());
    cbGarderFerme_->setObjectName(QStringLiteral("cbGarderFerme"));

    // The second mode's program and boxes sit under its radio button.
    auto* vista = new QGridLayout;
    vista->setContentsMargins(28, 0, 0, 4);
    vista->setHorizontalSpacing(8);
    vista->addWidget(edProgMail_, 0, 0);
    vista->addWidget(btnParcourir_, 0, 1);
    vista->addWidget(cbFermerProg_, 1, 0, 1, 2);
    vista->addWidget(cbGarderFerme_, 2, 0, 1, 2);

    disposition->addWidget(rbAncien_);
    disposition->addWidget(rbVista_);
    disposition->addLayout(vista);
    disposition->addWidget(rbAssistant_);
    disposition->addWidget(rbCompte_);
    auto* compte = new QHBoxLayout;
    compte->setContentsMargins(28, 0, 0, 4);
    compte->addWidget(btnCompte_);
    compte->addStretch(1);
    disposition->addLayout(compte);
    disposition->addStretch(1);

    // The modes are tested in a fixed order. For example, stored settings with `envoiDirect` true
    // and a program name select the SMTP mode, and the program name is not shown.
    const ReglagesMessagerie lus = commun().info().messagerie();
    if (lus.envoiDirect) {
        rbCompte_->setChecked(true);
    } else if (lus.assistant) {
        rbAssistant_->setChecked(true);
    } else if (!lus.nomProgMail.isEmpty()) {
        rbVista_->setChecked(true);
        edProgMail_->setText(lus.nomProgMail);
        cbFermerProg_->setChecked(lus.fermerProg);
        cbGarderFerme_->setChecked(lus.garderFerme);
    } else {
        rbAncien_->setChecked(true);
    }
    // Called once before the signal is connected, so the fields start in the state that matches
    // the mode read.
    actualiserControles();

    connect(groupe, &QButtonGroup::buttonToggled, this, &TFrmParamMessagerie::actualiserControles);
    connect(btnParcourir_, &QPushButton::clicked, this, &TFrmParamMessagerie::Parcourir);
    connect(btnCompte_, &QPushButton::clicked, this, [this] {
        rbCompte_->setChecked(true);
        // The SMTP mode is checked before the account dialog opens. The host it stores is read
        // again by `Valider`, so a host entered here counts at OK.
        TFrmParamConnect::Editer(this->contexte(), InfoIni::Connexion::Mail, this);
    });
    resize(700, 340);
}

TFrmParamMessagerie::Mode TFrmParamMessagerie::mode() const
{
    if (rbCompte_->isChecked()) return Mode::Compte;
    if (rbAssistant_->isChecked()) return Mode::Assistant;
    if (rbVista_->isChecked()) return Mode::Vista;
    return Mode::Ancien;
}

void TFrmParamMessagerie::actualiserControles()
{
    const bool vista = rbVista_->isChecked();
    edProgMail_->setEnabled(vista);
    cbFermerProg_->setEnabled(vista);
    cbGarderFerme_->setEnabled(vista);
}

void TFrmParamMessagerie::Parcourir()
{
    // Choosing a program implies the second mode; checking the button also enables its fields
    // through the group's signal.
    rbVista_->setChecked(true);
#ifdef Q_OS_WIN
    const QString filtre = u"Applications (*.exe)"_qs;
#else
    const QString filtre = u"Applications (*)"_qs;
#endif
    // Starts in the folder of the program already typed, or at the dialog's default when the field
    // is empty.
    const QString depart = edProgMail_->text().isEmpty() ? QString() : QFileInfo(edProgMail_->text()).absolutePath();
    const QString choisi = dialogues().choisirFichierAOuvrir(u"Logiciel de messagerie"_qs, depart, filtre);
    // A cancelled dialog returns an empty name and keeps the current text.
    if (!choisi.isEmpty()) edProgMail_->setText(choisi);
}

ReglagesMessagerie TFrmParamMessagerie::reglages() const
{
    // Fields not set by the chosen mode keep their defaults. For example, choosing the assistant
    // writes no program name, even when one is still typed in the field.
    ReglagesMessagerie r;
    switch (mode()) {
    case Mode::Ancien: break;
    case Mode::Vista:
        r.nomProgMail = edProgMail_->text().trimmed();
        r.fermerProg = cbFermerProg_->isChecked();
        r.garderFerme = cbGarderFerme_->isChecked();
        break;
    case Mode::Assistant: r.assistant = true; break;
    case Mode::Compte: r.envoiDirect = true; break;
    }
    return r;
}

bool TFrmParamMessagerie::Valider()
{
    const ReglagesMessagerie r = reglages();
    if (mode() == Mode::Vista) {
        // The name is the trimmed field text, so a field of only spaces counts as empty.
        if (r.nomProgMail.isEmpty()) {
            dialogues().avertissement(u"Vous devez indiquer le nom du programme de messagerie à ouvrir, en cliquant "
                                      u"sur le bouton Parcourir."_qs);
            return false;
        }
        // `isFile` is false both for a missing path and for a folder.
        if (!QFileInfo(r.nomProgMail).isFile()) {
            dialogues().avertissement(u"Le programme de messagerie que vous avez indiqué n'existe pas."_qs);
            return false;
        }
    }
    // The host is read from the stored settings, not from this screen, so it must have been saved
    // through the account dialog.
    if (mode() == Mode::Compte && commun().info().connexion(InfoIni::Connexion::Mail).hote.trimmed().isEmpty()) {
        dialogues().avertissement(u"Indiquez le serveur d'envoi (SMTP) de votre compte de messagerie, en cliquant sur "
                                  u"le bouton « Compte de messagerie »."_qs);
        return false;
    }
    // All the keys are written together; when writing fails, the screen stays open.
    if (!commun().info().setMessagerie(r)) {
        dialogues().erreur(InfoIni::messageEcritureImpossible());
        return false;
    }
    return true;
}

} // namespace velorin
