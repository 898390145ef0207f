/*
 * Builds the reservation list's SQL statement and the texts printed and exported around it. Each
 * search field yields a ConditionListe, which is SQL with '?' placeholders plus the values bound
 * to them in the same order. recherche joins the non-empty conditions with "and". instruction
 * wraps that in parentheses next to fixed filters (guests only, no closures, past stays, settled
 * accounts, period) and picks the ORDER BY from the sort. The captions, subtitle and export titles
 * follow the Etat and Tri enums. rangeesExport turns one reservation and its contract lines into
 * rows keyed by export column.
 */
#include "reservations/ListeReservations.h"

#include "base/DatesFr.h"
#include "base/NombresFr.h"
#include "catalogue/MontantsTVA.h"
#include "reservations/Reservations.h"
#include "store/Dialecte.h"
#include "store/TexteSansCasse.h"

#include <QRegularExpression>

namespace velorin {

namespace {

// Appends partie to condition, putting liaison in between only when condition already holds SQL,
// so the first part gets no leading connector. Values are appended in the same order as the SQL,
// so each '?' keeps its bound value. A part with blank SQL is skipped whole, values included.
void ajouter(ConditionListe& condition, const ConditionListe& partie, const QString& liaison)
{
    if (partie.estVide()) return;
    if (!condition.sql.isEmpty()) condition.sql += liaison;
    condition.sql += partie.sql;
    condition.valeurs += partie.valeurs;
}

// An invalid (null) date gives an empty cell rather than formatted text.
QString date(const QDate& jour)
{
    return jour.isValid() ? dates::courte(jour) : QString();
}

} // namespace

QStringList ListeReservations::libellesEtats()
{
    return {u"Toutes"_qs, u"Contrat envoyé"_qs, u"Contrat reçu"_qs, u"Non confirmées"_qs};
}

QStringList ListeReservations::libellesTris()
{
    return {u"Date arrivée"_qs, u"Date départ"_qs, u"Date de réservation"_qs, u"Nom"_qs};
}

// Any tri other than TriDepart, TriSaisie or TriNom falls back to DateDeb, including TriArrivee
// and out-of-range values.
QString ListeReservations::colonneTri(int tri)
{
    switch (tri) {
    case TriDepart: return QStringLiteral("DateFin");
    case TriSaisie: return QStringLiteral("DateSaisie");
    case TriNom: return QStringLiteral("Nom");
    default: return QStringLiteral("DateDeb");
    }
}

QString ListeReservations::colonnePeriode(int tri)
{
    // The name sort has no date column, so its period is matched on DateDeb, like the arrival
    // sort's. For example TriNom gives "DateDeb" and TriSaisie gives "DateSaisie".
    return tri == TriDepart || tri == TriSaisie ? colonneTri(tri) : QStringLiteral("DateDeb");
}

ConditionListe ListeReservations::conditionNom(const QString& nom)
{
    // A blank or whitespace-only name adds no condition. Otherwise the trimmed name goes to the
    // dialect's case-insensitive comparison, which supplies both the SQL and its values.
    if (nom.trimmed().isEmpty()) return {};
    const dialecte::EgaliteSansCasse egalite = dialecte::egalSansCasse(QStringLiteral("C.Nom"), nom.trimmed());
    return {egalite.sql, egalite.valeurs};
}

ConditionListe ListeReservations::conditionEtat(int etat)
{
    // The states nest: ContratRecu and NonConfirmees both require a sent contract and differ only
    // on the received date. Toutes and unknown values filter nothing and bind no value.
    switch (etat) {
    case ContratEnvoye: return {QStringLiteral("R.DateEnvContrat IS NOT NULL"), {}};
    case ContratRecu: return {QStringLiteral("R.DateEnvContrat IS NOT NULL AND R.DateRecContrat IS NOT NULL"), {}};
    case NonConfirmees: return {QStringLiteral("R.DateEnvContrat IS NOT NULL AND R.DateRecContrat IS NULL"), {}};
    default: return {};
    }
}

ConditionListe ListeReservations::conditionDu(const QDate& du)
{
    if (!du.isValid()) return {};
    // "Du" bounds the arrival and "Au" bounds the last night, so with both filled a stay matches
    // only when it lies wholly inside the range. An invalid date leaves that side open.
    return {QStringLiteral("R.DateDeb >= ?"), {dialecte::valeurDate(du)}};
}

ConditionListe ListeReservations::conditionAu(const QDate& au)
{
    if (!au.isValid()) return {};
    return {QStringLiteral("R.DateFin <= ?"), {dialecte::valeurDate(au)}};
}

ConditionListe ListeReservations::recherche(const QString& nom, int etat, const QDate& du, const QDate& au)
{
    ConditionListe condition;
    // This order fixes the order of the bound values: name, Du, Au, then state. For example, name
    // "Dupont" with Du 1 June gives "<name sql> and R.DateDeb >= ?", with the name's values
    // followed by 1 June.
    for (const ConditionListe& partie : {conditionNom(nom), conditionDu(du), conditionAu(au), conditionEtat(etat)})
        ajouter(condition, partie, QStringLiteral(" and "));
    return condition;
}

ConditionListe ListeReservations::instruction(const TCriteresListe& criteres, const QDate& aujourdhui)
{
    // Closures have no guest; one given a name all the same is still no guest's stay.
    ConditionListe conditions{
        QStringLiteral("R.IdContact = C.Identifiant AND R.IdContact <> -1 AND R.Etat <> ?"), {EtatReservation::Fermee}};
    // recherche is parenthesised so its own connectors cannot bind with the fixed conditions
    // around it. Its values come after the Fermee value bound to the first '?'.
    if (!criteres.recherche.estVide())
        ajouter(conditions, {u'(' + criteres.recherche.sql + u')', criteres.recherche.valeurs}, u" AND "_qs);
    // Keeping R.DateFin >= today keeps a stay whose last night is today.
    if (criteres.masquerPassees)
        ajouter(conditions, {QStringLiteral("R.DateFin >= ?"), {dialecte::valeurDate(aujourdhui)}}, u" AND "_qs);
    // A reservation counts as settled only when DejaPaye equals PrixTotal exactly. The two stored
    // values are compared as they are.
    if (criteres.masquerSoldees) ajouter(conditions, {QStringLiteral("R.DejaPaye <> R.PrixTotal"), {}}, u" AND "_qs);
    // The period applies only when both ends are valid, and both ends are inclusive. If either end
    // is null, as with "Afficher tout", no period condition is added.
    if (criteres.debutPeriode.isValid() && criteres.finPeriode.isValid()) {
        const QString colonne = u"R."_qs + colonnePeriode(criteres.tri);
        ajouter(conditions,
            {colonne + u" >= ? AND "_qs + colonne + u" <= ?"_qs,
                {dialecte::valeurDate(criteres.debutPeriode), dialecte::valeurDate(criteres.finPeriode)}},
            u" AND "_qs);
    }
    QString ordre;
    // Each order ends on R.Identifiant, so reservations with equal dates or names always come out
    // in the same order.
    switch (criteres.tri) {
    case TriDepart: ordre = QStringLiteral("R.DateFin, R.DateDeb, R.Identifiant"); break;
    case TriSaisie: ordre = QStringLiteral("R.DateSaisie, R.DateDeb, R.Identifiant"); break;
    case TriNom: ordre = QStringLiteral("C.Nom, C.Prenom, R.DateDeb, R.Identifiant"); break;
    default: ordre = QStringLiteral("R.DateDeb, R.DateFin, R.Identifiant"); break;
    }
    // The columns the list uses, not all the reservation's: "Afficher tout" keeps every row.
    QString colonnes = u"R.*"_qs;
    // With columns requested, the statement reads colonnesListe plus the extra columns. An extra
    // name is kept only if it looks like a plain identifier, because it is pasted into the SQL. It
    // is dropped if already listed (ignoring case), and Nom and Prenom are left to the contact's
    // columns added below. For example, {"Remarque", "nom", "etat"} adds only Remarque.
    if (!criteres.colonnes.isEmpty()) {
        QStringList lues = colonnesListe();
        static const QRegularExpression nomColonne(u"^[A-Za-z_][A-Za-z0-9_]*$"_qs);
        for (const QString& c : criteres.colonnes)
            if (nomColonne.match(c).hasMatch() && !lues.contains(c, Qt::CaseInsensitive)
                && c.compare(u"Nom"_qs, Qt::CaseInsensitive) != 0 && c.compare(u"Prenom"_qs, Qt::CaseInsensitive) != 0)
                lues.append(c);
        // Every reservation column is qualified with R., since Contact is in the same FROM and has
        // columns of its own, such as Nom.
        for (QString& c : lues) c.prepend(u"R."_qs);
        colonnes = lues.join(u", "_qs);
    }
    // The join is written in the WHERE clause, so a reservation whose contact row is missing does
    // not appear. The values are those of conditions, in the order their '?' appear.
    return {u"SELECT "_qs + colonnes + u", C.Nom, C.Prenom FROM Reservation R, Contact C WHERE "_qs + conditions.sql
            + u" ORDER BY "_qs + ordre,
        conditions.valeurs};
}

QStringList ListeReservations::colonnesListe()
{
    return {u"Identifiant"_qs, u"DateSaisie"_qs, u"DateRecContrat"_qs, u"DateEnvContrat"_qs, u"DateDeb"_qs,
        u"DateFin"_qs, u"NbPers"_qs, u"PrixTotal"_qs, u"Acompte"_qs, u"DejaPaye"_qs, u"NumFac"_qs, u"IdContact"_qs,
        u"Etat"_qs};
}

QString ListeReservations::sousTitre(int etat, const QDate& du, const QDate& au, bool masquerPassees, int tri)
{
    // The subtitle is built in a fixed order: state, then the optional dates, then the past-stays
    // choice, then the sort.
    QString texte;
    switch (etat) {
    case ContratEnvoye: texte = u"Réservations dont le contrat a été envoyé "_qs; break;
    case ContratRecu: texte = u"Réservations confirmées "_qs; break;
    case NonConfirmees: texte = u"Réservations non confirmées "_qs; break;
    default: texte = u"Toutes les réservations "_qs; break;
    }
    if (du.isValid()) texte += u"- Séjour du "_qs + dates::courte(du);
    if (au.isValid()) texte += u" au "_qs + dates::courte(au);
    texte += masquerPassees ? u" - Sans les réservations passées"_qs : u" - Avec les réservations passées"_qs;
    switch (tri) {
    case TriDepart: texte += u" - Triées par date de départ"_qs; break;
    case TriSaisie: texte += u" - Triées par date de réservation"_qs; break;
    case TriNom: texte += u" - Triées par date nom"_qs; break;
    default: texte += u" - Triées par date d'arrivée"_qs; break;
    }
    return texte;
}

QStringList ListeReservations::titresExport()
{
    // The position of each title is the column index rangeesExport uses as a key. For example, 7
    // is the line label, 10 the total and 13 the amount still due.
    return {u"Date réserv."_qs, u"Confirmée le"_qs, u"Nom"_qs, u"Prénom"_qs, u"Du"_qs, u"Au"_qs, u"Nb Pers."_qs,
        u"Inititulé"_qs, u"Prix unitaire"_qs, u"Quantité"_qs, u"Montant total"_qs, u"Montant arrhes"_qs,
        u"Déjà payé"_qs, u"Reste dû"_qs, u"Num Facture"_qs};
}

QList<RangeeExport> ListeReservations::rangeesExport(const TReservationListe& r, const QList<TLigneFacture>& lignes)
{
    QList<RangeeExport> rangees;
    // The reservation's own row fills columns 0–6 and 10–14, leaving 7–9 (label, unit price,
    // quantity) to its lines. The amount still due is PrixTotal minus DejaPaye, passed through
    // round2. For example, 450 − 150 gives 300.
    rangees.append({{0, date(r.DateSaisie)}, {1, date(r.DateRecContrat)}, {2, r.Nom}, {3, r.Prenom},
        {4, date(r.DateDeb)}, {5, date(r.DateFin)}, {6, QString::number(r.NbPers)}, {10, nombres::texte(r.PrixTotal)},
        {11, nombres::texte(r.Acompte)}, {12, nombres::texte(r.DejaPaye)},
        {13, nombres::texte(round2(r.PrixTotal - r.DejaPaye))}, {14, r.NumFac.trimmed()}});
    // Each contract line gets a row of its own with only columns 7–10, shown under the
    // reservation's row.
    for (const TLigneFacture& l : lignes) {
        // An offered line is shown at its price as the contract shows it, but counts for nothing:
        // the stay's lines add up to its total.
        if (l.Offert) {
            // An offered line keeps its unit price and quantity, but its total column reads 0.
            rangees.append({{7, l.Libelle + u" (offert)"_qs}, {8, nombres::texte(l.PrixUnit)},
                {9, QString::number(l.NbJours)}, {10, nombres::texte(0.0)}});
            continue;
        }
        rangees.append({{7, l.Libelle}, {8, nombres::texte(l.PrixUnit)}, {9, QString::number(l.NbJours)},
            {10, nombres::texte(l.PrixTotP)}});
    }
    // The empty map writes a row with no cells, which separates this reservation from the next
    // one.
    rangees.append(RangeeExport());
    return rangees;
}

} // namespace velorin
