// Transfers through libcurl.

#include "reseau/Transfert.h"

#include <QCryptographicHash>
#include <QUrl>

#include <curl/curl.h>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace velorin {

namespace {

// Runs libcurl's global initialisation at most once per process, however many threads call it;
// certificatDuServeur and the SessionTransfert constructor both call it before creating any
// handle.
void initialiserBibliotheque()
{
    static std::once_flag fait;
    std::call_once(fait, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Read cursor over a byte array given to libcurl as upload data; only a pointer is kept, so the
// array must outlive the transfer.
struct Lecture {
    const QByteArray* contenu = nullptr;
    qsizetype position = 0;
};

// libcurl read callback: copies at most taille*nombre bytes from the current position and advances
// it. Example: 10 bytes left and a 4096-byte buffer copies 10; the next call copies 0, which
// libcurl takes as the end of the upload.
size_t lire(char* tampon, size_t taille, size_t nombre, void* donnees)
{
    auto* l = static_cast<Lecture*>(donnees);
    const qsizetype reste = l->contenu->size() - l->position;
    const qsizetype n = std::min<qsizetype>(reste, static_cast<qsizetype>(taille * nombre));
    std::memcpy(tampon, l->contenu->constData() + l->position, static_cast<size_t>(n));
    l->position += n;
    return static_cast<size_t>(n);
}

// Owns a curl_slist of commands or recipients and frees it on destruction, so it must stay alive
// until the curl_easy_perform that uses it returns; callers keep it on the stack until executer is
// done.
class ListeCommandes {
public:
    ~ListeCommandes() { curl_slist_free_all(liste_); }
    // curl_slist_append copies the string, so the temporary UTF-8 buffer may disappear right
    // after.
    void ajouter(const QString& commande) { liste_ = curl_slist_append(liste_, commande.toUtf8().constData()); }
    curl_slist* liste() const { return liste_; }

private:
    curl_slist* liste_ = nullptr;
};

} // namespace

// Builds the question shown before trusting a certificate: change picks the wording for a
// certificate that differs from one trusted earlier, versus one the system does not recognise;
// quoi and hote fill the first sentence, and the colon-separated fingerprint from lireCertificat
// is appended for the user to compare.
QString questionCertificat(const QString& quoi, const QString& hote, const CertificatServeur& certificat, bool change)
{
    return (change ? u"Le certificat %1 « %2 » a changé depuis que vous lui avez fait confiance."_qs
                   : u"Le certificat %1 « %2 » n'est pas reconnu par votre ordinateur."_qs)
               .arg(quoi, hote)
        + u"\n\nEmpreinte SHA-256 du certificat :\n%1\n\nComparez-la avec celle que donne votre fournisseur. Si "
          u"elles sont identiques, vous pouvez faire confiance à ce certificat : il sera retenu pour ce serveur.\n\n"
          u"Faire confiance à ce certificat et continuer ?"_qs.arg(certificat.empreinte);
}

namespace {

// One element of a DER encoding at position pos: its whole extent (header included) and where
// its content starts; false when the data ends first.
bool elementDer(const QByteArray& der, qsizetype pos, qsizetype& contenu, qsizetype& fin)
{
    // A tag octet and at least one length octet are needed.
    if (pos + 2 > der.size()) return false;
    // The tag is taken as a single octet and skipped.
    qsizetype i = pos + 1;
    auto octet = [&](qsizetype k) { return static_cast<unsigned char>(der.at(k)); };
    qsizetype longueur = octet(i++);
    // Long form: the low seven bits count the length octets that follow. Example: 0x82 0x01 0x0A
    // gives n = 2 and longueur = 0x010A = 266.
    if (longueur & 0x80) {
        const int n = longueur & 0x7F;
        // n = 0 (indefinite length) and more than four length octets are rejected, which keeps
        // longueur within 32 bits.
        if (n == 0 || n > 4 || i + n > der.size()) return false;
        longueur = 0;
        for (int k = 0; k < n; ++k) longueur = (longueur << 8) | octet(i++);
    }
    // The content must fit in what remains after the header; written as a subtraction so i +
    // longueur cannot overflow.
    if (longueur > der.size() - i) return false;
    contenu = i;
    fin = i + longueur;
    return true;
}

} // namespace

// Accepts DER bytes or PEM text (the first BEGIN/END CERTIFICATE block is base64-decoded) and
// returns the SHA-256 fingerprint of the DER certificate plus the pin string of its
// SubjectPublicKeyInfo, or nothing when the structure cannot be walked.
std::optional<CertificatServeur> lireCertificat(const QByteArray& certificat)
{
    QByteArray der = certificat;
    const QByteArray debutPem = "-----BEGIN CERTIFICATE-----";
    if (const qsizetype d = certificat.indexOf(debutPem); d >= 0) {
        const qsizetype f = certificat.indexOf("-----END CERTIFICATE-----", d);
        // A BEGIN marker without END is rejected rather than read as DER.
        if (f < 0) return std::nullopt;
        // simplified() turns line breaks into single spaces, which are then dropped, leaving plain
        // base64.
        der = QByteArray::fromBase64(
            certificat.mid(d + debutPem.size(), f - d - debutPem.size()).simplified().replace(' ', ""));
    }
    // Certificate ::= SEQUENCE { tbsCertificate SEQUENCE { [0] version OPTIONAL, serialNumber,
    // signature, issuer, validity, subject, subjectPublicKeyInfo, ... }, ... }
    qsizetype contenu = 0, fin = 0;
    // The outer element must be a SEQUENCE (0x30) whose header parses.
    if (der.isEmpty() || static_cast<unsigned char>(der.at(0)) != 0x30 || !elementDer(der, 0, contenu, fin))
        return std::nullopt;
    qsizetype tbs = 0, finTbs = 0;
    // The first element inside is tbsCertificate; its content range [tbs, finTbs) bounds the walk
    // below.
    if (!elementDer(der, contenu, tbs, finTbs)) return std::nullopt;
    qsizetype pos = tbs;
    // The explicit [0] tag holds the version; it is absent from version 1 certificates, so it is
    // skipped only when present.
    if (pos < finTbs && static_cast<unsigned char>(der.at(pos)) == 0xA0) {
        if (!elementDer(der, pos, contenu, fin)) return std::nullopt;
        pos = fin;
    }
    // Each step jumps over one whole element; reaching finTbs before the fifth means a truncated
    // structure.
    for (int n = 0; n < 5; ++n) { // serial, signature, issuer, validity, subject
        if (pos >= finTbs || !elementDer(der, pos, contenu, fin)) return std::nullopt;
        pos = fin;
    }
    // The sixth field must be SubjectPublicKeyInfo, a SEQUENCE.
    if (pos >= finTbs || static_cast<unsigned char>(der.at(pos)) != 0x30 || !elementDer(der, pos, contenu, fin))
        return std::nullopt;
    // Header included: the pin is the hash of the full DER SubjectPublicKeyInfo, the form
    // libcurl's sha256// pinned keys use.
    const QByteArray cle = der.mid(pos, fin - pos);
    CertificatServeur c;
    // Uppercase hex pairs joined by colons: 32 hash bytes give 64 hex digits, so 32 pairs and 31
    // colons, 95 characters.
    const QByteArray empreinte = QCryptographicHash::hash(der, QCryptographicHash::Sha256).toHex().toUpper();
    for (qsizetype i = 0; i < empreinte.size(); i += 2)
        c.empreinte += (i ? u":"_qs : QString()) + QString::fromLatin1(empreinte.mid(i, 2));
    // "sha256//" plus the base64 hash is a form CURLOPT_PINNEDPUBLICKEY accepts, so preparer
    // passes clePublique straight through.
    c.clePublique
        = u"sha256//"_qs + QString::fromLatin1(QCryptographicHash::hash(cle, QCryptographicHash::Sha256).toBase64());
    return c;
}

// Connects once with certificate checks off and certificate info on, only to fetch the server's
// own certificate for the user to inspect; returns nothing when no handle is made, no chain comes
// back, or the certificate does not parse.
std::optional<CertificatServeur> certificatDuServeur(const QString& adresse, const ServeurDistant& serveur)
{
    initialiserBibliotheque();
    CURL* h = curl_easy_init();
    if (!h) return std::nullopt;
    curl_easy_setopt(h, CURLOPT_URL, adresse.toUtf8().constData());
    if (serveur.port > 0) curl_easy_setopt(h, CURLOPT_PORT, static_cast<long>(serveur.port));
    // CURLUSESSL_ALL makes libcurl require TLS, so a server without it yields no certificate.
    curl_easy_setopt(h, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    // Read only: nothing is trusted, no account is given, and the connection stops once made.
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 0L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 0L);
    // Asks libcurl to keep the received chain as text, read back through CURLINFO_CERTINFO.
    curl_easy_setopt(h, CURLOPT_CERTINFO, 1L);
    curl_easy_setopt(h, CURLOPT_CONNECT_ONLY, 1L);
    // Both limits use the connection delay, so the whole probe is bounded by it.
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(serveur.delaiConnexionMs));
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(serveur.delaiConnexionMs));
    // Timeouts then do not rely on signals, which matters when running off the main thread.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    std::optional<CertificatServeur> resultat;
    // The result code is ignored: whatever chain was received is inspected below.
    curl_easy_perform(h);
    curl_certinfo* infos = nullptr;
    // certinfo[0] is the server's own certificate; the text after "Cert:" goes to lireCertificat,
    // which accepts PEM or DER; the loop stops at the first entry that parses.
    if (curl_easy_getinfo(h, CURLINFO_CERTINFO, &infos) == CURLE_OK && infos && infos->num_of_certs > 0) {
        for (curl_slist* l = infos->certinfo[0]; l && !resultat; l = l->next)
            if (std::strncmp(l->data, "Cert:", 5) == 0) resultat = lireCertificat(QByteArray(l->data + 5));
    }
    curl_easy_cleanup(h);
    return resultat;
}

