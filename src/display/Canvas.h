#pragma once

#include <QImage>
#include <QWidget>

namespace metrolog {

// A transparent control that shows one picture drawn from its top-left
// corner; wherever the picture is transparent, or beyond it, whatever lies
// below shows through. A null picture shows nothing. The picture's device
// pixel ratio says how many of its pixels make one logical pixel; on a
// screen of another ratio it is scaled smoothly to the screen's pixels.
class Canvas : public QWidget {
    Q_OBJECT
public:
    explicit Canvas(QWidget *parent = nullptr);

    void setBackdrop(const QImage &picture);
    const QImage &backdrop() const { return mBackdrop; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const QImage &backdropAt(qreal scale);

    QImage mBackdrop;
    // The backdrop resampled for the last screen scale it was painted at.
    QImage mScaled;
    qint64 mScaledFrom = 0;
};

} // namespace metrolog
