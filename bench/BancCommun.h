#pragma once

// What every benchmark program shares: the fixed day its data is built around, a clock that
// never waits, and the schema description laid beside a temporary program folder.

#include "base/Horloge.h"

#include <QDate>
#include <QDir>
#include <QFile>

namespace velorin::banc {

// The day the data is built around, fixed so that every run measures the same data.
inline const QDate reference(2025, 6, 15);

class HorlogeBanc : public Horloge {
public:
    QDate aujourdhui() const override { return reference; }
    QDateTime maintenant() const override { return QDateTime(reference, QTime(9, 0)); }
    // The verification pauses half a second at its end for the user to read it: not measured.
    void attendre(int) override { }
    void traiterEvenements() override { }
};

inline void copierStructures(const QString& programme)
{
    const QDir source(QStringLiteral(VELORIN_RESSOURCES_DIR "/StructuresTables"));
    const QDir cible(QDir(programme).filePath(QStringLiteral("StructuresTables")));
    cible.mkpath(QStringLiteral("."));
    for (const QString& fichier : source.entryList(QDir::Files))
        QFile::copy(source.filePath(fichier), cible.filePath(fichier));
}

} // namespace velorin::banc
