#pragma once

#include "mailassist/EnvoiMailsHotes.h"
#include "reseau/Transfert.h"

#include <functional>

namespace velorin {

struct ParamConnexion;

// The account of the mail settings as the SMTP server to reach: port 25 when the setting is
// empty or not a port; the user and password, when given, log in.
ServeurDistant serveurSmtp(const ParamConnexion& compte);

// The guests' messages through an SMTP server, one connection for the whole sending.
class TransportSmtp : public TransportMail {
public:
    explicit TransportSmtp(const ServeurDistant& serveur)
        : client_(serveur)
    {
    }

    // Called often while the server is being talked to, so that the windows keep repainting.
    void setPendant(std::function<void()> pendant);

    Issue envoyer(
        const QString& expediteur, const QString& destinataire, const QByteArray& message, QString* raison) override;

private:
    ClientSmtp client_;
};

} // namespace velorin
