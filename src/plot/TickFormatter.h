#pragma once

#include <QString>
#include <cstdint>
#include <vector>

namespace metrolog {

// The labels of an axis's ticks, one per tick: the shortest text that reads
// back as the tick's value at the precision the axis shows.
//
// A linear axis shows all its labels to one precision, the coarsest power
// of ten of which every tick is a multiple once arithmetic noise is set
// aside, so 0.1-steps read 8639.9 and 17279.8 beside 86399 and never a
// neighbouring number. Ticks that no short decimal holds (thirds) are shown
// to four digits of their spacing (0.03333).
//
// A logarithmic axis labels each tick on its own, a decade as its power of
// ten; with more than 11 ticks only the decades are labelled, the others
// get empty labels.
//
// Clock ticks (TickLocator::ClockTicks) read as the time of day: "HH:MM:SS"
// for steps under a minute, "HH:MM" for longer ones, and the date ("15
// Dec") where a day starts and for steps of days. Month names are English
// whatever the locale, as the program's other texts are.
class TickFormatter
{
public:
    static std::vector<QString> Labels(const std::vector<double> &ticks, bool logarithmic);
    // `origin` is the clock time of x = 0, counted as TickLocator's clock
    // ticks are.
    static std::vector<QString> ClockLabels(const std::vector<double> &ticks, std::int64_t origin,
                                            std::int64_t step);
    // The date of a clock time, "15 Dec 2026".
    static QString ClockDate(std::int64_t clock);

private:
    static std::vector<QString> LinearLabels(const std::vector<double> &ticks);
    static std::vector<QString> LogLabels(const std::vector<double> &ticks);
};

} // namespace metrolog
