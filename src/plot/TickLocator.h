#pragma once

#include <vector>

namespace metrolog {

// Where the ticks of an axis go, from its limits alone: eleven tenths and
// forty fiftieths on a linear axis, the multiples j x 10^e on a
// logarithmic one.
//
// Arithmetic leaves a computed tick a few ulps away from the value it
// stands for (-2.2e-16 for a zero, one ulp above the maximum); such a tick
// would lose its place in the thinning of labels or its label altogether,
// so values within a tiny tolerance of zero or of a limit are snapped onto
// it. Limits that are not finite give no ticks.
class TickLocator
{
public:
    TickLocator(double min, double max);

    // i x (max - min) / 10 + min for i = 0 ... 10; empty unless min < max.
    std::vector<double> LinearTicks() const;
    // i x (max - min) / 50 + min for i = 0 ... 50 but the multiples of 5.
    std::vector<double> LinearMinorTicks() const;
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

    double mMin;
    double mMax;
};

} // namespace metrolog
