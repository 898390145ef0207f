#pragma once

#include "ui/ModeleListe.h"
#include "ui/T_FrmRecherchePI.h"

#include <QDate>

#include <limits>

class QTableView;

namespace velorin {

class TSelDates;

// "Liste des factures": the invoice records with their addressee, and under a splitter the
// lines of the selected one. "&Supprimer" deletes the selected invoice once confirmed: its
// reservations, its group and the receipts that carried its number lose it. "&Imprimer" shows
// the selected invoice in the preview.
class TFrmListeFact : public T_FrmRecherchePI {
    Q_OBJECT
public:
    explicit TFrmListeFact(ContexteEcrans& contexte, QWidget* parent = nullptr);

    QTableView* grilleDetail() const { return grilleDetail_; }
    ModeleListe& modeleDetail() { return detail_; }

    // Keeps the invoices dated from debut to fin (every invoice when both are null), for the
    // period selector of the lists.
    void setPeriode(const QDate& debut, const QDate& fin);

    void RelireSource() override;
    // "&Imprimer": the selected invoice in the preview.
    void ImprimerFacture();

protected:
    void Supprimer() override;

private:
    void afficherDetail();

    ModeleListe detail_;
    QTableView* grilleDetail_ = nullptr;
    TSelDates* selDates_ = nullptr;
    // The invoice whose lines are shown; a voucher's is minus the voucher's identifier.
    static constexpr int aucuneFacture = std::numeric_limits<int>::min();
    int factureDetail_ = aucuneFacture;
};

} // namespace velorin
