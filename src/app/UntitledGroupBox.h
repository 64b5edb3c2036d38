#pragma once

#include <QGroupBox>

class QStyleOptionFrame;

namespace metrolog {

// The meter display's box has no title, yet a style may keep a title's room
// above the frame all the same (Fusion does) and draw it lower than
// designed. This box finds out how far the style lowers the frame and draws
// it that much higher, so that it runs along the box's edges.
class UntitledGroupBox : public QGroupBox {
public:
    using QGroupBox::QGroupBox;

protected:
    void paintEvent(QPaintEvent *) override;
    void changeEvent(QEvent *event) override;

private:
    QStyleOptionFrame frameOption() const;
    // The first row the style paints when asked for a frame over the whole box.
    int styleDrop(const QStyleOptionFrame &frame) const;

    int mDrop = -1;
};

} // namespace metrolog
