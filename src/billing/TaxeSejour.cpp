/*
 * Computes the tourist tax of reservations and prepares its periodic declaration. calculerTaxe
 * works in millionths of a euro. For each night it picks the tariff in force, either a fixed
 * amount per person or a capped share of the night's price, adds the department's and region's
 * additional rates, and rounds once to the cent. TaxeSejour reads and replaces the stored settings
 * and each reservation's exemptions and platform flag. Through sejourReservation it gathers a
 * reservation's nights and prices from Planning and feeds them to calculerTaxe, for one
 * reservation, for a set of reservations with their recorded tax payments, or for every firm
 * booking arriving in a period. DeclarationTaxe then totals those lines and renders them as CSV or
 * as a grouped printed list.
 */
#include "billing/TaxeSejour.h"

#include "billing/Recettes.h"

#include "base/Dialogues.h"
#include "base/Erreur.h"
#include "editions/ListeGroupee.h"
#include "store/BaseDonnees.h"
#include "store/Dialecte.h"

#include <QSqlQuery>

#include <algorithm>
#include <cmath>

namespace velorin {

namespace {

// Amounts in millionths of a euro: tariffs, percentages and prices become exact integers.
using Micro = qint64;
// Rounds to the nearest millionth: 0.80 € becomes 800000, so the later products and divisions stay
// in integers.
Micro micro(double euros)
{
    return std::llround(euros * 1e6);
}
// Percentages in hundredths of a point (10 % = 1000).
qint64 pointsBase(double pourcentage)
{
    // 5 % becomes 500 and 2.5 % becomes 250; multiplying by this value and then dividing by 10000
    // applies the rate.
    return std::llround(pourcentage * 100);
}

// Only reservations in this state enter the declaration.
constexpr int etatReserve = 3; // a firm booking

// Among the tariffs dated on or before jour, or undated, the latest dated one wins, and a later
// list entry wins a tie; an undated tariff is kept only while no dated one applies. Example:
// tariffs dated 1 Jan 2023 and 1 Jan 2024 give the 2023 one for 15 June 2023. Null when every
// tariff starts after jour.
const TarifTaxe* tarifDuJour(const QList<TarifTaxe>& tarifs, const QDate& jour)
{
    const TarifTaxe* retenu = nullptr;
    for (const TarifTaxe& t : tarifs)
        if (!t.debut.isValid() || t.debut <= jour)
            if (!retenu || (t.debut.isValid() && (!retenu->debut.isValid() || t.debut >= retenu->debut))) retenu = &t;
    return retenu;
}

// Joins the positive counts with their lower-cased labels, e.g. "2 mineurs, 1 saisonniers employés
// dans la commune"; empty when no count is positive.
QString texteExoneres(const QList<QPair<MotifExoneration, int>>& exoneres)
{
    QStringList parties;
    for (const auto& [motif, nombre] : exoneres)
        if (nombre > 0) parties << QStringLiteral("%1 %2").arg(nombre).arg(libelleMotif(motif).toLower());
    return parties.join(QStringLiteral(", "));
}

// Two decimals, a comma as decimal separator and no thousands grouping: 1234.5 gives "1234,50".
QString montantCsv(double montant)
{
    return QString::number(montant, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(','));
}

QString champCsv(QString texte)
{
    // Line breaks never make a line of their own; a quote, a separator or a formula sign is
    // quoted, so that a spreadsheet shows the text as it is.
    texte.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    // Example: a host named -Dupont is written as "'-Dupont", quotes included; a;b becomes "a;b",
    // and an inner quote is doubled.
    const bool formule = !texte.isEmpty() && QStringLiteral("=+-@").contains(texte.front());
    if (formule) texte.prepend(QLatin1Char('\''));
    if (texte.contains(QLatin1Char(';')) || texte.contains(QLatin1Char('"')) || formule)
        texte = QLatin1Char('"') + texte.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
    return texte;
}

} // namespace

// This order is the order of the per-reason rows in both the CSV and the printed list.
QList<MotifExoneration> motifsExoneration()
{
    return {MotifExoneration::Mineur, MotifExoneration::Saisonnier, MotifExoneration::Urgence,
        MotifExoneration::LoyerModique};
}

QString libelleMotif(MotifExoneration motif)
{
    switch (motif) {
    case MotifExoneration::Mineur: return QStringLiteral("Mineurs");
    case MotifExoneration::Saisonnier: return QStringLiteral("Saisonniers employés dans la commune");
    case MotifExoneration::Urgence: return QStringLiteral("Hébergement d'urgence ou temporaire");
    case MotifExoneration::LoyerModique: return QStringLiteral("Loyer inférieur au seuil de la commune");
    }
    // Reached only for a value outside the four reasons, which then gets an empty label.
    return {};
}

TaxeCalculee calculerTaxe(const QList<TarifTaxe>& tarifs, const SejourTaxe& sejour)
{
    TaxeCalculee resultat;
    int exoneres = 0;
    // Negative counts count as none, and the exempt total is capped at the party size: 3 exempt
    // out of 2 persons gives 2 exempt and 0 taxed.
    for (const auto& e : sejour.exoneres) exoneres += std::max(0, e.second);
    resultat.exonerees = std::min(exoneres, std::max(0, sejour.personnes));
    resultat.taxees = std::max(0, sejour.personnes - resultat.exonerees);
    // Every night counts in nuits, even when no tariff applies to it or nobody is taxed.
    resultat.nuits = int(sejour.nuits.size());
    Micro total = 0;
    for (qsizetype i = 0; i < sejour.nuits.size(); ++i) {
        const TarifTaxe* t = tarifDuJour(tarifs, sejour.nuits.at(i));
        // A night with no applicable tariff, or a stay with nobody taxed, adds nothing to the
        // amount.
        if (!t || resultat.taxees == 0) continue;
        Micro parPersonne = micro(t->tarif);
        if (t->regime == TarifTaxe::Regime::Pourcentage) {
            // The price per person is the night's price shared by every occupant, exempt or not.
            const Micro prix = micro(sejour.prixNuitsHT.value(i));
            // prixNuitsHT is read at the same index as nuits, and a missing price counts as 0.
            // Example: a 120 € night for 4 persons at 5 % gives 120000000 × 500 / (10000 × 4) =
            // 1500000, i.e. 1.50 € per person, then capped at the tariff's amount. The division
            // truncates to the millionth.
            const Micro part
                = sejour.personnes > 0 ? prix * pointsBase(t->pourcentage) / (10000 * sejour.personnes) : 0;
            parPersonne = std::min(part, micro(t->tarif));
        }
        // The department's and the region's additional taxes are shares of the commune's.
        parPersonne = parPersonne * (10000 + pointsBase(t->departement) + pointsBase(t->region)) / 10000;
        total += parPersonne * resultat.taxees;
    }
    // To the cent, half up.
    resultat.montant = double((total + 5000) / 10000) / 100.0;
    return resultat;
}

QStringList verifierParam(const ParamTaxeSejour& param)
{
    // Collects every reason rather than stopping at the first; an empty list lets enregistrerParam
    // store the settings.
    QStringList raisons;
    if (!QList<int>{1, 3, 4, 6, 12}.contains(param.periodeMois))
        raisons << QStringLiteral("La période de perception doit être de 1, 3, 4, 6 ou 12 mois.");
    QList<QDate> dates;
    for (const TarifTaxe& t : param.tarifs) {
        const QString quand = t.debut.isValid()
            ? QStringLiteral(" (tarif du %1)").arg(t.debut.toString(QStringLiteral("dd/MM/yyyy")))
            : QString();
        // A tariff without a date is reported as such and never as a duplicate. Every date, valid
        // or not, joins the list that the following tariffs are compared against.
        if (!t.debut.isValid())
            raisons << QStringLiteral("Chaque tarif doit avoir une date d'application.");
        else if (dates.contains(t.debut))
            raisons << QStringLiteral("Deux tarifs ont la même date d'application") + quand + QLatin1Char('.');
        dates << t.debut;
        // Checked under both regimes: under the percentage regime this amount is the per-person
        // cap used by calculerTaxe.
        if (t.tarif < 0 || t.tarif > 100)
            raisons << QStringLiteral("Le tarif par personne et par nuit doit être compris entre 0 et 100 €") + quand
                    + QLatin1Char('.');
        // Only a percentage tariff has its percentage checked; calculerTaxe ignores the percentage
        // of a fixed tariff.
        if (t.regime == TarifTaxe::Regime::Pourcentage && (t.pourcentage < 1 || t.pourcentage > 5))
            raisons << QStringLiteral(
                           "Le pourcentage du prix par personne et par nuit doit être compris entre 1 et 5 %")
                    + quand + QLatin1Char('.');
        if (t.departement < 0 || t.departement > 100 || t.region < 0 || t.region > 100)
            raisons << QStringLiteral("Les taxes additionnelles doivent être comprises entre 0 et 100 %") + quand
                    + QLatin1Char('.');
    }
    return raisons;
}

// ---- Declaration

double DeclarationTaxe::totalDu() const
{
    // Each line is rounded to whole cents before summing; lines whose tax a platform collects are
    // left out here and summed by totalPlateformes.
    qint64 centimes = 0;
    for (const LigneDeclaration& l : lignes)
        if (!l.plateforme) centimes += std::llround(l.taxe.montant * 100);
    return double(centimes) / 100.0;
}

double DeclarationTaxe::totalPlateformes() const
{
    qint64 centimes = 0;
    for (const LigneDeclaration& l : lignes)
        if (l.plateforme) centimes += std::llround(l.taxe.montant * 100);
    return double(centimes) / 100.0;
}

int DeclarationTaxe::nuiteesExonerees(MotifExoneration motif) const
{
    // Person-nights exempt for that reason: each line's count times its nights, with
    // platform-collected stays included. Example: 2 minors over 3 nights give 6.
    int n = 0;
    for (const LigneDeclaration& l : lignes)
        for (const auto& e : l.exoneres)
            if (e.first == motif) n += e.second * l.taxe.nuits;
    return n;
}

int DeclarationTaxe::nuiteesTaxees() const
{
    // Unlike the exempt counts, this leaves out stays whose tax a platform collects.
    int n = 0;
    for (const LigneDeclaration& l : lignes)
        if (!l.plateforme) n += l.taxe.taxees * l.taxe.nuits;
    return n;
}

QByteArray DeclarationTaxe::csv() const
{
    QStringList texte;
    texte << QStringLiteral("Arrivée;Départ;Hôte;Nuits;Personnes;Personnes taxées;Personnes exonérées;Motifs "
                            "d'exonération;Collectée par la plateforme;Taxe due");
    // A platform-collected amount goes in the platform column with 0,00 due; otherwise the
    // platform column stays empty and the amount is due.
    for (const LigneDeclaration& l : lignes)
        texte << QStringList{l.arrivee.toString(QStringLiteral("dd/MM/yyyy")),
            l.depart.toString(QStringLiteral("dd/MM/yyyy")), champCsv(l.hote), QString::number(l.taxe.nuits),
            QString::number(l.personnes), QString::number(l.taxe.taxees), QString::number(l.taxe.exonerees),
            champCsv(texteExoneres(l.exoneres)), l.plateforme ? montantCsv(l.taxe.montant) : QString(),
            l.plateforme ? montantCsv(0) : montantCsv(l.taxe.montant)}
                     .join(QLatin1Char(';'));
    texte << QString();
    // The semicolons place the total due under the tenth column, Taxe due, and the platform total
    // under the ninth, the platform column.
    texte << QStringLiteral("Total dû;;;;;;;;;%1").arg(montantCsv(totalDu()));
    texte << QStringLiteral("Collectée par les plateformes;;;;;;;;%1;").arg(montantCsv(totalPlateformes()));
    texte << QStringLiteral("Nuitées taxées;%1").arg(nuiteesTaxees());
    for (const MotifExoneration motif : motifsExoneration())
        texte << QStringLiteral("Nuitées exonérées : %1;%2")
                     .arg(champCsv(libelleMotif(motif)))
                     .arg(nuiteesExonerees(motif));
    // Starts with the UTF-8 byte order mark and ends every row, the last one included, with CR LF.
    return "\xEF\xBB\xBF" + texte.join(QStringLiteral("\r\n")).toUtf8() + "\r\n";
}

ListeGroupee DeclarationTaxe::liste() const
{
    ListeGroupee l;
    l.titre = QStringLiteral("Déclaration de la taxe de séjour");
    // The commune line appears only when a commune is set.
    l.sousTitre = (commune.isEmpty() ? QString() : QStringLiteral("Commune : %1\n").arg(commune))
        + QStringLiteral("Séjours arrivés du %1 au %2")
              .arg(debut.toString(QStringLiteral("dd/MM/yyyy")), fin.toString(QStringLiteral("dd/MM/yyyy")));
    l.paysage = true;
    l.colonnes = {{QStringLiteral("Arrivée"), {}, 1.1}, {QStringLiteral("Départ"), {}, 1.1},
        {QStringLiteral("Hôte"), {}, 2.6}, {QStringLiteral("Nuits"), QStringLiteral("0"), 0.6, false, Qt::AlignRight},
        {QStringLiteral("Taxées"), QStringLiteral("0"), 0.7, false, Qt::AlignRight},
        {QStringLiteral("Exonérées"), QStringLiteral("0"), 0.8, false, Qt::AlignRight},
        {QStringLiteral("Motifs"), {}, 2.6},
        {QStringLiteral("Plateforme"), QStringLiteral("#,##0.00"), 1.1, true, Qt::AlignRight},
        {QStringLiteral("Taxe due"), QStringLiteral("#,##0.00"), 1.1, true, Qt::AlignRight}};
    GroupeListe sejours;
    for (const LigneDeclaration& s : lignes)
        sejours.lignes.push_back({s.arrivee, s.depart, s.hote, s.taxe.nuits, s.taxe.taxees, s.taxe.exonerees,
            texteExoneres(s.exoneres), s.plateforme ? s.taxe.montant : 0.0, s.plateforme ? 0.0 : s.taxe.montant});
    l.groupes.push_back(std::move(sejours));
    // The per-reason rows reuse the Nuits column for the person-night count and the Motifs column
    // for the label, and leave the money columns empty.
    GroupeListe motifs;
    motifs.entete = QStringLiteral("Nuitées par motif");
    motifs.lignes.push_back({QVariant(), QVariant(), QStringLiteral("Nuitées taxées"), nuiteesTaxees(), QVariant(),
        QVariant(), QString(), QVariant(), QVariant()});
    for (const MotifExoneration motif : motifsExoneration())
        motifs.lignes.push_back({QVariant(), QVariant(), QStringLiteral("Nuitées exonérées"), nuiteesExonerees(motif),
            QVariant(), QVariant(), libelleMotif(motif), QVariant(), QVariant()});
    l.groupes.push_back(std::move(motifs));
    l.libelleTotal = QStringLiteral("Total");
    return l;
}

// ---- Stored settings and stays

TaxeSejour::TaxeSejour(BaseDonnees& base, Dialogues& dialogues, double prixTaxeSej)
    : base_(base)
    , dialogues_(dialogues)
    , prixTaxeSej_(prixTaxeSej)
{
}

ParamTaxeSejour TaxeSejour::lireParam()
{
    ParamTaxeSejour param;
    try {
        QSqlQuery p = base_.executer(
            QStringLiteral("SELECT Commune, Categorie, PeriodeMois FROM ParamTaxeSejour ORDER BY Identifiant"));
        // Only the first row by Identifiant is read. With no row, or a stored period of 0 or less,
        // the structure's default period stays.
        if (p.next()) {
            param.commune = p.value(0).toString();
            param.categorie = p.value(1).toString();
            if (p.value(2).toInt() > 0) param.periodeMois = p.value(2).toInt();
        }
        QSqlQuery t = base_.executer(QStringLiteral("SELECT DateDebut, Regime, Tarif, Pourcentage, TauxDepartement, "
                                                    "TauxRegion FROM TarifTaxeSejour ORDER BY DateDebut"));
        while (t.next())
            param.tarifs.append({dialecte::lireDate(t.value(0)),
                t.value(1).toInt() == 1 ? TarifTaxe::Regime::Pourcentage : TarifTaxe::Regime::Fixe,
                t.value(2).toDouble(), t.value(3).toDouble(), t.value(4).toDouble(), t.value(5).toDouble()});
    } catch (const std::exception& e) {
        // A read failure is shown, and whatever was read before it is kept.
        dialogues_.erreur(QStringLiteral("Erreur pendant la lecture de la taxe de séjour : ") + texteErreur(e));
    }
    // With no stored tariff, or after a failed read, a fixed tariff of prixTaxeSej_ dated 1
    // January 2000 is returned but not stored, so nights from that date on get a tariff.
    if (param.tarifs.isEmpty()) param.tarifs.append({QDate(2000, 1, 1), TarifTaxe::Regime::Fixe, prixTaxeSej_});
    return param;
}

bool TaxeSejour::enregistrerParam(const ParamTaxeSejour& param)
{
    // Nothing is written when a check fails; all reasons are shown in one warning.
    const QStringList raisons = verifierParam(param);
    if (!raisons.isEmpty()) {
        dialogues_.avertissement(raisons.join(QLatin1Char('\n')));
        return false;
    }
    try {
        // Settings and tariffs are replaced together: the deletions and inserts are committed only
        // by valider, which an exception skips.
        Transaction transaction(base_);
        base_.executer(QStringLiteral("DELETE FROM ParamTaxeSejour"));
        base_.executer(QStringLiteral("INSERT INTO ParamTaxeSejour (Identifiant, Commune, Categorie, PeriodeMois) "
                                      "VALUES (1, ?, ?, ?)"),
            {param.commune.left(60), param.categorie.left(60), param.periodeMois});
        base_.executer(QStringLiteral("DELETE FROM TarifTaxeSejour"));
        // Tariffs are renumbered 1, 2, 3… in list order.
        int id = 0;
        for (const TarifTaxe& t : param.tarifs)
            base_.executer(QStringLiteral("INSERT INTO TarifTaxeSejour (Identifiant, DateDebut, Regime, Tarif, "
                                          "Pourcentage, TauxDepartement, TauxRegion) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                {++id, dialecte::valeurDate(t.debut), static_cast<int>(t.regime), t.tarif, t.pourcentage, t.departement,
                    t.region});
        transaction.valider();
        return true;
    } catch (const std::exception& e) {
        dialogues_.erreur(QStringLiteral("Erreur pendant l'enregistrement de la taxe de séjour : ") + texteErreur(e));
        return false;
    }
}

QList<QPair<MotifExoneration, int>> TaxeSejour::exoneres(int idReserv)
{
    QList<QPair<MotifExoneration, int>> liste;
    // A reservation that is not stored yet has no exemption.
    if (idReserv <= 0) return liste;
    try {
        QSqlQuery q = base_.executer(
            QStringLiteral(
                "SELECT Motif, Nombre FROM ExonerationTaxe WHERE IdReserv = ? AND Nombre > 0 ORDER BY Motif"),
            {idReserv});
        while (q.next()) {
            const int motif = q.value(0).toInt();
            // Reasons coded outside 1 to 4 are skipped; the query already keeps only positive
            // counts.
            if (motif >= 1 && motif <= 4) liste.append({static_cast<MotifExoneration>(motif), q.value(1).toInt()});
        }
    } catch (const std::exception& e) {
        // After a failure, the rows read so far are returned.
        dialogues_.erreur(QStringLiteral("Erreur pendant la lecture de la taxe de séjour : ") + texteErreur(e));
    }
    return liste;
}

bool TaxeSejour::taxePlateforme(int idReserv)
{
    // A reservation that is not stored yet has no platform flag.
    if (idReserv <= 0) return false;
    try {
        return base_.valeur(QStringLiteral("SELECT TaxePlateforme FROM Reservation WHERE Identifiant = ?"), {idReserv})
            .toBool();
    } catch (const std::exception& e) {
        dialogues_.erreur(QStringLiteral("Erreur pendant la lecture de la taxe de séjour : ") + texteErreur(e));
        return false;
    }
}

bool TaxeSejour::enregistrerExoneres(int idReserv, const QList<QPair<MotifExoneration, int>>& exoneres, bool plateforme)
{
    try {
        Transaction transaction(base_);
        QSqlQuery r
            = base_.executer(QStringLiteral("SELECT NbPers FROM Reservation WHERE Identifiant = ?"), {idReserv});
        // The reservation is read inside the transaction; a missing row, or an id of 0 or less,
        // refuses the save.
        if (idReserv <= 0 || !r.next()) {
            dialogues_.erreur(QStringLiteral("Cette réservation a été supprimée sur un autre poste : la taxe de séjour "
                                             "n'est pas enregistrée."));
            return false;
        }
        // Counts are checked before anything is written. A negative count, or a total above the
        // party size (3 exempt for 2 persons), refuses the save with a warning, and valider is
        // never reached.
        int total = 0;
        for (const auto& e : exoneres) {
            if (e.second < 0) {
                dialogues_.avertissement(QStringLiteral("Un nombre de personnes exonérées ne peut pas être négatif."));
                return false;
            }
            total += e.second;
        }
        if (total > r.value(0).toInt()) {
            dialogues_.avertissement(QStringLiteral("Il y a plus de personnes exonérées (%1) que de personnes dans la "
                                                    "réservation (%2).")
                                         .arg(total)
                                         .arg(r.value(0).toInt()));
            return false;
        }
        // Existing rows are replaced. Zero counts are not stored, which matches exoneres reading
        // only positive ones.
        base_.executer(QStringLiteral("DELETE FROM ExonerationTaxe WHERE IdReserv = ?"), {idReserv});
        for (const auto& [motif, nombre] : exoneres)
            if (nombre > 0)
                base_.executer(QStringLiteral("INSERT INTO ExonerationTaxe (IdReserv, Motif, Nombre) VALUES (?, ?, ?)"),
                    {idReserv, static_cast<int>(motif), nombre});
        // The platform flag is stored in the same transaction as the exemptions.
        base_.executer(QStringLiteral("UPDATE Reservation SET TaxePlateforme = ? WHERE Identifiant = ?"),
            {plateforme ? 1 : 0, idReserv});
        transaction.valider();
        return true;
    } catch (const std::exception& e) {
        dialogues_.erreur(QStringLiteral("Erreur pendant l'enregistrement de la taxe de séjour : ") + texteErreur(e));
        return false;
    }
}

SejourTaxe TaxeSejour::sejourReservation(int idReserv, int* etat)
{
    SejourTaxe s;
    // Errors are not caught here; they reach the caller.
    QSqlQuery r = base_.executer(
        QStringLiteral("SELECT NbPers, TaxePlateforme, Etat FROM Reservation WHERE Identifiant = ?"), {idReserv});
    // A missing reservation gives etat -1 and an empty stay, which callers use to skip it.
    if (!r.next()) {
        if (etat) *etat = -1;
        return s;
    }
    s.personnes = r.value(0).toInt();
    s.plateforme = r.value(1).toBool();
    if (etat) *etat = r.value(2).toInt();
    // One price per night, every accommodation of the stay that night together.
    QSqlQuery n = base_.executer(QStringLiteral("SELECT Jour, SUM(COALESCE(HT1, 0) + COALESCE(HT2, 0)) FROM Planning "
                                                "WHERE IdReservation = ? GROUP BY Jour ORDER BY Jour"),
        {idReserv});
    // nuits and prixNuitsHT grow together, so index i of one matches index i of the other, as
    // calculerTaxe expects; a missing HT1 or HT2 counts as 0.
    while (n.next()) {
        s.nuits.append(dialecte::lireDate(n.value(0)));
        s.prixNuitsHT.append(n.value(1).toDouble());
    }
    // exoneres shows and absorbs its own errors and returns what it read.
    s.exoneres = exoneres(idReserv);
    return s;
}

std::optional<TaxeCalculee> TaxeSejour::taxeReservation(int idReserv)
{
    try {
        int etat = -1;
        const SejourTaxe s = sejourReservation(idReserv, &etat);
        // A missing reservation gives nothing rather than a zero tax.
        if (etat < 0) return std::nullopt;
        // The settings are read again on each call.
        return calculerTaxe(lireParam().tarifs, s);
    } catch (const std::exception& e) {
        dialogues_.erreur(QStringLiteral("Erreur pendant le calcul de la taxe de séjour : ") + texteErreur(e));
        return std::nullopt;
    }
}

TaxeDocument TaxeSejour::taxeDocument(const QList<int>& reservations)
{
    TaxeDocument t;
    const ParamTaxeSejour param = lireParam();
    t.commune = param.commune;
    // Every sum is in whole cents, and each amount is rounded before it is added.
    qint64 due = 0, plateforme = 0, encaissee = 0; // cents
    const auto cents = [](double montant) { return std::llround(montant * 100); };
    for (const int id : reservations) {
        int etat = -1;
        const SejourTaxe s = sejourReservation(id, &etat);
        // Reservations that no longer exist are skipped.
        if (etat < 0) continue;
        const TaxeCalculee taxe = calculerTaxe(param.tarifs, s);
        (s.plateforme ? plateforme : due) += cents(taxe.montant);
        // The collected tax is the sum of the tourist-tax ledger entries that name the
        // reservation, whatever their dates. Failures here are not caught and reach the caller.
        encaissee += cents(base_
                               .valeur(QStringLiteral("SELECT COALESCE(SUM(Montant), 0) FROM DepRec WHERE TypeEcr = ? "
                                                      "AND IdRef = ?"),
                                   {TypeEcriture::TaxeSejour, id})
                               .toDouble());
    }
    t.due = static_cast<double>(due) / 100;
    t.plateforme = static_cast<double>(plateforme) / 100;
    t.encaissee = static_cast<double>(encaissee) / 100;
    return t;
}

std::optional<DeclarationTaxe> TaxeSejour::declaration(
    const QDate& debut, const QDate& fin, const std::optional<ParamTaxeSejour>& donne)
{
    // Settings passed in are used as they stand; otherwise the stored ones are read.
    const ParamTaxeSejour param = donne ? *donne : lireParam();
    DeclarationTaxe d;
    d.debut = debut;
    d.fin = fin;
    d.commune = param.commune;
    try {
        // Stays are chosen by arrival date, both ends included, and only firm bookings are kept; a
        // missing contact leaves the host name empty.
        QSqlQuery q = base_.executer(
            QStringLiteral("SELECT R.Identifiant, R.DateDeb, R.DateFin, C.Nom, C.Prenom, R.NbPers, R.TaxePlateforme "
                           "FROM Reservation R LEFT JOIN Contact C ON C.Identifiant = R.IdContact "
                           "WHERE R.DateDeb >= ? AND R.DateDeb <= ? AND R.Etat = ? ORDER BY R.DateDeb, R.Identifiant"),
            {dialecte::valeurDate(debut), dialecte::valeurDate(fin), etatReserve});
        QList<LigneDeclaration> lignes;
        while (q.next()) {
            LigneDeclaration l;
            l.idReserv = q.value(0).toInt();
            l.arrivee = dialecte::lireDate(q.value(1));
            // The last night is the reservation's end; the guest leaves the next morning.
            l.depart = dialecte::lireDate(q.value(2)).addDays(1);
            // simplified drops the joining space when one name part is empty.
            l.hote = (q.value(3).toString() + QLatin1Char(' ') + q.value(4).toString()).simplified();
            l.personnes = q.value(5).toInt();
            l.plateforme = q.value(6).toBool();
            lignes.append(l);
        }
        // Each stay's nights and exemptions are read in a second pass, after every reservation row
        // has been read.
        for (LigneDeclaration& l : lignes) {
            // The state is not asked for, since the query above already found the reservation.
            const SejourTaxe s = sejourReservation(l.idReserv);
            l.exoneres = s.exoneres;
            l.taxe = calculerTaxe(param.tarifs, s);
        }
        d.lignes = lignes;
        return d;
    } catch (const std::exception& e) {
        // Any failure gives nothing rather than a partial declaration.
        dialogues_.erreur(
            QStringLiteral("Erreur pendant la préparation de la déclaration de la taxe de séjour : ") + texteErreur(e));
        return std::nullopt;
    }
}

} // namespace velorin
