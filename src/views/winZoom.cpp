/*
 * Builds the zoom window, which reads the recording once into mRecording and keeps the seconds
 * shown in a ZoomView. Every change of view goes through Redraw, which plots, refreshes the
 * figure, and places the selection band again, because pixel positions move with the axes. Mouse
 * input on the figure passes through eventFilter to MousePress, MouseMove and MouseRelease. A
 * right drag pans, a left drag builds mSelection and shades it, and the wheel zooms about the
 * pointer. The keys call PanBy and ZoomAbout. A chosen span is reported through selectionChanged
 * once, on release or when it is cleared.
 */
#include "views/winZoom.h"

#include "plot/Figure.h"
#include "plot/Graph.h"
#include "store/RecordingState.h"
#include "views/ZoomSpanBand.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <functional>

namespace metrolog {

namespace {

// One wheel notch (120 eighths of a degree) shows this part of the width.
constexpr double NotchZoom = 0.8;
// The arrow keys move the view by this part of its width.
constexpr double KeyPan = 0.1;
// The narrowest view, in record intervals: a few samples still make a line.
constexpr double SmallestIntervals = 10.0;

} // namespace

winZoom::winZoom(RecordStore &store, const RecordingState &recording, const ChartState &state, QWidget *parent,
                 ChartPictureSeams pictureSeams)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::WindowMinimizeButtonHint)
    , Figure1(new Figure(this))
    , PushButton1(new QPushButton(QStringLiteral("OK"), this))
    , statisticsAction(new QAction(QStringLiteral("Statistics…"), this))
{
    setWindowTitle(QStringLiteral("Recorded values – whole recording"));
    setFixedSize(708, 536);
    setSizeGripEnabled(false);

    Figure1->setGeometry(20, 14, 668, 477);
    Figure1->setToolTip(QStringLiteral("Graph of recorded values"));
    // The filter lets the dialog handle the figure's mouse, wheel and context-menu events before
    // the figure does.
    Figure1->installEventFilter(this);
    // The band is a child of the figure, so it is drawn over the plot.
    mBand = new ZoomSpanBand(Figure1);

    PushButton1->setGeometry(608, 502, 80, 20);
    PushButton1->setDefault(true);

    mWholeAction = new QAction(QStringLiteral("Whole recording"), this);
    mWholeAction->setShortcut(QKeySequence(Qt::Key_Home));
    // With WidgetWithChildrenShortcut, the key works only while this window or one of its children
    // has focus. Adding the action to Figure1 puts it on the menu, and adding it to the dialog
    // makes the shortcut work.
    mWholeAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    Figure1->addAction(mWholeAction);
    addAction(mWholeAction);
    // These key actions are added only to the dialog, not to Figure1, so they work as shortcuts
    // but do not appear on the menu. An x of -1 tells ZoomAbout to zoom about the middle of the
    // view, and both Plus and Equal zoom in.
    const struct {
        QList<QKeySequence> keys;
        std::function<void()> step;
    } keys[] = {
        {{QKeySequence(Qt::Key_Left)}, [this] { PanBy(-KeyPan); }},
        {{QKeySequence(Qt::Key_Right)}, [this] { PanBy(KeyPan); }},
        {{QKeySequence(Qt::Key_Plus), QKeySequence(Qt::Key_Equal)},
         [this] { ZoomAbout(-1, NotchZoom); }},
        {{QKeySequence(Qt::Key_Minus)}, [this] { ZoomAbout(-1, 1.0 / NotchZoom); }},
    };
    for (const auto &key : keys) {
        QAction *action = new QAction(this);
        action->setShortcuts(key.keys);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(action);
        connect(action, &QAction::triggered, this, key.step);
    }


    // The picture is the view as the window shows it, laid out for the
    // picture's own size.
    Pictures = new ChartPictureActions(*this, *Figure1, [this](FigureCore &figure, int width, int height) {
        DrawView(figure, width, height);
    }, std::move(pictureSeams));

    // Its own Ctrl+I, apart from the main window's.
    statisticsAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    statisticsAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(statisticsAction);
    // Adding the action to Figure1 lists it on the plot's menu.
    Figure1->addAction(statisticsAction);

    mClockTimeAction = new QAction(QStringLiteral("Clock time on the x axis"), this);
    mClockTimeAction->setCheckable(true);
    mClockTimeAction->setChecked(state.ClockTime);
    // This action has no shortcut and lives only on the menu; its check mark starts from the
    // chart's ClockTime.
    Figure1->addAction(mClockTimeAction);

    connect(PushButton1, &QPushButton::clicked, this, &winZoom::PushButton1_Action);
    connect(mWholeAction, &QAction::triggered, this, &winZoom::WholeRecording_Action);
    connect(statisticsAction, &QAction::triggered, this, &winZoom::statisticsRequested);
    connect(mClockTimeAction, &QAction::triggered, this, &winZoom::ClockTime_Action);

    // This runs last, because Redraw places the band, and mBand must already exist.
    Event_Open(store, recording, state);
}

