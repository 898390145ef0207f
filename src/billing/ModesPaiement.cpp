/*
 * Keeps the ledger's payment modes in the ModePaie table: it lists them in identifier order, adds
 * them, renames them and deletes them. Each write runs through operationFacturation, so it is one
 * transaction; when it fails, the failure is shown and the method returns 0 or false. The read
 * passes an empty list as its neutral value to operationSignalee. Nom is built on Liste, so each
 * call reads the whole table again.
 */
#include "billing/ModesPaiement.h"

#include "billing/OperationFacturation.h"
#include "catalogue/Catalogue.h"
#include "store/AccesDonnees.h"
#include "store/DMCommun.h"

#include <QSqlQuery>

namespace velorin {

ModesPaiement::ModesPaiement(DMCommun& commun, AccesDonnees& acces, Catalogue& catalogue)
    : commun_(commun)
    , acces_(acces)
    , catalogue_(catalogue)
{
}

QList<TModePaiement> ModesPaiement::Liste()
{
    BaseDonnees& b = commun_.base();
    return operationSignalee(commun_.services().dialogues, u"Erreur pendant la lecture des modes de paiement"_qs,
        QList<TModePaiement>(), [&] {
            QList<TModePaiement> modes;
            QSqlQuery requete
                = b.executer(QStringLiteral("SELECT Identifiant, Nom FROM ModePaie ORDER BY Identifiant"));
            while (requete.next()) modes.append({requete.value(0).toInt(), requete.value(1).toString()});
            return modes;
        });
}

// Scans a fresh Liste() in order. An unknown identifier and an empty list both give the empty
// string.
QString ModesPaiement::Nom(int identifiant)
{
    for (const TModePaiement& mode : Liste())
        if (mode.Identifiant == identifiant) return mode.Nom;
    return {};
}

// The name is stored trimmed. The new identifier is returned only after the transaction commits;
// otherwise the caller gets the neutral 0.
int ModesPaiement::Ajouter(const QString& nom)
{
    BaseDonnees& b = commun_.base();
    return operationFacturation(
        b, commun_.services().dialogues, u"Erreur lors de la création d'un mode de paiement"_qs, 0, [&] {
            const int identifiant = acces_.allouerIdentifiant(QStringLiteral("ModePaie"));
            b.executer(
                QStringLiteral("INSERT INTO ModePaie (Identifiant, Nom) VALUES (?, ?)"), {identifiant, nom.trimmed()});
            return identifiant;
        });
}

bool ModesPaiement::Renommer(int identifiant, const QString& nom)
{
    BaseDonnees& b = commun_.base();
    return operationFacturation(
        b, commun_.services().dialogues, u"Erreur lors de la mise à jour d'un mode de paiement"_qs, false, [&] {
            // The ledger shows a mode by its name: a mode without one could not be told apart.
            if (nom.trimmed().isEmpty()) throw Refus(u"Vous devez saisir le nom du mode de paiement."_qs);
            // The same trimmed text that passed the check is the one stored, so a name made only
            // of spaces can never be written.
            b.executer(
                QStringLiteral("UPDATE ModePaie SET Nom = ? WHERE Identifiant = ?"), {nom.trimmed(), identifiant});
            return true;
        });
}

// The reasons from the shared deletion check are thrown as a Refus. They are therefore shown as
// they are, without the operation's sentence, and the DELETE never runs.
bool ModesPaiement::Supprimer(int identifiant)
{
    BaseDonnees& b = commun_.base();
    return operationFacturation(
        b, commun_.services().dialogues, u"Erreur lors de la suppression d'un mode de paiement"_qs, false, [&] {
            const QString raisons = catalogue_.raisonsRefusSuppression(suppression::ModePaie, identifiant);
            if (!raisons.isEmpty()) throw Refus(raisons);
            b.executer(QStringLiteral("DELETE FROM ModePaie WHERE Identifiant = ?"), {identifiant});
            return true;
        });
}

} // namespace velorin
