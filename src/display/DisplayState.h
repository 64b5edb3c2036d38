#pragma once

#include <QString>
#include <array>
#include <cstdint>

namespace metrolog {

struct Reading;

// Everything one display tick shows, worked out from the reading and the
// link state without touching a widget.
struct DisplayState {
    // Display codes of Digit1 (ones) to Digit5 (ten-thousands), in that order.
    std::array<int, 5> digitCodes{};
    // The decimal point shown: 0 none, n for cvsPOINTn (1 before the
    // thousands ... 4 before the ones).
    int point = 0;
    bool cvsNEG = false;
    bool cvsPiep = false;
    bool cvsDiode = false;
    QString labACDC;
    QString labAUTO;
    QString labUNIT;
    // The count the analog bar shows.
    std::int32_t meterCount = 0;
    // The chart page, shown whether or not the link is live: the chart
    // shows that page either way.
    QString labPage;
};

// The display for a decoded reading. The link is live when connected and not
// timed out; otherwise the digits show dashes after a time-out and blanks
// when the port never opened, and everything else is cleared.
DisplayState displayStateFor(const Reading &reading, bool connected, bool timeOut,
                             std::int32_t maxCounts, std::int32_t page);

} // namespace metrolog
