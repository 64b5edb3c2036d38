#include "CountLabel.h"

#include <QFontMetrics>

namespace metrolog {

namespace {

// Smaller than this the digits are no longer readable; a text that does not
// fit even so is cut off as a plain label would cut it.
constexpr int kSmallestPixelSize = 6;

} // namespace

CountLabel::CountLabel(const QFont &designedFont, QWidget *parent)
    : QLabel(parent), mDesignedFont(designedFont)
{
    setFont(mDesignedFont);
}

void CountLabel::setCount(qint64 count)
{
    const QString text = QString::number(count);
    if (text == this->text())
        return;
    setText(text);
    fitFont();
}

void CountLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    fitFont();
}

void CountLabel::fitFont()
{
    QFont font = mDesignedFont;
    const int room = contentsRect().width() - 2 * margin();
    int pixels = QFontInfo(font).pixelSize();
    while (pixels > kSmallestPixelSize && QFontMetrics(font).horizontalAdvance(text()) > room) {
        --pixels;
        font.setPixelSize(pixels);
    }
    if (font != this->font())
        setFont(font);
}

} // namespace metrolog
