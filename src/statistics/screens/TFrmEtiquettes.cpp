/*
 * Prints address labels or envelopes for the contacts chosen in a selection frame. The controls
 * below it give the page layout: labels default to 3 × 7 per sheet, with sizes derived from the
 * counts; envelopes to one per sheet at 220 × 110 mm. Imprimer turns the controls into parameters,
 * lets etiquettes::verifier refuse them with a message, builds one address per selected contact,
 * and then previews or prints.
 */
#include "statistics/screens/TFrmEtiquettes.h"

#include "base/Dialogues.h"
#include "reservations/Contacts.h"
#include "ui/ContexteEcrans.h"
#include "ui/Edition.h"
#include "ui/ServicesMetier.h"
#include "ui/TfrmSelContact.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSqlRecord>
#include <QVBoxLayout>

namespace velorin {

// The signals are connected last, so setting the defaults and calling changementMode here do not
// also fire the slots.
TFrmEtiquettes::TFrmEtiquettes(ContexteEcrans& contexte, QWidget* parent)
    : T_FrmSaisie(contexte, parent)
{
    setWindowTitle(u"Etiquettes adresses"_qs);
    btnAnnuler()->hide();
    btnOK()->setText(u"&Quitter"_qs);

    auto* colonne = new QVBoxLayout(centre());
    selection_ = new TfrmSelContact(contexte, contexte.velorin.contacts(), centre());
    colonne->addWidget(selection_, 1);

    auto* bas = new QWidget(centre());
    bas->setObjectName(QStringLiteral("PanelBasEtiquettes"));
    auto* ligne = new QHBoxLayout(bas);
    auto* rgEdition = new QGroupBox(u"Impression"_qs, bas);
    rgEdition->setObjectName(QStringLiteral("RGEdition"));
    auto* choix = new QVBoxLayout(rgEdition);
    rbEtiquettes_ = new QRadioButton(u"d'étiquettes"_qs, rgEdition);
    rbEtiquettes_->setObjectName(QStringLiteral("rbEtiquettes"));
    rbEnveloppes_ = new QRadioButton(u"d'enveloppes"_qs, rgEdition);
    rbEnveloppes_->setObjectName(QStringLiteral("rbEnveloppes"));
    choix->addWidget(rbEtiquettes_);
    choix->addWidget(rbEnveloppes_);
    ligne->addWidget(rgEdition);

    const auto spin = [bas](const QString& nom, int min, int max) {
        auto* s = new QSpinBox(bas);
        s->setObjectName(nom);
        s->setRange(min, max);
        return s;
    };
    // Counts and sizes may be cleared to 0: printing then says what is missing.
    spNbEtL_ = spin(QStringLiteral("SpNbEtL"), 0, 4);
    spNbEtH_ = spin(QStringLiteral("SpNbEtH"), 0, 10);
    spDimL_ = spin(QStringLiteral("SpDimL"), 0, 999);
    spDimH_ = spin(QStringLiteral("SpDimH"), 0, 999);
    auto* tailles = new QGridLayout();
    tailles->addWidget(new QLabel(u"Nombre d'étiquettes :"_qs, bas), 0, 0);
    tailles->addWidget(spNbEtL_, 0, 1);
    tailles->addWidget(new QLabel(u"x"_qs, bas), 0, 2);
    tailles->addWidget(spNbEtH_, 0, 3);
    tailles->addWidget(new QLabel(u"Dimensions en mm :"_qs, bas), 1, 0);
    tailles->addWidget(spDimL_, 1, 1);
    tailles->addWidget(new QLabel(u"largeur"_qs, bas), 2, 1);
    tailles->addWidget(spDimH_, 1, 3);
    tailles->addWidget(new QLabel(u"hauteur"_qs, bas), 2, 3);
    ligne->addLayout(tailles);

    auto* options = new QVBoxLayout();
    cbPays_ = new QCheckBox(u"Imprimer le pays dans l'adresse"_qs, bas);
    cbPays_->setObjectName(QStringLiteral("CbPays"));
    cbPreview_ = new QCheckBox(u"Aperçu"_qs, bas);
    cbPreview_->setObjectName(QStringLiteral("cbPreview"));
    cbPreview_->setChecked(true);
    auto* imprimer = new QPushButton(u"&Imprimer"_qs, bas);
    imprimer->setObjectName(QStringLiteral("BtnImprimer"));
    options->addWidget(cbPays_);
    options->addWidget(cbPreview_);
    options->addWidget(imprimer);
    ligne->addLayout(options);
    ligne->addStretch(1);
    colonne->addWidget(bas);

    spNbEtL_->setValue(3);
    spNbEtH_->setValue(7);
    rbEtiquettes_->setChecked(true);
    changementMode();
    // Toggled fires both when labels are chosen and when envelopes are, because choosing one radio
    // button unchecks the other.
    connect(rbEtiquettes_, &QRadioButton::toggled, this, [this] { changementMode(); });
    connect(spNbEtL_, &QSpinBox::valueChanged, this, [this] { recalculerDimensions(); });
    connect(spNbEtH_, &QSpinBox::valueChanged, this, [this] { recalculerDimensions(); });
    connect(imprimer, &QPushButton::clicked, this, [this] { Imprimer(); });
    // "&Quitter" only closes: the selection frame filters nothing of the contacts.
    resize(900, 620);
}

// Labels get editable counts with derived sizes; envelopes get editable sizes with counts fixed at
// 1. In envelope mode the count changes emit valueChanged, but recalculerDimensions returns early
// there, so 220 × 110 stays. In label mode the explicit call covers counts already at 3 and 7,
// which emit no signal.
void TFrmEtiquettes::changementMode()
{
    const bool etiquettes = rbEtiquettes_->isChecked();
    spNbEtL_->setEnabled(etiquettes);
    spNbEtH_->setEnabled(etiquettes);
    spDimL_->setEnabled(!etiquettes);
    spDimH_->setEnabled(!etiquettes);
    if (etiquettes) {
        spNbEtL_->setValue(3);
        spNbEtH_->setValue(7);
        recalculerDimensions();
    } else {
        spNbEtL_->setValue(1);
        spNbEtH_->setValue(1);
        spDimL_->setValue(220);
        spDimH_->setValue(110);
    }
}

void TFrmEtiquettes::recalculerDimensions()
{
    // Only labels have derived sizes; envelope sizes stay as typed.
    if (!rbEtiquettes_->isChecked()) return;
    spDimL_->setValue(etiquettes::largeurEtiquette(spNbEtL_->value()));
    spDimH_->setValue(etiquettes::hauteurEtiquette(spNbEtH_->value()));
}

TParamEtiquettes TFrmEtiquettes::parametres() const
{
    TParamEtiquettes p;
    p.enveloppes = rbEnveloppes_->isChecked();
    p.nbL = spNbEtL_->value();
    p.nbH = spNbEtH_->value();
    p.dimL = spDimL_->value();
    p.dimH = spDimH_->value();
    p.pays = cbPays_->isChecked();
    return p;
}

// Builds one address per row of the selection, with the fields read by column name in the order
// AdresseEtiquette takes them.
QList<AdresseEtiquette> TFrmEtiquettes::adresses() const
{
    QList<AdresseEtiquette> liste;
    for (const QSqlRecord& r : selection_->lignes()) {
        const auto v = [&r](const char* colonne) { return r.value(QLatin1String(colonne)).toString(); };
        liste.append({v("Civilite"), v("Prenom"), v("Nom"), v("Adr1"), v("Adr2"), v("CodPost"), v("Ville"), v("Pays")});
    }
    return liste;
}

// A non-empty message from verifier refuses the printout: it is shown and false returned. A
// preview always returns true; a print returns the edition's own result.
bool TFrmEtiquettes::Imprimer()
{
    const TParamEtiquettes p = parametres();
    if (const QString refus = etiquettes::verifier(p); !refus.isEmpty()) {
        dialogues().information(refus);
        return false;
    }
    EditionEtat edition(etiquettes::etat(p), etiquettes::donnees(adresses(), p), u"Adresses"_qs);
    edition.definirServices(contexte().services);
    if (imprimante_) edition.definirImprimante(imprimante_);
    if (cbPreview_->isChecked()) {
        edition.apercu(this);
        return true;
    }
    return edition.imprimer(this);
}

} // namespace velorin
