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
    painter.drawText(rect().adjusted(0, 0, 0, -1), Qt::AlignHCenter | Qt::AlignBottom, mCaption);
}

} // namespace metrolog
