#pragma once

#include <QColor>
#include <QToolButton>

namespace metrolog {

// A square button with a 32 x 32 icon and an optional short caption drawn
// over the icon's lower edge in a settable colour; the link indicator "°°°"
// on the connect button blinks through that colour.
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
    QString mCaption;
    QColor mCaptionColor = Qt::black;
};

} // namespace metrolog
