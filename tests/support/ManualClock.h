#pragma once

#include "store/Clock.h"

#include <QDateTime>

namespace metrolog {

// A clock that moves only when the test moves it: set `time` or advance().
class ManualClock : public Clock
{
public:
    ManualClock() = default;
    explicit ManualClock(const QDateTime &start) : time(start) {}

    QDateTime now() const override { return time; }
    void advance(int seconds) { time = time.addSecs(seconds); }

    QDateTime time = QDateTime(QDate(2026, 12, 15), QTime(9, 30, 0));
};

} // namespace metrolog
