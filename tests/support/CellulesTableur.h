#pragma once

#include <QByteArray>
#include <QMap>
#include <QPair>
#include <QString>
#include <QtEndian>

namespace velorin::test {

// The cells of a worksheet of text cells written by the spreadsheet export: (row, column) -> text.
inline QMap<QPair<int, int>, QString> cellules(const QByteArray& octets)
{
    QMap<QPair<int, int>, QString> resultat;
    // BIFF8 (version 0x0600) texts are UTF-16 with a flag byte; older ones are bytes.
    const bool biff8 = octets.size() >= 6 && qFromLittleEndian<quint16>(octets.constData() + 4) == 0x0600;
    int position = 12;
    while (position + 4 <= octets.size()) {
        const auto mot
            = [&](int decalage) { return qFromLittleEndian<quint16>(octets.constData() + position + decalage); };
        const int code = mot(0);
        const int longueur = mot(2);
        if (code == 0x0204) {
            const int taille = mot(10);
            QString texte;
            if (biff8 && uchar(octets.at(position + 12)) == 1) {
                for (int i = 0; i < taille; ++i) texte += QChar(mot(13 + 2 * i));
            } else if (biff8) {
                for (const char c : octets.mid(position + 13, taille)) texte += QChar(uchar(c));
            } else {
                for (const char c : octets.mid(position + 12, taille)) texte += QChar(uchar(c));
            }
            resultat.insert({mot(4), mot(6)}, texte);
        }
        position += 4 + longueur;
    }
    return resultat;
}

} // namespace velorin::test
