#include "views/winZoom.h"

#include "plot/Figure.h"
#include "views/ZoomChart.h"

#include <QAction>
#include <QPushButton>

namespace metrolog {

winZoom::winZoom(RecordStore &store, const RecordingState &recording, const ChartState &state, QWidget *parent,
                 ChartPictureSeams pictureSeams)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::WindowMinimizeButtonHint)
    , Figure1(new Figure(this))
    , PushButton1(new QPushButton(QStringLiteral("OK"), this))
    , statisticsAction(new QAction(QStringLiteral("Statistics…"), this))
    , mStore(store)
    , mRecording(recording)
    , mState(state)
    , mClockTimeAction(new QAction(QStringLiteral("Clock time on the x axis"), this))
{
    setWindowTitle(QStringLiteral("Recorded values – whole recording"));
    setFixedSize(708, 536);
    setSizeGripEnabled(false);

    Figure1->setGeometry(20, 14, 668, 477);
    Figure1->setToolTip(QStringLiteral("Graph of recorded values"));

    PushButton1->setGeometry(608, 502, 80, 20);
    PushButton1->setDefault(true);

    // The picture is the chart as the window draws it, laid out for the
    // picture's own size.
    Pictures = new ChartPictureActions(*this, *Figure1, [this](FigureCore &figure, int width, int height) {
        PlotZoomChart(figure, mStore, mRecording, mState, width, height);
    }, std::move(pictureSeams));

    // Its own Ctrl+I, apart from the main window's.
    statisticsAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    statisticsAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(statisticsAction);
    Figure1->addAction(statisticsAction);

    mClockTimeAction->setCheckable(true);
    mClockTimeAction->setChecked(state.ClockTime);
    Figure1->addAction(mClockTimeAction);

    connect(PushButton1, &QPushButton::clicked, this, &winZoom::PushButton1_Action);
    connect(statisticsAction, &QAction::triggered, this, &winZoom::statisticsRequested);
    connect(mClockTimeAction, &QAction::triggered, this, &winZoom::ClockTime_Action);

    Event_Open(store, recording, state);
}

void winZoom::Event_Open(RecordStore &store, const RecordingState &recording, const ChartState &state)
{
    PlotZoomChart(*Figure1, store, recording, state, Figure1->width(), Figure1->height());
    Figure1->Refresh();
}

void winZoom::showClockTime(bool on)
{
    mClockTimeAction->setChecked(on);
    mState.ClockTime = on;
    Event_Open(mStore, mRecording, mState);
}

void winZoom::ClockTime_Action(bool on)
{
    showClockTime(on);
    emit clockTimeChosen(on);
}

void winZoom::PushButton1_Action()
{
    close();
}

} // namespace metrolog
