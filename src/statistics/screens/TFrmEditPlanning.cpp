#include "statistics/screens/TFrmEditPlanning.h"

#include "base/Dialogues.h"
#include "base/Erreur.h"
#include "base/Horloge.h"
#include "billing/Recettes.h"
#include "billing/screens/ImpressionEcritures.h"
#include "ui/ChampDate.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace velorin {

TFrmEditPlanning::TFrmEditPlanning(ContexteEcrans& contexte, int mode, QWidget* parent)
    : T_FrmPI(contexte, parent)
    , mode_(mode)
{
    setWindowTitle(mode == ListeDepenses ? u"Liste des dépenses"_qs : u"Liste des recettes"_qs);
    auto* grille = new QGridLayout(centre());
    lblExplication_ = new QLabel(u"Liste pour la période du "_qs, centre());
    lblExplication_->setObjectName(QStringLiteral("lbExplication"));
    edDateDeb_ = new ChampDate(centre());
    edDateDeb_->setObjectName(QStringLiteral("edDateDeb"));
    edDateFin_ = new ChampDate(centre());
    edDateFin_->setObjectName(QStringLiteral("edDateFin"));
    const QDate aujourdhui = contexte.services.horloge.aujourdhui();
    const QDate premier(aujourdhui.year(), aujourdhui.month(), 1);
    edDateDeb_->setValeur(premier);
    edDateFin_->setValeur(premier.addMonths(1).addDays(-1));
    grille->addWidget(lblExplication_, 0, 0);
    grille->addWidget(edDateDeb_, 0, 1);
    grille->addWidget(new QLabel(u"au"_qs, centre()), 0, 2);
    grille->addWidget(edDateFin_, 0, 3);

    cbTri_ = new QComboBox(centre());
    cbTri_->setObjectName(QStringLiteral("cbTri"));
    // In the order of TriEcritures.
    cbTri_->addItems({u"Par ordre de saisie"_qs, u"Par date"_qs, u"Par mode de paiement et date"_qs,
        u"Par nature et mode de paiement"_qs});
    cbTri_->setCurrentIndex(TriEcritures::Saisie);
    grille->addWidget(new QLabel(u"Tri"_qs, centre()), 1, 0);
    grille->addWidget(cbTri_, 1, 1, 1, 3);

    cbApercu_ = new QCheckBox(u"Aperçu"_qs, centre());
    cbApercu_->setObjectName(QStringLiteral("cbApercu"));
    cbApercu_->setChecked(true);
    grille->addWidget(cbApercu_, 2, 0, 1, 4);
    grille->setRowStretch(3, 1);

    auto* imprimer = ajouterBouton(u"&Imprimer"_qs, QStringLiteral("BtnImprimer"));
    auto* quitter = ajouterBouton(u"&Quitter"_qs, QStringLiteral("BtnQuitter"));
    connect(imprimer, &QPushButton::clicked, this, &TFrmEditPlanning::Imprimer);
    connect(quitter, &QPushButton::clicked, this, [this] { close(); });

    impression_ = [this](int typeEcr, bool apercu, int tri, QDate debut, QDate fin) {
        return ImprimerEcritures(this->contexte(), typeEcr, apercu, tri, debut, fin, this);
    };
    resize(470, 150);
}

void TFrmEditPlanning::Imprimer()
{
    if (!ChampDate::terminerSaisies(this)) return;
    QDate debut = edDateDeb_->valeur();
    QDate fin = edDateFin_->valeur();
    if (!debut.isValid() || !fin.isValid()) {
        dialogues().information(u"Vous devez saisir les dates de début et de fin de la période."_qs);
        return;
    }
    if (debut > fin) {
        std::swap(debut, fin);
        edDateDeb_->setValeur(debut);
        edDateFin_->setValeur(fin);
    }
    const int typeEcr = mode_ == ListeDepenses ? TypeEcriture::Depense : TypeEcriture::Recette;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        impression_(typeEcr, cbApercu_->isChecked(), cbTri_->currentIndex(), debut, fin);
    } catch (const std::exception& e) {
        QApplication::restoreOverrideCursor();
        dialogues().erreur(u"Une erreur est survenue lors de l'édition du rapport : "_qs + texteErreur(e));
        return;
    }
    QApplication::restoreOverrideCursor();
}

} // namespace velorin
