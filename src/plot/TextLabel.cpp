/*
 * Draws the label: the owning graph maps its data position to pixels, the measured text size
 * shifts that anchor by the chosen alignment, and the text is drawn there in the graph's font.
 */
#include "TextLabel.h"

#include "Graph.h"
#include "Graphics.h"
#include "Saturate.h"

namespace metrolog {

TextLabel::TextLabel(Graph *graph) : mGraph(graph) {}

TextLabel::TextLabel(Graph *graph, const QString &text, double xValue, double yValue)
    : Text(text), x(xValue), y(yValue), mGraph(graph)
{
}

void TextLabel::Draw(Graphics &graphics) const
{
    if (!Visible || !mGraph)
        return;
    graphics.setTextFont(mGraph->TextFont);
    graphics.setTextSize(TextSize);
    graphics.setForeColor(TextColor);
    const long long px = mGraph->Value2PixelX(x);
    const long long py = mGraph->Value2PixelY(y);
    const int w = SaturatedTrunc(graphics.StringWidth(Text));
    const int h = graphics.StringHeight(Text, SaturatedInt(static_cast<long long>(w) + 1));
    long long dx = 0;
    if (HorizontalAlignment == AlignCentre)
        dx = SaturatedTrunc(-w / 2.0);
    else if (HorizontalAlignment == AlignRight)
        dx = -w;
    long long dy = 0;
    // A positive dy moves the baseline below the anchor: with h = 14 and AlignMiddle the baseline
    // sits 7 pixels below it.
    if (VerticalAlignment == AlignMiddle)
        dy = SaturatedTrunc(h / 2.0);
    else if (VerticalAlignment == AlignTop)
        dy = h;
    graphics.DrawString(Text, SaturatedInt(px + dx), SaturatedInt(py + dy));
}

} // namespace metrolog
