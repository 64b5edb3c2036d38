#pragma once

#include <QRect>
#include <QWidget>

namespace metrolog {

// The shaded band of the zoom window's chosen span: a translucent layer
// over the whole figure that passes the mouse through to it and shades one
// rectangle, or nothing for an empty one.
class ZoomSpanBand : public QWidget
{
public:
    explicit ZoomSpanBand(QWidget *figure);

    void setBand(const QRect &band);
    const QRect &band() const { return mBand; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRect mBand;
};

} // namespace metrolog
