/*
 * Keeps the whole span and the current view. zoomAbout and pan work out a wanted range and pass it
 * to show. show clamps the width between the smallest width (or the whole, if that is smaller) and
 * the whole, moves the range inside the whole, and snaps to the ends.
 */
#include "views/ZoomView.h"

#include <algorithm>

namespace metrolog {

ZoomView::ZoomView(double from, double to, double smallestWidth)
    : mWholeFrom(from), mWholeTo(std::max(from, to)), mSmallest(smallestWidth), mFrom(from), mTo(mWholeTo)
{
}

void ZoomView::zoomAbout(double second, double factor)
{
    const double width = mTo - mFrom;
    // A zero width, or a factor that is not positive (NaN included), leaves the view as it is.
    if (width <= 0.0 || !(factor > 0.0))
        return;
    const double wanted = std::clamp(width * factor, std::min(mSmallest, mWholeTo - mWholeFrom), mWholeTo - mWholeFrom);
    // Keeps `second` at the same fraction of the view. For a view of 0 to 100, second 25 and
    // factor 0.5, the result is 12.5 to 62.5.
    const double from = second - (second - mFrom) * (wanted / width);
    show(from, from + wanted);
}

void ZoomView::pan(double seconds)
{
    show(mFrom + seconds, mTo + seconds);
}

void ZoomView::show(double from, double to)
{
    const double whole = mWholeTo - mWholeFrom;
    // With a smallest width of 10, a whole of 100 and a request for 40 to 42, the width becomes 10
    // and the view 36 to 46.
    const double width = std::clamp(to - from, std::min(mSmallest, whole), whole);
    // Widened about its middle.
    if (to - from < width)
        from = 0.5 * (from + to) - 0.5 * width;
    mFrom = std::clamp(from, mWholeFrom, mWholeTo - width);
    mTo = mFrom + width;
    // At an end the view ends where the whole does, not a rounding beside it.
    if (mTo >= mWholeTo || width == whole) {
        mTo = mWholeTo;
        mFrom = width == whole ? mWholeFrom : mFrom;
    }
}

void ZoomView::showWhole()
{
    mFrom = mWholeFrom;
    mTo = mWholeTo;
}

} // namespace metrolog
