/*
 * Catches exceptions that escape event delivery, keeps the first error's text for the start-up to
 * read, and leaves the event loop with code 1. Signals reach the event loop through a socket pair:
 * the handler writes one byte, and a notifier on the other end sets the stop flag, answers any
 * waiting message box, closes the windows and quits.
 */
#include "app/screens/ApplicationVelorin.h"

#include "base/Erreur.h"
#include "ui/DialoguesQt.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QSocketNotifier>
#include <QTranslator>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace velorin {

namespace {
std::optional<QString> erreurBoucle;
bool arret = false;
int tubeSignal[2] = {-1, -1};

void surSignal(int)
{
    // Only write() is called here, since the handler may interrupt any code; the byte's value is
    // never read.
    const char octet = 1;
    [[maybe_unused]] const auto n = ::write(tubeSignal[0], &octet, 1);
}
} // namespace

ApplicationVelorin::ApplicationVelorin(int& argc, char** argv)
    : QApplication(argc, argv)
{
}

bool ApplicationVelorin::notify(QObject* destinataire, QEvent* evenement)
{
    try {
        return QApplication::notify(destinataire, evenement);
    } catch (const std::exception& e) {
        // Only the first error is kept; later ones raised while the loop winds down do not replace
        // it.
        if (!erreurBoucle) erreurBoucle = texteErreur(e);
    } catch (...) {
        if (!erreurBoucle) erreurBoucle = QStringLiteral("erreur inconnue");
    }
    // Ends the loop with code 1 instead of terminating the process.
    exit(1);
    return false;
}

std::optional<QString> ApplicationVelorin::prendreErreur()
{
    auto erreur = erreurBoucle;
    erreurBoucle.reset();
    return erreur;
}

bool ApplicationVelorin::preparer(const QString& titre)
{
    QCoreApplication::setApplicationName(titre);
    QCoreApplication* application = QCoreApplication::instance();
    // A second call only renames: the translator, found by its object name, is installed once.
    if (application->findChild<QTranslator*>(QStringLiteral("TraductionQt"))) return true;
    auto* traduction = new QTranslator(application);
    traduction->setObjectName(QStringLiteral("TraductionQt"));
    if (!traduction->load(QLocale(QLocale::French), QStringLiteral("qtbase"), QStringLiteral("_"),
            QLibraryInfo::path(QLibraryInfo::TranslationsPath))
        || !QCoreApplication::installTranslator(traduction)) {
        delete traduction;
        return false;
    }
    return true;
}

bool ApplicationVelorin::arretDemande()
{
    return arret;
}

void ApplicationVelorin::arreterSurSignal()
{
    // On failure neither the notifier nor the handlers are installed, so signals keep their
    // default action.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, tubeSignal) != 0) return;
    auto* notificateur = new QSocketNotifier(tubeSignal[1], QSocketNotifier::Read, this);
    connect(notificateur, &QSocketNotifier::activated, this, [] {
        char octet;
        [[maybe_unused]] const auto n = ::read(tubeSignal[1], &octet, 1);
        arret = true;
        // A message box waiting for a click runs its own event loop: it is answered first.
        DialoguesQt::abandonner();
        closeAllWindows();
        quit();
    });
    struct sigaction action { };
    action.sa_handler = surSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

} // namespace velorin
