#pragma once

#include "ui/T_FrmPI.h"

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace velorin {

// "Réindexation des tables": rebuilds every described index, drops the ticked auxiliary
// tables so that the verification recreates them empty, and runs the start-up corrections
// when asked. While it works, "&Quitter" reads "&Arrêter" and asks the work to stop at the
// next table.
class TFrmReindexer : public T_FrmPI {
    Q_OBJECT
public:
    explicit TFrmReindexer(ContexteEcrans& contexte, QWidget* parent = nullptr);

    void Reindexer();
    // Closes the screen, or while the work runs, asks it to stop.
    void Quitter();

    bool occupe() const { return occupe_; }
    bool arretDemande() const { return arretDemande_; }

    void done(int resultat) override;

protected:
    void closeEvent(QCloseEvent* evenement) override;

private:
    void afficherTravail(bool visible);

    QList<QCheckBox*> cases_;
    QCheckBox* cbCorriger_ = nullptr;
    QLabel* lbAttention_ = nullptr;
    QLabel* lbProgression_ = nullptr;
    QProgressBar* barre_ = nullptr;
    QPushButton* btnReindexer_ = nullptr;
    QPushButton* btnQuitter_ = nullptr;
    bool occupe_ = false;
    bool arretDemande_ = false;
};

} // namespace velorin
