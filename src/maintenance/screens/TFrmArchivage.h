#pragma once

#include "maintenance/Archivage.h"
#include "ui/T_FrmSaisieStd.h"

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace velorin {

class ChampDate;
class Progression;

// "Archivage des données": creates an archive of a period (after a backup of the data
// folder), opens an archive in place of the main data, deletes one, or goes back to the
// main data.
class TFrmArchivage : public T_FrmSaisieStd {
    Q_OBJECT
public:
    explicit TFrmArchivage(ContexteEcrans& contexte, QWidget* parent = nullptr);

    // The backup made before an archive: the file to write (in the program's backups
    // folder) and the screen's progress; false when it failed (the archiving goes on). The
    // data folder's backup by default.
    using SauvegardeAvant = std::function<bool(const QString& fichier, Progression* progression)>;
    void setSauvegardeAvant(SauvegardeAvant sauvegarde) { sauvegardeAvant_ = std::move(sauvegarde); }

    void Archiver();
    void Consulter();
    void Supprimer();
    void Revenir();

    // The enabling rules of the radio buttons' choice.
    void activerControles();
    void chargerRegistre();

    // While an operation runs, the screen neither closes nor starts another.
    bool occupe() const { return occupe_; }
    void done(int resultat) override;

protected:
    void preparerAffichage() override;
    void closeEvent(QCloseEvent* evenement) override;

private:
    const TArchive* archiveSelectionnee() const;
    void afficherProgression(bool visible);

    Archivage archivage_;
    QList<TArchive> archives_;
    SauvegardeAvant sauvegardeAvant_;
    bool occupe_ = false;

    QRadioButton* rbCreer_ = nullptr;
    QRadioButton* rbConsulter_ = nullptr;
    QRadioButton* rbPrincipales_ = nullptr;
    QLineEdit* edNomArch_ = nullptr;
    ChampDate* edDateDeb_ = nullptr;
    ChampDate* edDateFin_ = nullptr;
    QCheckBox* cbSupprimer_ = nullptr;
    QPushButton* btnArchiver_ = nullptr;
    QTableWidget* grilleArchives_ = nullptr;
    QPushButton* btnConsulter_ = nullptr;
    QPushButton* btnSupprimer_ = nullptr;
    QPushButton* btnRevenir_ = nullptr;
    QLabel* lbInfo_ = nullptr;
    QProgressBar* barre_ = nullptr;
};

} // namespace velorin
