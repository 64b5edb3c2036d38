#pragma once

#include "Graphics.h"

#include <QColor>
#include <QFont>
#include <QLine>
#include <QPainter>
#include <QPolygonF>
#include <QRect>
#include <memory>
#include <optional>

class QPaintDevice;

namespace metrolog {

// The drawing surface over a QPainter: a Picture's image, or a widget inside
// its paint event. The painter is opened on the first drawing operation and
// closed by End(), so the device can be read in between without a painter
// still writing to it.
//
// Thin lines and rectangle fills of one colour are collected and handed to
// the painter in batches (a trace of 50,000 points is mostly such calls);
// any other operation, a colour change or End() draws them first. Among
// calls of one colour the order does not change a pixel, so rectangles of
// one column that touch are drawn as their union (a dense trace's markers).
//
// On a vector surface (SVG, PDF) a thin polyline is written as one path
// rather than a line per segment, so that a dense trace stays a small file;
// a raster surface keeps drawing it segment by segment.
//
// Text sizes are points at 72 dpi whatever the device's resolution, so a
// 12-point label is 12 pixels tall on every surface.
class PainterGraphics : public Graphics
{
public:
    explicit PainterGraphics(QPaintDevice *device);
    ~PainterGraphics() override;

    PainterGraphics(const PainterGraphics &) = delete;
    PainterGraphics &operator=(const PainterGraphics &) = delete;

    void End();

    int TextAscent() override;
    int Width() const override;
    int Height() const override;

    void DrawLine(int x1, int y1, int x2, int y2) override;
    void DrawPolyline(const std::vector<QPoint> &points) override;
    void DrawRect(int x, int y, int w, int h) override;
    void FillRect(int x, int y, int w, int h) override;
    void DrawOval(int x, int y, int w, int h) override;
    void FillOval(int x, int y, int w, int h) override;
    void DrawPolygon(const std::vector<QPoint> &points) override;
    void FillPolygon(const std::vector<QPoint> &points) override;
    void DrawString(const QString &text, int x, int y, int wrapWidth = 0,
                    bool condensed = false) override;
    double StringWidth(const QString &text) override;
    int StringHeight(const QString &text, int wrapWidth) override;
    void DrawObject(const StringShape &shape, int x, int y) override;
    void DrawPicture(Picture &picture, int x, int y) override;

private:
    QPainter *Begin();
    QPainter *Painter();
    bool Batch();
    void Flush();
    void MergeRects();
    bool VectorSurface();
    QPainter *OutlinePainter();
    QPainter *FillPainter();
    QPainter *TextPainter();
    bool ThickPen() const;
    // Fills the area that the pen's top-left corner sweeps along the closed
    // path, as DrawLine does along a line.
    void DrawSwept(const QPolygonF &path);
    QFont FontFor(const QString &family, double points) const;
    const QFont &CurrentFont();

    QPaintDevice *mDevice;
    std::unique_ptr<QPainter> mPainter;
    bool mUnpaintable = false;
    // What the painter was last set to, so that runs of equal calls do not
    // rebuild pens and brushes.
    enum class Mode { None, Outline, Fill, Text };
    Mode mMode = Mode::None;
    Color mAppliedColor = 0;
    std::optional<QFont> mFont;
    QString mFontFamily;
    double mFontSize = 0.0;
    std::vector<QLine> mLines;
    std::vector<QRect> mRects;
    Color mBatchColor = 0;
};

} // namespace metrolog
