#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

namespace velorin {

// A file that goes with a mail: its name as the guest sees it, its type and its octets.
struct PieceJointe {
    QString nom;
    QByteArray type = "application/pdf";
    QByteArray contenu;
};

// One plain-text mail to one guest, as it goes to the mail server.
struct MessageMail {
    QString expediteur; // address
    QString nomExpediteur; // the guest house's name, shown beside its address; may be empty
    QString destinataire; // address
    QString nomDestinataire; // shown beside the address; may be empty
    QString objet;
    QString corps; // plain text, any line ends
    QDateTime date;
    QString identifiant; // Message-ID without its angle brackets
    QString copie{}; // an address in copy (Cc); may be empty
    QList<PieceJointe> pieces{}; // files attached after the text
};

// An address fit for a mail header and an SMTP command: one "@", a local part and a dotted
// domain of printable ASCII, no space, no control character, none of the characters that
// would open another address or header.
bool adresseMailValide(const QString& adresse);

// A header value in RFC 2047 encoded words (UTF-8, base 64) when it holds anything but
// printable ASCII, folded so that no line is too long; line breaks and control characters
// become spaces first, so a value can never start a header of its own.
QByteArray encoderEntete(const QString& texte);

// The text in UTF-8, quoted-printable, CR LF line ends: no line longer than 76 octets.
QByteArray quotedPrintable(const QString& texte);

// The date as mail headers write it: "Sun, 13 Dec 2026 10:05:37 +0100".
QByteArray dateMail(const QDateTime& date);

// "Name <address>" of a header, the name in encoded words unless it is plain letters.
QByteArray nomEtAdresse(const QString& nom, const QString& adresse);

// The whole message: Date, Message-ID, From, To, Cc, Subject, MIME-Version and the text part,
// followed by the attached files (multipart/mixed) when there are any.
// The addresses must have passed adresseMailValide.
QByteArray composerMessage(const MessageMail& message);

} // namespace velorin
