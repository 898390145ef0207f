/*
 * Lists reservations in a searchable grid built by T_FrmRecherchePI from the table, columns, sorts
 * and search controls declared in the constructor. instruction() turns the period of TSelDates,
 * the two hide boxes, the sort and the base's filter into a ListeReservations statement.
 * TexteFiltre and ValeurRecherche turn the date and state controls into conditions and record
 * them, and sousTitre describes those conditions under the printout's title. Modifier, Ajouter and
 * Supprimer set modifiees_ when a reservation is saved or deleted. Closing then sends
 * WMActualiserPlanning to the main window. Exporter writes each listed reservation with its
 * invoice lines to a spreadsheet.
 */
#include "reservations/screens/TListeReservations.h"

#include "base/DatesFr.h"
#include "base/Dialogues.h"
#include "base/Horloge.h"
#include "billing/Facturation.h"
#include "reservations/Reservations.h"
#include "reservations/screens/TCadreReserv.h"
#include "reservations/screens/TFrmReserv.h"
#include "store/DMCommun.h"
#include "ui/ChampDate.h"
#include "ui/ExportListe.h"
#include "ui/ExportTableur.h"
#include "ui/MessagesFenetre.h"
#include "ui/ServicesMetier.h"
#include "ui/TSelDates.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QTableView>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

