/*
 * Reads and writes the rows of the Contact table: hosts, suppliers, external organisations and the
 * establishment itself. Each method hands operationSignalee a French phrase, a fallback value and
 * the work on the database. Reading (lire) and saving (EnregistrerContact) walk the same
 * colonnesTexte table, so a text column listed there is both read and written. A contact is made
 * by CreerContact, which reserves an identifier without writing a row, and is written by
 * EnregistrerContact. The establishment's details come from the Etablissement row with the lowest
 * identifier, and requeteSelection builds the host selection that SelectionnerHotes runs.
 */
#include "reservations/Contacts.h"

#include "catalogue/Catalogue.h"

#include "base/DatesFr.h"
#include "base/Dialogues.h"
#include "base/Erreur.h"
#include "base/Fichiers.h"
#include "reservations/Ecritures.h"
#include "settings/Immatriculation.h"
#include "store/AccesDonnees.h"
#include "store/BaseDonnees.h"
#include "store/DMCommun.h"
#include "store/Dialecte.h"
#include "store/NumModif.h"
#include "store/Options.h"

#include <QDir>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>

namespace velorin {

namespace {

// Pairs a column name with a pointer to the TContact member it fills, so one loop covers every
// text field when reading and when writing.
struct ColonneTexte {
    const char* nom;
    QString TContact::*membre;
};

// The text columns of Contact, in table order.
const ColonneTexte colonnesTexte[] = {
    {"Civilite", &TContact::Civilite},
    {"Nom", &TContact::Nom},
    {"Prenom", &TContact::Prenom},
    {"Societe", &TContact::Societe},
    {"Adr1", &TContact::Adr1},
    {"Adr2", &TContact::Adr2},
    {"Adr3", &TContact::Adr3},
    {"CodPost", &TContact::CodPost},
    {"Ville", &TContact::Ville},
    {"Pays", &TContact::Pays},
    {"Tel", &TContact::Tel},
    {"Fax", &TContact::Fax},
    {"Mail", &TContact::Mail},
    {"Site", &TContact::Site},
    {"Langue", &TContact::Langue},
    {"Origine", &TContact::Origine},
    {"Notes", &TContact::Notes},
    {"Siret", &TContact::Siret},
    {"APE", &TContact::APE},
    {"RCS", &TContact::RCS},
    {"NumTVA", &TContact::NumTVA},
    {"FormeJuridique", &TContact::FormeJuridique},
};

// At most this many names are listed in a refusal; the others are counted.
constexpr int maxNomsListes = 15;

// Uses Qt's Unicode case folding, so accented capitals match their lower case forms, which the
// engine's ASCII-only folding would not.
bool memeTexte(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Sorts by the user's locale rather than by code point, so accented entries sit beside their
// unaccented neighbours.
void trierPourListe(QStringList& liste)
{
    std::sort(liste.begin(), liste.end(),
        [](const QString& a, const QString& b) { return QString::localeAwareCompare(a, b) < 0; });
}

} // namespace

Contacts::Contacts(DMCommun& commun, AccesDonnees& acces, GestionOptions& options, Catalogue& catalogue)
    : commun_(commun)
    , acces_(acces)
    , options_(options)
    , catalogue_(catalogue)
{
}

BaseDonnees& Contacts::base()
{
    return commun_.base();
}
Dialogues& Contacts::dialogues()
{
    return commun_.services().dialogues;
}

// Columns are looked up by name, so the query must return Identifiant, TypeContact, every
// colonnesTexte column and the NumModif column; ModifierContact selects every column for this
// reason.
TContact Contacts::lire(const QSqlRecord& ligne) const
{
    TContact contact;
    contact.Identifiant = ligne.value(QStringLiteral("Identifiant")).toInt();
    contact.TypeContact = ligne.value(QStringLiteral("TypeContact")).toInt();
    for (const ColonneTexte& colonne : colonnesTexte)
        contact.*colonne.membre = ligne.value(QString::fromLatin1(colonne.nom)).toString();
    contact.NumModif = numModif::valeur(ligne.value(numModif::colonne()));
    return contact;
}

// A wished identifier is kept only when it is positive and no Contact row has it yet; -1, zero or
// a taken identifier gets one from allouerIdentifiant. No row is written here, and
// EnregistrerContact checks the identifier again before inserting.
TContact Contacts::CreerContact(int type, int identifiantSouhaite)
{
    return operationSignalee(dialogues(), u"Erreur lors de la création d'un nouveau contact"_qs, TContact(), [&] {
        TContact contact;
        contact.TypeContact = type;
        contact.nouveau = true;
        contact.Langue = options_.memoire().LangueDef;
        const bool libre = identifiantSouhaite > 0
            && !base()
                    .valeur(QStringLiteral("SELECT 1 FROM Contact WHERE Identifiant = ?"), {identifiantSouhaite})
                    .isValid();
        contact.Identifiant = libre ? identifiantSouhaite : acces_.allouerIdentifiant(table());
        return contact;
    });
}

TContact Contacts::CreerHoteNomme(const QString& nom, const QString& prenom)
{
    // The names are filled in only when an identifier was obtained, so a failed creation comes
    // back as CreerContact returned it.
    TContact contact = CreerContact(TypeContact::Hote, -1);
    if (contact.Identifiant > 0) {
        contact.Nom = nom;
        contact.Prenom = prenom;
    }
    return contact;
}

TContact Contacts::CreerFournisseurNomme(const QString& societe)
{
    // As in CreerHoteNomme, the company is set only when creation produced an identifier.
    TContact contact = CreerContact(TypeContact::Fournisseur, -1);
    if (contact.Identifiant > 0) contact.Societe = societe;
    return contact;
}

// Loads the saved row for editing. It must match both the type and the identifier, so a contact of
// another type counts as not found and gives an empty TContact after a warning.
TContact Contacts::ModifierContact(int type, int identifiant)
{
    return operationSignalee(dialogues(), u"Erreur lors de la mise à jour d'un contact"_qs, TContact(), [&] {
        QSqlQuery requete = base().executer(
            QStringLiteral("SELECT * FROM Contact WHERE TypeContact = ? AND Identifiant = ?"), {type, identifiant});
        if (!requete.next()) {
            dialogues().avertissement(u"Mise à jour impossible, le contact n'a pas été trouvé."_qs);
            return TContact();
        }
        return lire(requete.record());
    });
}

// Checks come before any write: a host needs a name or a first name (blanks count as empty), and
// an establishment needs a SIRET and VAT number accepted by immatriculation, with the first error
// shown. The work is done on a copy whose country is upper-cased. The caller's contact is replaced
// only after a successful write, and it is then marked as no longer new, so a second save updates
// instead of inserting.
bool Contacts::EnregistrerContact(TContact& contact)
{
    if (contact.TypeContact == TypeContact::Hote && contact.Nom.trimmed().isEmpty()
        && contact.Prenom.trimmed().isEmpty()) {
        dialogues().avertissement(u"Vous devez renseigner soit le nom, soit le prénom."_qs);
        return false;
    }
    if (contact.TypeContact == TypeContact::Etablissement) {
        // The numbers an invoice carries are checked before anything is written.
        const QStringList erreurs{
            immatriculation::erreurSiret(contact.Siret), immatriculation::erreurNumTVA(contact.NumTVA, contact.Siret)};
        // The SIRET error comes first in the list, so it is shown before the VAT error.
        for (const QString& erreur : erreurs)
            if (!erreur.isEmpty()) {
                dialogues().avertissement(erreur);
                return false;
            }
    }
    const QString phrase = contact.nouveau ? u"Erreur lors de la création d'un nouveau contact"_qs
                                           : u"Erreur lors de la mise à jour d'un contact"_qs;
    TContact ecrit = contact;
    ecrit.Pays = ecrit.Pays.toUpper();
    const bool fait = operationSignalee(dialogues(), phrase, false, [&] {
        BaseDonnees& b = base();
        // The identifier check, any allocation and the write share one transaction, committed by
        // valider() only after the write.
        Transaction transaction(b);
        // The identifier reserved at creation may have been taken since then, for example by
        // another workstation, so it is checked again here and replaced when it is in use or not
        // positive.
        if (ecrit.nouveau
            && (ecrit.Identifiant <= 0
                || b.valeur(QStringLiteral("SELECT 1 FROM Contact WHERE Identifiant = ?"), {ecrit.Identifiant})
                       .isValid()))
            ecrit.Identifiant = acces_.allouerIdentifiant(table());
        ecritures::Valeurs valeurs{{QStringLiteral("TypeContact"), ecrit.TypeContact}};
        for (const ColonneTexte& colonne : colonnesTexte)
            valeurs.append({QString::fromLatin1(colonne.nom), ecrit.*colonne.membre});
        // A new row starts at NumModif 0. An existing one goes through numModif::avancer with the
        // value read when it was opened, plus the messages for a row changed or deleted elsewhere,
        // before the update.
        if (ecrit.nouveau) {
            ecrit.NumModif = 0;
            valeurs.prepend({QStringLiteral("Identifiant"), ecrit.Identifiant});
            valeurs.append({numModif::colonne(), 0});
            ecritures::inserer(b, table(), valeurs);
        } else {
            ecrit.NumModif = numModif::avancer(b, table(), ecrit.Identifiant, ecrit.NumModif,
                u"le contact a été modifié sur un autre poste depuis son ouverture. Vos changements ne sont pas "
                u"enregistrés : il est affiché à nouveau tel qu'il est enregistré."_qs,
                u"le contact a été supprimé sur un autre poste depuis son ouverture. Vos changements ne sont pas "
                u"enregistrés : pour le garder, annulez puis saisissez-le à nouveau."_qs);
            ecritures::modifier(b, table(), valeurs, QStringLiteral("Identifiant = ?"), {ecrit.Identifiant});
        }
        transaction.valider();
        return true;
    });
    // On failure the caller keeps its own contact untouched, including nouveau and NumModif, so it
    // can be corrected and saved again.
    if (fait) {
        ecrit.nouveau = false;
        contact = ecrit;
    }
    return fait;
}

// Deletes by identifier alone, whatever the type. The catalogue's check is the separate call
// PeutSupprimerContact.
bool Contacts::SupprimerContact(int identifiant)
{
    return operationSignalee(dialogues(), u"Erreur pendant la suppression d'un hôte"_qs, false, [&] {
        base().executer(QStringLiteral("DELETE FROM Contact WHERE Identifiant = ?"), {identifiant});
        return true;
    });
}

bool Contacts::PeutSupprimerContact(int identifiant)
{
    // One check for every screen that deletes a contact.
    return catalogue_.PeutSupprimer(suppression::Contact, identifiant);
}

// Scans contacts of every type in identifier order and returns the first whose Nom and Prenom both
// equal the given ones, ignoring case but not spaces. Returns -1 when there is none.
int Contacts::ContactParNom(const QString& nom, const QString& prenom)
{
    return operationSignalee(dialogues(), u"Erreur lors de la recherche d'un contact"_qs, -1, [&] {
        // Compared here rather than by the engine, whose case folding stops at ASCII.
        QSqlQuery requete
            = base().executer(QStringLiteral("SELECT Identifiant, Nom, Prenom FROM Contact ORDER BY Identifiant"));
        while (requete.next())
            if (memeTexte(requete.value(1).toString(), nom) && memeTexte(requete.value(2).toString(), prenom))
                return requete.value(0).toInt();
        return -1;
    });
}

// Like ContactParNom, but only among suppliers and only on the company. The lowest matching
// identifier wins, and -1 means none.
int Contacts::FournisseurParSociete(const QString& societe)
{
    return operationSignalee(dialogues(), u"Erreur lors de la recherche d'un fournisseur"_qs, -1, [&] {
        QSqlQuery requete = base().executer(
            QStringLiteral("SELECT Identifiant, Societe FROM Contact WHERE TypeContact = ? ORDER BY Identifiant"),
            {TypeContact::Fournisseur});
        while (requete.next())
            if (memeTexte(requete.value(1).toString(), societe)) return requete.value(0).toInt();
        return -1;
    });
}

bool Contacts::NomPrenomContact(int identifiant, QString& nom, QString& prenom)
{
    return operationSignalee(dialogues(), u"Erreur lors de la recherche du nom d'un contact"_qs, false, [&] {
        // Read at each opening of a reservation: the statement stays prepared.
        QSqlQuery& requete = base().executerPreparee(
            QStringLiteral("SELECT Nom, Prenom FROM Contact WHERE Identifiant = ?"), {identifiant});
        // finish() releases the result of the reused prepared query, so its next execution starts
        // clean.
        const bool trouve = requete.next();
        if (trouve) {
            nom = requete.value(0).toString();
            prenom = requete.value(1).toString();
        }
        requete.finish();
        return trouve;
    });
}

bool Contacts::SocieteContact(int identifiant, QString& societe)
{
    return operationSignalee(dialogues(), u"Erreur lors de la recherche de l'organisme d'un contact"_qs, false, [&] {
        QSqlQuery requete
            = base().executer(QStringLiteral("SELECT Societe FROM Contact WHERE Identifiant = ?"), {identifiant});
        // No row leaves societe untouched and returns false.
        if (!requete.next()) return false;
        societe = requete.value(0).toString();
        return true;
    });
}

QString Contacts::LangueContact(int identifiant)
{
    return operationSignalee(dialogues(), u"Erreur pendant la recherche de la langue du contact"_qs, QString(), [&] {
        QSqlQuery requete
            = base().executer(QStringLiteral("SELECT Langue FROM Contact WHERE Identifiant = ?"), {identifiant});
        // "FR" is returned only when no row exists. A contact whose language is empty gives an
        // empty string.
        return requete.next() ? requete.value(0).toString() : QStringLiteral("FR");
    });
}

// Returns true only when no contact uses the code, compared ignoring case. Otherwise it warns and
// names at most maxNomsListes contacts: with 20 users, 15 names are listed and then "et 5 autres
// contacts.".
bool Contacts::LangueSupprimable(const QString& code)
{
    return operationSignalee(
        dialogues(), u"Imposssible de déterminer si cette langue peut être supprimée"_qs, false, [&] {
            // Language codes name folders, whose names ignore letter case.
            QSqlQuery requete = base().executer(
                QStringLiteral(
                    "SELECT Nom FROM Contact WHERE UPPER(Langue) = UPPER(?) ORDER BY Nom, Prenom, Identifiant"),
                {code});
            QString liste;
            int nombre = 0;
            while (requete.next()) {
                if (nombre < maxNomsListes) liste += u" - "_qs + requete.value(0).toString() + u"\n"_qs;
                ++nombre;
            }
            if (nombre == 0) return true;
            if (nombre > maxNomsListes)
                liste += u"et "_qs + QString::number(nombre - maxNomsListes) + u" autres contacts."_qs;
            dialogues().avertissement(
                u"Vous ne pouvez pas supprimer cette langue, car elle est attribuée à ces contacts :"_qs + u"\n"_qs
                + liste);
            return false;
        });
}

QList<QSqlRecord> Contacts::HistoriqueContact(int identifiant)
{
    return acces_.HistoriqueContact(identifiant);
}

// Takes the establishment with the lowest identifier and joins Nom, Adr1, Adr2 and CodPost with
// single spaces, skipping empty parts, then always appends Ville. With Adr2 empty, "Gîte", "2
// rue", "", "29000", "Quimper" gives "Gîte 2 rue 29000 Quimper".
QString Contacts::AdresseHote()
{
    return operationSignalee(dialogues(), u"Erreur lors de la recherche de vos coordonnées"_qs, QString(), [&] {
        QSqlQuery requete = base().executer(
            QStringLiteral("SELECT Nom, Adr1, Adr2, CodPost, Ville FROM Contact WHERE TypeContact = ? "
                           "ORDER BY Identifiant"),
            {TypeContact::Etablissement});
        if (!requete.next()) return QString();
        QString adresse;
        for (int i = 0; i < 4; ++i) {
            const QString morceau = requete.value(i).toString();
            if (!morceau.isEmpty()) adresse += morceau + QLatin1Char(' ');
        }
        return adresse + requete.value(4).toString();
    });
}

// The mail of the lowest-identifier establishment, or an empty string when there is none.
QString Contacts::MailHote()
{
    return operationSignalee(dialogues(), u"Erreur lors de la recherche de vos coordonnées"_qs, QString(), [&] {
        QSqlQuery requete
            = base().executer(QStringLiteral("SELECT Mail FROM Contact WHERE TypeContact = ? ORDER BY Identifiant"),
                {TypeContact::Etablissement});
        return requete.next() ? requete.value(0).toString() : QString();
    });
}

// The company name with its spaces simplified. When it is empty, the first name and name are used
// instead, simplified so that a missing part leaves no stray space.
QString Contacts::NomEtablissement()
{
    return operationSignalee(dialogues(), u"Erreur lors de la recherche de vos coordonnées"_qs, QString(), [&] {
        QSqlQuery requete = base().executer(
            QStringLiteral("SELECT Societe, Prenom, Nom FROM Contact WHERE TypeContact = ? ORDER BY Identifiant"),
            {TypeContact::Etablissement});
        if (!requete.next()) return QString();
        const QString societe = requete.value(0).toString().simplified();
        return societe.isEmpty() ? (requete.value(1).toString() + u' ' + requete.value(2).toString()).simplified()
                                 : societe;
    });
}

// All nine fields are joined with " / " in a fixed order, empty ones included, so a missing field
// leaves two separators side by side. Postal code and town share one slot.
QString Contacts::CoordonneesHote()
{
    return operationSignalee(dialogues(), u"Erreur lors de la recherche de vos coordonnées"_qs, QString(), [&] {
        QSqlQuery requete = base().executer(
            QStringLiteral("SELECT Societe, Nom, Prenom, Adr1, Adr2, CodPost, Ville, Tel, Mail FROM Contact "
                           "WHERE TypeContact = ? ORDER BY Identifiant"),
            {TypeContact::Etablissement});
        if (!requete.next()) return QString();
        const auto v = [&](int i) { return requete.value(i).toString(); };
        return QStringList{v(0), v(1), v(2), v(3), v(4), v(5) + QLatin1Char(' ') + v(6), v(7), v(8)}.join(u" / "_qs);
    });
}

QList<QSqlRecord> Contacts::Organismes()
{
    // External organisations sorted by company, with the identifier breaking ties. An empty list
    // is returned when there are none.
    return operationSignalee(dialogues(), u"Erreur lors de la lecture des organismes"_qs, QList<QSqlRecord>(), [&] {
        QSqlQuery requete = base().executer(
            QStringLiteral("SELECT Identifiant, Societe, Ville, Mail FROM Contact WHERE TypeContact = ? "
                           "ORDER BY Societe, Identifiant"),
            {TypeContact::OrganismeExterieur});
        QList<QSqlRecord> lignes;
        while (requete.next()) lignes.append(requete.record());
        return lignes;
    });
}

TContact Contacts::CoordonneesEtablissement()
{
    // MIN over no row gives NULL, and a failed lookup gives an invalid QVariant. Either way a new
    // establishment contact is created instead of loading one.
    const QVariant identifiant
        = operationSignalee(dialogues(), u"Erreur lors de la recherche de vos coordonnées"_qs, QVariant(), [&] {
              return base().valeur(QStringLiteral("SELECT MIN(Identifiant) FROM Contact WHERE TypeContact = ?"),
                  {TypeContact::Etablissement});
          });
    if (!identifiant.isNull() && identifiant.isValid())
        return ModifierContact(TypeContact::Etablissement, identifiant.toInt());
    return CreerContact(TypeContact::Etablissement, -1);
}

QStringList Contacts::ListeCivilites()
{
    // The usual titles, with an empty choice, are handed to ValeursDistinctes together with the
    // Civilite column, and the result is sorted for display.
    QStringList liste{
        QString(), u"Famille"_qs, u"Madame"_qs, u"Mademoiselle"_qs, u"Monsieur"_qs, u"Monsieur et Madame"_qs};
    liste = acces_.ValeursDistinctes(table(), QStringLiteral("Civilite"), liste);
    trierPourListe(liste);
    return liste;
}

QStringList Contacts::ListePays()
{
    QStringList liste = acces_.ValeursDistinctes(table(), QStringLiteral("Pays"), {});
    trierPourListe(liste);
    return liste;
}

QStringList Contacts::ListeOrigines()
{
    QStringList liste = acces_.ValeursDistinctes(table(), QStringLiteral("Origine"), {});
    trierPourListe(liste);
    return liste;
}

// Addresses of external organisations only, returned in the order ValeursDistinctes gives them,
// without sorting here.
QStringList Contacts::AdressesCopie()
{
    return acces_.ValeursDistinctes(
        table(), QStringLiteral("Mail"), {}, QStringLiteral("TypeContact = ?"), {TypeContact::OrganismeExterieur});
}

// The names of the sub-folders of the data folder's "Langues" folder, which is found whatever its
// letter case and sorted ignoring case. An empty list is returned when either folder is missing.
QStringList Contacts::ListeLangues()
{
    const QString donnees = commun_.dossierDonnees();
    if (donnees.isEmpty()) return {};
    const QString langues = fichiers::trouverSansCasse(donnees, QStringLiteral("Langues"));
    if (langues.isEmpty()) return {};
    return QDir(langues).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
}

// Returns -1 for an unknown identifier, a NULL type or a failed query.
int Contacts::TypeDuContact(int identifiant)
{
    return operationSignalee(dialogues(), u"Erreur lors de la recherche d'un contact"_qs, -1, [&] {
        const QVariant type
            = base().valeur(QStringLiteral("SELECT TypeContact FROM Contact WHERE Identifiant = ?"), {identifiant});
        return type.isValid() && !type.isNull() ? type.toInt() : -1;
    });
}

// Searches hosts on the name when one is given, otherwise on the first name, never on both. Both
// sides are trimmed: a name of "  " with the first name "Anne" compares the Prenom column with
// "Anne". Blank input returns an empty list without a query.
QList<int> Contacts::HotesNommes(const QString& nom, const QString& prenom)
{
    return operationSignalee(dialogues(), u"Erreur lors de la recherche d'un contact"_qs, QList<int>(), [&] {
        const bool parNom = !nom.trimmed().isEmpty();
        const QString cherche = (parNom ? nom : prenom).trimmed();
        QList<int> trouves;
        if (cherche.isEmpty()) return trouves;
        // Compared here, as ContactParNom does, for the accented capitals.
        QSqlQuery requete = base().executer(QStringLiteral("SELECT Identifiant, Nom, Prenom FROM Contact "
                                                           "WHERE TypeContact = ? ORDER BY Nom, Prenom, Identifiant"),
            {TypeContact::Hote});
        while (requete.next())
            if (memeTexte(requete.value(parNom ? 1 : 2).toString().trimmed(), cherche))
                trouves.append(requete.value(0).toInt());
        return trouves;
    });
}

// Builds SQL with named placeholders, ANDing one condition per criterion onto the host type.
RequeteSql Contacts::requeteSelection(const CriteresSelectionHotes& criteres)
{
    using Plage = CriteresSelectionHotes::Plage;
    using Sejour = CriteresSelectionHotes::Sejour;
    using AdresseMail = CriteresSelectionHotes::AdresseMail;

    RequeteSql requete;
    QStringList conditions{QStringLiteral("C.TypeContact = :type")};
    requete.valeurs.insert(QStringLiteral("type"), TypeContact::Hote);

    if (criteres.sejour != Sejour::ToutesLesDates) {
        QDate deb = criteres.sejourDe;
        QDate fin = criteres.sejourA;
        // A missing bound takes the other one, and reversed bounds are swapped: only a "to" date
        // selects that single day, and "from" after "to" selects the same nights as the right
        // order.
        if (!deb.isValid()) deb = fin;
        if (!fin.isValid()) fin = deb;
        if (fin < deb) std::swap(deb, fin);
        // "Have not stayed" keeps the guests without any night between the two dates.
        conditions.append(QStringLiteral("%1 EXISTS (SELECT 1 FROM Reservation R, Planning P "
                                         "WHERE R.IdContact = C.Identifiant AND P.IdReservation = R.Identifiant "
                                         "AND P.Jour >= :deb AND P.Jour <= :fin)")
                              .arg(criteres.sejour == Sejour::OntSejourne ? QString() : QStringLiteral("NOT")));
        requete.valeurs.insert(QStringLiteral("deb"), dialecte::valeurDate(deb));
        requete.valeurs.insert(QStringLiteral("fin"), dialecte::valeurDate(fin));
    }

    // Resident keeps values inside the inclusive range, and the other mode keeps values outside
    // it. NULL counts as '', and comparisons are on text: with the range "29000" to "29999", "29"
    // lies outside. The prefix names the placeholders, such as paysDe and paysA, or cpDe and cpA.
    const auto plage = [&](Plage mode, const QString& colonne, const QString& de, const QString& a,
                           const QString& prefixe) {
        if (mode == Plage::Tous) return;
        const QString valeur = QStringLiteral("COALESCE(C.%1, '')").arg(colonne);
        conditions.append(mode == Plage::Resident ? QStringLiteral("(%1 >= :%2De AND %1 <= :%2A)").arg(valeur, prefixe)
                                                  : QStringLiteral("(%1 < :%2De OR %1 > :%2A)").arg(valeur, prefixe));
        requete.valeurs.insert(prefixe + QStringLiteral("De"), de);
        requete.valeurs.insert(prefixe + QStringLiteral("A"), a);
    };
    plage(criteres.pays, QStringLiteral("Pays"), criteres.paysDe, criteres.paysA, QStringLiteral("pays"));
    plage(criteres.codePostal, QStringLiteral("CodPost"), criteres.codePostalDe, criteres.codePostalA,
        QStringLiteral("cp"));

    if (criteres.mail == AdresseMail::SansAdresse) conditions.append(QStringLiteral("COALESCE(C.Mail, '') = ''"));
    if (criteres.mail == AdresseMail::AvecAdresse) conditions.append(QStringLiteral("COALESCE(C.Mail, '') <> ''"));
    if (criteres.adresseComplete)
        conditions.append(QStringLiteral(
            "COALESCE(C.Adr1, '') <> '' AND COALESCE(C.CodPost, '') <> '' AND COALESCE(C.Ville, '') <> ''"));

    // Sorted by name and first name, or by postal code first. The identifier comes last so rows
    // with equal names keep a fixed order.
    requete.sql = QStringLiteral("SELECT C.* FROM Contact C WHERE ") + conditions.join(QStringLiteral(" AND "))
        + (criteres.tri == CriteresSelectionHotes::Tri::Nom
                ? QStringLiteral(" ORDER BY %1, %2, C.Identifiant")
                      .arg(dialecte::triFrancais(u"C.Nom"_qs), dialecte::triFrancais(u"C.Prenom"_qs))
                : QStringLiteral(" ORDER BY C.CodPost, %1, %2, C.Identifiant")
                      .arg(dialecte::triFrancais(u"C.Nom"_qs), dialecte::triFrancais(u"C.Prenom"_qs)));
    return requete;
}

QList<QSqlRecord> Contacts::SelectionnerHotes(const CriteresSelectionHotes& criteres)
{
    return operationSignalee(dialogues(), u"Erreur lors de la sélection des hôtes"_qs, QList<QSqlRecord>(), [&] {
        const RequeteSql requete = requeteSelection(criteres);
        QSqlQuery resultat = base().executer(requete.sql, requete.valeurs);
        QList<QSqlRecord> lignes;
        // The columns are described once; each row copies that description with its values
        // (the driver describing every row again weighs on a large address book).
        QSqlRecord description;
        while (resultat.next()) {
            // The description is taken from the first row only. Every row then copies it and sets
            // its values by position, which relies on the column set being the same for each row.
            if (lignes.isEmpty()) description = resultat.record();
            QSqlRecord ligne = description;
            for (int i = 0; i < ligne.count(); ++i) ligne.setValue(i, resultat.value(i));
            lignes.append(std::move(ligne));
        }
        return lignes;
    });
}

// The distinct non-blank values of one column, in the order of the rows, keeping the first
// occurrence. Duplicates are matched exactly, letter case included. An empty list is returned when
// there are no rows or the column is unknown.
QStringList Contacts::valeursAffichees(const QList<QSqlRecord>& lignes, const QString& colonne)
{
    QStringList valeurs;
    QSet<QString> vues;
    const int index = lignes.isEmpty() ? -1 : lignes.first().indexOf(colonne);
    if (index < 0) return valeurs;
    for (const QSqlRecord& ligne : lignes) {
        const QString valeur = ligne.value(index).toString();
        if (valeur.trimmed().isEmpty() || vues.contains(valeur)) continue;
        vues.insert(valeur);
        valeurs.append(valeur);
    }
    return valeurs;
}

// A positive selection count wins over the displayed count: (120, 0) gives "120 hôtes affichés"
// and (120, 3) gives "3 hôtes sélectionnés".
QString Contacts::texteCompteur(int affiches, int selectionnes)
{
    return selectionnes > 0 ? QString::number(selectionnes) + u" hôtes sélectionnés"_qs
                            : QString::number(affiches) + u" hôtes affichés"_qs;
}

} // namespace velorin
