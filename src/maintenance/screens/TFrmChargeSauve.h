#pragma once

#include "ui/ProgressionEcran.h"
#include "ui/T_FrmPI.h"

#include <memory>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace velorin {

// "Sauvegarde ou Chargement": the backups of a folder, listed with their date and size, and
// either a new backup of the data folder written there (mode Sauvegarde) or one of them
// loaded back (mode Chargement). The main window opens it with the database closed.
class TFrmChargeSauve : public T_FrmPI {
    Q_OBJECT
public:
    enum Mode { Sauvegarde, Chargement };
    enum Colonne { ColNom, ColDate, ColTaille };

    TFrmChargeSauve(ContexteEcrans& contexte, int mode, QWidget* parent = nullptr);

    Mode mode() const { return mode_; }
    QLineEdit* edDossier() const { return edDossier_; }
    QLineEdit* edNom() const { return edNom_; }
    QTreeWidget* lvFichiers() const { return lvFichiers_; }
    QPushButton* btnAction() const { return btnAction_; }
    QLabel* lbProgression() const { return lbProgression_; }
    QProgressBar* barreProg() const { return barreProg_; }

    // The folder shown, its list of backups refreshed.
    void setDossier(const QString& dossier);
    void ListerSauvegardes();
    void Sauvegarder();
    void Charger();
    void choisirDossier();

    // Not closed while a backup or a restore runs (the window keeps repainting meanwhile).
    void done(int resultat) override;

protected:
    void closeEvent(QCloseEvent* evenement) override;

private:
    bool dossierValide() const;
    void activer(bool actif);
    void selectionner(QTreeWidgetItem* ligne);

    Mode mode_;
    QLineEdit* edDossier_ = nullptr;
    QToolButton* btnDossier_ = nullptr;
    QTreeWidget* lvFichiers_ = nullptr;
    QLineEdit* edNom_ = nullptr;
    QLabel* lbProgression_ = nullptr;
    QProgressBar* barreProg_ = nullptr;
    QPushButton* btnAction_ = nullptr;
    QPushButton* btnFermer_ = nullptr;
    std::unique_ptr<ProgressionEcran> progression_;
    bool occupe_ = false;
};

} // namespace velorin
