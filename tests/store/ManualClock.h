#pragma once

#include "store/Clock.h"

namespace metrolog {

// A clock that moves only when the test moves it.
class ManualClock : public Clock
{
public:
    explicit ManualClock(const QDateTime &start) : mNow(start) {}

    QDateTime now() const override { return mNow; }
    void advance(int seconds) { mNow = mNow.addSecs(seconds); }

private:
    QDateTime mNow;
};

} // namespace metrolog
