/*
 * Builds the twelve-month statistics reports (activity review, nights by country and region,
 * nights and turnover by contact origin, stay lengths and booking lead times, year comparison)
 * from the planning, reservation, ledger, meal and service tables. Each public Calculer method
 * hands a filling lambda to calculer, which runs it on a fresh TableauStatistique in one
 * transaction, replaces the Editions work table with the lines and commits. A line is keyed by its
 * section (Ident1) and its key in that section (Ident2), with twelve monthly values and the total
 * in Valeurs[12]. remplirBilan runs the review's bilan steps in order, and the occupancy step uses
 * the nights total from the first.
 */
#include "statistics/Statistiques.h"

#include "statistics/Departements.h"

#include "base/DatesFr.h"
#include "base/Dialogues.h"
#include "base/Erreur.h"
#include "base/Horloge.h"
#include "catalogue/Catalogue.h"
#include "planning/TypesPlanning.h"
#include "store/AccesDonnees.h"
#include "store/BaseDonnees.h"
#include "store/DMCommun.h"
#include "store/Dialecte.h"
#include "store/Options.h"
#include "store/RequetePreparee.h"

#include <QSqlQuery>

#include <cmath>
#include <cstdlib>

namespace velorin {

namespace {

using dialecte::lireDate;
using dialecte::valeurDate;

// Runs a statement whose first two values are the window's first and last day and whose first
// column is the date a row is counted at; fn sees each row.
template <typename Fn>
void parcourir(BaseDonnees& base, const QString& sql, const FenetreStatistique& fenetre, QVariantList valeurs, Fn&& fn)
{
    // The end is prepended first, so the list reads first day, last day, then the caller's values,
    // in the order of the statement's placeholders. valeurs is taken by value, so the caller's
    // list is left unchanged.
    valeurs.prepend(valeurDate(fenetre.fin()));
    valeurs.prepend(valeurDate(fenetre.debut()));
    QSqlQuery requete = base.executer(sql, valeurs);
    while (requete.next()) fn(lireDate(requete.value(0)), requete);
}

// How the turnover is counted, beside its section heading.
QString noteChiffreAffaires(int mode)
{
    // Any mode other than 0 and 1 gets the receipts wording. Callers pass either a value from
    // modeChiffreAffaires or a mode already checked to be 0 or 1, so the note matches the query.
    return mode == 0 ? u"calculé sur les réservations à la date de fin"_qs
        : mode == 1  ? u"calculé sur les réservations à la date de début"_qs
                     : u"calculé sur les recettes à leur date effective"_qs;
}

// The counting mode of the turnover option: 0, 1 or 2, any other value counting as 0.
int modeChiffreAffaires(int option)
{
    // For example, option 2 stays 2, while 3 or -1 becomes 0, which counts the reservations at
    // their end date.
    return option == 1 || option == 2 ? option : 0;
}

// Beside the meal and service lines when the meals are shown: their amounts are already in the
// reservations' turnover.
QString noteDejaInclus()
{
    // Shared by the year comparison and the activity review, so both reports word this note alike.
    return u"déjà inclus dans le CA des réservations"_qs;
}

// The turnover by date of the counting mode (0: reservations at their last night, 1: at their
// first night, 2: the ledger's receipts): date, amount, commission; the window's first and
// last day are its first two values, then those handed back.
std::pair<QString, QVariantList> requeteChiffreAffaires(int mode, bool seulementReserves)
{
    // Mode 2 sums the ledger entries of type 1 (the type bilanEcritures files as receipts), bound
    // after the window's dates. Its commission column is a constant 0, so deducting commissions
    // leaves these amounts unchanged, and seulementReserves has no effect.
    if (mode == 2)
        return {QStringLiteral("SELECT D.DateEcr, SUM(D.Montant), 0 FROM DepRec D WHERE D.DateEcr >= ? "
                               "AND D.DateEcr <= ? AND D.TypeEcr = ? GROUP BY D.DateEcr"),
            {1}};
    // %1 appears three times and takes the chosen date column each time. %2 adds the state filter,
    // and its value is bound only when the filter is there, so the placeholders and the values
    // stay equal in number.
    const QString date = mode == 1 ? QStringLiteral("DateDeb") : QStringLiteral("DateFin");
    return {QStringLiteral("SELECT R.%1, SUM(R.PrixTotal), SUM(R.MontantCom) FROM Reservation R "
                           "WHERE R.%1 >= ? AND R.%1 <= ?%2 GROUP BY R.%1")
                .arg(date, seulementReserves ? QStringLiteral(" AND R.Etat = ?") : QString()),
        seulementReserves ? QVariantList{EtatReservation::Reserve} : QVariantList{}};
}

QString sousTitreMois(const FenetreStatistique& fenetre)
{
    // Names the months of the window's first and last day, each written out with its year.
    return u"pour le mois de "_qs + dates::formater(u"mmmm yyyy"_qs, fenetre.debut()) + u" au mois de "_qs
        + dates::formater(u"mmmm yyyy"_qs, fenetre.fin());
}

// The class of a lead time in days (its line key) and its label.
std::pair<int, QString> classeDelai(qint64 jours)
{
    // Up to one day, the key is the count itself, with the singular label. From 2 to 7 days each
    // count also keeps its own key, so keys 0 to 7 never meet the class bounds below.
    if (jours <= 1) return {static_cast<int>(jours), QString::number(jours) + u" jour"_qs};
    if (jours <= 7) return {static_cast<int>(jours), QString::number(jours) + u" jours"_qs};
    // Each class is keyed by its upper bound, so keys grow with the delay: 10 days gives key 13,
    // 45 days key 60, and 365 days key 365.
    static const std::array<std::pair<int, const char16_t*>, 7> classes{
        {{13, u"Moins de 2 semaines"}, {20, u"Moins de 3 semaines"}, {30, u"Moins d'un mois"}, {60, u"Moins de 2 mois"},
            {90, u"Moins de 3 mois"}, {180, u"Moins de 6 mois"}, {365, u"Moins de 1 an"}}};
    for (const auto& [borne, libelle] : classes)
        if (jours <= borne) return {borne, QString::fromUtf16(libelle)};
    // Anything past a year, such as 400 days, shares key 366.
    return {366, u"Plus d'un an"_qs};
}

// A sum of amounts in cents divided by n, rounded to the cent with the halves to the even cent.
// Counted in whole cents: a half is a half whatever the binary noise of the sum.
double moyenneAuCentime(double somme, int n)
{
    // The sum is first turned into whole cents, so 10.07 becomes 1007 and the tie test below works
    // on integers.
    const long long centimes = std::llround(somme * 100);
    // Integer division truncates toward zero: 1007 / 2 gives 503 and -1005 / 2 gives -502. The
    // remainder keeps the sign of centimes, so its absolute value is taken.
    long long q = centimes / n;
    const long long reste = std::llabs(centimes % n);
    // A remainder over half moves q one cent away from zero. An exact half does so only when q is
    // odd: 1007 / 2 becomes 504 (5.04), while 1005 / 2 stays 502 (5.02). n must not be 0; the only
    // caller passes at least 1.
    if (2 * reste > n || (2 * reste == n && q % 2 != 0)) q += centimes < 0 ? -1 : 1;
    return static_cast<double>(q) / 100;
}

// The values found for a column (countries, regions, origins) in the order of their line keys:
// one line per value whatever its letter case, -1 for an empty one.
struct ListeValeurs {
    // Starts from the values already found in the database. Unknown values met later are appended,
    // so earlier positions never change.
    explicit ListeValeurs(QStringList v)
        : valeurs(std::move(v))
    {
    }
    int position(const QString& valeur)
    {
        // A blank or whitespace-only value goes to key -1, which libelle shows as "(non
        // renseigné)".
        if (valeur.trimmed().isEmpty()) return -1;
        // A linear search ignoring case, so "france" and "France" share the position of whichever
        // came first, and the stored spelling is the one shown.
        for (qsizetype i = 0; i < valeurs.size(); ++i)
            if (valeurs.at(i).compare(valeur, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
        // A value not yet in the list becomes a new line key at its end.
        valeurs.append(valeur);
        return static_cast<int>(valeurs.size() - 1);
    }
    // i must come from position: either -1 or an index below the list's size.
    QString libelle(int i) const { return i < 0 ? u"(non renseigné)"_qs : valeurs.at(i); }

    // Public, so a caller can replace the whole list before any position is handed out.
    QStringList valeurs;
};

// The booked nights of the window by reservation, in its twelve columns. The planning is read
// once, and the guests' columns then once per reservation instead of once per night: a night
// joined to its reservation and its guest is four lookups, a hundred thousand on a large house.
class NuitsParReservation {
public:
    // Counts the booked nights of each reservation per window column from a single planning scan.
    // A night whose column is 0 or less is dropped.
    NuitsParReservation(BaseDonnees& b, const FenetreStatistique& fenetre)
        : b_(b)
        , fenetre_(fenetre)
    {
        parcourir(b,
            QStringLiteral("SELECT PL.Jour, PL.IdReservation FROM Planning PL "
                           "WHERE PL.Jour >= ? AND PL.Jour <= ? AND PL.Etat = ?"),
            fenetre, {EtatReservation::Reserve}, [&](const QDate& jour, QSqlQuery& r) {
                const int k = fenetre.colonne(jour);
                // Column k goes to slot k - 1 of the reservation's array, which QHash's operator[]
                // creates value-initialised, that is zeroed, on first use.
                if (k > 0) ++nuits_[r.value(1).toInt()][static_cast<size_t>(k - 1)];
            });
        // mois_[k] is the window's start moved by k months. It is the date that files a month's
        // count into column k when added to a line.
        for (int k = 0; k < 12; ++k) mois_[static_cast<size_t>(k)] = fenetre.debut().addMonths(k);
    }

    // Each reservation holding nights, with the guest's columns named (C.Pays...): fn(query,
    // add), the guest's columns from the query's column 1, add(line) adding the nights to a line.
    template <typename Fn> void parcourirClients(const QString& colonnes, Fn&& fn)
    {
        // The IN subquery repeats the planning filter, so only reservations with booked nights in
        // the window come back, each once. The guest's columns follow the identifier, from column
        // 1 on.
        QSqlQuery r = b_.executer(u"SELECT R.Identifiant, "_qs + colonnes
                + u" FROM Reservation R JOIN Contact C ON C.Identifiant = R.IdContact WHERE R.Identifiant IN "
                  "(SELECT PL.IdReservation FROM Planning PL WHERE PL.Jour >= ? AND PL.Jour <= ? AND PL.Etat = ?)"_qs,
            {valeurDate(fenetre_.debut()), valeurDate(fenetre_.fin()), EtatReservation::Reserve});
        while (r.next()) {
            const auto trouvees = nuits_.constFind(r.value(0).toInt());
            // A reservation whose nights all fell outside the window's columns has no entry and is
            // skipped.
            if (trouvees == nuits_.cend()) continue;
            const std::array<int, 12>& n = *trouvees;
            // fn receives an adder rather than the counts, so it can add the same nights to
            // several lines, as the country and region sections do.
            fn(r, [&](TLigneEdition& ligne) {
                for (size_t k = 0; k < 12; ++k)
                    if (n[k] != 0) TableauStatistique::ajouter(ligne, fenetre_, mois_[k], n[k]);
            });
        }
    }

private:
    BaseDonnees& b_;
    // Held by reference, so the window must outlive this object, as the Calculer methods' local
    // windows do.
    const FenetreStatistique& fenetre_;
    // Booked nights per reservation identifier, with one count for each window month.
    QHash<int, std::array<int, 12>> nuits_;
    std::array<QDate, 12> mois_;
};

// As SQL's UPPER: the ASCII letters only.
QString majusculesAscii(QString texte)
{
    // Only a to z are raised: "France" becomes "FRANCE", while accented letters keep their case.
    for (QChar& c : texte)
        if (c >= u'a' && c <= u'z') c = QChar(c.unicode() - u'a' + u'A');
    return texte;
}

// A French postal code's département: its first two characters, three overseas (971...).
QString departementDe(const QString& codePostal)
{
    // "75001" gives "75" and "97100" gives "971"; a code shorter than the count is returned whole.
    return codePostal.left(codePostal.startsWith(QLatin1String("97")) ? 3 : 2);
}

} // namespace

Statistiques::Statistiques(DMCommun& commun, AccesDonnees& acces, GestionOptions& options)
    : commun_(commun)
    , acces_(acces)
    , options_(options)
{
}

BaseDonnees& Statistiques::base()
{
    return commun_.base();
}

// Runs remplir in a transaction, stores its lines in Editions and commits before looking at the
// result. An empty table is still written, which leaves Editions empty. Returns nothing when there
// are no lines or on an error.
std::optional<TStatistique> Statistiques::calculer(const QString& phrase, const QString& messageVide,
    const FenetreStatistique& fenetre, bool nomsDesMois,
    const std::function<void(TableauStatistique&, TStatistique&)>& remplir)
{
    try {
        // Read and written under the write lock: the lines handed back are those stored.
        Transaction transaction(base());
        TableauStatistique tableau;
        TStatistique resultat;
        remplir(tableau, resultat);
        // The lines are taken once the table is filled, so everything remplir added, totals
        // included, is both stored and returned.
        resultat.lignes = tableau.lignes();
        ecrireEditions(resultat.lignes);
        transaction.valider();
        // messageVide is shown only when one is given; the country, origin, stay and comparison
        // reports pass none.
        if (resultat.lignes.isEmpty()) {
            if (!messageVide.isEmpty()) commun_.services().dialogues.information(messageVide);
            return std::nullopt;
        }
        // Twelve captions from the window's first month. The year comparison, whose window starts
        // in January, gets month names alone; the other reports get month and year.
        for (int k = 0; k < 12; ++k)
            resultat.Mois.append(
                dates::formater(nomsDesMois ? u"mmmm"_qs : u"mm/yyyy"_qs, fenetre.debut().addMonths(k)));
        return resultat;
    } catch (const std::exception& e) {
        // The phrase prefixes the error text; the stay report passes an empty one.
        commun_.TracerEtAfficher(phrase + texteErreur(e));
    }
    return std::nullopt;
}

void Statistiques::creerDepartements()
{
    try {
        // Does nothing while the database is closed.
        if (base().estOuverte()) remplirDepartements(base());
    } catch (const std::exception& e) {
        // Errors here are shown in a dialog but not traced, unlike in calculer.
        commun_.services().dialogues.erreur(u"Erreur pendant la création des départements : "_qs + texteErreur(e));
    }
}

void Statistiques::ecrireEditions(const QList<TLigneEdition>& lignes)
{
    // The whole work table is cleared first, so Editions holds only the last computed report.
    base().executer(QStringLiteral("DELETE FROM Editions"));
    // Each row binds 18 values: two keys, three texts and the 13 values of Valeurs (twelve months
    // and the total).
    InsertionGroupee insertion(base(),
        QStringLiteral("INSERT INTO Editions (Ident1, Ident2, Intitule1, Intitule2, Intitule3, Valeur1, Valeur2, "
                       "Valeur3, Valeur4, Valeur5, Valeur6, Valeur7, Valeur8, Valeur9, Valeur10, Valeur11, Valeur12, "
                       "Valeur13) VALUES "),
        QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"), 16);
    for (const TLigneEdition& l : lignes) {
        // Empty texts are stored empty, not null: the report and other readers compare them.
        const auto texte = [](const QString& t) { return t.isNull() ? u""_qs : t; };
        QVariantList valeurs{l.Ident1, l.Ident2, texte(l.Intitule1), texte(l.Intitule2), texte(l.Intitule3)};
        // All 13 values are appended in column order, so Valeur1 takes the window's first month
        // and Valeur13 the total.
        for (double v : l.Valeurs) valeurs.append(v);
        insertion.ajouter(valeurs);
    }
    // terminer is called after the last row, so the insertion is completed before calculer
    // commits.
    insertion.terminer();
}

std::optional<TStatistique> Statistiques::CalculerBilanActivite(
    bool anneePrecedente, bool deduireFermees, const QDate& debut)
{
    // The window starts at debut; it and the window before it drive every section of the review.
    const FenetreStatistique fenetre(debut);
    return calculer(u"Erreur pendant le calcul du bilan d'activité : "_qs,
        u"Le programme n'a trouvé aucune donnée à imprimer."_qs, fenetre, false,
        [&](TableauStatistique& t, TStatistique& s) {
            remplirBilan(t, fenetre, anneePrecedente, deduireFermees);
            s.Titre = u"Bilan d'activité"_qs;
            s.SousTitre = u"du mois de "_qs + dates::formater(u"mmmm yyyy"_qs, fenetre.debut()) + u" au mois de "_qs
                + dates::formater(u"mmmm yyyy"_qs, fenetre.fin());
        });
}

std::optional<TStatistique> Statistiques::CalculerRepartitionPays(const QDate& debut)
{
    const FenetreStatistique fenetre(debut);
    return calculer(u"Erreur pendant le calcul de la répartition par pays : "_qs, QString(), fenetre, false,
        [&](TableauStatistique& t, TStatistique& s) {
            BaseDonnees& b = base();
            // Positions in one list of countries then regions give the line keys, in that order.
            ListeValeurs liste(acces_.ValeursDistinctes(QStringLiteral("Contact"), QStringLiteral("Pays"), {}));

            const QString parPays = u"Répartition par pays en nombre de nuitées"_qs;
            const QString parRegion = u"Détail par région, en nombre de nuitées"_qs;
            // The regions' keys follow the countries'.
            liste.valeurs
                = acces_.ValeursDistinctes(QStringLiteral("Regions"), QStringLiteral("Region"), liste.valeurs);
            // Maps a département code to its region name; rows with a null département are left
            // out.
            QHash<QString, QString> regions;
            {
                QSqlQuery q = b.executer(QStringLiteral("SELECT Departement, Region FROM departements"));
                while (q.next())
                    if (!q.value(0).isNull()) regions.insert(q.value(0).toString(), q.value(1).toString());
            }
            // A guest living in France is also counted in the region of his département (by his
            // postal code), "(non renseigné)" when it is unknown.
            NuitsParReservation nuits(b, fenetre);
            // Column 1 is the country and column 2 the postal code, in the order named here.
            nuits.parcourirClients(QStringLiteral("C.Pays, C.CodPost"), [&](QSqlQuery& r, const auto& ajouterA) {
                const QString nomPays = r.value(1).toString();
                const int i = liste.position(nomPays);
                // Every guest counts in section 1; an empty country goes to line -1.
                ajouterA(t.ligne(1, i, parPays, liste.libelle(i)));
                // Only guests whose country reads FRANCE, in any ASCII case, go on to the region
                // section.
                if (majusculesAscii(nomPays) != u"FRANCE"_qs) return;
                const auto region = regions.constFind(departementDe(r.value(2).toString()));
                // A département missing from the table files the nights under -1, shown as "(non
                // renseigné)".
                const int j = region == regions.cend() ? -1 : liste.position(*region);
                ajouterA(t.ligne(3, j, parRegion, liste.libelle(j)));
            });
            t.total(1, 2, 1, u"Total de la fréquentation"_qs, u"Total des nuits occupées"_qs);
            t.total(3, 4, 1, u"Total de la fréquentation française"_qs, u"Total des nuits occupées"_qs);

            s.Titre = u"Fréquentation par pays"_qs;
            s.SousTitre = sousTitreMois(fenetre);
        });
}

std::optional<TStatistique> Statistiques::CalculerRepartitionOrigine(const QDate& debut)
{
    const FenetreStatistique fenetre(debut);
    return calculer(u"Erreur pendant le calcul de la répartition par origine de contact : "_qs, QString(), fenetre,
        false, [&](TableauStatistique& t, TStatistique& s) {
            BaseDonnees& b = base();
            // Origins and turnover share one list, so an origin keeps the same key in both
            // sections.
            ListeValeurs liste(acces_.ValeursDistinctes(QStringLiteral("Contact"), QStringLiteral("Origine"), {}));
            const QString frequentation = u"Total de la fréquentation"_qs;

            const QString parOrigine = u"Répartition par origine en nbre de nuitées"_qs;
            // The nights by origin use the reserved planning nights, whatever the turnover mode.
            NuitsParReservation(b, fenetre)
                .parcourirClients(QStringLiteral("C.Origine"), [&](QSqlQuery& r, const auto& ajouterA) {
                    const int i = liste.position(r.value(1).toString());
                    ajouterA(t.ligne(1, i, parOrigine, liste.libelle(i)));
                });
            t.total(1, 2, 1, frequentation, u"Total des nuits occupées"_qs);

            // The ledger's receipts name no contact: the turnover by origin exists only when it
            // is counted on the reservations. Commissions are not deducted here.
            const int mode = options_.memoire().ModeCalcCA;
            // The option is compared raw: only 0 and 1 add the turnover section, and any other
            // value leaves the report with nights only. Elsewhere, modeChiffreAffaires counts such
            // values as 0.
            if (mode == 0 || mode == 1) {
                const QString date = mode == 0 ? QStringLiteral("DateFin") : QStringLiteral("DateDeb");
                const QString parCA = u"Répartition par origine en chiffre d'affaires"_qs;
                const QString note = noteChiffreAffaires(mode);
                // Always limited to reserved reservations, whatever CAAvecRes says. Grouping by
                // date and origin makes each row add one origin's amount on one day.
                parcourir(b,
                    QStringLiteral("SELECT R.%1, C.Origine, SUM(R.PrixTotal) FROM Reservation R, Contact C "
                                   "WHERE R.%1 >= ? AND R.%1 <= ? AND R.IdContact = C.Identifiant AND R.Etat = ? "
                                   "GROUP BY R.%1, C.Origine")
                        .arg(date),
                    fenetre, {EtatReservation::Reserve}, [&](const QDate& jour, QSqlQuery& r) {
                        const int i = liste.position(r.value(1).toString());
                        TableauStatistique::ajouter(
                            t.ligne(3, i, parCA, liste.libelle(i), note), fenetre, jour, r.value(2).toDouble());
                    });
                t.total(3, 4, 1, frequentation, u"Total en chiffre d'affaires"_qs);
            }

            s.Titre = u"Répartition par origine de contact"_qs;
            s.SousTitre = sousTitreMois(fenetre);
        });
}

std::optional<TStatistique> Statistiques::CalculerDureesSejour(const QDate& debut)
{
    const FenetreStatistique fenetre(debut);
    // Both texts are empty: nothing is shown when no line is found, and an error appears without a
    // leading phrase.
    return calculer(QString(), QString(), fenetre, false, [&](TableauStatistique& t, TStatistique& s) {
        const QString repartition = u"Répartition des réservations"_qs;
        const QString delai = u"Délai avant réservation"_qs;
        const QString note = u"placées sur le mois de la date d'arrivée"_qs;
        // Reservations are picked and placed by their arrival date, the first column.
        parcourir(base(),
            QStringLiteral("SELECT R.DateDeb, R.DateFin, R.DateSaisie FROM Reservation R "
                           "WHERE R.DateDeb >= ? AND R.DateDeb <= ? AND R.Etat = ?"),
            fenetre, {EtatReservation::Reserve}, [&](const QDate& arrivee, QSqlQuery& r) {
                const QDate fin = lireDate(r.value(1));
                // A missing end date, or one before the arrival, leaves the reservation out of the
                // stay-length section and so out of the average below. Its lead time is still
                // counted.
                if (fin.isValid() && fin >= arrivee) {
                    // The end date counts as a night: arrival and end on the same day give 1
                    // night, and three days apart give 4. The count is also the line key.
                    const int nuits = static_cast<int>(arrivee.daysTo(fin)) + 1;
                    const QString libelle = nuits == 1 ? u"1 nuit"_qs : QString::number(nuits) + u" nuits"_qs;
                    TableauStatistique::ajouter(t.ligne(1, nuits, repartition, libelle, note), fenetre, arrivee, 1);
                }
                // A reservation without its entry date has no lead time to count.
                const QDate saisie = lireDate(r.value(2));
                if (saisie.isValid()) {
                    // The gap is taken as an absolute number of days, so an entry date after the
                    // arrival counts as that many days in advance.
                    const auto [classe, libelle] = classeDelai(std::abs(saisie.daysTo(arrivee)));
                    TableauStatistique::ajouter(t.ligne(3, classe, delai, libelle, note), fenetre, arrivee, 1);
                }
            });
        const QString totalNuitees = u"Total de la répartition des nuitées"_qs;
        const TLigneEdition& nombre = t.total(1, 2, 1, totalNuitees, u"Total des nombres de réservations"_qs);
        std::array<double, 13> nuitees{};
        // Each stay-length line weighs its reservation count by its key, the nights: 3 stays of 2
        // nights and 1 of 5 give 11 nights.
        for (const TLigneEdition& l : t.lignes())
            if (l.Ident1 == 1)
                for (size_t k = 0; k < 13; ++k) nuitees[k] += l.Ident2 * l.Valeurs[k];
        // The average nights per stay, 0 for a month without reservations; with the example above,
        // 11 / 4 gives 2.75.
        TLigneEdition& moyenne = t.ligne(2, 2, totalNuitees, u"Durée moyenne des séjours"_qs);
        for (size_t k = 0; k < 13; ++k)
            moyenne.Valeurs[k] = nombre.Valeurs[k] == 0 ? 0 : nuitees[k] / nombre.Valeurs[k];

        s.Titre = u"Répartition par nombre de nuitées et délai de réservation"_qs;
        s.SousTitre = sousTitreMois(fenetre);
    });
}

std::optional<TStatistique> Statistiques::CalculerComparaisonAnnees(const QDate& debut)
{
    // The comparison always starts on 1 January of debut's year, whatever its month.
    const QDate premier(debut.year(), 1, 1);
    // The current year comes from the services' clock, not from debut.
    const int annee = commun_.services().horloge.aujourdhui().year();
    // The frame's window only gives the month captions here: the years run to the current one.
    const FenetreStatistique fenetre(premier);
    return calculer(u"Erreur pendant le calcul de la comparaison des années : "_qs, QString(), fenetre, true,
        [&](TableauStatistique& t, TStatistique& s) {
            BaseDonnees& b = base();
            const OptionsMemoire& opt = options_.memoire();
            // The last day is 31 December of the current year, or of the start year when that is
            // later, so at least one full year is read.
            const QDate fin(std::max(annee, premier.year()), 12, 31);
            const QVariantList bornes{valeurDate(premier), valeurDate(fin)};
            // The number of past years in the averages, at least 1: starting two years before the
            // current one gives 2, and starting this year gives 1.
            const int annees = annee > premier.year() ? annee - premier.year() : 1;
            // Names the averaged years, from the first one to the year before the current one.
            const QString noteAnnees
                = u"les années "_qs + QString::number(premier.year()) + u" à "_qs + QString::number(annee - 1);
            // A date counts in the line of its year and the column of its month.
            const auto ajouter = [&](int section, const QString& intitule1, const QString& intitule3, const QDate& jour,
                                     double valeur) {
                // Invalid dates and dates outside the years read are dropped.
                if (!jour.isValid() || jour < premier || jour > fin) return;
                // The line key and its caption are the year, so each year gets its own line in the
                // section.
                TLigneEdition& l = t.ligne(section, jour.year(), intitule1, QString::number(jour.year()), intitule3);
                l.Valeurs[static_cast<size_t>(jour.month() - 1)] += valeur;
                l.Valeurs[12] += valeur;
            };
            // The past years' lines of a section, divided by the number of past years (none when
            // the comparison starts in the current year or later).
            const auto moyenne = [&](int section, int ligne, const QString& intitule1, const QString& intitule2) {
                std::array<double, 13> sommes{};
                // Only the years before the current one are summed, so the current, partial year
                // does not lower the averages.
                for (const TLigneEdition& l : t.lignes())
                    if (l.Ident1 == section && l.Ident2 < annee)
                        for (size_t k = 0; k < 13; ++k) sommes[k] += l.Valeurs[k];
                TLigneEdition& m = t.ligne(ligne, 1, intitule1, intitule2, noteAnnees);
                // Each month and the total are averaged to the cent, with halves going to the even
                // cent.
                for (size_t k = 0; k < 13; ++k) m.Valeurs[k] = moyenneAuCentime(sommes[k], annees);
            };
            const auto lire = [&](const QString& sql, QVariantList valeurs, auto&& fn) {
                // The year bounds go before the statement's own values, matching its first two
                // placeholders.
                valeurs = bornes + valeurs;
                QSqlQuery r = b.executer(sql, valeurs);
                while (r.next()) fn(lireDate(r.value(0)), r);
            };

            const QString remplissage = u"Remplissage en nombre de nuits"_qs;
            // Counts the booked nights of the accommodations included in the occupancy rate, one
            // row per day with its count.
            lire(QStringLiteral("SELECT PL.Jour, COUNT(*) FROM Planning PL, Prestation PR "
                                "WHERE PL.Jour >= ? AND PL.Jour <= ? AND PL.Etat = ? AND PL.IdPrest = PR.Identifiant "
                                "AND PR.TypePrest = ? AND PR.DansPourcent = ? GROUP BY PL.Jour"),
                {EtatReservation::Reserve, typeprest::Hebergement, dialecte::valeurBooleen(true)},
                [&](const QDate& jour, QSqlQuery& r) { ajouter(1, remplissage, {}, jour, r.value(1).toDouble()); });
            moyenne(1, 2, u"Nombre moyen de nuitées calculé sur"_qs, u"Moyenne de nuitées"_qs);

            // Unknown option values count as mode 0, so the note and the query agree.
            const int mode = modeChiffreAffaires(opt.ModeCalcCA);
            const QString chiffre = u"Chiffre d'affaires des réservations"_qs;
            const auto requeteCA = requeteChiffreAffaires(mode, opt.CAAvecRes);
            const QString& sqlCA = requeteCA.first;
            const QVariantList& valeursCA = requeteCA.second;
            lire(sqlCA, valeursCA, [&](const QDate& jour, QSqlQuery& r) {
                // The commission is subtracted only under DimCACom; in mode 2 that column is 0.
                const double montant = r.value(1).toDouble() - (opt.DimCACom ? r.value(2).toDouble() : 0);
                ajouter(3, chiffre, noteChiffreAffaires(mode), jour, montant);
            });
            moyenne(3, 4, u"Chiffre d'affaires moyen calculé sur"_qs, u"Moyenne de chiffre d'affaires"_qs);

            // Meal sections 5 to 8 exist only when the meals option is on.
            if (opt.AffRepas) {
                const QString nombreRepas = u"Nombre de repas servis"_qs;
                const QString caRepas = u"CA des repas servis"_qs;
                const QString noteInclus = noteDejaInclus();
                lire(QStringLiteral("SELECT R.Jour, PR.TypePrest, SUM(R.Nombre), SUM(R.PrixTot) "
                                    "FROM Repas R, Prestation PR WHERE R.Jour >= ? AND R.Jour <= ? "
                                    "AND R.IdPrest = PR.Identifiant AND PR.TypePrest IN (?, ?) "
                                    "GROUP BY R.Jour, PR.TypePrest"),
                    {typeprest::Repas, typeprest::DemiPension}, [&](const QDate& jour, QSqlQuery& r) {
                        // Meal counts include half-board meals, while only plain meals add to the
                        // amounts in section 7.
                        ajouter(5, nombreRepas, {}, jour, r.value(2).toDouble());
                        // Half-board meals are priced in their stay.
                        if (r.value(1).toInt() == typeprest::Repas)
                            ajouter(7, caRepas, noteInclus, jour, r.value(3).toDouble());
                    });
                moyenne(5, 6, u"Nombre moyen de repas calculé sur"_qs, u"Moyenne de nombre de repas"_qs);
                moyenne(7, 8, u"CA moyen de repas calculé sur"_qs, u"Moyenne de CA des repas"_qs);
            }

            s.Titre = u"Comparaison des réservations par année"_qs;
            s.SousTitre = u"à partir du mois de "_qs + dates::formater(u"mmmm yyyy"_qs, premier);
        });
}

void Statistiques::remplirBilan(
    TableauStatistique& t, const FenetreStatistique& fenetre, bool anneePrecedente, bool deduireFermees)
{
    // bilanNuits runs first: it creates the rooms' lines and returns the nights total and the room
    // count that bilanOccupation needs.
    const NuitsBilan nuits = bilanNuits(t, fenetre, anneePrecedente);
    bilanOccupation(t, fenetre, deduireFermees, nuits);
    bilanChiffreAffaires(t, fenetre, anneePrecedente);
    bilanEcritures(t, fenetre, anneePrecedente);
    // The meal sections 6 to 9 are left out unless the meals option is on; every other section is
    // always built.
    if (options_.memoire().AffRepas) bilanRepas(t, fenetre, anneePrecedente);
    bilanPrestations(t, fenetre);
}

Statistiques::NuitsBilan Statistiques::bilanNuits(
    TableauStatistique& t, const FenetreStatistique& fenetre, bool avecPrec)
{
    BaseDonnees& b = base();
    // The window before this one, used only when avecPrec is set.
    const FenetreStatistique precedente = fenetre.precedente();
    const QVariant vrai = dialecte::valeurBooleen(true);

    // 1, 2: booked nights of the accommodations counted in the occupancy rate.
    const QString remplissage = u"Remplissage en nombre de nuits"_qs;
    const QString totaux = u"Totaux et cumuls"_qs;
    // The lines of the counted rooms, by identifier: the nights below are found by it.
    std::map<int, TLigneEdition*> chambres;
    {
        // Each counted accommodation gets its line up front, so a room without any booked night
        // still shows with zeros.
        QSqlQuery requete = b.executer(
            QStringLiteral("SELECT Identifiant, Nom FROM Prestation WHERE TypePrest = ? AND DansPourcent = ? "
                           "ORDER BY Identifiant"),
            {typeprest::Hebergement, vrai});
        while (requete.next()) {
            const int id = requete.value(0).toInt();
            chambres[id] = &t.ligne(1, id, remplissage, requete.value(1).toString());
        }
    }
    // Counted month by month, each count a range of an index: grouping a year of nights by
    // month would sort them all. The previous window ends the day before this one begins; it
    // only needs its monthly total.
    TLigneEdition* nuitsPrec = avecPrec ? &t.ligne(2, 2, totaux, u"Total nuits année précédente"_qs) : nullptr;
    {
        // One correlated count per counted accommodation and month, prepared once and run twelve
        // times with new bounds.
        RequetePreparee parChambre(b,
            QStringLiteral("SELECT P.Identifiant, (SELECT COUNT(*) FROM Planning PL WHERE PL.IdPrest = P.Identifiant "
                           "AND PL.Jour >= ? AND PL.Jour <= ? AND PL.Etat = ?) FROM Prestation P "
                           "WHERE P.TypePrest = ? AND P.DansPourcent = ?"));
        // The previous window's count covers all counted accommodations at once, since it only
        // feeds a total line.
        RequetePreparee total(b,
            QStringLiteral("SELECT COUNT(*) FROM Planning PL WHERE PL.Jour >= ? AND PL.Jour <= ? AND PL.Etat = ? "
                           "AND +PL.IdPrest IN (SELECT Identifiant FROM Prestation WHERE TypePrest = ? "
                           "AND DansPourcent = ?)"));
        for (int k = 0; k < 12; ++k) {
            const QDate mois = fenetre.debut().addMonths(k);
            // Each month runs from its first to its last day, found as the first of the next month
            // minus one day.
            QSqlQuery& q = parChambre.executer({valeurDate(mois), valeurDate(mois.addMonths(1).addDays(-1)),
                EtatReservation::Reserve, typeprest::Hebergement, vrai});
            while (q.next()) {
                const auto chambre = chambres.find(q.value(0).toInt());
                const int n = q.value(1).toInt();
                // Zero counts are skipped, and so are identifiers missing from the map.
                if (n != 0 && chambre != chambres.end())
                    TableauStatistique::ajouter(*chambre->second, fenetre, mois, n);
            }
            // Without the previous year, only the current counts are made.
            if (!nuitsPrec) continue;
            const QDate moisPrec = precedente.debut().addMonths(k);
            QSqlQuery& p = total.executer({valeurDate(moisPrec), valeurDate(moisPrec.addMonths(1).addDays(-1)),
                EtatReservation::Reserve, typeprest::Hebergement, vrai});
            if (p.next()) TableauStatistique::ajouter(*nuitsPrec, precedente, moisPrec, p.value(0).toDouble());
            // finish releases the single-row result before the statement runs again for the next
            // month.
            p.finish();
        }
    }
    const TLigneEdition& nuits = t.total(1, 2, 1, totaux, u"Total des nuits occupées"_qs);
    t.cumul(nuits, 2, 4, totaux, u"Total des nuits cumulé"_qs);
    if (avecPrec) {
        const TLigneEdition& ecart = t.ecart(nuits, *nuitsPrec, 2, 3, totaux, u"Ecart en nombre de nuits"_qs);
        t.cumul(*nuitsPrec, 2, 5, totaux, u"Total cumulé année préc."_qs);
        t.cumul(ecart, 2, 6, totaux, u"Ecart cumulé"_qs);
    }
    // Returns a pointer to the total line and the number of counted accommodations, which serves
    // as rooms per night for the nights possible.
    return {&nuits, static_cast<int>(chambres.size())};
}

void Statistiques::bilanOccupation(
    TableauStatistique& t, const FenetreStatistique& fenetre, bool deduireFermees, const NuitsBilan& nuits)
{
    BaseDonnees& b = base();
    const OptionsMemoire& opt = options_.memoire();
    const QVariant vrai = dialecte::valeurBooleen(true);

    // 3: occupancy.
    const QString occupation = u"Pourcentage d'occupation"_qs;
    const QString noteOccupation = deduireFermees ? u"calculé en tenant compte des nuitées fermées"_qs
                                                  : u"calculé sans tenir compte des nuitées fermées."_qs;
    std::array<double, 13> fermees{};
    // Closed nights are counted only when asked; otherwise fermees stays zero and every room night
    // counts as possible.
    if (deduireFermees) {
        TLigneEdition& lf = t.ligne(3, 1, occupation, u"Nombre de nuitées fermées"_qs, noteOccupation);
        parcourir(b,
            QStringLiteral("SELECT PL.Jour, COUNT(*) FROM Planning PL, Prestation PR "
                           "WHERE PL.Jour >= ? AND PL.Jour <= ? AND PL.Etat = ? AND PR.Identifiant = PL.IdPrest "
                           "AND PR.TypePrest = ? AND PR.DansPourcent = ? GROUP BY PL.Jour"),
            fenetre, {EtatReservation::Fermee, typeprest::Hebergement, vrai}, [&](const QDate& jour, QSqlQuery& r) {
                TableauStatistique::ajouter(lf, fenetre, jour, r.value(1).toDouble());
            });
        // All 13 values are copied, the total included, though only the months are subtracted
        // below.
        fermees = lf.Valeurs;
    }
    TLigneEdition& possibles = t.ligne(3, 2, occupation, u"Nombre de nuits possibles"_qs, noteOccupation);
    for (size_t k = 0; k < 12; ++k) {
        const int jours = fenetre.debut().addMonths(static_cast<int>(k)).daysInMonth();
        // Days in the month times counted rooms, less the closed nights: a 30-day month with 5
        // rooms and 12 closed nights gives 138.
        possibles.Valeurs[k] = jours * nuits.chambres - fermees[k];
        // The yearly total is built from the monthly values just set.
        possibles.Valeurs[12] += possibles.Valeurs[k];
    }
    TLigneEdition& pourcentage = t.ligne(3, 3, occupation, u"Pourcentage total"_qs, noteOccupation);
    for (size_t k = 0; k < 13; ++k)
        pourcentage.Valeurs[k] = possibles.Valeurs[k] == 0 ? 0 : nuits.total->Valeurs[k] / possibles.Valeurs[k] * 100;
    // A reservation holding two accommodations counts its persons once a night.
    TLigneEdition& personnes = t.ligne(3, 4, occupation, u"Nombre de personnes * jours "_qs, noteOccupation);
    // DISTINCT on day, reservation and persons keeps one row per reservation and night.
    // Reservations with no persons are left out, and the state filter applies only under
    // CAAvecRes.
    parcourir(b,
        QStringLiteral("SELECT Jour, SUM(NbPers) FROM (SELECT DISTINCT P.Jour AS Jour, P.IdReservation, "
                       "R.NbPers AS NbPers FROM Reservation R, Planning P WHERE R.NbPers <> 0 AND P.Jour >= ? "
                       "AND P.Jour <= ? AND P.IdReservation = R.Identifiant%1) Nuits GROUP BY Jour")
            .arg(opt.CAAvecRes ? QStringLiteral(" AND P.Etat = ?") : QString()),
        fenetre, opt.CAAvecRes ? QVariantList{EtatReservation::Reserve} : QVariantList{},
        [&](const QDate& jour, QSqlQuery& r) {
            TableauStatistique::ajouter(personnes, fenetre, jour, r.value(1).toDouble());
        });
}

void Statistiques::bilanChiffreAffaires(TableauStatistique& t, const FenetreStatistique& fenetre, bool avecPrec)
{
    BaseDonnees& b = base();
    const OptionsMemoire& opt = options_.memoire();
    const FenetreStatistique precedente = fenetre.precedente();

    // 4: turnover.
    const QString chiffre = u"Chiffre d'affaires des réservations"_qs;
    // Unknown option values count as mode 0, the reservations at their end date.
    const int mode = modeChiffreAffaires(opt.ModeCalcCA);
    const QString noteCA = noteChiffreAffaires(mode);
    const auto requeteCA = requeteChiffreAffaires(mode, opt.CAAvecRes);
    const QString& sqlCA = requeteCA.first;
    const QVariantList& valeursCA = requeteCA.second;
    // Fills a line from the turnover query over the given window, so the current and previous
    // years share one code path.
    const auto ajouterCA = [&](TLigneEdition& ligne, const FenetreStatistique& f) {
        parcourir(b, sqlCA, f, valeursCA, [&](const QDate& jour, QSqlQuery& r) {
            const double montant = r.value(1).toDouble() - (opt.DimCACom ? r.value(2).toDouble() : 0);
            TableauStatistique::ajouter(ligne, f, jour, montant);
        });
    };
    TLigneEdition& ca = t.ligne(4, 1, chiffre, opt.DimCACom ? u"Total diminué des com."_qs : u"Total "_qs, noteCA);
    ajouterCA(ca, fenetre);
    t.cumul(ca, 4, 2, chiffre, opt.DimCACom ? u"Total cumulé diminué des com."_qs : u"Total cumulé"_qs, noteCA);
    if (avecPrec) {
        TLigneEdition& caPrec = t.ligne(4, 3, chiffre, u"Total année précédente"_qs, noteCA);
        ajouterCA(caPrec, precedente);
        const TLigneEdition& ecart = t.ecart(ca, caPrec, 4, 4, chiffre, u"Ecart"_qs, noteCA);
        t.cumul(ecart, 4, 5, chiffre, u"Ecart cumulé"_qs, noteCA);
    }
}

void Statistiques::bilanEcritures(TableauStatistique& t, const FenetreStatistique& fenetre, bool avecPrec)
{
    BaseDonnees& b = base();
    const FenetreStatistique precedente = fenetre.precedente();

    // 5: the ledger.
    const QString reelles = u"Recettes et dépenses réelles"_qs;
    // Sums the ledger by type and day over a window: type 1 goes to receipts, type 0 to expenses,
    // and any other type is ignored.
    const auto ajouterEcritures = [&](TLigneEdition& recettes, TLigneEdition& depenses, const FenetreStatistique& f) {
        parcourir(b,
            QStringLiteral("SELECT DateEcr, TypeEcr, SUM(Montant) FROM DepRec WHERE DateEcr >= ? AND DateEcr <= ? "
                           "GROUP BY TypeEcr, DateEcr"),
            f, {}, [&](const QDate& jour, QSqlQuery& r) {
                const int type = r.value(1).toInt();
                if (type == 1)
                    TableauStatistique::ajouter(recettes, f, jour, r.value(2).toDouble());
                else if (type == 0)
                    TableauStatistique::ajouter(depenses, f, jour, r.value(2).toDouble());
            });
    };
    TLigneEdition& recettes = t.ligne(5, 0, reelles, u"Recettes"_qs);
    TLigneEdition& depenses = t.ligne(5, 1, reelles, u"Dépenses"_qs);
    ajouterEcritures(recettes, depenses, fenetre);
    const TLigneEdition& resultat = t.ecart(recettes, depenses, 5, 2, reelles, u"Résultat (recettes - dépenses)"_qs);
    if (avecPrec) {
        TLigneEdition& recettesPrec = t.ligne(5, 3, reelles, u"Recettes année précédente"_qs);
        TLigneEdition& depensesPrec = t.ligne(5, 4, reelles, u"Dépenses année précédente"_qs);
        ajouterEcritures(recettesPrec, depensesPrec, precedente);
        const TLigneEdition& resultatPrec
            = t.ecart(recettesPrec, depensesPrec, 5, 6, reelles, u"Résultat précédent (recettes - dépenses)"_qs);
        const TLigneEdition& ecart = t.ecart(resultat, resultatPrec, 5, 7, reelles, u"Ecart sur résultat"_qs);
        t.cumul(ecart, 5, 8, reelles, u"Ecart cumulé"_qs);
    }
}

void Statistiques::bilanRepas(TableauStatistique& t, const FenetreStatistique& fenetre, bool avecPrec)
{
    BaseDonnees& b = base();
    const FenetreStatistique precedente = fenetre.precedente();

    // 6 to 9: meals, counted with the half-board ones, priced without them.
    const QString noteInclus = noteDejaInclus();
    const QString nombreRepas = u"Nombre de repas servis"_qs;
    const QString caRepas = u"CA des repas servis"_qs;
    {
        // Every plain meal service gets its count and amount lines up front, so an unsold one
        // still shows. Half-board services get a count line only when sold.
        QSqlQuery repas = b.executer(
            QStringLiteral("SELECT Identifiant, Nom FROM Prestation WHERE TypePrest = ? ORDER BY Identifiant"),
            {typeprest::Repas});
        while (repas.next()) {
            t.ligne(6, repas.value(0).toInt(), nombreRepas, repas.value(1).toString());
            t.ligne(8, repas.value(0).toInt(), caRepas, repas.value(1).toString(), noteInclus);
        }
    }
    // One statement serves both years; grouping by service and day gives one row per meal service
    // and day.
    const QString sqlRepas = QStringLiteral(
        "SELECT R.Jour, R.IdPrest, PR.Nom, SUM(R.Nombre), SUM(R.PrixTot), PR.TypePrest FROM Repas R, Prestation PR "
        "WHERE R.Jour >= ? AND R.Jour <= ? AND R.IdPrest = PR.Identifiant AND PR.TypePrest IN (?, ?) "
        "GROUP BY R.Jour, R.IdPrest, PR.Nom, PR.TypePrest");
    const QVariantList typesRepas{typeprest::Repas, typeprest::DemiPension};
    parcourir(b, sqlRepas, fenetre, typesRepas, [&](const QDate& jour, QSqlQuery& r) {
        const int id = r.value(1).toInt();
        const QString nom = r.value(2).toString();
        TableauStatistique::ajouter(t.ligne(6, id, nombreRepas, nom), fenetre, jour, r.value(3).toDouble());
        // Amounts come from plain meals only, while the count above takes both types.
        if (r.value(5).toInt() == typeprest::Repas)
            TableauStatistique::ajouter(t.ligne(8, id, caRepas, nom, noteInclus), fenetre, jour, r.value(4).toDouble());
    });
    const TLigneEdition& totalNombre = t.total(6, 7, 1, nombreRepas, u"Total des repas servis"_qs);
    const TLigneEdition& totalCA = t.total(8, 9, 1, caRepas, u"Total des repas servis"_qs, noteInclus);
    if (avecPrec) {
        TLigneEdition& nombrePrec = t.ligne(7, 2, nombreRepas, u"Total année précédente"_qs);
        TLigneEdition& caPrec = t.ligne(9, 2, caRepas, u"Total année précédente"_qs, noteInclus);
        parcourir(b, sqlRepas, precedente, typesRepas, [&](const QDate& jour, QSqlQuery& r) {
            TableauStatistique::ajouter(nombrePrec, precedente, jour, r.value(3).toDouble());
            if (r.value(5).toInt() == typeprest::Repas)
                TableauStatistique::ajouter(caPrec, precedente, jour, r.value(4).toDouble());
        });
        t.cumul(
            t.ecart(totalNombre, nombrePrec, 7, 3, nombreRepas, u"Ecart"_qs), 7, 4, nombreRepas, u"Ecart cumulé"_qs);
        t.cumul(t.ecart(totalCA, caPrec, 9, 3, caRepas, u"Ecart"_qs, noteInclus), 9, 4, caRepas, u"Ecart cumulé"_qs,
            noteInclus);
    }
}

void Statistiques::bilanPrestations(TableauStatistique& t, const FenetreStatistique& fenetre)
{
    const OptionsMemoire& opt = options_.memoire();

    // 10 to 12: the other services, counted at the last night of their stay.
    const QString noteServices
        = opt.AffRepas ? noteDejaInclus() : noteChiffreAffaires(modeChiffreAffaires(opt.ModeCalcCA));
    bool vendus = false;
    // Services are dated by their reservation's end date and read whatever the reservation's
    // state; vendus records whether any row came back.
    parcourir(base(),
        QStringLiteral("SELECT R.DateFin, PC.IdPrest, PR.Nom, SUM(PC.Qte), SUM(PC.PrixTot) "
                       "FROM PrestCompl PC, Prestation PR, Reservation R WHERE R.DateFin >= ? AND R.DateFin <= ? "
                       "AND R.Identifiant = PC.IdReservation AND PC.IdPrest = PR.Identifiant AND PR.TypePrest = ? "
                       "GROUP BY R.DateFin, PC.IdPrest, PR.Nom"),
        fenetre, {typeprest::Prestation}, [&](const QDate& jour, QSqlQuery& r) {
            vendus = true;
            const int id = r.value(1).toInt();
            const QString nom = r.value(2).toString();
            // Section 10 holds the quantities and section 11 the amounts, both keyed by the
            // service's identifier.
            TableauStatistique::ajouter(
                t.ligne(10, id, u"Autres prestations - nombres"_qs, nom), fenetre, jour, r.value(3).toDouble());
            TableauStatistique::ajouter(t.ligne(11, id, u"Autres prestations - montants"_qs, nom, noteServices),
                fenetre, jour, r.value(4).toDouble());
        });
    if (vendus)
        t.total(11, 12, 1, u"Autres prestations - montants"_qs, u"Total des autres prestations"_qs, noteServices);
    else
        t.ligne(12, 1, u"Autres prestations"_qs, QString(), u"Il n'y a eu aucune prestation sur les 12 mois"_qs);
}

} // namespace velorin
