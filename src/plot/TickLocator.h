#pragma once

#include <cstdint>
#include <vector>

namespace metrolog {

// Where the ticks of an axis go, from its limits alone: eleven tenths and
// forty fiftieths on a linear axis, the multiples j x 10^e on a
// logarithmic one. A linear axis may instead have round ticks: the
// multiples of a step of 1, 2 or 5 x 10^n, which read as a scale where the
// tenths of 0 ... 163 (16.3, 32.6 ...) do not.
//
// Arithmetic leaves a computed tick a few ulps away from the value it
// stands for (-2.2e-16 for a zero, one ulp above the maximum); such a tick
// would lose its place in the thinning of labels or its label altogether,
// so values within a tiny tolerance of zero or of a limit are snapped onto
// it. Limits that are not finite give no ticks.
//
// A linear x axis of seconds may instead be ticked at round clock times,
// given the clock time of x = 0 as seconds counted like SDATE's
// strftime('%s'): local wall-clock time read as if it were UTC, every day
// 86400 seconds long. In that count the round clock values are plain
// multiples of the step and local midnight a multiple of 86400, whatever
// the time zone and its summer time, which neither the count nor the
// ticks see.
//
// It also chooses the limits an axis is fitted to, from the data's range
// alone, so that the fitted limits and their ticks follow one set of rules.
class TickLocator
{
public:
    struct Limits {
        double min;
        double max;
    };

    // Automatic round ticks divide an axis into at most this many intervals.
    static constexpr int MostRoundIntervals = 10;

    TickLocator(double min, double max);

    // The limits of an axis without data: -1 ... 1, or 1 ... 10 when
    // logarithmic.
    static Limits EmptyLimits(bool logarithmic);
    // Finite data from low to high on a linear axis, widened to the
    // multiples of the power of ten a tenth of the range rounds to; equal
    // values get a range of 2 around them.
    static Limits FitLinear(double low, double high);
    // Data up to high on a logarithmic axis, widened to whole decades from
    // the decade of `smallestPositive` (the smallest positive value not
    // above high, or high itself when there is none).
    static Limits FitLogarithmic(double high, double smallestPositive);

    // i x (max - min) / 10 + min for i = 0 ... 10; empty unless min < max.
    std::vector<double> LinearTicks() const;
    // i x (max - min) / 50 + min for i = 0 ... 50 but the multiples of 5.
    std::vector<double> LinearMinorTicks() const;
    // The multiples of RoundStep within the limits, at most mostIntervals + 1
    // of them; the eleven tenths when the limits leave no such multiple (a
    // range too small for the limits' own precision).
    std::vector<double> RoundTicks(int mostIntervals) const;
    // The fifths (quarters of a step of 2 x 10^n) between the round ticks.
    std::vector<double> RoundMinorTicks(int mostIntervals) const;
    // The smallest 1, 2 or 5 x 10^n that divides max - min into at most
    // mostIntervals parts; 0 when the limits are unusable.
    double RoundStep(int mostIntervals) const;

    // The clock steps in seconds, from 1 s to 7 days: 1, 2, 5, 10, 15, 30 s
    // and min, 1, 2, 3, 6, 12 h, 1, 2, 7 days.
    static const std::vector<std::int64_t> &ClockSteps();
    // The smallest clock step that divides max - min into at most
    // mostIntervals parts, or the largest step; 0 when the limits are
    // unusable.
    std::int64_t ClockStep(int mostIntervals) const;
    // The x within the limits whose clock time origin + x is a multiple of
    // step (days of a 7-day step are Mondays); empty for unusable limits or
    // more than 1000 ticks.
    std::vector<double> ClockTicks(std::int64_t origin, std::int64_t step) const;

    // j x 10^e for j = 1 ... 9 within the limits, for the decades e from the
    // minimum's to the one below the maximum's, then the maximum itself when
    // it is a decade; empty unless 0 < min < max. The x axis floors and
    // ceils the limits' exponents, the y axis takes the nearest ones.
    std::vector<double> LogTicks(bool nearestDecades) const;

    // Within 1e-6 of a whole power of ten in log10.
    static bool IsDecadeBoundary(double value);
    // j x 10^e computed so that 0.3 is 3 / 10, not the 0.30000000000000004
    // of 3 x 0.1, which would fall outside a limit of 0.3.
    static double DecadeMultiple(int j, int e);

private:
    std::vector<double> Fractions(int parts, int skipEvery) const;
    // The multiples of step within the limits but every skipEvery-th, or
    // nothing when they are too many or too far out for exact multiples.
    std::vector<double> Multiples(double step, int skipEvery) const;

    double mMin;
    double mMax;
};

} // namespace metrolog
