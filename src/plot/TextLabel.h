#pragma once

#include "Color.h"

#include <QString>

namespace metrolog {

class Graph;
class Graphics;

// A short text at a position in data units, so it stays with the data when
// the limits change. It is drawn in the graph's TextFont (the label's own
// TextFont is kept for callers but the graph decides, so all texts of a
// graph match) and is not clipped to the plot box.
class TextLabel
{
public:
    static constexpr int AlignLeft = 0;
    static constexpr int AlignCentre = 1;
    static constexpr int AlignRight = 2;
    static constexpr int AlignBottom = 0;
    static constexpr int AlignMiddle = 1;
    static constexpr int AlignTop = 2;

    explicit TextLabel(Graph *graph);
    TextLabel(Graph *graph, const QString &text, double x, double y);

    void Draw(Graphics &graphics) const;

    int TextSize = 12;
    bool Visible = true;
    Color TextColor = 0x000000;
    QString Text;
    double x = 0.0;
    double y = 0.0;
    QString TextFont = QStringLiteral("Arial");
    // The part of the text at the anchor: 0 its start, 1 its centre, 2 its
    // end; any other value acts as 0.
    int HorizontalAlignment = AlignLeft;
    // 0 the baseline on the anchor, 1 half a text height below it, 2 one
    // text height below it; any other value acts as 0.
    int VerticalAlignment = AlignBottom;

private:
    Graph *mGraph;
};

} // namespace metrolog
