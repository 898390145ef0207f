#pragma once

#include "ui/T_FrmPI.h"

#include <QColor>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace velorin {

class ChampDate;
struct TOptionsExportPlan;
struct TOptionsPlanning;

// "Envoi du planning sur Internet": the period, the style and the presentation of the
// published planning; creates the files and shows the page ("&Créer et tester"), sends them
// by FTP ("&Envoyer") and edits the FTP account ("&Paramètres d'envoi"). The choices are
// kept for the next time and for the planning screen's quick publication.
class TFrmExportPlanning : public T_FrmPI {
    Q_OBJECT
public:
    explicit TFrmExportPlanning(ContexteEcrans& contexte, QWidget* parent = nullptr);

    void Creer();
    void Envoyer();
    void Parametres();

    // The options the controls give.
    void options(TOptionsPlanning& planning, TOptionsExportPlan& exportation) const;
    // The colour shown by panel slot (15 to 20).
    QColor couleurPanneau(int slot) const;
    void setCouleurPanneau(int slot, const QColor& couleur);

protected:
    void preparerAffichage() override;
    void enregistrerFermeture() override;
    bool eventFilter(QObject* objet, QEvent* evenement) override;

private:
    void changerStyle();
    // Ticked by the owner: the pages are public, so the choice is confirmed first.
    void confirmerNoms(bool coche);
    void confirmerCoordonnees(bool coche);
    void activerTexte();
    void lireActionApres(int style);
    int choixApres() const;
    void setChoixApres(int choix);

    ChampDate* edDateDeb_ = nullptr;
    ChampDate* edDateFin_ = nullptr;
    QComboBox* cbStylePlan_ = nullptr;
    QCheckBox* cbNoms_ = nullptr;
    QCheckBox* cbCoordonnees_ = nullptr;
    QSpinBox* speHorizon_ = nullptr;
    QCheckBox* cbCapacite_ = nullptr;
    QCheckBox* cbAvecTitres_ = nullptr;
    QCheckBox* cbAvecLeg_ = nullptr;
    QCheckBox* cbAvecTexte_ = nullptr;
    QPlainTextEdit* TexteAcc_ = nullptr;
    QRadioButton* rbHaut_ = nullptr;
    QRadioButton* rbBas_ = nullptr;
    QList<QLabel*> panneaux_; // slots 15 to 20
    QSpinBox* speTrait_ = nullptr;
    QRadioButton* apres_[3] = {};
    QLineEdit* edNomSite_ = nullptr;
    QLineEdit* edNomProg_ = nullptr;
    QLabel* lbProgression_ = nullptr;
    QProgressBar* barre_ = nullptr;
};

} // namespace velorin