void winZoom::Event_Open(RecordStore &store, const RecordingState &recording, const ChartState &state)
{
    mState = state;
    mRecording = ZoomRecording::read(store, recording.RecordInterval, state.MaxCounts);
    // The narrowest view is 10 record intervals, with the interval taken as at least 1. An
    // interval of 0 gives 10 seconds, and an interval of 5 gives 50.
    mView = ZoomView(mRecording.wholeFrom(), mRecording.wholeTo(),
                     SmallestIntervals * std::max(1, recording.RecordInterval));
    Redraw();
}

void winZoom::PushButton1_Action()
{
    close();
}

void winZoom::WholeRecording_Action()
{
    mView.showWhole();
    Redraw();
}

void winZoom::showClockTime(bool on)
{
    mClockTimeAction->setChecked(on);
    mState.ClockTime = on;
    Redraw();
}

void winZoom::ClockTime_Action(bool on)
{
    // Only a choice made here emits; the main window's choice arrives through showClockTime, which
    // does not emit, so the two windows do not echo each other.
    showClockTime(on);
    emit clockTimeChosen(on);
}

void winZoom::DrawView(FigureCore &figure, int width, int height) const
{
    PlotZoomView(figure, mRecording, mState, width, height, mView.from(), mView.to());
}

void winZoom::Redraw()
{
    DrawView(*Figure1, Figure1->width(), Figure1->height());
    Figure1->Refresh();
    // The band is placed after drawing, since the new axes change the mapping from seconds to
    // pixels.
    PlaceBand();
}

void winZoom::PlaceBand()
{
    const Graph &graph = *Figure1->Graph(0);
    // There is no band when nothing is chosen or when the span lies wholly outside the x range.
    // Otherwise the band is clipped to the range: with a view of 100 to 200 and a selection of 150
    // to 300, it is shaded from 150 to 200.
    if (!mSelection || static_cast<double>(*mSelection->to) < graph.MinX()
        || static_cast<double>(*mSelection->from) > graph.MaxX()) {
        mBand->setBand(QRect());
        return;
    }
    const int left = graph.Value2PixelX(std::max(graph.MinX(), static_cast<double>(*mSelection->from)));
    const int right = graph.Value2PixelX(std::min(graph.MaxX(), static_cast<double>(*mSelection->to)));
    // The band covers the plot's full height; min and max order the corners whichever way the
    // pixel axes run.
    const int top = graph.Value2PixelY(graph.MaxY());
    const int bottom = graph.Value2PixelY(graph.MinY());
    mBand->setBand(QRect(QPoint(std::min(left, right), std::min(top, bottom)),
                         QPoint(std::max(left, right), std::max(top, bottom))));
}

void winZoom::ShowMenu(const QPoint &at)
{
    // The menu is made once and refilled on each opening, so it lists Figure1's actions as they
    // are at that moment.
    if (!mMenu)
        mMenu = new QMenu(this);
    mMenu->clear();
    mMenu->addActions(Figure1->actions());
    mMenu->popup(Figure1->mapToGlobal(at));
}

double winZoom::SecondAt(int x) const
{
    const Graph &graph = *Figure1->Graph(0);
    const int low = graph.Value2PixelX(graph.MinX());
    const int high = graph.Value2PixelX(graph.MaxX());
    // Clamping to the plot's columns maps a pointer beyond the plot to the nearest edge of the
    // view.
    return graph.Pixel2ValueX(std::clamp(x, std::min(low, high), std::max(low, high)));
}

bool winZoom::InPlot(const QPoint &at) const
{
    // An empty recording counts as outside the plot, so a left press cannot start a selection.
    return !mRecording.empty() && Figure1->Graph(0)->BoxContains(at.x(), at.y());
}

void winZoom::ZoomAbout(int x, double factor)
{
    // Keys zoom about the middle of the view.
    const double second = x < 0 ? 0.5 * (mView.from() + mView.to()) : SecondAt(x);
    mView.zoomAbout(second, factor);
    Redraw();
}

void winZoom::PanBy(double fraction)
{
    // The fraction is of the view's width, so KeyPan on a 600 s view moves it by 60 s.
    mView.pan(fraction * mView.width());
    Redraw();
}