// Keeps the CURL handle out of the header; preparer creates it on first use and it is reused for
// later transfers.
struct SessionTransfert::Etat {
    CURL* handle = nullptr;
};

// Turns the error kind into a French sentence with the library text, if any, in parentheses;
// Aucune gives an empty string.
QString ErreurTransfert::message() const
{
    QString raison;
    switch (genre) {
    case GenreErreurTransfert::Aucune: return {};
    case GenreErreurTransfert::ServeurInjoignable: raison = u"le serveur est injoignable"_qs; break;
    case GenreErreurTransfert::IdentificationRefusee:
        raison = u"le nom d'utilisateur ou le mot de passe a été refusé"_qs;
        break;
    case GenreErreurTransfert::DossierRefuse:
        raison = u"le dossier de destination a été refusé par le serveur"_qs;
        break;
    case GenreErreurTransfert::DossierInvalide:
        raison
            = u"le dossier de destination ne peut pas contenir « .. » : indiquez-le à partir du dossier de connexion"_qs;
        break;
    case GenreErreurTransfert::ChiffrementIndisponible:
        raison = u"le serveur ne propose pas de connexion chiffrée : rien n'a été envoyé, pas même le mot de passe. "
                 u"Pour envoyer quand même sans chiffrement, décochez « Exiger une connexion chiffrée » dans les "
                 u"paramètres de connexion"_qs;
        break;
    case GenreErreurTransfert::CertificatNonReconnu:
        raison = u"le certificat du serveur n'est pas reconnu : la connexion n'est pas sûre"_qs;
        break;
    case GenreErreurTransfert::DelaiDepasse: raison = u"le serveur n'a pas répondu dans le délai"_qs; break;
    case GenreErreurTransfert::DisquePlein: raison = u"le disque du serveur est plein"_qs; break;
    case GenreErreurTransfert::DestinataireRefuse: raison = u"le serveur a refusé le destinataire"_qs; break;
    case GenreErreurTransfert::FichierRefuse: raison = u"le serveur a refusé le fichier"_qs; break;
    case GenreErreurTransfert::Interrompu: raison = u"l'envoi a été interrompu"_qs; break;
    case GenreErreurTransfert::Autre: raison = u"le transfert a échoué"_qs; break;
    }
    return texteBibliotheque.isEmpty() ? raison : raison + u" ("_qs + texteBibliotheque + u")"_qs;
}

