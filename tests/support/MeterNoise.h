#pragma once

#include "simulator/PtyMeterSimulator.h"

#include <QByteArray>
#include <QTimer>

#include <random>

namespace metrolog {

// Random bytes on a simulated meter's port, 64 every 20 ms, about the
// line's pace: what a loose contact, a wrong baud rate or another device
// sends. The same seed every time, so a failure can be replayed.
class MeterNoise
{
public:
    explicit MeterNoise(PtyMeterSimulator &meter) : mMeter(meter)
    {
        QObject::connect(&mTimer, &QTimer::timeout, [this] {
            QByteArray bytes(64, '\0');
            for (char &c : bytes)
                c = static_cast<char>(std::uniform_int_distribution<int>(0, 255)(mRandom));
            mMeter.send(bytes);
        });
        mTimer.start(20);
    }

    void stop() { mTimer.stop(); }

private:
    PtyMeterSimulator &mMeter;
    std::mt19937 mRandom{2400};
    QTimer mTimer;
};

} // namespace metrolog
