#include "mailassist/MessageMail.h"

#include <QHash>
#include <QRegularExpression>
#include <QTimeZone>

namespace velorin {

bool adresseMailValide(const QString& adresse)
{
    // Deliberately narrower than what mail standards allow: what a guest's address looks like,
    // and nothing a server could read as a second command or recipient.
    // Anchored at both ends of the text ("$" alone would accept a final line feed).
    static const QRegularExpression forme(QRegularExpression::anchoredPattern(
        QStringLiteral("[A-Za-z0-9!#$%&'*+/=?^_`{|}~-]+(\\.[A-Za-z0-9!#$%&'*+/=?^_`{|}~-]+)*"
                       "@[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?(\\.[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?)+")));
    return adresse.size() <= 254 && forme.match(adresse).hasMatch();
}

namespace {

QString surUneLigne(QString texte)
{
    for (QChar& c : texte)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    return texte;
}

bool asciiImprimable(const QString& texte)
{
    for (const QChar c : texte)
        if (c.unicode() < 0x20 || c.unicode() > 0x7E) return false;
    return true;
}

// Encoded words of at most 39 octets of text (52 in base 64, 64 with their frame), cut
// between characters, on lines folded with a space.
QByteArray motsEncodes(const QString& ligne)
{
    QByteArray resultat;
    QByteArray morceau;
    const auto vider = [&] {
        if (morceau.isEmpty()) return;
        if (!resultat.isEmpty()) resultat += "\r\n ";
        resultat += "=?UTF-8?B?" + morceau.toBase64() + "?=";
        morceau.clear();
    };
    for (qsizetype i = 0; i < ligne.size(); ++i) {
        QString caractere(ligne.at(i));
        if (ligne.at(i).isHighSurrogate() && i + 1 < ligne.size()) caractere += ligne.at(++i);
        const QByteArray octets = caractere.toUtf8();
        if (morceau.size() + octets.size() > 39) vider();
        morceau += octets;
    }
    vider();
    return resultat;
}

} // namespace

QByteArray encoderEntete(const QString& texte)
{
    const QString ligne = surUneLigne(texte);
    // Plain ASCII stays readable, unless it looks like an encoded word itself.
    if (asciiImprimable(ligne) && !ligne.contains(QLatin1String("=?")) && ligne.size() <= 60) return ligne.toLatin1();
    return motsEncodes(ligne);
}

QByteArray quotedPrintable(const QString& texte)
{
    QString normalise = texte;
    normalise.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QByteArray resultat;
    const QList<QString> lignes = normalise.split(QLatin1Char('\n'));
    for (qsizetype n = 0; n < lignes.size(); ++n) {
        const QByteArray octets = lignes.at(n).toUtf8();
        QByteArray ligne;
        for (qsizetype i = 0; i < octets.size(); ++i) {
            const auto o = static_cast<unsigned char>(octets.at(i));
            const bool dernier = i + 1 == octets.size();
            QByteArray code;
            // A space or tab ending the line would be lost on the way: it is encoded.
            if ((o >= 33 && o <= 126 && o != '=') || ((o == ' ' || o == '\t') && !dernier))
                code = QByteArray(1, char(o));
            else
                code = '=' + QByteArray::number(o, 16).toUpper().rightJustified(2, '0');
            // A soft break ("=") keeps each line within 76 octets.
            if (ligne.size() + code.size() > 75) {
                resultat += ligne + "=\r\n";
                ligne.clear();
            }
            ligne += code;
        }
        resultat += ligne;
        if (n + 1 < lignes.size()) resultat += "\r\n";
    }
    return resultat;
}

QByteArray dateMail(const QDateTime& date)
{
    static const char* const jours[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    static const char* const mois[]
        = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const int decalage = date.offsetFromUtc() / 60;
    const int absolu = qAbs(decalage);
    return QByteArray(jours[date.date().dayOfWeek() - 1]) + ", " + QByteArray::number(date.date().day()) + ' '
        + mois[date.date().month() - 1] + ' ' + QByteArray::number(date.date().year()) + ' '
        + date.time().toString(QStringLiteral("HH:mm:ss")).toLatin1() + ' ' + (decalage < 0 ? '-' : '+')
        + QByteArray::number(absolu / 60).rightJustified(2, '0')
        + QByteArray::number(absolu % 60).rightJustified(2, '0');
}

QByteArray nomEtAdresse(const QString& nomAffiche, const QString& adresse)
{
    // A name goes as is only when made of letters, digits, spaces, hyphens and apostrophes;
    // anything else ("," or "<" would make another address of it) in encoded words.
    static const QRegularExpression nomSimple(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9 '-]{1,60}")));
    const QString nom = surUneLigne(nomAffiche).simplified();
    if (nom.isEmpty()) return '<' + adresse.toLatin1() + '>';
    return (nomSimple.match(nom).hasMatch() ? nom.toLatin1() : motsEncodes(nom)) + " <" + adresse.toLatin1() + '>';
}

namespace {

// A file name as a MIME parameter (RFC 2231): UTF-8, percent-encoded outside plain letters,
// digits and a few marks, so that no quote or line break can end the header early; a long name
// goes in numbered pieces, one per folded line.
QByteArray parametreNom(const char* parametre, const QString& nom)
{
    const QByteArray octets = surUneLigne(nom).toUtf8();
    QList<QByteArray> morceaux{QByteArray()};
    for (const char c : octets) {
        const auto o = static_cast<unsigned char>(c);
        const bool simple = (o >= 'A' && o <= 'Z') || (o >= 'a' && o <= 'z') || (o >= '0' && o <= '9') || o == '.'
            || o == '-' || o == '_';
        const QByteArray code
            = simple ? QByteArray(1, c) : '%' + QByteArray::number(o, 16).toUpper().rightJustified(2, '0');
        if (morceaux.last().size() + code.size() > 50) morceaux.append(QByteArray());
        morceaux.last() += code;
    }
    if (morceaux.size() == 1) return "\r\n " + QByteArray(parametre) + "*=UTF-8''" + morceaux.first();
    QByteArray resultat;
    for (qsizetype i = 0; i < morceaux.size(); ++i)
        resultat += (i ? ";\r\n " : "\r\n ") + QByteArray(parametre) + '*' + QByteArray::number(i)
            + "*=" + (i ? QByteArray() : QByteArray("UTF-8''")) + morceaux.at(i);
    return resultat;
}

// Base 64 in lines of 76 characters.
QByteArray base64EnLignes(const QByteArray& contenu)
{
    const QByteArray code = contenu.toBase64();
    QByteArray resultat;
    resultat.reserve(code.size() + code.size() / 38 + 2);
    for (qsizetype i = 0; i < code.size(); i += 76) resultat += code.mid(i, 76) + "\r\n";
    return resultat;
}

} // namespace

QByteArray composerMessage(const MessageMail& message)
{
    const QString nom = surUneLigne(message.nomDestinataire).simplified();
    const QByteArray pour = nom.isEmpty() ? message.destinataire.toLatin1() : nomEtAdresse(nom, message.destinataire);
    QByteArray m;
    m += "Date: " + dateMail(message.date) + "\r\n";
    m += "Message-ID: <" + message.identifiant.toLatin1() + ">\r\n";
    m += "From: " + nomEtAdresse(message.nomExpediteur, message.expediteur) + "\r\n";
    m += "To: " + pour + "\r\n";
    if (!message.copie.isEmpty()) m += "Cc: " + message.copie.toLatin1() + "\r\n";
    m += "Subject: " + encoderEntete(message.objet) + "\r\n";
    m += "MIME-Version: 1.0\r\n";
    const QByteArray texte = "Content-Type: text/plain; charset=UTF-8\r\n"
                             "Content-Transfer-Encoding: quoted-printable\r\n"
                             "\r\n"
        + quotedPrintable(message.corps) + "\r\n";
    if (message.pieces.isEmpty()) return m + texte;
    // The boundary comes from the message's own identifier: never found in base 64 or in
    // quoted-printable text (both without "=_" at a line start).
    const QByteArray limite = "=_velorin_" + QByteArray::number(qHash(message.identifiant), 16);
    m += "Content-Type: multipart/mixed; boundary=\"" + limite + "\"\r\n";
    m += "\r\n";
    m += "--" + limite + "\r\n" + texte;
    for (const PieceJointe& piece : message.pieces) {
        m += "--" + limite + "\r\n";
        m += "Content-Type: " + piece.type + ";" + parametreNom("name", piece.nom) + "\r\n";
        m += "Content-Transfer-Encoding: base64\r\n";
        m += "Content-Disposition: attachment;" + parametreNom("filename", piece.nom) + "\r\n";
        m += "\r\n";
        m += base64EnLignes(piece.contenu);
    }
    m += "--" + limite + "--\r\n";
    return m;
}

} // namespace velorin