SessionTransfert::SessionTransfert(const ServeurDistant& serveur)
    : serveur_(serveur)
    , etat_(std::make_unique<Etat>())
{
    initialiserBibliotheque();
    // libcurl writes up to CURL_ERROR_SIZE bytes into the error buffer; the extra zero keeps the
    // text terminated.
    tampon_.fill('\0', CURL_ERROR_SIZE + 1);
}

SessionTransfert::~SessionTransfert()
{
    // A handle exists only once preparer has run.
    if (etat_->handle) curl_easy_cleanup(etat_->handle);
}

QString SessionTransfert::segment(const QString& nom)
{
    // Percent-encodes one path element, '/' included, so a name cannot split into several URL
    // levels.
    return QString::fromLatin1(QUrl::toPercentEncoding(nom));
}

// Readies the shared handle for one transfer and returns it, or nullptr with erreur_ set; each
// caller then adds its protocol options and passes the handle to executer. Options from the
// previous transfer are wiped by the reset.
void* SessionTransfert::preparer(const QString& adresse, const QString& fichierAffiche)
{
    if (!etat_->handle) etat_->handle = curl_easy_init();
    CURL* h = etat_->handle;
    if (!h) {
        erreur_ = {GenreErreurTransfert::Autre, u"initialisation impossible"_qs};
        return nullptr;
    }
    // The same handle keeps its connection from one file to the next.
    curl_easy_reset(h);
    fichierAffiche_ = fichierAffiche;
    // Clears the previous message so executer cannot report a stale error.
    tampon_.fill('\0');
    curl_easy_setopt(h, CURLOPT_URL, adresse.toUtf8().constData());
    if (serveur_.port > 0) curl_easy_setopt(h, CURLOPT_PORT, static_cast<long>(serveur_.port));
    if (!serveur_.utilisateur.isEmpty()) {
        curl_easy_setopt(h, CURLOPT_USERNAME, serveur_.utilisateur.toUtf8().constData());
        curl_easy_setopt(h, CURLOPT_PASSWORD, serveur_.motPasse.toUtf8().constData());
    }
    // chiffrementExige chooses between failing when TLS is unavailable (CURLE_USE_SSL_FAILED,
    // shown as ChiffrementIndisponible) and falling back to a plain connection.
    curl_easy_setopt(
        h, CURLOPT_USE_SSL, static_cast<long>(serveur_.chiffrementExige ? CURLUSESSL_ALL : CURLUSESSL_TRY));
    // With no key, libcurl's default chain and host checks stay in force.
    if (!serveur_.clePublique.isEmpty()) {
        // The key the owner accepted is the proof: checked during the handshake, before the
        // password or anything else goes.
        curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 0L);
        curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 0L);
        curl_easy_setopt(h, CURLOPT_PINNEDPUBLICKEY, serveur_.clePublique.toLatin1().constData());
    }
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(serveur_.delaiConnexionMs));
    // Rounds the inactivity delay up to whole seconds, at least 1: 1500 ms gives 2, 0 gives 1.
    const long inactivite = std::max(1L, static_cast<long>((serveur_.delaiInactiviteMs + 999) / 1000));
    curl_easy_setopt(h, CURLOPT_SERVER_RESPONSE_TIMEOUT, inactivite);
    // Fewer than 1 byte per second during inactivite seconds counts as stalled and aborts as a
    // timeout.
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, inactivite);
    // Zero or less means no overall limit.
    if (serveur_.delaiTotalMs > 0) curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(serveur_.delaiTotalMs));
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    // The pointer stays valid because tampon_ is sized once in the constructor and only refilled
    // in place.
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, tampon_.data());
    // Progress callbacks are off by default; this lets rappelProgression report and abort.
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &SessionTransfert::rappelProgression);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, this);
    return h;
}

