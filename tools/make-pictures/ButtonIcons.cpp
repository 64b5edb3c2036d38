// The 32 x 32 button icons: coloured, shaded from above, each with a dark
// outline so that it stays readable on any button face.
#include "PaintKit.h"
#include "PictureRecipe.h"

#include <QPainter>

namespace metrolog::pictures {

namespace {

// Base colours for the icons; fillShape and fillDisc derive the lighter top, the darker bottom and
// the darker outline from each one.
const QColor kBlue(0x2f, 0x6f, 0xd0);
const QColor kGreen(0x33, 0xa0, 0x3c);
const QColor kRed(0xd9, 0x2b, 0x2b);

void paintUsbPlugs(QPainter &painter)
{
    // Everything stays in the upper two thirds: the button writes its "°°°"
    // receive indicator across the bottom, on the bare face, where black on
    // black would vanish.
    QPainterPath cable;
    // The cable runs between y 15 on both plugs with both control points at y 20.5, so at its
    // middle it sags to 0.125·15 + 0.75·20.5 + 0.125·15 ≈ 19.1. It is drawn first so that the plug
    // bodies cover its ends.
    cable.moveTo(8.5, 15);
    cable.cubicTo(8.5, 20.5, 24.5, 20.5, 24.5, 15);
    strokeLine(painter, cable, Qt::black, 2.6);

    // A full-size plug on the left, a micro plug on the right.
    fillRoundedRect(painter, QRectF(3, 1, 11, 7), 0.8, kMetal);
    // fillRoundedRect leaves its outline pen on the painter, so the pen is cleared before the two
    // flat contact holes in the shell.
    painter.setPen(Qt::NoPen);
    painter.setBrush(kPlastic);
    painter.drawRect(QRectF(5, 3.2, 2.5, 2.5));
    painter.drawRect(QRectF(9.5, 3.2, 2.5, 2.5));
    // The plastic body starts at the shell's bottom edge (y 8) and is painted after it, so its
    // outline closes off the shell.
    fillRoundedRect(painter, QRectF(2, 8, 13, 8.5), 2, kPlastic);

    QPainterPath micro;
    // The micro shell narrows from 7 wide at the top to 5 at the bottom, and its lower edge meets
    // the top of the body at y 8.5.
    micro.addPolygon(QPolygonF({{21, 4.5}, {28, 4.5}, {27, 8.5}, {22, 8.5}}));
    micro.closeSubpath();
    fillShape(painter, micro, kMetal);
    fillRoundedRect(painter, QRectF(19.5, 8.5, 10, 8), 2, kPlastic);
}

void paintExit(QPainter &painter)
{
    // The frame, and then a dark opening inset by 2.5 on each side, which the door leaf partly
    // covers.
    fillRoundedRect(painter, QRectF(6, 2.5, 17, 27), 1, QColor(0x8a, 0x8f, 0x96));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x26, 0x28, 0x2c));
    painter.drawRect(QRectF(8.5, 5, 12, 24.5));

    // The door leaf swings open towards the viewer on its left hinge.
    QPainterPath leaf;
    // The hinge edge lies on the opening's left side at x 8.5. The free edge is at x 15 and is
    // shifted 2.5 lower, so the leaf overhangs the bottom of the frame.
    leaf.addPolygon(QPolygonF({{8.5, 5}, {15, 7.5}, {15, 31}, {8.5, 29.5}}));
    leaf.closeSubpath();
    fillShape(painter, leaf, QColor(0xa8, 0x6a, 0x32));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xf0, 0xd0, 0x60));
    painter.drawEllipse(QPointF(13.3, 18.5), 1.1, 1.1);

    // The shaft is 5 wide and the head is 12 wide and 7 long, so the neck sits at x 24 and the tip
    // at x 31, inside the 32-wide canvas. It is drawn last so that it crosses over the leaf.
    fillShape(painter, arrowPath({15, 17}, {31, 17}, 5, 12, 7), kGreen);
}

void paintInfo(QPainter &painter)
{
    fillDisc(painter, {16, 16}, 14.5, kBlue);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QPointF(16, 8.8), 2.6, 2.6);
    QPainterPath letter;
    // The letter is built from three overlapping bars: the stem, a serif on its upper left and the
    // foot.
    letter.addRoundedRect(QRectF(14, 13, 4.2, 11.5), 1, 1);
    letter.addRoundedRect(QRectF(11.8, 13, 5, 2.6), 1, 1);
    letter.addRoundedRect(QRectF(11.5, 22.5, 9.2, 2.8), 1, 1);
    // Under the winding rule the overlaps count as filled, and simplified() merges the bars into
    // one outline. Under odd-even filling the overlapping areas would show as holes.
    letter.setFillRule(Qt::WindingFill);
    painter.drawPath(letter.simplified());
}

void paintRecordStart(QPainter &painter)
{
    fillDisc(painter, {16, 16}, 11.5, kRed);
}

