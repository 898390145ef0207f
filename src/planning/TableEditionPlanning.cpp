// The period table TmpEdPlan of the planning printouts and web pages: one row per part and
// day, each part holding a run of accommodation columns (and the remarks column).

#include "planning/DonneesPlanning.h"

#include "base/DatesFr.h"
#include "base/Dialogues.h"
#include "base/Erreur.h"
#include "planning/Calendrier.h"
#include "planning/LectureDates.h"
#include "store/BaseDonnees.h"
#include "store/DMCommun.h"
#include "store/Dialecte.h"
#include "store/RequetePreparee.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>

#include <vector>

namespace velorin {

// Builds the period table and, when lignes is non-null, hands back its rows; any exception from
// the build is caught here, so callers only see true, or false after the table was dropped and the
// message shown.
bool DonneesPlanning::CreerTableEditionPlanning(
    const TOptionsPlanning& options, TListeChambres& liste, TTableEdPlan* lignes)
{
    try {
        creerTableEdition(options, liste, lignes);
        return true;
    } catch (const std::exception& e) {
        // Whatever the failure, no rows of an earlier printout may be taken for this one.
        try {
            base().executer(QStringLiteral("DROP TABLE IF EXISTS ") + tableEdition());
        } catch (const std::exception&) {
            // The message below already tells the table is unusable.
        }
        commun_.services().dialogues.erreur(u"Erreur pendant la création de la table planning : "_qs + texteErreur(e));
    }
    return false;
}

// Throws on any failure. Every row is first computed in memory; only then is the table dropped,
// recreated and filled inside one transaction, and resultat receives the rows after the commit.
void DonneesPlanning::creerTableEdition(const TOptionsPlanning& options, TListeChambres& liste, TTableEdPlan* resultat)
{
    ChargerListeHebergements(liste);
    const int n = static_cast<int>(liste.size());

    // Columns per part; the remarks column, counted over all parts, follows the last
    // accommodation.
    int r = options.NbChambresParPartie;
    // An out-of-range count puts every accommodation in one part: NbChambresParPartie -1 with n =
    // 10 gives r = 10.
    if (r <= 0 || r > n) r = n;
    int colonneRemarques = 0;
    if (options.Observations) {
        // With a single part the remarks get an extra column in it; colonneRemarques numbers
        // columns across all parts, so it is always n + 1.
        if (r == n) ++r;
        colonneRemarques = n + 1;
    }
    // Ceiling of n / r: n = 10, r = 4 gives 3 parts, columns 1–4, 5–8 and 9–12.
    int parties = r > 0 && n > 0 ? (n - 1) / r + 1 : 0;
    // A part is added only when the remarks column falls past the last part: n = 8, r = 4 gives 2
    // parts, 8 < 9, so a third part holds the remarks alone. With no accommodations and
    // Observations set, r becomes 1 and this yields one remarks-only part.
    if (colonneRemarques > 0 && r > 0 && parties * r < colonneRemarques) ++parties;

    const QDate debut = options.DateDeb;
    const QDate fin = options.DateFin;
    // Zero days when a date is invalid or the dates are reversed; the table is then created empty.
    const int nbJours = debut.isValid() && fin.isValid() && debut <= fin ? static_cast<int>(debut.daysTo(fin)) + 1 : 0;
    const calendrier::JoursFeries feries(base(), debut, fin);
    std::vector<int> types(static_cast<size_t>(nbJours));
    for (int j = 0; j < nbJours; ++j) types[static_cast<size_t>(j)] = feries.typeDeJour(debut.addDays(j));

    // Every part and day, with the names of its columns and the calendar kind.
    TTableEdPlan lignes(static_cast<size_t>(parties) * static_cast<size_t>(nbJours));
    // Rows are stored part by part: part p, day j sits at (p - 1) * nbJours + j.
    const auto ligne = [&](int partie, int jour) -> TLigneEdPlan& {
        return lignes[static_cast<size_t>(partie - 1) * static_cast<size_t>(nbJours) + static_cast<size_t>(jour)];
    };
    for (int p = 1; p <= parties; ++p) {
        for (int j = 0; j < nbJours; ++j) {
            TLigneEdPlan& l = ligne(p, j);
            l.NumPartie = p;
            l.Jour = debut.addDays(j);
            l.Cellules.resize(static_cast<size_t>(r));
            for (int c = 1; c <= r; ++c) {
                // Part 2, column 3 with r = 4 gives index 6, the seventh accommodation; cells past
                // n that are not the remarks column keep an empty name.
                const int index = (p - 1) * r + c - 1; // accommodation index, 0-based
                TCelluleEdPlan& cellule = l.Cellules[static_cast<size_t>(c - 1)];
                if (index < n)
                    cellule.NomChambre = liste.at(index).Nom;
                else if (index + 1 == colonneRemarques)
                    cellule.NomChambre = u"Observations"_qs;
                cellule.CoulJour = types[static_cast<size_t>(j)];
            }
        }
    }

    const QVariant deb = dialecte::valeurDate(debut);
    const QVariant fn = dialecte::valeurDate(fin);
    // Skipping the queries when r is 0 also keeps the division and modulo below from running with
    // a zero divisor.
    if (nbJours > 0 && r > 0) {
        // Maps an accommodation identifier to its first position in the list; a repeated
        // identifier keeps the first.
        QHash<int, int> indexHebergement;
        for (int i = 0; i < n; ++i)
            if (!indexHebergement.contains(liste.at(i).Identifiant))
                indexHebergement.insert(liste.at(i).Identifiant, i);

        // The meals of the period mark their day whatever the meal display option.
        QSet<qint64> repas;
        QSqlQuery requeteRepas = base().executer(
            QStringLiteral("SELECT IdReservation, Jour FROM Repas WHERE Jour >= ? AND Jour <= ?"), {deb, fn});
        while (requeteRepas.next()) {
            const qint64 j = debut.daysTo(lecture::date(requeteRepas.value(1)));
            // Reservation and day offset are packed into one key, unique because the offset is
            // below nbJours: reservation 12, 30 days, day 5 gives 365.
            if (j >= 0 && j < nbJours) repas.insert(requeteRepas.value(0).toLongLong() * nbJours + j);
        }

        QSqlQuery requete
            = base().executer(QStringLiteral("SELECT P.IdPrest, P.Jour, P.Etat, R.Identifiant, C.Nom, "
                                             "C.Prenom "
                                             "FROM Planning P "
                                             "INNER JOIN Reservation R ON R.Identifiant = P.IdReservation "
                                             "LEFT JOIN Contact C ON C.Identifiant = R.IdContact "
                                             "WHERE P.Jour >= ? AND P.Jour <= ?"),
                {deb, fn});
        while (requete.next()) {
            // IdPrest is matched against the accommodation identifiers; rows for accommodations
            // outside the list are dropped.
            const auto trouve = indexHebergement.constFind(requete.value(0).toInt());
            if (trouve == indexHebergement.cend()) continue;
            const qint64 j = debut.daysTo(lecture::date(requete.value(1)));
            if (j < 0 || j >= nbJours) continue;
            const int index = trouve.value();
            TCelluleEdPlan& cellule
                = ligne(index / r + 1, static_cast<int>(j)).Cellules[static_cast<size_t>(index % r)];
            const int idReservation = requete.value(3).toInt();
            const QString nomPrenom = requete.value(4).toString() + u" "_qs + requete.value(5).toString();
            // A closed day always keeps its reservation; option and reserved days carry one only
            // when not anonymous, and any other state gets a single space.
            switch (requete.value(2).toInt()) {
            case EtatReservation::Fermee:
                cellule.Texte = u"Fermée"_qs;
                cellule.IdRes = idReservation;
                break;
            case EtatReservation::Option:
                cellule.Texte = options.Anonyme ? u"Option"_qs : u"Option "_qs + nomPrenom;
                if (!options.Anonyme) cellule.IdRes = idReservation;
                break;
            case EtatReservation::Reserve:
                cellule.Texte = options.Anonyme ? u"Réservé"_qs : nomPrenom;
                if (!options.Anonyme) cellule.IdRes = idReservation;
                break;
            default: cellule.Texte = u" "_qs; break;
            }
            // A booked meal replaces the day kind of that cell only.
            if (repas.contains(static_cast<qint64>(idReservation) * nbJours + j))
                cellule.CoulJour = typesJour::AvecRepas;
        }

        if (colonneRemarques > 0) {
            // Column 9 with r = 4 is part 3, column 1; n = 10 with one part and remarks is part 1,
            // column 11.
            const int partie = (colonneRemarques - 1) / r + 1;
            const int colonne = colonneRemarques - (partie - 1) * r;
            QSqlQuery remarques = base().executer(
                QStringLiteral("SELECT Jour, Remarque FROM Remarques WHERE Jour >= ? AND Jour <= ?"), {deb, fn});
            while (remarques.next()) {
                const qint64 j = debut.daysTo(lecture::date(remarques.value(0)));
                if (j < 0 || j >= nbJours) continue;
                // Several remarks on one day leave the last one read.
                ligne(partie, static_cast<int>(j)).Cellules[static_cast<size_t>(colonne - 1)].Texte
                    = remarques.value(1);
            }
        }
    }

    // The table, created afresh and filled in one transaction.
    BaseDonnees& b = base();
    // Everything from the drop to the last insert runs inside this transaction, committed at
    // valider.
    Transaction transaction(b);
    b.executer(QStringLiteral("DROP TABLE IF EXISTS ") + tableEdition());
    QString creation = QStringLiteral("CREATE TABLE ") + tableEdition() + QStringLiteral(" (NumPartie")
        + dialecte::definitionColonne(b.moteur(), u"I"_qs, 0) + QStringLiteral(", Jour")
        + dialecte::definitionColonne(b.moteur(), u"D"_qs, 0) + QStringLiteral(", NomMois")
        + dialecte::definitionColonne(b.moteur(), u"C"_qs, 50);
    QString colonnes = QStringLiteral("NumPartie, Jour, NomMois");
    for (int c = 1; c <= r; ++c) {
        // The fourth argument serves both CoulJour and IdRes, as both are integer columns.
        creation += QStringLiteral(", NomChambre%1%2, Chambre%1%3, CoulJour%1%4, IdRes%1%4")
                        .arg(QString::number(c), dialecte::definitionColonne(b.moteur(), u"C"_qs, 50),
                            dialecte::definitionColonne(b.moteur(), u"M"_qs, 50),
                            dialecte::definitionColonne(b.moteur(), u"I"_qs, 0));
        colonnes += QStringLiteral(", NomChambre%1, Chambre%1, CoulJour%1, IdRes%1").arg(c);
    }
    // Repas is created but not part of the insert list, so it is never filled here.
    creation += QStringLiteral(", Repas") + dialecte::definitionColonne(b.moteur(), u"I"_qs, 0) + QStringLiteral(")");
    b.executer(creation);
    // The index on NumPartie and Jour matches the one row per part and day built above.
    b.executer(dialecte::creationIndex(b.moteur(), tableEdition(), QString(), u"NumPartie;Jour"_qs, u"IXPRIMARY"_qs));

    QStringList marques;
    // Three fixed values plus four per column: r = 4 needs 19 placeholders.
    for (int i = 0; i < 3 + 4 * r; ++i) marques.append(QStringLiteral("?"));
    RequetePreparee insertion(b,
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(tableEdition(), colonnes, marques.join(QStringLiteral(", "))));
    for (int p = 1; p <= parties; ++p) {
        for (int j = 0; j < nbJours; ++j) {
            const QDate jour = debut.addDays(j);
            QVariantList valeurs{p, dialecte::valeurDate(jour), dates::formater(u"mmmm yyyy"_qs, jour)};
            // Values follow the cell order and the four-column order of the list built above.
            for (const TCelluleEdPlan& cellule : ligne(p, j).Cellules)
                valeurs << cellule.NomChambre << cellule.Texte << cellule.CoulJour << cellule.IdRes;
            insertion.executer(valeurs);
        }
    }
    transaction.valider();
    // The rows are handed over only after the commit.
    if (resultat) *resultat = std::move(lignes);
}

} // namespace velorin
