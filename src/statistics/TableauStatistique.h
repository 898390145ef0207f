#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <map>
#include <utility>

namespace velorin {

// One printed line of a statistic, as the work table Editions holds it.
struct TLigneEdition {
    int Ident1 = 0; // section
    int Ident2 = 0; // line within the section
    QString Intitule1; // section heading
    QString Intitule2; // line label
    QString Intitule3; // note beside the section heading
    std::array<double, 13> Valeurs{}; // Valeur1 to Valeur12 the months, Valeur13 the total

    // colonne 1 to 13
    double valeur(int colonne) const { return Valeurs.at(static_cast<size_t>(colonne - 1)); }
    bool operator==(const TLigneEdition&) const = default;
};

// A computed statistic: its titles, the captions of its twelve month columns and its lines in
// key order, exactly as written to Editions.
struct TStatistique {
    QString Titre;
    QString SousTitre;
    QStringList Mois; // Mois1 to Mois12
    QList<TLigneEdition> lignes;

    // The line of that key, or nullptr.
    const TLigneEdition* ligne(int ident1, int ident2) const;
};

// Twelve months from the first day of a month. Column k (1 to 12) is the month debut + k - 1.
class FenetreStatistique {
public:
    // Starts on the first day of the month of debut.
    explicit FenetreStatistique(const QDate& debut);

    const QDate& debut() const { return debut_; }
    const QDate& fin() const { return fin_; }
    // The column of a date of the window, 0 outside it.
    int colonne(const QDate& jour) const;
    // The year before: it ends the day before this window begins, so that 29 February is kept
    // when the window itself ends on 28 February. Its dates fall in the column of the same
    // date a year later.
    FenetreStatistique precedente() const;

private:
    FenetreStatistique(const QDate& debut, const QDate& fin);

    QDate debut_;
    QDate fin_;
};

// The lines of a statistic while it is computed: found by their key, or appended with their
// headings and thirteen values at 0.
class TableauStatistique {
public:
    TLigneEdition& ligne(
        int ident1, int ident2, const QString& intitule1, const QString& intitule2, const QString& intitule3 = {});
    // Adds the value to the column of the date in the window and to the total; a date outside
    // the window adds nothing.
    static void ajouter(TLigneEdition& ligne, const FenetreStatistique& fenetre, const QDate& jour, double valeur);

    // The column sums of the lines of a section.
    TLigneEdition& total(int section, int ident1, int ident2, const QString& intitule1, const QString& intitule2,
        const QString& intitule3 = {});
    // Column k holds the sum of the source's columns 1 to k; the total the sum of the twelve.
    TLigneEdition& cumul(const TLigneEdition& source, int ident1, int ident2, const QString& intitule1,
        const QString& intitule2, const QString& intitule3 = {});
    // Column by column (total included): a minus b.
    TLigneEdition& ecart(const TLigneEdition& a, const TLigneEdition& b, int ident1, int ident2,
        const QString& intitule1, const QString& intitule2, const QString& intitule3 = {});

    bool estVide() const { return lignes_.empty(); }
    // In key order.
    QList<TLigneEdition> lignes() const;

private:
    std::map<std::pair<int, int>, TLigneEdition> lignes_; // nodes stay put: references hold
};

} // namespace velorin
