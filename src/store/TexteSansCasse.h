#pragma once

#include <QString>
#include <QVariantList>

namespace velorin::dialecte {

// A text column compared with a typed text without regard to letter case, in portable SQL:
//     "LOWER(<expression>) IN (?, ?, ...)" and the values to bind.
// The database's LOWER() folds only the unaccented letters on some engines (SQLite among
// them), so the values are the typed text with its unaccented letters in small letters and
// each accented letter in either case ("ÉTÉ": "été", "étÉ", "Été", "ÉtÉ"); a long run of
// accented letters keeps its later ones in small letters only. The statement stays flat (a
// chain of REPLACE calls would overflow SQLite's parser) and every value stays bound.
struct EgaliteSansCasse {
    QString sql;
    QVariantList valeurs;
};
EgaliteSansCasse egalSansCasse(const QString& expression, const QString& texte);

} // namespace velorin::dialecte
