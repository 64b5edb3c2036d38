/*
 * Supplies tests with a Graphics surface that turns each drawing call into a line of text in
 * calls, so a test can compare what was drawn as a list of strings. Shapes are recorded as the
 * operation name with its integer arguments, polygons as point pairs, and text with its position,
 * wrap width and condensed flag. Text measures come from CharWidth and LineHeight rather than from
 * a font.
 */
#pragma once

#include "plot/Graphics.h"
#include "plot/Picture.h"
#include "plot/StringShape.h"

#include <QStringList>

namespace metrolog {

// A surface that draws nothing and writes down every drawing call, with
// simple fixed text metrics: each character is CharWidth pixels wide (4
// unless changed), the ascent is the text size, and a line is LineHeight
// pixels high.
class RecordingGraphics : public Graphics
{
public:
    // Width and height are only reported back; nothing here clips to them.
    RecordingGraphics(int width = 400, int height = 300) : mWidth(width), mHeight(height) {}

    QStringList calls;
    int LineHeight = 20;
    double CharWidth = 4.0;

    // The calls whose text starts with the given operation name.
    QStringList Only(const QString &operation) const
    {
        QStringList found;
        // The appended bracket keeps one name from matching another it begins with, so
        // Only("Fill") does not pick up FillRect calls.
        for (const QString &call : calls)
            if (call.startsWith(operation + "("))
                found << call;
        return found;
    }

    // The ascent equals the text size, truncated toward zero for fractional sizes.
    int TextAscent() override { return static_cast<int>(TextSize()); }
    int Width() const override { return mWidth; }
    int Height() const override { return mHeight; }

    void DrawLine(int x1, int y1, int x2, int y2) override { Add("DrawLine", {x1, y1, x2, y2}); }
    void DrawRect(int x, int y, int w, int h) override { Add("DrawRect", {x, y, w, h}); }
    void FillRect(int x, int y, int w, int h) override { Add("FillRect", {x, y, w, h}); }
    void DrawOval(int x, int y, int w, int h) override { Add("DrawOval", {x, y, w, h}); }
    void FillOval(int x, int y, int w, int h) override { Add("FillOval", {x, y, w, h}); }
    void DrawPolygon(const std::vector<QPoint> &points) override { AddPoints("DrawPolygon", points); }
    void FillPolygon(const std::vector<QPoint> &points) override { AddPoints("FillPolygon", points); }
    void DrawString(const QString &text, int x, int y, int wrapWidth, bool condensed) override
    {
        calls << QStringLiteral("DrawString(%1,%2,%3,%4,%5)")
                     .arg(text)
                     .arg(x)
                     .arg(y)
                     .arg(wrapWidth)
                     .arg(condensed ? "condensed" : "plain");
    }
    double StringWidth(const QString &text) override { return CharWidth * text.size(); }
    // Every string counts as one line, whatever its length or wrap width.
    int StringHeight(const QString &, int) override { return LineHeight; }
    void DrawObject(const StringShape &shape, int x, int y) override
    {
        calls << QStringLiteral("DrawObject(%1,%2,%3)").arg(shape.Text).arg(x).arg(y);
    }
    // Only the position is recorded, not the picture's content.
    void DrawPicture(Picture &, int x, int y) override { Add("DrawPicture", {x, y}); }

private:
    void Add(const char *operation, std::initializer_list<int> values)
    {
        QStringList parts;
        for (int v : values)
            parts << QString::number(v);
        // Arguments are joined with commas and no spaces, as in FillRect(335,45,120,50).
        calls << QStringLiteral("%1(%2)").arg(operation, parts.join(','));
    }
    void AddPoints(const char *operation, const std::vector<QPoint> &points)
    {
        QStringList parts;
        for (const QPoint &p : points)
            parts << QStringLiteral("%1 %2").arg(p.x()).arg(p.y());
        calls << QStringLiteral("%1(%2)").arg(operation, parts.join(','));
    }

    int mWidth;
    int mHeight;
};

} // namespace metrolog
