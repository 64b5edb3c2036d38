/*
 * Checks `ZoomView`, which holds the span of seconds shown inside a whole recording and a smallest
 * width. `zoomAbout`, `pan`, `show` and `showWhole` each move that span and keep it within the
 * whole and no narrower than the smallest width. A recording narrower than that width stays whole.
 */
#include "views/ZoomView.h"

#include <gtest/gtest.h>

namespace metrolog {
namespace {

// A recording of 1000 seconds, 100 to 1100, never narrower than 10 s.
ZoomView recordingView()
{
    // The arguments are the whole's first second, its last second and the smallest width.
    return ZoomView(100.0, 1100.0, 10.0);
}

TEST(ZoomViewTest, StartsWhole)
{
    const ZoomView view = recordingView();
    EXPECT_TRUE(view.isWhole());
    EXPECT_EQ(view.from(), 100.0);
    EXPECT_EQ(view.to(), 1100.0);
}

TEST(ZoomViewTest, ZoomKeepsTheSecondAboutWhereItWasInTheView)
{
    const struct {
        double second;
        double factor;
        double from;
        double to;
    } cases[] = {
        {600.0, 0.5, 350.0, 850.0},   // about the middle
        {100.0, 0.5, 100.0, 600.0},   // about the first second
        {1100.0, 0.1, 1000.0, 1100.0}, // about the last
        {300.0, 0.2, 260.0, 460.0},   // a fifth of the way in stays a fifth
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.second);
        ZoomView view = recordingView();
        view.zoomAbout(c.second, c.factor);
        EXPECT_DOUBLE_EQ(view.from(), c.from);
        EXPECT_DOUBLE_EQ(view.to(), c.to);
        EXPECT_FALSE(view.isWhole());
    }
}

TEST(ZoomViewTest, ZoomStopsAtTheSmallestWidthAndAtTheWhole)
{
    ZoomView view = recordingView();
    for (int notch = 0; notch < 100; ++notch)
        view.zoomAbout(500.0, 0.5);
    // Halving stops at 10 s, and 500 stays 0.4 of the way across: 500 − 0.4 × 10 = 496.
    EXPECT_DOUBLE_EQ(view.width(), 10.0);
    EXPECT_NEAR(view.from(), 496.0, 1e-9);

    // Zooming out from near an end comes back to the whole, not past it.
    view.pan(1000.0);
    for (int notch = 0; notch < 100; ++notch)
        view.zoomAbout(view.from(), 2.0);
    EXPECT_TRUE(view.isWhole());
}

TEST(ZoomViewTest, PanStopsAtTheEndsWithItsWidth)
{
    const struct {
        double seconds;
        double from;
        double to;
    } cases[] = {
        {50.0, 400.0, 600.0},
        {-50.0, 300.0, 500.0},
        {-5000.0, 100.0, 300.0},
        {5000.0, 900.0, 1100.0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.seconds);
        ZoomView view = recordingView();
        // A span 200 s wide, which `pan` keeps as it shifts and clamps at either end.
        view.show(350.0, 550.0);
        view.pan(c.seconds);
        EXPECT_DOUBLE_EQ(view.from(), c.from);
        EXPECT_DOUBLE_EQ(view.to(), c.to);
    }
}

TEST(ZoomViewTest, ShowKeepsWithinTheWholeAndTheSmallestWidth)
{
    ZoomView view = recordingView();
    view.show(0.0, 5000.0);
    EXPECT_TRUE(view.isWhole());
    view.show(500.0, 502.0);
    // The too-narrow span is widened to 10 s about its middle, 501: 496 to 506.
    EXPECT_DOUBLE_EQ(view.from(), 496.0);
    EXPECT_DOUBLE_EQ(view.to(), 506.0);
    view.showWhole();
    EXPECT_TRUE(view.isWhole());
}

TEST(ZoomViewTest, ARecordingNarrowerThanTheSmallestWidthStaysWhole)
{
    for (const double last : {0.0, 4.0}) {
        ZoomView view(0.0, last, 10.0);
        view.zoomAbout(1.0, 0.5);
        view.pan(3.0);
        EXPECT_TRUE(view.isWhole()) << last;
        // The end of the view stays at the recording's own last second, even when that second is
        // 0.
        EXPECT_EQ(view.to(), last);
    }
}

} // namespace
} // namespace metrolog
