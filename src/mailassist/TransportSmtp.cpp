/*
 * Turns the mail settings into the SMTP server to reach, and sends each guest message through the
 * ClientSmtp held by TransportSmtp, mapping its outcome to sent, recipient refused or stop.
 * setPendant hooks a callback into the client's progress reports so the caller can keep its window
 * alive during network waits.
 */
#include "mailassist/TransportSmtp.h"

#include "base/Reglages.h"

namespace velorin {

ServeurDistant serveurSmtp(const ParamConnexion& compte)
{
    ServeurDistant serveur;
    serveur.hote = compte.hote.trimmed();
    bool ok = false;
    const int port = compte.port.trimmed().toInt(&ok);
    // Unreadable text or a port outside 1 to 65535, such as "abc" or "70000", falls back to 25.
    serveur.port = ok && port > 0 && port < 65536 ? port : 25;
    serveur.utilisateur = compte.utilisateur.trimmed();
    serveur.motPasse = compte.motPasse;
    serveur.chiffrementExige = compte.chiffrementExige;
    serveur.clePublique = compte.clePublique;
    return serveur;
}

void TransportSmtp::setPendant(std::function<void()> pendant)
{
    client_.setProgression([pendant = std::move(pendant)](const QString&, qint64, qint64) {
        if (pendant) pendant();
        return true;
    });
}

TransportMail::Issue TransportSmtp::envoyer(
    const QString& expediteur, const QString& destinataire, const QByteArray& message, QString* raison)
{
    if (client_.envoyer(expediteur, destinataire, message)) return Issue::Envoye;
    if (raison) *raison = client_.erreur().message() + QLatin1Char('.');
    return client_.destinataireRefuse() ? Issue::DestinataireRefuse : Issue::Arret;
}

} // namespace velorin
