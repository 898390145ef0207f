/*
 * Computes the lodger's register and tourist tax for one month and defines its print layout.
 * lirePrixTaxe checks the typed price. CalculerRegistreLogeur works inside one transaction: it
 * stores the price in the options when it has changed, reads the guests' stays that overlap the
 * period, and cuts them to the month. From those dates it counts nights, nuitées and tax, then
 * replaces the contents of Editions with these lines. Only after the commit is the in-memory price
 * updated. etatRegistreLogeur builds the columns with a total per month, and donneesRegistreLogeur
 * turns the lines into rows for that layout.
 */
#include "statistics/RegistreLogeur.h"

#include "base/DatesFr.h"
#include "base/Dialogues.h"
#include "reservations/Contacts.h"
#include "store/BaseDonnees.h"
#include "store/DMCommun.h"
#include "store/Dialecte.h"
#include "store/Options.h"
#include "store/RequetePreparee.h"

#include <QRegularExpression>

#include <QSqlQuery>
#include <tuple>

namespace velorin {

using dialecte::lireDate;
using dialecte::valeurDate;

// Accepts digits with an optional decimal part after a dot or a comma, or a separator followed by
// digits: "12,5" gives 12.5, ",5" gives 0.5 and "3." gives 3. Blank text and values below zero
// give nullopt.
std::optional<double> lirePrixTaxe(const QString& texte)
{
    static const QRegularExpression forme(QStringLiteral("^-?(\\d+([.,]\\d*)?|[.,]\\d+)$"));
    const QString t = texte.trimmed();
    if (!forme.match(t).hasMatch()) return std::nullopt;
    bool ok = false;
    const double prix = QString(t).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (!ok || prix < 0) return std::nullopt;
    return prix;
}

RegistreLogeur::RegistreLogeur(DMCommun& commun, GestionOptions& options)
    : commun_(commun)
    , options_(options)
{
}

// premier is taken as the first day of the month: the stays are cut at premier.addMonths(1).
TRegistreLogeur RegistreLogeur::CalculerRegistreLogeur(
    const QString& prixTexte, const QDate& dernier, const QDate& premier)
{
    TRegistreLogeur registre;
    const std::optional<double> prix = lirePrixTaxe(prixTexte);
    // An unreadable price leaves registre.prix at its default and is never stored; the user is
    // told it counts as zero.
    if (prix)
        registre.prix = *prix;
    else
        commun_.services().dialogues.information(
            u"Le prix de taxe de séjour indiqué est incorrect. Il sera remplacé par zéro dans cette édition."_qs);
    registre.SousTitre = u"Pour la période du "_qs + dates::courte(premier) + u" au "_qs + dates::courte(dernier);

    BaseDonnees& base = commun_.base();
    // Read and written under the write lock, in one transaction with the typed price: the lines
    // printed are the ones stored. Each commit waits for the disk, so the price is written
    // only when it changes.
    Transaction transaction(base);
    // True when the stored price already equals the typed one or has just been saved; only then is
    // the memory copy updated after the commit.
    bool prixEnregistre = false;
    if (prix) {
        Options options = options_.lire();
        prixEnregistre = options.PrixTaxeSej == *prix;
        if (!prixEnregistre) {
            options.PrixTaxeSej = *prix;
            prixEnregistre = options_.enregistrer(options, {QStringLiteral("PrixTaxeSej")});
        }
    }
    // Every stay overlapping the month, including one that begins before it and ends after it:
    // those arriving in the month, and those arriving earlier that still hold a night on its
    // first day (each night has its planning rows). Two index ranges instead of every stay
    // arrived before the month's end. The "+" keeps the reading on those ranges: through the
    // index of the reservations by contact, SQLite would read every guest's stays (a hundred
    // times slower on a large house).
    const QString colonnes = QStringLiteral("SELECT R.DateDeb, R.DateFin, C.Nom, C.Prenom, R.NbPers "
                                            "FROM Reservation R JOIN Contact C ON +R.IdContact = C.Identifiant "
                                            "WHERE C.TypeContact = ? ");
    // Parameters in order: for arrivals in the period, the contact type, premier and dernier; for
    // earlier arrivals, the contact type and then premier three times. The branches split on
    // DateDeb against premier, so UNION ALL never returns a stay twice. The sort is by arrival,
    // departure, then name.
    QSqlQuery requete
        = base.executer(colonnes + QStringLiteral("AND R.DateDeb >= ? AND R.DateDeb <= ? UNION ALL ") + colonnes
                + QStringLiteral("AND R.DateDeb < ? AND R.DateFin >= ? "
                                 "AND R.Identifiant IN (SELECT IdReservation FROM Planning WHERE Jour = ?) "
                                 "ORDER BY 1, 2, 3"),
            {TypeContact::Hote, valeurDate(premier), valeurDate(dernier), TypeContact::Hote, valeurDate(premier),
                valeurDate(premier), valeurDate(premier)});
    // First day of the next month: the departure bound, which is excluded.
    const QDate suivant = premier.addMonths(1);
    const QString mois = dates::formater(u"mmmm yyyy"_qs, premier);
    while (requete.next()) {
        TLigneRegistre l;
        l.Ident1 = premier.month();
        // Lines are numbered from 1 in query order.
        l.Ident2 = static_cast<int>(registre.lignes.size()) + 1;
        // The caption is the trimmed first name, a space, then the name.
        l.Intitule1 = requete.value(3).toString().trimmed() + QLatin1Char(' ') + requete.value(2).toString();
        l.Intitule2 = mois;
        const QDate debut = lireDate(requete.value(0));
        const QDate fin = lireDate(requete.value(1));
        // Arrival is moved up to premier, and departure is DateFin + 1 capped at the next month. A
        // stay from 28 February to DateFin 3 March gives 1 to 4 March, so 3 nights in March.
        l.Date1 = debut < premier ? premier : debut;
        l.Date2 = fin.addDays(1) > suivant ? suivant : fin.addDays(1);
        l.Valeur1 = requete.value(4).toDouble();
        l.Valeur2 = static_cast<double>(l.Date1.daysTo(l.Date2));
        // Tax = persons × nights × price. For example, 2 persons for 3 nights at 1.50 give 9.00 of
        // tax and 6 nuitées.
        l.Valeur3 = l.Valeur1 * (l.Valeur2 * registre.prix);
        l.Valeur4 = l.Valeur2 * l.Valeur1;
        registre.lignes.append(l);
    }
    // Editions is emptied and refilled inside the same transaction as the reading; Intitule3 is
    // written as an empty text.
    base.executer(QStringLiteral("DELETE FROM Editions"));
    InsertionGroupee insertion(base,
        QStringLiteral("INSERT INTO Editions (Ident1, Ident2, Intitule1, Intitule2, Intitule3, Date1, Date2, Valeur1, "
                       "Valeur2, Valeur3, Valeur4) VALUES "),
        QStringLiteral("(?, ?, ?, ?, '', ?, ?, ?, ?, ?, ?)"));
    for (const TLigneRegistre& l : registre.lignes)
        insertion.ajouter({l.Ident1, l.Ident2, l.Intitule1, l.Intitule2, valeurDate(l.Date1), valeurDate(l.Date2),
            l.Valeur1, l.Valeur2, l.Valeur3, l.Valeur4});
    // The grouped insert is finished before valider, so every row is part of the commit.
    insertion.terminer();
    transaction.valider();
    // Runs after the commit, and only when the price is stored.
    if (prixEnregistre) options_.setPrixTaxeSejMemoire(*prix);
    return registre;
}

namespace {

Place texte(
    const QString& nom, const QRectF& cadre, const QString& valeur, double taille, int alignement = Qt::AlignCenter)
{
    return placeTexte(nom, cadre, valeur, taille, alignement);
}

// A 10 pt data field, vertically centred; TypePlace::Calcul is used for the month sums.
Place champ(const QString& nom, const QRectF& cadre, const QString& colonne, const QString& format, int alignement,
    TypePlace type = TypePlace::Champ)
{
    Place p = texte(nom, cadre, {}, 10, alignement | Qt::AlignVCenter);
    p.type = type;
    p.champ = colonne;
    p.format = format;
    return p;
}

Place trait(const QString& nom, const QRectF& cadre)
{
    Place p;
    p.type = TypePlace::Ligne;
    p.nom = nom;
    p.cadre = cadre;
    // Rules are 0.75 thick.
    p.epaisseur = 0.75;
    return p;
}

// Columns of the register, in millimetres across the printable width.
struct ColonneRegistre {
    double x;
    double largeur;
};
// The columns follow one another without gaps, each x being the previous x plus its width, and the
// last one ends at 197.3 mm.
constexpr ColonneRegistre kArrivee{0, 23};
constexpr ColonneRegistre kDepart{23, 23};
constexpr ColonneRegistre kNom{46, 69};
constexpr ColonneRegistre kPers{115, 19};
constexpr ColonneRegistre kNuits{134, 19};
constexpr ColonneRegistre kNuitees{153, 21};
constexpr ColonneRegistre kTaxe{174, 23.3};

QRectF cadre(const ColonneRegistre& c, double y, double h, double marge = 0)
{
    // The margin trims both sides: kNom with a margin of 1 gives x 47 and width 67.
    return {c.x + marge, y, c.largeur - 2 * marge, h};
}

} // namespace

Etat etatRegistreLogeur()
{
    Etat etat;
    etat.nom = QStringLiteral("RegistreLogeur");
    etat.marge = 6.35;
    const double largeur = etat.largeurUtile();

    Bande& entete = etat.ajouter(TypeBande::EntetePage, 30, QStringLiteral("Entete"));
    entete.ajouter(texte(QStringLiteral("Titre"), QRectF(0, 0, largeur, 8), u"Registre du logeur"_qs, 14));
    entete.ajouter(texte(QStringLiteral("SousTitreRegistre"), QRectF(0, 8, largeur, 7), {}, 12));
    // Column titles between two lines: "Dates" spans arrival and departure.
    const double haut = 18;
    entete.ajouter(trait(QStringLiteral("TraitHaut"), QRectF(0, haut, largeur, 0)));
    // "Dates" spans the 46 mm of arrival and departure, with their own titles in the lower 6 mm.
    // The other titles fill the full 11 mm.
    entete.ajouter(
        texte(QStringLiteral("TitreDates"), QRectF(0, haut, kArrivee.largeur + kDepart.largeur, 5), u"Dates"_qs, 10));
    entete.ajouter(texte(QStringLiteral("TitreArrivee"), cadre(kArrivee, haut + 5, 6), u"Arrivée"_qs, 10));
    entete.ajouter(texte(QStringLiteral("TitreDepart"), cadre(kDepart, haut + 5, 6), u"Départ"_qs, 10));
    entete.ajouter(texte(QStringLiteral("TitreNom"), cadre(kNom, haut, 11), u"Nom et prénom"_qs, 10));
    entete.ajouter(texte(QStringLiteral("TitrePers"), cadre(kPers, haut, 11), u"Nb pers."_qs, 10));
    entete.ajouter(texte(QStringLiteral("TitreNuits"), cadre(kNuits, haut, 11), u"Nb nuits"_qs, 10));
    entete.ajouter(texte(QStringLiteral("TitreNuitees"), cadre(kNuitees, haut, 11), u"Nb nuitées"_qs, 10));
    entete.ajouter(texte(QStringLiteral("TitreTaxe"), cadre(kTaxe, haut, 11), u"Valeur taxe"_qs, 10));
    entete.ajouter(trait(QStringLiteral("TraitBas"), QRectF(0, haut + 11, largeur, 0)));
    // The header ends 1 mm below the lower rule: 18 + 12 = 30 mm.
    entete.hauteur = haut + 12;

    const int droite = Qt::AlignRight;
    Bande& detail = etat.ajouter(TypeBande::Detail, 5.5, QStringLiteral("Detail"));
    detail.ajouter(
        champ(QStringLiteral("Date1"), cadre(kArrivee, 0, 5.5), u"Date1"_qs, u"dd/MM/yyyy"_qs, Qt::AlignHCenter));
    detail.ajouter(
        champ(QStringLiteral("Date2"), cadre(kDepart, 0, 5.5), u"Date2"_qs, u"dd/MM/yyyy"_qs, Qt::AlignHCenter));
    detail.ajouter(champ(QStringLiteral("Intitule1"), cadre(kNom, 0, 5.5, 1), u"Intitule1"_qs, {}, Qt::AlignLeft));
    detail.ajouter(champ(QStringLiteral("Valeur1"), cadre(kPers, 0, 5.5, 1), u"Valeur1"_qs, u"##0"_qs, droite));
    detail.ajouter(champ(QStringLiteral("Valeur2"), cadre(kNuits, 0, 5.5, 1), u"Valeur2"_qs, u"# ##0"_qs, droite));
    detail.ajouter(champ(QStringLiteral("Valeur4"), cadre(kNuitees, 0, 5.5, 1), u"Valeur4"_qs, u"# ##0"_qs, droite));
    detail.ajouter(champ(QStringLiteral("Valeur3"), cadre(kTaxe, 0, 5.5, 1), u"Valeur3"_qs, u"# ##0.00"_qs, droite));

    // This footer is keyed on Ident1, the month number, and closes each month with its totals.
    Bande& pied = etat.ajouter(TypeBande::PiedGroupe, 9, QStringLiteral("PiedMois"));
    pied.champGroupe = QStringLiteral("Ident1");
    pied.ajouter(trait(QStringLiteral("TraitTotal"), QRectF(0, 1, largeur, 0)));
    // The caption reads LibelleTotal and ends 1 mm short of the persons column, giving 114 mm of
    // width.
    Place total
        = champ(QStringLiteral("TotalMois"), QRectF(0, 2, kPers.x - 1, 6), u"LibelleTotal"_qs, {}, Qt::AlignLeft);
    total.gras = true;
    pied.ajouter(total);
    // Sums are printed for persons, nuitées and tax; the nights column has none.
    for (auto [nom, c, format] : {std::tuple{u"Valeur1"_qs, kPers, u"# ##0"_qs},
             std::tuple{u"Valeur4"_qs, kNuitees, u"# ##0"_qs}, std::tuple{u"Valeur3"_qs, kTaxe, u"# ##0.00"_qs}}) {
        Place somme = champ(u"Somme"_qs + nom, cadre(c, 2, 6, 1), nom, format, droite, TypePlace::Calcul);
        somme.gras = true;
        pied.ajouter(somme);
    }
    return etat;
}

DonneesEtat donneesRegistreLogeur(const TRegistreLogeur& registre)
{
    DonneesEtat donnees;
    // The column order follows the values pushed for each line below.
    donnees.colonnes = {u"Ident1"_qs, u"Ident2"_qs, u"Intitule1"_qs, u"Intitule2"_qs, u"Date1"_qs, u"Date2"_qs,
        u"Valeur1"_qs, u"Valeur2"_qs, u"Valeur3"_qs, u"Valeur4"_qs, u"LibelleTotal"_qs};
    for (const TLigneRegistre& l : registre.lignes)
        donnees.lignes.push_back({l.Ident1, l.Ident2, l.Intitule1, l.Intitule2, l.Date1, l.Date2, l.Valeur1, l.Valeur2,
            l.Valeur3, l.Valeur4, u"Total "_qs + l.Intitule2});
    return donnees;
}

} // namespace velorin
