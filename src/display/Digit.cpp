/*
 * Builds a seven-segment figure from seven Canvas layers, one per segment picture, and shows a
 * display code by switching their visibility. RenderDigit takes the lit set from litSegments, and
 * segmentVisible reads it back through the bounds-checked cvsSeg.
 */
#include "Digit.h"

#include "Canvas.h"
#include "Pictures.h"
#include "SegmentTable.h"

#include <QImage>

namespace metrolog {

namespace {

using SegmentPicture = QImage (*)();
// Ordered a to g, so index i here and in mSegments is bit i of a SegmentSet.
constexpr std::array<SegmentPicture, 7> kSegmentPictures = {seg_a, seg_b, seg_c, seg_d,
                                                            seg_e, seg_f, seg_g};

} // namespace

Digit::Digit(QWidget *parent)
    : QWidget(parent)
{
    setFixedSize(kWidth, kHeight);
    setFocusPolicy(Qt::NoFocus);
    for (std::size_t index = 0; index < mSegments.size(); ++index) {
        auto *segment = new Canvas(this);
        segment->setObjectName(QStringLiteral("cvsSeg"));
        segment->setGeometry(0, 0, kWidth, kHeight);
        // Every layer covers the whole control, so the visible ones overlay each other where their
        // pictures are not transparent.
        segment->setBackdrop(kSegmentPictures[index]());
        mSegments[index] = segment;
    }
}

void Digit::RenderDigit(int code)
{
    const SegmentSet lit = litSegments(code);
    for (std::size_t index = 0; index < mSegments.size(); ++index)
        mSegments[index]->setVisible(lit.test(index));
}

bool Digit::segmentVisible(int index) const
{
    const Canvas *segment = cvsSeg(index);
    // isVisibleTo(this) ignores whether the Digit itself is shown, so the answer holds for a
    // hidden control too.
    return segment != nullptr && segment->isVisibleTo(this);
}

Canvas *Digit::cvsSeg(int index) const
{
    if (index < 0 || index >= static_cast<int>(mSegments.size()))
        return nullptr;
    return mSegments[static_cast<std::size_t>(index)];
}

} // namespace metrolog
