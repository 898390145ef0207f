/*
 * Manages the accommodations' platform calendar feeds (FluxCalendrier rows): it lists, loads,
 * validates, saves and deletes them, and it synchronises them into the planning. A sync first
 * reads each calendar, over http(s), webcal or from a local file, outside any transaction, and
 * parses it as iCal. It then writes the result through importCalendrier::ecrireCalendrier inside a
 * transaction, or records the failure with enregistrerEchec. SynchroniserTout reads every active
 * feed before writing them all in one transaction, and writes feed by feed if that transaction
 * fails. Conflits reads back the feed elements left in conflict status.
 */
#include "planning/CalendriersPlateformes.h"

#include "base/DatesFr.h"
#include "base/Dialogues.h"
#include "base/Erreur.h"
#include "base/Horloge.h"
#include "planning/ImportCalendrier.h"
#include "planning/LectureICal.h"
#include "reseau/Transfert.h"
#include "reservations/Ecritures.h"
#include "store/AccesDonnees.h"
#include "store/BaseDonnees.h"
#include "store/DMCommun.h"
#include "store/DMVelorin.h"
#include "store/Dialecte.h"
#include "store/NumModif.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QUrl>

#include <algorithm>

namespace velorin {

namespace {

using dialecte::lireDate;
using dialecte::valeurBooleen;
using dialecte::valeurDate;

using importCalendrier::ecrireCalendrier;
using importCalendrier::enregistrerEchec;
using importCalendrier::guillemets;
using importCalendrier::libelleOccupant;
using importCalendrier::periode;
using importCalendrier::StatutConflit;
using importCalendrier::tableFlux;

// reussi is true only when contenu holds the whole calendar. Otherwise erreur is the French reason
// shown in the feed's result line.
struct Telechargement {
    bool reussi = false;
    QByteArray contenu;
    QString erreur;
};

// Checks the file's size before opening it, so an oversized file is never read.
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
    // Reads one byte more than the limit, so a file that grew after the size check is still caught
    // by the test below.
    t.contenu = fichier.read(CalendriersPlateformes::tailleMaximale + 1);
    if (t.contenu.size() > CalendriersPlateformes::tailleMaximale) {
        t.erreur = u"le calendrier dépasse la taille permise (5 Mo)"_qs;
        return t;
    }
    t.reussi = true;
    return t;
}

// The first matching rule wins, and any status not listed gets the generic message. For example,
// 404 and 410 both give "introuvable", 503 gives the server error, and 418 gives the last message.
QString raisonHttp(long code)
{
    if (code == 404 || code == 410)
        return u"le calendrier est introuvable à cette adresse (réponse %1 du serveur)"_qs.arg(code);
    if (code == 401 || code == 403) return u"le serveur refuse l'accès au calendrier (réponse %1)"_qs.arg(code);
    if (code >= 500) return u"le serveur de la plateforme est en erreur (réponse %1)"_qs.arg(code);
    // A 3xx reaching here came without any client error message; the too-many-redirects case is
    // handled before this call in lireCalendrier.
    if (code >= 300 && code < 400)
        return u"le serveur renvoie vers une autre adresse sans la donner (réponse %1)"_qs.arg(code);
    return u"le serveur a répondu %1 au lieu du calendrier"_qs.arg(code);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Texts

QString ConflitFlux::texte() const
{
    // Falls back to the UID when the event has no summary, and names the occupant only when
    // libelleOccupant found one.
    QString t = Libelle + u", "_qs + NomPrest + u" : "_qs + guillemets(Resume.isEmpty() ? UID : Resume) + u" "_qs
        + periode(DateDeb, DateFin) + u", nuits déjà prises"_qs;
    if (!LibelleGenant.isEmpty()) t += u" par "_qs + LibelleGenant;
    return t;
}

QString ResultatSynchro::ligne() const
{
    const QString nom = NomPrest + u" / "_qs + Libelle + u" : "_qs;
    // A failed feed shows only its reason; its counters are not printed.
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

CalendriersPlateformes::CalendriersPlateformes(DMVelorin& dm)
    : dm_(dm)
{
}

// Matches anywhere in the summary, ignoring case. Word boundaries keep "enclosed" from matching
// "closed", while "CLOSED - Not available" matches. Unicode properties make accented letters count
// as word characters, so the boundary after "fermée" or "bloqués" still holds.
bool CalendriersPlateformes::estIndisponibilite(const QString& resume)
{
    // Airbnb "Airbnb (Not available)", Booking.com "CLOSED - Not available", Abritel/Vrbo
    // "Blocked", and their French words.
    static const QRegularExpression forme(
        QStringLiteral("not available|unavailable|\\bblocked\\b|\\bclosed\\b|indisponible|non disponible|"
                       "pas disponible|\\bbloqu[ée]e?s?\\b|\\bferm[ée]e?s?\\b|\\bfermeture\\b"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    // The pattern is static, so it is compiled once for every call.
    return forme.match(resume).hasMatch();
}

namespace {

// Columns are read by name, so this only works on a query selecting colonnesFlux. DerniereSync
// stays unset when DateSync cannot be read, whatever HeureSync holds.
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

// Every feed SELECT shares this list and the F alias, so lireFlux finds each column it reads.
const QString colonnesFlux = QStringLiteral(
    "F.Identifiant, F.IdPrest, F.Adresse, F.Libelle, F.Actif, F.Genre, F.DateSync, F.HeureSync, F.NbAjoutes, "
    "F.NbDeplaces, F.NbSupprimes, F.NbAdoptes, F.NbConflits, F.DerniereErreur, F.NumModif");

} // namespace

QList<TFluxCalendrier> CalendriersPlateformes::ListeFlux(int idPrest)
{
    return operationSignalee(dm_.commun().services().dialogues,
        u"Erreur lors de la lecture des calendriers des plateformes"_qs, QList<TFluxCalendrier>(), [&] {
            QList<TFluxCalendrier> liste;
            // Passing -1 lists the feeds of every accommodation. The value is bound twice because
            // the placeholder appears twice.
            QSqlQuery q = dm_.commun().base().executer(u"SELECT "_qs + colonnesFlux
                    + u" FROM FluxCalendrier F WHERE ? = -1 OR F.IdPrest = ? ORDER BY F.IdPrest, F.Libelle, F.Identifiant"_qs,
                {idPrest, idPrest});
            while (q.next()) liste.append(lireFlux(q));
            return liste;
        });
}

TFluxCalendrier CalendriersPlateformes::ChargerFlux(int identifiant)
{
    return operationSignalee(dm_.commun().services().dialogues,
        u"Erreur lors de la lecture d'un calendrier de plateforme"_qs, TFluxCalendrier(), [&] {
            QSqlQuery q = dm_.commun().base().executer(
                u"SELECT "_qs + colonnesFlux + u" FROM FluxCalendrier F WHERE F.Identifiant = ?"_qs, {identifiant});
            // An unknown identifier gives a default-constructed feed, not an error.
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
        // A file: URL with no local path is Invalide.
        return lue.isEmpty() ? GenreAdresse::Invalide : GenreAdresse::Fichier;
    }
    if (QFileInfo(a).isAbsolute() && !a.contains(u"://")) {
        lue = a;
        return GenreAdresse::Fichier;
    }
    return GenreAdresse::Invalide;
}

} // namespace

// Returns the first French message that applies, or an empty string when the feed can be saved.
// Length limits apply to the trimmed texts. An unknown IdPrest gives the same message as a
// prestation whose TypePrest is not 0.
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
    BaseDonnees& b = dm_.commun().base();
    const QVariant type
        = b.valeur(QStringLiteral("SELECT TypePrest FROM prestation WHERE Identifiant = ?"), {flux.IdPrest});
    if (!type.isValid() || type.toInt() != 0) return u"Vous devez choisir un hébergement."_qs;
    // Identifiant <> ? excludes the feed's own row, so saving an existing feed again does not
    // count as a duplicate. The comparison uses the trimmed address, which is how EnregistrerFlux
    // stores it.
    if (b.valeur(QStringLiteral("SELECT 1 FROM FluxCalendrier WHERE IdPrest = ? AND Adresse = ? AND Identifiant <> ?"),
             {flux.IdPrest, adresse, flux.Identifiant})
            .isValid())
        return u"Ce calendrier est déjà lu pour cet hébergement."_qs;
    return {};
}

// Validation runs before any transaction, and an exception during it becomes a warning like any
// other refusal. The caller's feed is replaced by the written copy only after a successful commit,
// so after a failure it keeps what the user typed.
bool CalendriersPlateformes::EnregistrerFlux(TFluxCalendrier& flux)
{
    Dialogues& dialogues = dm_.commun().services().dialogues;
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
              BaseDonnees& b = dm_.commun().base();
              Transaction transaction(b);
              const ecritures::Valeurs valeurs{{QStringLiteral("IdPrest"), ecrit.IdPrest},
                  {QStringLiteral("Adresse"), ecrit.Adresse}, {QStringLiteral("Libelle"), ecrit.Libelle},
                  {QStringLiteral("Actif"), valeurBooleen(ecrit.Actif)}, {QStringLiteral("Genre"), ecrit.Genre}};
              if (ecrit.Identifiant > 0) {
                  // NumModif is advanced from the value the caller read, before the row is
                  // updated, inside the same transaction.
                  ecrit.NumModif = numModif::avancer(b, tableFlux, ecrit.Identifiant, ecrit.NumModif);
                  ecritures::modifier(b, tableFlux, valeurs, QStringLiteral("Identifiant = ?"), {ecrit.Identifiant});
              } else {
                  // A new row gets its identifier from the allocator, zero counters, an empty
                  // error and NumModif 0.
                  ecrit.Identifiant = dm_.acces().allouerIdentifiant(tableFlux);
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

// A feed's elements are deleted before the feed, in one transaction, so the two deletions succeed
// or fail together.
bool CalendriersPlateformes::SupprimerFlux(int identifiant)
{
    return operationSignalee(dm_.commun().services().dialogues,
        u"Erreur lors de la suppression d'un calendrier de plateforme"_qs, false, [&] {
            BaseDonnees& b = dm_.commun().base();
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

// A feed's calendar as read, or the French reason it could not be.
struct Lecture {
    CalendrierLu calendrier;
    // Empty exactly when calendrier was downloaded and parsed as valid; callers test only this
    // field.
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
        // A local file reports its progress once, with the received size equal to the total.
        if (t.reussi && suivi.telechargement) suivi.telechargement(rang, t.contenu.size(), t.contenu.size());
        break;
    case GenreAdresse::Http: {
        ClientHttp client(delais);
        if (suivi.telechargement)
            client.setReception([&](qint64 recu, qint64 total) { return suivi.telechargement(rang, recu, total); });
        t.reussi = client.telecharger(adresse, CalendriersPlateformes::tailleMaximale, t.contenu);
        const long code = client.codeHttp();
        // The checks run in this order and the first match wins: size limit, interruption, total
        // timeout, redirect loop, other client message, then the HTTP status. The timeout message
        // rounds up to whole seconds, so 60000 ms gives 60 and 60500 ms gives 61.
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
        // A download that returned true but left a reason is still a failure.
        t.reussi = t.reussi && t.erreur.isEmpty();
        break;
    }
    }
    Lecture lecture;
    lecture.erreur = t.erreur;
    if (t.reussi) {
        // Parsing happens only after a complete download; a parse failure replaces the empty
        // reason with the parser's own.
        lecture.calendrier = lireICal(t.contenu);
        if (!lecture.calendrier.valide) lecture.erreur = lecture.calendrier.erreur;
    }
    return lecture;
}

// The result of a feed before its sync: which feed, and nothing done.
ResultatSynchro resultatVide(const ResultatSynchro& r)
{
    // Keeps the feed's identification but none of its counters or error, so a failed write never
    // reports partial counts.
    ResultatSynchro vide;
    vide.IdFlux = r.IdFlux;
    vide.Libelle = r.Libelle;
    vide.NomPrest = r.NomPrest;
    return vide;
}

// The sync of one feed in its own transaction: a failure leaves it as it was, recorded.
ResultatSynchro ecrireSeul(DMVelorin& dm, const TFluxCalendrier& flux, const Lecture& lecture,
    const QDateTime& maintenant, bool accepterVide, const ResultatSynchro& depart)
{
    // A read error skips the write and goes straight to recording the failure. A write error
    // discards the partial result and records the failure in a second transaction, so the feed's
    // error is stored even though its changes were not.
    BaseDonnees& b = dm.commun().base();
    ResultatSynchro resultat = resultatVide(depart);
    QString erreur = lecture.erreur;
    if (erreur.isEmpty()) {
        try {
            Transaction transaction(b);
            ecrireCalendrier(dm, flux, lecture.calendrier, maintenant, accepterVide, resultat);
            transaction.valider();
            return resultat;
        } catch (const std::exception& e) {
            // The prepared queries of the failed write are finished before the failure is
            // recorded.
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
    BaseDonnees& b = dm_.commun().base();
    try {
        QSqlQuery q
            = b.executer(u"SELECT "_qs + colonnesFlux + u" FROM FluxCalendrier F WHERE F.Identifiant = ?"_qs, {idFlux});
        if (!q.next()) {
            resultat.erreur = u"le calendrier n'existe plus"_qs;
            return resultat;
        }
        flux = lireFlux(q);
        // The query is finished before the next query runs on the same database.
        q.finish();
        resultat.Libelle = flux.Libelle;
        resultat.NomPrest
            = b.valeur(QStringLiteral("SELECT Nom FROM prestation WHERE Identifiant = ?"), {flux.IdPrest}).toString();
    } catch (const std::exception& e) {
        resultat.erreur = texteErreur(e);
        return resultat;
    }
    // A single feed always reports its progress with rank 0.
    const Lecture lecture = lireCalendrier(flux, 0, suivi, delais());
    return ecrireSeul(dm_, flux, lecture, dm_.commun().services().horloge.maintenant(), accepterVide, resultat);
}

QList<ResultatSynchro> CalendriersPlateformes::SynchroniserTout(const SuiviSynchro& suivi)
{
    QList<ResultatSynchro> resultats;
    QList<TFluxCalendrier> actifs;
    BaseDonnees& b = dm_.commun().base();
    try {
        // Feeds with bookings before those of blocks only: a block then closes the nights around
        // the bookings instead of a booking finding its nights closed.
        QSqlQuery q = b.executer(u"SELECT "_qs + colonnesFlux
                + u" FROM FluxCalendrier F WHERE F.Actif = ? ORDER BY CASE WHEN F.Genre = ? THEN 1 ELSE 0 END, "
                  u"F.IdPrest, "
                  "F.Libelle, F.Identifiant"_qs,
            {valeurBooleen(true), GenreFlux::Blocages});
        while (q.next()) actifs.append(lireFlux(q));
        // The query is finished before the per-feed name lookups run on the same database.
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
        // A single result with no feed identification, because no feed could be listed.
        return {echec};
    }

    // Every calendar is read first, outside any transaction.
    QList<Lecture> lectures;
    for (qsizetype i = 0; i < actifs.size(); ++i) {
        const int rang = int(i);
        if (suivi.debutFlux) suivi.debutFlux(rang, int(actifs.size()), actifs[i]);
        // Downloads run one after another, each reporting its rank and the total number of feeds.
        lectures.append(lireCalendrier(actifs[i], rang, suivi, delais()));
    }

    // Then every change is written in one transaction: one commit instead of one per feed, and
    // the planning never shows half a sync. Should anything fail to be written, each feed is
    // written again in its own transaction, so that the others still go in.
    if (suivi.ecriture) suivi.ecriture();
    // One timestamp covers every feed of this sync.
    const QDateTime maintenant = dm_.commun().services().horloge.maintenant();
    QList<ResultatSynchro> ensemble;
    try {
        Transaction transaction(b);
        for (qsizetype i = 0; i < actifs.size(); ++i) {
            // Results are collected in ensemble and copied into resultats only after the commit.
            // If the commit fails, resultats still holds each feed's name for the fallback.
            ResultatSynchro r = resultatVide(resultats[i]);
            if (lectures[i].erreur.isEmpty()) {
                // Here an empty calendar is never accepted. Only Synchroniser passes its caller's
                // choice.
                ecrireCalendrier(dm_, actifs[i], lectures[i].calendrier, maintenant, false, r);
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
        // The fallback reuses the calendars already read, so nothing is downloaded twice.
        for (qsizetype i = 0; i < actifs.size(); ++i)
            resultats[i] = ecrireSeul(dm_, actifs[i], lectures[i], maintenant, false, resultats[i]);
    }
    // finFlux is called after all writing is done, in feed order, with the final results.
    for (qsizetype i = 0; i < resultats.size(); ++i)
        if (suivi.finFlux) suivi.finFlux(int(i), resultats[i]);
    return resultats;
}

QList<ConflitFlux> CalendriersPlateformes::Conflits()
{
    return operationSignalee(dm_.commun().services().dialogues,
        u"Erreur lors de la lecture des conflits des calendriers"_qs, QList<ConflitFlux>(), [&] {
            QList<ConflitFlux> liste;
            BaseDonnees& b = dm_.commun().base();
            // Only feeds that are still active are included. The LEFT JOIN keeps a conflict even
            // when its prestation row is gone, in which case NomPrest is empty. Results are
            // ordered by start date.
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
            // Occupant labels are looked up only after the query is finished, because
            // libelleOccupant runs its own queries on the same database.
            for (ConflitFlux& c : liste) c.LibelleGenant = libelleOccupant(b, c.IdGenant);
            return liste;
        });
}

} // namespace velorin
