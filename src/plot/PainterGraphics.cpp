/*
 * Carries out the drawing surface's operations on a QPainter that Begin opens on the device at the
 * first drawing call and End closes. Thin lines and rectangle fills go through Batch into mLines
 * and mRects under one colour, and Flush draws them. Every other operation gets its painter
 * through Painter, which flushes first, so batched shapes keep their place in the drawing order.
 * OutlinePainter, FillPainter and TextPainter reset pen and brush only when mMode or the colour
 * changed. Coordinates pass through Bounded on the way in, and pens wider than a pixel are filled
 * as the area the pen sweeps.
 */
#include "PainterGraphics.h"

#include "PenSweep.h"
#include "Picture.h"
#include "Saturate.h"
#include "StringShape.h"

#include <QFontMetricsF>
#include <QPaintEngine>
#include <QPaintDevice>
#include <QPolygonF>
#include <algorithm>
#include <cmath>
#include <tuple>

namespace metrolog {

namespace {

constexpr double kRadiansToDegrees = 57.29577951308232;

// Qt's fixed-point rasteriser misbehaves far outside the device, and the
// callers may hand over saturated pixels; nothing is visible out there.
constexpr int kCoordinateLimit = 1 << 22;

// Clamps to plus or minus 2^22 (4,194,304); a saturated pixel such as INT_MAX becomes 4,194,304,
// still far beyond any device edge.
int Bounded(int value)
{
    return std::clamp(value, -kCoordinateLimit, kCoordinateLimit);
}

// Copies the points with each coordinate bounded, for the QPainter calls that take a QPolygon.
QPolygon ToPolygon(const std::vector<QPoint> &points)
{
    QPolygon polygon;
    polygon.reserve(static_cast<int>(points.size()));
    for (const QPoint &p : points)
        polygon.append(QPoint(Bounded(p.x()), Bounded(p.y())));
    return polygon;
}

} // namespace

PainterGraphics::PainterGraphics(QPaintDevice *device) : mDevice(device) {}

PainterGraphics::~PainterGraphics()
{
    End();
}

void PainterGraphics::End()
{
    // Flush needs the open painter, so the pending batches are drawn before end() closes it.
    Flush();
    if (mPainter)
        mPainter->end();
    mPainter.reset();
    // A painter opened later starts with a default pen and brush, so no mode is taken as applied.
    mMode = Mode::None;
}

// Every direct use of the painter comes through here; flushing first draws the batched lines and
// rectangles before the new shape, keeping the order of the calls.
QPainter *PainterGraphics::Painter()
{
    Flush();
    return Begin();
}

QPainter *PainterGraphics::Begin()
{
    if (mPainter)
        return mPainter.get();
    // mUnpaintable latches the failure: once the device was missing, empty or refused begin(),
    // later calls do not try again and every drawing call does nothing.
    if (mUnpaintable || !mDevice || mDevice->width() <= 0 || mDevice->height() <= 0) {
        mUnpaintable = true;
        return nullptr;
    }
    mPainter = std::make_unique<QPainter>();
    if (!mPainter->begin(mDevice)) {
        mPainter.reset();
        mUnpaintable = true;
        return nullptr;
    }
    // Aliased drawing, so each pixel is either painted in the colour or left alone.
    mPainter->setRenderHint(QPainter::Antialiasing, false);
    mMode = Mode::None;
    return mPainter.get();
}

// Makes room in the batch for one more thin line or rectangle in ForeColor; false when there is no
// painter, and the caller then drops the shape.
bool PainterGraphics::Batch()
{
    constexpr std::size_t kLargestBatch = 4096;
    if (!Begin())
        return false;
    // Merging first keeps the markers of a dense trace in few batches.
    if (mRects.size() >= kLargestBatch) {
        MergeRects();
        // When merging still leaves more than 2048 rectangles the batch is drawn now; otherwise
        // the merged batch goes on collecting.
        if (mRects.size() > kLargestBatch / 2)
            Flush();
    }
    // A batch is drawn in one colour, so a new colour starts a new one; likewise 3000 lines and
    // 1096 rectangles reach 4096 and are drawn first.
    if (mBatchColor != ForeColor() || mLines.size() + mRects.size() >= kLargestBatch)
        Flush();
    mBatchColor = ForeColor();
    return true;
}

void PainterGraphics::Flush()
{
    // Batches are only filled after Begin succeeded, so with no painter there is nothing to draw.
    if (!mPainter || (mLines.empty() && mRects.empty()))
        return;
    const QColor color = ToQColor(mBatchColor);
    if (!mLines.empty()) {
        // Width 0 is QPainter's cosmetic one-pixel pen.
        mPainter->setPen(QPen(color, 0));
        mPainter->setBrush(Qt::NoBrush);
        mPainter->drawLines(mLines.data(), static_cast<int>(mLines.size()));
        mLines.clear();
    }
    if (!mRects.empty()) {
        // Rectangles added since the last merge in Batch are joined here as well.
        MergeRects();
        mPainter->setPen(Qt::NoPen);
        mPainter->setBrush(color);
        mPainter->drawRects(mRects.data(), static_cast<int>(mRects.size()));
        mRects.clear();
    }
    // Pen and brush were changed here, so the next OutlinePainter, FillPainter or TextPainter call
    // sets its own again.
    mMode = Mode::None;
}

void PainterGraphics::MergeRects()
{
    // Sorting by x, then width, then y puts the rectangles of one column next to each other from
    // the top down, so one pass joins each to the run before it. Example: (5,10,3,4) then
    // (5,14,3,2): 14 is no more than 10 + 4, so they become (5,10,3,6); a following (5,20,3,2)
    // stays apart because 20 is beyond 16.
    std::sort(mRects.begin(), mRects.end(), [](const QRect &a, const QRect &b) {
        return std::make_tuple(a.x(), a.width(), a.y()) < std::make_tuple(b.x(), b.width(), b.y());
    });
    std::size_t kept = 0;
    for (std::size_t i = 0; i < mRects.size(); ++i) {
        const QRect &r = mRects[i];
        if (kept > 0) {
            QRect &last = mRects[kept - 1];
            // Same columns, and r starts no lower than the row after last ends.
            if (last.x() == r.x() && last.width() == r.width()
                && static_cast<long long>(r.y()) <= static_cast<long long>(last.y()) + last.height()) {
                // Summed in long long so y + height cannot overflow int.
                const long long bottom = std::max(static_cast<long long>(last.y()) + last.height(),
                                                  static_cast<long long>(r.y()) + r.height());
                last.setHeight(static_cast<int>(bottom - last.y()));
                continue;
            }
        }
        // Compacts in place; kept never passes i.
        mRects[kept++] = r;
    }
    mRects.resize(kept);
}

// True for the SVG and PDF paint engines; opens the painter when none is open, and is false when
// none can be opened.
bool PainterGraphics::VectorSurface()
{
    const QPainter *painter = Begin();
    const QPaintEngine *engine = painter ? painter->paintEngine() : nullptr;
    return engine
           && (engine->type() == QPaintEngine::SVG || engine->type() == QPaintEngine::Pdf);
}

QPainter *PainterGraphics::OutlinePainter()
{
    QPainter *painter = Painter();
    // Thin cosmetic pen in ForeColor and no brush; the state is rebuilt only when the mode or
    // colour differs from what was last applied.
    if (painter && (mMode != Mode::Outline || mAppliedColor != ForeColor())) {
        painter->setPen(QPen(ToQColor(ForeColor()), 0));
        painter->setBrush(Qt::NoBrush);
        mMode = Mode::Outline;
        mAppliedColor = ForeColor();
    }
    return painter;
}

QPainter *PainterGraphics::FillPainter()
{
    QPainter *painter = Painter();
    if (painter && (mMode != Mode::Fill || mAppliedColor != ForeColor())) {
        // No pen, so the fill covers only the shape's own area.
        painter->setPen(Qt::NoPen);
        painter->setBrush(ToQColor(ForeColor()));
        mMode = Mode::Fill;
        mAppliedColor = ForeColor();
    }
    return painter;
}

QPainter *PainterGraphics::TextPainter()
{
    QPainter *painter = Painter();
    if (!painter)
        return nullptr;
    // Set on every call, since CurrentFont may have been rebuilt after TextFont or TextSize
    // changed.
    painter->setFont(CurrentFont());
    if (mMode != Mode::Text || mAppliedColor != ForeColor()) {
        painter->setPen(ToQColor(ForeColor()));
        painter->setBrush(Qt::NoBrush);
        mMode = Mode::Text;
        mAppliedColor = ForeColor();
    }
    return painter;
}

QFont PainterGraphics::FontFor(const QString &family, double points) const
{
    QFont font(family);
    const int dpi = mDevice && mDevice->logicalDpiY() > 0 ? mDevice->logicalDpiY() : 72;
    // Scales by 72 / dpi so a size of n points is n pixels tall: 12 points on a 96 dpi device
    // becomes 9 points, which the device renders as 12 pixels. Sizes below 1 become 1, and a
    // device without a positive dpi counts as 72.
    font.setPointSizeF(std::max(points, 1.0) * 72.0 / dpi);
    return font;
}

const QFont &PainterGraphics::CurrentFont()
{
    // The cached font is rebuilt only when the family or size differs from the one it was made
    // for.
    if (!mFont || mFontFamily != TextFont() || mFontSize != TextSize()) {
        mFont = FontFor(TextFont(), TextSize());
        mFontFamily = TextFont();
        mFontSize = TextSize();
    }
    return *mFont;
}

int PainterGraphics::TextAscent()
{
    return QFontMetrics(CurrentFont(), mDevice).ascent();
}

int PainterGraphics::Width() const
{
    return mDevice ? mDevice->width() : 0;
}

int PainterGraphics::Height() const
{
    return mDevice ? mDevice->height() : 0;
}

void PainterGraphics::DrawLine(int x1, int y1, int x2, int y2)
{
    x1 = Bounded(x1);
    y1 = Bounded(y1);
    x2 = Bounded(x2);
    y2 = Bounded(y2);
    const int w = std::clamp(PenWidth(), 1, kCoordinateLimit);
    const int h = std::clamp(PenHeight(), 1, kCoordinateLimit);
    // Thin lines join the batch; a thicker pen is filled as the hull of its rectangle at both
    // ends, so a 3 x 2 pen from (0,0) to (10,0) covers x 0 to 13 and y 0 to 2.
    if (w == 1 && h == 1) {
        if (Batch())
            mLines.emplace_back(x1, y1, x2, y2);
        return;
    }
    if (QPainter *painter = FillPainter())
        painter->drawPolygon(SweptPen(x1, y1, x2, y2, w, h));
}

void PainterGraphics::DrawPolyline(const std::vector<QPoint> &points)
{
    if (points.size() < 2)
        return;
    // A thick pen, or a raster surface, takes the base class's drawing; only thin lines on SVG or
    // PDF become one path.
    if (ThickPen() || !VectorSurface()) {
        Graphics::DrawPolyline(points);
        return;
    }
    // Up and down one column a thin line covers the pixels from the lowest
    // point to the highest whatever its order, so a vertical stretch keeps
    // its first and last points and its two extremes. Those are turns of
    // the path, reached half a pixel further, as the square ends of the
    // segments drawn one by one reach.
    QPolygonF path;
    path.reserve(static_cast<int>(points.size()));
    std::size_t i = 0;
    // Example: (4,10), (4,2), (4,7), (4,5), (5,6). The run at x 4 has low 2 and high 10; its start
    // is 8 from low and 0 from high, so the path goes (4,10), (4,10.5), (4,1.5), (4,5), then
    // (5,6).
    while (i < points.size()) {
        std::size_t end = i + 1;
        int low = points[i].y();
        int high = low;
        while (end < points.size() && points[end].x() == points[i].x()) {
            low = std::min(low, points[end].y());
            high = std::max(high, points[end].y());
            ++end;
        }
        const double x = Bounded(points[i].x());
        path.append(QPointF(x, Bounded(points[i].y())));
        // A run of two points keeps both as they are; the extremes are added only from three
        // points on.
        if (end - i > 2) {
            // Towards the nearer extreme first, so the stretch is walked
            // no further than needed.
            const bool upFirst = points[i].y() - low <= high - points[i].y();
            const double top = Bounded(low) - 0.5;
            const double bottom = Bounded(high) + 0.5;
            path.append(QPointF(x, upFirst ? top : bottom));
            path.append(QPointF(x, upFirst ? bottom : top));
        }
        if (end - i > 1)
            path.append(QPointF(x, Bounded(points[end - 1].y())));
        i = end;
    }
    if (QPainter *painter = OutlinePainter())
        painter->drawPolyline(path);
}

void PainterGraphics::DrawRect(int x, int y, int w, int h)
{
    if (w <= 0 || h <= 0)
        return;
    // The frame is four filled bands inside the rectangle, each cut to its size: a 10 x 6
    // rectangle with a 2 x 2 pen fills (x,y,10,2), (x,y+4,10,2), (x,y,2,6) and (x+8,y,2,6). The
    // overlapping corners are painted in the same colour.
    const int pw = std::min(std::max(PenWidth(), 1), w);
    const int ph = std::min(std::max(PenHeight(), 1), h);
    FillRect(x, y, w, ph);
    // SaturatedInt keeps y + h - ph from overflowing int.
    FillRect(x, SaturatedInt(static_cast<long long>(y) + h - ph), w, ph);
    FillRect(x, y, pw, h);
    FillRect(SaturatedInt(static_cast<long long>(x) + w - pw), y, pw, h);
}

void PainterGraphics::FillRect(int x, int y, int w, int h)
{
    if (w <= 0 || h <= 0)
        return;
    // The size is capped at twice the limit, enough to span the whole bounded range.
    if (Batch())
        mRects.emplace_back(Bounded(x), Bounded(y), std::min(w, 2 * kCoordinateLimit),
                            std::min(h, 2 * kCoordinateLimit));
}

void PainterGraphics::DrawOval(int x, int y, int w, int h)
{
    if (w <= 0 || h <= 0)
        return;
    // The outline runs from x to x + w - 1, the last column of a w-pixel box.
    const QRectF bounds(Bounded(x), Bounded(y), w - 1, h - 1);
    if (ThickPen()) {
        // The pen sweeps a polygon close enough to the ellipse that no
        // pixel tells them apart: a vertex every two pixels or so of its
        // perimeter, and no more than any picture could show.
        constexpr int kMostVertices = 1024;
        // Example: a 100 x 50 oval has bounds 99 x 49, perimeter 473.6 and so 236 vertices; the
        // smallest ovals get 8.
        const double perimeter = 3.2 * (bounds.width() + bounds.height());
        // Clamped as a double: a huge oval's perimeter is beyond int.
        const int count = static_cast<int>(std::clamp(perimeter / 2.0, 8.0, double(kMostVertices)));
        const QPointF centre = bounds.center();
        QPolygonF path;
        for (int k = 0; k < count; ++k) {
            const double angle = 6.283185307179586 * k / count;
            path.append(QPointF(centre.x() + bounds.width() / 2.0 * std::cos(angle),
                                centre.y() + bounds.height() / 2.0 * std::sin(angle)));
        }
        DrawSwept(path);
        return;
    }
    if (QPainter *painter = OutlinePainter())
        painter->drawEllipse(bounds);
}

void PainterGraphics::FillOval(int x, int y, int w, int h)
{
    if (w <= 0 || h <= 0)
        return;
    // Every pixel centre of a 3 x 3 box lies inside its inscribed circle;
    // the ellipse rasteriser gets such tiny shapes wrong.
    if (w <= 3 && h <= 3) {
        FillRect(x, y, w, h);
        return;
    }
    if (QPainter *painter = FillPainter())
        painter->drawEllipse(QRectF(Bounded(x), Bounded(y), w, h));
}

void PainterGraphics::DrawPolygon(const std::vector<QPoint> &points)
{
    if (points.empty())
        return;
    if (ThickPen()) {
        // A thick pen sweeps every edge, the one back to the first point included.
        DrawSwept(QPolygonF(ToPolygon(points)));
        return;
    }
    if (QPainter *painter = OutlinePainter())
        painter->drawPolygon(ToPolygon(points));
}

void PainterGraphics::FillPolygon(const std::vector<QPoint> &points)
{
    if (points.empty())
        return;
    // Filling covers the pixels inside the edges; the thin outline adds the
    // edge pixels themselves, so a filled shape is as large as its outline
    // and, having no outline of its own, as large whatever the pen.
    const QPolygon polygon = ToPolygon(points);
    if (QPainter *painter = FillPainter())
        painter->drawPolygon(polygon);
    if (QPainter *painter = OutlinePainter())
        painter->drawPolygon(polygon);
}

bool PainterGraphics::ThickPen() const
{
    return PenWidth() > 1 || PenHeight() > 1;
}

void PainterGraphics::DrawSwept(const QPolygonF &path)
{
    const int w = std::clamp(PenWidth(), 1, kCoordinateLimit);
    const int h = std::clamp(PenHeight(), 1, kCoordinateLimit);
    if (QPainter *painter = FillPainter())
        painter->drawPath(SweptOutline(path, w, h));
}

void PainterGraphics::DrawString(const QString &text, int x, int y, int wrapWidth, bool condensed)
{
    QPainter *painter = TextPainter();
    if (!painter || text.isEmpty())
        return;
    // y is the baseline: a point draw uses it as such, and wrapped text gets a box whose top is
    // one ascent above it, as tall as the coordinate limit so no wrapped line is cut off;
    // condensed text is never wrapped.
    x = Bounded(x);
    y = Bounded(y);
    if (wrapWidth > 0 && !condensed) {
        const int ascent = QFontMetrics(CurrentFont(), mDevice).ascent();
        painter->drawText(QRectF(x, y - ascent, wrapWidth, kCoordinateLimit),
                          Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text);
        return;
    }
    painter->drawText(QPointF(x, y), text);
}

double PainterGraphics::StringWidth(const QString &text)
{
    return QFontMetricsF(CurrentFont(), mDevice).horizontalAdvance(text);
}

int PainterGraphics::StringHeight(const QString &text, int wrapWidth)
{
    const QFontMetricsF metrics(CurrentFont(), mDevice);
    // At least one line height, rounded up; with a wrap width, the word-wrapped box measured in
    // the same tall rectangle that DrawString uses.
    if (wrapWidth <= 0 || text.isEmpty())
        return static_cast<int>(std::ceil(metrics.height()));
    const QRectF bounds =
        metrics.boundingRect(QRectF(0, 0, wrapWidth, kCoordinateLimit), Qt::TextWordWrap, text);
    return static_cast<int>(std::ceil(std::max(bounds.height(), metrics.height())));
}

void PainterGraphics::DrawObject(const StringShape &shape, int x, int y)
{
    QPainter *painter = Painter();
    if (!painter || shape.Text.isEmpty())
        return;
    const QFont font = FontFor(shape.TextFont, shape.TextSize);
    const QFontMetricsF metrics(font, mDevice);
    // save and restore put back the transform, font and pen, so mMode still describes the painter
    // afterwards.
    painter->save();
    painter->translate(Bounded(x), Bounded(y));
    // Rotation is in radians; QPainter turns in degrees.
    painter->rotate(shape.Rotation * kRadiansToDegrees);
    painter->setFont(font);
    painter->setPen(ToQColor(shape.FillColor));
    // Half the advance to the left and a baseline at half of ascent minus descent put the middle
    // of the text on the origin, the point it turns about.
    painter->drawText(QPointF(-metrics.horizontalAdvance(shape.Text) / 2.0,
                              (metrics.ascent() - metrics.descent()) / 2.0),
                      shape.Text);
    painter->restore();
}

void PainterGraphics::DrawPicture(Picture &picture, int x, int y)
{
    // image() ends the picture's own painter first, so its pixels are complete before they are
    // copied.
    const QImage &image = picture.image();
    if (image.isNull())
        return;
    if (QPainter *painter = Painter())
        painter->drawImage(QPoint(Bounded(x), Bounded(y)), image);
}

} // namespace metrolog