// Relays upload progress (bytes sent, expected total) for the current file; a callback answering
// false makes this return 1, which libcurl turns into CURLE_ABORTED_BY_CALLBACK, reported as
// Interrompu. Download counts are ignored.
int SessionTransfert::rappelProgression(void* session, long long, long long, long long totalEnvoi, long long envoye)
{
    auto* s = static_cast<SessionTransfert*>(session);
    if (!s->progression_) return 0;
    return s->progression_(s->fichierAffiche_, envoye, totalEnvoi) ? 0 : 1;
}

// Runs the prepared transfer; on failure maps the libcurl code to an error kind and stores the
// error-buffer text, or libcurl's generic text when the buffer is empty.
bool SessionTransfert::executer(void* handle)
{
    auto* h = static_cast<CURL*>(handle);
    const CURLcode code = curl_easy_perform(h);
    if (code == CURLE_OK) return true;
    long reponse = 0;
    // The last server reply code refines upload failures below.
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &reponse);
    GenreErreurTransfert genre = GenreErreurTransfert::Autre;
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT: genre = GenreErreurTransfert::ServeurInjoignable; break;
    case CURLE_LOGIN_DENIED:
    case CURLE_FTP_WEIRD_PASS_REPLY: genre = GenreErreurTransfert::IdentificationRefusee; break;
    case CURLE_REMOTE_ACCESS_DENIED:
    case CURLE_REMOTE_FILE_NOT_FOUND: genre = GenreErreurTransfert::DossierRefuse; break;
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_FTP_ACCEPT_TIMEOUT: genre = GenreErreurTransfert::DelaiDepasse; break;
    case CURLE_REMOTE_DISK_FULL: genre = GenreErreurTransfert::DisquePlein; break;
    case CURLE_USE_SSL_FAILED: genre = GenreErreurTransfert::ChiffrementIndisponible; break;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH: genre = GenreErreurTransfert::CertificatNonReconnu; break;
    case CURLE_UPLOAD_FAILED:
        // FTP replies 452 and 552 report lack of storage, so they become DisquePlein; any other
        // upload refusal is FichierRefuse.
        genre = reponse == 452 || reponse == 552 ? GenreErreurTransfert::DisquePlein
                                                 : GenreErreurTransfert::FichierRefuse;
        break;
    case CURLE_QUOTE_ERROR: genre = GenreErreurTransfert::FichierRefuse; break;
    case CURLE_ABORTED_BY_CALLBACK: genre = GenreErreurTransfert::Interrompu; break;
    // Every other code stays Autre.
    default: break;
    }
    const QString texte = QString::fromUtf8(tampon_.constData());
    erreur_ = {genre, texte.isEmpty() ? QString::fromUtf8(curl_easy_strerror(code)) : texte};
    return false;
}

