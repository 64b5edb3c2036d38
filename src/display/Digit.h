#pragma once

#include <QWidget>
#include <array>

namespace metrolog {

class Canvas;

// One character position of the live display: seven transparent canvases
// of the control's full size stacked on each other, each carrying the
// picture of one segment, so that the visible ones compose the figure.
// A new control shows all seven (an 8) until the first RenderDigit.
class Digit : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 51;
    static constexpr int kHeight = 90;

    explicit Digit(QWidget *parent = nullptr);

    // Shows the figure of a display code (see litSegments); sets all seven
    // segments, so the result does not depend on what was shown before.
    void RenderDigit(int code);

    // Whether segment index (0 a ... 6 g) is switched on; false outside 0..6.
    bool segmentVisible(int index) const;

private:
    Canvas *cvsSeg(int index) const;

    std::array<Canvas *, 7> mSegments{};
};

} // namespace metrolog
