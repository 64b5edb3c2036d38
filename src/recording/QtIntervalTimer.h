#pragma once

#include "recording/IntervalTimer.h"

#include <QTimer>

namespace metrolog {

// The program's interval timer, on the event loop's precise timers.
class QtIntervalTimer : public IntervalTimer
{
    Q_OBJECT

public:
    explicit QtIntervalTimer(QObject *parent = nullptr);

    void start(int periodMs) override;
    void stop() override;
    bool isActive() const override;
    int interval() const override;

private:
    QTimer mTimer;
};

} // namespace metrolog
