#pragma once

#include "reservations/ListeReservations.h"
#include "ui/Edition.h"
#include "ui/T_FrmRecherchePI.h"

#include <functional>

class QCheckBox;
class QComboBox;

namespace velorin {

class ChampDate;
class TSelDates;

// The printed reservation list: the list's printout with its subtitle (label "LRSousTitre")
// under the title.
class EditionListeReservations : public EditionListe {
public:
    EditionListeReservations(const ModeleListe& modele, std::function<QString()> sousTitre);

    static QString libelleSousTitre() { return QStringLiteral("LRSousTitre"); }
    void definirTexte(const QString& libelle, const QString& texte) override;
    ListeGroupee liste() const override;

private:
    std::function<QString()> sousTitre_;
    QString sousTitreDefini_;
};

// "Liste des réservations": the guests' reservations of a period (the month selector on the
// sort's date column), filtered by name, contract state, "Du" and "Au", past stays and
// settled accounts. From it the user opens, adds and deletes reservations, prints and
// exports the list; in its selection modes another screen picks one or several reservations.
// Closing it after a change tells the main window (WMActualiserPlanning).
class TListeReservations : public T_FrmRecherchePI {
    Q_OBJECT
public:
    explicit TListeReservations(ContexteEcrans& contexte, QWidget* parent = nullptr);

    // The list in selection mode, modal, on the current month: the chosen reservation's
    // Identifiant, or -1 when none was chosen.
    static int choisirReservation(ContexteEcrans& contexte, QWidget* parent);
    // The list with check boxes, modal, on the current month, headed by explication: the
    // ticked reservations, empty when cancelled.
    static TListeSel choisirReservations(ContexteEcrans& contexte, QWidget* parent, const QString& explication);

    // What the list shows now.
    TCriteresListe criteres() const;
    ConditionSql instruction() const override;
    // The selector's years follow the sort's date column.
    void RelireSource() override;
    QString sousTitre() const;
    bool reservationsModifiees() const { return modifiees_; }

    TSelDates* selDates() const { return selDates_; }
    // Opens the reservation window on the current row, among the list's rows.
    void Modifier();
    // The reservation rows of the list with the lines of their contracts.
    void Exporter() override;

protected:
    void Ajouter() override;
    void Supprimer() override;
    void doubleClicGrille() override { Modifier(); }
    ConditionSql TexteFiltre(QWidget* controle, const QString& colonne) override;
    bool ValeurRecherche(QWidget* controle, QString& colonne, QVariant& valeur) override;
    void enregistrerFermeture() override;
    void messageFenetre(QEvent::Type type) override;

private:
    void relireSur(int identifiant);
    QList<int> identifiantsAffiches();
    TReservationListe reservationDeLigne(int ligne);

    TSelDates* selDates_ = nullptr;
    QCheckBox* cbMasquer_ = nullptr;
    QCheckBox* cbSoldees_ = nullptr;
    ChampDate* edDu_ = nullptr;
    ChampDate* edAu_ = nullptr;
    QComboBox* cbEtat_ = nullptr;
    // The search fields as "&Filtrer" last applied them (the subtitle names them).
    int etatFiltre_ = ListeReservations::Toutes;
    QDate duFiltre_;
    QDate auFiltre_;
    int triPeriode_ = -1; // the sort whose date column the selector shows
    bool modifiees_ = false;
};

} // namespace velorin
