#pragma once

#include "AlarmDuration.h"
#include "AlarmValue.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace metrolog {

struct AlarmReading;

// An alarm condition, read from the one text form that the settings, the
// command line and the window share:
//
//   above VALUE | below VALUE | outside LOW..HIGH | inside LOW..HIGH
//   | overload | silent DURATION
//   followed by, in any order, "for DURATION" (not after silent) and
//   "hysteresis VALUE" (not after overload or silent).
//
// VALUE is a number ("-0.2", "1.5", ".5"; no exponent) with an optional SI
// prefix (p n u µ m k K M G; case tells m from M) and unit, with or without
// a space: V, V= or VDC, V~ or VAC, A, A= or ADC, A~ or AAC, Ω or ohm, F,
// Hz, °C or degC, °F or degF (no prefix on these), W, % (no prefix). Unit
// letters ignore case ("mv", "KOHM"), prefixes do not ("MV" is megavolts).
// A condition with a unit watches only readings of that quantity, in any
// range, compared after converting the range's prefix ("below 0.3V" holds
// for 99.61 mV= and is quiet on Ω). Without any unit it compares the
// number the display shows, unless a limit has a prefix ("below 4.7k",
// "outside 0.9k..1100"): then it compares each reading in its own
// quantity's base unit (4.7 kΩ on Ω, 4.7 kHz on Hz). A value without a unit
// beside one with a unit takes that unit, and its prefix if it has none:
// "4.9..5.1V" is 4.9 V..5.1 V, "below 3V hysteresis 0.1" has 0.1 V. An
// overload is never a number: only "overload" watches it.
//
// DURATION is a number with ms, s (sec), min or h, with or without a space,
// longer than 0 and at most a year. Words ignore case. "inside" holds on
// its ends, "outside" not; "above" and "below" are strict.
//
// Hysteresis: a raised alarm clears only when the reading is back by that
// much (above X: at or below X - h; below X: at or above X + h; outside:
// back inside the band narrowed by h at both ends; inside: outside the band
// widened by h).
class AlarmCondition
{
public:
    enum class Kind { Above, Below, Outside, Inside, Overload, Silent };

    struct Parsed;

    static Parsed parse(const QString &text);

    // The canonical form, which parse() reads back to the same condition:
    // "below 3 V for 5 s", "outside 4.9 V..5.1 V hysteresis 0.02 V".
    QString text() const;

    // A reading as messages about this condition show it, in the
    // condition's prefix and unit ("2.95 V"); "OL" for an overload; a
    // reading of another quantity, or for a condition without a unit, as the
    // meter shows it ("1.4000 V=").
    QString readingText(const AlarmReading &reading) const;

    Kind kind() const { return mKind; }
    // above and below: the limit; outside and inside: the band's ends.
    const AlarmValue &limit() const { return mHigh; }
    const AlarmValue &low() const { return mLow; }
    const AlarmValue &high() const { return mHigh; }
    // The unit every value is in (DisplayedNumber for overload and silent).
    AlarmUnit unit() const { return mHigh.unit; }
    const std::optional<AlarmDuration> &delay() const { return mDelay; }
    const std::optional<AlarmValue> &hysteresis() const { return mHysteresis; }
    // silent: how long without a frame.
    const AlarmDuration &silence() const { return mSilence; }

    // Whether a number (AlarmReading::valueIn(unit())) raises the alarm, and
    // whether it keeps a raised one up; only for the four value kinds.
    bool raisedBy(double value) const;
    bool keptBy(double value) const;

private:
    Kind mKind = Kind::Overload;
    AlarmValue mLow;
    AlarmValue mHigh;
    std::optional<AlarmDuration> mDelay;
    std::optional<AlarmValue> mHysteresis;
    AlarmDuration mSilence;
    double mKeptLow = 0.0;
    double mKeptHigh = 0.0;

    friend class AlarmConditionParser;
};

// A condition, or the message that says which word could not be read.
struct AlarmCondition::Parsed
{
    std::optional<AlarmCondition> condition;
    QString error;
};

} // namespace metrolog
