#pragma once

#include <QDate>
#include <QWidget>

class QComboBox;
class QLabel;
class QToolButton;

namespace velorin {

class ChampDate;
struct ContexteEcrans;

// The month selector of the lists that show a period: "Mois", the years of the host's date
// column, "Mois précédent" and "Mois suivant", "Afficher à partir du :" and the choice
// between a selection of dates and "Afficher tout". A 1st of a month gives the whole month;
// any other day gives that day and the 30 days after it. periodeChangee is emitted after
// every change of the period, for the host to read its rows again.
class TSelDates : public QWidget {
    Q_OBJECT
public:
    explicit TSelDates(ContexteEcrans& contexte, QWidget* parent = nullptr);

    // The table and date column the years come from (every year of the column, the current
    // one and the next). Emits nothing.
    void setSource(const QString& table, const QString& colonne);
    const QString& colonne() const { return colonne_; }

    // The period's first and last day; both null with "Afficher tout".
    QDate debut() const;
    QDate fin() const;
    bool toutAfficher() const { return toutAfficher_; }
    // The last day of the period starting on debut: the month's last day for a 1st, else
    // debut + 30 days; null for a null day.
    static QDate finPeriode(const QDate& debut);

    // As chosen by the user.
    void setDate(const QDate& date);
    void choisirMois(int mois);
    void choisirAnnee(int annee);
    void MoisPrecedent();
    void MoisSuivant();
    void setToutAfficher(bool tout);

    QComboBox* listeMois() const { return cbMois_; }
    QComboBox* listeAnnees() const { return cbAnnee_; }
    ChampDate* champDate() const { return edDate_; }

signals:
    void periodeChangee();

private:
    void suivreDate();
    QList<int> annees() const;
    void ajouterAnnee(int annee);
    void deplacer(int mois);

    ContexteEcrans& contexte_;
    QString table_;
    QString colonne_;
    QDate date_;
    bool toutAfficher_ = false;
    bool miseAJour_ = false; // the lists are being set by the program
    QComboBox* cbMois_ = nullptr;
    QComboBox* cbAnnee_ = nullptr;
    QToolButton* btnPrecedent_ = nullptr;
    QToolButton* btnSuivant_ = nullptr;
    QLabel* lblDate_ = nullptr;
    ChampDate* edDate_ = nullptr;
    QComboBox* cbSelection_ = nullptr;
};

} // namespace velorin
