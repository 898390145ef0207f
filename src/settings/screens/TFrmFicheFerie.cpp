/*
 * Edits one holiday record: a label and two inclusive dates, bound through a SourceTable to the
 * JoursFerie row whose key is identifiant. The order of the dates is checked in two places. The
 * event filter checks it when either date box loses focus. Valider checks it again, and also
 * requires both dates, before the form can be accepted. Both paths share controle_, so that a
 * message box or a setFocus raised during a check does not cause a second check through the
 * focus-out it triggers.
 */
#include "settings/screens/TFrmFicheFerie.h"

#include "base/Dialogues.h"
#include "store/DMCommun.h"
#include "ui/ChampDate.h"
#include "ui/Navigateur.h"
#include "ui/SourceSaisie.h"

#include <QEvent>
#include <QFormLayout>
#include <QLineEdit>
#include <QScopeGuard>

namespace velorin {

namespace {
// Shared by the focus-out check and by Valider, so both show the same wording.
const QString kOrdreDates = u"La date de fin ne peut pas être antérieure à la date de départ."_qs;
}

TFrmFicheFerie::TFrmFicheFerie(ContexteEcrans& contexte, int identifiant, QWidget* parent)
    : T_FrmSaisieStd(contexte, parent)
{
    setWindowTitle(u"Période de vacances ou jour férié"_qs);
    auto* formulaire = new QFormLayout(centre());
    edLibelle_ = new QLineEdit(centre());
    edLibelle_->setObjectName(QStringLiteral("edLibelle"));
    edLibelle_->setMaxLength(50);
    edDateDeb_ = new ChampDate(centre());
    edDateDeb_->setObjectName(QStringLiteral("edDateDeb"));
    edDateFin_ = new ChampDate(centre());
    edDateFin_->setObjectName(QStringLiteral("edDateFin"));
    formulaire->addRow(u"Libellé"_qs, edLibelle_);
    formulaire->addRow(u"Du (inclus)"_qs, edDateDeb_);
    formulaire->addRow(u"Au (inclus)"_qs, edDateFin_);
    // The order of the dates is checked when either box is left.
    edDateDeb_->installEventFilter(this);
    edDateFin_->installEventFilter(this);

    // The source is keyed on {identifiant} alone, so the form edits exactly that existing row; a
    // new period must be created before this screen opens.
    source_ = new SourceTable(contexte.commun.base(), QStringLiteral("JoursFerie"), {identifiant}, this);
    source_->lier(edLibelle_, QStringLiteral("Libelle"));
    source_->lier(edDateDeb_, QStringLiteral("DateDeb"));
    source_->lier(edDateFin_, QStringLiteral("DateFin"));
    DefinirSource(source_);
    navigateur()->hide(); // one record
    resize(420, 170);
}

bool TFrmFicheFerie::ordreInverse() const
{
    // A date left empty never counts as inverted, so a half-filled pair passes here and Valider
    // rejects it separately. The comparison is strict: from 10/05 to 02/05 gives true, while a
    // single day from 10/05 to 10/05 gives false.
    return !edDateDeb_->estVide() && !edDateFin_->estVide() && edDateDeb_->valeur() > edDateFin_->valeur();
}

bool TFrmFicheFerie::eventFilter(QObject* objet, QEvent* evenement)
{
    // controle_ blocks re-entry: the message box takes the focus away, which sends another
    // FocusOut to one of these boxes while the first check is still running.
    if (evenement->type() == QEvent::FocusOut && !controle_ && (objet == edDateDeb_ || objet == edDateFin_)) {
        auto* quitte = static_cast<ChampDate*>(objet);
        // The base filter runs first, and its result is returned unchanged. Only when
        // terminerSaisie reports true and the order is inverted is the message shown and focus
        // sent back to the box that was just left.
        const bool resultat = T_FrmSaisieStd::eventFilter(objet, evenement);
        // The date typed is read when the box is left; the order is checked once it is.
        if (quitte->terminerSaisie() && ordreInverse()) {
            controle_ = true;
            dialogues().information(kOrdreDates);
            quitte->setFocus();
            controle_ = false;
        }
        return resultat;
    }
    return T_FrmSaisieStd::eventFilter(objet, evenement);
}

bool TFrmFicheFerie::Valider()
{
    // controle_ stays set for the whole validation, so the message boxes and setFocus calls below
    // do not start the focus-out check; the scope guard clears it on every return path.
    controle_ = true;
    const auto fin = qScopeGuard([this] { controle_ = false; });
    // When a date is missing, focus goes to the empty box, and the start date is checked first
    // when both are empty.
    if (edDateDeb_->estVide() || edDateFin_->estVide()) {
        dialogues().information(u"Vous devez saisir les deux dates."_qs);
        (edDateDeb_->estVide() ? edDateDeb_ : edDateFin_)->setFocus();
        return false;
    }
    if (ordreInverse()) {
        dialogues().information(kOrdreDates);
        // When the order is inverted, focus goes to the end date as the one to correct.
        edDateFin_->setFocus();
        return false;
    }
    return true;
}

} // namespace velorin
