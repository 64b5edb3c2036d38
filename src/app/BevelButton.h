#pragma once

#include <QColor>
#include <QToolButton>

namespace metrolog {

// A square button with a 32 x 32 icon and an optional short caption drawn
// across the bottom of the face in a settable colour; the link indicator
// "°°°" on the connect button blinks through that colour. An icon under a
// caption keeps its lower third free.
class BevelButton : public QToolButton {
    Q_OBJECT
public:
    explicit BevelButton(QWidget *parent = nullptr);

    void setCaption(const QString &caption);
    QString caption() const { return mCaption; }
    void setCaptionColor(const QColor &color);
    QColor captionColor() const { return mCaptionColor; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Rows between the caption's lowest ink and the button's bottom edge.
    static constexpr int kCaptionMargin = 4;

    QString mCaption;
    QColor mCaptionColor = Qt::black;
};

} // namespace metrolog
