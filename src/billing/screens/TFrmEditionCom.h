#pragma once

#include "editions/ListeGroupee.h"
#include "ui/T_FrmPI.h"

#include <functional>

class QButtonGroup;
class QListWidget;

namespace velorin {

class ChampDate;

// "Edition de la liste des commissions": the period (the current month by default), the date
// it applies to, the commission types to list (ticked), then "Aperçu" or "&Imprimer".
//
// Menu entry "&Liste des Commissions", modal: TFrmEditionCom(contexte).exec().
class TFrmEditionCom : public T_FrmPI {
    Q_OBJECT
public:
    explicit TFrmEditionCom(ContexteEcrans& contexte, QWidget* parent = nullptr);

    // Builds the list and hands it to the printout; false when nothing was printed.
    bool Imprimer(bool apercu);

    // Where the list goes: a preview or the printer (tests keep it instead).
    using Sortie = std::function<void(const ListeGroupee& liste, bool apercu, QWidget* parent)>;
    void setSortie(Sortie sortie) { sortie_ = std::move(sortie); }

    // The identifiers of the ticked types, in list order.
    QList<int> typesCoches() const;

private:
    ChampDate* edDateDeb_ = nullptr;
    ChampDate* edDateFin_ = nullptr;
    QButtonGroup* rgTypeDate_ = nullptr;
    QListWidget* grille_ = nullptr;
    Sortie sortie_;
};

} // namespace velorin
