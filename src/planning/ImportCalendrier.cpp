// The import of a platform's calendar, once read, into the planning: its events matched with
// what the feed imported before, and the reservations and closures created, moved and deleted
// through the reservations' own rules.

#include "planning/ImportCalendrier.h"

#include "base/DatesFr.h"
#include "base/Erreur.h"
#include "base/Horloge.h"
#include "reservations/Contacts.h"
#include "reservations/Ecritures.h"
#include "reservations/Reservations.h"
#include "store/AccesDonnees.h"
#include "store/BaseDonnees.h"
#include "store/DMCommun.h"
#include "store/DMVelorin.h"
#include "store/Dialecte.h"
#include "store/Options.h"
#include "store/RequetePreparee.h"

#include <QCryptographicHash>
#include <QHash>
#include <QSet>
#include <QSqlQuery>

#include <algorithm>
#include <memory>

namespace velorin::importCalendrier {

using dialecte::lireDate;
using dialecte::valeurDate;

namespace {

const QString tableElements = QStringLiteral("ElementFlux");

// An event's identity as stored (250 characters): a longer one keeps its beginning and a digest
// of the whole, so that two long UIDs sharing their first 250 characters stay apart.
QString cleEvenement(const QString& uid)
{
    if (uid.size() <= 250) return uid;
    const QByteArray empreinte = QCryptographicHash::hash(uid.toUtf8(), QCryptographicHash::Sha256).toHex();
    return uid.left(185) + u"~"_qs + QString::fromLatin1(empreinte);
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

} // namespace

QString tronquer(const QString& texte, int taille)
{
    return texte.left(taille);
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

namespace {

// The reconciliation of one feed with its calendar, inside the sync's transaction.
class Reconciliation {
public:
    Reconciliation(DMVelorin& dm, const TFluxCalendrier& flux, ResultatSynchro& resultat)
        : dm_(dm)
        , b_(dm.commun().base())
        , flux_(flux)
        , r_(resultat)
        , aujourdhui_(dm.commun().services().horloge.aujourdhui())
        , lot_(dm.reservations(), flux.IdPrest)
    {
    }

    void executer(const CalendrierLu& lu);

private:
    int contactPlateforme();
    void lireElements();
    void lireOccupation(const QList<EvenementICal>& evenements);
    bool completee(const QSqlQuery& q, const Element& e) const;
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

    DMVelorin& dm_;
    BaseDonnees& b_;
    const TFluxCalendrier& flux_;
    ResultatSynchro& r_;
    QDate aujourdhui_;
    int idContact_ = -1;
    // The reservations and nights of the feed's accommodation: their rules, and who holds
    // each night.
    LotSejours lot_;
    // Element identifiers taken by block: one allocation per sync instead of one per row.
    int identifiantElement();
    int prochainElement_ = 0;
    int elementsRestants_ = 0;
    int besoin_ = 1; // the size of a block: the events without a reservation yet
    QList<Element> elements_;

    // A first sync writes tens of thousands of rows: reservations, nights and elements are
    // sent by groups, and written before anything reads, changes or deletes them
    // (ecrireEnAttente).
    void ecrireEnAttente();
    std::unique_ptr<InsertionGroupee> ajouts_;
};

void Reconciliation::ecrireEnAttente()
{
    lot_.Envoyer();
    if (ajouts_) ajouts_->terminer();
}

int Reconciliation::identifiantElement()
{
    if (elementsRestants_ == 0) {
        elementsRestants_ = std::max(1, besoin_);
        prochainElement_ = dm_.acces().allouerIdentifiants(tableElements, elementsRestants_);
    }
    --elementsRestants_;
    return prochainElement_++;
}

int Reconciliation::contactPlateforme()
{
    const QVariant existant
        = b_.valeur(QStringLiteral("SELECT MIN(Identifiant) FROM Contact WHERE TypeContact = ? AND Societe = ?"),
            {TypeContact::OrganismeExterieur, flux_.Libelle});
    if (existant.isValid() && !existant.isNull()) return existant.toInt();
    const int id = dm_.acces().allouerIdentifiant(QStringLiteral("Contact"));
    ecritures::inserer(b_, QStringLiteral("Contact"),
        {{QStringLiteral("Identifiant"), id}, {QStringLiteral("TypeContact"), TypeContact::OrganismeExterieur},
            {QStringLiteral("Nom"), flux_.Libelle}, {QStringLiteral("Societe"), flux_.Libelle},
            {QStringLiteral("Langue"), dm_.options().memoire().LangueDef}, {QStringLiteral("NumModif"), 0}});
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
    lot_.LireNuits(debut, fin);
}

int Reconciliation::creer(const EvenementICal& e, const Periode& p)
{
    const bool reservation = !fermeture(e);
    SejourSansPrix sejour;
    sejour.DateDeb = p.debut;
    sejour.DateFin = p.fin;
    sejour.IdContact = reservation ? contact() : -1;
    sejour.Etat = etat(!reservation);
    sejour.Remarque = remarqueEvenement(e);
    // A platform's booking: the platform collects the tourist tax, until the owner says otherwise.
    sejour.TaxePlateforme = reservation;
    return lot_.Creer(sejour);
}

void Reconciliation::deplacer(Element& e, const Periode& p)
{
    SejourSansPrix sejour;
    sejour.DateDeb = p.debut;
    sejour.DateFin = p.fin;
    sejour.IdContact = fermeture(e) ? -1 : e.IdContact;
    sejour.Etat = etat(fermeture(e));
    lot_.Deplacer(e.IdReservation, sejour);
    b_.executer(QStringLiteral("UPDATE ElementFlux SET DateDeb = ?, DateFin = ? WHERE Identifiant = ?"),
        {valeurDate(p.debut), valeurDate(p.fin), e.Identifiant});
    e.DateDeb = p.debut;
    e.DateFin = p.fin;
}

void Reconciliation::supprimer(const Element& e)
{
    // Only reservations the owner never completed get here: no lines, receipts, invoice or group.
    lot_.Supprimer(e.IdReservation);
    supprimerElement(e);
}

void Reconciliation::ajouterElement(
    const EvenementICal& ev, const Periode& p, int statut, int idReservation, int idGenant)
{
    if (!ajouts_)
        ajouts_ = std::make_unique<InsertionGroupee>(b_,
            QStringLiteral("INSERT INTO ElementFlux (Identifiant, IdFlux, UID, DateDeb, DateFin, Resume, Statut, "
                           "IdReservation, IdContact, IdGenant) VALUES "),
            QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    ajouts_->ajouter({identifiantElement(), flux_.Identifiant, ev.UID, valeurDate(p.debut), valeurDate(p.fin),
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
        const int occupant = lot_.Occupant(jour);
        return occupant >= 0 && !siennes.contains(occupant) ? occupant : -1;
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
            lot_.ChangerRemarque(e.IdReservation, remarque);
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
    for (QDate jour = ev.DateDeb; jour <= ev.DateFin; jour = jour.addDays(1)) occupants.insert(lot_.Occupant(jour));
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
    lot_.Prevoir(besoin_);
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
                lot_.Reduire(e.IdReservation, ev.DateDeb, ev.DateFin);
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
void ecrireCalendrier(DMVelorin& dm, const TFluxCalendrier& flux, const CalendrierLu& calendrier,
    const QDateTime& maintenant, bool accepterVide, ResultatSynchro& resultat)
{
    BaseDonnees& b = dm.commun().base();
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

} // namespace velorin::importCalendrier
