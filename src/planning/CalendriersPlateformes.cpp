#include "planning/CalendriersPlateformes.h"

#include "base/DatesFr.h"
#include "base/Dialogues.h"
#include "base/Erreur.h"
#include "base/Horloge.h"
#include "planning/LectureICal.h"
#include "reseau/Transfert.h"
#include "reservations/Contacts.h"
#include "reservations/Ecritures.h"
#include "reservations/Reservations.h"
#include "store/AccesDonnees.h"
#include "store/BaseDonnees.h"
#include "store/DMCommun.h"
#include "store/Dialecte.h"
#include "store/NumModif.h"
#include "store/Options.h"
#include "store/RequetePreparee.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <QUrl>

#include <algorithm>

namespace velorin {

namespace {

using dialecte::lireDate;
using dialecte::valeurBooleen;
using dialecte::valeurDate;

const QString tableFlux = QStringLiteral("FluxCalendrier");
const QString tableElements = QStringLiteral("ElementFlux");

// What became of an event (column Statut of ElementFlux).
constexpr int StatutImporte = 0; // the sync keeps its reservation or closure in line with the event
constexpr int StatutAdopte = 1; // completed by the owner since: left alone
constexpr int StatutConflit = 2; // nights it wants are held: those are not imported
constexpr int StatutParti = 3; // adopted, then gone from the calendar: known again if it comes back

QString tronquer(const QString& texte, int taille)
{
    return texte.left(taille);
}

// An event's identity as stored (250 characters): a longer one keeps its beginning and a digest
// of the whole, so that two long UIDs sharing their first 250 characters stay apart.
QString cleEvenement(const QString& uid)
{
    if (uid.size() <= 250) return uid;
    const QByteArray empreinte = QCryptographicHash::hash(uid.toUtf8(), QCryptographicHash::Sha256).toHex();
    return uid.left(185) + u"~"_qs + QString::fromLatin1(empreinte);
}

QString periode(const QDate& debut, const QDate& fin)
{
    // Shown as a stay: from the arrival to the departure, the day after the last night.
    return u"du "_qs + dates::courte(debut) + u" au "_qs + dates::courte(fin.addDays(1));
}

QString guillemets(const QString& texte)
{
    return u"« "_qs + texte + u" »"_qs;
}

// The remark of an imported reservation: the event's summary and description on one line.
QString remarqueEvenement(const EvenementICal& e)
{
    QString texte = e.Resume.simplified();
    const QString description = e.Description.simplified();
    if (!description.isEmpty()) texte += (texte.isEmpty() ? QString() : u" - "_qs) + description;
    return tronquer(texte, 250);
}

struct Periode {
    QDate debut;
    QDate fin;
};

bool chevauche(const QDate& d1, const QDate& f1, const QDate& d2, const QDate& f2)
{
    return d1 <= f2 && d2 <= f1;
}

// An event as last read, with the state of its reservation.
struct Element {
    int Identifiant = -1;
    QString UID;
    QDate DateDeb;
    QDate DateFin;
    QString Resume;
    int Statut = StatutImporte;
    int IdReservation = -1;
    int IdContact = -1;
    int IdGenant = -1;
    bool reservationExiste = false;
    bool completee = false; // the owner made it his own
    bool traite = false;
};

struct Telechargement {
    bool reussi = false;
    QByteArray contenu;
    QString erreur;
};

Telechargement lireFichierLocal(const QString& chemin)
{
    Telechargement t;
    QFile fichier(chemin);
    if (!QFileInfo(chemin).isFile()) {
        t.erreur = u"le fichier "_qs + chemin + u" est introuvable"_qs;
        return t;
    }
    if (fichier.size() > CalendriersPlateformes::tailleMaximale) {
        t.erreur = u"le calendrier dépasse la taille permise (5 Mo)"_qs;
        return t;
    }
    if (!fichier.open(QIODevice::ReadOnly)) {
        t.erreur = u"le fichier "_qs + chemin + u" ne peut pas être lu"_qs;
        return t;
    }
    t.contenu = fichier.read(CalendriersPlateformes::tailleMaximale + 1);
    if (t.contenu.size() > CalendriersPlateformes::tailleMaximale) {
        t.erreur = u"le calendrier dépasse la taille permise (5 Mo)"_qs;
        return t;
    }
    t.reussi = true;
    return t;
}

QString raisonHttp(long code)
{
    if (code == 404 || code == 410)
        return u"le calendrier est introuvable à cette adresse (réponse %1 du serveur)"_qs.arg(code);
    if (code == 401 || code == 403) return u"le serveur refuse l'accès au calendrier (réponse %1)"_qs.arg(code);
    if (code >= 500) return u"le serveur de la plateforme est en erreur (réponse %1)"_qs.arg(code);
    if (code >= 300 && code < 400)
        return u"le serveur renvoie vers une autre adresse sans la donner (réponse %1)"_qs.arg(code);
    return u"le serveur a répondu %1 au lieu du calendrier"_qs.arg(code);
}

// "la réservation n° 12 du 10/06/2026 au 16/06/2026 (Jean Dupont)", or "la fermeture du …".
QString libelleOccupant(BaseDonnees& b, int identifiant)
{
    QSqlQuery q
        = b.executer(QStringLiteral("SELECT R.DateDeb, R.DateFin, R.Etat, C.Nom, C.Prenom FROM Reservation R "
                                    "LEFT JOIN Contact C ON C.Identifiant = R.IdContact WHERE R.Identifiant = ?"),
            {identifiant});
    if (!q.next()) return u"la réservation n° %1"_qs.arg(identifiant);
    const QString dates = periode(lireDate(q.value(0)), lireDate(q.value(1)));
    if (q.value(2).toInt() == EtatReservation::Fermee) return u"la fermeture "_qs + dates;
    const QString nom = (q.value(4).toString() + u" "_qs + q.value(3).toString()).trimmed();
    return u"la réservation n° %1 "_qs.arg(identifiant) + dates
        + (nom.isEmpty() ? QString() : u" ("_qs + nom + u")"_qs);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Texts

QString ConflitFlux::texte() const
{
    QString t = Libelle + u", "_qs + NomPrest + u" : "_qs + guillemets(Resume.isEmpty() ? UID : Resume) + u" "_qs
        + periode(DateDeb, DateFin) + u", nuits déjà prises"_qs;
    if (!LibelleGenant.isEmpty()) t += u" par "_qs + LibelleGenant;
    return t;
}

QString ResultatSynchro::ligne() const
{
    const QString nom = NomPrest + u" / "_qs + Libelle + u" : "_qs;
    if (!reussi) return nom + u"échec, "_qs + erreur;
    return nom
        + u"ajouts %1, déplacements %2, suppressions %3, adoptions %4, conflits %5"_qs.arg(ajoutes)
              .arg(deplaces)
              .arg(supprimes)
              .arg(adoptes)
              .arg(conflits);
}

// ---------------------------------------------------------------------------------------------
// Feeds

CalendriersPlateformes::CalendriersPlateformes(DMCommun& commun, AccesDonnees& acces, GestionOptions& options)
    : commun_(commun)
    , acces_(acces)
    , options_(options)
{
}

bool CalendriersPlateformes::estIndisponibilite(const QString& resume)
{
    // Airbnb "Airbnb (Not available)", Booking.com "CLOSED - Not available", Abritel/Vrbo
    // "Blocked", and their French words.
    static const QRegularExpression forme(
        QStringLiteral("not available|unavailable|\\bblocked\\b|\\bclosed\\b|indisponible|non disponible|"
                       "pas disponible|\\bbloqu[ée]e?s?\\b|\\bferm[ée]e?s?\\b|\\bfermeture\\b"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    return forme.match(resume).hasMatch();
}

namespace {

TFluxCalendrier lireFlux(const QSqlQuery& q)
{
    TFluxCalendrier f;
    f.Identifiant = q.value(QStringLiteral("Identifiant")).toInt();
    f.IdPrest = q.value(QStringLiteral("IdPrest")).toInt();
    f.Adresse = q.value(QStringLiteral("Adresse")).toString();
    f.Libelle = q.value(QStringLiteral("Libelle")).toString();
    f.Actif = q.value(QStringLiteral("Actif")).toBool();
    f.Genre = q.value(QStringLiteral("Genre")).toInt();
    const QDate jour = lireDate(q.value(QStringLiteral("DateSync")));
    if (jour.isValid())
        f.DerniereSync
            = QDateTime(jour, QTime::fromString(q.value(QStringLiteral("HeureSync")).toString(), Qt::ISODate));
    f.NbAjoutes = q.value(QStringLiteral("NbAjoutes")).toInt();
    f.NbDeplaces = q.value(QStringLiteral("NbDeplaces")).toInt();
    f.NbSupprimes = q.value(QStringLiteral("NbSupprimes")).toInt();
    f.NbAdoptes = q.value(QStringLiteral("NbAdoptes")).toInt();
    f.NbConflits = q.value(QStringLiteral("NbConflits")).toInt();
    f.DerniereErreur = q.value(QStringLiteral("DerniereErreur")).toString();
    f.NumModif = numModif::valeur(q.value(QStringLiteral("NumModif")));
    return f;
}

const QString colonnesFlux = QStringLiteral(
    "F.Identifiant, F.IdPrest, F.Adresse, F.Libelle, F.Actif, F.Genre, F.DateSync, F.HeureSync, F.NbAjoutes, "
    "F.NbDeplaces, F.NbSupprimes, F.NbAdoptes, F.NbConflits, F.DerniereErreur, F.NumModif");

} // namespace

QList<TFluxCalendrier> CalendriersPlateformes::ListeFlux(int idPrest)
{
    return operationSignalee(commun_.services().dialogues,
        u"Erreur lors de la lecture des calendriers des plateformes"_qs, QList<TFluxCalendrier>(), [&] {
            QList<TFluxCalendrier> liste;
            QSqlQuery q = commun_.base().executer(u"SELECT "_qs + colonnesFlux
                    + u" FROM FluxCalendrier F WHERE ? = -1 OR F.IdPrest = ? ORDER BY F.IdPrest, F.Libelle, F.Identifiant"_qs,
                {idPrest, idPrest});
            while (q.next()) liste.append(lireFlux(q));
            return liste;
        });
}

TFluxCalendrier CalendriersPlateformes::ChargerFlux(int identifiant)
{
    return operationSignalee(commun_.services().dialogues,
        u"Erreur lors de la lecture d'un calendrier de plateforme"_qs, TFluxCalendrier(), [&] {
            QSqlQuery q = commun_.base().executer(
                u"SELECT "_qs + colonnesFlux + u" FROM FluxCalendrier F WHERE F.Identifiant = ?"_qs, {identifiant});
            return q.next() ? lireFlux(q) : TFluxCalendrier();
        });
}

namespace {

enum class GenreAdresse { Http, Fichier, Invalide };

// The address as it is read: http(s) (webcal is HTTPS under another name), or a local file.
GenreAdresse genreAdresse(const QString& adresse, QString& lue)
{
    const QString a = adresse.trimmed();
    const QString minuscules = a.toLower();
    if (minuscules.startsWith(u"https://") || minuscules.startsWith(u"http://")) {
        lue = a;
        return QUrl(a, QUrl::StrictMode).isValid() && !QUrl(a).host().isEmpty() ? GenreAdresse::Http
                                                                                : GenreAdresse::Invalide;
    }
    if (minuscules.startsWith(u"webcal://")) {
        lue = u"https://"_qs + a.mid(9);
        return QUrl(lue).isValid() && !QUrl(lue).host().isEmpty() ? GenreAdresse::Http : GenreAdresse::Invalide;
    }
    if (minuscules.startsWith(u"file:")) {
        lue = QUrl(a).toLocalFile();
        return lue.isEmpty() ? GenreAdresse::Invalide : GenreAdresse::Fichier;
    }
    if (QFileInfo(a).isAbsolute() && !a.contains(u"://")) {
        lue = a;
        return GenreAdresse::Fichier;
    }
    return GenreAdresse::Invalide;
}

} // namespace

QString CalendriersPlateformes::VerifierFlux(const TFluxCalendrier& flux)
{
    const QString adresse = flux.Adresse.trimmed();
    const QString libelle = flux.Libelle.trimmed();
    if (adresse.isEmpty()) return u"Vous devez renseigner l'adresse du calendrier."_qs;
    if (adresse.size() > 250) return u"L'adresse du calendrier ne doit pas dépasser 250 caractères."_qs;
    QString lue;
    if (genreAdresse(adresse, lue) == GenreAdresse::Invalide)
        return u"L'adresse du calendrier doit commencer par https://, http:// ou file://, ou être le chemin "
               "complet d'un fichier."_qs;
    if (libelle.isEmpty()) return u"Vous devez renseigner le nom de la plateforme."_qs;
    if (libelle.size() > 50) return u"Le nom de la plateforme ne doit pas dépasser 50 caractères."_qs;
    if (flux.Genre != GenreFlux::Reservations && flux.Genre != GenreFlux::Blocages && flux.Genre != GenreFlux::Mixte)
        return u"Vous devez choisir si le calendrier donne des réservations ou des périodes bloquées."_qs;
    BaseDonnees& b = commun_.base();
    const QVariant type
        = b.valeur(QStringLiteral("SELECT TypePrest FROM prestation WHERE Identifiant = ?"), {flux.IdPrest});
    if (!type.isValid() || type.toInt() != 0) return u"Vous devez choisir un hébergement."_qs;
    if (b.valeur(QStringLiteral("SELECT 1 FROM FluxCalendrier WHERE IdPrest = ? AND Adresse = ? AND Identifiant <> ?"),
             {flux.IdPrest, adresse, flux.Identifiant})
            .isValid())
        return u"Ce calendrier est déjà lu pour cet hébergement."_qs;
    return {};
}

bool CalendriersPlateformes::EnregistrerFlux(TFluxCalendrier& flux)
{
    Dialogues& dialogues = commun_.services().dialogues;
    QString raison;
    try {
        raison = VerifierFlux(flux);
    } catch (const std::exception& e) {
        raison = u"Erreur lors de l'enregistrement d'un calendrier de plateforme : "_qs + texteErreur(e);
    }
    if (!raison.isEmpty()) {
        dialogues.avertissement(raison);
        return false;
    }
    TFluxCalendrier ecrit = flux;
    ecrit.Adresse = ecrit.Adresse.trimmed();
    ecrit.Libelle = ecrit.Libelle.trimmed();
    const bool fait
        = operationSignalee(dialogues, u"Erreur lors de l'enregistrement d'un calendrier de plateforme"_qs, false, [&] {
              BaseDonnees& b = commun_.base();
              Transaction transaction(b);
              const ecritures::Valeurs valeurs{{QStringLiteral("IdPrest"), ecrit.IdPrest},
                  {QStringLiteral("Adresse"), ecrit.Adresse}, {QStringLiteral("Libelle"), ecrit.Libelle},
                  {QStringLiteral("Actif"), valeurBooleen(ecrit.Actif)}, {QStringLiteral("Genre"), ecrit.Genre}};
              if (ecrit.Identifiant > 0) {
                  ecrit.NumModif = numModif::avancer(b, tableFlux, ecrit.Identifiant, ecrit.NumModif);
                  ecritures::modifier(b, tableFlux, valeurs, QStringLiteral("Identifiant = ?"), {ecrit.Identifiant});
              } else {
                  ecrit.Identifiant = acces_.allouerIdentifiant(tableFlux);
                  ecrit.NumModif = 0;
                  ecritures::Valeurs nouvelles = valeurs;
                  nouvelles.prepend({QStringLiteral("Identifiant"), ecrit.Identifiant});
                  nouvelles.append({{QStringLiteral("NbAjoutes"), 0}, {QStringLiteral("NbDeplaces"), 0},
                      {QStringLiteral("NbSupprimes"), 0}, {QStringLiteral("NbAdoptes"), 0},
                      {QStringLiteral("NbConflits"), 0}, {QStringLiteral("DerniereErreur"), QString()},
                      {QStringLiteral("NumModif"), 0}});
                  ecritures::inserer(b, tableFlux, nouvelles);
              }
              transaction.valider();
              return true;
          });
    if (fait) flux = ecrit;
    return fait;
}

bool CalendriersPlateformes::SupprimerFlux(int identifiant)
{
    return operationSignalee(
        commun_.services().dialogues, u"Erreur lors de la suppression d'un calendrier de plateforme"_qs, false, [&] {
            BaseDonnees& b = commun_.base();
            Transaction transaction(b);
            b.executer(QStringLiteral("DELETE FROM ElementFlux WHERE IdFlux = ?"), {identifiant});
            b.executer(QStringLiteral("DELETE FROM FluxCalendrier WHERE Identifiant = ?"), {identifiant});
            transaction.valider();
            return true;
        });
}

// ---------------------------------------------------------------------------------------------
// Sync

namespace {

// What the writing of a feed uses.
struct Donnees {
    DMCommun& commun;
    AccesDonnees& acces;
    GestionOptions& options;
};

// The reconciliation of one feed with its calendar, inside the sync's transaction.
class Reconciliation {
public:
    Reconciliation(const Donnees& dm, const TFluxCalendrier& flux, ResultatSynchro& resultat)
        : dm_(dm)
        , b_(dm.commun.base())
        , flux_(flux)
        , r_(resultat)
        , aujourdhui_(dm.commun.services().horloge.aujourdhui())
    {
        const OptionsMemoire& options = dm.options.memoire();
        taux1_ = options.Taux1;
        taux2_ = options.Taux2;
    }

    void executer(const CalendrierLu& lu);

private:
    int contactPlateforme();
    void lireElements();
    void lireOccupation(const QList<EvenementICal>& evenements);
    bool completee(const QSqlQuery& q, const Element& e) const;
    void ecrireNuits(int idReservation, const QDate& debut, const QDate& fin, int etat);
    void oterNuits(int idReservation, const QDate& debut, const QDate& fin);
    int creer(const EvenementICal& e, const Periode& p);
    void deplacer(Element& e, const Periode& p);
    void supprimer(const Element& e);
    void ajouterElement(const EvenementICal& ev, const Periode& p, int statut, int idReservation, int idGenant);
    void supprimerElement(const Element& e);
    void reconcilierEvenement(const EvenementICal& ev, QList<Element*> anciens);
    bool echo(const EvenementICal& ev);

    // Whether an event is a closure rather than a guest's booking, as the feed's kind says.
    bool fermeture(const EvenementICal& e) const
    {
        if (flux_.Genre == GenreFlux::Mixte) return CalendriersPlateformes::estIndisponibilite(e.Resume);
        return flux_.Genre == GenreFlux::Blocages;
    }
    // An element of a closure has no contact.
    static bool fermeture(const Element& e) { return e.IdContact <= 0; }
    static int etat(bool fermee) { return fermee ? EtatReservation::Fermee : EtatReservation::Reserve; }
    // The platform's contact, created with the first booking.
    int contact()
    {
        if (idContact_ < 0) idContact_ = contactPlateforme();
        return idContact_;
    }

    Donnees dm_;
    BaseDonnees& b_;
    const TFluxCalendrier& flux_;
    ResultatSynchro& r_;
    QDate aujourdhui_;
    double taux1_ = 0;
    double taux2_ = 0;
    int idContact_ = -1;
    // Identifiers taken by block: one allocation per table and sync instead of one per row.
    struct Reserve {
        int prochain = 0;
        int restants = 0;
    };
    int identifiant(const QString& table);
    QHash<QString, Reserve> reserves_;
    int besoin_ = 1; // the size of a block: the events without a reservation yet
    QList<Element> elements_;
    QHash<QDate, int> occupation_; // night → reservation holding it, for the feed's accommodation

    // A first sync writes tens of thousands of rows: reservations, nights and elements are
    // sent by groups, and written before anything reads, changes or deletes them
    // (ecrireEnAttente).
    InsertionGroupee& insertion(std::unique_ptr<InsertionGroupee>& i, const QString& debut, const QString& ligne);
    void ecrireEnAttente();
    std::unique_ptr<InsertionGroupee> reservations_;
    std::unique_ptr<InsertionGroupee> nuits_;
    std::unique_ptr<InsertionGroupee> ajouts_;
};

InsertionGroupee& Reconciliation::insertion(
    std::unique_ptr<InsertionGroupee>& i, const QString& debut, const QString& ligne)
{
    if (!i) i = std::make_unique<InsertionGroupee>(b_, debut, ligne);
    return *i;
}

void Reconciliation::ecrireEnAttente()
{
    for (auto* i : {&reservations_, &nuits_, &ajouts_})
        if (*i) (*i)->terminer();
}

int Reconciliation::identifiant(const QString& table)
{
    Reserve& r = reserves_[table];
    if (r.restants == 0) {
        r.restants = std::max(1, besoin_);
        r.prochain = dm_.acces.allouerIdentifiants(table, r.restants);
    }
    --r.restants;
    return r.prochain++;
}

int Reconciliation::contactPlateforme()
{
    const QVariant existant
        = b_.valeur(QStringLiteral("SELECT MIN(Identifiant) FROM Contact WHERE TypeContact = ? AND Societe = ?"),
            {TypeContact::OrganismeExterieur, flux_.Libelle});
    if (existant.isValid() && !existant.isNull()) return existant.toInt();
    const int id = dm_.acces.allouerIdentifiant(QStringLiteral("Contact"));
    ecritures::inserer(b_, QStringLiteral("Contact"),
        {{QStringLiteral("Identifiant"), id}, {QStringLiteral("TypeContact"), TypeContact::OrganismeExterieur},
            {QStringLiteral("Nom"), flux_.Libelle}, {QStringLiteral("Societe"), flux_.Libelle},
            {QStringLiteral("Langue"), dm_.options.memoire().LangueDef}, {QStringLiteral("NumModif"), 0}});
    return id;
}

bool Reconciliation::completee(const QSqlQuery& q, const Element& e) const
{
    // Whatever the sync would not have written itself: a guest, a price or a payment, lines,
    // an invoice or a group, another state, other dates or accommodations.
    if (q.value(QStringLiteral("RIdContact")).toInt() != e.IdContact) return true;
    if (q.value(QStringLiteral("PrixTotal")).toDouble() != 0 || q.value(QStringLiteral("DejaPaye")).toDouble() != 0)
        return true;
    if (q.value(QStringLiteral("REtat")).toInt() != etat(fermeture(e))) return true;
    if (!q.value(QStringLiteral("NumFac")).toString().trimmed().isEmpty()) return true;
    if (q.value(QStringLiteral("IdReg")).toInt() > 0) return true;
    if (lireDate(q.value(QStringLiteral("RDateDeb"))) != e.DateDeb
        || lireDate(q.value(QStringLiteral("RDateFin"))) != e.DateFin)
        return true;
    return q.value(QStringLiteral("Lignes")).toInt() > 0 || q.value(QStringLiteral("Ailleurs")).toInt() > 0;
}

void Reconciliation::lireElements()
{
    QSqlQuery q = b_.executer(
        QStringLiteral(
            "SELECT E.Identifiant, E.UID, E.DateDeb, E.DateFin, E.Resume, E.Statut, E.IdReservation, E.IdContact, "
            "E.IdGenant, R.Identifiant AS RId, R.IdContact AS RIdContact, R.DateDeb AS RDateDeb, R.DateFin AS "
            "RDateFin, "
            "R.PrixTotal, R.DejaPaye, R.NumFac, R.IdReg, "
            "(SELECT MIN(P.Etat) FROM Planning P WHERE P.IdReservation = R.Identifiant) AS REtat, "
            "(SELECT COUNT(*) FROM PrestCompl L WHERE L.IdReservation = R.Identifiant) "
            "+ (SELECT COUNT(*) FROM Repas M WHERE M.IdReservation = R.Identifiant) AS Lignes, "
            "(SELECT COUNT(*) FROM Planning P WHERE P.IdReservation = R.Identifiant AND P.IdPrest <> ?) AS Ailleurs "
            "FROM ElementFlux E LEFT JOIN Reservation R ON R.Identifiant = E.IdReservation "
            "WHERE E.IdFlux = ? ORDER BY E.DateDeb, E.Identifiant"),
        {flux_.IdPrest, flux_.Identifiant});
    while (q.next()) {
        Element e;
        e.Identifiant = q.value(0).toInt();
        e.UID = q.value(1).toString();
        e.DateDeb = lireDate(q.value(2));
        e.DateFin = lireDate(q.value(3));
        e.Resume = q.value(4).toString();
        e.Statut = q.value(5).toInt();
        e.IdReservation = q.value(6).toInt();
        e.IdContact = q.value(7).toInt();
        e.IdGenant = q.value(8).toInt();
        e.reservationExiste = !q.value(9).isNull();
        e.completee = e.reservationExiste && e.Statut == StatutImporte && completee(q, e);
        elements_.append(e);
    }
}

void Reconciliation::lireOccupation(const QList<EvenementICal>& evenements)
{
    QDate debut;
    QDate fin;
    const auto etendre = [&](const QDate& d, const QDate& f) {
        if (!debut.isValid() || d < debut) debut = d;
        if (!fin.isValid() || f > fin) fin = f;
    };
    for (const EvenementICal& e : evenements) etendre(e.DateDeb, e.DateFin);
    for (const Element& e : elements_) etendre(e.DateDeb, e.DateFin);
    if (!debut.isValid()) return;
    QSqlQuery q = b_.executer(
        QStringLiteral("SELECT Jour, IdReservation FROM Planning WHERE IdPrest = ? AND Jour >= ? AND Jour <= ?"),
        {flux_.IdPrest, valeurDate(debut), valeurDate(fin)});
    while (q.next()) occupation_.insert(lireDate(q.value(0)), q.value(1).toInt());
}

void Reconciliation::ecrireNuits(int idReservation, const QDate& debut, const QDate& fin, int etat)
{
    InsertionGroupee& nuits = insertion(nuits_,
        QStringLiteral("INSERT INTO Planning (Jour, IdPrest, IdReservation, IdTarif, Etat, PrixUnit, HT1, HT2, TVA1, "
                       "TVA2, TTC1, TTC2, Taux1, Taux2) VALUES "),
        QStringLiteral("(?, ?, ?, -1, ?, 0, 0, 0, 0, 0, 0, 0, ?, ?)"));
    for (QDate jour = debut; jour <= fin; jour = jour.addDays(1)) {
        nuits.ajouter({valeurDate(jour), flux_.IdPrest, idReservation, etat, taux1_, taux2_});
        occupation_.insert(jour, idReservation);
    }
}

void Reconciliation::oterNuits(int idReservation, const QDate& debut, const QDate& fin)
{
    ecrireEnAttente();
    b_.executer(QStringLiteral("DELETE FROM Planning WHERE IdReservation = ?"), {idReservation});
    for (QDate jour = debut; jour <= fin; jour = jour.addDays(1))
        if (occupation_.value(jour, -1) == idReservation) occupation_.remove(jour);
}

int Reconciliation::creer(const EvenementICal& e, const Periode& p)
{
    const int id = identifiant(QStringLiteral("Reservation"));
    const bool reservation = !fermeture(e);
    const int idContact = reservation ? contact() : -1;
    insertion(reservations_,
        QStringLiteral("INSERT INTO Reservation (Identifiant, IdContact, DateDeb, DateFin, PrixTotal, HT1, HT2, TVA1, "
                       "TVA2, TTC1, TTC2, Taux1, Taux2, NbPers, Acompte, DejaPaye, Remarque, AvecAcompte, TypeRemise, "
                       "ValRemise, Etat, IdCom, MontantCom, DateSaisie, IdReg, NumModif, TaxePlateforme) VALUES "),
        QStringLiteral("(?, ?, ?, ?, 0, 0, 0, 0, 0, 0, 0, ?, ?, 0, 0, 0, ?, ?, 0, 0, ?, -1, 0, ?, 0, 0, ?)"))
        // A platform's booking: the platform collects the tourist tax, until the owner says otherwise.
        .ajouter({id, idContact, valeurDate(p.debut), valeurDate(p.fin), reservation ? taux1_ : 0.0,
            reservation ? taux2_ : 0.0, remarqueEvenement(e), valeurBooleen(false), etat(!reservation),
            valeurDate(aujourdhui_), valeurBooleen(reservation)});
    ecrireNuits(id, p.debut, p.fin, etat(!reservation));
    return id;
}

void Reconciliation::deplacer(Element& e, const Periode& p)
{
    oterNuits(e.IdReservation, e.DateDeb, e.DateFin);
    b_.executer(QStringLiteral("UPDATE Reservation SET DateDeb = ?, DateFin = ?, NumModif = COALESCE(NumModif, 0) + 1 "
                               "WHERE Identifiant = ?"),
        {valeurDate(p.debut), valeurDate(p.fin), e.IdReservation});
    ecrireNuits(e.IdReservation, p.debut, p.fin, etat(fermeture(e)));
    b_.executer(QStringLiteral("UPDATE ElementFlux SET DateDeb = ?, DateFin = ? WHERE Identifiant = ?"),
        {valeurDate(p.debut), valeurDate(p.fin), e.Identifiant});
    e.DateDeb = p.debut;
    e.DateFin = p.fin;
}

void Reconciliation::supprimer(const Element& e)
{
    // Only reservations the owner never completed get here: no lines, receipts, invoice or group.
    oterNuits(e.IdReservation, e.DateDeb, e.DateFin);
    b_.executer(QStringLiteral("DELETE FROM Reservation WHERE Identifiant = ?"), {e.IdReservation});
    supprimerElement(e);
}

void Reconciliation::ajouterElement(
    const EvenementICal& ev, const Periode& p, int statut, int idReservation, int idGenant)
{
    insertion(ajouts_,
        QStringLiteral("INSERT INTO ElementFlux (Identifiant, IdFlux, UID, DateDeb, DateFin, Resume, Statut, "
                       "IdReservation, IdContact, IdGenant) VALUES "),
        QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"))
        .ajouter({identifiant(tableElements), flux_.Identifiant, ev.UID, valeurDate(p.debut), valeurDate(p.fin),
            tronquer(ev.Resume, 250), statut, idReservation, fermeture(ev) ? -1 : contact(), idGenant});
}

void Reconciliation::supprimerElement(const Element& e)
{
    ecrireEnAttente();
    b_.executer(QStringLiteral("DELETE FROM ElementFlux WHERE Identifiant = ?"), {e.Identifiant});
}

// The nights an event wants are its free runs: a night held by another reservation or closure
// is not taken. For a closure that is all (the night is closed to the platform anyway, and the
// platforms send the owner's own published stays back as blocks); for a booking, the held
// nights are a conflict, reported until they are free, while the free ones are imported and
// the nights it already holds are kept.
void Reconciliation::reconcilierEvenement(const EvenementICal& ev, QList<Element*> anciens)
{
    QSet<int> siennes;
    for (const Element* e : anciens) siennes.insert(e->IdReservation);
    const auto genant = [&](const QDate& jour) {
        const auto it = occupation_.constFind(jour);
        return it != occupation_.cend() && !siennes.contains(*it) ? *it : -1;
    };

    QList<Periode> voulues;
    int idGenant = -1;
    Periode prises;
    for (QDate jour = ev.DateDeb; jour <= ev.DateFin; jour = jour.addDays(1)) {
        const int g = genant(jour);
        if (g >= 0) {
            if (idGenant < 0) {
                idGenant = g;
                prises.debut = jour;
            }
            prises.fin = jour;
            continue;
        }
        if (!voulues.isEmpty() && voulues.last().fin == jour.addDays(-1))
            voulues.last().fin = jour;
        else
            voulues.append({jour, jour});
    }
    if (!fermeture(ev) && idGenant >= 0 && !(voulues.isEmpty() && anciens.isEmpty() && echo(ev))) {
        ecrireEnAttente();
        const QString genantTexte = libelleOccupant(b_, idGenant);
        ajouterElement(ev, prises, StatutConflit, -1, idGenant);
        ++r_.conflits;
        const QString nom = guillemets(ev.Resume.isEmpty() ? ev.UID : ev.Resume);
        if (voulues.isEmpty())
            r_.remarques.append(
                u"Conflit : l'événement %1 %2 n'est pas importé, ses nuits sont déjà prises par %3."_qs.arg(
                    nom, periode(ev.DateDeb, ev.DateFin), genantTexte));
        else
            r_.remarques.append(
                u"Conflit : l'événement %1 %2 n'est importé qu'en partie, les nuits %3 sont déjà prises par %4."_qs.arg(
                    nom, periode(ev.DateDeb, ev.DateFin), periode(prises.debut, prises.fin), genantTexte));
    }

    const QString remarque = remarqueEvenement(ev);
    bool deplace = false;
    const qsizetype communs = std::min(anciens.size(), voulues.size());
    for (qsizetype i = 0; i < communs; ++i) {
        Element& e = *anciens[i];
        if (e.DateDeb != voulues[i].debut || e.DateFin != voulues[i].fin) {
            deplacer(e, voulues[i]);
            deplace = true;
        }
        if (e.UID != ev.UID || e.Resume != tronquer(ev.Resume, 250)) {
            ecrireEnAttente();
            b_.executer(QStringLiteral("UPDATE ElementFlux SET UID = ?, Resume = ? WHERE Identifiant = ?"),
                {ev.UID, tronquer(ev.Resume, 250), e.Identifiant});
            b_.executer(QStringLiteral("UPDATE Reservation SET Remarque = ? WHERE Identifiant = ? AND "
                                       "(Remarque IS NULL OR Remarque <> ?)"),
                {remarque, e.IdReservation, remarque});
        }
    }
    if (deplace) ++r_.deplaces;
    for (qsizetype i = communs; i < voulues.size(); ++i) {
        const int id = creer(ev, voulues[i]);
        ajouterElement(ev, voulues[i], StatutImporte, id, -1);
        ++r_.ajoutes;
    }
    for (qsizetype i = communs; i < anciens.size(); ++i) {
        supprimer(*anciens[i]);
        ++r_.supprimes;
    }
}

bool Reconciliation::echo(const EvenementICal& ev)
{
    // Platforms send the owner's published stays and closures back; a booking whose every night
    // is held by stays lying wholly within it only repeats them.
    QSet<int> occupants;
    for (QDate jour = ev.DateDeb; jour <= ev.DateFin; jour = jour.addDays(1))
        occupants.insert(occupation_.value(jour, -1));
    if (occupants.contains(-1)) return false;
    ecrireEnAttente();
    for (int id : std::as_const(occupants)) {
        QSqlQuery q
            = b_.executer(QStringLiteral("SELECT MIN(Jour), MAX(Jour) FROM Planning WHERE IdReservation = ?"), {id});
        if (!q.next() || lireDate(q.value(0)) < ev.DateDeb || lireDate(q.value(1)) > ev.DateFin) return false;
    }
    return true;
}

void Reconciliation::executer(const CalendrierLu& lu)
{
    lireElements();
    r_.remarques.append(lu.remarques);

    // Only the nights of a window around today are read: a feed's event may claim any date,
    // from year 1 to 9999, and each night is a row of the planning.
    const QDate debutFenetre = aujourdhui_.addDays(-CalendriersPlateformes::joursPasses);
    const QDate finFenetre = aujourdhui_.addDays(CalendriersPlateformes::joursAVenir);
    QList<EvenementICal> actifs;
    QSet<QString> annules;
    QSet<QString> refuses; // their reservations are left as they are
    for (EvenementICal e : lu.evenements) {
        e.UID = cleEvenement(e.UID);
        if (e.annule) {
            annules.insert(e.UID);
            continue;
        }
        if (e.DateFin < debutFenetre || e.DateDeb > finFenetre) continue;
        e.DateDeb = std::max(e.DateDeb, debutFenetre);
        e.DateFin = std::min(e.DateFin, finFenetre);
        const qint64 nuits = e.DateDeb.daysTo(e.DateFin) + 1;
        if (!fermeture(e) && nuits > CalendriersPlateformes::nuitsMaximales) {
            refuses.insert(e.UID);
            r_.remarques.append(
                u"L'événement %1 %2 n'est pas importé : %3 nuits, plus qu'un séjour ne peut en compter (%4)."_qs
                    .arg(guillemets(e.Resume.isEmpty() ? e.UID : e.Resume), periode(e.DateDeb, e.DateFin))
                    .arg(nuits)
                    .arg(CalendriersPlateformes::nuitsMaximales));
            continue;
        }
        actifs.append(e);
    }
    for (Element& e : elements_)
        if (refuses.contains(e.UID) && e.Statut != StatutConflit) e.traite = true;
    // Bookings first, then closures: a closure then closes the nights around the bookings
    // instead of a booking finding its nights closed.
    std::stable_sort(actifs.begin(), actifs.end(), [this](const EvenementICal& a, const EvenementICal& b) {
        const bool fa = fermeture(a);
        const bool fb = fermeture(b);
        return fa != fb ? fb : a.DateDeb < b.DateDeb;
    });
    lireOccupation(actifs);

    // Reservations the owner deleted are forgotten; the ones he completed are adopted.
    for (Element& e : elements_) {
        if (e.Statut != StatutConflit && !e.reservationExiste) {
            supprimerElement(e);
            e.traite = true;
        } else if (e.completee) {
            b_.executer(QStringLiteral("UPDATE ElementFlux SET Statut = ? WHERE Identifiant = ?"),
                {StatutAdopte, e.Identifiant});
            e.Statut = StatutAdopte;
            ++r_.adoptes;
            r_.remarques.append(
                u"La réservation %1 (%2) a été complétée depuis son import : elle est adoptée et la "
                "synchronisation ne la modifie plus."_qs.arg(periode(e.DateDeb, e.DateFin), flux_.Libelle));
        }
    }

    // Events by UID; then an event whose UID is new takes over an unmatched element of
    // overlapping dates and of its kind: platforms that publish a rolling block give it a new
    // UID each day.
    QHash<QString, QList<Element*>> parUid;
    for (Element& e : elements_)
        if (!e.traite && e.Statut != StatutConflit) parUid[e.UID].append(&e);
    QSet<QString> uidsActifs;
    for (const EvenementICal& e : actifs) uidsActifs.insert(e.UID);
    QHash<int, QList<Element*>> pourEvenement; // index in actifs → its elements
    for (qsizetype i = 0; i < actifs.size(); ++i) pourEvenement[int(i)] = parUid.value(actifs[i].UID);
    for (qsizetype i = 0; i < actifs.size(); ++i) {
        if (!pourEvenement[int(i)].isEmpty()) continue;
        for (Element& e : elements_) {
            if (e.traite || e.Statut != StatutImporte || uidsActifs.contains(e.UID) || annules.contains(e.UID))
                continue;
            if (fermeture(e) != fermeture(actifs[i])) continue;
            if (!chevauche(e.DateDeb, e.DateFin, actifs[i].DateDeb, actifs[i].DateFin)) continue;
            pourEvenement[int(i)].append(&e);
            uidsActifs.insert(e.UID); // taken
            break;
        }
    }
    besoin_ = 0;
    for (qsizetype i = 0; i < actifs.size(); ++i)
        if (pourEvenement[int(i)].isEmpty()) ++besoin_;
    QSet<const Element*> apparies;
    for (const auto& liste : std::as_const(pourEvenement))
        for (const Element* e : liste) apparies.insert(e);

    // What left the calendar goes first, so that its nights are free for the others.
    for (Element& e : elements_) {
        if (e.traite) continue;
        if (e.Statut == StatutConflit) {
            supprimerElement(e); // recomputed below from the events still there
            e.traite = true;
            continue;
        }
        if (apparies.contains(&e)) continue;
        e.traite = true;
        const bool annule = annules.contains(e.UID);
        if (e.Statut == StatutParti) {
            // Gone earlier and said then; forgotten once out of the window.
            if (e.DateFin < debutFenetre) supprimerElement(e);
        } else if (e.Statut == StatutAdopte) {
            r_.remarques.append(u"La réservation adoptée %1 (%2) %3 : elle reste dans le planning."_qs.arg(
                periode(e.DateDeb, e.DateFin), flux_.Libelle,
                annule ? u"est annulée sur la plateforme"_qs : u"n'est plus dans le calendrier"_qs));
            // Remembered, so that the event coming back is known as this reservation.
            b_.executer(QStringLiteral("UPDATE ElementFlux SET Statut = ? WHERE Identifiant = ?"),
                {StatutParti, e.Identifiant});
        } else if (!annule && e.DateFin < aujourdhui_) {
            // Platforms drop past stays from their calendars: the stay happened, it stays.
            supprimerElement(e);
        } else {
            supprimer(e);
            ++r_.supprimes;
        }
    }

    // Then the elements that change kind go, and those that move give up the nights outside
    // their event's new dates, before any event takes nights: two stays that swap dates in one
    // update are both imported.
    for (qsizetype i = 0; i < actifs.size(); ++i) {
        const EvenementICal& ev = actifs[i];
        QList<Element*>& anciens = pourEvenement[int(i)];
        const bool adopte = std::any_of(anciens.cbegin(), anciens.cend(),
            [](const Element* e) { return e->Statut == StatutAdopte || e->Statut == StatutParti; });
        if (adopte) continue;
        for (qsizetype j = anciens.size() - 1; j >= 0; --j) {
            Element& e = *anciens[j];
            if (fermeture(e) != fermeture(ev)) {
                e.traite = true;
                supprimer(e);
                ++r_.supprimes;
                anciens.removeAt(j);
            } else if (e.DateDeb < ev.DateDeb || e.DateFin > ev.DateFin) {
                ecrireEnAttente();
                b_.executer(QStringLiteral("DELETE FROM Planning WHERE IdReservation = ? AND (Jour < ? OR Jour > ?)"),
                    {e.IdReservation, valeurDate(ev.DateDeb), valeurDate(ev.DateFin)});
                for (QDate jour = e.DateDeb; jour <= e.DateFin; jour = jour.addDays(1))
                    if ((jour < ev.DateDeb || jour > ev.DateFin) && occupation_.value(jour, -1) == e.IdReservation)
                        occupation_.remove(jour);
            }
        }
    }

    for (qsizetype i = 0; i < actifs.size(); ++i) {
        const EvenementICal& ev = actifs[i];
        QList<Element*> anciens = pourEvenement.value(int(i));
        for (Element* e : anciens) e->traite = true;
        const auto adopte = std::find_if(anciens.cbegin(), anciens.cend(),
            [](const Element* e) { return e->Statut == StatutAdopte || e->Statut == StatutParti; });
        if (adopte != anciens.cend()) {
            const Element& e = **adopte;
            if (e.Statut == StatutParti)
                b_.executer(QStringLiteral("UPDATE ElementFlux SET Statut = ? WHERE Identifiant = ?"),
                    {StatutAdopte, e.Identifiant});
            if (e.DateDeb != ev.DateDeb || e.DateFin != ev.DateFin)
                r_.remarques.append(u"La réservation adoptée %1 (%2) diffère du calendrier, qui indique %3."_qs.arg(
                    periode(e.DateDeb, e.DateFin), flux_.Libelle, periode(ev.DateDeb, ev.DateFin)));
            continue;
        }
        std::sort(
            anciens.begin(), anciens.end(), [](const Element* a, const Element* b) { return a->DateDeb < b->DateDeb; });
        reconcilierEvenement(ev, anciens);
    }
    ecrireEnAttente();
}

} // namespace

namespace {

// A feed's calendar as read, or the French reason it could not be.
struct Lecture {
    CalendrierLu calendrier;
    QString erreur;
};

// Reads the feed's calendar, outside any transaction: a slow server never holds the database.
Lecture lireCalendrier(const TFluxCalendrier& flux, int rang, const SuiviSynchro& suivi, const ServeurDistant& delais)
{
    Telechargement t;
    QString adresse;
    switch (genreAdresse(flux.Adresse, adresse)) {
    case GenreAdresse::Invalide: t.erreur = u"l'adresse du calendrier n'est pas valide"_qs; break;
    case GenreAdresse::Fichier:
        t = lireFichierLocal(adresse);
        if (t.reussi && suivi.telechargement) suivi.telechargement(rang, t.contenu.size(), t.contenu.size());
        break;
    case GenreAdresse::Http: {
        ClientHttp client(delais);
        if (suivi.telechargement)
            client.setReception([&](qint64 recu, qint64 total) { return suivi.telechargement(rang, recu, total); });
        t.reussi = client.telecharger(adresse, CalendriersPlateformes::tailleMaximale, t.contenu);
        const long code = client.codeHttp();
        if (client.tropVolumineux())
            t.erreur = u"le calendrier dépasse la taille permise (5 Mo)"_qs;
        else if (client.erreur().genre == GenreErreurTransfert::Interrompu)
            t.erreur = u"la synchronisation a été arrêtée avant la fin du téléchargement"_qs;
        else if (client.erreur().genre == GenreErreurTransfert::DelaiDepasse && client.delaiTotalDepasse())
            t.erreur = u"le calendrier n'est pas arrivé en entier dans le délai de %1 secondes"_qs.arg(
                (delais.delaiTotalMs + 999) / 1000);
        else if (!client.erreur().message().isEmpty() && code >= 300 && code < 400)
            t.erreur = u"l'adresse renvoie vers une autre plus de 5 fois de suite"_qs;
        else if (!client.erreur().message().isEmpty())
            t.erreur = client.erreur().message();
        else if (!t.reussi)
            t.erreur = raisonHttp(code);
        t.reussi = t.reussi && t.erreur.isEmpty();
        break;
    }
    }
    Lecture lecture;
    lecture.erreur = t.erreur;
    if (t.reussi) {
        lecture.calendrier = lireICal(t.contenu);
        if (!lecture.calendrier.valide) lecture.erreur = lecture.calendrier.erreur;
    }
    return lecture;
}

// A failed feed keeps everything it had; only the time and the reason of the failure are
// written, inside the caller's transaction.
void enregistrerEchec(BaseDonnees& b, int idFlux, const QString& erreur, const QDateTime& maintenant)
{
    ecritures::modifier(b, tableFlux,
        {{QStringLiteral("DateSync"), valeurDate(maintenant.date())},
            {QStringLiteral("HeureSync"), dialecte::valeurHeure(maintenant.time())},
            {QStringLiteral("DerniereErreur"), tronquer(erreur, 250)}},
        QStringLiteral("Identifiant = ?"), {idFlux});
}

// Brings the planning in line with a calendar read and records the feed's sync, inside the
// caller's transaction; throws on failure. A calendar that suddenly holds no event at all while
// the feed has stays to come is more likely a platform's glitch than every guest cancelling:
// nothing is removed unless accepterVide (the owner confirmed).
void ecrireCalendrier(const Donnees& dm, const TFluxCalendrier& flux, const CalendrierLu& calendrier,
    const QDateTime& maintenant, bool accepterVide, ResultatSynchro& resultat)
{
    BaseDonnees& b = dm.commun.base();
    if (calendrier.evenements.isEmpty() && !accepterVide) {
        const int aVenir
            = b.valeur(QStringLiteral("SELECT COUNT(*) FROM ElementFlux E JOIN Reservation R ON "
                                      "R.Identifiant = E.IdReservation WHERE E.IdFlux = ? AND E.Statut = ? "
                                      "AND E.DateFin >= ?"),
                   {flux.Identifiant, StatutImporte, valeurDate(maintenant.date())})
                  .toInt();
        if (aVenir > 0) {
            resultat.videGarde = aVenir;
            resultat.erreur
                = u"le calendrier ne contient plus aucun événement : ses %1 séjours ou fermetures à venir sont "
                  "gardés, confirmez leur suppression depuis l'écran des calendriers des plateformes"_qs.arg(aVenir);
            enregistrerEchec(b, flux.Identifiant, resultat.erreur, maintenant);
            return;
        }
    }
    Reconciliation(dm, flux, resultat).executer(calendrier);
    resultat.conflits = b.valeur(QStringLiteral("SELECT COUNT(*) FROM ElementFlux WHERE IdFlux = ? AND Statut = ?"),
                             {flux.Identifiant, StatutConflit})
                            .toInt();
    ecritures::modifier(b, tableFlux,
        {{QStringLiteral("DateSync"), valeurDate(maintenant.date())},
            {QStringLiteral("HeureSync"), dialecte::valeurHeure(maintenant.time())},
            {QStringLiteral("NbAjoutes"), resultat.ajoutes}, {QStringLiteral("NbDeplaces"), resultat.deplaces},
            {QStringLiteral("NbSupprimes"), resultat.supprimes}, {QStringLiteral("NbAdoptes"), resultat.adoptes},
            {QStringLiteral("NbConflits"), resultat.conflits}, {QStringLiteral("DerniereErreur"), QString()}},
        QStringLiteral("Identifiant = ?"), {flux.Identifiant});
    resultat.reussi = true;
}

// The result of a feed before its sync: which feed, and nothing done.
ResultatSynchro resultatVide(const ResultatSynchro& r)
{
    ResultatSynchro vide;
    vide.IdFlux = r.IdFlux;
    vide.Libelle = r.Libelle;
    vide.NomPrest = r.NomPrest;
    return vide;
}

// The sync of one feed in its own transaction: a failure leaves it as it was, recorded.
ResultatSynchro ecrireSeul(const Donnees& dm, const TFluxCalendrier& flux, const Lecture& lecture,
    const QDateTime& maintenant, bool accepterVide, const ResultatSynchro& depart)
{
    BaseDonnees& b = dm.commun.base();
    ResultatSynchro resultat = resultatVide(depart);
    QString erreur = lecture.erreur;
    if (erreur.isEmpty()) {
        try {
            Transaction transaction(b);
            ecrireCalendrier(dm, flux, lecture.calendrier, maintenant, accepterVide, resultat);
            transaction.valider();
            return resultat;
        } catch (const std::exception& e) {
            b.terminerPreparees();
            resultat = resultatVide(depart);
            erreur = u"erreur lors de l'écriture dans le planning : "_qs + texteErreur(e);
        }
    }
    resultat.erreur = erreur;
    try {
        Transaction transaction(b);
        enregistrerEchec(b, flux.Identifiant, erreur, maintenant);
        transaction.valider();
    } catch (const std::exception&) {
        // The failure is already the result; the database refusing to record it changes nothing.
    }
    return resultat;
}

} // namespace

ResultatSynchro CalendriersPlateformes::Synchroniser(int idFlux, const SuiviSynchro& suivi, bool accepterVide)
{
    ResultatSynchro resultat;
    resultat.IdFlux = idFlux;
    TFluxCalendrier flux;
    BaseDonnees& b = commun_.base();
    try {
        QSqlQuery q
            = b.executer(u"SELECT "_qs + colonnesFlux + u" FROM FluxCalendrier F WHERE F.Identifiant = ?"_qs, {idFlux});
        if (!q.next()) {
            resultat.erreur = u"le calendrier n'existe plus"_qs;
            return resultat;
        }
        flux = lireFlux(q);
        q.finish();
        resultat.Libelle = flux.Libelle;
        resultat.NomPrest
            = b.valeur(QStringLiteral("SELECT Nom FROM prestation WHERE Identifiant = ?"), {flux.IdPrest}).toString();
    } catch (const std::exception& e) {
        resultat.erreur = texteErreur(e);
        return resultat;
    }
    const Lecture lecture = lireCalendrier(flux, 0, suivi, delais());
    return ecrireSeul(
        {commun_, acces_, options_}, flux, lecture, commun_.services().horloge.maintenant(), accepterVide, resultat);
}

QList<ResultatSynchro> CalendriersPlateformes::SynchroniserTout(const SuiviSynchro& suivi)
{
    QList<ResultatSynchro> resultats;
    QList<TFluxCalendrier> actifs;
    BaseDonnees& b = commun_.base();
    try {
        // Feeds with bookings before those of blocks only: a block then closes the nights around
        // the bookings instead of a booking finding its nights closed.
        QSqlQuery q = b.executer(u"SELECT "_qs + colonnesFlux
                + u" FROM FluxCalendrier F WHERE F.Actif = ? ORDER BY CASE WHEN F.Genre = ? THEN 1 ELSE 0 END, "
                  u"F.IdPrest, "
                  "F.Libelle, F.Identifiant"_qs,
            {valeurBooleen(true), GenreFlux::Blocages});
        while (q.next()) actifs.append(lireFlux(q));
        q.finish();
        for (const TFluxCalendrier& flux : std::as_const(actifs)) {
            ResultatSynchro r;
            r.IdFlux = flux.Identifiant;
            r.Libelle = flux.Libelle;
            r.NomPrest = b.valeur(QStringLiteral("SELECT Nom FROM prestation WHERE Identifiant = ?"), {flux.IdPrest})
                             .toString();
            resultats.append(r);
        }
    } catch (const std::exception& e) {
        ResultatSynchro echec;
        echec.erreur = u"les calendriers ne peuvent pas être lus : "_qs + texteErreur(e);
        return {echec};
    }

    // Every calendar is read first, outside any transaction.
    QList<Lecture> lectures;
    for (qsizetype i = 0; i < actifs.size(); ++i) {
        const int rang = int(i);
        if (suivi.debutFlux) suivi.debutFlux(rang, int(actifs.size()), actifs[i]);
        lectures.append(lireCalendrier(actifs[i], rang, suivi, delais()));
    }

    // Then every change is written in one transaction: one commit instead of one per feed, and
    // the planning never shows half a sync. Should anything fail to be written, each feed is
    // written again in its own transaction, so that the others still go in.
    if (suivi.ecriture) suivi.ecriture();
    const QDateTime maintenant = commun_.services().horloge.maintenant();
    QList<ResultatSynchro> ensemble;
    try {
        Transaction transaction(b);
        for (qsizetype i = 0; i < actifs.size(); ++i) {
            ResultatSynchro r = resultatVide(resultats[i]);
            if (lectures[i].erreur.isEmpty()) {
                ecrireCalendrier({commun_, acces_, options_}, actifs[i], lectures[i].calendrier, maintenant, false, r);
            } else {
                r.erreur = lectures[i].erreur;
                enregistrerEchec(b, actifs[i].Identifiant, r.erreur, maintenant);
            }
            ensemble.append(r);
        }
        transaction.valider();
        resultats = ensemble;
    } catch (const std::exception&) {
        b.terminerPreparees();
        for (qsizetype i = 0; i < actifs.size(); ++i)
            resultats[i]
                = ecrireSeul({commun_, acces_, options_}, actifs[i], lectures[i], maintenant, false, resultats[i]);
    }
    for (qsizetype i = 0; i < resultats.size(); ++i)
        if (suivi.finFlux) suivi.finFlux(int(i), resultats[i]);
    return resultats;
}

QList<ConflitFlux> CalendriersPlateformes::Conflits()
{
    return operationSignalee(commun_.services().dialogues, u"Erreur lors de la lecture des conflits des calendriers"_qs,
        QList<ConflitFlux>(), [&] {
            QList<ConflitFlux> liste;
            BaseDonnees& b = commun_.base();
            QSqlQuery q = b.executer(
                QStringLiteral("SELECT E.IdFlux, F.Libelle, F.IdPrest, P.Nom, E.UID, E.DateDeb, E.DateFin, E.Resume, "
                               "E.IdGenant FROM ElementFlux E JOIN FluxCalendrier F ON F.Identifiant = E.IdFlux "
                               "LEFT JOIN prestation P ON P.Identifiant = F.IdPrest "
                               "WHERE E.Statut = ? AND F.Actif = ? ORDER BY E.DateDeb, F.Libelle"),
                {StatutConflit, valeurBooleen(true)});
            while (q.next()) {
                ConflitFlux c;
                c.IdFlux = q.value(0).toInt();
                c.Libelle = q.value(1).toString();
                c.IdPrest = q.value(2).toInt();
                c.NomPrest = q.value(3).toString();
                c.UID = q.value(4).toString();
                c.DateDeb = lireDate(q.value(5));
                c.DateFin = lireDate(q.value(6));
                c.Resume = q.value(7).toString();
                c.IdGenant = q.value(8).toInt();
                liste.append(c);
            }
            q.finish();
            for (ConflitFlux& c : liste) c.LibelleGenant = libelleOccupant(b, c.IdGenant);
            return liste;
        });
}

} // namespace velorin
