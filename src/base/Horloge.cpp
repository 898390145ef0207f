/*
 * System clock: the real date and time, and waits that keep the Qt event loop running whenever an
 * application object exists.
 */
#include "base/Horloge.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

namespace velorin {

QDate HorlogeSysteme::aujourdhui() const
{
    return QDate::currentDate();
}

QDateTime HorlogeSysteme::maintenant() const
{
    return QDateTime::currentDateTime();
}

void HorlogeSysteme::attendre(int ms)
{
    if (ms <= 0) return;
    // With no application object there is no event loop to run, so the deadline is polled every 10
    // ms; the wait can run up to about 10 ms past ms.
    if (!QCoreApplication::instance()) {
        QDeadlineTimer fin(ms);
        while (!fin.hasExpired()) QThread::msleep(10);
        return;
    }
    // A local event loop rather than a sleep: the windows keep repainting meanwhile.
    QEventLoop boucle;
    QTimer::singleShot(ms, &boucle, &QEventLoop::quit);
    // User input is excluded so that clicks and keys cannot start other actions during the wait.
    boucle.exec(QEventLoop::ExcludeUserInputEvents);
}

void HorlogeSysteme::traiterEvenements()
{
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

} // namespace velorin