namespace velorin {

// ---- Printout

EditionListeReservations::EditionListeReservations(const ModeleListe& modele, std::function<QString()> sousTitre)
    : EditionListe(modele)
    , sousTitre_(std::move(sousTitre))
{
}

void EditionListeReservations::definirTexte(const QString& libelle, const QString& texte)
{
    // A text given under the subtitle's label (case-insensitive) is kept for the printout instead
    // of going to EditionListe. Any other label goes to the base.
    if (libelle.compare(libelleSousTitre(), Qt::CaseInsensitive) == 0)
        sousTitreDefini_ = texte;
    else
        EditionListe::definirTexte(libelle, texte);
}

ListeGroupee EditionListeReservations::liste() const
{
    ListeGroupee liste = EditionListe::liste();
    // A line of its own under the title (the list is always printed with its title).
    const QString texte = sousTitreDefini_.isEmpty() && sousTitre_ ? sousTitre_() : sousTitreDefini_;
    if (!titre().isEmpty()) liste.sousTitre = texte;
    return liste;
}

// ---- Screen

TListeReservations::TListeReservations(ContexteEcrans& contexte, QWidget* parent)
    : T_FrmRecherchePI(contexte, parent)
{
    setWindowTitle(u"Liste des réservations"_qs);
    setTable(QStringLiteral("Reservation"));
    setTypeColonne(QStringLiteral("Nom"), TypeColonne::Texte, 50);
    setTypeColonne(QStringLiteral("Prenom"), TypeColonne::Texte, 50);

    AjouterColonne(QStringLiteral("DateSaisie"), u"Date réserv."_qs, 80);
    AjouterColonne(QStringLiteral("DateRecContrat"), u"Confirmée le"_qs, 80);
    AjouterColonne(QStringLiteral("Nom"), u"Nom"_qs, 150);
    AjouterColonne(QStringLiteral("Prenom"), u"Prénom"_qs, 150);
    AjouterColonne(QStringLiteral("DateDeb"), u"Du"_qs, 80);
    AjouterColonne(QStringLiteral("DateFin"), u"Au"_qs, 80);
    AjouterColonne(QStringLiteral("NbPers"), u"Nb pers."_qs, 80);

    const QStringList tris = ListeReservations::libellesTris();
    // Sort index i pairs colonneTri(i) with label i, so the labels' order must match the indices
    // that colonneTri and colonnePeriode take.
    for (int tri = 0; tri < tris.size(); ++tri) AjouterTri(ListeReservations::colonneTri(tri), tris.at(tri));

    AjouterRecherche(QStringLiteral("Nom"), u"Nom"_qs, nullptr, 50);
    edDu_ = new ChampDate;
    edDu_->setObjectName(u"edDu"_qs);
    AjouterRecherche(QStringLiteral("DateDeb"), u"Du"_qs, edDu_);
    edAu_ = new ChampDate;
    edAu_->setObjectName(u"edAu"_qs);
    AjouterRecherche(QStringLiteral("DateFin"), u"Au"_qs, edAu_);
    cbEtat_ = new QComboBox;
    cbEtat_->setObjectName(u"cbEtat"_qs);
    cbEtat_->addItems(ListeReservations::libellesEtats());
    AjouterRecherche(QStringLiteral("Etat"), u"Etat"_qs, cbEtat_);
    // activated fires only on a user's choice, so setting the index in code does not filter again.
    connect(cbEtat_, &QComboBox::activated, this, [this] { Filtrer(); });

    // Above the list: the period and the two boxes.
    auto* criteres = new QWidget(centre());
    criteres->setObjectName(u"PanelCriteres"_qs);
    auto* lignes = new QVBoxLayout(criteres);
    lignes->setContentsMargins(0, 0, 0, 0);
    selDates_ = new TSelDates(contexte, criteres);
    lignes->addWidget(selDates_);
    auto* ligne = new QHBoxLayout;
    lignes->addLayout(ligne);
    cbMasquer_ = new QCheckBox(u"Masquer les réservations passées"_qs, criteres);
    cbMasquer_->setObjectName(u"cbMasquer"_qs);
    cbMasquer_->setChecked(true);
    ligne->addWidget(cbMasquer_);
    cbSoldees_ = new QCheckBox(u"Masquer les réservations déjà soldées"_qs, criteres);
    cbSoldees_->setObjectName(u"cbSoldees"_qs);
    ligne->addWidget(cbSoldees_);
    ligne->addStretch(1);
    // The criteria panel goes on top only when the central layout is a QVBoxLayout. Otherwise it
    // stays a child of centre() outside any layout.
    if (auto* principale = qobject_cast<QVBoxLayout*>(centre()->layout())) principale->insertWidget(0, criteres);

    const QDate aujourdhui = contexte.services.horloge.aujourdhui();
    // Records which sort's date column the period selector reads. RelireSource compares the chosen
    // sort against it.
    triPeriode_ = ListeReservations::TriArrivee;
    selDates_->setSource(QStringLiteral("Reservation"), ListeReservations::colonnePeriode(triPeriode_));
    // The period starts on the first day of the current month: the 17th of a month gives the 1st
    // of that month and year.
    selDates_->setDate(QDate(aujourdhui.year(), aujourdhui.month(), 1));

    const auto relire = [this] {
        // Changes made while the window is hidden do not read the database again.
        if (isVisible()) RelireSource();
    };
    connect(selDates_, &TSelDates::periodeChangee, this, relire);
    connect(cbMasquer_, &QCheckBox::toggled, this, relire);
    connect(cbSoldees_, &QCheckBox::toggled, this, relire);

    // The printout asks the screen for its subtitle when printing, so the subtitle shows the
    // filters in force then. The lambda captures this, so the edition must not outlive the screen.
    setEdition(std::make_shared<EditionListeReservations>(modele(), [this] { return sousTitre(); }),
        EditionListe::libelleTitre(), u"Liste des réservations"_qs);
    // The month selector's row whole.
    resize(1000, 560);
}

int TListeReservations::choisirReservation(ContexteEcrans& contexte, QWidget* parent)
{
    TListeReservations liste(contexte, parent);
    liste.EntrerModeSelection(QStringLiteral("Identifiant"), true);
    if (liste.exec() != QDialog::Accepted) return -1;
    // A cancelled dialog and an identifier that is not positive both give -1.
    return liste.resultatEntier() > 0 ? liste.resultatEntier() : -1;
}

TListeSel TListeReservations::choisirReservations(ContexteEcrans& contexte, QWidget* parent, const QString& explication)
{
    TListeReservations liste(contexte, parent);
    liste.EntrerModeMultiSelection();
    liste.setMessage(explication);
    if (liste.exec() != QDialog::Accepted) return {};
    return liste.identifiantsSelectionnes();
}

// ---- Statement

TCriteresListe TListeReservations::criteres() const
{
    TCriteresListe c;
    c.masquerPassees = cbMasquer_->isChecked();
    c.masquerSoldees = cbSoldees_->isChecked();
    c.debutPeriode = selDates_->debut();
    c.finPeriode = selDates_->fin();
    // A negative sort index is treated as sort 0, here and in RelireSource and sousTitre.
    c.tri = qMax(0, triChoisi());
    c.recherche = {filtre().sql, filtre().valeurs};
    // The statement reads the columns the grid shows besides those the list needs; a column a
    // saved layout names and the table no longer has is left out.
    try {
        const QStringList table = commun().base().colonnes(QStringLiteral("Reservation"));
        for (const ColonneAffichee& colonne : modele().colonnesGrille())
            if (table.contains(colonne.nomChamp, Qt::CaseInsensitive)) c.colonnes.append(colonne.nomChamp);
    } catch (const std::exception&) {
        // The statement then reports the closed database.
    }
    // If no grid column exists in the table, or reading the columns threw, the list's own columns
    // are used, so the statement always has columns.
    if (c.colonnes.isEmpty()) c.colonnes = ListeReservations::colonnesListe();
    return c;
}

ConditionSql TListeReservations::instruction() const
{
    const ConditionListe c = ListeReservations::instruction(criteres(), contexte().services.horloge.aujourdhui());
    return {c.sql, c.valeurs};
}

void TListeReservations::RelireSource()
{
    // The period applies to the sort's date column: the selector's years follow it.
    const int tri = qMax(0, triChoisi());
    // Only a change of sort moves the selector. For example, leaving the arrival sort for another
    // sort points the period at that sort's date column before the base reads again.
    if (tri != triPeriode_) {
        triPeriode_ = tri;
        selDates_->setSource(QStringLiteral("Reservation"), ListeReservations::colonnePeriode(tri));
    }
    T_FrmRecherchePI::RelireSource();
}

QString TListeReservations::sousTitre() const
{
    return ListeReservations::sousTitre(
        etatFiltre_, duFiltre_, auFiltre_, cbMasquer_->isChecked(), qMax(0, triChoisi()));
}

ConditionSql TListeReservations::TexteFiltre(QWidget* controle, const QString&)
{
    ConditionListe c;
    // Each control stores its value so sousTitre can describe the active filter. Any other control
    // gives a default ConditionListe.
    if (controle == edDu_) {
        duFiltre_ = edDu_->valeur();
        c = ListeReservations::conditionDu(duFiltre_);
    } else if (controle == edAu_) {
        auFiltre_ = edAu_->valeur();
        c = ListeReservations::conditionAu(auFiltre_);
    } else if (controle == cbEtat_) {
        etatFiltre_ = qMax(0, cbEtat_->currentIndex());
        c = ListeReservations::conditionEtat(etatFiltre_);
    }
    return {c.sql, c.valeurs};
}

bool TListeReservations::ValeurRecherche(QWidget* controle, QString& colonne, QVariant& valeur)
{
    ChampDate* champ = controle == edDu_ ? edDu_ : controle == edAu_ ? edAu_ : nullptr;
    // Only the two date fields supply a value, and only when filled. The value is the short date
    // text, searched in DateDeb or DateFin.
    if (!champ || champ->estVide()) return false;
    colonne = controle == edDu_ ? QStringLiteral("DateDeb") : QStringLiteral("DateFin");
    valeur = dates::courte(champ->valeur());
    return true;
}

// ---- Actions

QList<int> TListeReservations::identifiantsAffiches()
{
    QList<int> identifiants;
    // Identifiers in display order, so TFrmReserv can step through the same reservations as the
    // grid.
    for (int ligne = 0; ligne < modele().rowCount(); ++ligne)
        identifiants.append(modele().valeur(ligne, QStringLiteral("Identifiant")).toInt());
    return identifiants;
}

void TListeReservations::relireSur(int identifiant)
{
    RelireSource();
    const int ligne = modele().ligneIdentifiant(identifiant);
    // If the reservation is no longer listed, for example deleted or filtered out, the current
    // line stays where the reread left it.
    if (ligne >= 0) allerLigne(ligne);
}

void TListeReservations::Modifier()
{
    if (ligneCourante() < 0) return;
    TFrmReserv fenetre(contexte(), identifiantsAffiches(), ligneCourante(), this);
    connect(fenetre.cadre(), &TCadreReserv::reservationEnregistree, this, [this] { modifiees_ = true; });
    connect(fenetre.cadre(), &TCadreReserv::reservationSupprimee, this, [this] { modifiees_ = true; });
    fenetre.exec();
    // The navigator may have moved to another reservation.
    relireSur(fenetre.cadre()->reservationCourante());
}

void TListeReservations::Ajouter()
{
    // A new reservation exists only once the window's OK saved it.
    TFrmReserv fenetre(contexte(), QList<int>{}, 0, this);
    fenetre.cadre()->ReservationVide();
    connect(fenetre.cadre(), &TCadreReserv::reservationEnregistree, this, [this] { modifiees_ = true; });
    fenetre.exec();
    relireSur(fenetre.cadre()->reservationCourante());
}

void TListeReservations::Supprimer()
{
    if (ligneCourante() < 0) return;
    const int identifiant = valeurCourante(QStringLiteral("Identifiant")).toInt();
    if (!dialogues().question(u"Confirmez-vous la suppression de la réservation sélectionnée ?"_qs)) return;
    // modifiees_ is set only when the deletion reports success, but the list is read again either
    // way.
    if (contexte().velorin.reservations().SupprimerReservation(identifiant)) modifiees_ = true;
    RelireSource();
}

TReservationListe TListeReservations::reservationDeLigne(int ligne)
{
    const ModeleListe& m = modele();
    const auto date
        = [&](const char* colonne) { return ModeleListe::dateDe(m.valeur(ligne, QString::fromLatin1(colonne))); };
    const auto nombre = [&](const char* colonne) { return m.valeur(ligne, QString::fromLatin1(colonne)).toDouble(); };
    TReservationListe r;
    r.DateSaisie = date("DateSaisie");
    r.DateRecContrat = date("DateRecContrat");
    r.Nom = m.valeur(ligne, QStringLiteral("Nom")).toString();
    r.Prenom = m.valeur(ligne, QStringLiteral("Prenom")).toString();
    r.DateDeb = date("DateDeb");
    r.DateFin = date("DateFin");
    r.NbPers = m.valeur(ligne, QStringLiteral("NbPers")).toInt();
    r.PrixTotal = nombre("PrixTotal");
    r.Acompte = nombre("Acompte");
    r.DejaPaye = nombre("DejaPaye");
    r.NumFac = m.valeur(ligne, QStringLiteral("NumFac")).toString();
    return r;
}

void TListeReservations::Exporter()
{
    // The row count is taken once and serves as both the progress total and the loop bound.
    const int nombre = modele().rowCount();
    exporterTableur(
        contexte(), nombre,
        [&](QIODevice& sortie, const std::function<void(int)>& apresEtape) {
            // The invoice-line reader is obtained once and called for each reservation.
            const auto lignes = contexte().velorin.facturation().lecteurLignes();
            EcrivainTableur tableur(sortie);
            tableur.commencer();
            const QStringList titres = ListeReservations::titresExport();
            // Row 0 holds the headers, so reservations start at row 1.
            for (int c = 0; c < titres.size(); ++c) tableur.cellule(0, c, titres.at(c));
            int rangee = 1;
            for (int i = 0; i < nombre; ++i) {
                const int identifiant = modele().valeur(i, QStringLiteral("Identifiant")).toInt();
                QList<TLigneExport> contrat;
                for (const TLigneFacture& l : lignes(identifiant))
                    contrat.append({l.Libelle, l.PrixUnit, l.NbJours, l.PrixTotP, l.Offert});
                // One reservation may take several rows, so rangee advances per row. Two
                // reservations of 3 and 2 rows fill rows 1 to 5.
                for (const RangeeExport& cellules : ListeReservations::rangeesExport(reservationDeLigne(i), contrat)) {
                    for (auto c = cellules.cbegin(); c != cellules.cend(); ++c)
                        tableur.cellule(rangee, c.key(), c.value());
                    ++rangee;
                }
                // Progress is reported after each reservation, with its index.
                apresEtape(i);
            }
            tableur.terminer();
        },
        barreProgression(), grille());
}

// ---- Show, close, messages

void TListeReservations::enregistrerFermeture()
{
    T_FrmRecherchePI::enregistrerFermeture();
    if (modifiees_) {
        // Cleared before sending, so a later close without changes sends nothing.
        modifiees_ = false;
        envoyerMessage(contexte().fenetrePrincipale, WMActualiserPlanning);
    }
}

void TListeReservations::messageFenetre(QEvent::Type type)
{
    T_FrmRecherchePI::messageFenetre(type);
    // The list is read again only when the window is visible, as with the period and box handlers.
    if (type == WMActualiserPlanning && isVisible()) RelireSource();
}

} // namespace velorin
