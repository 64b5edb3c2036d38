#pragma once

#include "store/Clock.h"

namespace metrolog {

// The computer's local time, to the whole second.
class SystemClock : public Clock
{
public:
    QDateTime now() const override;
    qint64 msecsSinceEpoch() const override;
};

} // namespace metrolog
