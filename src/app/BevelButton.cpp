#include "BevelButton.h"

#include <QPainter>

namespace metrolog {

BevelButton::BevelButton(QWidget *parent) : QToolButton(parent)
{
    setIconSize(QSize(32, 32));
    setAutoRaise(false);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
}

void BevelButton::setCaption(const QString &caption)
{
    mCaption = caption;
    update();
}

void BevelButton::setCaptionColor(const QColor &color)
{
    if (color == mCaptionColor)
        return;
    mCaptionColor = color;
    update();
}

void BevelButton::paintEvent(QPaintEvent *event)
{
    QToolButton::paintEvent(event);
    if (mCaption.isEmpty())
        return;
    QPainter painter(this);
    QFont font = painter.font();
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(mCaptionColor);
    // Placed by its ink, not its line box: degree signs ride high in the
    // line, and with any font they must land in the strip the icons keep
    // free above the bottom bevel.
    const QRect ink = QFontMetrics(font).tightBoundingRect(mCaption);
    const int baseline = height() - kCaptionMargin - (ink.bottom() + 1);
    painter.drawText(QPoint((width() - ink.width()) / 2 - ink.left(), baseline), mCaption);
}

} // namespace metrolog
