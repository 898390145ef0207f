/*
 * Lists invoices from a UNION: rows from Factures, plus gift-voucher invoices under the negated
 * voucher identifier. For vouchers, DejaPaye is the sum of DepRec amounts with TypeEcr 1 whose
 * IdRef is that negated identifier or the voucher's destination reservation. Vouchers whose number
 * already appears in Factures, or that have no number, are left out. setPeriode turns the
 * TSelDates period into a condition. The grid sits in a splitter above a detail table that
 * afficherDetail fills from FactLig or from the voucher line tables. The sign of Identifiant
 * chooses the path in ImprimerFacture, afficherDetail and Supprimer.
 */
#include "billing/screens/TFrmListeFact.h"

#include "base/Horloge.h"
#include "ui/TSelDates.h"

#include "base/Dialogues.h"
#include "base/Erreur.h"
#include "billing/Documents.h"
#include "billing/Facturation.h"
#include "reservations/screens/SortieDocumentsEcran.h"
#include "store/DMCommun.h"
#include "store/Dialecte.h"
#include "ui/PanneauDegrade.h"
#include "ui/ServicesMetier.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

namespace velorin {

namespace {

// The invoices with the name of their addressee; then the gift vouchers' invoices, under minus
// the voucher's identifier, addressed to the donor, while no stay's invoice carries their number.
const char* const sourceFactures
    = "(SELECT F.Identifiant, F.DateFact, F.NumFac, K.Nom, K.Prenom, F.PrixTotal, F.DejaPaye, F.IdContact, F.IdReg, "
      "F.HT1, F.HT2, F.Taux1, F.Taux2, F.TVA1, F.TVA2, F.TTC1, F.TTC2 "
      "FROM Factures F LEFT JOIN Contact K ON K.Identifiant = F.IdContact "
      "UNION ALL "
      "SELECT -B.Identifiant, B.DateFact, B.NumFac, K.Nom, K.Prenom, B.PrixTotal, "
      "(SELECT COALESCE(SUM(E.Montant), 0) FROM DepRec E WHERE E.TypeEcr = 1 "
      "AND E.IdRef IN (-B.Identifiant, COALESCE(B.IdReservDest, 0))), B.IdDonateur, 0, "
      "B.HT1, B.HT2, B.Taux1, B.Taux2, B.TVA1, B.TVA2, B.TTC1, B.TTC2 "
      "FROM BonsCadeau B LEFT JOIN Contact K ON K.Identifiant = B.IdDonateur "
      "WHERE B.NumFac <> '' AND NOT EXISTS (SELECT 1 FROM Factures G WHERE G.NumFac = B.NumFac)) AS ListeFactures";

} // namespace

TFrmListeFact::TFrmListeFact(ContexteEcrans& contexte, QWidget* parent)
    : T_FrmRecherchePI(contexte, parent)
{
    setWindowTitle(u"Liste des factures"_qs);
    setTable(QString::fromLatin1(sourceFactures));
    setTypeColonne(QStringLiteral("DateFact"), TypeColonne::Date);
    setTypeColonne(QStringLiteral("NumFac"), TypeColonne::Texte, 20);
    setTypeColonne(QStringLiteral("Nom"), TypeColonne::Texte, 50);
    setTypeColonne(QStringLiteral("Prenom"), TypeColonne::Texte, 50);
    for (const char* montant : {"PrixTotal", "DejaPaye"})
        setTypeColonne(QString::fromLatin1(montant), TypeColonne::Reel);
    AjouterColonne(QStringLiteral("DateFact"), u"Date facture"_qs, 80);
    AjouterColonne(QStringLiteral("NumFac"), u"Numéro facture"_qs, 80);
    setColonneEntiere(QStringLiteral("NumFac"));
    AjouterColonne(QStringLiteral("Nom"), u"Nom"_qs, 150);
    AjouterColonne(QStringLiteral("Prenom"), u"Prénom"_qs, 150);
    AjouterColonne(QStringLiteral("PrixTotal"), u"Prix total"_qs, 80);
    AjouterColonne(QStringLiteral("DejaPaye"), u"Déjà payé"_qs, 80);
    AjouterTri(QStringLiteral("DateFact;NumFac"), u"Date facture"_qs);
    AjouterTri(QStringLiteral("NumFac"), u"Numéro facture"_qs);
    AjouterTri(QStringLiteral("Nom;Prenom"), u"Nom"_qs);
    AjouterRecherche(QStringLiteral("NumFac"), u"Numéro facture"_qs, nullptr, 20);
    AjouterRecherche(QStringLiteral("Nom"), u"Nom"_qs, nullptr, 50);

    // No invoice is made here, nor exported; the invoices are printed from their reservation.
    setChoixColonnesPossible(false);
    // Adding and exporting buttons are hidden, and column choice is turned off.
    for (const char* bouton : {"BtnAjouter", "BtnExporter"})
        if (auto* b = findChild<QPushButton*>(QString::fromLatin1(bouton))) b->hide();

    // "&Imprimer": the selected invoice, previewed.
    auto* btnImprimerFacture = new QPushButton(u"&Imprimer"_qs, panelBas());
    btnImprimerFacture->setObjectName(QStringLiteral("BtnImprimerFacture"));
    // Index 0 puts the invoice print button first in the bottom row.
    dispositionBas()->insertWidget(0, btnImprimerFacture);
    connect(btnImprimerFacture, &QPushButton::clicked, this, [this] { ImprimerFacture(); });

    // The period: the month selector of the lists, from the first day of the current month.
    auto* disposition = qobject_cast<QVBoxLayout*>(centre()->layout());
    selDates_ = new TSelDates(contexte, centre());
    selDates_->setObjectName(QStringLiteral("SelDates"));
    selDates_->setSource(QStringLiteral("Factures"), QStringLiteral("DateFact"));
    const QDate aujourdhui = contexte.services.horloge.aujourdhui();
    selDates_->setDate(QDate(aujourdhui.year(), aujourdhui.month(), 1));
    disposition->insertWidget(disposition->indexOf(grille()), selDates_);
    // This sets the initial condition. Since the window is not yet visible, setPeriode does not
    // reload here.
    setPeriode(selDates_->debut(), selDates_->fin());
    connect(selDates_, &TSelDates::periodeChangee, this, [this] { setPeriode(selDates_->debut(), selDates_->fin()); });
    // Wide enough for the month selector's row.
    resize(qMax(width(), selDates_->sizeHint().width() + 40), height());

    // The grid and, under a splitter, the lines of its invoice.
    const int position = disposition->indexOf(grille());
    auto* separateur = new QSplitter(Qt::Vertical, centre());
    separateur->setObjectName(QStringLiteral("Separateur"));
    separateur->setChildrenCollapsible(false);
    // The splitter takes the grid's place in the layout, and addWidget then moves the grid into
    // the splitter.
    disposition->insertWidget(position, separateur, 1);
    separateur->addWidget(grille());
    auto* panneau = new QWidget(separateur);
    panneau->setObjectName(QStringLiteral("PanelDetail"));
    auto* colonne = new QVBoxLayout(panneau);
    colonne->setContentsMargins(0, 4, 0, 0);
    auto* titre = new QLabel(u"Détail de la facture :"_qs, panneau);
    titre->setObjectName(QStringLiteral("LblDetail"));
    colonne->addWidget(titre);
    grilleDetail_ = new QTableView(panneau);
    grilleDetail_->setObjectName(QStringLiteral("GrilleDetail"));
    grilleDetail_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grilleDetail_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grilleDetail_->verticalHeader()->hide();
    grilleDetail_->horizontalHeader()->setStretchLastSection(true);
    detail_.setColonnesGrille(
        {{QStringLiteral("Libelle"), u"Libellé"_qs, 150}, {QStringLiteral("PrixUnit"), u"Prix unit."_qs, 80},
            {QStringLiteral("NbJours"), u"Qté"_qs, 80}, {QStringLiteral("PrixTotP"), u"Prix total"_qs, 80}});
    grilleDetail_->setModel(&detail_);
    colonne->addWidget(grilleDetail_, 1);
    separateur->addWidget(panneau);
    // The grid takes three parts of the height and the detail two.
    separateur->setStretchFactor(0, 3);
    separateur->setStretchFactor(1, 2);
    // Column widths from colonnesGrille are applied again after each reset of the detail model.
    connect(&detail_, &QAbstractItemModel::modelReset, this, [this] {
        const QList<ColonneAffichee>& colonnes = detail_.colonnesGrille();
        for (int i = 0; i < colonnes.size(); ++i) grilleDetail_->setColumnWidth(i, colonnes.at(i).largeur);
    });

    connect(grille()->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { afficherDetail(); });
}

void TFrmListeFact::ImprimerFacture()
{
    // A null Identifiant converts to 0, meaning there is no row to print.
    const int idFact = valeurCourante(QStringLiteral("Identifiant")).toInt();
    if (idFact == 0) return;
    // The SortieDocumentsActive object lives across the print call below.
    SortieDocumentsActive sortie(contexte(), this);
    // A negative identifier is a voucher's invoice: -12 prints voucher 12's invoice. The true
    // argument asks for preview.
    if (idFact < 0)
        contexte().velorin.documents().ImprimerFactureBonC(-idFact, true);
    else
        contexte().velorin.documents().ImprimerFacture(idFact, true);
}

void TFrmListeFact::setPeriode(const QDate& debut, const QDate& fin)
{
    // With both dates null there is no condition. A single null bound is replaced by a far-past or
    // far-future date, so one-sided periods still use the two-bound condition.
    if (debut.isNull() && fin.isNull())
        setConditionFixe({});
    else
        setConditionFixe(QStringLiteral("DateFact >= ? AND DateFact <= ?"),
            {dialecte::valeurDate(debut.isNull() ? QDate(1, 1, 1) : debut),
                dialecte::valeurDate(fin.isNull() ? QDate(9999, 12, 31) : fin)});
    if (isVisible()) RelireSource();
}

void TFrmListeFact::RelireSource()
{
    T_FrmRecherchePI::RelireSource();
    // Resetting the cache defeats afficherDetail's early return, so the detail is reloaded even
    // when the same invoice stays selected.
    factureDetail_ = aucuneFacture;
    afficherDetail();
}

void TFrmListeFact::afficherDetail()
{
    const int ligne = grille()->currentIndex().isValid() ? grille()->currentIndex().row() : ligneCourante();
    const int facture
        = ligne >= 0 && ligne < modele().rowCount() ? modele().valeur(ligne, QStringLiteral("Identifiant")).toInt() : 0;
    // The same invoice as already shown skips the query.
    if (facture == factureDetail_) return;
    factureDetail_ = facture;
    if (facture == 0) {
        detail_.vider();
        return;
    }
    // A voucher's invoice: its accommodations, services and meals.
    const QString lignesBon = QStringLiteral(
        "SELECT L.Identifiant, 1 AS NumLig, 1 AS TypePrest, P.Nom AS Libelle, L.PrixUnit, L.Qte AS NbJours, "
        "L.PrixTot AS PrixTotP, 0 AS Offert FROM BonCHeb L LEFT JOIN Prestation P ON P.Identifiant = L.IdPrest "
        "WHERE L.IdBon = ? UNION ALL "
        "SELECT L.Identifiant, 2, 3, P.Nom, L.PrixUnit, L.Qte, L.PrixTot, L.Offert FROM BonCPrest L "
        "LEFT JOIN Prestation P ON P.Identifiant = L.IdPrest WHERE L.IdBon = ? UNION ALL "
        "SELECT L.Identifiant, 3, 2, P.Nom, L.PrixUnit, L.Qte, L.PrixTot, 0 FROM BonCRepas L "
        "LEFT JOIN Prestation P ON P.Identifiant = L.IdPrest WHERE L.IdBon = ? ORDER BY 2, 1");
    try {
        // The voucher query binds the voucher identifier once per table; the FactLig query binds
        // the invoice identifier once. PrixUnit and PrixTotP are typed as real columns.
        detail_.charger(commun().base(),
            facture < 0 ? lignesBon
                        : QStringLiteral("SELECT Identifiant, NumLig, TypePrest, Libelle, PrixUnit, NbJours, PrixTotP, "
                                         "Offert FROM FactLig WHERE IdFact = ? ORDER BY NumLig"),
            facture < 0 ? QVariantList{-facture, -facture, -facture} : QVariantList{facture},
            {{QStringLiteral("prixunit"), {QStringLiteral("PrixUnit"), TypeColonne::Reel, 0}},
                {QStringLiteral("prixtotp"), {QStringLiteral("PrixTotP"), TypeColonne::Reel, 0}}});
    } catch (const std::exception& e) {
        // On failure the detail is emptied. factureDetail_ keeps the invoice, so the read is not
        // retried until the row changes or the list is reread.
        detail_.vider();
        dialogues().erreur(u"Erreur lors de la lecture du détail de la facture : "_qs + texteErreur(e));
    }
}

void TFrmListeFact::Supprimer()
{
    if (ligneCourante() < 0) return;
    const int facture = valeurCourante(QStringLiteral("Identifiant")).toInt();
    const QString numero = valeurCourante(QStringLiteral("NumFac")).toString().trimmed();
    // A voucher's invoice is never deleted here; the user is only told why.
    if (facture < 0) {
        dialogues().information(u"La facture "_qs + numero
            + u" est celle d'un bon cadeau : elle reste attachée au bon, qui garde son numéro."_qs);
        return;
    }
    // Its number leaves the reservations and receipts with it: the user says so first.
    if (!dialogues().question(u"Confirmez-vous la suppression de la facture "_qs + numero + u" ?"_qs)) return;
    // The list is reread after the call whatever it did.
    contexte().velorin.facturation().SupprimerFacture(facture);
    RelireSource();
}

} // namespace velorin
