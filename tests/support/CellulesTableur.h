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
    int position = 12;
    while (position + 4 <= octets.size()) {
        const auto mot = [&](int decalage) { return qFromLittleEndian<quint16>(octets.constData() + position + decalage); };
        const int code = mot(0);
        const int longueur = mot(2);
        if (code == 0x0204) {
            const int taille = mot(10);
            QString texte;
            for (const char c : octets.mid(position + 12, taille)) texte += QChar(uchar(c));
            resultat.insert({mot(4), mot(6)}, texte);
        }
        position += 4 + longueur;
    }
    return resultat;
}

} // namespace velorin::test
