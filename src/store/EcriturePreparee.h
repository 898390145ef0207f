#pragma once

#include <QString>
#include <QVariantList>

#include <memory>

namespace velorin {

class BaseDonnees;

// A write (INSERT, UPDATE, DELETE) prepared once and run many times with new values; failures
// throw Erreur. On SQLite the values go straight to the library: Qt's binding costs about a
// microsecond per value, more than the row itself when an import or a printout writes thousands
// of rows. Other databases go through Qt. Values are bound as Qt binds them (a null text is
// NULL, a date its ISO text), so both paths store the same. Finish with it before the
// connection closes.
class EcriturePreparee {
public:
    EcriturePreparee(BaseDonnees& base, const QString& sql);
    ~EcriturePreparee();
    EcriturePreparee(const EcriturePreparee&) = delete;
    EcriturePreparee& operator=(const EcriturePreparee&) = delete;

    // Binds the values in order (positional ? placeholders) and runs the statement; returns
    // the number of rows it changed.
    int executer(const QVariantList& valeurs);

private:
    struct Donnees;
    std::unique_ptr<Donnees> d_;
};

} // namespace velorin
