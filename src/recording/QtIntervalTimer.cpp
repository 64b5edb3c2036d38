/*
 * Implements IntervalTimer over a QTimer member, forwarding each call to it and relaying its
 * timeout as the interface's signal.
 */
#include "recording/QtIntervalTimer.h"

namespace metrolog {

QtIntervalTimer::QtIntervalTimer(QObject *parent) : IntervalTimer(parent)
{
    // A precise timer keeps the whole-second alignment the session sets; the 1000 ms interval
    // stands only until start() sets the period.
    mTimer.setTimerType(Qt::PreciseTimer);
    mTimer.setInterval(1000);
    connect(&mTimer, &QTimer::timeout, this, &IntervalTimer::timeout);
}

void QtIntervalTimer::start(int periodMs)
{
    mTimer.start(periodMs);
}

void QtIntervalTimer::stop()
{
    mTimer.stop();
}

bool QtIntervalTimer::isActive() const
{
    return mTimer.isActive();
}

int QtIntervalTimer::interval() const
{
    return mTimer.interval();
}

} // namespace metrolog
