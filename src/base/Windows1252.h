#pragma once

#include <QByteArray>
#include <QString>

namespace velorin {

// The Windows-1252 code page, which older data and the files other Windows programs exchange
// with us use; kept here so that it works whatever text codecs Qt was built with.

// Byte of a character in Windows-1252, or -1 when the code page lacks it.
int octetWindows1252(char32_t caractere);

// Character of a Windows-1252 byte; the five bytes the code page leaves undefined give U+FFFD.
QChar caractereWindows1252(unsigned char octet);

// Text in the Windows-1252 code page; characters it lacks become '?' (one per character).
QByteArray versWindows1252(const QString& texte);

// Windows-1252 bytes as text.
QString depuisWindows1252(const QByteArray& octets);

} // namespace velorin
