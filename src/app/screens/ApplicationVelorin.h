#pragma once

#include <QApplication>

#include <optional>

namespace velorin {

// The application object: an exception that escapes an event handler does not end the
// program on the spot; the event loop stops and the start-up sequence runs its
// shutdown, then shows the fatal message.
class ApplicationVelorin : public QApplication {
    Q_OBJECT
public:
    ApplicationVelorin(int& argc, char** argv);
    bool notify(QObject* destinataire, QEvent* evenement) override;

    // Text of the error that stopped the event loop, if any; cleared when read.
    static std::optional<QString> prendreErreur();

    // Names the application (the title of its messages and splash) and puts Qt's own texts
    // (standard buttons, file and colour choosers) in French. The name is not Qt's display
    // name, which the window system would append to every window title. False when Qt's
    // French translation could not be loaded; the program goes on in Qt's English.
    static bool preparer(const QString& titre);

    // SIGTERM and SIGINT close the windows and end the event loop as "&Quitter" does,
    // so that a session logout still runs the shutdown; an open dialog is answered as
    // cancelled, and a signal during start-up ends the program before its event loop.
    void arreterSurSignal();
    static bool arretDemande();
};

} // namespace velorin
