/*
 * Keeps a statistic's lines in an ordered map keyed by (section, line), puts dated values into one
 * of twelve month columns plus a total, and derives total, running-sum and difference lines from
 * lines already filled. The window turns a date into its column, and its previous window covers
 * the year before so that last year's dates land in the same columns. Every derived line goes
 * through ligne, so a key already present keeps its first headings and only has its values
 * replaced.
 */
#include "statistics/TableauStatistique.h"

namespace velorin {

const TLigneEdition* TStatistique::ligne(int ident1, int ident2) const
{
    for (const TLigneEdition& l : lignes)
        if (l.Ident1 == ident1 && l.Ident2 == ident2) return &l;
    return nullptr;
}

// Example: debut 15/03/2024 gives 01/03/2024 to 28/02/2025, the first day plus twelve months minus
// one day.
FenetreStatistique::FenetreStatistique(const QDate& debut)
    : FenetreStatistique(
        QDate(debut.year(), debut.month(), 1), QDate(debut.year(), debut.month(), 1).addMonths(12).addDays(-1))
{
}

FenetreStatistique::FenetreStatistique(const QDate& debut, const QDate& fin)
    : debut_(debut)
    , fin_(fin)
{
}

int FenetreStatistique::colonne(const QDate& jour) const
{
    if (!jour.isValid() || jour < debut_ || jour > fin_) return 0;
    // The window spans at most two calendar years, so a date in the later year is shifted by 12.
    // Example: window from March 2024, 10/02/2025 gives 2 + 12 - 3 + 1 = 12, and 05/03/2024 gives
    // 1.
    const int k = jour.month() + (jour.year() > debut_.year() ? 12 : 0) - debut_.month() + 1;
    return k >= 1 && k <= 12 ? k : 0;
}

FenetreStatistique FenetreStatistique::precedente() const
{
    // Example: window 01/03/2024 to 28/02/2025 gives 01/03/2023 to 29/02/2024, whereas fin minus a
    // year would stop at 28/02/2024.
    return FenetreStatistique(debut_.addYears(-1), debut_.addDays(-1));
}

TLigneEdition& TableauStatistique::ligne(
    int ident1, int ident2, const QString& intitule1, const QString& intitule2, const QString& intitule3)
{
    // try_emplace builds a line only for an absent key, with its thirteen values at zero; an
    // existing line keeps its headings, whatever is passed.
    auto [position, nouvelle] = lignes_.try_emplace({ident1, ident2});
    if (nouvelle) {
        TLigneEdition& l = position->second;
        l.Ident1 = ident1;
        l.Ident2 = ident2;
        l.Intitule1 = intitule1;
        l.Intitule2 = intitule2;
        l.Intitule3 = intitule3;
    }
    return position->second;
}

void TableauStatistique::ajouter(
    TLigneEdition& ligne, const FenetreStatistique& fenetre, const QDate& jour, double valeur)
{
    const int k = fenetre.colonne(jour);
    if (k == 0) return;
    // Columns 1 to 12 map to indices 0 to 11, and index 12 gets every added value, so the total
    // stays the sum of the months.
    ligne.Valeurs[static_cast<size_t>(k - 1)] += valeur;
    ligne.Valeurs[12] += valeur;
}

TLigneEdition& TableauStatistique::total(
    int section, int ident1, int ident2, const QString& intitule1, const QString& intitule2, const QString& intitule3)
{
    // The sums are taken over the map before the result line is looked up, then replace its values
    // as a whole.
    std::array<double, 13> sommes{};
    for (const auto& [cle, l] : lignes_)
        if (cle.first == section)
            for (size_t i = 0; i < sommes.size(); ++i) sommes[i] += l.Valeurs[i];
    TLigneEdition& resultat = ligne(ident1, ident2, intitule1, intitule2, intitule3);
    resultat.Valeurs = sommes;
    return resultat;
}

TLigneEdition& TableauStatistique::cumul(const TLigneEdition& source, int ident1, int ident2, const QString& intitule1,
    const QString& intitule2, const QString& intitule3)
{
    std::array<double, 13> valeurs{};
    double somme = 0;
    // Example: months 2, 3, 0, 4 give 2, 5, 5, 9; the total is the last running sum, the sum of
    // the twelve months.
    for (size_t i = 0; i < 12; ++i) valeurs[i] = somme += source.Valeurs[i];
    valeurs[12] = somme;
    TLigneEdition& resultat = ligne(ident1, ident2, intitule1, intitule2, intitule3);
    resultat.Valeurs = valeurs;
    return resultat;
}

TLigneEdition& TableauStatistique::ecart(const TLigneEdition& a, const TLigneEdition& b, int ident1, int ident2,
    const QString& intitule1, const QString& intitule2, const QString& intitule3)
{
    std::array<double, 13> valeurs{};
    // The total is included, so the total of the difference is the difference of the totals.
    for (size_t i = 0; i < valeurs.size(); ++i) valeurs[i] = a.Valeurs[i] - b.Valeurs[i];
    TLigneEdition& resultat = ligne(ident1, ident2, intitule1, intitule2, intitule3);
    resultat.Valeurs = valeurs;
    return resultat;
}

QList<TLigneEdition> TableauStatistique::lignes() const
{
    QList<TLigneEdition> resultat;
    resultat.reserve(static_cast<qsizetype>(lignes_.size()));
    // The map iterates by Ident1 then Ident2, so sections come in order, each with its lines in
    // order.
    for (const auto& [cle, l] : lignes_) resultat.append(l);
    return resultat;
}

} // namespace velorin
