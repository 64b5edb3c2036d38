#pragma once

#include <QtGlobal>
#include <array>
#include <functional>

class QLabel;

namespace metrolog {

class Canvas;
class CountLabel;
class Digit;
struct DisplayState;

// The controls of the main window that a display tick sets. Every pointer
// must be set; the window owns the controls.
struct DisplayControls {
    // Digit1 (ones) to Digit5 (ten-thousands), in that order.
    std::array<Digit *, 5> digits{};
    // cvsPOINT1 to cvsPOINT4, in that order.
    std::array<Canvas *, 4> points{};
    Canvas *cvsNEG = nullptr;
    Canvas *cvsPiep = nullptr;
    Canvas *cvsDiode = nullptr;
    Canvas *cvsAnalog = nullptr;
    QLabel *labACDC = nullptr;
    QLabel *labAUTO = nullptr;
    QLabel *labUNIT = nullptr;
    QLabel *labPage = nullptr;
    CountLabel *labRecords = nullptr;
};

// Shows a display state on the controls and redraws the analog bar at
// cvsAnalog's current size. labRecords shows recordCount() on every tick,
// live or not, so that a recording opened without a meter is counted too.
void applyDisplayState(const DisplayState &state, const DisplayControls &controls,
                       const std::function<qint64()> &recordCount);

} // namespace metrolog
