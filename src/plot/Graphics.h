#pragma once

#include "Color.h"

#include <QPoint>
#include <QString>
#include <vector>

namespace metrolog {

class Picture;
struct StringShape;

// A raster drawing surface in integer pixels, origin at the top-left corner,
// y downwards. The state (colour, pen, font) stays until changed; every
// operation draws with the state current at the call.
//
// A pen of PenWidth x PenHeight pixels has its top-left corner on the path,
// so callers that want a thick line centred on a point subtract
// PenWidth / 2 themselves. Lines and the outlines of ovals and polygons are
// drawn with that pen; fills ignore it.
class Graphics
{
public:
    virtual ~Graphics() = default;

    Color ForeColor() const { return mForeColor; }
    void setForeColor(Color color) { mForeColor = color; }
    int PenWidth() const { return mPenWidth; }
    void setPenWidth(int width) { mPenWidth = width; }
    int PenHeight() const { return mPenHeight; }
    void setPenHeight(int height) { mPenHeight = height; }
    QString TextFont() const { return mTextFont; }
    void setTextFont(const QString &family) { mTextFont = family; }
    double TextSize() const { return mTextSize; }
    void setTextSize(double points) { mTextSize = points; }

    // Pixels from the top of a text line to its baseline at the current font.
    virtual int TextAscent() = 0;
    virtual int Width() const = 0;
    virtual int Height() const = 0;

    // Both end points are drawn.
    virtual void DrawLine(int x1, int y1, int x2, int y2) = 0;
    // A line from each point to the next, covering what DrawLine covers
    // drawing them one by one; a surface may hand the whole run over at once.
    virtual void DrawPolyline(const std::vector<QPoint> &points)
    {
        for (std::size_t i = 1; i < points.size(); ++i)
            DrawLine(points[i - 1].x(), points[i - 1].y(), points[i].x(), points[i].y());
    }
    // The w x h rectangle whose top-left pixel is (x, y).
    virtual void DrawRect(int x, int y, int w, int h) = 0;
    virtual void FillRect(int x, int y, int w, int h) = 0;
    virtual void DrawOval(int x, int y, int w, int h) = 0;
    virtual void FillOval(int x, int y, int w, int h) = 0;
    virtual void DrawPolygon(const std::vector<QPoint> &points) = 0;
    virtual void FillPolygon(const std::vector<QPoint> &points) = 0;
    // The baseline starts at (x, y). A wrap width above 0 breaks the text
    // into lines of that width unless condensed asks to keep it on one line.
    virtual void DrawString(const QString &text, int x, int y, int wrapWidth = 0,
                            bool condensed = false) = 0;
    virtual double StringWidth(const QString &text) = 0;
    virtual int StringHeight(const QString &text, int wrapWidth) = 0;
    // Draws the shape centred on (x, y).
    virtual void DrawObject(const StringShape &shape, int x, int y) = 0;
    // Copies the picture at its own size with its top-left corner at (x, y).
    virtual void DrawPicture(Picture &picture, int x, int y) = 0;

private:
    Color mForeColor = 0x000000;
    int mPenWidth = 1;
    int mPenHeight = 1;
    QString mTextFont = QStringLiteral("Arial");
    double mTextSize = 12.0;
};

} // namespace metrolog
