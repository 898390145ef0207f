#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>

namespace velorin {

// A guest to mail: the name shown in reports and beside the address, and the address.
struct DestinataireMail {
    QString nom;
    QString adresse;
};

// What carries the messages to the mail server, over one connection for the whole sending.
class TransportMail {
public:
    enum class Issue {
        Envoye,
        DestinataireRefuse, // this guest only: the sending goes on
        Arret, // the connection is lost or refused: the sending stops
    };
    virtual ~TransportMail() = default;
    // Sends one message to its only recipient; raison gets the French reason of a failure
    // followed by the mail library's own words.
    virtual Issue envoyer(
        const QString& expediteur, const QString& destinataire, const QByteArray& message, QString* raison)
        = 0;
};

struct EchecMail {
    DestinataireMail destinataire;
    QString raison;
};

struct ResultatEnvoiMails {
    int envoyes = 0;
    QList<EchecMail> echecs; // in the order of the guests, including those never tried after a stop
    bool arrete = false;
    // The report for the user: the count of the messages really sent, then each guest not
    // mailed with the reason.
    QString compteRendu() const;
};

// Why a sender address is refused, as the report says it.
QString messageExpediteurInvalide(const QString& adresse);

// Called before each guest: its rank from 1, the count, the guest.
using ProgressionMails = std::function<void(int rang, int total, const DestinataireMail& destinataire)>;

// One message per guest, the guest its only recipient, the subject and plain text the same
// for all. An address that is not fit for a mail (see adresseMailValide) is not sent and is
// named in the report, as is a guest the server refused; a lost connection stops the sending.
// A sender address that is not fit for a mail sends nothing at all: it would go into every
// command and header. nomExpediteur (the guest house's name) is shown beside it.
ResultatEnvoiMails envoyerMailsHotes(TransportMail& transport, const QString& expediteur, const QString& objet,
    const QString& texte, const QList<DestinataireMail>& destinataires, const QDateTime& maintenant,
    const ProgressionMails& progression = {}, const QString& nomExpediteur = {});

// The three count messages.
QString messageNombreEnvoyes(int envoyes);

} // namespace velorin
