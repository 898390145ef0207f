#pragma once

#include "ui/T_FrmRecherchePI.h"

namespace velorin {

class ChampDate;
class TFrmFicheFerie;

// The holidays and holiday periods the planning shows besides the fixed public holidays, which
// it knows by itself.
//
// Menu entry "&Vacances et jours fériés": (new TFrmJourFerie(contexte))->afficherEnfant().
class TFrmJourFerie : public T_FrmRecherchePI {
    Q_OBJECT
public:
    explicit TFrmJourFerie(ContexteEcrans& contexte, QWidget* parent = nullptr);

    void Ajouter() override;
    void Supprimer() override;

signals:
    // The edit screen is about to be shown (tests fill it in).
    void ficheOuverte(TFrmFicheFerie* fiche);

protected:
    void doubleClicGrille() override;
    // The search field "Date": periods from that day on, or the first of them.
    ConditionSql TexteFiltre(QWidget* controle, const QString& colonne) override;
    bool ValeurRecherche(QWidget* controle, QString& colonne, QVariant& valeur) override;

private:
    ChampDate* edDate_ = nullptr;
    // Opens the edit screen on a record; a new one left by Cancel is removed again.
    void editer(int identifiant, bool nouveau);
};

} // namespace velorin
