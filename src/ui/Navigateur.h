#pragma once

#include <QWidget>

class QToolButton;

namespace velorin {

// First, prior, next and last record buttons; a screen that edits its records in place adds
// insert, delete, save and cancel (AjouterBoutonsEdition).
class Navigateur : public QWidget {
    Q_OBJECT
public:
    explicit Navigateur(QWidget* parent = nullptr);

    // Adds the insert, delete, save and cancel buttons (once).
    void AjouterBoutonsEdition();
    // While an entry is typed, save and cancel are offered and insert is not; without any
    // record, delete is not offered either.
    void setEtatEdition(bool enEdition, bool avecEnregistrement);

signals:
    void premier();
    void precedent();
    void suivant();
    void dernier();
    void inserer();
    void supprimer();
    void enregistrer();
    void annuler();

private:
    QToolButton* bouton(const QString& nom, const QString& texte, const QString& bulle);

    QToolButton* btnInserer_ = nullptr;
    QToolButton* btnSupprimer_ = nullptr;
    QToolButton* btnEnregistrer_ = nullptr;
    QToolButton* btnAnnuler_ = nullptr;
};

} // namespace velorin
