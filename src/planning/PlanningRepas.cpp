/*
 * Keeps the meal plan in table PlanRep. Each day has one row holding up to ten dish texts and a
 * stored meal count, and a title row on jourTitres() names the dish columns. Reading the titles
 * creates that row with "Plat 1" to "Plat 10" when it is missing, so ChargerMenuMois,
 * EnregistrerPlat and PreparerPlanningRepas call titres() before they rely on it. Meal counts are
 * summed per day from table Repas. PreparerPlanningRepas writes those counts into PlanRep, adding
 * missing day rows, then builds a printable layout from the screen's saved columns and reads the
 * period's rows back as its data.
 */
#include "planning/PlanningRepas.h"

#include "base/DatesFr.h"
#include "base/Erreur.h"
#include "store/BaseDonnees.h"
#include "store/DMCommun.h"
#include "store/Dialecte.h"
#include "store/RequetePreparee.h"

#include <QHash>
#include <QSqlQuery>

namespace velorin {

using dialecte::lireDate;
using dialecte::valeurDate;

namespace {

// Builds the name of dish column n. The name is formatted into SQL text rather than bound, so any
// n outside 1 to nombrePlats throws Erreur before a query is built, and only Plat1 to Plat10 can
// appear.
QString colonnePlat(int n)
{
    if (n < 1 || n > nombrePlats) throw Erreur(QStringLiteral("La colonne de plat %1 n'existe pas.").arg(n));
    return QStringLiteral("Plat%1").arg(n);
}

// The ten dish columns in order, "Plat1, Plat2, …, Plat10", for SELECT and INSERT lists whose
// values are then read or bound by position.
QString colonnesPlats()
{
    QStringList c;
    for (int n = 1; n <= nombrePlats; ++n) c.append(colonnePlat(n));
    return c.join(QStringLiteral(", "));
}

} // namespace

PlanningRepas::PlanningRepas(DMCommun& commun)
    : commun_(commun)
{
}

BaseDonnees& PlanningRepas::base()
{
    return commun_.base();
}

// Returns the ten titles read from the title row. When the row is missing, it inserts the defaults
// and calls itself once more, so the titles returned are whatever the table now holds, including a
// row another workstation wrote first.
QStringList PlanningRepas::titres()
{
    const QVariant jour = valeurDate(jourTitres());
    QSqlQuery requete
        = base().executer(QStringLiteral("SELECT %1 FROM PlanRep WHERE Jour = ?").arg(colonnesPlats()), {jour});
    QStringList resultat;
    if (requete.next()) {
        for (int i = 0; i < nombrePlats; ++i) resultat.append(requete.value(i).toString());
        return resultat;
    }
    // The check and the insert share one transaction. The INSERT's eleven placeholders are Jour
    // followed by the ten values of valeurs, so they must stay in step with nombrePlats.
    Transaction transaction(base());
    QVariantList valeurs{jour};
    for (int n = 1; n <= nombrePlats; ++n) {
        resultat.append(QStringLiteral("Plat %1").arg(n));
        valeurs.append(resultat.last());
    }
    // Another workstation may have written it meanwhile: its titles are kept.
    if (!base().executer(QStringLiteral("SELECT 1 FROM PlanRep WHERE Jour = ?"), {jour}).next())
        base().executer(QStringLiteral("INSERT INTO PlanRep (Jour, %1) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                            .arg(colonnesPlats()),
            valeurs);
    transaction.valider();
    // The second call finds the committed row and returns from the first branch.
    return titres();
}

// One count per day from debut to fin inclusive, with days that have no meals left at 0. Example:
// debut 1 May and fin 3 May give three entries, and a fin before debut gives an empty list instead
// of a negative size.
QList<int> PlanningRepas::RepasParJour(const QDate& debut, const QDate& fin)
{
    QList<int> resultat(std::max<qint64>(0, debut.daysTo(fin) + 1), 0);
    QSqlQuery requete = base().executer(
        QStringLiteral("SELECT Jour, SUM(Nombre) FROM Repas WHERE Jour >= ? AND Jour <= ? GROUP BY Jour"),
        {valeurDate(debut), valeurDate(fin)});
    while (requete.next()) {
        // The index is the day's offset from debut, and the bound check keeps any returned day
        // outside the list from writing past it.
        const qint64 i = debut.daysTo(lireDate(requete.value(0)));
        if (i >= 0 && i < resultat.size()) resultat[i] = requete.value(1).toInt();
    }
    return resultat;
}

// Fills element 0 with the titles and elements 1 to 45 with the days debut to debut + 44, reading
// counts and dishes over that whole span. It writes nothing, except a missing title row created
// through titres().
void PlanningRepas::ChargerMenuMois(TMoisMenu& mois, const QDate& debut)
{
    const QStringList t = titres();
    mois[0] = TMenuJour{};
    for (int i = 0; i < nombrePlats; ++i) mois[0].Plats[static_cast<size_t>(i)] = t.value(i);
    // Adding 44 days gives 45 days inclusive, matching elements 1 to 45.
    const QDate fin = debut.addDays(44);
    const QList<int> repas = RepasParJour(debut, fin);
    QHash<QDate, std::array<QString, nombrePlats>> plats;
    QSqlQuery requete = base().executer(
        QStringLiteral("SELECT Jour, %1 FROM PlanRep WHERE Jour >= ? AND Jour <= ?").arg(colonnesPlats()),
        {valeurDate(debut), valeurDate(fin)});
    while (requete.next()) {
        std::array<QString, nombrePlats>& p = plats[lireDate(requete.value(0))];
        for (int i = 0; i < nombrePlats; ++i) p[static_cast<size_t>(i)] = requete.value(i + 1).toString();
    }
    for (int i = 1; i <= 45; ++i) {
        TMenuJour& j = mois[static_cast<size_t>(i)];
        j.Jour = debut.addDays(i - 1);
        j.NbRepas = repas.value(i - 1);
        // A day with no PlanRep row gets ten empty strings, the hash's default value.
        j.Plats = plats.value(j.Jour);
    }
}

// The column is checked first (colonnePlat throws for n outside 1 to 10), then the length.
// longueurPlat is 50, so a 51-character dish throws Erreur and nothing is written.
void PlanningRepas::EnregistrerPlat(const QString& texte, int n, const QDate& jour)
{
    const QString colonne = colonnePlat(n);
    if (texte.size() > longueurPlat)
        throw Erreur(QStringLiteral("Un plat tient en %1 caractères au plus.").arg(longueurPlat));
    // An invalid day and jourTitres() both write to the title row, dated jourTitres().
    const bool titre = !jour.isValid() || jour == jourTitres();
    // The other titles must not come out empty from a title row created here.
    if (titre) titres();
    const QVariant j = valeurDate(titre ? jourTitres() : jour);
    Transaction transaction(base());
    QSqlQuery maj
        = base().executer(QStringLiteral("UPDATE PlanRep SET %1 = ? WHERE Jour = ?").arg(colonne), {texte, j});
    // When no row was updated, the day has no row yet. It is inserted with this dish alone and a
    // meal count of 0, in the same transaction as the UPDATE.
    if (maj.numRowsAffected() == 0)
        base().executer(
            QStringLiteral("INSERT INTO PlanRep (Jour, %1, NbRep) VALUES (?, ?, 0)").arg(colonne), {j, texte});
    transaction.valider();
}

// Only rows after jourTitres() are read, so the titles never appear. Empty dishes are skipped, and
// duplicates that differ only in letter case are dropped in code, keeping the first spelling the
// query returns.
QStringList PlanningRepas::ListePlats(int n)
{
    QSqlQuery requete
        = base().executer(QStringLiteral("SELECT DISTINCT %1 FROM PlanRep WHERE Jour > ?").arg(colonnePlat(n)),
            {valeurDate(jourTitres())});
    QStringList liste;
    while (requete.next()) {
        const QString plat = requete.value(0).toString();
        if (!plat.isEmpty() && !liste.contains(plat, Qt::CaseInsensitive)) liste.append(plat);
    }
    return liste;
}

// The first day, last day and number of days on which column n holds exactly plat, with the title
// row excluded.
TOccurrencesPlat PlanningRepas::OccurrencesPlat(int n, const QString& plat)
{
    // The dish is bound: quotes and apostrophes in it are only text.
    QSqlQuery requete
        = base().executer(QStringLiteral("SELECT MIN(Jour), MAX(Jour), COUNT(*) FROM PlanRep WHERE %1 = ? AND Jour > ?")
                              .arg(colonnePlat(n)),
            {plat, valeurDate(jourTitres())});
    TOccurrencesPlat o;
    // The aggregate returns a row even when nothing matches, with null MIN and MAX. A count of 0
    // leaves the default, with invalid dates and nombre 0.
    if (requete.next() && requete.value(2).toInt() > 0) {
        o.premier = lireDate(requete.value(0));
        o.dernier = lireDate(requete.value(1));
        o.nombre = requete.value(2).toInt();
    }
    return o;
}

QString PlanningRepas::PlatsDuJour(const QDate& jour)
{
    QSqlQuery requete = base().executer(
        QStringLiteral("SELECT %1 FROM PlanRep WHERE Jour = ?").arg(colonnesPlats()), {valeurDate(jour)});
    if (!requete.next()) return {};
    QString texte;
    // Every dish, empty or not, gets its line break, so an existing row always yields ten lines.
    for (int i = 0; i < nombrePlats; ++i) texte += requete.value(i).toString() + QLatin1Char('\n');
    return texte;
}

// NumOrdre 0 is Date, 1 is the meal count, and dish n gets NumOrdre n + 1. nbPlats is clamped to
// 1..10, so 0 still gives one dish column and 15 gives ten.
QList<TColonneGrille> PlanningRepas::colonnesParDefaut(int nbPlats)
{
    QList<TColonneGrille> c{{0, u"Date"_qs, u"Date"_qs, true, 80}, {1, u"NbRepas"_qs, u"Nbre Repas"_qs, true, 80}};
    for (int n = 1; n <= std::clamp(nbPlats, 1, nombrePlats); ++n)
        c.append({n + 1, QStringLiteral("Plat%1").arg(n), QStringLiteral("Plat %1").arg(n), true, 120});
    return c;
}

PlanningRepas::Edition PlanningRepas::PreparerPlanningRepas(
    const QDate& debut, const QDate& fin, const QList<TColonneGrille>& colonnesSauvees)
{
    // The titles are read before the block's transaction opens, because titres() may open one of
    // its own to create the title row. They become the dish column headers.
    const QStringList t = titres();
    // Every day of the period gets its row and its meal count, in one write transaction.
    Edition r;
    {
        const QList<int> repas = RepasParJour(debut, fin);
        Transaction transaction(base());
        RequetePreparee maj(base(), QStringLiteral("UPDATE PlanRep SET NbRep = ? WHERE Jour = ?"));
        RequetePreparee ajout(base(), QStringLiteral("INSERT INTO PlanRep (Jour, NbRep) VALUES (?, ?)"));
        // Each day from debut to fin gets its count. The prepared UPDATE runs first and the INSERT
        // only when no row changed, so rows already holding dishes keep them.
        for (int i = 0; i < repas.size(); ++i) {
            const QVariant j = valeurDate(debut.addDays(i));
            if (maj.executer({repas[i], j}).numRowsAffected() == 0) ajout.executer({j, repas[i]});
        }
        // This read runs in the same transaction after the writes, so every day of the period has
        // its row here. The values follow r.donnees.colonnes by position: date, count, then the
        // ten dishes.
        QSqlQuery lignes = base().executer(
            QStringLiteral("SELECT Jour, NbRep, %1 FROM PlanRep WHERE Jour >= ? AND Jour <= ? ORDER BY Jour")
                .arg(colonnesPlats()),
            {valeurDate(debut), valeurDate(fin)});
        r.donnees.colonnes = {u"Jour"_qs, u"NbRep"_qs};
        for (int n = 1; n <= nombrePlats; ++n) r.donnees.colonnes.append(colonnePlat(n));
        while (lignes.next()) {
            QVariantList v{lireDate(lignes.value(0)), lignes.value(1).toInt()};
            for (int i = 0; i < nombrePlats; ++i) v.append(lignes.value(i + 2).toString());
            r.donnees.lignes.push_back(v);
        }
        transaction.valider();
    }

    // Columns of width 0 or less are left out and the rest are printed in NumOrdre order. Since
    // every kept width is positive, their sum below is never zero.
    QList<TColonneGrille> colonnes = colonnesSauvees;
    colonnes.erase(
        std::remove_if(colonnes.begin(), colonnes.end(), [](const TColonneGrille& c) { return c.Larg <= 0; }),
        colonnes.end());
    std::sort(colonnes.begin(), colonnes.end(),
        [](const TColonneGrille& a, const TColonneGrille& b) { return a.NumOrdre < b.NumOrdre; });
    // With no saved column, all ten dish columns are printed.
    if (colonnes.isEmpty()) colonnes = colonnesParDefaut(nombrePlats);
    const int k = static_cast<int>(colonnes.size());

    // Millimetres per pixel at 96 pixels per inch; pixel sizes are converted into layout units
    // with it.
    constexpr double px = 25.4 / 96;
    Etat& e = r.etat;
    e.nom = QStringLiteral("EditionPlanRep");
    e.marge = 6.35;
    // The page turns landscape from eight columns on, for instance date, count and six dishes.
    e.paysage = k > 7;
    const double largeur = e.largeurUtile();
    const double hautTitres = 40 * px;
    const double haut = 100 * px;
    e.ajouter(TypeBande::EntetePage, haut + hautTitres, QStringLiteral("Entete"));
    e.ajouter(TypeBande::Detail, 5, QStringLiteral("Detail"));
    Bande& entete = *e.bande(QStringLiteral("Entete"));
    Bande& detail = *e.bande(QStringLiteral("Detail"));
    const auto texte = [](const QString& nom, const QRectF& cadre, const QString& valeur, double taille,
                           int alignement) { return placeTexte(nom, cadre, valeur, taille, alignement); };
    Place titre = texte(u"Titre"_qs, QRectF(0, 0, largeur, 9), u"Planning des repas"_qs, 14, Qt::AlignCenter);
    titre.gras = true;
    entete.ajouter(titre);
    entete.ajouter(texte(u"SousTitre"_qs, QRectF(0, 9, largeur, 7),
        u"Du "_qs + dates::courte(debut) + u" au "_qs + dates::courte(fin), 11, Qt::AlignCenter));
    Place fondTitres;
    fondTitres.type = TypePlace::Region;
    fondTitres.nom = u"FondTitres"_qs;
    fondTitres.cadre = QRectF(0, haut, largeur, hautTitres);
    fondTitres.fond = Qt::white;
    fondTitres.bordure = true;
    fondTitres.epaisseur = 0.75;
    entete.ajouter(fondTitres);

    double somme = 0;
    for (const TColonneGrille& c : colonnes) somme += c.Larg;
    // Each column reserves 8 pixels of padding (5 before the text, 3 after), and only the rest is
    // shared in proportion to the saved widths. Example: widths 80, 80 and 120 sharing 180 mm give
    // about 51.4, 51.4 and 77.1.
    const double utile = largeur - 8 * px * k;
    QList<double> largeurs;
    for (const TColonneGrille& c : colonnes) largeurs.append(c.Larg * utile / somme);
    // A date stays readable however narrow the screen's column was: the others give the room.
    constexpr double largeurDate = 17;
    // A date narrower than 17 mm is widened, and every other column shrinks by the same ratio so
    // the total stays utile. Example: with utile 180 and a date of 12, manque is 5 and autres is
    // 168. The others are scaled by 163/168 to sum 163, and adding 17 makes 180. With a single
    // column nothing changes.
    for (int v = 0; v < k; ++v) {
        if (colonnes[v].NomChamp != u"Date"_qs || largeurs[v] >= largeurDate || k < 2) continue;
        const double manque = largeurDate - largeurs[v];
        const double autres = utile - largeurs[v];
        for (int a = 0; a < k; ++a)
            if (a != v) largeurs[a] *= (autres - manque) / autres;
        largeurs[v] = largeurDate;
    }
    double x = 0;
    for (int v = 0; v < k; ++v) {
        const TColonneGrille& c = colonnes[v];
        const double w = largeurs[v];
        // The right edge is x plus the text width plus the 8 pixels of padding. The last column
        // ends exactly at the usable width, absorbing any rounding.
        const double droite = v == k - 1 ? largeur : x + 5 * px + w + 2 * px + 1 * px;
        // The cell frame copies the bordered white region of the title background and is placed in
        // the detail band.
        Place cadre = fondTitres;
        cadre.nom = QStringLiteral("Colonne%1").arg(v);
        cadre.cadre = QRectF(x, 0, droite - x, 5);
        cadre.hauteurBande = true;
        detail.ajouter(cadre);
        // The header separator is the same frame without fill, drawn over the column title strip
        // so each title gets its own border.
        Place separation = cadre;
        separation.fond = QColor();
        separation.hauteurBande = false;
        separation.cadre = QRectF(x, haut, droite - x, hautTitres);
        entete.ajouter(separation);
        const double xt = x + 5 * px;
        // Which data a column shows comes from its saved name: the date, the count or a dish.
        QString champ = u"Jour"_qs;
        QString titreColonne = u"Date"_qs;
        int alignement = Qt::AlignLeft | Qt::AlignTop;
        // The number after "Plat" picks the column; a saved name such as "PlatX" gives 0, and
        // colonnePlat then throws Erreur.
        if (c.NomChamp.startsWith(u"Plat"_qs)) {
            const int n = c.NomChamp.mid(4).toInt();
            champ = colonnePlat(n);
            titreColonne = t.value(n - 1);
        } else if (c.NomChamp.startsWith(u"Nb"_qs) || c.NumOrdre == 1) {
            champ = u"NbRep"_qs;
            titreColonne = u"Nbre Rep"_qs;
            alignement = Qt::AlignRight | Qt::AlignTop;
        }
        entete.ajouter(texte(QStringLiteral("Titre%1").arg(v), QRectF(xt, haut + 5 * px, w, hautTitres - 6 * px),
            titreColonne, 8, Qt::AlignHCenter | Qt::AlignTop));
        Place donnee = texte(QStringLiteral("Donnee%1").arg(v), QRectF(xt, 2 * px, w, 4), {}, 8, alignement);
        donnee.type = TypePlace::Champ;
        donnee.champ = champ;
        // Only dish cells are marked etirable. The date is formatted dd/MM/yyyy and the count as a
        // whole number.
        donnee.etirable = champ.startsWith(u"Plat"_qs);
        if (champ == u"Jour"_qs) donnee.format = u"dd/MM/yyyy"_qs;
        if (champ == u"NbRep"_qs) donnee.format = u"0"_qs;
        detail.ajouter(donnee);
        // The next column starts where this one ended.
        x = droite;
    }
    return r;
}

} // namespace velorin
