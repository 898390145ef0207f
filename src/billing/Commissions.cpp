/*
 * Manages the commission types stored in the TypeCom table and builds the grouped list of
 * reservations whose commissions are owed. The static helpers supply the mode names, explanations,
 * date choices and subtitle that the screens show. Creating a type takes three steps: CreerTypeCom
 * reserves an identifier, TypeComBeforePost checks the type, and EnregistrerTypeCom runs the same
 * refusTypeCom check again inside the write operation before choosing UPDATE or INSERT. Reads go
 * through operationSignalee and writes through operationFacturation; both receive the dialogues
 * and a fallback value that stands for a failed operation. ListeCommissions binds one placeholder
 * per distinct type and opens a new group whenever the type identifier changes between rows.
 */
#include "billing/Commissions.h"

#include "billing/OperationFacturation.h"

#include "base/DatesFr.h"
#include "catalogue/Catalogue.h"
#include "store/AccesDonnees.h"
#include "store/BaseDonnees.h"
#include "store/DMCommun.h"
#include "store/Dialecte.h"

#include <QSqlQuery>

#include <set>

namespace velorin {

namespace {

// Table name handed to acces_.allouerIdentifiant when a new type is created.
const QString tableTypeCom = u"TypeCom"_qs;

// True only for modes 3 and 4, the modes whose ValeurCalc refusTypeCom limits to the range 0 to
// 100.
bool estPourcentage(int mode)
{
    return mode == ModeCalcCom::PourcentageNuitees || mode == ModeCalcCom::PourcentageReservation;
}

// A type read from a statement whose columns are Identifiant, Nom, ModeCalc, ValeurCalc.
TTypeCom lireType(const QSqlQuery& requete)
{
    // A NULL mode or value column leaves the optional empty, and refusTypeCom later turns that
    // empty value into 0.
    TTypeCom type;
    type.Identifiant = requete.value(0).toInt();
    type.Nom = requete.value(1).toString();
    if (!requete.isNull(2)) type.ModeCalc = requete.value(2).toInt();
    if (!requete.isNull(3)) type.ValeurCalc = requete.value(3).toDouble();
    return type;
}

} // namespace

Commissions::Commissions(DMCommun& commun, AccesDonnees& acces, Catalogue& catalogue)
    : commun_(commun)
    , acces_(acces)
    , catalogue_(catalogue)
{
}

BaseDonnees& Commissions::base()
{
    return commun_.base();
}

Dialogues& Commissions::dialogues()
{
    return commun_.services().dialogues;
}

// The order follows the ModeCalcCom values 0 to 4, so each mode's value is its index in this list.
QStringList Commissions::nomsModes()
{
    return {u"Montant libre"_qs, u"Montant fixe par nuit"_qs, u"Montant fixe par réservation"_qs,
        u"Pourcentage du prix des nuitées"_qs, u"Pourcentage du prix de la réservation"_qs};
}

QString Commissions::explicationMode(int modeCalc)
{
    // Fixed modes share one message and percentage modes share another; any value outside 0 to 4
    // gets an empty explanation.
    switch (modeCalc) {
    case ModeCalcCom::MontantLibre: return u"Saisissez le montant par défaut, ou zéro s'il n'y en a pas."_qs;
    case ModeCalcCom::FixeParNuit:
    case ModeCalcCom::FixeParReservation: return u"Saisissez le montant de la commission fixe."_qs;
    case ModeCalcCom::PourcentageNuitees:
    case ModeCalcCom::PourcentageReservation: return u"Saisissez le taux de commission."_qs;
    default: return {};
    }
}

// Indexes match DateListeCom, and the colonnesDate array in ListeCommissions uses the same order.
QStringList Commissions::choixDates()
{
    return {u"Date d'arrivée"_qs, u"Date du départ"_qs, u"Date de saisie"_qs, u"Date d'édition"_qs,
        u"Date de confirmation"_qs};
}

QString Commissions::sousTitre(int typeDate, const QDate& debut, const QDate& fin)
{
    QString debutTexte;
    // Arrivee and any value out of range fall to the default wording, which matches
    // ListeCommissions sending out-of-range values to Arrivee.
    switch (typeDate) {
    case DateListeCom::Depart: debutTexte = u"Réservations se terminant entre le "_qs; break;
    case DateListeCom::Saisie: debutTexte = u"Réservations saisies entre le "_qs; break;
    case DateListeCom::Edition: debutTexte = u"Contrats envoyés entre le "_qs; break;
    case DateListeCom::Confirmation: debutTexte = u"Réservations confirmées entre le "_qs; break;
    default: debutTexte = u"Réservations commençant entre le "_qs; break;
    }
    return debutTexte + dates::formater(u"dd/mm/yyyy"_qs, debut) + u" et le "_qs
        + dates::formater(u"dd/mm/yyyy"_qs, fin);
}

// ---------------------------------------------------------------------------------------------
// Types

int Commissions::CreerTypeCom()
{
    // Only the identifier is allocated here; nothing is written to TypeCom until
    // EnregistrerTypeCom finds no row with that identifier and inserts one.
    return operationFacturation(base(), dialogues(),
        u"Erreur lors de la création d'un nouveau mode de calcul des commissions"_qs, 0,
        [&] { return acces_.allouerIdentifiant(tableTypeCom); });
}

std::optional<TTypeCom> Commissions::ModifierTypeCom(int identifiant)
{
    using Resultat = std::optional<TTypeCom>;
    return operationSignalee(
        dialogues(), u"Erreur lors de la lecture d'un mode de calcul des commissions"_qs, Resultat(), [&] {
            QSqlQuery requete = base().executer(
                QStringLiteral("SELECT Identifiant, Nom, ModeCalc, ValeurCalc FROM TypeCom WHERE Identifiant = ?"),
                {identifiant});
            // An identifier with no row yields an empty optional, the same value as the fallback
            // given to operationSignalee.
            return requete.next() ? Resultat(lireType(requete)) : Resultat();
        });
}

QList<TTypeCom> Commissions::ListerTypesCom()
{
    return operationSignalee(
        dialogues(), u"Erreur lors de la lecture des modes de calcul des commissions"_qs, QList<TTypeCom>(), [&] {
            QList<TTypeCom> types;
            QSqlQuery requete = base().executer(
                QStringLiteral("SELECT Identifiant, Nom, ModeCalc, ValeurCalc FROM TypeCom ORDER BY Nom, Identifiant"));
            while (requete.next()) types.append(lireType(requete));
            return types;
        });
}

// The checks run in this order: empty name, more than 50 characters, duplicate name, mode range,
// then percentage range. The name is trimmed in place, so the trimmed name is what gets stored.
// For example, " Agence " becomes "Agence", and another row named "agence " then refuses it.
QString Commissions::refusTypeCom(TTypeCom& type)
{
    type.Nom = type.Nom.trimmed();
    if (type.Nom.isEmpty()) return u"Vous devez donner un nom."_qs;
    if (type.Nom.size() > 50) return u"Le nom du mode de calcul ne doit pas dépasser 50 caractères."_qs;
    // The reservation editor offers the names without regard to letter case: two names that
    // differ only by it would leave one type out of reach.
    QSqlQuery autres = base().executer(
        QStringLiteral("SELECT Nom FROM TypeCom WHERE Identifiant <> ? AND Nom IS NOT NULL"), {type.Identifiant});
    // Stored names are trimmed and compared in C++, so names saved with surrounding spaces still
    // count as duplicates. The type's own row is excluded by Identifiant <> ?, so saving it again
    // under the same name passes.
    while (autres.next())
        if (autres.value(0).toString().trimmed().compare(type.Nom, Qt::CaseInsensitive) == 0)
            return u"Il existe déjà un calcul de commission portant ce nom. \nVous devez donner un autre nom."_qs;
    // Both defaults are set before the range checks, so a type with no mode and no value passes as
    // a free amount of 0. The dereferences below and in EnregistrerTypeCom rely on these defaults.
    if (!type.ModeCalc) type.ModeCalc = ModeCalcCom::MontantLibre;
    if (!type.ValeurCalc) type.ValeurCalc = 0;
    if (*type.ModeCalc < ModeCalcCom::MontantLibre || *type.ModeCalc > ModeCalcCom::PourcentageReservation)
        return u"Vous devez choisir une méthode de calcul."_qs;
    // Only percentage modes are bounded: mode 3 with 120 is refused, while mode 1 with 120 is
    // accepted as a fixed amount.
    if (estPourcentage(*type.ModeCalc) && (*type.ValeurCalc < 0 || *type.ValeurCalc > 100))
        return u"Le pourcentage doit être compris entre 0 et 100."_qs;
    return {};
}

bool Commissions::TypeComBeforePost(TTypeCom& type)
{
    // Wrapping the result in an optional separates a failed check, which gives the empty fallback,
    // from an empty string, which means the type is accepted.
    const std::optional<QString> refus
        = operationSignalee(dialogues(), u"Erreur lors de la vérification d'un mode de calcul des commissions"_qs,
            std::optional<QString>(), [&] { return std::optional<QString>(refusTypeCom(type)); });
    // When the check fails, the save is refused without showing a warning here.
    if (!refus) return false;
    if (!refus->isEmpty()) dialogues().avertissement(*refus);
    return refus->isEmpty();
}

bool Commissions::EnregistrerTypeCom(TTypeCom& type)
{
    // The method works on a copy because refusTypeCom normalises it. The caller's type is replaced
    // only after a successful store, so a refused or failed save leaves it unchanged.
    TTypeCom ecrit = type;
    const bool fait = operationFacturation(
        base(), dialogues(), u"Erreur lors de l'enregistrement d'un mode de calcul des commissions"_qs, false, [&] {
            // An identifier of 0 or less means no identifier was reserved, for example after
            // CreerTypeCom failed and returned 0.
            if (ecrit.Identifiant <= 0) throw Erreur(u"le mode de calcul n'a pas d'identifiant."_qs);
            // Checked under the write lock: another workstation cannot store the same name meanwhile.
            const QString refus = refusTypeCom(ecrit);
            // Throwing Refus abandons the whole operation before anything is written.
            if (!refus.isEmpty()) throw Refus(refus);
            BaseDonnees& b = base();
            // The order Nom, ModeCalc, ValeurCalc, Identifiant fits both statements, since each
            // takes the identifier last. Both optionals hold values because refusTypeCom filled
            // them.
            const QVariantList valeurs{ecrit.Nom, *ecrit.ModeCalc, *ecrit.ValeurCalc, ecrit.Identifiant};
            // An existing row is rewritten; otherwise the identifier reserved by CreerTypeCom is
            // inserted for the first time.
            if (b.valeur(QStringLiteral("SELECT COUNT(*) FROM TypeCom WHERE Identifiant = ?"), {ecrit.Identifiant})
                    .toInt()
                > 0)
                b.executer(QStringLiteral("UPDATE TypeCom SET Nom = ?, ModeCalc = ?, ValeurCalc = ? "
                                          "WHERE Identifiant = ?"),
                    valeurs);
            else
                b.executer(QStringLiteral("INSERT INTO TypeCom (Nom, ModeCalc, ValeurCalc, Identifiant) "
                                          "VALUES (?, ?, ?, ?)"),
                    valeurs);
            return true;
        });
    // The caller receives the normalised values: the trimmed name, and 0 in place of an empty mode
    // or value.
    if (fait) type = ecrit;
    return fait;
}

bool Commissions::SupprimerTypeCom(int identifiant)
{
    return operationFacturation(
        base(), dialogues(), u"Erreur pendant la suppression d'un type de commission"_qs, false, [&] {
            // The deletion check is made again inside the operation, and any reason aborts it with
            // Refus before the DELETE.
            const QString raisons = catalogue_.raisonsRefusSuppression(suppression::TypeCom, identifiant);
            if (!raisons.isEmpty()) throw Refus(raisons);
            base().executer(QStringLiteral("DELETE FROM TypeCom WHERE Identifiant = ?"), {identifiant});
            return true;
        });
}

// ---------------------------------------------------------------------------------------------
// List of the commissions to pay

std::optional<ListeGroupee> Commissions::ListeCommissions(QDate debut, QDate fin, int typeDate, const QList<int>& types)
{
    using Resultat = std::optional<ListeGroupee>;
    // The IN clause needs at least one placeholder, so an empty selection stops here with a
    // message.
    if (types.isEmpty()) {
        dialogues().information(u"Vous devez sélectionner au moins un type de commission."_qs);
        return std::nullopt;
    }
    // Bounds given in reverse are swapped, so both the subtitle and the query run from the earlier
    // date to the later one.
    if (debut > fin) std::swap(debut, fin);
    static const char* const colonnesDate[]
        = {"R.DateDeb", "R.DateFin", "R.DateSaisie", "R.DateEnvContrat", "R.DateRecContrat"};
    // An out-of-range typeDate falls back to arrival, which keeps the colonnesDate index valid;
    // the corrected value also goes to sousTitre.
    if (typeDate < DateListeCom::Arrivee || typeDate > DateListeCom::Confirmation) typeDate = DateListeCom::Arrivee;
    const QString colonne = QString::fromLatin1(colonnesDate[typeDate]);
    // Each identifier chosen is bound; the statement receives one placeholder per type.
    const std::set<int> distincts(types.begin(), types.end());
    QStringList marques;
    // The two date bounds come first among the bound values, in the order of the two ? in the
    // WHERE clause; fin is bound as the day after fin.
    QVariantList valeurs{dialecte::valeurDate(debut), dialecte::valeurDate(fin.addDays(1))};
    for (const int identifiant : distincts) {
        marques.append(u"?"_qs);
        valeurs.append(identifiant);
    }
    const Resultat liste
        = operationSignalee(dialogues(), u"Erreur lors de l'édition de la liste des commissions"_qs, Resultat(), [&] {
              // A stored date may carry a time: the end is the day after, excluded. A reservation
              // whose guest is gone still owes its commission: the guest's name is then empty.
              QSqlQuery requete = base().executer(
                  u"SELECT T.Identifiant, T.Nom, R.DateSaisie, C.Nom, C.Prenom, R.DateDeb, R.DateFin, R.PrixTotal, "
                  "R.MontantCom, R.DateRecContrat "
                  "FROM Reservation R JOIN TypeCom T ON R.IdCom = T.Identifiant "
                  "LEFT JOIN Contact C ON R.IdContact = C.Identifiant "
                  "WHERE %1 >= ? AND %1 < ? AND T.Identifiant IN (%2) "
                  "ORDER BY T.Nom, T.Identifiant, %1, R.Identifiant"_qs.arg(colonne, marques.join(u", "_qs)),
                  valeurs);
              ListeGroupee l;
              l.titre = u"Liste des réservations avec commission"_qs;
              l.sousTitre = sousTitre(typeDate, debut, fin);
              // Seven columns with four dates: across a landscape page.
              l.paysage = true;
              l.colonnes = {
                  {u"Date saisie"_qs, {}, 1.1},
                  {u"Nom et prénom"_qs, {}, 2.8},
                  {u"Du"_qs, {}, 1.1},
                  {u"Au"_qs, {}, 1.1},
                  {u"Montant réservation"_qs, u"#,0.00;-#,0.00"_qs, 1.4, false, Qt::AlignRight},
                  {u"Montant Commission"_qs, u"# ### ##0.00"_qs, 1.4, true, Qt::AlignRight},
                  {u"Réservation confirmée le"_qs, {}, 1.4},
              };
              int typeCourant = 0;
              while (requete.next()) {
                  // Rows arrive ordered by type, so a group opens at each change of identifier.
                  // The empty test opens the first group even when that identifier equals the
                  // initial 0.
                  if (l.groupes.empty() || requete.value(0).toInt() != typeCourant) {
                      typeCourant = requete.value(0).toInt();
                      GroupeListe groupe;
                      groupe.entete = u"Réservations ayant pour commission  : "_qs + requete.value(1).toString();
                      groupe.pied = u"Total commission à verser"_qs;
                      l.groupes.push_back(std::move(groupe));
                  }
                  // A date that cannot be read gives a null QVariant, so its cell stays empty.
                  const auto date = [&](int i) {
                      const QDate jour = dialecte::lireDate(requete.value(i));
                      return jour.isValid() ? QVariant(jour) : QVariant();
                  };
                  // Values follow the column order: entry date, the last and first names joined
                  // and trimmed (empty when the contact is missing), arrival, departure,
                  // reservation price, commission, and confirmation date.
                  l.groupes.back().lignes.push_back(
                      {date(2), (requete.value(3).toString() + u" "_qs + requete.value(4).toString()).trimmed(),
                          date(5), date(6), requete.value(7).toDouble(), requete.value(8).toDouble(), date(9)});
              }
              // The general total appears only when two or more distinct types were chosen.
              if (distincts.size() > 1) l.libelleTotal = u"Total général"_qs;
              return Resultat(std::move(l));
          });
    // When the query succeeds but returns no rows, the user is told and nothing is returned, so
    // callers never receive an empty list.
    if (liste && liste->groupes.empty()) {
        dialogues().information(u"Il n'y a aucune réservation correspondant à votre demande."_qs);
        return std::nullopt;
    }
    return liste;
}

} // namespace velorin