void winZoom::SetSelection(const std::optional<ZoomSpan> &selection)
{
    // When only one side holds a span, the first test is already true, so mSelection is read only
    // when both hold one.
    const bool changed = selection.has_value() != mSelection.has_value()
        || (selection && (selection->from != mSelection->from || selection->to != mSelection->to));
    mSelection = selection;
    PlaceBand();
    // The signal goes out only on a real change, so double-clicking with nothing chosen stays
    // quiet.
    if (changed)
        emit selectionChanged();
}

void winZoom::MousePress(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    const Graph &graph = *Figure1->Graph(0);
    Press press;
    press.button = event->button();
    press.at = at;
    press.second = SecondAt(at.x());
    press.viewFrom = mView.from();
    const int columns = std::abs(graph.Value2PixelX(graph.MaxX()) - graph.Value2PixelX(graph.MinX()));
    // For example, a 600 s view over 500 plot columns gives 1.2 seconds per pixel. With zero
    // columns the rate is 0, so a right drag does not move the view.
    press.secondsPerPixel = columns > 0 ? mView.width() / columns : 0.0;
    // A left press counts only inside the plot, while a right press counts anywhere on the figure,
    // for panning and the menu.
    if ((press.button == Qt::LeftButton && InPlot(at)) || press.button == Qt::RightButton)
        mPress = press;
}

void winZoom::MouseMove(QMouseEvent *event)
{
    if (!mPress)
        return;
    const QPoint at = event->position().toPoint();
    // Moves shorter than the start-drag distance are ignored until a drag has begun; after that,
    // every move counts.
    if (!mPress->dragged && (at - mPress->at).manhattanLength() < QApplication::startDragDistance())
        return;
    mPress->dragged = true;
    if (mPress->button == Qt::RightButton) {
        // The second grabbed stays under the pointer.
        const double from = mPress->viewFrom - (at.x() - mPress->at.x()) * mPress->secondsPerPixel;
        mView.show(from, from + mView.width());
        Redraw();
    } else if (mPress->button == Qt::LeftButton) {
        const double second = SecondAt(at.x());
        // The span is rounded to whole seconds and kept as from ≤ to whichever way the drag runs.
        // It is set directly, not through SetSelection, so no signal goes out while dragging.
        mSelection = ZoomSpan{static_cast<std::int64_t>(std::lround(std::min(mPress->second, second))),
                              static_cast<std::int64_t>(std::lround(std::max(mPress->second, second)))};
        PlaceBand();
    }
}

void winZoom::MouseRelease(QMouseEvent *event)
{
    // A release of a button other than the one pressed is ignored.
    if (!mPress || mPress->button != event->button())
        return;
    // The release position is applied as a last move before the press is dropped.
    MouseMove(event);
    // The press is copied because reset() destroys the stored one.
    const Press press = *mPress;
    mPress.reset();
    if (press.button == Qt::RightButton && !press.dragged)
        ShowMenu(event->position().toPoint());
    // Shown while dragging, told once the span is chosen.
    if (press.button == Qt::LeftButton && press.dragged)
        emit selectionChanged();
}

bool winZoom::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != Figure1)
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        MousePress(static_cast<QMouseEvent *>(event));
        return true;
    case QEvent::MouseMove:
        MouseMove(static_cast<QMouseEvent *>(event));
        // A move is kept from the figure only while a button is held; otherwise it is passed on.
        return mPress.has_value();
    case QEvent::MouseButtonRelease:
        MouseRelease(static_cast<QMouseEvent *>(event));
        return true;
    case QEvent::MouseButtonDblClick:
        // A left double-click drops the press and clears the span. Other buttons' double-clicks
        // act as a press, so a quick second right click still opens the menu on release.
        if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            mPress.reset();
            SetSelection(std::nullopt);
            return true;
        }
        MousePress(static_cast<QMouseEvent *>(event));
        return true;
    case QEvent::Wheel: {
        auto *wheel = static_cast<QWheelEvent *>(event);
        // One notch is 120. A delta of +120 gives 0.8^1, a narrower view; -240 gives 0.8^-2 =
        // 1.5625, a wider view. A purely horizontal wheel gives 0 and is ignored, but the event is
        // still taken.
        const double notches = wheel->angleDelta().y() / 120.0;
        if (notches != 0.0 && !mRecording.empty())
            ZoomAbout(wheel->position().toPoint().x(), std::pow(NotchZoom, notches));
        return true;
    }
    case QEvent::ContextMenu:
        // A right click opens the menu on its release, when it did not drag.
        if (static_cast<QContextMenuEvent *>(event)->reason() != QContextMenuEvent::Mouse)
            ShowMenu(static_cast<QContextMenuEvent *>(event)->pos());
        return true;
    default:
        return QDialog::eventFilter(watched, event);
    }
}

} // namespace metrolog
