/*
 * Fills a mail text's variable fields from one reservation (positive id) or one gift voucher
 * (negative id), and finds the address that mail goes to. remplacer first reads the record into a
 * map from upper-case code to formatted value. It then scans the text once, left to right, and
 * puts each "<#…>" token's value in its place. A failed query is shown and not thrown: the scan
 * still runs with whatever the map holds by then, and any token without a value simply disappears.
 * adresseMail uses the sign of id in the same way to pick the reservation's contact or the
 * voucher's donor.
 */
#include "billing/VariablesDocuments.h"

#include "base/DatesFr.h"
#include "base/Dialogues.h"
#include "base/Erreur.h"
#include "base/NombresFr.h"
#include "billing/Documents.h"
#include "billing/Facturation.h"
#include "store/BaseDonnees.h"
#include "store/DMCommun.h"
#include "store/Dialecte.h"

#include <QSqlQuery>

#include <map>

namespace velorin::variablesDocuments {

namespace {

// Every amount field (TOTAL, ARRHES) is formatted with this one pattern: groups of thousands and
// two decimals.
const QString formatVariable = QStringLiteral("# ### ### ##0.00");

} // namespace

QString remplacer(const ServicesDocuments& dm, const QString& texte, int id)
{
    // A text with no "<#" runs no query at all and comes back as it was.
    if (!texte.contains(u"<#"_qs)) return texte;
    // Keys are upper case because the scan below upper-cases each token before looking it up, so
    // every code added here must be upper case too.
    std::map<QString, QString> valeurs;
    try {
        BaseDonnees& b = dm.commun.base();
        const auto montant = [](const QVariant& v) { return nombres::formater(formatVariable, v.toDouble()); };
        // An empty or unreadable stored date gives an empty string, so its token vanishes instead
        // of showing an invalid date.
        const auto date = [](const QVariant& v) {
            const QDate jour = dialecte::lireDate(v);
            return jour.isValid() ? dates::courte(jour) : QString();
        };
        // The count is followed by " nuits": 7 nights fills DUREE with the formatted 7 and "
        // nuits".
        const auto duree = [](int nuits) { return nombres::formater(u"##0"_qs, nuits) + u" nuits"_qs; };
        // The sign of id picks the record: above 0 a reservation, otherwise the voucher -id (so 0
        // looks for voucher 0).
        if (id > 0) {
            // With the LEFT JOIN, a reservation without a contact still fills the dates and
            // amounts; only NOM and PRENOM come out empty.
            QSqlQuery r = b.executer(
                QStringLiteral("SELECT C.Nom, C.Prenom, R.DateEnvContrat, R.DateDeb, R.DateFin, R.PrixTotal, "
                               "R.Acompte FROM Reservation R LEFT JOIN Contact C ON C.Identifiant = R.IdContact "
                               "WHERE R.Identifiant = ?"),
                {id});
            // When the reservation does not exist, the map stays empty and every token of the text
            // is removed.
            if (r.next()) {
                valeurs[u"NOM"_qs] = r.value(0).toString();
                valeurs[u"PRENOM"_qs] = r.value(1).toString();
                valeurs[u"DATERES"_qs] = date(r.value(2));
                valeurs[u"DATEARR"_qs] = date(r.value(3));
                // DATEDEP is the day after the stored end date: an end date of the 14th is written
                // as the 15th.
                const QDate fin = dialecte::lireDate(r.value(4));
                valeurs[u"DATEDEP"_qs] = fin.isValid() ? dates::courte(fin.addDays(1)) : QString();
                valeurs[u"TOTAL"_qs] = montant(r.value(5));
                valeurs[u"ARRHES"_qs] = montant(r.value(6));
                // The query is done with before the invoice lines are read.
                r.finish();
                // The nights of the first accommodation line.
                const QList<TLigneFacture> lignes = dm.facturation.lecteurLignes()(id);
                // Only the first Nuits line sets DUREE; a reservation without one leaves DUREE
                // without a value.
                for (const TLigneFacture& l : lignes)
                    if (l.TypePrest == TypeLigneFacture::Nuits) {
                        valeurs[u"DUREE"_qs] = duree(l.NbJours);
                        break;
                    }
            }
        } else {
            // For a voucher, the donor fills NOM and PRENOM and the beneficiary fills BENOM and
            // BEPRENOM; the query passes -id, so the negative id becomes the voucher's identifier.
            QSqlQuery v = b.executer(
                QStringLiteral(
                    "SELECT D.Nom, D.Prenom, B.DateEnvContrat, B.PrixTotal, B.Acompte, E.Nom, E.Prenom, "
                    "B.NbJours, B.DateValid FROM BonsCadeau B LEFT JOIN Contact D ON D.Identifiant = B.IdDonateur "
                    "LEFT JOIN Contact E ON E.Identifiant = B.IdBenef WHERE B.Identifiant = ?"),
                {-id});
            if (v.next()) {
                valeurs[u"NOM"_qs] = v.value(0).toString();
                valeurs[u"PRENOM"_qs] = v.value(1).toString();
                valeurs[u"DATERES"_qs] = date(v.value(2));
                valeurs[u"TOTAL"_qs] = montant(v.value(3));
                valeurs[u"ARRHES"_qs] = montant(v.value(4));
                valeurs[u"BENOM"_qs] = v.value(5).toString();
                valeurs[u"BEPRENOM"_qs] = v.value(6).toString();
                // A voucher's DUREE is its stored number of nights, not a count taken from its
                // lines.
                valeurs[u"DUREE"_qs] = duree(v.value(7).toInt());
                valeurs[u"VALIDITE"_qs] = date(v.value(8));
            }
        }
    } catch (const std::exception& e) {
        // The error is shown and the scan below still runs, with the values read before the
        // failure.
        dm.commun.services().dialogues.erreur(
            u"Erreur lors du remplacement des champs variables : "_qs + texteErreur(e));
    }

    // One pass from left to right: what was put in is never read again.
    QString resultat;
    // position is where the next copy starts; the text between tokens goes into resultat
    // unchanged.
    qsizetype position = 0;
    while (true) {
        const qsizetype debut = texte.indexOf(u"<#"_qs, position);
        if (debut < 0) break;
        resultat += QStringView(texte).mid(position, debut - position);
        // The token ends at the first ">" after "<#". For "<#NOM#>" at 0: fin is 6 and the token
        // is "NOM#".
        qsizetype fin = texte.indexOf(QLatin1Char('>'), debut + 2);
        // An "<#" that is never closed takes the whole rest of the text as its token.
        const qsizetype finJeton = fin < 0 ? texte.size() : fin;
        QString jeton = texte.mid(debut + 2, finJeton - debut - 2);
        // Spaces and tabs are removed and one trailing "#" is cut, so "<# nom #>", "<#NOM#>" and
        // "<#NOM>" all find NOM once upper-cased.
        jeton.remove(QLatin1Char(' '));
        jeton.remove(QLatin1Char('\t'));
        if (jeton.endsWith(QLatin1Char('#'))) jeton.chop(1);
        const auto it = valeurs.find(jeton.toUpper());
        // An unknown code appends nothing, so the token is removed from the text.
        if (it != valeurs.end()) resultat += it->second;
        // The scan resumes after ">", never inside a value that was put in, so a value containing
        // "<#" stays as it is.
        position = fin < 0 ? texte.size() : fin + 1;
    }
    // Whatever follows the last token, or the whole text when it had no closed token.
    resultat += QStringView(texte).mid(position);
    return resultat;
}

QString adresseMail(const ServicesDocuments& dm, int id)
{
    try {
        // The sign of id chooses between the reservation's contact and the donor of voucher -id.
        // Both use a plain JOIN, so a record without a contact yields no row.
        const QVariant adresse = id > 0
            ? dm.commun.base().valeur(
                QStringLiteral("SELECT C.Mail FROM Reservation R JOIN Contact C ON C.Identifiant = "
                               "R.IdContact WHERE R.Identifiant = ?"),
                {id})
            : dm.commun.base().valeur(
                QStringLiteral("SELECT C.Mail FROM BonsCadeau B JOIN Contact C ON C.Identifiant = "
                               "B.IdDonateur WHERE B.Identifiant = ?"),
                {-id});
        // trimmed keeps stray spaces around a stored address out of the recipient.
        return adresse.toString().trimmed();
    } catch (const std::exception& e) {
        // A failed read is shown, and the caller gets an empty address.
        dm.commun.services().dialogues.erreur(u"Erreur lors de la lecture de l'adresse mail : "_qs + texteErreur(e));
        return {};
    }
}

} // namespace velorin::variablesDocuments
