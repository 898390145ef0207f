/*
 * About dialog built on the screen base class. It shows a title, a subtitle and a three-row grid:
 * the program version, the program folder and the data folder. Each of the two folder rows has a
 * button that opens the folder through the platform service, and Ok accepts the dialog. The paths
 * come from the common data module of the context. The labels show them with native separators,
 * while the buttons receive them as stored.
 */
#include "app/screens/TFrmApropos.h"

#include "base/Plateforme.h"
#include "base/Version.h"
#include "store/DMCommun.h"

#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace velorin {

TFrmApropos::TFrmApropos(ContexteEcrans& contexte, QWidget* parent)
    : T_FrmPI(contexte, parent)
{
    setWindowTitle(u"A propos"_qs);
    setWindowFlag(Qt::WindowMinMaxButtonsHint, false);

    auto* principale = new QVBoxLayout(centre());
    principale->setContentsMargins(24, 20, 24, 16);
    principale->setSpacing(14);

    auto* titre = new QLabel(QStringLiteral("Velorin"), centre());
    titre->setObjectName(QStringLiteral("lbTitre"));
    QFont police = titre->font();
    // The title font scales the default point size by 2.4; for example 9 pt becomes 21.6 pt.
    police.setPointSizeF(police.pointSizeF() * 2.4);
    police.setBold(true);
    titre->setFont(police);
    auto* sousTitre = new QLabel(u"Logiciel de gestion de chambres d'hôtes"_qs, centre());
    sousTitre->setObjectName(QStringLiteral("lbSousTitre"));
    principale->addWidget(titre);
    principale->addWidget(sousTitre);

    auto* grille = new QGridLayout;
    grille->setHorizontalSpacing(12);
    grille->setVerticalSpacing(10);
    grille->setColumnStretch(1, 1);
    // Adds one row: a plain label in column 0, and in column 1 a bold, mouse-selectable, wrapped
    // value that takes the grid's spare width through the stretch set above. Only the value gets
    // an object name, so it can be found by that name.
    const auto ligne = [&](int rang, const QString& libelle, const QString& valeur, const char* nom) {
        auto* l = new QLabel(libelle, centre());
        auto* v = new QLabel(valeur, centre());
        v->setObjectName(QLatin1String(nom));
        v->setTextInteractionFlags(Qt::TextSelectableByMouse);
        v->setWordWrap(true);
        QFont gras = v->font();
        gras.setBold(true);
        v->setFont(gras);
        grille->addWidget(l, rang, 0, Qt::AlignLeft | Qt::AlignVCenter);
        grille->addWidget(v, rang, 1);
    };
    // Puts a folder button in column 2 of the given row. The folder string is captured by value,
    // so the button opens the path read when the dialog was built.
    const auto bouton = [&](int rang, const QString& dossier, const char* nom) {
        auto* b = new QToolButton(centre());
        b->setObjectName(QLatin1String(nom));
        b->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
        b->setToolTip(u"Affiche le contenu du répertoire"_qs);
        b->setAutoRaise(true);
        connect(
            b, &QToolButton::clicked, this, [this, dossier] { this->contexte().services.plateforme.ouvrir(dossier); });
        grille->addWidget(b, rang, 2);
        return b;
    };

    // The displayed paths use native separators; the buttons below get the untouched paths.
    const QString programme = QDir::toNativeSeparators(commun().dossierProgramme());
    const QString donnees = QDir::toNativeSeparators(commun().dossierDonnees());
    ligne(0, u"Version du programme :"_qs, texteVersionProgramme(), "lbVersion");
    ligne(1, u"Dossier de l'application :"_qs, programme, "lbDossierProgramme");
    btnProgramme_ = bouton(1, commun().dossierProgramme(), "BtnDossierProgramme");
    ligne(2, u"Dossier des données :"_qs, donnees, "lbDossierDonnees");
    btnDonnees_ = bouton(2, commun().dossierDonnees(), "BtnDossierDonnees");
    principale->addLayout(grille);
    principale->addStretch(1);

    QPushButton* ok = ajouterBouton(u"&Ok"_qs, QStringLiteral("BtnOk"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    // Initial size. Without min/max buttons the dialog can still be resized by its border.
    resize(560, 300);
}

} // namespace velorin
