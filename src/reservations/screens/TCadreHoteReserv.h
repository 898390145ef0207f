#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace velorin {

class ChampDate;
class SaisieEntier;
class SaisieHeure;
struct ContexteEcrans;
struct TReservation;

// "Réservation pour", the guest frame of the reservation editor: the guest's names, the
// persons, the language, the tourist tax, the dates and times of the stay, the state and the
// remarks. It shows a reservation, reads it back, and tells the editor what was typed; the
// editor decides what follows (tariffs, price, saving).
class TCadreHoteReserv : public QWidget {
    Q_OBJECT
public:
    // The longest remark the reservation row holds.
    static constexpr int longueurRemarque = 250;

    explicit TCadreHoteReserv(ContexteEcrans& contexte, QWidget* parent = nullptr);

    QLineEdit* edNom() const { return edNom_; }
    QLineEdit* edPrenom() const { return edPrenom_; }
    QToolButton* btnRechercherHote() const { return btnRechercherHote_; }
    SaisieEntier* edNbPers() const { return edNbPers_; }
    QLineEdit* edLangue() const { return edLangue_; }
    ChampDate* edDateDeb() const { return edDateDeb_; }
    SaisieHeure* edHeureArr() const { return edHeureArr_; }
    ChampDate* edDateFin() const { return edDateFin_; }
    SaisieHeure* edHeureDep() const { return edHeureDep_; }
    QComboBox* cbEtat() const { return cbEtat_; }
    QPlainTextEdit* edRemarques() const { return edRemarques_; }
    QPushButton* btnTaxe() const { return btnTaxe_; }
    QLabel* lbTaxe() const { return lbTaxe_; }
    // The controls in tabulation order.
    QList<QWidget*> ordreTabulation() const;

    // Everything emptied (the state is left as it is).
    void vider();
    // The guest, the dates and times, the persons, the remarks and the state of r; the language
    // is the guest's.
    void afficher(const TReservation& r, const QString& langue);
    // Names (trimmed), dates, times, remarks, state and persons into r.
    void lire(TReservation& r) const;
    // Read-only while a reservation is locked.
    void setVerrouille(bool verrouille);
    // The tax button, shown when the tax can be computed, and the tax as text.
    void afficherTaxe(bool bouton, const QString& texte);

    int etatChoisi() const;
    // The persons typed, 0 when none.
    int nombrePersonnes() const;
    // The nights from the first to the last one, 1 while the dates make no stay.
    int nombreNuits() const;
    // Every night of the stay; none while the dates make no stay.
    QList<QDate> joursSejour() const;
    QDate dateDeb() const;
    QDate dateFin() const;
    // Both dates given, the last night not before the first.
    bool datesValides() const;
    // The language typed for the guest ("Langue"), FR when empty.
    QString langueDocuments() const;

signals:
    // Anything typed that the reservation keeps.
    void modifiee();
    // The guest's name or first name typed.
    void nomsTapes();
    void rechercheHote();
    void dateDebModifiee();
    void dateFinModifiee();
    void taxeDemandee();

private:
    void construire(ContexteEcrans& contexte);
    void connecter();

    QLineEdit* edNom_ = nullptr;
    QLineEdit* edPrenom_ = nullptr;
    QToolButton* btnRechercherHote_ = nullptr;
    SaisieEntier* edNbPers_ = nullptr;
    QLineEdit* edLangue_ = nullptr;
    QPushButton* btnTaxe_ = nullptr;
    QLabel* lbTaxe_ = nullptr;
    ChampDate* edDateDeb_ = nullptr;
    SaisieHeure* edHeureArr_ = nullptr;
    ChampDate* edDateFin_ = nullptr;
    SaisieHeure* edHeureDep_ = nullptr;
    QComboBox* cbEtat_ = nullptr;
    QPlainTextEdit* edRemarques_ = nullptr;
};

} // namespace velorin
