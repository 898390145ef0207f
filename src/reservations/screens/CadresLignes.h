#pragma once

#include "ui/GrillesLignes.h"

#include <QAbstractItemView>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class QComboBox;
class QPushButton;
class QTableWidget;
class QToolButton;

namespace velorin {

// The line frames the reservation editor and the voucher screen share: the accommodations of a
// stay with their tariff, and the grids of its services and meals with their buttons. Each frame
// names its controls as both screens do (ListeHebergements, cbTarif, GrilleRepas, BtnAjouterRepas…)
// and lays them out; the screen connects the buttons and decides what a line holds.

// "Ajouter un hébergement", "Supprimer un hébergement", the list of the accommodations (name,
// tariff name, price) and "Tarif", the tariffs offered to the current one.
class CadreHebergements : public QWidget {
    Q_OBJECT
public:
    CadreHebergements(QAbstractItemView::SelectionMode selection, QWidget* parent = nullptr);

    QTableWidget* liste() const { return liste_; }
    QComboBox* tarif() const { return tarif_; }
    QPushButton* boutonAjouter() const { return ajouter_; }
    QPushButton* boutonSupprimer() const { return supprimer_; }

    // Shows row `ligne` (which must exist): the accommodation, its tariff and its price as text.
    void afficherLigne(int ligne, const QString& nom, const QString& tarif, const QString& prix);
    // Fills "Tarif" with the tariffs offered, `choisi` shown (none when empty), without signals.
    void proposerTarifs(const QStringList& offerts, const QString& choisi);
    // Empties "Tarif" without signals.
    void viderTarifs();

private:
    QPushButton* ajouter_ = nullptr;
    QPushButton* supprimer_ = nullptr;
    QTableWidget* liste_ = nullptr;
    QComboBox* tarif_ = nullptr;
};

// The grid of the services or of the meals of a stay, and under it "Ajouter…", "Supprimer…" and
// "Détail…" (the detail of the current line's unit price).
class CadreLignes : public QWidget {
    Q_OBJECT
public:
    enum class Genre { Prestations, Repas };

    // The services' columns: name, quantity, unit price, free ("O" or "N", chosen from a list),
    // total.
    static QList<ColonneLigne> colonnesPrestations();
    // The meals' columns: name, day (the column `champJour`, of kind `genreJour`, chosen from
    // the list the screen gives with choixJours), number (the column `champNombre`), unit
    // price, total.
    static QList<ColonneLigne> colonnesRepas(
        const QString& champJour, ColonneLigne::Genre genreJour, const QString& champNombre);

    CadreLignes(Genre genre, QList<ColonneLigne> colonnes, QWidget* parent = nullptr);

    GrilleLignes* grille() const { return grille_; }
    ModeleLignesSejour* modele() const { return modele_; }
    QPushButton* boutonAjouter() const { return ajouter_; }
    QPushButton* boutonSupprimer() const { return supprimer_; }
    QToolButton* boutonDetail() const { return detail_; }

    // The days a meal may be put on, as offered by the day column's list.
    void choixJours(std::function<QList<DelegueListe::Choix>()> jours);
    // The row of the current line, -1 when none.
    int ligneCourante() const;
    // Read-only: the buttons disabled and the grid no longer typed into.
    void setLectureSeule(bool lectureSeule);
    // Room for three lines at least.
    void hauteurTroisLignes();

private:
    ModeleLignesSejour* modele_ = nullptr;
    GrilleLignes* grille_ = nullptr;
    QPushButton* ajouter_ = nullptr;
    QPushButton* supprimer_ = nullptr;
    QToolButton* detail_ = nullptr;
};

} // namespace velorin
