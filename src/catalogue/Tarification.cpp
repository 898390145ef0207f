/*
 * Maintains the tariff types (TypeTarif) and each accommodation's tariff rows (Tarifs) in the
 * database reached through DMCommun. Rows being edited travel as QSqlRecord: CreerTypeTarif or
 * ModifierTypeTarif produce one, TypeTarifBeforePost and EnregistrerTypeTarif check it with the
 * same refusTypeTarif rules, and TarifsNouvelHebergement and ecrireTarifs carry the grid of an
 * accommodation that is not saved yet. Public methods wrap their work in operationSignalee, which
 * shows a failure and returns a neutral value. The private completerTarifs throws instead, so
 * CopierTarifs can run it inside its own transaction. Multi-step writes run in a Transaction
 * committed by valider() once every step has gone through.
 */
#include "catalogue/Tarification.h"

#include "base/Dialogues.h"
#include "base/Erreur.h"
#include "base/Horloge.h"
#include "base/Progression.h"
#include "catalogue/LignesTable.h"
#include "store/AccesDonnees.h"
#include "store/BaseDonnees.h"
#include "store/DMCommun.h"
#include "store/NumModif.h"
#include "store/Options.h"

#include <QSqlField>
#include <QSqlQuery>

#include <optional>

namespace velorin {

namespace {

// Table names handed to the lignes helpers and to identifier allocation.
const QString tableTypeTarif = u"TypeTarif"_qs;
const QString tableTarifs = u"Tarifs"_qs;

// Reads the query from its current position to the end, in query order; afterwards the query has
// no rows left to read.
QList<QSqlRecord> toutesLesLignes(QSqlQuery& requete)
{
    QList<QSqlRecord> resultat;
    while (requete.next()) resultat.append(requete.record());
    return resultat;
}

} // namespace

// Only references are held, so the three objects must outlive this one.
Tarification::Tarification(DMCommun& commun, AccesDonnees& acces, GestionOptions& options)
    : commun_(commun)
    , acces_(acces)
    , options_(options)
{
}

// The database is looked up through commun_ at each call rather than stored here.
BaseDonnees& Tarification::base()
{
    return commun_.base();
}

Dialogues& Tarification::dialogues()
{
    return commun_.services().dialogues;
}

QSqlRecord Tarification::CreerTypeTarif()
{
    return operationSignalee(
        dialogues(), u"Erreur lors de la création d'un nouveau type de tarif"_qs, QSqlRecord(), [&] {
            QSqlRecord ligne = lignes::nouvelle(base(), tableTypeTarif);
            // The identifier is allocated now, so EnregistrerTypeTarif later finds a positive
            // identifier with no stored row and inserts.
            lignes::poser(ligne, u"Identifiant"_qs, acces_.allouerIdentifiant(tableTypeTarif));
            // All seven week-day flags start at 0.
            for (const QString& jour : {u"Lu"_qs, u"Ma"_qs, u"Me"_qs, u"Je"_qs, u"Ve"_qs, u"Sa"_qs, u"Di"_qs})
                lignes::poser(ligne, jour, 0);
            // NbJours 1 already satisfies the at-least-one-night rule of refusTypeTarif.
            lignes::poser(ligne, u"NbJours"_qs, 1);
            lignes::poser(ligne, u"AvecRepas"_qs, 0);
            return ligne;
        });
}

QSqlRecord Tarification::ModifierTypeTarif(int identifiant)
{
    return operationSignalee(dialogues(), u"Erreur lors de la mise à jour d'un type de tarif"_qs, QSqlRecord(), [&] {
        QSqlQuery requete
            = base().executer(QStringLiteral("SELECT * FROM TypeTarif WHERE Identifiant = ?"), {identifiant});
        // A missing type is reported by a warning and an empty record rather than by an exception.
        if (!requete.next()) {
            dialogues().avertissement(u"Mise à jour impossible, le type de tarif n'a pas été trouvé."_qs);
            return QSqlRecord();
        }
        return requete.record();
    });
}

// Returns an empty string when the row is accepted, otherwise the message to show.
QString Tarification::refusTypeTarif(const QSqlRecord& ligne)
{
    const QString nom = ligne.value(u"Nom"_qs).toString();
    if (nom.trimmed().isEmpty()) return u"Vous devez donner un nom à votre type de tarif."_qs;
    // The limit counts UTF-16 code units, as QString::size does.
    if (nom.size() > 50) return u"Le nom du type de tarif ne doit pas dépasser 50 caractères."_qs;
    // The editor finds a type by its name: two types of one name would make one unreachable.
    if (nom.compare(tarifSimple(), Qt::CaseInsensitive) == 0)
        return u"Le nom « %1 » est réservé au prix unique des hébergements."_qs.arg(tarifSimple());
    // Names are compared in C++ with letter case ignored, the same way TarifAvecRepas finds a type
    // by name.
    QSqlQuery requete = base().executer(QStringLiteral("SELECT Identifiant, Nom FROM TypeTarif"));
    const QVariant identifiant = ligne.value(u"Identifiant"_qs);
    while (requete.next()) {
        // The row's own stored version is skipped, so saving a type under its unchanged name is
        // not refused; with a null identifier, every stored type is compared.
        if (!identifiant.isNull() && requete.value(0).toInt() == identifiant.toInt()) continue;
        if (requete.value(1).toString().compare(nom, Qt::CaseInsensitive) == 0)
            return u"Il existe déjà un type de tarif portant ce nom."_qs + u"\n"_qs
                + u"Vous devez donner un autre nom."_qs;
    }
    // A NULL or zero NbJours is refused, and 1 is the smallest value accepted.
    if (ligne.value(u"NbJours"_qs).isNull() || ligne.value(u"NbJours"_qs).toInt() < 1)
        return u"Le tarif doit s'appliquer à au moins un jour."_qs;
    return {};
}

bool Tarification::TypeTarifBeforePost(QSqlRecord& ligne)
{
    // The optional separates three outcomes: nullopt when the check itself failed (already shown),
    // an empty string for accepted, and a message for refused.
    const std::optional<QString> refus
        = operationSignalee(dialogues(), u"Erreur lors de la vérification d'un type de tarif"_qs,
            std::optional<QString>(), [&] { return std::optional<QString>(refusTypeTarif(ligne)); });
    // After a failed check, false is returned without a second warning.
    if (!refus) return false;
    if (!refus->isEmpty()) dialogues().avertissement(*refus);
    return refus->isEmpty();
}

bool Tarification::EnregistrerTypeTarif(QSqlRecord& ligne)
{
    return operationSignalee(dialogues(), u"Erreur lors de l'enregistrement d'un type de tarif"_qs, false, [&] {
        // refus lives outside the block so the warning at the end is shown only after the
        // Transaction has gone out of scope.
        QString refus;
        {
            Transaction transaction(base());
            // The rules are checked again inside the transaction, so the duplicate-name check and
            // the write see the same data.
            refus = refusTypeTarif(ligne);
            if (refus.isEmpty()) {
                const QVariant identifiant = ligne.value(u"Identifiant"_qs);
                // Rows from CreerTypeTarif and ModifierTypeTarif carry a positive identifier; any
                // other row is an error, not an insert.
                if (identifiant.isNull() || identifiant.toInt() <= 0)
                    throw Erreur(u"Le type de tarif n'a pas d'identifiant."_qs);
                // Whether a stored row exists decides between update and insert.
                const bool existe
                    = base()
                          .valeur(QStringLiteral("SELECT COUNT(*) FROM TypeTarif WHERE Identifiant = ?"), {identifiant})
                          .toInt()
                    > 0;
                if (existe)
                    lignes::mettreAJour(base(), tableTypeTarif, ligne);
                else
                    lignes::inserer(base(), tableTypeTarif, ligne);
                // A refused row never reaches valider, so nothing is committed for it.
                transaction.valider();
            }
        }
        if (!refus.isEmpty()) dialogues().avertissement(refus);
        return refus.isEmpty();
    });
}

bool Tarification::SupprimerTypeTarif(int identifiant)
{
    return operationSignalee(dialogues(), u"Erreur pendant la suppression d'un type de tarif"_qs, false, [&] {
        // Both deletes share one transaction: if either throws, valider is never reached. An
        // unknown identifier deletes nothing and still returns true.
        Transaction transaction(base());
        base().executer(QStringLiteral("DELETE FROM TypeTarif WHERE Identifiant = ?"), {identifiant});
        base().executer(QStringLiteral("DELETE FROM Tarifs WHERE IdTarif = ?"), {identifiant});
        transaction.valider();
        return true;
    });
}

QList<QSqlRecord> Tarification::ListerTypesTarifs(bool masquerObsoletes)
{
    return operationSignalee(
        dialogues(), u"Erreur lors de la lecture des types de tarifs"_qs, QList<QSqlRecord>(), [&] {
            // Per_Fin >= today keeps a type whose period ends today; the date comes from the
            // services clock as ISO text.
            QSqlQuery requete = masquerObsoletes
                ? base().executer(QStringLiteral("SELECT * FROM TypeTarif WHERE Per_Fin >= ? ORDER BY Nom"),
                    {lignes::dateIso(commun_.services().horloge.aujourdhui())})
                : base().executer(QStringLiteral("SELECT * FROM TypeTarif ORDER BY Nom"));
            return toutesLesLignes(requete);
        });
}

bool Tarification::TarifAvecRepas(const QString& nom)
{
    return operationSignalee(dialogues(), u"Erreur lors de la recherche d'un type de tarif"_qs, false, [&] {
        QSqlQuery requete
            = base().executer(QStringLiteral("SELECT Nom, AvecRepas FROM TypeTarif ORDER BY Identifiant"));
        // When two names match apart from letter case, the lowest identifier wins.
        while (requete.next())
            if (requete.value(0).toString().compare(nom, Qt::CaseInsensitive) == 0)
                return lignes::booleen(requete.value(1));
        return false;
    });
}

void Tarification::completerTarifs(int idPrest)
{
    BaseDonnees& b = base();
    // What is read decides what is written: both under the write lock.
    Transaction transaction(b);
    const QVariant type = b.valeur(QStringLiteral("SELECT TypePrest FROM prestation WHERE Identifiant = ?"), {idPrest});
    // A non-accommodation or an unknown identifier returns before valider, so nothing is
    // committed.
    if (type.isNull() || type.toInt() != typeprest::Hebergement) return;
    const double taux1 = options_.memoire().Taux1;
    const double taux2 = options_.memoire().Taux2;
    // The identifiers are collected first so the queries inside the loop never run while this
    // result set is still being read.
    QSqlQuery types = b.executer(QStringLiteral("SELECT Identifiant FROM TypeTarif ORDER BY Identifiant"));
    QList<int> identifiants;
    while (types.next()) identifiants.append(types.value(0).toInt());
    // For example, with types 1, 2 and 3 and rows only for 1 and 3, rows 1 and 3 get the new rates
    // and a row for type 2 is inserted.
    for (const int idTarif : identifiants) {
        const bool present = b.valeur(QStringLiteral("SELECT COUNT(*) FROM Tarifs WHERE IdPrest = ? AND IdTarif = ?"),
                                  {idPrest, idTarif})
                                 .toInt()
            > 0;
        if (present) {
            // The amounts stay as entered until the next entry applies the new rates.
            b.executer(QStringLiteral("UPDATE Tarifs SET Taux1 = ?, Taux2 = ? WHERE IdPrest = ? AND IdTarif = ?"),
                {taux1, taux2, idPrest, idTarif});
        } else {
            // A new row is applicable at price 0, with the current rates; its amount columns are
            // not set here.
            b.executer(QStringLiteral("INSERT INTO Tarifs (Identifiant, IdPrest, IdTarif, Prix, Applicable, Taux1, "
                                      "Taux2) VALUES (?, ?, ?, 0, 1, ?, ?)"),
                {acces_.allouerIdentifiant(tableTarifs), idPrest, idTarif, taux1, taux2});
        }
    }
    transaction.valider();
}

bool Tarification::CompleterTarifs(int idPrest)
{
    return operationSignalee(dialogues(), u"Erreur lors de la mise à jour des tarifs d'un hébergement"_qs, false, [&] {
        completerTarifs(idPrest);
        return true;
    });
}

QList<QSqlRecord> Tarification::TarifsHebergement(int idPrest)
{
    return operationSignalee(
        dialogues(), u"Erreur lors de la lecture des tarifs d'un hébergement"_qs, QList<QSqlRecord>(), [&] {
            // Libelle is the type's name joined in, not a Tarifs column; rows sort by that name,
            // then by row identifier.
            QSqlQuery requete = base().executer(QStringLiteral("SELECT T.*, TT.Nom AS Libelle "
                                                               "FROM Tarifs T, TypeTarif TT "
                                                               "WHERE T.IdPrest = ? AND T.IdTarif = TT.Identifiant "
                                                               "ORDER BY TT.Nom, T.Identifiant"),
                {idPrest});
            return toutesLesLignes(requete);
        });
}

bool Tarification::EnregistrerTarif(QSqlRecord& ligne)
{
    return operationSignalee(dialogues(), u"Erreur lors de l'enregistrement d'un tarif"_qs, false, [&] {
        // The caller's row is replaced only after the commit, so a failed save leaves it as it
        // was.
        QSqlRecord copie = ligne;
        // Prix is always TTC1 + TTC2: 80 + 20 gives 100.
        lignes::poser(copie, u"Prix"_qs, copie.value(u"TTC1"_qs).toDouble() + copie.value(u"TTC2"_qs).toDouble());
        Transaction transaction(base());
        // The accommodation and the type of a row are fixed by CompleterTarifs.
        lignes::mettreAJour(base(), tableTarifs, copie, {u"IdPrest"_qs, u"IdTarif"_qs, u"Libelle"_qs});
        transaction.valider();
        ligne = copie;
        return true;
    });
}

QList<QSqlRecord> Tarification::TarifsNouvelHebergement()
{
    return operationSignalee(
        dialogues(), u"Erreur lors de la lecture des types de tarifs"_qs, QList<QSqlRecord>(), [&] {
            QList<QSqlRecord> resultat;
            QSqlQuery types
                = base().executer(QStringLiteral("SELECT Identifiant, Nom FROM TypeTarif ORDER BY Nom, Identifiant"));
            while (types.next()) {
                QSqlRecord ligne = lignes::nouvelle(base(), tableTarifs);
                ligne.append(QSqlField(u"Libelle"_qs, QMetaType(QMetaType::QString)));
                lignes::poser(ligne, u"IdTarif"_qs, types.value(0));
                lignes::poser(ligne, u"Libelle"_qs, types.value(1));
                lignes::poser(ligne, u"Applicable"_qs, 1);
                lignes::poser(ligne, u"Prix"_qs, 0.0);
                lignes::poser(ligne, u"Taux1"_qs, options_.memoire().Taux1);
                lignes::poser(ligne, u"Taux2"_qs, options_.memoire().Taux2);
                resultat.append(ligne);
            }
            return resultat;
        });
}

// No operationSignalee here: errors reach the accommodation's save, which runs this inside its own
// transaction.
void Tarification::ecrireTarifs(int idPrest, QList<QSqlRecord>& lignesTarifs)
{
    BaseDonnees& b = base();
    Transaction transaction(b);
    for (QSqlRecord& ligne : lignesTarifs) {
        // IdPrest is set on every row, which a new accommodation's rows lack until now.
        lignes::poser(ligne, u"IdPrest"_qs, idPrest);
        lignes::poser(ligne, u"Prix"_qs, ligne.value(u"TTC1"_qs).toDouble() + ligne.value(u"TTC2"_qs).toDouble());
        const QVariant identifiant = ligne.value(u"Identifiant"_qs);
        // Rows already stored are rewritten without checking their type again.
        if (!identifiant.isNull() && identifiant.toInt() > 0) {
            lignes::mettreAJour(b, tableTarifs, ligne, {u"IdPrest"_qs, u"IdTarif"_qs, u"Libelle"_qs});
            continue;
        }
        const QVariant idTarif = ligne.value(u"IdTarif"_qs);
        const bool typeExiste
            = b.valeur(QStringLiteral("SELECT COUNT(*) FROM TypeTarif WHERE Identifiant = ?"), {idTarif}).toInt() > 0;
        const QVariant existante
            = b.valeur(QStringLiteral("SELECT MIN(Identifiant) FROM Tarifs WHERE IdPrest = ? AND IdTarif = ?"),
                {idPrest, idTarif});
        // A row whose type was deleted meanwhile is skipped and keeps no identifier.
        if (!typeExiste) continue;
        // MIN picks the lowest identifier if the pair has several rows.
        if (!existante.isNull()) {
            // Completed meanwhile: the row typed here replaces its amounts.
            lignes::poser(ligne, u"Identifiant"_qs, existante);
            // The stored row's NumModif is copied in, so the update carries that row's current
            // modification number.
            lignes::poser(ligne, numModif::colonne(),
                b.valeur(QStringLiteral("SELECT NumModif FROM Tarifs WHERE Identifiant = ?"), {existante}));
            lignes::mettreAJour(b, tableTarifs, ligne, {u"IdPrest"_qs, u"IdTarif"_qs, u"Libelle"_qs});
            continue;
        }
        // Only rows with neither an identifier nor a stored row of their type reach the insert.
        lignes::poser(ligne, u"Identifiant"_qs, acces_.allouerIdentifiant(tableTarifs));
        lignes::inserer(b, tableTarifs, ligne);
    }
    transaction.valider();
}

bool Tarification::CopierTarifs(const TListeHeb& liste, Progression* progression)
{
    // Without a progression every update is skipped. Progress runs from 0, to 1 once the source is
    // found, then to i + 1 for each entry, and ends at the list size.
    const auto avancer = [&](int position) {
        if (!progression) return;
        progression->setPosition(position);
        progression->traiterEvenements();
    };
    return operationSignalee(dialogues(), u"Erreur pendant la copie des tarifs"_qs, false, [&] {
        if (progression) progression->setMaximum(static_cast<int>(liste.size()));
        avancer(0);
        // When several entries are flagged source, the last one wins; with none, the copy throws,
        // the error is shown and false is returned.
        int source = -1;
        for (const TSelHeb& entree : liste)
            if (entree.Source) source = entree.Identifiant;
        if (source < 0) throw Erreur(u"Aucun hébergement source n'est sélectionné."_qs);
        avancer(1);

        BaseDonnees& b = base();
        Transaction transaction(b);
        // The source is completed in the same transaction, so it has one row per type before being
        // copied.
        completerTarifs(source);
        QSqlQuery requete
            = b.executer(QStringLiteral("SELECT * FROM Tarifs WHERE IdPrest = ? ORDER BY Identifiant"), {source});
        const QList<QSqlRecord> tarifsSource = toutesLesLignes(requete);
        for (qsizetype i = 0; i < liste.size(); ++i) {
            const TSelHeb& entree = liste.at(i);
            avancer(static_cast<int>(i) + 1);
            // The source is never its own destination, so its rows are not deleted before being
            // read.
            if (!entree.Destination || entree.Identifiant == source) continue;
            // All of the destination's rows are deleted first, so it ends up with exactly the
            // source's rows: 3 source rows and 2 destinations give 6 inserts.
            b.executer(QStringLiteral("DELETE FROM Tarifs WHERE IdPrest = ?"), {entree.Identifiant});
            for (const QSqlRecord& tarif : tarifsSource) {
                QSqlRecord copie = lignes::nouvelle(b, tableTarifs);
                // Each copy gets a fresh identifier and its destination; the listed columns come
                // from the source row, and Prix is rebuilt as TTC1 + TTC2.
                lignes::poser(copie, u"Identifiant"_qs, acces_.allouerIdentifiant(tableTarifs));
                lignes::poser(copie, u"IdPrest"_qs, entree.Identifiant);
                for (const QString& colonne : {u"IdTarif"_qs, u"Applicable"_qs, u"HT1"_qs, u"HT2"_qs, u"Taux1"_qs,
                         u"Taux2"_qs, u"TVA1"_qs, u"TVA2"_qs, u"TTC1"_qs, u"TTC2"_qs})
                    lignes::poser(copie, colonne, tarif.value(colonne));
                lignes::poser(
                    copie, u"Prix"_qs, tarif.value(u"TTC1"_qs).toDouble() + tarif.value(u"TTC2"_qs).toDouble());
                lignes::inserer(b, tableTarifs, copie);
            }
        }
        transaction.valider();
        // The bar is set to its maximum only after the commit.
        if (progression) avancer(progression->maximum());
        return true;
    });
}

} // namespace velorin
