/*
 * Ties a callback to SQLite's progress handler for as long as a PendantRequetes object lives. The
 * constructor takes the raw sqlite3 handle, read from Qt's driver or passed in directly, and
 * registers the static rappel with the object as its argument; the destructor removes it. The step
 * count and the list of connections inside their callback are file-level state shared by every
 * instance.
 */
#include "store/PendantRequetes.h"

#include "store/BaseDonnees.h"

#include <QSqlDriver>
#include <QStringList>

#include <sqlite3.h>

namespace velorin {

namespace {

constexpr int pasParDefaut = 1000000;
int pasCourant = pasParDefaut;
// The connections whose pendant() runs (one thread: the user interface's).
QStringList enRappel;

sqlite3* poignee(BaseDonnees& base)
{
    const QVariant v = base.db().driver()->handle();
    // Qt's driver hands the handle over as a QVariant, and only a value typed exactly sqlite3* is
    // read; any other driver gives null, and then no handler is installed.
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0) return nullptr;
    return *static_cast<sqlite3* const*>(v.constData());
}

} // namespace

PendantRequetes::PendantRequetes(BaseDonnees& base, std::function<void()> pendant)
    : connexion_(base.estOuverte() ? poignee(base) : nullptr)
    , nom_(base.nomConnexion())
    , pendant_(std::move(pendant))
{
    installer();
}

PendantRequetes::PendantRequetes(sqlite3* connexion, std::function<void()> pendant)
    : connexion_(connexion)
    , pendant_(std::move(pendant))
{
    installer();
}

void PendantRequetes::installer()
{
    if (connexion_ && pendant_) sqlite3_progress_handler(connexion_, pasCourant, &PendantRequetes::rappel, this);
}

PendantRequetes::~PendantRequetes()
{
    if (connexion_ && pendant_) sqlite3_progress_handler(connexion_, 0, nullptr, nullptr);
}

int PendantRequetes::pas()
{
    return pasCourant;
}

void PendantRequetes::definirPas(int pas)
{
    // Zero or a negative count restores the default, and a new count applies only to objects
    // constructed afterwards, since installer reads it then.
    pasCourant = pas > 0 ? pas : pasParDefaut;
}

bool PendantRequetes::enCours(const QString& nomConnexion)
{
    if (nomConnexion.isEmpty()) return !enRappel.isEmpty();
    return enRappel.contains(nomConnexion);
}

int PendantRequetes::rappel(void* moi)
{
    auto* p = static_cast<PendantRequetes*>(moi);
    // Not again from inside itself (a nested event loop reaching the engine).
    if (p->dansRappel_) return 0;
    p->dansRappel_ = true;
    // A connection given by its raw handle has no name and is listed as "sqlite3", so
    // enCours("sqlite3") finds it.
    const QString nom = p->nom_.isEmpty() ? QStringLiteral("sqlite3") : p->nom_;
    enRappel.append(nom);
    try {
        p->pendant_();
    } catch (...) {
        // Nothing may cross SQLite's own code; the statement goes on.
    }
    enRappel.removeOne(nom);
    p->dansRappel_ = false;
    // Returning 0 lets the statement carry on; SQLite interrupts the statement on a non-zero
    // value.
    return 0;
}

} // namespace velorin
