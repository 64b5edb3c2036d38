#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <chrono>

namespace metrolog {

// Runs the event loop until done() holds or the timeout passes; returns
// done()'s last value.
template <typename Predicate>
bool waitUntil(Predicate done, std::chrono::milliseconds timeout)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeout.count())
            return done();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

// Runs the event loop for a while.
inline void spinFor(std::chrono::milliseconds duration)
{
    waitUntil([] { return false; }, duration);
}

} // namespace metrolog