bool ClientFtp::dossierValide(const QString& dossier)
{
    // Any element equal to ".." after trimming is refused; empty elements from doubled slashes are
    // skipped. Example: "a/ .. /b" is refused, "a/..b" accepted.
    for (const QString& partie : dossier.trimmed().split(u'/', Qt::SkipEmptyParts))
        if (partie.trimmed() == u".."_qs) return false;
    return true;
}

bool ClientFtp::adresseDossier(const QString& dossier, QString& adresse)
{
    if (!dossierValide(dossier)) {
        echouer(GenreErreurTransfert::DossierInvalide, dossier.trimmed());
        return false;
    }
    adresse = u"ftp://"_qs + serveur().hote + u"/"_qs;
    const QString chemin = dossier.trimmed();
    if (chemin.startsWith(u'/')) adresse += u"%2F"_qs; // from the server's root, not the log-in folder
    for (const QString& partie : chemin.split(u'/', Qt::SkipEmptyParts))
        if (partie != u"."_qs) adresse += segment(partie) + u"/"_qs;
    return true;
}

// Uploads each file under a hidden name, then, through commands sent after the transfer, deletes
// any old copy and renames, so the final name appears only once the content is complete. Stops at
// the first failure; files already sent stay.
bool ClientFtp::envoyer(const QString& dossier, const QList<FichierAEnvoyer>& fichiers)
{
    QString base;
    if (!adresseDossier(dossier, base)) return false;
    for (const FichierAEnvoyer& f : fichiers) {
        if (f.nom.contains(u'\r') || f.nom.contains(u'\n') || f.nom.contains(u'/')) {
            // Never sent: it would write a command of its own, or elsewhere.
            echouer(GenreErreurTransfert::FichierRefuse, u"nom de fichier invalide : "_qs + f.nom);
            return false;
        }
        // Example: "a.txt" is uploaded as ".velorin-envoi-a.txt".
        const QString provisoire = u".velorin-envoi-"_qs + f.nom;
        auto* h = static_cast<CURL*>(preparer(base + segment(provisoire), f.nom));
        if (!h) return false;
        ListeCommandes apres;
        // These raw commands use the names unencoded; the check above keeps them to one line.
        apres.ajouter(u"*DELE "_qs + f.nom); // "*": a missing file is no error
        apres.ajouter(u"RNFR "_qs + provisoire);
        apres.ajouter(u"RNTO "_qs + f.nom);
        // lecture must outlive executer, the last point where libcurl reads from it.
        Lecture lecture{&f.contenu, 0};
        curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(h, CURLOPT_READFUNCTION, &lire);
        curl_easy_setopt(h, CURLOPT_READDATA, &lecture);
        curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(f.contenu.size()));
        // One CWD to the whole path then STOR, so the commands after the transfer run in that
        // folder and bare names are enough.
        curl_easy_setopt(h, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_SINGLECWD));
        // apres lives until the end of this iteration, after executer has returned.
        curl_easy_setopt(h, CURLOPT_POSTQUOTE, apres.liste());
        if (!executer(h)) return false;
    }
    return true;
}

