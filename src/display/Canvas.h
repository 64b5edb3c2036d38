#pragma once

#include <QImage>
#include <QWidget>

namespace metrolog {

// A transparent control that shows one picture drawn from its top-left
// corner; wherever the picture is transparent, or beyond it, whatever lies
// below shows through. A null picture shows nothing.
class Canvas : public QWidget {
    Q_OBJECT
public:
    explicit Canvas(QWidget *parent = nullptr);

    void setBackdrop(const QImage &picture);
    const QImage &backdrop() const { return mBackdrop; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage mBackdrop;
};

} // namespace metrolog
