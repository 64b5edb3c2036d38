#pragma once

#include "recording/IntervalTimer.h"

namespace metrolog {

// An interval timer that fires only when the test says it has elapsed.
class FakeIntervalTimer : public IntervalTimer
{
    Q_OBJECT

public:
    void start(int periodMs) override
    {
        mPeriod = periodMs;
        mActive = true;
    }
    void stop() override { mActive = false; }
    bool isActive() const override { return mActive; }
    int interval() const override { return mPeriod; }

    // The period has run out.
    void fire() { emit timeout(); }

private:
    int mPeriod = 0;
    bool mActive = false;
};

} // namespace metrolog
