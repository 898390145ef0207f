#pragma once

#include <QString>

#include <functional>

struct sqlite3;

namespace velorin {

class BaseDonnees;

// While it lives, the statements of one connection call pendant() every so many steps of
// SQLite's engine (a count of steps, not a time): a long operation's window keeps repainting
// through a statement that runs for seconds. SQLite forbids any use of the connection from
// inside that call: while pendant() runs, BaseDonnees refuses every statement of that
// connection with an error instead. One at a time per connection.
class PendantRequetes {
public:
    PendantRequetes(BaseDonnees& base, std::function<void()> pendant);
    // A connection of SQLite's own interface (copies and checks of whole databases).
    PendantRequetes(sqlite3* connexion, std::function<void()> pendant);
    ~PendantRequetes();
    PendantRequetes(const PendantRequetes&) = delete;
    PendantRequetes& operator=(const PendantRequetes&) = delete;

    // Steps of the engine between two calls: a few milliseconds of work.
    static int pas();
    // Tests call more often, to see the calls in statements of small data; 0 restores the
    // default.
    static void definirPas(int pas);
    // True while pendant() of the named connection runs; without a name, of any connection.
    static bool enCours(const QString& nomConnexion = {});

private:
    static int rappel(void* moi);
    void installer();

    sqlite3* connexion_ = nullptr;
    QString nom_;
    std::function<void()> pendant_;
    bool dansRappel_ = false;
};

} // namespace velorin
