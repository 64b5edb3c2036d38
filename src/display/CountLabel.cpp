#include "CountLabel.h"

#include <QFontMetrics>

namespace metrolog {

namespace {

// Smaller than this the digits are no longer readable; a text that does not
// fit even so is cut off as a plain label would cut it.
constexpr int kSmallestPixelSize = 6;
// Smaller than this a text is still read, but with effort; a shorter form
// of it is set larger.
constexpr int kEasyPixelSize = 8;

} // namespace

CountLabel::CountLabel(const QFont &designedFont, QWidget *parent)
    : QLabel(parent), mDesignedFont(designedFont)
{
    setFont(mDesignedFont);
}

void CountLabel::setCount(qint64 count)
{
    setFittedText(QString::number(count));
}

void CountLabel::setFittedText(const QString &text, const QString &shorter)
{
    // A plain setText() of the label's own may have replaced the text.
    if (text == mText && shorter == mShorter && (this->text() == mText || this->text() == mShorter))
        return;
    mText = text;
    mShorter = shorter;
    fitFont();
}

void CountLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    fitFont();
}

QFont CountLabel::fittedFont(const QString &text) const
{
    QFont font = mDesignedFont;
    const int room = contentsRect().width() - 2 * margin();
    int pixels = QFontInfo(font).pixelSize();
    while (pixels > kSmallestPixelSize && QFontMetrics(font).horizontalAdvance(text) > room) {
        --pixels;
        font.setPixelSize(pixels);
    }
    return font;
}

void CountLabel::fitFont()
{
    QString text = mText;
    QFont font = fittedFont(text);
    if (!mShorter.isEmpty() && QFontInfo(font).pixelSize() < kEasyPixelSize) {
        text = mShorter;
        font = fittedFont(text);
    }
    if (font != this->font())
        setFont(font);
    if (text != this->text())
        setText(text);
}

} // namespace metrolog
