#pragma once

#include <QDateTime>

namespace metrolog {

// Source of the current local date and time, injected so that a recording
// of hours can be replayed in a test.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    // The same instant to the millisecond, where now() may be to the second:
    // what samples are aligned to whole seconds by.
    virtual qint64 msecsSinceEpoch() const { return now().toMSecsSinceEpoch(); }
};

} // namespace metrolog
