/*
 * Lists the contacts of one type from the contacts table, with search fields, sorts and, for
 * guests, a printable list. Adding and changing go through TFrmClient, and each action rereads the
 * list and returns to the contact it concerned. The fixed condition keeps the rows to one type,
 * and restreindre narrows them further to given identifiers. Modifier passes the identifiers on
 * display to the contact screen, so its navigator moves through the same rows. ChoisirContact uses
 * the list in selection mode to return one identifier.
 */
#include "reservations/screens/TFrmClients.h"

#include "base/Dialogues.h"
#include "catalogue/Catalogue.h"
#include "reservations/Contacts.h"
#include "reservations/screens/TFrmClient.h"
#include "ui/Edition.h"
#include "ui/ServicesMetier.h"

#include <QStringList>

namespace velorin {

// Plural wording for each type, used in titles and messages. Any other value is worded as guests.
QString TFrmClients::libelleGenre(int typeContact)
{
    switch (typeContact) {
    case TypeContact::OrganismeExterieur: return u"organismes extérieurs"_qs;
    case TypeContact::Fournisseur: return u"fournisseurs"_qs;
    default: return u"hôtes"_qs;
    }
}

QString TFrmClients::titre(int typeContact)
{
    return u"Liste des "_qs + libelleGenre(typeContact);
}

// Builds the refusal text, naming the type whose entry is still open.
QString TFrmClients::messageAutreGenre(int typeOuvert)
{
    return u"Vous devez tout d'abord refermer la saisie des "_qs + libelleGenre(typeOuvert)
        + u" avant de passer à cette saisie."_qs;
}

TFrmClients::TFrmClients(ContexteEcrans& contexte, int typeContact, QWidget* parent)
    : T_FrmRecherchePI(contexte, parent)
    , type_(typeContact)
{
    setWindowTitle(titre(type_));
    // Each type gets its own window key.
    switch (type_) {
    case TypeContact::OrganismeExterieur: setCleFenetre(nomClasse() + u"Ext"_qs); break;
    case TypeContact::Fournisseur: setCleFenetre(nomClasse() + u"Four"_qs); break;
    default: setCleFenetre(nomClasse() + u"Clients"_qs); break;
    }
    setTable(Contacts::table());
    // The type is passed as a bound value, not written into the condition.
    setConditionFixe(QStringLiteral("TypeContact = ?"), {type_});

    // The organisation column comes first, and only for types other than guests.
    if (type_ != TypeContact::Hote) AjouterColonne(QStringLiteral("Societe"), u"Organisme"_qs, 180);
    AjouterColonne(QStringLiteral("Nom"), u"Nom"_qs, 130);
    AjouterColonne(QStringLiteral("Prenom"), u"Prénom"_qs, 130);
    AjouterColonne(QStringLiteral("CodPost"), u"Code postal"_qs, 80);
    AjouterColonne(QStringLiteral("Ville"), u"Ville"_qs, 130);
    AjouterColonne(QStringLiteral("Tel"), u"Tél."_qs, 100);
    AjouterColonne(QStringLiteral("Pays"), u"Pays"_qs, 130);

    // Company identifiers belong to the host's record only.
    for (const char* colonne : {"rcs", "siret", "numtva", "ape", "site"})
        ajouterExclusion(QString::fromLatin1(colonne));

    // A sort per search field, so that entering a field sorts the list on it.
    AjouterTri(QStringLiteral("Nom"), u"Nom"_qs);
    AjouterTri(QStringLiteral("Ville"), u"Ville"_qs);
    AjouterTri(QStringLiteral("CodPost"), u"Code Postal"_qs);
    AjouterTri(QStringLiteral("Pays"), u"Pays"_qs);
    AjouterRecherche(QStringLiteral("Nom"), u"Nom"_qs, nullptr, 50);
    AjouterRecherche(QStringLiteral("CodPost"), u"Code postal"_qs, nullptr, 5);
    AjouterRecherche(QStringLiteral("Ville"), u"Ville"_qs, nullptr, 50);
    AjouterRecherche(QStringLiteral("Pays"), u"Pays"_qs, nullptr, 50);

    if (type_ == TypeContact::Hote)
        setEdition(std::make_shared<EditionListe>(modele()), EditionListe::libelleTitre(), titre(type_));
}

// One placeholder follows the type's for each identifier. For example, {4, 9} gives "TypeContact =
// ? AND Identifiant IN (?, ?)" with the values {type, 4, 9}.
void TFrmClients::restreindre(const QList<int>& identifiants)
{
    QStringList marques;
    QVariantList valeurs{type_};
    for (int identifiant : identifiants) {
        marques.append(QStringLiteral("?"));
        valeurs.append(identifiant);
    }
    // An empty list gives IN (NULL), which matches no row, so the list is empty rather than
    // unrestricted.
    if (marques.isEmpty()) marques.append(QStringLiteral("NULL"));
    setConditionFixe(QStringLiteral("TypeContact = ? AND Identifiant IN (%1)").arg(marques.join(u", "_qs)), valeurs);
}

QList<int> TFrmClients::identifiantsAffiches()
{
    QList<int> identifiants;
    // The identifiers follow the rows of the list model in order, which is the order the contact
    // screen's navigator then uses.
    for (int ligne = 0; ligne < modele().rowCount(); ++ligne)
        identifiants.append(modele().valeur(ligne, QStringLiteral("Identifiant")).toInt());
    return identifiants;
}

void TFrmClients::relireSur(int identifiant)
{
    // After the reread, the list returns to the contact's row if it is still listed. Otherwise the
    // position stays where the reread left it.
    RelireSource();
    const int ligne = modele().ligneIdentifiant(identifiant);
    if (ligne >= 0) allerLigne(ligne);
}

void TFrmClients::Ajouter()
{
    const TContact contact = contexte().velorin.contacts().CreerContact(type_, -1);
    // An identifier that is not positive means creation did not happen; the user is told and no
    // screen opens.
    if (contact.Identifiant <= 0) {
        dialogues().information(u"Opération annulée"_qs);
        return;
    }
    TFrmClient fiche(contexte(), contact, {}, this);
    // Only an accepted screen rereads the list and moves to the new contact.
    if (fiche.exec() == QDialog::Accepted) relireSur(fiche.contact().Identifiant);
}

void TFrmClients::Modifier()
{
    if (ligneCourante() < 0) return;
    const int identifiant = valeurCourante(QStringLiteral("Identifiant")).toInt();
    const TContact contact = contexte().velorin.contacts().ModifierContact(type_, identifiant);
    // A contact that cannot be read opens nothing and shows no message here.
    if (contact.Identifiant == 0) return;
    TFrmClient fiche(contexte(), contact, identifiantsAffiches(), this);
    fiche.exec();
    // The navigator may have moved to another contact, written on the way.
    relireSur(fiche.contact().Identifiant);
}

void TFrmClients::Supprimer()
{
    if (ligneCourante() < 0) return;
    const int identifiant = valeurCourante(QStringLiteral("Identifiant")).toInt();
    // PeutSupprimer decides first whether the contact can go. A refusal returns before any
    // question is asked.
    if (!contexte().velorin.catalogue().PeutSupprimer(suppression::Contact, identifiant)) return;
    QString question;
    switch (type_) {
    case TypeContact::OrganismeExterieur:
        question = u"Confirmez-vous la suppression de cet organisme extérieur ?"_qs;
        break;
    case TypeContact::Fournisseur: question = u"Confirmez-vous la suppression de ce fournisseur ?"_qs; break;
    default: question = u"Confirmez-vous la suppression de cet hôte ?"_qs; break;
    }
    if (!dialogues().question(question)) return;
    // The list is reread after the delete, so the row disappears whatever the outcome.
    contexte().velorin.contacts().SupprimerContact(identifiant);
    RelireSource();
}

int TFrmClients::ChoisirContact(
    ContexteEcrans& contexte, int typeContact, QWidget* parent, const QList<int>& parmi, const QString& message)
{
    TFrmClients liste(contexte, typeContact, parent);
    // An empty parmi leaves the list unrestricted instead of empty.
    if (!parmi.isEmpty()) liste.restreindre(parmi);
    if (!message.isEmpty()) liste.setMessage(message);
    liste.EntrerModeSelection(QStringLiteral("Identifiant"), true);
    if (liste.exec() != QDialog::Accepted) return -1;
    // Gives -1 on cancel or when the selection does not give a positive identifier.
    return liste.resultatEntier() > 0 ? liste.resultatEntier() : -1;
}

} // namespace velorin
