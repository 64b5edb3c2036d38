/*
 * Feeds an AlarmWatch steps of readings, ticks and port openings and closings, each at a given
 * millisecond, and checks each transition it returns against a table of cases. Readings come from
 * nine-character frame strings, decoded and wrapped by AlarmReading::of at the default maxcounts.
 * Ticks and port changes call tick(), portOpened() and portClosed() directly. Each case parses one
 * condition and builds a fresh watch, so no state passes between cases, and after every step
 * holds() must match the last transition seen.
 */
#include "meter/FrameDecoder.h"
#include "recording/AlarmReading.h"
#include "recording/AlarmWatch.h"

#include <gtest/gtest.h>

#include <vector>

namespace metrolog {
namespace {

// The default [UT71] maxcounts.
constexpr std::int32_t MaxCounts = 20000;

// The reading a frame decodes to, from its first nine characters as the
// meter sends them: five digits, range, function, coupling, status.
Reading decoded(const char *nine)
{
    MeterFrame frame{};
    for (int i = 0; i < 9; ++i)
        frame[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(nine[i] & 0x0F);
    frame[9] = 13 & 0x0F;
    frame[10] = 10;
    return DecodeStream(frame);
}

// Frames of the functions the table uses.
const char *const V2950 = "029502101";  // 2.950 V=
const char *const V3100 = "031002101";  // 3.100 V=
const char *const V1000 = "010002101";  // 1.000 V=
const char *const mV9961 = "099610300"; // 99.61 mV=
const char *const Vac1000 = "010002211"; // 1.000 V~
const char *const Vac230 = "023004211";  // 230.0 V~
const char *const Ohm150 = "150001401";  // 150.00 Ω
const char *const kOhm4680 = "046803401"; // 4.680 kΩ
const char *const kOhm5000 = "050003401"; // 5.000 kΩ
const char *const kOhm1200 = "012003401"; // 1.200 kΩ
const char *const kOhm500 = "005003401";  // 0.500 kΩ
const char *const OL = "::0<:5401";       // OL MΩ
const char *const mA150dc = "150001801";  // 150.00 mA, coupling none
const char *const mA150ac = "150001811";  // 150.00 mA, coupling AC
const char *const mA150acdc = "150001831"; // 150.00 mA, coupling AC+DC
const char *const Hz50 = "050001<01";     // 50.00 Hz
const char *const Duty60 = "060001<05";   // 60.00 % (duty cycle)
const char *const C250 = "002500600";     // 25.0 °C
const char *const C251 = "002510600";     // 25.1 °C

// One event fed to the watch: a frame's reading, or "tick", "open",
// "close"; what the watch must answer ("" nothing, "raised", "cleared"),
// at which time (the step's own when 0) and, for a reading, the reading as
// the condition's messages show it.
struct Step {
    // The step's time in milliseconds, passed to the watch as is.
    std::int64_t ms;
    const char *what;
    const char *expect = "";
    // nullptr skips the check of the reading's text.
    const char *text = nullptr;
    // 0 means the transition must be dated at ms. Silence raises give the earlier time at which
    // the silence reached its length.
    std::int64_t atMs = 0;
};

// portOpened() returns no transition, so an "open" step must expect none.
std::optional<AlarmTransition> feed(AlarmWatch &watch, const Step &step)
{
    const std::string what = step.what;
    if (what == "tick")
        return watch.tick(step.ms);
    if (what == "open") {
        watch.portOpened(step.ms);
        return std::nullopt;
    }
    if (what == "close")
        return watch.portClosed(step.ms);
    // Any other what is taken as a frame string.
    return watch.judge(AlarmReading::of(decoded(step.what), MaxCounts), step.ms);
}

// Sequences of readings as the meter sends them, each row one condition.
TEST(AlarmWatch, RaisesAndClearsOverSequencesOfReadings)
{
    struct Case {
        const char *name;
        const char *condition;
        std::vector<Step> steps;
    };
    // With below 3V for 2 s, 2.95 V from 0 raises at 2400, since 1600 is short of 2000. With a
    // gap, the count restarts at 3000 and raises at 5400, not at 3000. With above 5V hysteresis
    // 0.1V, 4.95 and 4.901 keep the alarm, and 4.900, exactly 5 − 0.1, clears it.
    const Case cases[] = {
        {"a volt limit compares a millivolt reading in volts", "below 0.3V",
         {{0, mV9961, "raised", "0.09961 V"}, {800, V2950, "cleared", "2.95 V"}}},
        {"a millivolt limit compares a volt reading", "above 500 mV",
         {{0, mV9961}, {800, V1000, "raised", "1000 mV"}}},
        {"quiet while the switch is on another quantity", "below 3V",
         {{0, Ohm150}, {800, kOhm4680}, {1600, V2950, "raised", "2.95 V"}}},
        {"the switch turned mid-way leaves a raised alarm until its quantity is back", "below 3V",
         {{0, V2950, "raised"}, {800, Ohm150}, {1600, kOhm4680}, {2400, V3100, "cleared", "3.1 V"}}},
        {"V= ignores alternating volts", "below 3 V=",
         {{0, Vac1000}, {800, V1000, "raised", "1 V="}}},
        {"V~ ignores direct volts", "above 0.5 VAC",
         {{0, V1000}, {800, Vac1000, "raised", "1 V~"}}},
        {"V watches both couplings", "above 200V",
         {{0, Vac230, "raised", "230 V"}, {800, V1000, "cleared"}}},
        {"current tells its coupling by the coupling code", "above 100 mA~",
         {{0, mA150dc}, {800, mA150ac, "raised", "150 mA~"}, {1600, mA150dc},
          {2400, mA150acdc}}},
        {"AC+DC current counts as alternating", "below 200 mA~",
         {{0, mA150dc}, {800, mA150acdc, "raised"}}},
        {"a text for a reading of another quantity is the meter's", "above 1 V",
         {{0, V3100, "raised"}, {800, Ohm150}, {1600, V1000, "cleared", "1 V"}}},
        {"an overload never satisfies a limit and leaves it as it was", "above 1k\u2126",
         {{0, OL}, {800, kOhm4680, "raised", "4.68 k\u2126"}, {1600, OL}, {2400, kOhm500, "cleared", "0.5 k\u2126"}}},
        {"overload watches the overload of any quantity", "overload",
         {{0, kOhm4680}, {800, OL, "raised", "OL"}, {1600, OL}, {2400, V1000, "cleared", "1.000 V="}}},
        {"for: raised once it has held that long", "below 3V for 2 s",
         {{0, V2950}, {800, V2950}, {1600, V2950}, {2400, V2950, "raised"}, {3200, V2950}}},
        {"for: a reading back in range starts it again", "below 3V for 2s",
         {{0, V2950}, {800, V3100}, {1600, V2950}, {2400, V2950}, {3200, V2950}, {4000, V2950, "raised"}}},
        {"for: another quantity starts it again", "below 3V for 2s",
         {{0, V2950}, {800, Ohm150}, {1600, V2950}, {2400, V2950}, {3200, V2950}, {4000, V2950, "raised"}}},
        {"for: a gap in the frames starts it again", "below 3V for 2s",
         {{0, V2950}, {3000, V2950}, {3800, V2950}, {4600, V2950}, {5400, V2950, "raised"}}},
        {"for: an overload starts it again", "above 1k\u2126 for 1 s",
         {{0, kOhm4680}, {800, OL}, {1600, kOhm4680}, {2400, kOhm4680}, {3200, kOhm4680, "raised"}}},
        {"for delays the clearing not", "below 3V for 1 s",
         {{0, V2950}, {1000, V2950, "raised"}, {1800, V3100, "cleared"}}},
        {"hysteresis: above clears at the limit less the hysteresis",
         "above 5V hysteresis 0.1V",
         {{0, "050502101", "raised", "5.05 V"}, {800, "049502101"}, {1600, "049012101"},
          {2400, "049002101", "cleared", "4.9 V"}, {3200, "050012101", "raised"}}},
        {"hysteresis: below clears at the limit plus the hysteresis", "below 3V hysteresis 100mV",
         {{0, V2950, "raised"}, {800, "030502101"}, {1600, "031002101", "cleared"}}},
        {"hysteresis: outside clears inside the narrowed band", "outside 4.9V..5.1V hysteresis 0.02V",
         {{0, "051202101", "raised"}, {800, "050902101"}, {1600, "050802101", "cleared"},
          {2400, "048902101", "raised"}, {3200, "049102101"}, {4000, "049202101", "cleared"}}},
        {"hysteresis: inside clears outside the widened band", "inside 4.9V..5.1V hysteresis 0.1V",
         {{0, "050002101", "raised"}, {800, "051502101"}, {1600, "052002101"}, {2400, "052102101", "cleared"}}},
        {"inside holds on its ends", "inside 4.9V..5.1V",
         {{0, "048992101"}, {800, "049002101", "raised"}, {1600, "051002101"}, {2400, "051012101", "cleared"}}},
        {"outside holds beyond its ends only", "outside 4.9V..5.1V",
         {{0, "049002101"}, {800, "051002101"}, {1600, "048992101", "raised"}}},
        {"a bare number compares the number on the display", "above 100",
         {{0, Ohm150, "raised", "150.00 \u2126"}, {800, kOhm4680, "cleared", "4.680 k\u2126"}}},
        {"a prefix without a unit compares any quantity in its base unit", "below 4.7k",
         {{0, kOhm4680, "raised", "4.68 k\u2126"}, {800, Ohm150}, {1600, kOhm5000, "cleared"},
          {2400, Hz50, "raised", "0.05 kHz"}}},
        {"degrees", "above 25\u00B0C",
         {{0, C250}, {800, C251, "raised", "25.1 \u00B0C"}}},
        {"the duty cycle is percent, not hertz", "above 50%",
         {{0, Hz50}, {800, Duty60, "raised", "60 %"}}},
        {"a kilohm range compares in ohms", "inside 1k\u2126..2k\u2126",
         {{0, kOhm1200, "raised"}, {800, Ohm150, "cleared", "0.15 k\u2126"}}},
        {"silent: raised when the silence reached its length", "silent 5 s",
         {{0, "open"}, {4000, "tick"}, {5200, "tick", "raised", nullptr, 5000}, {6000, "tick"},
          {7000, V1000, "cleared", "1.000 V="}, {11000, "tick"}, {12500, "tick", "raised", nullptr, 12000}}},
        {"silent: counts from the last frame", "silent 5 s",
         {{1000, V1000}, {5999, "tick"}, {6000, "tick", "raised", nullptr, 6000}}},
        {"silent: not while the port is closed", "silent 5 s",
         {{0, "open"}, {1000, "close"}, {10000, "tick"}, {20000, "open"}, {24000, "tick"},
          {25000, "tick", "raised"}, {26000, "close", "cleared"}, {40000, "tick"}}},
        {"silent: value conditions take no notice", "below 3V",
         {{0, V2950, "raised"}, {10000, "tick"}, {10000, "close"}, {20000, V2950}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const AlarmCondition::Parsed parsed = AlarmCondition::parse(QString::fromUtf8(c.condition));
        ASSERT_TRUE(parsed.condition) << parsed.error.toStdString();
        AlarmWatch watch(*parsed.condition);
        // Tracks the state the watch should be in: each expected transition flips it, and steps
        // without one leave it as it was.
        bool raised = false;
        for (const Step &step : c.steps) {
            SCOPED_TRACE(testing::Message() << step.what << " at " << step.ms);
            const std::optional<AlarmTransition> change = feed(watch, step);
            const std::string expect = step.expect;
            if (expect.empty()) {
                // The message after << is built only when the assertion fails, that is, when a
                // transition is present, so change is dereferenced only then.
                EXPECT_FALSE(change) << (change->change == AlarmTransition::Change::Raised ? "raised" : "cleared");
            } else {
                ASSERT_TRUE(change) << "expected " << expect;
                EXPECT_EQ(change->change == AlarmTransition::Change::Raised ? "raised" : "cleared", expect);
                // With silent 5 s opened at 0, the tick at 5200 reports 5000. The frame at 7000
                // clears the alarm and restarts the count, so the tick at 12500 reports 12000.
                EXPECT_EQ(change->timeMs, step.atMs != 0 ? step.atMs : step.ms);
                raised = change->change == AlarmTransition::Change::Raised;
                // Frame strings have nine characters, while "tick", "open" and "close" have fewer.
                // Only changes caused by a frame carry a reading.
                const bool fromReading = std::string(step.what).size() == 9;
                ASSERT_EQ(change->reading.has_value(), fromReading);
                if (fromReading && step.text) {
                    // Matching digits show that the reading carried is this step's and not an
                    // earlier one.
                    EXPECT_EQ(change->reading->UT_Digits, decoded(step.what).UT_Digits);
                    const AlarmReading reading = AlarmReading::of(*change->reading, MaxCounts);
                    // The reading is shown in the condition's unit where it has one, e.g. 99.61 mV
                    // as 0.09961 V for below 0.3V, and in the meter's own form otherwise.
                    EXPECT_EQ(parsed.condition->readingText(reading).toStdString(), step.text);
                }
            }
            // Checked after every step, including steps that return no transition.
            EXPECT_EQ(watch.holds(), raised);
        }
    }
}

} // namespace
} // namespace metrolog
