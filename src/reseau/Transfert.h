#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace velorin {

// A server account. The user and password travel as options of the transfer library, never
// in an address, so they never show in a message or a trace.
struct ServeurDistant {
    QString hote;
    int port = 0; // 0: the protocol's usual port
    QString utilisateur; // empty: anonymous
    QString motPasse;
    int delaiConnexionMs = 20000; // connection and log-in
    int delaiInactiviteMs = 30000; // a server that stops answering
    int delaiTotalMs = 0; // the whole transfer; 0: no limit
    // Encrypted or nothing (STARTTLS for mail, explicit FTPS); otherwise encrypted whenever the
    // server offers it.
    bool chiffrementExige = false;
    // A certificate the owner trusts although the system does not: its public key
    // ("sha256//" and the hash in base 64) is then the only proof of the server asked for.
    QString clePublique{};
};

// What a server's certificate shows the owner before it is trusted.
struct CertificatServeur {
    QString empreinte; // SHA-256 of the certificate, "AB:CD:…"
    QString clePublique; // "sha256//" and the SHA-256 of its public key in base 64
};

// The certificate in PEM or DER; nothing for one that cannot be read.
std::optional<CertificatServeur> lireCertificat(const QByteArray& certificat);

// Connects to the server at adresse ("smtp://hôte", "smtps://hôte", "ftp://hôte") and reads the
// certificate it shows once the connection is encrypted, without trusting it and without
// logging in or sending anything. Nothing when no encrypted connection could be made.
std::optional<CertificatServeur> certificatDuServeur(const QString& adresse, const ServeurDistant& serveur);

// The question put to the owner before a certificate is trusted: the server, its fingerprint,
// and what to compare it with. change: a certificate trusted earlier no longer matches.
QString questionCertificat(const QString& quoi, const QString& hote, const CertificatServeur& certificat, bool change);

// Why a transfer failed, as the user is told.
enum class GenreErreurTransfert {
    Aucune,
    ServeurInjoignable,
    IdentificationRefusee,
    DossierRefuse,
    DossierInvalide,
    ChiffrementIndisponible,
    CertificatNonReconnu,
    DelaiDepasse,
    DisquePlein,
    DestinataireRefuse,
    FichierRefuse,
    Interrompu,
    Autre,
};

struct ErreurTransfert {
    GenreErreurTransfert genre = GenreErreurTransfert::Aucune;
    QString texteBibliotheque; // the transfer library's own words
    // A French reason, then the library's text.
    QString message() const;
};

// Called while a file goes: its name, octets sent, octets in all; false stops the transfer.
using ProgressionTransfert = std::function<bool(const QString& fichier, qint64 envoye, qint64 total)>;

// One session of the transfer library (libcurl) with what every protocol shares: the
// account, TLS whenever the server offers it, connection and stall time-outs, progress, and
// the reasons of a failure. The FTP sending below is built on it; mail sending can be too.
class SessionTransfert {
public:
    explicit SessionTransfert(const ServeurDistant& serveur);
    ~SessionTransfert();
    SessionTransfert(const SessionTransfert&) = delete;
    SessionTransfert& operator=(const SessionTransfert&) = delete;

    void setProgression(ProgressionTransfert progression) { progression_ = std::move(progression); }
    const ErreurTransfert& erreur() const { return erreur_; }

    // Percent-encodes one segment of an address path ("/" included).
    static QString segment(const QString& nom);

protected:
    // A handle prepared with the shared options for adresse; nullptr after a failure.
    void* preparer(const QString& adresse, const QString& fichierAffiche);
    // Runs the prepared transfer; false with erreur() filled.
    bool executer(void* handle);

    const ServeurDistant& serveur() const { return serveur_; }
    void echouer(GenreErreurTransfert genre, const QString& texte) { erreur_ = {genre, texte}; }

private:
    static int rappelProgression(
        void* session, long long totalRecu, long long recu, long long totalEnvoi, long long envoye);

    ServeurDistant serveur_;
    ProgressionTransfert progression_;
    QString fichierAffiche_;
    ErreurTransfert erreur_;
    QByteArray tampon_; // the library's error text
    struct Etat;
    std::unique_ptr<Etat> etat_;
};

