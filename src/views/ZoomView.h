#pragma once

namespace metrolog {

// The seconds the zoom window shows: a part of the whole recording, never
// narrower than a smallest width (nor wider than the whole), moved and
// scaled by the wheel, a drag and the keys, and always within the whole.
class ZoomView
{
public:
    ZoomView() = default;
    // The whole recording, `from` to `to` SECONDS, shown whole.
    ZoomView(double from, double to, double smallestWidth);

    double from() const { return mFrom; }
    double to() const { return mTo; }
    double width() const { return mTo - mFrom; }
    bool isWhole() const { return mFrom == mWholeFrom && mTo == mWholeTo; }

    // Scales the width by `factor` (below 1 zooms in) so that `second`
    // stays where it is in the view, as far as the ends allow.
    void zoomAbout(double second, double factor);
    // Moves the view by `seconds` (positive towards the end), stopping at
    // the ends.
    void pan(double seconds);
    // Shows `from` to `to`, moved within the whole and widened to the
    // smallest width as needed.
    void show(double from, double to);
    void showWhole();

private:
    double mWholeFrom = 0.0;
    double mWholeTo = 0.0;
    double mSmallest = 0.0;
    double mFrom = 0.0;
    double mTo = 0.0;
};

} // namespace metrolog
