#pragma once

#include "billing/Commissions.h"
#include "ui/T_FrmRecherchePI.h"

namespace velorin {

class TFicheCom;

// The commission types: adds them, changes them on a double click, deletes those no
// reservation uses. Once types were added, changed or deleted, the other screens are told to
// refresh when the list closes (the reservation editor offers the types by name).
//
// Menu entry "&Calcul des commissions": (new TFrmListeCom(contexte))->afficherEnfant().
class TFrmListeCom : public T_FrmRecherchePI {
    Q_OBJECT
public:
    explicit TFrmListeCom(ContexteEcrans& contexte, QWidget* parent = nullptr);

    void Ajouter() override;
    void Supprimer() override;
    bool typesModifies() const { return modifies_; }

signals:
    // The edit screen is about to be shown (tests fill it in).
    void ficheOuverte(TFicheCom* fiche);

protected:
    void doubleClicGrille() override;
    void enregistrerFermeture() override;

private:
    void editer(const TTypeCom& type);

    bool modifies_ = false;
};

} // namespace velorin