namespace {

// A listing kept to its bound: a server that sends more is cut off.
struct Listing {
    QByteArray octets;
    // One MiB cap on the received listing.
    static constexpr qsizetype tailleMax = 1024 * 1024;
};

// Write callback: returning 0 instead of n makes libcurl abort with a write error, reported as
// Autre. Example: 1,048,000 bytes held plus a 1,000-byte chunk exceeds 1,048,576, so that chunk is
// dropped and the transfer stops.
size_t recevoirListing(char* donnees, size_t taille, size_t nombre, void* cible)
{
    auto* l = static_cast<Listing*>(cible);
    const size_t n = taille * nombre;
    if (l->octets.size() + static_cast<qsizetype>(n) > Listing::tailleMax) return 0;
    l->octets.append(donnees, static_cast<qsizetype>(n));
    return n;
}

} // namespace

// Lists the names in a folder and optionally sends raw commands afterwards in that same folder;
// listing is filled only on success.
bool ClientFtp::listerDossier(const QString& dossier, QByteArray& listing, const QStringList& commandesApres)
{
    QString base;
    if (!adresseDossier(dossier, base)) return false;
    ListeCommandes apres;
    for (const QString& commande : commandesApres) {
        if (commande.contains(u'\r') || commande.contains(u'\n') || commande.contains(u'/')) {
            // Never sent: a name would write a command of its own, or reach another folder.
            echouer(GenreErreurTransfert::FichierRefuse, u"nom de fichier invalide : "_qs + commande.section(u' ', 1));
            return false;
        }
        apres.ajouter(commande);
    }
    auto* h = static_cast<CURL*>(preparer(base, QString()));
    if (!h) return false;
    Listing lu;
    // Names only, without sizes or dates, one per line.
    curl_easy_setopt(h, CURLOPT_DIRLISTONLY, 1L);
    curl_easy_setopt(h, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_SINGLECWD));
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &recevoirListing);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &lu);
    if (!commandesApres.isEmpty()) curl_easy_setopt(h, CURLOPT_POSTQUOTE, apres.liste());
    if (!executer(h)) return false;
    // On failure listing is left as it was.
    listing = lu.octets;
    return true;
}

