/*
 * Shows the JoursFerie records in a search grid with their label and both dates, searchable by
 * date and sortable by start date or label. Ajouter first creates an empty record through
 * Disposition, then opens TFrmFicheFerie on it; a new record whose form is not accepted is deleted
 * again. After an edit or a deletion the source is read again, and after an edit the grid returns
 * to the edited row when that row still exists.
 */
#include "settings/screens/TFrmJourFerie.h"

#include "base/DatesFr.h"
#include "base/Dialogues.h"
#include "settings/screens/TFrmFicheFerie.h"
#include "store/DMCommun.h"
#include "store/Dialecte.h"
#include "store/Disposition.h"
#include "ui/ChampDate.h"

namespace velorin {

TFrmJourFerie::TFrmJourFerie(ContexteEcrans& contexte, QWidget* parent)
    : T_FrmRecherchePI(contexte, parent)
{
    setWindowTitle(u"Liste des périodes de vacances et jours fériés"_qs);
    setCleFenetre(QStringLiteral("JourFerie"));
    setTable(QStringLiteral("JoursFerie"));
    setMessage(u"Le programme gère les jours fériés fixes. Saisissez les jours fériés mobiles, et les périodes de "
               u"vacances"_qs);
    AjouterColonne(QStringLiteral("Libelle"), u"Libellé"_qs, 220);
    AjouterColonne(QStringLiteral("DateDeb"), u"Du (inclus)"_qs, 100);
    AjouterColonne(QStringLiteral("DateFin"), u"Au (inclus)"_qs, 100);
    edDate_ = new ChampDate;
    edDate_->setObjectName(QStringLiteral("edDate"));
    AjouterRecherche(QStringLiteral("DateDeb"), u"Date"_qs, edDate_);
    AjouterTri(QStringLiteral("DateDeb"), u"Date"_qs);
    AjouterTri(QStringLiteral("Libelle"), u"Libellé"_qs);
    resize(720, 440);
}

ConditionSql TFrmJourFerie::TexteFiltre(QWidget* controle, const QString&)
{
    // Any other control, or an empty date, yields a default-constructed condition. Otherwise the
    // date is passed as a bound parameter converted by dialecte::valeurDate rather than written
    // into the SQL text.
    if (controle != edDate_ || edDate_->estVide()) return {};
    return {QStringLiteral("DateDeb >= ?"), {dialecte::valeurDate(edDate_->valeur())}};
}

bool TFrmJourFerie::ValeurRecherche(QWidget* controle, QString& colonne, QVariant& valeur)
{
    if (controle != edDate_ || edDate_->estVide()) return false;
    colonne = QStringLiteral("DateDeb");
    // The locate value is the short date text, unlike the filter above, which binds a converted
    // date value.
    valeur = dates::courte(edDate_->valeur());
    return true;
}

void TFrmJourFerie::editer(int identifiant, bool nouveau)
{
    // The form lives on the stack for the duration of exec, so receivers of ficheOuverte may use
    // the pointer only until the modal loop ends.
    TFrmFicheFerie fiche(contexte(), identifiant, this);
    emit ficheOuverte(&fiche);
    const bool valide = fiche.exec() == QDialog::Accepted;
    // Only a record created just before is removed when the form is not accepted; a record that
    // existed already is left in place.
    if (!valide && nouveau) Disposition(commun()).SupprimerJourFerie(identifiant);
    RelireSource();
    // A negative position, as for a new record removed above, leaves the grid's current row
    // unchanged.
    const int position = modele().ligneIdentifiant(identifiant);
    if (position >= 0) allerLigne(position);
}

void TFrmJourFerie::Ajouter()
{
    const int identifiant = Disposition(commun()).CreerJourFerie();
    // A non-positive identifier means no record was created, so no form is opened.
    if (identifiant <= 0) {
        dialogues().information(u"Opération annulée"_qs);
        return;
    }
    editer(identifiant, true);
}

void TFrmJourFerie::doubleClicGrille()
{
    const QVariant identifiant = valeurCourante(QStringLiteral("Identifiant"));
    // A null value means there is no current row, so nothing is opened.
    if (identifiant.isNull()) return;
    editer(identifiant.toInt(), false);
}

void TFrmJourFerie::Supprimer()
{
    const QVariant identifiant = valeurCourante(QStringLiteral("Identifiant"));
    // Without a current row nothing happens, not even the confirmation question.
    if (identifiant.isNull()) return;
    if (!dialogues().question(u"Confirmez-vous la suppression de cette période de vacances ou jour férié ?"_qs)) return;
    Disposition(commun()).SupprimerJourFerie(identifiant.toInt());
    RelireSource();
}

} // namespace velorin
