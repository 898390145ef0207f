/*
 * Lists the ledger entries of one kind from sourceEcritures, filtered by a fixed condition on
 * TypeEcr and the period. The period lives in debut_/fin_. It is set by the TSelDates selector or
 * by setPeriode, and appliquerPeriode turns it into SQL. RelireSource reloads the grid and then
 * refreshes the read-only references box for the current row. Entries are edited in TFrmDepRec
 * through editer. The print button is rerouted to an Impression stored in one function-local
 * static shared by every list.
 */
#include "billing/screens/TFrmListeDepRec.h"

#include "base/Dialogues.h"
#include "base/Horloge.h"
#include "billing/Recettes.h"
#include "billing/screens/TFrmDepRec.h"
#include "reservations/Contacts.h"
#include "reservations/Reservations.h"
#include "store/DMCommun.h"
#include "store/Dialecte.h"
#include "ui/ChampDate.h"
#include "ui/ServicesMetier.h"
#include "ui/TSelDates.h"

#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QVBoxLayout>

namespace velorin {

namespace {

// The entries with their payment mode's name in place of its identifier, as every column of
// the list shows them and its searches find them.
const QString sourceEcritures = QStringLiteral(
    "(SELECT E.Identifiant, E.TypeEcr, E.IdRef, E.DateEcr, E.RefPiece, M.Nom AS Modepaie, E.Libelle, E.Montant, "
    "E.Nature FROM DepRec E LEFT JOIN ModePaie M ON M.Identifiant = E.ModePaie) DepRec");

} // namespace

TFrmListeDepRec::TFrmListeDepRec(ContexteEcrans& contexte, int typeEcr, QWidget* parent)
    : T_FrmRecherchePI(contexte, parent)
    , typeEcr_(typeEcr)
{
    const bool depenses = typeEcr == TypeEcriture::Depense;
    setWindowTitle(depenses ? u"Liste des dépenses"_qs : u"Liste des recettes"_qs);
    setCleFenetre(QStringLiteral("DepRec"));
    contexte.velorin.creerModesPaiement();

    setTable(sourceEcritures);
    setTypeColonne(QStringLiteral("DateEcr"), TypeColonne::Date);
    setTypeColonne(QStringLiteral("Montant"), TypeColonne::Reel);
    setTypeColonne(QStringLiteral("Modepaie"), TypeColonne::Texte, 50);
    setTypeColonne(QStringLiteral("RefPiece"), TypeColonne::Texte, 50);
    setTypeColonne(QStringLiteral("Libelle"), TypeColonne::Texte, 50);
    setTypeColonne(QStringLiteral("Nature"), TypeColonne::Texte, 50);
    // The query still selects these three columns for valeurCourante and afficherReferences to
    // read; here they are passed to ajouterExclusion.
    for (const char* cachee : {"Identifiant", "TypeEcr", "IdRef"}) ajouterExclusion(QLatin1String(cachee));
    AjouterColonne(QStringLiteral("DateEcr"), u"Date"_qs, 80);
    AjouterColonne(QStringLiteral("RefPiece"), u"Réf. pièce"_qs, 80);
    setColonneEntiere(QStringLiteral("RefPiece"));
    AjouterColonne(QStringLiteral("Modepaie"), u"Mode paiement"_qs, 130);
    AjouterColonne(QStringLiteral("Libelle"), u"Libellé"_qs, 130);
    AjouterColonne(QStringLiteral("Montant"), u"Montant"_qs, 80);
    AjouterColonne(QStringLiteral("Nature"), u"Nature"_qs, 80);
    AjouterRecherche(QStringLiteral("DateEcr"), u"Date"_qs, nullptr, 10);
    AjouterRecherche(QStringLiteral("Modepaie"), u"Mode paiement"_qs, nullptr, 50);
    // Both orders end with Identifiant, so entries sharing a date or mode keep a fixed order.
    AjouterTri(QStringLiteral("DateEcr;Identifiant"), u"Date"_qs);
    AjouterTri(QStringLiteral("Modepaie;DateEcr;Identifiant"), u"Mode paiement"_qs);

    // The period: the month selector of the lists, on the current month at first.
    selDates_ = new TSelDates(contexte, centre());
    selDates_->setObjectName(QStringLiteral("SelDates"));
    selDates_->setSource(QStringLiteral("DepRec"), QStringLiteral("DateEcr"));
    const QDate aujourdhui = contexte.services.horloge.aujourdhui();
    selDates_->setDate(QDate(aujourdhui.year(), aujourdhui.month(), 1));
    // appliquerPeriode reads only debut_/fin_, so they are copied from the selector first. This
    // first call does not reload, unlike the selector's signal handler below.
    debut_ = selDates_->debut();
    fin_ = selDates_->fin();
    appliquerPeriode();
    connect(selDates_, &TSelDates::periodeChangee, this, [this] {
        debut_ = selDates_->debut();
        fin_ = selDates_->fin();
        appliquerPeriode();
        RelireSource();
    });
    QWidget* periode = selDates_;

    // What the selected entry concerns.
    auto* references = new QWidget(centre());
    auto* ligneReferences = new QHBoxLayout(references);
    ligneReferences->setContentsMargins(0, 0, 0, 0);
    edReferences_ = new QLineEdit(references);
    edReferences_->setObjectName(QStringLiteral("edReferences"));
    edReferences_->setReadOnly(true);
    ligneReferences->addWidget(new QLabel(u"Références :"_qs, references));
    ligneReferences->addWidget(edReferences_, 1);

    auto* principale = qobject_cast<QVBoxLayout*>(centre()->layout());
    // indexOf is recomputed after the first insertion. The period box therefore lands above the
    // grid and the references box (index + 1) below it.
    principale->insertWidget(principale->indexOf(grille()), periode);
    principale->insertWidget(principale->indexOf(grille()) + 1, references);
    connect(
        grille()->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { afficherReferences(); });

    // "&Imprimer la liste" asks for the period and the order of the printed listing.
    if (auto* imprimer = findChild<QPushButton*>(QStringLiteral("BtnImprimer"))) {
        // The base class's handler is disconnected, so a click runs only ImprimerEcritures.
        disconnect(imprimer, &QPushButton::clicked, this, &T_FrmRecherchePI::ImprimerListe);
        connect(imprimer, &QPushButton::clicked, this, &TFrmListeDepRec::ImprimerEcritures);
    }
    // Wide enough for the month selector's row.
    resize(qMax(760, selDates_->sizeHint().width() + 40), 500);
}

void TFrmListeDepRec::preparerAffichage()
{
    T_FrmRecherchePI::preparerAffichage();
    // In selection mode printing is hidden and OK is shown; otherwise the reverse.
    if (auto* imprimer = findChild<QPushButton*>(QStringLiteral("BtnImprimer"))) imprimer->setVisible(!modeSelection());
    if (auto* ok = findChild<QPushButton*>(QStringLiteral("BtnOk"))) ok->setVisible(modeSelection());
}

void TFrmListeDepRec::setPeriode(const QDate& debut, const QDate& fin)
{
    // A period of any length (the selector shows its first day).
    {
        // The blocker stops periodeChangee, whose handler would overwrite debut_/fin_ with the
        // selector's own period. Without it, a period spanning several months would shrink to the
        // one the selector shows.
        const QSignalBlocker silence(selDates_);
        selDates_->setDate(std::min(debut, fin));
    }
    debut_ = std::min(debut, fin);
    fin_ = std::max(debut, fin);
    appliquerPeriode();
    // While hidden, only the condition changes; it applies at the next read.
    if (isVisible()) RelireSource();
}

QDate TFrmListeDepRec::debut() const
{
    return debut_;
}

QDate TFrmListeDepRec::fin() const
{
    return fin_;
}

// The condition always filters on TypeEcr and adds a bound for each valid date, after putting
// reversed dates in order. With only debut valid, it becomes "TypeEcr = ? AND DateEcr >= ?" with
// two values.
void TFrmListeDepRec::appliquerPeriode()
{
    QString condition = QStringLiteral("TypeEcr = ?");
    QVariantList valeurs{typeEcr_};
    QDate debut = debut_;
    QDate fin = fin_;
    if (debut.isValid() && fin.isValid() && debut > fin) std::swap(debut, fin);
    if (debut.isValid()) {
        condition += QStringLiteral(" AND DateEcr >= ?");
        valeurs.append(dialecte::valeurDate(debut));
    }
    if (fin.isValid()) {
        condition += QStringLiteral(" AND DateEcr <= ?");
        valeurs.append(dialecte::valeurDate(fin));
    }
    setConditionFixe(condition, valeurs);
}

void TFrmListeDepRec::RelireSource()
{
    T_FrmRecherchePI::RelireSource();
    afficherReferences();
}

void TFrmListeDepRec::afficherReferences()
{
    // The grid's current index is preferred; ligneCourante() is the fallback when the index is
    // invalid.
    const int ligne = grille()->currentIndex().isValid() ? grille()->currentIndex().row() : ligneCourante();
    const QVariant idRef = modele().valeur(ligne, QStringLiteral("IdRef"));
    ServicesMetier& dm = contexte().velorin;
    QString texte;
    const int reference = idRef.toInt();
    // A zero IdRef or a row outside the model leaves the box empty. Expenses show the contact's
    // company. An income entry with a positive IdRef shows the reservation, and a negative one
    // shows the voucher numbered -IdRef, so -7 gives voucher 7.
    if (reference != 0 && ligne >= 0 && ligne < modele().rowCount()) {
        if (typeEcr_ == TypeEcriture::Depense)
            dm.contacts().SocieteContact(reference, texte);
        else if (reference > 0)
            texte = dm.reservations().LibelleReservation(reference);
        else
            texte = dm.recettes().DescriptionBonC(-reference);
    }
    edReferences_->setText(texte);
}

void TFrmListeDepRec::editer(const TEcriture& ecriture)
{
    TFrmDepRec fiche(contexte(), ecriture, this);
    emit ficheOuverte(&fiche);
    // After a save the list is reread and the saved entry's row selected. References are shown
    // again in case the current row number did not change and currentRowChanged never fired.
    if (fiche.exec() != QDialog::Accepted) return;
    RelireSource();
    const int position = modele().ligneIdentifiant(fiche.ecriture().Identifiant);
    if (position >= 0) allerLigne(position);
    afficherReferences();
}

void TFrmListeDepRec::Ajouter()
{
    const TEcriture ecriture = contexte().velorin.recettes().CreerEcriture(typeEcr_);
    // A non-positive identifier means no entry was created, so nothing opens.
    if (ecriture.Identifiant <= 0) return;
    editer(ecriture);
}

void TFrmListeDepRec::Modifier()
{
    const QVariant identifiant = valeurCourante(QStringLiteral("Identifiant"));
    if (identifiant.isNull()) return;
    // An empty result from ModifierEcriture opens no screen.
    if (const auto ecriture = contexte().velorin.recettes().ModifierEcriture(identifiant.toInt())) editer(*ecriture);
}

void TFrmListeDepRec::doubleClicGrille()
{
    Modifier();
}

void TFrmListeDepRec::Supprimer()
{
    const QVariant identifiant = valeurCourante(QStringLiteral("Identifiant"));
    if (identifiant.isNull()) return;
    const QString question = typeEcr_ == TypeEcriture::Depense ? u"Confirmez-vous la suppression de cette dépense ?"_qs
                                                               : u"Confirmez-vous la suppression de cette recette ?"_qs;
    if (!dialogues().question(question)) return;
    // The list is reread only when the deletion succeeded.
    if (contexte().velorin.recettes().SupprimerEcriture(identifiant.toInt())) RelireSource();
}

namespace {

// There is one Impression for all lists, empty until definirImpression. While it is empty,
// ImprimerEcritures does nothing.
TFrmListeDepRec::Impression& impressionEcritures()
{
    static TFrmListeDepRec::Impression impression;
    return impression;
}

} // namespace

void TFrmListeDepRec::definirImpression(Impression impression)
{
    impressionEcritures() = std::move(impression);
}

void TFrmListeDepRec::ImprimerEcritures()
{
    if (impressionEcritures()) impressionEcritures()(contexte(), typeEcr_, this);
}

} // namespace velorin