void paintRecordStop(QPainter &painter)
{
    fillRoundedRect(painter, QRectF(6, 6, 20, 20), 3, QColor(0x40, 0x43, 0x48));
}

void paintTrashCan(QPainter &painter)
{
    const QColor can(0x7d, 0x8a, 0x99);
    QPainterPath body;
    // The body tapers from 19 wide at the lid to 15 at the bottom.
    body.addPolygon(QPolygonF({{6.5, 10}, {25.5, 10}, {23.5, 30}, {8.5, 30}}));
    body.closeSubpath();
    fillShape(painter, body, can);
    QPainterPath ribs;
    for (qreal x : {12.0, 16.0, 20.0}) {
        ribs.moveTo(x, 13);
        // Each rib leans by 8 % of its distance from the middle: x 12 ends at 11.68, x 16 stays
        // upright and x 20 ends at 20.32.
        ribs.lineTo(x + (x - 16) * 0.08, 27);
    }
    strokeLine(painter, ribs, can.darker(160), 1.6);
    fillRoundedRect(painter, QRectF(12, 2.5, 8, 4), 1.5, can);
    // The lid spans y 5.5 to 10 and is painted after the handle (y 2.5 to 6.5), so it covers the
    // handle's lower edge.
    fillRoundedRect(painter, QRectF(4, 5.5, 24, 4.5), 1.5, can);
}

void paintFloppy(QPainter &painter)
{
    QPainterPath disk;
    // A square from 3 to 29 whose top-right corner is cut off by the diagonal from (25, 3) to (29,
    // 7).
    disk.addPolygon(QPolygonF({{3, 3}, {25, 3}, {29, 7}, {29, 29}, {3, 29}}));
    disk.closeSubpath();
    fillShape(painter, disk, QColor(0x2d, 0x5f, 0xa8));
    fillRoundedRect(painter, QRectF(9, 3.5, 14, 9), 0.8, kMetal);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x2d, 0x5f, 0xa8).darker(150));
    // A slot in the shutter, in a darker shade of the disk colour, painted flat with no outline.
    painter.drawRect(QRectF(18, 5, 3, 6));
    fillRoundedRect(painter, QRectF(7, 16.5, 18, 11.5), 1, QColor(0xf4, 0xf4, 0xf0));
    QPainterPath writing;
    // Two rules on the label, at y 20 and 23.5.
    for (qreal y : {20.0, 23.5}) {
        writing.moveTo(9.5, y);
        writing.lineTo(22.5, y);
    }
    strokeLine(painter, writing, QColor(0x9a, 0xa8, 0xbc), 1.2);
}