bool ClientFtp::lister(const QString& dossier, QStringList& noms)
{
    // Cleared first, so noms stays empty on failure.
    noms.clear();
    QByteArray listing;
    if (!listerDossier(dossier, listing, {})) return false;
    for (QByteArray ligne : listing.split('\n')) {
        // Trimming also removes the CR of CRLF line endings.
        ligne = ligne.trimmed();
        if (ligne.isEmpty()) continue;
        QString nom = QString::fromUtf8(ligne);
        // Some servers answer with the folder before each name.
        nom = nom.mid(nom.lastIndexOf(u'/') + 1);
        if (!nom.isEmpty() && nom != u"."_qs && nom != u".."_qs) noms.append(nom);
    }
    return true;
}

bool ClientFtp::supprimer(const QString& dossier, const QStringList& noms)
{
    // An empty list returns true without connecting.
    if (noms.isEmpty()) return true;
    // A listing of the folder carries the deletions, sent once the folder is entered ("*": a
    // file already absent is no error); its content is not read.
    QStringList commandes;
    // Example: "x.jpg" becomes "*DELE x.jpg".
    for (const QString& nom : noms) commandes << u"*DELE "_qs + nom;
    QByteArray listing;
    return listerDossier(dossier, listing, commandes);
}

HoteEtPort lireHoteEtPort(const QString& saisie)
{
    HoteEtPort resultat;
    QString texte = saisie.trimmed();
    const qsizetype schema = texte.indexOf(u"://"_qs);
    if (schema >= 0) texte = texte.mid(schema + 3);
    const qsizetype chemin = texte.indexOf(u'/');
    if (chemin >= 0) texte = texte.left(chemin);
    QString port;
    if (texte.startsWith(u'[')) {
        // [IPv6] or [IPv6]:port
        const qsizetype fin = texte.indexOf(u']');
        if (fin > 0) {
            // Example: "[::1]:2121" gives host "[::1]", brackets kept, and port "2121"; "[::1]"
            // alone gives no port.
            if (texte.mid(fin + 1).startsWith(u':')) port = texte.mid(fin + 2);
            texte = texte.left(fin + 1);
        }
    } else if (texte.count(u':') == 1) {
        const qsizetype deuxPoints = texte.indexOf(u':');
        port = texte.mid(deuxPoints + 1);
        texte = texte.left(deuxPoints);
    }
    resultat.hote = texte;
    if (!port.isEmpty()) {
        bool ok = false;
        const int valeur = port.toInt(&ok);
        if (ok && valeur > 0 && valeur < 65536)
            resultat.port = valeur;
        else
            resultat.valide = false;
    }
    return resultat;
}

// Sends one message to one recipient; destinataireRefuse_ tells the caller whether the failure
// concerns only this recipient, so other sends can go on.
bool ClientSmtp::envoyer(const QString& expediteur, const QString& destinataire, const QByteArray& message)
{
    destinataireRefuse_ = false;
    // A line break in an address would be a command of its own for the server: refused
    // before anything is sent.
    const auto controle = [](const QString& adresse) {
        return std::any_of(
            adresse.cbegin(), adresse.cend(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
    };
    if (controle(expediteur) || controle(destinataire)) {
        // Set only when the recipient alone holds the control character; a bad sender fails the
        // whole send.
        destinataireRefuse_ = !controle(expediteur);
        echouer(GenreErreurTransfert::Autre, u"adresse contenant un caractère de contrôle"_qs);
        return false;
    }
    // Port 465 is TLS from the first octet; any other port starts plain and asks for TLS.
    const QString schema = serveur().port == 465 ? u"smtps://"_qs : u"smtp://"_qs;
    // The recipient serves as the displayed name, so progress reports say who the message is for.
    auto* h = static_cast<CURL*>(preparer(schema + serveur().hote, destinataire));
    if (!h) return false;
    ListeCommandes destinataires;
    // Addresses are wrapped in angle brackets as SMTP expects in MAIL FROM and RCPT TO.
    destinataires.ajouter(u"<"_qs + destinataire + u">"_qs);
    Lecture lecture{&message, 0};
    curl_easy_setopt(h, CURLOPT_MAIL_FROM, (u"<"_qs + expediteur + u">"_qs).toUtf8().constData());
    curl_easy_setopt(h, CURLOPT_MAIL_RCPT, destinataires.liste());
    curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(h, CURLOPT_READFUNCTION, &lire);
    curl_easy_setopt(h, CURLOPT_READDATA, &lecture);
    curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(message.size()));
    if (executer(h)) return true;
    // A 5xx answer to RCPT TO: this recipient only, the connection is fine.
    long reponse = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &reponse);
    // Counts as a recipient refusal only when the kind is Autre, the reply is 5xx, and not one
    // byte of the message was read, meaning the data phase never began. A 5xx after data was read
    // stays a plain failure.
    if (erreur().genre == GenreErreurTransfert::Autre && reponse >= 500 && reponse < 600 && lecture.position == 0) {
        destinataireRefuse_ = true;
        // The library text is kept; only the kind changes.
        echouer(GenreErreurTransfert::DestinataireRefuse, erreur().texteBibliotheque);
    }
    return false;
}

