#pragma once

#include <QColor>
#include <QPointF>
#include <QPolygonF>
#include <QString>

#include <array>
#include <cstdint>

class QPainter;

namespace metrolog::pictures {

enum class Segment { A, B, C, D, E, F, G };

inline constexpr std::array<Segment, 7> kAllSegments{
    Segment::A, Segment::B, Segment::C, Segment::D, Segment::E, Segment::F, Segment::G};

// The program stacks one 51 x 90 picture per segment; neighbouring digits
// stand 60 px apart and the decimal point sits in the gap between them.
inline constexpr int kDigitCellWidth = 51;
inline constexpr int kDigitCellHeight = 90;
inline constexpr int kDigitPitch = 60;
inline constexpr QPointF kDecimalPointOffset{53, 75};

// The near-black of a lit LCD segment.
QColor lcdInk();

// A bar with pointed (45 degree bevelled) ends, from tip to tip.
QPolygonF hexagonalBar(QPointF from, QPointF to, qreal halfWidth);

// The segment's outline inside the digit cell, slant included.
QPolygonF segmentOutline(Segment segment);

QString segmentFileName(Segment segment);

// Segments lit for a glyph: the digits, '-', 'L', 'H'; anything else is blank.
bool isLit(char glyph, Segment segment);

// The decimal point inside its own 6 x 10 picture; its bottom lines up with
// the bottom bar of the digits.
void paintDecimalPoint(QPainter &painter);

// Paints glyphs at the digit pitch with the LCD ink, starting at the origin
// of the first digit cell; a '.' puts the point into the gap after the
// previous digit. For drawings that show a display at another scale.
void paintReading(QPainter &painter, const QString &reading);

} // namespace metrolog::pictures
