#pragma once

#include "billing/TaxeSejour.h"
#include "ui/T_FrmSaisieStd.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace velorin {

class ChampDate;

// "Taxe de séjour": the commune, the accommodation's category, the collection period and the
// commune's tariffs by date (OK stores them), and the declaration of a period, previewed and
// printed or saved as a CSV file for the commune.
class TFrmTaxeSejour : public T_FrmSaisieStd {
    Q_OBJECT
public:
    explicit TFrmTaxeSejour(ContexteEcrans& contexte, QWidget* parent = nullptr);

    // The settings as the screen shows them; nothing when a cell cannot be read (said).
    std::optional<ParamTaxeSejour> parametres();
    void AjouterTarif();
    void SupprimerTarif();
    // The declaration of the period shown, with the settings the screen shows.
    void Apercu();
    void ExporterCsv();
    // The last whole collection period before today.
    static std::pair<QDate, QDate> periodePrecedente(const QDate& aujourdhui, int periodeMois);

protected:
    bool Valider() override;

private:
    TaxeSejour service();
    void ajouterLigne(const TarifTaxe& tarif);
    std::optional<DeclarationTaxe> declaration();

    QLineEdit* edCommune_ = nullptr;
    QLineEdit* edCategorie_ = nullptr;
    QComboBox* cbPeriode_ = nullptr;
    QTableWidget* grille_ = nullptr;
    ChampDate* edDebut_ = nullptr;
    ChampDate* edFin_ = nullptr;
};

} // namespace velorin
