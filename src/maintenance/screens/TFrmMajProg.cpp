/*
 * Shows the running program's version and instructions that name the download site. The
 * constructor builds a bold version label, a read-only text area and a Quitter button that accepts
 * the dialog. preparerAffichage fills in the content each time the screen is prepared, and also
 * makes the MAJ folder under the data folder.
 */
#include "maintenance/screens/TFrmMajProg.h"

#include "base/Dialogues.h"
#include "base/Version.h"
#include "base/VersionNumeros.h"
#include "store/DMCommun.h"

#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace velorin {

TFrmMajProg::TFrmMajProg(ContexteEcrans& contexte, QWidget* parent)
    : T_FrmPI(contexte, parent)
{
    setWindowTitle(u"Mise à jour du programme"_qs);
    setMinimumHeight(360);
    auto* disposition = new QVBoxLayout(centre());
    disposition->setContentsMargins(12, 12, 12, 8);
    disposition->addWidget(new QLabel(u"Version actuelle du programme :"_qs, centre()));
    lbVersion_ = new QLabel(centre());
    lbVersion_->setObjectName(u"lbVersion"_qs);
    QFont gras = lbVersion_->font();
    gras.setBold(true);
    lbVersion_->setFont(gras);
    disposition->addWidget(lbVersion_);
    memoMaj_ = new QPlainTextEdit(centre());
    memoMaj_->setObjectName(u"MemoMaj"_qs);
    memoMaj_->setReadOnly(true);
    disposition->addWidget(memoMaj_, 1);
    QPushButton* quitter = ajouterBouton(u"&Quitter"_qs, u"BtnQuitter"_qs);
    connect(quitter, &QPushButton::clicked, this, &TFrmMajProg::accept);
    resize(480, 360);
}

QString TFrmMajProg::adresseSite()
{
    // QStringLiteral needs a string literal, so VELORIN_ADRESSE_MAJ must expand to one.
    return QStringLiteral(VELORIN_ADRESSE_MAJ);
}

void TFrmMajProg::preparerAffichage()
{
    // The base preparation runs first, before this screen fills in its own content.
    T_FrmPI::preparerAffichage();
    const QString donnees = commun().dossierDonnees();
    // The folder is made only when a data folder is known; an empty path skips both the creation
    // and the error. mkpath succeeds when the folder already exists, so the error appears only on
    // a real failure.
    if (!donnees.isEmpty() && !QDir(donnees).mkpath(u"MAJ"_qs))
        dialogues().erreur(u"Impossible de créer le dossier "_qs + QDir(donnees).filePath(u"MAJ"_qs));
    const QString version = texteVersionProgramme();
    // An empty version text is shown as "Non définie".
    lbVersion_->setText(u"Version "_qs + (version.isEmpty() ? u"Non définie"_qs : version));
    // The lines are joined with newlines. The " " entry makes a near-blank line between the site
    // and the download instruction.
    memoMaj_->setPlainText(QStringList{u"Pour effectuer une mise à jour, connectez-vous au site internet suivant :"_qs,
        adresseSite(), u" "_qs, u"Et cliquez sur le bouton Télécharger."_qs,
        u"Exécutez ensuite le fichier téléchargé, après avoir fermé le programme "
        u"actuel."_qs}
                               .join(u'\n'));
}

} // namespace velorin
