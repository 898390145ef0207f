#pragma once

#include "base/Reglages.h"
#include "ui/T_FrmSaisieStd.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;

namespace velorin {

// "Serveur de données": the database server of this workstation (info.ini [Serveur], the
// password in the secrets), the test of the connection, the transfer of the data folder's
// Velorin.db onto the server (after which this workstation works on the server and the file is
// renamed, never deleted), and the export of the server's data back into a data folder. "&OK"
// writes the settings, which take effect at the next start.
class TFrmServeurDonnees : public T_FrmSaisieStd {
    Q_OBJECT
public:
    explicit TFrmServeurDonnees(ContexteEcrans& contexte, QWidget* parent = nullptr);

    // The fields as they stand.
    ParamServeur valeurs() const;

    void TesterConnexion();
    void Transferer();
    void Exporter();

    bool occupe() const { return occupe_; }
    void done(int resultat) override;

protected:
    bool Valider() override;

private:
    // False (after a message) when a field is missing.
    bool verifierChamps(const ParamServeur& v);
    void afficherTravail(bool visible);

    QLineEdit* edHote_ = nullptr;
    QSpinBox* edPort_ = nullptr;
    QLineEdit* edBase_ = nullptr;
    QLineEdit* edUtilisateur_ = nullptr;
    QLineEdit* edMotPasse_ = nullptr;
    QLineEdit* edSchema_ = nullptr;
    QLabel* lbEtat_ = nullptr;
    QLabel* lbProgression_ = nullptr;
    QProgressBar* barre_ = nullptr;
    QPushButton* btnTester_ = nullptr;
    QPushButton* btnTransferer_ = nullptr;
    QPushButton* btnExporter_ = nullptr;
    bool occupe_ = false;
};

} // namespace velorin
