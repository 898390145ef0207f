/*
 * Keeps one running program per data folder on this workstation. `prendre()` tries a lock file in
 * the temporary folder named by `cle()`. The start that gets it listens on a local socket of the
 * same name and answers each "premier-plan" request by calling `surDemande` and writing "ok". A
 * start that fails connects, sends the request and reports whether that answer came back in time.
 * The lock and the server live as long as the object.
 */
#include "app/screens/InstanceUnique.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>

namespace velorin {

namespace {
// Bound on each wait of a later start: first the connection, then each read of the answer.
constexpr int attenteReponseMs = 5000;
const QByteArray demande = "premier-plan\n";
const QByteArray reponse = "ok\n";
} // namespace

InstanceUnique::InstanceUnique(const QString& dossierDonnees, QObject* parent)
    : QObject(parent)
    , cle_(cle(dossierDonnees))
{
}

InstanceUnique::~InstanceUnique() = default;

QString InstanceUnique::cle(const QString& dossierDonnees)
{
    // The same folder reached by another spelling (a trailing slash, "..") is the same folder.
    QString chemin = QFileInfo(dossierDonnees).canonicalFilePath();
    if (chemin.isEmpty()) chemin = QDir::cleanPath(QFileInfo(dossierDonnees).absoluteFilePath());
    // A SHA-256 of the path cut to 24 hex digits gives a name of fixed length whatever the folder
    // path. For example, any folder yields "velorin-" followed by 24 hex characters, used both for
    // the `.lock` file and for the socket.
    const QByteArray empreinte = QCryptographicHash::hash(chemin.toUtf8(), QCryptographicHash::Sha256).toHex().left(24);
    return u"velorin-"_qs + QString::fromLatin1(empreinte);
}

InstanceUnique::Resultat InstanceUnique::prendre()
{
    verrou_ = std::make_unique<QLockFile>(QDir(QDir::tempPath()).filePath(cle_ + u".lock"_qs));
    // A lock left by a start that crashed names a process that no longer runs: taken over.
    verrou_->setStaleLockTime(0);
    if (verrou_->tryLock(0)) {
        // Removing the name first lets `listen()` succeed where an earlier run left its socket
        // behind.
        QLocalServer::removeServer(cle_); // a socket left by a crash
        serveur_ = new QLocalServer(this);
        serveur_->setSocketOptions(QLocalServer::UserAccessOption);
        serveur_->listen(cle_);
        connect(serveur_, &QLocalServer::newConnection, this, [this] {
            while (QLocalSocket* client = serveur_->nextPendingConnection()) {
                connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
                connect(client, &QLocalSocket::readyRead, this, [this, client] {
                    // The request is compared without its newline, so data that merely starts with
                    // it still matches. Anything else gets no answer and `surDemande` is not
                    // called.
                    if (!client->readAll().startsWith(demande.trimmed())) return;
                    if (surDemande) surDemande();
                    client->write(reponse);
                    client->flush();
                });
            }
        });
        return Resultat::Premiere;
    }
    // The object that failed to lock is dropped, so a start that ends here holds no lock file.
    verrou_.reset();
    QLocalSocket socket;
    socket.connectToServer(cle_);
    if (!socket.waitForConnected(attenteReponseMs)) return Resultat::AutreMuette;
    socket.write(demande);
    socket.flush();
    QByteArray lu;
    while (!lu.contains('\n') && socket.waitForReadyRead(attenteReponseMs)) lu += socket.readAll();
    return lu.startsWith(reponse.trimmed()) ? Resultat::AutreAuPremierPlan : Resultat::AutreMuette;
}

} // namespace velorin