void paintTable(QPainter &painter)
{
    const QRectF sheet(2.5, 4.5, 27, 23);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawRect(sheet);
    painter.setBrush(kBlue);
    // The header row and the first column are inset by 0.5 inside the sheet, and the grid lines
    // below are drawn over their edges.
    painter.drawRect(QRectF(3, 5, 26, 5.5));
    painter.setBrush(QColor(0xd6, 0xe4, 0xf7));
    painter.drawRect(QRectF(3, 10.5, 8, 16.5));
    QPainterPath grid;
    for (qreal x : {11.0, 20.0}) {
        grid.moveTo(x, 5);
        grid.lineTo(x, 27);
    }
    for (qreal y : {10.5, 16.0, 21.5}) {
        grid.moveTo(3, y);
        grid.lineTo(29, y);
    }
    painter.setPen(QPen(QColor(0x60, 0x6a, 0x78), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(grid);
    // The outline is drawn last and unfilled, so it sits over the ends of the grid lines and the
    // edges of the shaded fills.
    painter.setPen(outline(QColor(0x80, 0x88, 0x94)));
    painter.drawRect(sheet);
}

// Two 24 × 7 bars, both centred on (16, 16), are merged into one outline so that no outline runs
// across the middle.
QPainterPath plusShape()
{
    QPainterPath shape;
    shape.addRoundedRect(QRectF(4, 12.5, 24, 7), 1.5, 1.5);
    shape.addRoundedRect(QRectF(12.5, 4, 7, 24), 1.5, 1.5);
    shape.setFillRule(Qt::WindingFill);
    return shape.simplified();
}

void paintPlus(QPainter &painter)
{
    fillShape(painter, plusShape(), kGreen);
}

void paintMinus(QPainter &painter)
{
    QPainterPath shape;
    // The same horizontal bar as in plusShape, so plus and minus match in size.
    shape.addRoundedRect(QRectF(4, 12.5, 24, 7), 1.5, 1.5);
    fillShape(painter, shape, kRed);
}

void paintFit(QPainter &painter)
{
    // Corner marks of the plot area with arrows stretching out to them.
    QPainterPath corners;
    // Each corner mark is an L whose two arms run 7 units from a corner at 3 or 29.
    const qreal near = 3;
    const qreal far = 29;
    const qreal arm = 7;
    corners.moveTo(near, near + arm);
    corners.lineTo(near, near);
    corners.lineTo(near + arm, near);
    corners.moveTo(far - arm, near);
    corners.lineTo(far, near);
    corners.lineTo(far, near + arm);
    corners.moveTo(far, far - arm);
    corners.lineTo(far, far);
    corners.lineTo(far - arm, far);
    corners.moveTo(near + arm, far);
    corners.lineTo(near, far);
    corners.lineTo(near, far - arm);
    strokeLine(painter, corners, QColor(0x40, 0x43, 0x48), 2.4);

    const QPointF centre(16, 16);
    QPainterPath arrows;
    // Each arrow runs from the centre to a point 8 away on both axes, a length of about 11.3, so
    // its 5-long head leaves a shaft of about 6.3. The four shafts overlap at the centre.
    for (QPointF tip : {QPointF(8, 8), QPointF(24, 8), QPointF(24, 24), QPointF(8, 24)})
        arrows.addPath(arrowPath(centre, tip, 2.6, 7.5, 5));
    // The shafts are merged into one outline so that the centre shows no crossing outlines.
    arrows.setFillRule(Qt::WindingFill);
    fillShape(painter, arrows.simplified(), kBlue);
}

void paintZoomIn(QPainter &painter)
{
    QPainterPath handle;
    // The handle is drawn first. The lens, centred 9.9 from the handle's start, has a radius of
    // 9.5 plus half of its 2.6 pen, so it covers the handle's round cap.
    handle.moveTo(20, 20);
    handle.lineTo(28, 28);
    strokeLine(painter, handle, QColor(0x2a, 0x2a, 0x2a), 5.5);

    const QPointF centre(13, 13);
    painter.setPen(QPen(QColor(0x50, 0x55, 0x5c), 2.6));
    painter.setBrush(shinyDisc(centre, 9.5, QColor(0xb8, 0xdc, 0xf4)));
    painter.drawEllipse(centre, 9.5, 9.5);

    QPainterPath cross;
    // The arms reach 4.5 from the lens centre in each direction.
    cross.moveTo(8.5, 13);
    cross.lineTo(17.5, 13);
    cross.moveTo(13, 8.5);
    cross.lineTo(13, 17.5);
    strokeLine(painter, cross, kGreen.darker(115), 2.8);
}

// Play-style triangles pointing right, optionally stopped by a bar; the
// backward buttons are the mirror image.
void paintPager(QPainter &painter, int triangles, bool withBar, bool backward)
{
    // Mapping x to 32 − x mirrors the whole drawing inside the 32-wide canvas.
    if (backward) {
        painter.translate(32, 0);
        painter.scale(-1, 1);
    }
    const qreal width = triangles == 1 ? 16 : 12;
    const qreal barWidth = withBar ? 4.5 : 0;
    const qreal total = triangles * width + barWidth;
    // The group is centred. With two triangles and a bar the total is 2·12 + 4.5 = 28.5, so x
    // starts at 1.75 and the bar spans 25.75 to 30.25. A single triangle is 16 wide, so it spans 8
    // to 24.
    qreal x = (32 - total) / 2;
    QPainterPath shape;
    for (int i = 0; i < triangles; ++i) {
        shape.addPolygon(QPolygonF({{x, 6}, {x + width, 16}, {x, 26}}));
        shape.closeSubpath();
        x += width;
    }
    if (withBar)
        shape.addRect(QRectF(x, 6, barWidth, 20));
    // The triangles touch, and with two of them they share a vertex, so they are merged into one
    // outlined shape.
    shape.setFillRule(Qt::WindingFill);
    fillShape(painter, shape.simplified(), kBlue);
}

} // namespace

// The icons are listed in the order in which the preview sheet lays them out. The lambdas fix each
// pager button's triangle count, bar and direction.
std::vector<PictureRecipe> buttonIcons()
{
    const QSize icon(32, 32);
    return {
        {"plugs_usb_A_micro_usb-32.png", icon, paintUsbPlugs},
        {"exit_32.png", icon, paintExit},
        {"Info_32.png", icon, paintInfo},
        {"start_32.png", icon, paintRecordStart},
        {"stop_32.png", icon, paintRecordStop},
        {"delete_32.png", icon, paintTrashCan},
        {"save_32.png", icon, paintFloppy},
        {"table_32.png", icon, paintTable},
        {"plus_32.png", icon, paintPlus},
        {"fit_32.png", icon, paintFit},
        {"minus_32.png", icon, paintMinus},
        {"zoom_in_32.png", icon, paintZoomIn},
        {"rewind2_32.png", icon, [](QPainter &p) { paintPager(p, 2, true, true); }},
        {"rewind_32.png", icon, [](QPainter &p) { paintPager(p, 1, false, true); }},
        {"forward_32.png", icon, [](QPainter &p) { paintPager(p, 1, false, false); }},
        {"forward2_32.png", icon, [](QPainter &p) { paintPager(p, 2, true, false); }},
    };
}

} // namespace metrolog::pictures
