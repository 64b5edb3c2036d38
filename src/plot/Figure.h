#pragma once

#include "FigureCore.h"

#include <QWidget>

namespace metrolog {

// The figure control that windows place: a widget around FigureCore, which
// holds the graphs, the painting and the mouse walk. Each paint composes the
// whole figure off-screen and copies it at once, so the widget paints
// opaquely and never shows a half-drawn state.
class Figure : public QWidget, public FigureCore
{
public:
    explicit Figure(QWidget *parent = nullptr);

    // Asks for a repaint soon.
    void Refresh();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    bool mPressTaken = false;
    bool mOpened = false;
};

} // namespace metrolog
