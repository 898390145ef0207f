/*
 * Edits the tourist-tax exemptions of one reservation. The constructor reads the stay and the
 * rates, builds one spin box per exemption reason and fills them from the stored exemptions. Any
 * change to a spin box or to the platform box reruns recalculer, which recomputes the tax on a
 * copy of the stay and shows it in lbMontant_. Valider writes the counts and the platform flag
 * back through a new TaxeSejour that service() builds. texteTaxe and texteReservation format the
 * same amount for other screens without opening this one.
 */
#include "reservations/screens/TFrmTaxeReservation.h"

#include "base/Dialogues.h"
#include "base/Erreur.h"
#include "base/NombresFr.h"
#include "store/DMCommun.h"
#include "store/Options.h"
#include "ui/ServicesMetier.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

namespace velorin {

TFrmTaxeReservation::TFrmTaxeReservation(ContexteEcrans& contexte, int idReservation, QWidget* parent)
    : T_FrmSaisieStd(contexte, parent)
    , idReservation_(idReservation)
{
    setWindowTitle(u"Taxe de séjour"_qs);
    try {
        // If reading fails, sejour_ keeps its default-constructed value, so the form still opens
        // after the error is shown.
        sejour_ = service().sejourReservation(idReservation);
    } catch (const std::exception& e) {
        dialogues().erreur(u"Erreur pendant la lecture de la taxe de séjour : "_qs + texteErreur(e));
    }
    tarifs_ = service().lireParam().tarifs;

    auto* disposition = new QVBoxLayout(centre());
    disposition->setContentsMargins(16, 12, 16, 8);
    auto* resume
        = new QLabel(u"%1 personne(s), %2 nuit(s). Personnes exonérées de la taxe de séjour :"_qs.arg(sejour_.personnes)
                         .arg(sejour_.nuits.size()),
            centre());
    resume->setObjectName(QStringLiteral("lbResume"));
    disposition->addWidget(resume);
    auto* champs = new QFormLayout;
    for (const MotifExoneration motif : motifsExoneration()) {
        auto* nombre = new QSpinBox(centre());
        nombre->setObjectName(u"spMotif%1"_qs.arg(static_cast<int>(motif)));
        // Each reason on its own may count at most every person of the stay. std::max keeps the
        // range at 0..0 if personnes is negative. The sum over all reasons is checked in
        // recalculer.
        nombre->setRange(0, std::max(0, sejour_.personnes));
        champs->addRow(libelleMotif(motif) + u" :"_qs, nombre);
        nombres_.insert(motif, nombre);
    }
    for (const auto& [motif, nombre] : sejour_.exoneres)
        if (QSpinBox* n = nombres_.value(motif)) n->setValue(nombre);
    disposition->addLayout(champs);
    cbPlateforme_ = new QCheckBox(u"Taxe de séjour collectée par la plateforme de réservation"_qs, centre());
    cbPlateforme_->setObjectName(QStringLiteral("cbPlateforme"));
    cbPlateforme_->setChecked(sejour_.plateforme);
    disposition->addWidget(cbPlateforme_);
    lbMontant_ = new QLabel(centre());
    lbMontant_->setObjectName(QStringLiteral("lbMontant"));
    disposition->addWidget(lbMontant_);
    disposition->addStretch(1);

    // These are connected only after the stored values are set, so filling the form does not call
    // recalculer. The explicit call below shows the first amount.
    for (QSpinBox* n : std::as_const(nombres_))
        connect(n, &QSpinBox::valueChanged, this, &TFrmTaxeReservation::recalculer);
    connect(cbPlateforme_, &QCheckBox::toggled, this, &TFrmTaxeReservation::recalculer);
    recalculer();
    resize(520, 300);
}

TaxeSejour TFrmTaxeReservation::service()
{
    return TaxeSejour(commun().base(), dialogues(), contexte().velorin.options().memoire().PrixTaxeSej);
}

QList<QPair<MotifExoneration, int>> TFrmTaxeReservation::exoneres() const
{
    QList<QPair<MotifExoneration, int>> liste;
    // Only reasons with a positive count are kept, in the map's key order. For example, counts 0,
    // 2 and 1 give two pairs.
    for (auto it = nombres_.cbegin(); it != nombres_.cend(); ++it)
        if (it.value()->value() > 0) liste.append({it.key(), it.value()->value()});
    return liste;
}

QString TFrmTaxeReservation::texteTaxe(const TaxeCalculee& taxe, bool plateforme)
{
    const QString montant = nombres::formater(u"#,##0.00"_qs, taxe.montant) + u" €"_qs;
    return plateforme ? u"Taxe de séjour : collectée par la plateforme (%1)"_qs.arg(montant)
                      : u"Taxe de séjour : "_qs + montant;
}

QString TFrmTaxeReservation::texteReservation(ContexteEcrans& contexte, int idReservation)
{
    TaxeSejour taxe(
        contexte.commun.base(), contexte.services.dialogues, contexte.velorin.options().memoire().PrixTaxeSej);
    const std::optional<TaxeCalculee> calculee = taxe.taxeReservation(idReservation);
    // The platform flag is read separately from the calculation. An empty optional gives an empty
    // string.
    return calculee ? texteTaxe(*calculee, taxe.taxePlateforme(idReservation)) : QString();
}

void TFrmTaxeReservation::recalculer()
{
    // The work is done on a copy, so sejour_ keeps the stored exemptions and only the displayed
    // text changes until OK.
    SejourTaxe s = sejour_;
    s.exoneres = exoneres();
    int total = 0;
    for (const auto& e : s.exoneres) total += e.second;
    // For example, 4 persons with 3 exempt for one reason and 2 for another give 5 > 4: the
    // message replaces the amount and no tax is computed.
    if (total > s.personnes) {
        lbMontant_->setText(u"Il y a plus de personnes exonérées que de personnes dans la réservation."_qs);
        return;
    }
    const TaxeCalculee t = calculerTaxe(tarifs_, s);
    lbMontant_->setText(texteTaxe(t, cbPlateforme_->isChecked())
        + u" (%1 personne(s) taxée(s), %2 nuit(s))"_qs.arg(t.taxees).arg(t.nuits));
}

bool TFrmTaxeReservation::Valider()
{
    // Saves the counts and the box as they are now shown. The service's result is returned to the
    // base form.
    return service().enregistrerExoneres(idReservation_, exoneres(), cbPlateforme_->isChecked());
}

} // namespace velorin
