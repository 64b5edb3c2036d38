#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

namespace metrolog {

// What a simulated meter sends, one frame at a time.
//
//   "dc"        a slowly varying DC voltage around 1.5 V (the default)
//   "walk"      every function code and range, both signs, AUTO and MAN
//   "overload"  resistance readings in overload ("::0<:" digits)
//   "noisy"     DC voltage frames with garbage bytes and partial frames
//               between them
//   "discharge" a battery's DC voltage falling from 4.20 V to 2.80 V over
//               150 frames (two minutes at the meter's pace), steep at
//               first and at the end, then staying at 2.80 V
//
// Every scenario is deterministic, so a test can predict what it sends.
class MeterScenario
{
public:
    virtual ~MeterScenario() = default;

    // The bytes for the next frame: one complete frame, which the noisy
    // scenario surrounds with bytes that a receiver must skip.
    virtual QByteArray next() = 0;

    // The scenario of that name, or nullptr when there is none.
    static std::unique_ptr<MeterScenario> create(const QString &name);
    static QStringList names();
};

} // namespace metrolog
