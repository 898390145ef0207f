/*
 * Writes and reads the extra service lines (PrestCompl) and meal lines (Repas) of a stay, the
 * half-board meals and the single menu-structure row, through the database held by DMCommun. A new
 * line starts from an empty record of its table and takes an identifier from AccesDonnees. It
 * copies its name, kind and prices from the catalogue item, gets its VAT parts from its net parts
 * through calculerDepuisHT, and passes the same rule as an edited line (the BeforePost methods).
 * It is then inserted with only its non-null columns. Writes of several statements run in a
 * Transaction whose valider comes after the last write.
 */
#include "reservations/LignesSejour.h"

#include "base/Erreur.h"
#include "catalogue/CalculsSejour.h"
#include "reservations/Ecritures.h"
#include "store/AccesDonnees.h"
#include "store/BaseDonnees.h"
#include "store/DMCommun.h"
#include "store/Dialecte.h"
#include "store/Options.h"

#include <QSqlField>
#include <QSqlQuery>

#include <cmath>

namespace velorin {

namespace {

// A null value or a column the record lacks reads 0.
double nombre(const QSqlRecord& ligne, const char* colonne)
{
    return ligne.value(QString::fromLatin1(colonne)).toDouble();
}

bool nul(const QSqlRecord& ligne, const char* colonne)
{
    return ligne.value(QString::fromLatin1(colonne)).isNull();
}

// Sets a column by name; QSqlRecord does nothing for a name the record lacks.
void poser(QSqlRecord& ligne, const char* colonne, const QVariant& valeur)
{
    ligne.setValue(QString::fromLatin1(colonne), valeur);
}

} // namespace

LignesSejour::LignesSejour(DMCommun& commun, AccesDonnees& acces, GestionOptions& options)
    : commun_(commun)
    , acces_(acces)
    , options_(options)
{
}

BaseDonnees& LignesSejour::base()
{
    return commun_.base();
}

// The whole catalogue row; the Erreur thrown for a missing item stops the calling add before any
// insert.
QSqlRecord LignesSejour::article(int idPrest)
{
    QSqlQuery requete = base().executer(QStringLiteral("SELECT * FROM Prestation WHERE Identifiant = ?"), {idPrest});
    if (!requete.next()) throw Erreur(u"La prestation n°%1 n'existe pas dans le catalogue."_qs.arg(idPrest));
    return requete.record();
}

// An item marked SansTVA puts its whole Prix in the first net and gross parts, with no VAT.
// Otherwise the stored parts are rounded to the cent and the gross parts and Total are rebuilt
// from them. Example: HT1 10, TVA1 1, HT2 5, TVA2 1 give TTC1 11, TTC2 6, Total 17. A missing item
// gives all zeros.
TMontantsTVA LignesSejour::prixUnitaire(int idPrest)
{
    TMontantsTVA r;
    QSqlQuery requete = base().executer(QStringLiteral("SELECT Prix, SansTVA, HT1, HT2, TVA1, TVA2 FROM Prestation "
                                                       "WHERE Identifiant = ?"),
        {idPrest});
    if (!requete.next()) return r;
    if (requete.value(1).toBool()) {
        r.HT1 = round2(requete.value(0).toDouble());
        r.TTC1 = r.HT1;
        r.Total = r.HT1;
        return r;
    }
    r.HT1 = round2(requete.value(2).toDouble());
    r.HT2 = round2(requete.value(3).toDouble());
    r.TVA1 = round2(requete.value(4).toDouble());
    r.TVA2 = round2(requete.value(5).toDouble());
    r.TTC1 = r.HT1 + r.TVA1;
    r.TTC2 = r.HT2 + r.TVA2;
    r.Total = r.TTC1 + r.TTC2;
    return r;
}

// Only non-null columns reach the INSERT, so the table's own defaults apply to the others.
void LignesSejour::inserer(const QString& table, const QSqlRecord& ligne)
{
    ecritures::Valeurs valeurs;
    for (int i = 0; i < ligne.count(); ++i)
        if (!ligne.isNull(i)) valeurs.append({ligne.fieldName(i), ligne.value(i)});
    ecritures::inserer(base(), table, valeurs);
}

// A row is updated only when its positive Identifiant still exists in the table. Otherwise it
// receives a newly drawn identifier, even if its old one was deleted meanwhile, and is inserted.
// The existence check and the write share one transaction.
void LignesSejour::ecrire(const QString& table, QSqlRecord& ligne)
{
    BaseDonnees& b = base();
    Transaction transaction(b);
    const int identifiant = ligne.value(QStringLiteral("Identifiant")).toInt();
    const bool existe = identifiant > 0
        && b.valeur(QStringLiteral("SELECT 1 FROM %1 WHERE Identifiant = ?").arg(identifiantSql(table)), {identifiant})
               .isValid();
    if (existe) {
        // Columns the table lacks are left out, such as the item Nom that FiltrerRepas joins for
        // display; Identifiant serves only as the WHERE key.
        const QStringList colonnes = b.colonnes(table);
        ecritures::Valeurs valeurs;
        for (int i = 0; i < ligne.count(); ++i)
            if (ligne.fieldName(i).compare(QStringLiteral("Identifiant"), Qt::CaseInsensitive) != 0
                && colonnes.contains(ligne.fieldName(i), Qt::CaseInsensitive))
                valeurs.append({ligne.fieldName(i), ligne.value(i)});
        ecritures::modifier(b, table, valeurs, QStringLiteral("Identifiant = ?"), {identifiant});
    } else {
        ligne.setValue(QStringLiteral("Identifiant"), acces_.allouerIdentifiant(table));
        // Copying onto an empty record of the table keeps only its real columns; a column missing
        // from the row reads as null and is not inserted.
        QSqlRecord stockee = b.enregistrementVide(table);
        for (int i = 0; i < stockee.count(); ++i) stockee.setValue(i, ligne.value(stockee.fieldName(i)));
        inserer(table, stockee);
    }
    transaction.valider();
}

// ---------------------------------------------------------------------------------------------
// Services

int LignesSejour::AjouterPrestation(
    int idPrest, int idReservation, const QDate& dateFin, const QDate& dateDeb, int nbPers, int nbNuits)
{
    BaseDonnees& b = base();
    Transaction transaction(b);
    // Throws for a missing item before an empty record is made or an identifier is drawn.
    const QSqlRecord item = article(idPrest);
    QSqlRecord ligne = b.enregistrementVide(QStringLiteral("PrestCompl"));
    const int identifiant = acces_.allouerIdentifiant(QStringLiteral("PrestCompl"));
    poser(ligne, "Identifiant", identifiant);
    poser(ligne, "IdPrest", idPrest);
    poser(ligne, "IdReservation", idReservation);
    // Example: an item proportional to persons and nights, for 2 persons and 3 nights, gives Qte
    // 6; proportional to persons only, it gives 2.
    const int parPersonnes = item.value(QStringLiteral("PropPers")).toBool() ? nbPers : 1;
    const int parNuits = item.value(QStringLiteral("PropNuits")).toBool() ? nbNuits : 1;
    poser(ligne, "Qte", parPersonnes * parNuits);
    poser(ligne, "Nom", item.value(QStringLiteral("Nom")));
    poser(ligne, "TypePrest", item.value(QStringLiteral("TypePrest")));
    poser(ligne, "DateDeb", dialecte::valeurDate(dateDeb));
    poser(ligne, "DateFin", dialecte::valeurDate(dateFin));

    const TMontantsTVA prix = prixUnitaire(idPrest);
    poser(ligne, "PrixUnit", prix.Total);
    const bool sansTVA = item.value(QStringLiteral("SansTVA")).toBool();
    // An item without VAT gets rate 0 on both parts; any other item takes the current rates of the
    // options.
    poser(ligne, "Taux1", sansTVA ? 0.0 : options_.memoire().Taux1);
    poser(ligne, "Taux2", sansTVA ? 0.0 : options_.memoire().Taux2);
    // The net parts are what is carried over; VAT, gross parts and unit price follow.
    poser(ligne, "HT1", prix.HT1);
    calculerDepuisHT(ligne, 1);
    poser(ligne, "HT2", prix.HT2);
    calculerDepuisHT(ligne, 2);
    poser(ligne, "Offert", dialecte::valeurBooleen(item.value(QStringLiteral("Offert")).toBool()));
    // PrixTot is set by the same rule as an edited line, so an added line and a saved one agree.
    PrestComplBeforePost(ligne);
    inserer(QStringLiteral("PrestCompl"), ligne);
    transaction.valider();
    return identifiant;
}

QList<QSqlRecord> LignesSejour::FiltrerPrestations(int idReservation, int typePrest)
{
    QList<QSqlRecord> lignes;
    QSqlQuery requete = base().executer(QStringLiteral("SELECT * FROM PrestCompl WHERE IdReservation = ? "
                                                       "AND TypePrest = ? ORDER BY Identifiant"),
        {idReservation, typePrest});
    while (requete.next()) lignes.append(requete.record());
    return lignes;
}

void LignesSejour::PrestComplBeforePost(QSqlRecord& ligne)
{
    // Example: Qte 3 and PrixUnit 12.5 give PrixTot 37.5; a null Qte is stored as 0 and gives
    // PrixTot 0. The product is not rounded.
    if (nul(ligne, "Qte")) poser(ligne, "Qte", 0);
    if (nul(ligne, "PrixUnit")) poser(ligne, "PrixUnit", 0.0);
    poser(ligne, "PrixTot", ligne.value(QStringLiteral("Qte")).toInt() * nombre(ligne, "PrixUnit"));
}

void LignesSejour::EnregistrerLignePrestation(QSqlRecord& ligne)
{
    // Recomputes PrixTot before saving, so a total typed in the grid is replaced by Qte ×
    // PrixUnit.
    PrestComplBeforePost(ligne);
    ecrire(QStringLiteral("PrestCompl"), ligne);
}

void LignesSejour::SupprimerLignePrestation(int identifiant)
{
    base().executer(QStringLiteral("DELETE FROM PrestCompl WHERE Identifiant = ?"), {identifiant});
}

// ---------------------------------------------------------------------------------------------
// Meals

int LignesSejour::AjouterRepas(int idPrest, int idReservation, const QDate& jour, int nombreCouverts)
{
    BaseDonnees& b = base();
    Transaction transaction(b);
    // Called only for its check: it throws for a missing item before an identifier is drawn.
    article(idPrest);
    QSqlRecord ligne = b.enregistrementVide(QStringLiteral("Repas"));
    const int identifiant = acces_.allouerIdentifiant(QStringLiteral("Repas"));
    poser(ligne, "Identifiant", identifiant);
    poser(ligne, "IdPrest", idPrest);
    poser(ligne, "IdReservation", idReservation);
    poser(ligne, "Nombre", nombreCouverts);

    const TMontantsTVA prix = prixUnitaire(idPrest);
    // Meals always bear VAT at the current rates.
    poser(ligne, "Taux1", options_.memoire().Taux1);
    poser(ligne, "Taux2", options_.memoire().Taux2);
    poser(ligne, "HT1", prix.HT1);
    calculerDepuisHT(ligne, 1);
    poser(ligne, "HT2", prix.HT2);
    calculerDepuisHT(ligne, 2);
    // Written after the parts: the cover price is the item's own price.
    poser(ligne, "PrixUnit", prix.Total);
    // Sets PrixTot from the cover count; RepasBeforePost below recomputes it anyway.
    RepasPrixUnitChange(ligne);
    poser(ligne, "Jour", dialecte::valeurDate(jour));
    // HT1 and HT2 are set by now, so this call fixes the counts and the total but does not rescale
    // the parts.
    RepasBeforePost(ligne);
    inserer(QStringLiteral("Repas"), ligne);
    transaction.valider();
    return identifiant;
}

QList<QSqlRecord> LignesSejour::FiltrerRepas(int idReservation)
{
    QList<QSqlRecord> lignes;
    // The LEFT JOIN keeps a meal whose item was removed from the catalogue, with a null Nom.
    QSqlQuery requete = base().executer(QStringLiteral("SELECT R.*, P.Nom AS Nom FROM Repas R "
                                                       "LEFT JOIN Prestation P ON P.Identifiant = R.IdPrest "
                                                       "WHERE R.IdReservation = ? ORDER BY R.Jour, R.Identifiant"),
        {idReservation});
    while (requete.next()) lignes.append(requete.record());
    return lignes;
}

void LignesSejour::RepasPrixUnitChange(QSqlRecord& ligne)
{
    // Unlike RepasBeforePost, a null count or price leaves PrixTot as it was.
    if (!nul(ligne, "Nombre") && !nul(ligne, "PrixUnit"))
        poser(ligne, "PrixTot", ligne.value(QStringLiteral("Nombre")).toInt() * nombre(ligne, "PrixUnit"));
}

void LignesSejour::RepasBeforePost(QSqlRecord& ligne)
{
    if (nul(ligne, "Nombre")) poser(ligne, "Nombre", 0);
    if (nul(ligne, "PrixUnit")) poser(ligne, "PrixUnit", 0.0);
    poser(ligne, "PrixTot", ligne.value(QStringLiteral("Nombre")).toInt() * nombre(ligne, "PrixUnit"));
    // A line with both net parts set keeps all its parts as they are.
    if (!nul(ligne, "HT1") && !nul(ligne, "HT2")) return;
    // A price typed without its parts: the item's parts, scaled to that price.
    const QSqlRecord item = article(ligne.value(QStringLiteral("IdPrest")).toInt());
    const double prixArticle = nombre(item, "Prix");
    // Example: an item priced 20 and a typed cover price of 30 give facteur 1.5, which scales each
    // of the item's net and gross parts. A zero item price gives facteur 0.
    const double facteur = prixArticle != 0 ? nombre(ligne, "PrixUnit") / prixArticle : 0;
    TMontantsTVA parts;
    parts.HT1 = round2Produit(nombre(item, "HT1"), facteur);
    parts.HT2 = round2Produit(nombre(item, "HT2"), facteur);
    parts.TTC1 = round2Produit(nombre(item, "TTC1"), facteur);
    parts.TTC2 = round2Produit(nombre(item, "TTC2"), facteur);
    parts.Total = nombre(ligne, "PrixUnit");
    // Rounded one by one, the parts may miss a cent. An item whose gross parts make up its
    // price gives a line whose parts make up the cover price; in any case each rate keeps
    // TVA = TTC - HT.
    const bool articleEquilibre
        = std::fabs(nombre(item, "TTC1") + nombre(item, "TTC2") - prixArticle) < 0.005 && facteur != 0;
    if (articleEquilibre) {
        calculs::equilibrerParts(parts);
    } else {
        parts.TVA1 = round2(parts.TTC1 - parts.HT1);
        parts.TVA2 = round2(parts.TTC2 - parts.HT2);
    }
    poser(ligne, "HT1", parts.HT1);
    poser(ligne, "HT2", parts.HT2);
    poser(ligne, "TVA1", parts.TVA1);
    poser(ligne, "TVA2", parts.TVA2);
    poser(ligne, "TTC1", parts.TTC1);
    poser(ligne, "TTC2", parts.TTC2);
}

void LignesSejour::EnregistrerLigneRepas(QSqlRecord& ligne)
{
    RepasBeforePost(ligne);
    // The line is saved through ecrire, which updates an existing row or inserts it with a new
    // identifier.
    ecrire(QStringLiteral("Repas"), ligne);
}

void LignesSejour::SupprimerLigneRepas(int identifiant)
{
    base().executer(QStringLiteral("DELETE FROM Repas WHERE Identifiant = ?"), {identifiant});
}

int LignesSejour::NouvelleCleSaisie()
{
    // Example: a counter value of 4 gives the key -5. Each counter value drawn gives a different
    // key.
    return -1 - acces_.allouerCompteur(QStringLiteral("SaisieReservation"));
}

void LignesSejour::SupprimerRepasTemporaires(int cleSaisie)
{
    // Services too: left behind, they would be attached to the next reservation saved.
    BaseDonnees& b = base();
    Transaction transaction(b);
    // Both the entry key and the older -1 are cleared. A non-negative key is skipped, so the lines
    // of a saved reservation are never deleted here. With the default -1 the second pass finds
    // nothing left.
    for (const int cle : {cleSaisie, -1}) {
        if (cle >= 0) continue;
        b.executer(QStringLiteral("DELETE FROM Repas WHERE IdReservation = ?"), {cle});
        b.executer(QStringLiteral("DELETE FROM PrestCompl WHERE IdReservation = ?"), {cle});
    }
    transaction.valider();
}

// ---------------------------------------------------------------------------------------------
// Half board

int LignesSejour::articleDemiPension()
{
    QSqlQuery requete = base().executer(
        QStringLiteral("SELECT Identifiant FROM Prestation WHERE TypePrest = ? ORDER BY NumOrdre, Identifiant"),
        {TypePrestation::DemiPension});
    // The first item by NumOrdre, then Identifiant, so reordering the catalogue can change which
    // item is used.
    return requete.next() ? requete.value(0).toInt() : -1;
}

void LignesSejour::CreerRepasDemiPension(int idReservation, int nbPers, const QDate& dateFin, const QDate& dateDeb)
{
    BaseDonnees& b = base();
    // The item is looked up under the write lock, as the lines it names are written.
    Transaction transaction(b);
    const int item = articleDemiPension();
    // Without a half-board item the method returns before writing anything.
    if (item < 0) return;
    b.executer(QStringLiteral("DELETE FROM Repas WHERE IdReservation = ? AND IdPrest = ?"), {idReservation, item});
    // One line per day from dateDeb through dateFin inclusive: days 3 to 5 give 3 lines. An
    // invalid dateDeb, or a dateFin before dateDeb, adds none after the old lines were deleted.
    for (QDate jour = dateDeb; jour.isValid() && jour <= dateFin; jour = jour.addDays(1))
        AjouterRepas(item, idReservation, jour, nbPers);
    transaction.valider();
}

void LignesSejour::SupprimerRepasDemiPension(int idReservation)
{
    BaseDonnees& b = base();
    Transaction transaction(b);
    const int item = articleDemiPension();
    if (item < 0) return;
    b.executer(QStringLiteral("DELETE FROM Repas WHERE IdReservation = ? AND IdPrest = ?"), {idReservation, item});
    transaction.valider();
}

// ---------------------------------------------------------------------------------------------
// Menu structure

TMenus LignesSejour::OuvrirMenus()
{
    TMenus menus;
    QSqlQuery requete = base().executer(QStringLiteral("SELECT * FROM TypeMenu ORDER BY Identifiant"));
    // No row yet: a new structure whose identifier is drawn now but stored only by ValiderMenus,
    // with all labels empty and all dishes hidden.
    if (!requete.next()) {
        menus.nouveau = true;
        menus.Identifiant = acces_.allouerIdentifiant(QStringLiteral("TypeMenu"));
        return menus;
    }
    menus.Identifiant = requete.value(QStringLiteral("Identifiant")).toInt();
    // The ten pairs are the columns Libelle1 to Libelle10 and Visible1 to Visible10.
    for (int i = 0; i < 10; ++i) {
        menus.Libelle[i] = requete.value(QStringLiteral("Libelle%1").arg(i + 1)).toString();
        menus.Visible[i] = requete.value(QStringLiteral("Visible%1").arg(i + 1)).toBool();
    }
    return menus;
}

void LignesSejour::ValiderMenus(TMenus& menus)
{
    BaseDonnees& b = base();
    Transaction transaction(b);
    ecritures::Valeurs valeurs;
    for (int i = 0; i < 10; ++i) {
        valeurs.append({QStringLiteral("Libelle%1").arg(i + 1), menus.Libelle[i]});
        valeurs.append({QStringLiteral("Visible%1").arg(i + 1), dialecte::valeurBooleen(menus.Visible[i])});
    }
    // The table holds one row: a row another workstation created (or kept) meanwhile is the
    // one written, and a row removed meanwhile is written again, so that the save is never lost
    // and a second row never appears.
    const QVariant existante
        = b.valeur(QStringLiteral("SELECT Identifiant FROM TypeMenu ORDER BY Identifiant LIMIT 1"));
    if (existante.isValid() && !existante.isNull()) {
        // The stored row's identifier replaces the one the structure was opened with.
        menus.Identifiant = existante.toInt();
        ecritures::modifier(
            b, QStringLiteral("TypeMenu"), valeurs, QStringLiteral("Identifiant = ?"), {menus.Identifiant});
    } else {
        // A structure opened as new keeps the identifier drawn at opening; one without an
        // identifier draws one now.
        if (menus.Identifiant <= 0) menus.Identifiant = acces_.allouerIdentifiant(QStringLiteral("TypeMenu"));
        valeurs.prepend({QStringLiteral("Identifiant"), menus.Identifiant});
        ecritures::inserer(b, QStringLiteral("TypeMenu"), valeurs);
    }
    transaction.valider();
    // Cleared only after the commit, so a thrown error leaves the structure marked new.
    menus.nouveau = false;
}

} // namespace velorin
