/*
 * Edits the single menu structure record: one row per dish below nombrePlats, each with a title
 * field and a Visible box. SourceMenus holds the stored TMenus. ouvrir shows it, and enEdition
 * compares it with what lire builds from the widgets. enregistrer passes the edited copy to
 * LignesSejour::ValiderMenus and keeps it, and annuler calls AnnulerMenus and shows the stored
 * record again. The constructor reads the record through OuvrirMenus before the source is created.
 * If that throws, the screen gets no source and OK is disabled.
 */
#include "reservations/screens/TFrmTypeRepas.h"

#include "base/Dialogues.h"
#include "base/Erreur.h"
#include "reservations/LignesSejour.h"
#include "ui/Navigateur.h"
#include "ui/ServicesMetier.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace velorin {

// The single menu structure record: read when the screen opens, written by "&OK".
class SourceMenus : public SourceSaisie {
public:
    // Keeps references to the screen and to LignesSejour, so both must outlive the source. The
    // menus are kept as the stored value that edits are compared against.
    SourceMenus(TFrmTypeRepas& ecran, LignesSejour& lignes, const TMenus& menus)
        : SourceSaisie(&ecran)
        , ecran_(ecran)
        , lignes_(lignes)
        , stocke_(menus)
    {
    }

    void ouvrir() override
    {
        ecran_.afficher(stocke_);
        // Tells listeners the shown record changed, once the widgets are filled.
        emit enregistrementChange();
    }
    // A new record always counts as being edited. Otherwise any difference between the widgets and
    // the stored value does, which relies on TMenus comparison.
    bool enEdition() const override { return stocke_.nouveau || ecran_.lire(stocke_) != stocke_; }
    void enregistrer() override
    {
        TMenus menus = ecran_.lire(stocke_);
        lignes_.ValiderMenus(menus);
        // stocke_ is replaced only after ValiderMenus returns, so if that throws the previous
        // stored value stays the reference.
        stocke_ = menus;
    }
    void annuler() override
    {
        lignes_.AnnulerMenus();
        // The widgets go back to stocke_, the last value read or saved.
        ecran_.afficher(stocke_);
    }

private:
    TFrmTypeRepas& ecran_;
    LignesSejour& lignes_;
    TMenus stocke_;
};

TFrmTypeRepas::TFrmTypeRepas(ContexteEcrans& contexte, QWidget* parent)
    : T_FrmSaisieStd(contexte, parent)
{
    setWindowTitle(u"Définition des repas"_qs);
    auto* principale = new QVBoxLayout(centre());
    principale->setContentsMargins(16, 14, 16, 10);
    principale->setSpacing(10);
    for (const QString& texte :
        {u"Définissez la structure de votre ou vos menus. Pour cela, 10 plats sont à votre disposition"_qs,
            u"Pour chacun, indiquez son titre, et s'il doit ou non apparaitre"_qs}) {
        auto* explication = new QLabel(texte, centre());
        // count() is 0 before the first label is added and 1 before the second, which gives the
        // two different object names.
        explication->setObjectName(
            principale->count() == 0 ? QStringLiteral("lblExplication1") : QStringLiteral("lblExplication2"));
        explication->setWordWrap(true);
        principale->addWidget(explication);
    }

    auto* plats = new QGridLayout;
    plats->setHorizontalSpacing(10);
    plats->setVerticalSpacing(6);
    plats->setColumnStretch(1, 1);
    for (int plat = 0; plat < nombrePlats; ++plat) {
        const QString numero = QString::number(plat + 1);
        auto* libelle = new QLineEdit(centre());
        libelle->setObjectName(QStringLiteral("edLibelle") + numero);
        libelle->setMaxLength(50);
        // Wide enough for about 34 average characters of the current font.
        libelle->setMinimumWidth(libelle->fontMetrics().averageCharWidth() * 34);
        auto* visible = new QCheckBox(u"Visible"_qs, centre());
        visible->setObjectName(QStringLiteral("chkVisible") + numero);
        auto* etiquette = new QLabel(u"Plat "_qs + numero + u" :"_qs, centre());
        etiquette->setObjectName(QStringLiteral("lblPlat") + numero);
        etiquette->setBuddy(libelle);
        plats->addWidget(etiquette, plat, 0);
        plats->addWidget(libelle, plat, 1);
        plats->addWidget(visible, plat, 2);
        // Indexed by dish from 0. afficher and lire read every index below nombrePlats, so each
        // must be filled here.
        libelles_[plat] = libelle;
        visibles_[plat] = visible;
    }
    principale->addLayout(plats);
    principale->addStretch(1);

    try {
        DefinirSource(
            new SourceMenus(*this, contexte.velorin.lignesSejour(), contexte.velorin.lignesSejour().OuvrirMenus()));
    } catch (const std::exception& e) {
        // Without the stored structure, "&OK" would write empty titles over it.
        dialogues().erreur(u"Erreur lors de la lecture de la structure des menus : "_qs + texteErreur(e));
        btnOK()->setEnabled(false);
    }
    // One record: nowhere to move.
    navigateur()->hide();
}

void TFrmTypeRepas::afficher(const TMenus& menus)
{
    for (int plat = 0; plat < nombrePlats; ++plat) {
        libelles_.at(plat)->setText(menus.Libelle.at(plat));
        visibles_.at(plat)->setChecked(menus.Visible.at(plat));
    }
}

TMenus TFrmTypeRepas::lire(const TMenus& base) const
{
    // Starting from base keeps any TMenus fields the screen does not show; only the titles and the
    // visibility come from the widgets.
    TMenus menus = base;
    for (int plat = 0; plat < nombrePlats; ++plat) {
        menus.Libelle[plat] = libelles_.at(plat)->text();
        menus.Visible[plat] = visibles_.at(plat)->isChecked();
    }
    return menus;
}

void TFrmTypeRepas::preparerAffichage()
{
    // Laid out with the fonts and style of the display: never smaller than its contents,
    // whatever size a smaller screen or an older version left stored.
    ensurePolished();
    // expandedTo keeps the larger of each dimension. A stored 400×300 with a hint of 520×360
    // becomes 520×360, while a larger stored size stays as it is.
    setMinimumSize(minimumSize().expandedTo(minimumSizeHint()));
    resize(size().expandedTo(sizeHint()));
    T_FrmSaisieStd::preparerAffichage();
}

} // namespace velorin
