#include "store/TexteSansCasse.h"

#include <QStringList>

namespace velorin::dialecte {

namespace {

// Accented letters beyond this count keep a single (small) form: 2^6 values at most.
constexpr int lettresVariees = 6;

} // namespace

EgaliteSansCasse egalSansCasse(const QString& expression, const QString& texte)
{
    QStringList formes{QString()};
    int variees = 0;
    for (const QChar c : texte) {
        const bool accentuee = c.unicode() >= 128 && c.toLower() != c.toUpper();
        if (!accentuee || variees == lettresVariees) {
            // LOWER() folds the unaccented letters on every engine.
            for (QString& forme : formes) forme += c.toLower();
            continue;
        }
        ++variees;
        QStringList suivantes;
        for (const QString& forme : formes) suivantes << forme + c.toLower() << forme + c.toUpper();
        formes = suivantes;
    }
    EgaliteSansCasse egalite;
    QStringList marques;
    for (const QString& forme : formes) {
        egalite.valeurs.append(forme);
        marques.append(QStringLiteral("?"));
    }
    egalite.sql = QStringLiteral("LOWER(%1) IN (%2)").arg(expression, marques.join(QStringLiteral(", ")));
    return egalite;
}

} // namespace velorin::dialecte
