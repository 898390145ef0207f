/*
 * Converts between text and Windows-1252 bytes one character per byte. Outside 0x80–0x9F a byte
 * and its code point are equal; that range goes through the local table both ways.
 */
#include "base/Windows1252.h"

#include <QList>

#include <array>

namespace velorin {

namespace {
// Characters of the 0x80-0x9F range of Windows-1252 (0 where the code page has none).
constexpr std::array<char16_t, 32> plage80{0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030,
    0x0160, 0x2039, 0x0152, 0, 0x017D, 0, 0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122,
    0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};
} // namespace

int octetWindows1252(char32_t caractere)
{
    // Characters above 0xFF that are missing from the table give -1. Zero entries are skipped so
    // that undefined bytes never match.
    if (caractere < 0x80 || (caractere >= 0xA0 && caractere <= 0xFF)) return int(caractere);
    for (std::size_t i = 0; i < plage80.size(); ++i)
        if (plage80[i] != 0 && plage80[i] == caractere) return int(0x80 + i);
    return -1;
}

QChar caractereWindows1252(unsigned char octet)
{
    if (octet < 0x80 || octet >= 0xA0) return QChar(octet);
    const char16_t c = plage80[octet - 0x80];
    return c != 0 ? QChar(c) : QChar(QChar::ReplacementCharacter);
}

QByteArray versWindows1252(const QString& texte)
{
    QByteArray octets;
    octets.reserve(texte.size());
    // toUcs4 joins surrogate pairs, so a character beyond U+FFFF becomes a single '?' rather than
    // two.
    for (const char32_t c : texte.toUcs4()) {
        const int octet = octetWindows1252(c);
        octets.append(octet < 0 ? '?' : char(octet));
    }
    return octets;
}

QString depuisWindows1252(const QByteArray& octets)
{
    QString texte;
    texte.reserve(octets.size());
    // The cast to unsigned keeps bytes above 0x7F from going negative before they are compared and
    // used as table indexes.
    for (const char octet : octets) texte.append(caractereWindows1252(static_cast<unsigned char>(octet)));
    return texte;
}

} // namespace velorin