size_t ClientHttp::recevoir(char* donnees, size_t taille, size_t nombre, void* client)
{
    auto* c = static_cast<ClientHttp*>(client);
    const size_t n = taille * nombre;
    // Example: tailleMax_ 100, 90 bytes held and 20 arriving: tropVolumineux_ is set, 90 bytes
    // stay, and libcurl stops with a write error.
    if (c->contenu_->size() + static_cast<qint64>(n) > c->tailleMax_) {
        c->tropVolumineux_ = true;
        return 0; // stops the transfer
    }
    c->contenu_->append(donnees, static_cast<qsizetype>(n));
    return n;
}

// Download progress: total is 0 while unknown; a callback answering false returns 1 and aborts the
// transfer as Interrompu.
int ClientHttp::rappelReception(void* client, long long total, long long recu, long long, long long)
{
    auto* c = static_cast<ClientHttp*>(client);
    if (!c->reception_) return 0;
    return c->reception_(recu, total) ? 0 : 1;
}

// Fetches a URL into contenu, succeeding only for a completed transfer with a 2xx status; contenu_
// points at the caller's array for the duration, and the per-call flags are reset first.
bool ClientHttp::telecharger(const QString& adresse, qint64 tailleMax, QByteArray& contenu)
{
    contenu.clear();
    contenu_ = &contenu;
    tailleMax_ = tailleMax;
    codeHttp_ = 0;
    tropVolumineux_ = false;
    delaiTotalDepasse_ = false;
    auto* h = static_cast<CURL*>(preparer(adresse, adresse));
    if (!h) return false;
    // Overrides the TLS upgrade mode preparer set for FTP and SMTP; https still uses TLS by its
    // scheme.
    curl_easy_setopt(h, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_NONE));
    // Only http and https, on redirects too, with at most 5 redirects.
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, 5L);
    // Peer and host checks are turned back on even when preparer relaxed them for a pinned key.
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, ""); // whatever compression the library reads
    curl_easy_setopt(h, CURLOPT_USERAGENT, "Velorin");
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &ClientHttp::recevoir);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &ClientHttp::rappelReception);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, this);
    const bool fait = executer(h);
    // Read even on failure, so callers see the last status reached.
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &codeHttp_);
    if (!fait && erreur().genre == GenreErreurTransfert::DelaiDepasse && serveur().delaiTotalMs > 0) {
        // The library gives one code for both limits: the time spent tells them apart.
        curl_off_t duree = 0;
        curl_easy_getinfo(h, CURLINFO_TOTAL_TIME_T, &duree);
        // Elapsed microseconds over 1000 give milliseconds; within 50 ms of the overall limit
        // counts as that limit, otherwise the inactivity limit fired. Example: limit 30000 ms and
        // 29980 ms elapsed gives true.
        delaiTotalDepasse_ = duree / 1000 >= serveur().delaiTotalMs - 50;
    }
    // Example: a 404 page downloads with executer succeeding, yet this returns false.
    return fait && codeHttp_ >= 200 && codeHttp_ < 300;
}

} // namespace velorin
