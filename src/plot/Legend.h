#pragma once

#include "Color.h"

namespace metrolog {

class Graph;
class Graphics;

// A framed box inside the graph's plot box listing the visible traces, one
// row each: the name right-aligned in a text column, then a short sample of
// the trace's line with its marker. Rows that do not fit end in "...".
// It writes in the graph's TextFont and starts hidden.
class Legend
{
public:
    static constexpr int TopRight = 0;
    static constexpr int TopLeft = 1;
    static constexpr int BottomRight = 2;
    static constexpr int BottomLeft = 3;
    static constexpr int TopCentre = 4;
    static constexpr int BottomCentre = 5;
    static constexpr int MiddleRight = 6;
    static constexpr int MiddleLeft = 7;

    explicit Legend(Graph *graph);
    // A place outside 0 ... 7 becomes TopRight.
    Legend(Graph *graph, int location);

    int Location() const { return mLocation; }
    void setLocation(int location);

    void Draw(Graphics &graphics) const;

    int TextSize = 11;
    bool Visible = false;
    Color BoxColor = 0xFFFFFF;
    Color BoxFrameColor = 0x000000;
    Color TextColor = 0x000000;

private:
    int mLocation = TopRight;
    Graph *mGraph;
};

} // namespace metrolog
