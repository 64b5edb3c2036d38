// The cost of judging one decoded reading by ten alarm conditions, which
// runs for every frame (about every 0.8 s): the goal is under 10 µs.

#include "meter/FrameDecoder.h"
#include "recording/AlarmReading.h"
#include "recording/AlarmWatch.h"

#include <QString>
#include <benchmark/benchmark.h>
#include <vector>

namespace {

constexpr std::int32_t MaxCounts = 20000;
constexpr std::int64_t FramePeriodMs = 800;

metrolog::Reading decoded(const char *nine)
{
    metrolog::MeterFrame frame{};
    for (int i = 0; i < 9; ++i)
        frame[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(nine[i] & 0x0F);
    frame[10] = 10;
    return metrolog::DecodeStream(frame);
}

// Ten conditions of every kind, with delays and hysteresis, so that each
// reading goes through the unit checks, the comparisons and the state.
std::vector<metrolog::AlarmWatch> tenWatches()
{
    const char *const conditions[] = {
        "below 3V for 5 s",
        "above 4.5 V= hysteresis 50mV",
        "outside 4.9V..5.1V hysteresis 0.02V",
        "inside 1k\u2126..2k\u2126 for 2 s",
        "above 150 mA~",
        "below 4.7k",
        "above 100",
        "overload for 1 s",
        "above 25\u00B0C",
        "silent 5 s",
    };
    std::vector<metrolog::AlarmWatch> watches;
    for (const char *text : conditions)
        watches.emplace_back(*metrolog::AlarmCondition::parse(QString::fromUtf8(text)).condition);
    return watches;
}

// Volts wandering across the limits, the switch turned to Ω and back, and
// an overload: alarms are raised and cleared along the way.
std::vector<metrolog::Reading> readings()
{
    const char *const frames[] = {
        "029502101", "031002101", "049002101", "051202101", "050802101", "099610300",
        "012003401", "046803401", "::0<:5401", "150001811", "002510600", "048902101",
    };
    std::vector<metrolog::Reading> decodedFrames;
    for (const char *frame : frames)
        decodedFrames.push_back(decoded(frame));
    return decodedFrames;
}

void BM_JudgeTenConditions(benchmark::State &state)
{
    std::vector<metrolog::AlarmWatch> watches = tenWatches();
    const std::vector<metrolog::Reading> sequence = readings();
    std::int64_t timeMs = 0;
    std::size_t next = 0;
    for (auto _ : state) {
        const metrolog::AlarmReading reading = metrolog::AlarmReading::of(sequence[next], MaxCounts);
        for (metrolog::AlarmWatch &watch : watches) {
            benchmark::DoNotOptimize(watch.judge(reading, timeMs));
            benchmark::DoNotOptimize(watch.tick(timeMs));
        }
        timeMs += FramePeriodMs;
        next = (next + 1) % sequence.size();
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("readings judged by 10 conditions");
}
BENCHMARK(BM_JudgeTenConditions);

} // namespace
