#include "MeterScenario.h"

#include "MeterFrameBytes.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace metrolog {

namespace {

constexpr int UnitVoltsDc = 1;
constexpr int UnitOhm = 4;
constexpr int StatusAuto = 1;
constexpr int StatusManual = 2;
constexpr int StatusNegative = 4;

// Range 1 of the DC voltage function counts in 0.1 mV; the meter sends
// coupling "0" in that function.
QByteArray dcVoltageFrame(int index)
{
    const double volts = 1.5 + 0.25 * std::sin(index * 2 * M_PI / 75);
    return meterFrameBytes(countDigits(static_cast<int>(std::lround(volts * 10000))), 1, UnitVoltsDc, 0,
                           StatusAuto);
}

class DcScenario : public MeterScenario
{
public:
    QByteArray next() override { return dcVoltageFrame(mIndex++); }

private:
    int mIndex = 0;
};

// A Li-ion cell discharged at a steady current: a quick drop from full
// charge, a long slow slope, then the knee down to the cut-off, where it
// stays. Range 2 counts in 1 mV, so 4.200 V stays inside the default
// maxcounts.
class DischargeScenario : public MeterScenario
{
public:
    // 150 frames: two minutes at the meter's 800 ms.
    static constexpr int Frames = 150;

    QByteArray next() override
    {
        const double t = std::min(mIndex++, Frames) / double(Frames);
        const double volts = 4.2 - 0.3 * (1 - std::exp(-t / 0.04)) - 0.4 * t - 0.7 * std::pow(t, 12);
        const int millivolts = std::max(2800, static_cast<int>(std::lround(volts * 1000)));
        return meterFrameBytes(countDigits(millivolts), 2, UnitVoltsDc, 0, StatusAuto);
    }

private:
    int mIndex = 0;
};

class WalkScenario : public MeterScenario
{
public:
    QByteArray next() override
    {
        // Index bits, lowest first: mode, sign, range (3 bits), unit (4 bits).
        const int i = mIndex++ % 512;
        const int status = ((i & 1) ? StatusManual : StatusAuto) | ((i & 2) ? StatusNegative : 0);
        const int range = (i >> 2) & 7;
        const int unit = (i >> 5) & 15;
        const int coupling = (unit == 0 || unit == 2) ? 1 : 0;
        return meterFrameBytes(countDigits(12345), range, unit, coupling, status);
    }

private:
    int mIndex = 0;
};

class OverloadScenario : public MeterScenario
{
public:
    QByteArray next() override
    {
        const int range = 1 + mIndex++ % 7;
        return meterFrameBytes(OverloadDigits, range, UnitOhm, 0, StatusAuto);
    }

private:
    int mIndex = 0;
};

class NoisyScenario : public MeterScenario
{
public:
    QByteArray next() override
    {
        QByteArray bytes;
        const QByteArray frame = dcVoltageFrame(mIndex++);
        // The tail of a frame (at most 6 characters, line feed included)
        // ends a run too short to be a frame, so a receiver must drop it.
        if (chance(0.5))
            bytes += frame.right(between(2, 6));
        // Garbage without line feeds, some with bit 7 set; it directly
        // precedes the frame, whose last 11 characters still make it whole.
        const int garbage = between(0, 3);
        for (int k = 0; k < garbage; ++k) {
            char c = static_cast<char>(between(0, 255));
            if ((c & 127) == '\n')
                c = '#';
            bytes += c;
        }
        return bytes + frame;
    }

private:
    int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(mRandom); }
    bool chance(double p) { return std::bernoulli_distribution(p)(mRandom); }

    std::mt19937 mRandom{2400};
    int mIndex = 0;
};

} // namespace

std::unique_ptr<MeterScenario> MeterScenario::create(const QString &name)
{
    if (name == QLatin1String("dc"))
        return std::make_unique<DcScenario>();
    if (name == QLatin1String("walk"))
        return std::make_unique<WalkScenario>();
    if (name == QLatin1String("overload"))
        return std::make_unique<OverloadScenario>();
    if (name == QLatin1String("noisy"))
        return std::make_unique<NoisyScenario>();
    if (name == QLatin1String("discharge"))
        return std::make_unique<DischargeScenario>();
    return nullptr;
}

QStringList MeterScenario::names()
{
    return {QStringLiteral("dc"), QStringLiteral("walk"), QStringLiteral("overload"), QStringLiteral("noisy"),
            QStringLiteral("discharge")};
}

} // namespace metrolog
