#pragma once

#include "store/Clock.h"

namespace metrolog {

// A clock to the millisecond that moves only when the test moves it; like
// the system clock, it dates to the whole second.
class MillisecondClock : public Clock
{
public:
    explicit MillisecondClock(const QDateTime &start) : mMs(start.toMSecsSinceEpoch()) {}

    QDateTime now() const override { return QDateTime::fromMSecsSinceEpoch(mMs - mMs % 1000); }
    qint64 msecsSinceEpoch() const override { return mMs; }
    void advance(qint64 ms) { mMs += ms; }

private:
    qint64 mMs;
};

} // namespace metrolog