// One file to store: its name on the server and its content.
struct FichierAEnvoyer {
    QString nom;
    QByteArray contenu;
};

// Stores files on an FTP server, in dossier (relative to the log-in folder; empty: that
// folder). Each file goes under a temporary name and then takes the place of the previous
// one (deleted first, for the servers that refuse to rename over a file; a refused deletion,
// as on a first publication, is no error), so a failed sending never leaves a half file
// where visitors read.
class ClientFtp : public SessionTransfert {
public:
    explicit ClientFtp(const ServeurDistant& serveur)
        : SessionTransfert(serveur)
    {
    }
    bool envoyer(const QString& dossier, const QList<FichierAEnvoyer>& fichiers);
    // The names of the files of dossier (at most a megabyte of listing).
    bool lister(const QString& dossier, QStringList& noms);
    // Deletes these files of dossier; one already absent is no error.
    bool supprimer(const QString& dossier, const QStringList& noms);

    // A destination folder is taken below the log-in folder (or from the root with a leading
    // "/"), never above it: a ".." part is refused rather than silently dropped.
    static bool dossierValide(const QString& dossier);

private:
    // The folder's address, "/" ended; false (erreur() filled) for a folder with "..".
    bool adresseDossier(const QString& dossier, QString& adresse);
    // Lists dossier, then sends commandesApres there.
    bool listerDossier(const QString& dossier, QByteArray& listing, const QStringList& commandesApres);
};

// "hôte", "hôte:port", "[IPv6]:port" or "ftp://hôte:port/" as an owner pastes it from the
// provider's mail: the host alone, and the port when one is written (0 otherwise).
struct HoteEtPort {
    QString hote;
    int port = 0;
    bool valide = true; // false for a port that is not a number from 1 to 65535
};
HoteEtPort lireHoteEtPort(const QString& saisie);

// Sends mails through an SMTP server: "smtp://" with STARTTLS when the server offers it, or
// TLS from the start on port 465. The same connection carries every message of a sending.
class ClientSmtp : public SessionTransfert {
public:
    explicit ClientSmtp(const ServeurDistant& serveur)
        : SessionTransfert(serveur)
    {
    }

    // One message to one recipient, both addresses already checked. False with erreur()
    // filled; destinataireRefuse() then tells a recipient the server would not take from a
    // failure of the connection or the log-in.
    bool envoyer(const QString& expediteur, const QString& destinataire, const QByteArray& message);
    bool destinataireRefuse() const { return destinataireRefuse_; }

private:
    bool destinataireRefuse_ = false;
};

// Reads a document over HTTP or HTTPS: the certificate is verified, at most 5 redirects are
// followed (to HTTP or HTTPS only), and a body larger than tailleMax is refused while it comes.
class ClientHttp : public SessionTransfert {
public:
    explicit ClientHttp(const ServeurDistant& delais)
        : SessionTransfert(delais)
    {
    }

    // Octets received and octets announced (0 when unknown); false abandons the download.
    void setReception(std::function<bool(qint64 recu, qint64 total)> reception) { reception_ = std::move(reception); }

    // The body of a 2xx answer. False with erreur() filled, or codeHttp() the server's error
    // answer, or tropVolumineux() set.
    bool telecharger(const QString& adresse, qint64 tailleMax, QByteArray& contenu);
    long codeHttp() const { return codeHttp_; }
    bool tropVolumineux() const { return tropVolumineux_; }
    // The transfer failed on the overall time limit (delaiTotalMs).
    bool delaiTotalDepasse() const { return delaiTotalDepasse_; }

private:
    static size_t recevoir(char* donnees, size_t taille, size_t nombre, void* client);
    static int rappelReception(void* client, long long total, long long recu, long long, long long);

    std::function<bool(qint64, qint64)> reception_;
    QByteArray* contenu_ = nullptr;
    qint64 tailleMax_ = 0;
    long codeHttp_ = 0;
    bool tropVolumineux_ = false;
    bool delaiTotalDepasse_ = false;
};

} // namespace velorin
