#pragma once

#include "billing/Recettes.h"
#include "ui/T_FrmRecherchePI.h"

#include <functional>

class QLineEdit;

namespace velorin {

class ChampDate;
class TSelDates;
class TFrmDepRec;

// The ledger list, for income (TypeEcriture::Recette) or for expenses: the entries of one
// period, the current month at first. "&Ajouter" and a double click open the entry screen,
// "&Supprimer" deletes the entry after asking, "&Imprimer la liste" opens the listing's
// print selection. Its layout is kept under "DepRec" whichever kind it shows.
class TFrmListeDepRec : public T_FrmRecherchePI {
    Q_OBJECT
public:
    TFrmListeDepRec(ContexteEcrans& contexte, int typeEcr, QWidget* parent = nullptr);

    int typeEcr() const { return typeEcr_; }
    // The period shown (dates in either order).
    void setPeriode(const QDate& debut, const QDate& fin);
    QDate debut() const;
    QDate fin() const;

    void Ajouter() override;
    void Supprimer() override;
    void Modifier();
    void ImprimerEcritures();

    // What "&Imprimer la liste" opens: the print selection of the ledger listings, a screen of
    // the printouts above the ledger's own; installed by brancherImpressionEcritures.
    using Impression = std::function<void(ContexteEcrans& contexte, int typeEcr, QWidget* parent)>;
    static void definirImpression(Impression impression);

    void RelireSource() override;

signals:
    // The entry screen is about to be shown (tests fill it in).
    void ficheOuverte(TFrmDepRec* fiche);

protected:
    void doubleClicGrille() override;
    void preparerAffichage() override;

private:
    void appliquerPeriode();
    void editer(const TEcriture& ecriture);
    void afficherReferences();

    int typeEcr_;
    TSelDates* selDates_ = nullptr;
    QDate debut_;
    QDate fin_;
    QLineEdit* edReferences_ = nullptr;
};

} // namespace velorin
