/*
 * Draws a box listing the visible traces of its graph, one row each: the trace's display name
 * aligned to the right, then a short sample of its line with its marker in the middle. The box is
 * placed at one of eight spots inside the plot box that the latest Graph::Draw recorded in
 * BoxDimensions, so the legend must be drawn after the graph has written them. The box is sized to
 * the widest name and the number of visible rows, then clipped to the plot box; rows that no
 * longer fit end in "...".
 */
#include "Legend.h"

#include "Graph.h"
#include "Graphics.h"
#include "Saturate.h"
#include "Trace.h"

#include <algorithm>

namespace metrolog {

namespace {

constexpr int kMargin = 5;
constexpr int kRowGap = 0;
constexpr int kSampleLength = 36;

} // namespace

Legend::Legend(Graph *graph) : mGraph(graph) {}

Legend::Legend(Graph *graph, int location) : mGraph(graph)
{
    setLocation(location);
}

void Legend::setLocation(int location)
{
    // Only values from TopRight to MiddleLeft are kept; any other location falls back to TopRight.
    mLocation = location >= TopRight && location <= MiddleLeft ? location : TopRight;
}

void Legend::Draw(Graphics &graphics) const
{
    if (!Visible || !mGraph)
        return;
    graphics.setTextFont(mGraph->TextFont);
    graphics.setTextSize(TextSize);
    graphics.setPenWidth(1);
    graphics.setPenHeight(1);

    int widest = 0;
    std::vector<const Trace *> rows;
    // Every trace's name counts towards the width, hidden ones included, so hiding a trace does
    // not narrow the box; only visible traces get a row.
    for (const auto &trace : mGraph->Traces()) {
        widest = std::max(widest, SaturatedTrunc(graphics.StringWidth(trace->DisplayName)));
        if (trace->Visible)
            rows.push_back(trace.get());
    }
    const int textW = widest + 1;
    const int legW = textW + 3 * kMargin + kSampleLength;
    // The row height is that of a sample text with an ascender and a descender, at the legend's
    // text size.
    const int lineH = graphics.StringHeight(QStringLiteral("Gg"), legW);
    const int count = static_cast<int>(rows.size());
    // With no visible rows the height is just the two margins, since kRowGap is 0. With three rows
    // of 15 pixels it is 3 * 15 + 2 * 5 = 55.
    const int legH = count * lineH + (count - 1) * kRowGap + 2 * kMargin;

    const auto &box = mGraph->BoxDimensions;
    const int bl = box[0];
    const int bt = box[1];
    const int bw = box[2];
    const int bh = box[3];
    const int right = bl + bw - legW - kMargin;
    const int left = bl + kMargin;
    const int centre = bl + bw / 2 - legW / 2;
    const int top = bt + kMargin;
    const int bottom = bt + bh - legH - kMargin;
    const int middle = bt + bh / 2 - legH / 2;
    int x = right;
    int y = top;
    // Without a case, as for TopRight, the box keeps the right position and the top position.
    switch (mLocation) {
    case TopLeft: x = left; break;
    case BottomRight: y = bottom; break;
    case BottomLeft: x = left; y = bottom; break;
    case TopCentre: x = centre; break;
    case BottomCentre: x = centre; y = bottom; break;
    case MiddleRight: y = middle; break;
    case MiddleLeft: x = left; y = middle; break;
    default: break;
    }
    // The box is clipped to the plot box less a margin on each side, and the rows are then checked
    // against this clipped height.
    const int w = std::min(legW, bw - 2 * kMargin);
    const int h = std::min(legH, bh - 2 * kMargin);

    graphics.setForeColor(BoxColor);
    graphics.FillRect(x, y, w, h);
    graphics.setForeColor(BoxFrameColor);
    graphics.DrawRect(x, y, w, h);

    for (int i = 0; i < count; ++i) {
        const Trace &trace = *rows[static_cast<std::size_t>(i)];
        const int baseline = y + lineH + i * (lineH + kRowGap);
        const int textRight = x + kMargin + textW;
        // Names end at the same right edge, so shorter names start further in.
        const int textLeft = SaturatedTrunc(textRight - graphics.StringWidth(trace.DisplayName));
        graphics.setForeColor(TextColor);
        // The next row's baseline would fall below the box's bottom margin.
        if (i < count - 1 && y + h - kMargin < y + lineH + (i + 1) * lineH) {
            graphics.DrawString(QStringLiteral("..."), textLeft, baseline, w, true);
            return;
        }
        graphics.DrawString(trace.DisplayName, textLeft, baseline, w, true);
        graphics.setForeColor(trace.LineColor);
        graphics.setPenWidth(trace.LineWidth);
        graphics.setPenHeight(trace.LineWidth);
        const int sampleX = textRight + kMargin;
        // The sample sits half the name's height above the baseline, near the middle of the text.
        const int sampleY = baseline - graphics.StringHeight(trace.DisplayName, textW) / 2;
        trace.DrawMarker(graphics, sampleX + kSampleLength / 2, sampleY);
        trace.DrawLine(graphics, sampleX, sampleY, sampleX + kSampleLength, sampleY);
    }
}

} // namespace metrolog
