#pragma once

#include "planning/TypesPlanning.h"
#include "ui/T_FrmPI.h"

#include <QDate>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLineEdit;
class QSpinBox;
class QTableWidget;
class QLabel;
class QProgressBar;
class QPushButton;

namespace velorin {

class ChampDate;

class Imprimante;
class Progression;
struct TStatistique;

// The print selection shared by the statistics and the other printouts: its mode sets the
// caption, the explanation and the fields shown. The statistics take a month and a year (the
// comparison of the years a year only); the ledger listings a period (the current month at
// first, its dates put in order when typed the other way round) and the order of the listing.
class TFrmEditPlanning : public T_FrmPI {
    Q_OBJECT
public:
    enum Mode {
        BilanActivite = 0,
        RepartitionPays = 1,
        EditionPlanning = 2,
        ListeDepenses = 3,
        ListeRecettes = 4,
        PlanningRepas = 5,
        DureesSejour = 6,
        RepartitionOrigine = 7,
        ComparaisonAnnees = 8,
        Registre = 9,
    };

    TFrmEditPlanning(ContexteEcrans& contexte, int mode, QWidget* parent = nullptr);

    int mode() const { return mode_; }

    // What "&Imprimer" runs for the ledger listings (the ledger's printout unless replaced):
    // kind of entries, preview, order, first and last day. False when nothing was printed.
    using ImpressionEcritures = std::function<bool(int typeEcr, bool apercu, int tri, QDate debut, QDate fin)>;
    void setImpressionEcritures(ImpressionEcritures impression) { impression_ = std::move(impression); }

    // "&Imprimer".
    void Imprimer();

    // The printer of the statistics; the system's default one when none is set.
    void setImprimante(Imprimante* imprimante) { imprimante_ = imprimante; }
    // The first day of the window the statistic of the screen would start on.
    QDate debutStatistique() const;

    // The dates of the modes with a period, in either order.
    void setPeriode(const QDate& debut, const QDate& fin);
    // The first day of the month and year chosen in the month and year boxes.
    QDate moisChoisi() const;
    // Mode 2: the options as the screen holds them.
    TOptionsPlanning optionsPlanning() const;
    // Mode 2: what "&Imprimer" runs (the planning printout unless replaced).
    using ImpressionPlanning = std::function<bool(const TOptionsPlanning&)>;
    void setImpressionPlanning(ImpressionPlanning impression) { impressionPlanning_ = std::move(impression); }

protected:
    void preparerAffichage() override;
    void enregistrerFermeture() override;

private:
    // The statistics' panel: month and year, the activity report's two options.
    bool construireStatistique();
    void imprimerStatistique();
    std::optional<TStatistique> calculerStatistique(const QDate& debut);
    void construireOrganismes(QGridLayout* grille);
    void construireRegistre(QGridLayout* grille);
    void imprimerRegistre();
    // The label and bar under the panels, shown while a printout is computed and laid out.
    void construireProgression(QGridLayout* grille, int ligne);

    int mode_;
    Imprimante* imprimante_ = nullptr;
    QComboBox* cbMois_ = nullptr;
    QComboBox* cbAnnee_ = nullptr;
    QCheckBox* cbAnneePrec_ = nullptr;
    QCheckBox* cbFermees_ = nullptr;
    ImpressionEcritures impression_;

    QLabel* lblExplication_ = nullptr;
    QLabel* lbProgression_ = nullptr;
    QProgressBar* barreProgression_ = nullptr;
    ChampDate* edDateDeb_ = nullptr;
    ChampDate* edDateFin_ = nullptr;
    QComboBox* cbTri_ = nullptr;
    QCheckBox* cbApercu_ = nullptr;
    QLineEdit* edPrixTaxe_ = nullptr;
    // Mode 2.
    QTableWidget* grilleOrganismes_ = nullptr;
    QCheckBox* cbSelTous_ = nullptr;
    QComboBox* cbOrientation_ = nullptr;
    QCheckBox* cbAnonyme_ = nullptr;
    QSpinBox* spNbChambres_ = nullptr;
    QCheckBox* cbObservations_ = nullptr;
    ImpressionPlanning impressionPlanning_;
    Progression* progressionPlanning_ = nullptr;
};

// Makes the ledger lists' "&Imprimer la liste" open this selection (done once by the shell).
void brancherImpressionEcritures();

} // namespace velorin
