// The main window: its controls and their connections, opening and closing
// with the settings, the display and link ticks, the dialogs and the
// chart's buttons. Its recording and its export are handled in
// winMainRecording.cpp.

#include "winMain.h"

#include "AlarmBanner.h"
#include "BevelButton.h"
#include "MainWindowLayout.h"
#include "MessageReporter.h"
#include "ModalRunner.h"
#include "PortChoice.h"
#include "SaveFileDialog.h"
#include "winHelp.h"
#include "winSerial.h"

#include "display/CountLabel.h"
#include "display/DisplayControls.h"
#include "display/DisplayState.h"
#include "meter/FrameDecoder.h"
#include "meter/MeterLink.h"
#include "meter/PortList.h"
#include "meter/QuantityUnit.h"
#include "meter/SerialControl.h"
#include "mqtt/MqttPublisher.h"
#include "plot/Figure.h"
#include "plot/Graph.h"
#include "recording/AlarmMonitor.h"
#include "recording/AlarmProgramRunner.h"
#include "recording/JournalSetup.h"
#include "recording/RecordingSaver.h"
#include "recording/StoredPort.h"
#include "settings/Settings.h"
#include "store/Clock.h"
#include "store/LiveStatistics.h"
#include "store/RecordExporter.h"
#include "store/RecordingJournal.h"
#include "views/ChartNavigation.h"
#include "views/MainChart.h"
#include "views/winStatistics.h"
#include "views/winTable.h"
#include "views/winZoom.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QDateTime>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>

namespace metrolog {

// The initializer order follows the header's member order. mServices comes first because mSession
// takes its serial part and clock. The exporter, saver and live statistics come next, each built
// from the session's store, recorder or state.
winMain::winMain(MainWindowServices services, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                          | Qt::WindowCloseButtonHint)
    , mServices(std::move(services))
    , mSession(std::make_unique<RecordingSession>(std::move(mServices.serial), *mServices.clock,
                                                  mServices.timeOutPeriod))
    , mExporter(std::make_unique<RecordExporter>(
          mSession->store(), mSession->state(), [this](const QString &message) { showMessage(message); }))
    , mSaver(std::make_unique<RecordingSaver>(mSession->recorder(), *mServices.clock))
    , mLiveStatistics(std::make_unique<LiveStatistics>(mSession->store(), mSession->state()))
{
    setWindowTitle(QStringLiteral("Metrolog"));
    setFixedSize(466, 531);
    // A recording file dropped on the window is opened like one named on
    // the command line.
    setAcceptDrops(true);
    // connectControls dereferences mPublisher and mMqttAction, so createControls must run first.
    createControls();
    connectControls();
}

winMain::~winMain()
{
    // A clean stop waits for the broker in an event loop: while every part
    // of the window is still there.
    mPublisher->stop();
}

void winMain::createControls()
{
    createMainWindowControls(*this, mUi);
    // The interval timer belongs to the session; mUi only points at it. Event_Close stops it
    // through this pointer.
    mUi.Timer3_Interval = &mSession->intervalTimer();
    // The chart holds the store, the recorder's state and mChartState by reference and draws into
    // Figure1.
    mChart = std::make_unique<MainChart>(*mUi.Figure1, store(), recorder().state(), mChartState);
    mDisplayControls = displayControlsOf(mUi);

    // Over the top of the chart, clear of its buttons.
    mAlarmBanner = new AlarmBanner(this);
    const QRect chart = mUi.Figure1->geometry();
    // The banner is inset 4 px on every side of the chart's top. For a chart at (10, 200) that is
    // 400 wide, it sits at (14, 204), 392 wide and 44 tall.
    mAlarmBanner->setGeometry(chart.x() + 4, chart.y() + 4, chart.width() - 8, 44);
    // A red frame just inside the display's box.
    auto *tint = new QFrame(mUi.GroupBox1);
    tint->setObjectName(QStringLiteral("AlarmTint"));
    tint->setFrameShape(QFrame::Box);
    tint->setLineWidth(3);
    QPalette red = tint->palette();
    red.setColor(QPalette::WindowText, QColor(220, 0, 0));
    tint->setPalette(red);
    // Clicks pass through the frame to the display beneath it. It stays hidden until an alarm
    // shows it.
    tint->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Covers the whole group box in the box's own coordinates. The window has a fixed size, so the
    // box does not change size afterwards.
    tint->setGeometry(mUi.GroupBox1->rect());
    tint->hide();
    mAlarmTint = tint;

    // In context menus rather than among the designed buttons.
    mAlarmsAction = new QAction(QStringLiteral("Alarms…"), this);
    mAlarmsAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    // Added to the window, Ctrl+L works anywhere in it. Added to an area with ActionsContextMenu,
    // the action also appears in that area's right-click menu.
    addAction(mAlarmsAction);
    for (QWidget *area : {static_cast<QWidget *>(mUi.GroupBox1), static_cast<QWidget *>(mUi.Figure1)}) {
        area->setContextMenuPolicy(Qt::ActionsContextMenu);
        area->addAction(mAlarmsAction);
    }
    mFitToDataAction = new QAction(QStringLiteral("Fit to data"), this);
    mUi.Figure1->addAction(mFitToDataAction);
    mStatisticsAction = new QAction(QStringLiteral("Statistics…"), this);
    mStatisticsAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    mStatisticsAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(mStatisticsAction);
    mUi.Figure1->addAction(mStatisticsAction);
    mClockTimeAction = new QAction(QStringLiteral("Clock time on the x axis"), this);
    mClockTimeAction->setCheckable(true);
    mUi.Figure1->addAction(mClockTimeAction);
    // Lets eventFilter catch double-clicks on the chart's value axis.
    mUi.Figure1->installEventFilter(this);
    // Draws the main chart's current page into whatever figure the picture actions pass in; the
    // two size arguments are not used.
    mChartPictures = new ChartPictureActions(*this, *mUi.Figure1, [this](FigureCore &figure, int, int) {
        mChart->DrawPage(figure);
    }, pictureSeams());
    createBrokerControls();
}

void winMain::connectControls()
{
    const MainWindowControls &ui = mUi;
    connect(ui.Timer1_UI, &QTimer::timeout, this, &winMain::Timer1_UI_Action);
    connect(ui.Timer2_Link, &QTimer::timeout, this, &winMain::Timer2_Link_Action);
    // Samples are driven by the session's signal rather than directly by the interval timer.
    connect(mSession.get(), &RecordingSession::sampleDue, this, &winMain::Timer3_Interval_Action);
    connect(ui.bvlConnect, &QToolButton::clicked, this, &winMain::bvlConnect_Action);
    connect(ui.bvlExit, &QToolButton::clicked, this, &winMain::bvlExit_Action);
    connect(ui.bvlHelp, &QToolButton::clicked, this, &winMain::bvlHelp_Action);
    connect(ui.bvlStart, &QToolButton::clicked, this, &winMain::bvlStart_Action);
    connect(ui.bvlStop, &QToolButton::clicked, this, &winMain::bvlStop_Action);
    connect(ui.bvlClear, &QToolButton::clicked, this, &winMain::bvlClear_Action);
    connect(ui.bvlSave, &QToolButton::clicked, this, &winMain::bvlSave_Action);
    connect(ui.txtInterval, &QLineEdit::textChanged, this, &winMain::txtInterval_TextChange);
    connect(ui.bvlTable, &QToolButton::clicked, this, &winMain::bvlTable_Action);
    connect(ui.bvlZoom, &QToolButton::clicked, this, &winMain::bvlZoom_Action);
    connect(ui.bvlUp, &QToolButton::clicked, this, &winMain::bvlUp_Action);
    connect(ui.bvlFit, &QToolButton::clicked, this, &winMain::bvlFit_Action);
    connect(ui.bvlDown, &QToolButton::clicked, this, &winMain::bvlDown_Action);
    connect(ui.bvlLLeft, &QToolButton::clicked, this, &winMain::bvlLLeft_Action);
    connect(ui.bvlLeft, &QToolButton::clicked, this, &winMain::bvlLeft_Action);
    connect(ui.bvlRight, &QToolButton::clicked, this, &winMain::bvlRight_Action);
    connect(ui.bvlRRight, &QToolButton::clicked, this, &winMain::bvlRRight_Action);
    // After the session's own connection, which decodes the frame.
    connect(&link(), &MeterLink::frameReceived, this, [this] {
        // No monitor may exist, so it is checked here and in bvlConnect_Action; the publisher
        // receives every frame.
        if (mAlarmMonitor)
            mAlarmMonitor->judge(reading());
        mPublisher->publishReading(reading(), state().MaxCounts,
                                   QDateTime::fromMSecsSinceEpoch(mServices.clock->msecsSinceEpoch()));
    });
    connect(&mAlarmBeep, &QTimer::timeout, this, &winMain::beepAgain);
    connect(mAlarmBanner, &AlarmBanner::acknowledged, this, &winMain::showAlarmState);
    connect(mAlarmsAction, &QAction::triggered, this, &winMain::Alarms_Action);
    connect(mFitToDataAction, &QAction::triggered, this, &winMain::FitToData_Action);
    connect(mStatisticsAction, &QAction::triggered, this, &winMain::Statistics_Action);
    connect(mClockTimeAction, &QAction::triggered, this, &winMain::ClockTime_Action);
    connect(mMqttAction, &QAction::triggered, this, &winMain::Mqtt_Action);
    connect(mPublisher.get(), &MqttPublisher::statusChanged, this, &winMain::showBrokerStatus);
}

void winMain::showMessage(const QString &text)
{
    mServices.messages->showMessage(text);
}

ChartPictureSeams winMain::pictureSeams()
{
    ChartPictureSeams seams;
    // The dialog starts in PictureFolder, or in ExportFolder while no picture has been saved yet.
    // A chosen file such as /tmp/c.png sets PictureFolder to /tmp; a cancel leaves it unchanged.
    seams.chooseFile = [this](QWidget *parent) {
        std::optional<PictureFileAnswer> answer =
            mServices.saveDialog->choosePictureFile(parent, PictureFolder.isEmpty() ? ExportFolder : PictureFolder);
        if (answer)
            PictureFolder = QFileInfo(answer->file).absolutePath();
        return answer;
    };
    seams.showMessage = [this](const QString &text) { showMessage(text); };
    return seams;
}

void winMain::Event_Open()
{
    // The connect dialog below can run a modal event loop, and the display tick must not fire
    // while the settings are only half applied; the timer is restarted near the end.
    mUi.Timer1_UI->stop();

    const Settings settings = Settings::load(mServices.settingsPath);
    SerialPortName = settings.serialPort;
    ExportFolder = settings.exportFolder;
    RecordingState &s = state();
    s.MaxCounts = settings.maxCounts;
    s.MaxRecords = settings.maxRecords;
    // The max counts go to both the recording state and the chart state, which each keep their own
    // copy.
    mChartState.MaxCounts = settings.maxCounts;
    mChartState.DataCount = settings.dataCount;
    setClockTime(settings.clockTime);
    setUpJournal(recorder(), JournalPlace{mServices.journalFolder, QString(),
                                          QCoreApplication::applicationVersion(), settings.keepRecordings});

    // Before the open: a port that fails to open must stay blank, not
    // silent (dashes).
    link().resetFrame();

    // A stored port is opened directly and a failure is only reported; with no stored port, the
    // port dialog is offered instead.
    if (!SerialPortName.isEmpty()) {
        const QString failure = openStoredPort(link(), *mServices.portList(), SerialPortName);
        if (!failure.isEmpty())
            showMessage(failure);
    } else {
        bvlConnect_Action();
    }

    if (const QString failure = mSession->openStore(); !failure.isEmpty())
        showMessage(failure);

    // Full scale at a hundredth per count until the first Fit or start.
    RangeFit(mChartState, 0.01);

    mChart->ShowEmptyChart();

    // At startup, alarms that cannot be read are reported in one message.
    applyAlarms(settings.alarms, true);
    applyBroker(settings);

    mUi.Timer1_UI->start();
    // Supervision starts only when the port actually opened.
    if (link().Connected())
        link().startSupervision();

    // Comes last, once the store, chart and display are running, so a restored recording has
    // somewhere to show.
    offerUnfinishedRecording();
}

void winMain::showThenOpen(const QString &recording)
{
    show();
    // A zero-delay single shot runs once the event loop starts, after the window is painted. The
    // path is captured by value.
    QTimer::singleShot(0, this, [this, recording] {
        Event_Open();
        if (!recording.isEmpty())
            openRecording(recording);
    });
}

QString winMain::saveSettings(bool withMaxCounts)
{
    // Only the port, export folder, max counts and clock time are filled in; withMaxCounts tells
    // save whether to write the max counts.
    Settings settings;
    settings.serialPort = SerialPortName;
    settings.exportFolder = ExportFolder;
    settings.maxCounts = state().MaxCounts;
    settings.clockTime = mChartState.ClockTime;
    return settings.save(mServices.settingsPath, withMaxCounts);
}

void winMain::Event_Close()
{
    // Both closeEvent and any other caller end up here; the flag makes the shutdown run only once.
    if (mClosed)
        return;
    mClosed = true;
    const QString failure = saveSettings(true);
    if (!failure.isEmpty())
        showMessage(QStringLiteral("Couldn't save the settings: ") + failure);
    // Both ticks and the interval timer stop first, so no display update or sample runs during the
    // shutdown that follows.
    for (QTimer *timer : {mUi.Timer1_UI, mUi.Timer2_Link})
        timer->stop();
    mUi.Timer3_Interval->stop();
    link().stopSupervision();
    link().stopReconnect();
    mAlarmBeep.stop();
    finishPublishing();
    // A program an alarm just started gets a moment to finish its work.
    for (auto &program : mAlarmPrograms)
        program.second->finish(std::chrono::milliseconds(2000));
    if (mServices.quit)
        mServices.quit();
}

void winMain::closeEvent(QCloseEvent *event)
{
    // Asked only before the first close; once Event_Close has run, any later close is accepted
    // without asking.
    if (!mClosed && !mayQuit()) {
        event->ignore();
        return;
    }
    Event_Close();
    event->accept();
}

void winMain::bvlExit_Action()
{
    // The close that follows saves again and reports a failure once.
    saveSettings(false);
    close();
}

void winMain::DecodeStream()
{
    mSession->decode();
}

std::int32_t winMain::GetRecordCount()
{
    // The count can only change when the store does.
    if (store().revision() != mCountedRevision) {
        mRecordCount = store().GetRecordCount();
        mCountedRevision = store().revision();
    }
    return mRecordCount;
}

void winMain::UpdateUI()
{
    // Bytes are decoded only while the meter is connected and has not timed out.
    const bool live = link().Connected() && !link().TimeOut();
    if (live)
        DecodeStream();
    const RecordingState &s = state();
    const DisplayState display =
        displayStateFor(reading(), link().Connected(), link().TimeOut(), s.MaxCounts, mChartState.Page);
    // The record count is passed as a function, so it is fetched only if the display asks for it.
    applyDisplayState(display, mDisplayControls, [this] { return qint64{GetRecordCount()}; });
    const QString page = PageOfPages(mChartState, GetRecordCount());
    // The short form is used when the full text does not fit; for example, "3 of 12" becomes
    // "3/12".
    mUi.labPage->setFittedText(page, QString(page).replace(QStringLiteral(" of "), QStringLiteral("/")));
    mChart->refresh();
    if (winStatistics *open = mStatistics.window())
        open->refresh();
}

void winMain::RenderLine()
{
    mChart->RenderLine();
}

void winMain::Timer1_UI_Action()
{
    UpdateUI();
}

void winMain::Timer2_Link_Action()
{
    // The connect button's caption turns black while received bytes wait in the buffer and white
    // when the buffer is empty, so it flickers as frames arrive.
    mUi.bvlConnect->setCaptionColor(link().ReceiveBuffer().isEmpty() ? Qt::white : Qt::black);
    // The tooltip is rebuilt only when the dropped-frame count has changed since it was last
    // shown.
    if (link().droppedFrames() != mShownDroppedFrames) {
        mShownDroppedFrames = link().droppedFrames();
        mUi.bvlConnect->setToolTip(connectToolTip(mShownDroppedFrames));
    }
}

void winMain::bvlConnect_Action()
{
    const bool wasOpen = link().Connected();
    winSerial dialog(PortChoice{link(), mServices.portList, *mServices.messages, SerialPortName}, this);
    mServices.modal->runModal(dialog);
    // The monitor hears only of a change between connected and not connected across the dialog;
    // switching from one open port to another tells it nothing.
    if (mAlarmMonitor && link().Connected() != wasOpen) {
        if (wasOpen)
            mAlarmMonitor->portClosed();
        else
            mAlarmMonitor->portOpened();
    }
}

void winMain::bvlHelp_Action()
{
    winHelp help(this);
    mServices.modal->runModal(help);
}

void winMain::bvlTable_Action()
{
    mTable.show([this] { return new winTable(store(), mChartState.MaxCounts, this); });
}

void winMain::bvlZoom_Action()
{
    mZoom.show([this] {
        auto *zoom = new winZoom(store(), recorder().state(), mChartState, this, pictureSeams());
        connect(zoom, &winZoom::statisticsRequested, this, &winMain::ZoomStatistics_Action);
        // Captures the new window's pointer to read its selection whenever that selection changes.
        connect(zoom, &winZoom::selectionChanged, this, [this, zoom] { zoomSpanChosen(zoom->selection()); });
        // One choice of clock time for both charts; Qt drops these
        // connections when the window is deleted at its close.
        connect(zoom, &winZoom::clockTimeChosen, this, &winMain::setClockTime);
        connect(this, &winMain::clockTimeChanged, zoom, &winZoom::showClockTime);
        return zoom;
    });
}

// Returns the window so ZoomStatistics_Action can switch it to the zoom span.
winStatistics *winMain::Statistics_Action()
{
    return mStatistics.show([this] {
        auto *statistics = new winStatistics(*mLiveStatistics, mChartState, this);
        // A newly opened window starts with the span last chosen in the zoom window.
        statistics->setZoomSpan(mZoomSpan);
        return statistics;
    });
}

void winMain::ZoomStatistics_Action()
{
    // Opens or raises the window, then shows the zoom span in it.
    Statistics_Action()->showSpan(winStatistics::Zoom);
}

void winMain::zoomSpanChosen(std::optional<ZoomSpan> span)
{
    mZoomSpan = span;
    if (winStatistics *open = mStatistics.window())
        open->setZoomSpan(span);
}

void winMain::bvlUp_Action()
{
    RangeUp(mChartState);
}

void winMain::bvlFit_Action()
{
    const Reading &shown = reading();
    // Fits the range to the shown reading, using its multiplier and its unit's decimal exponent.
    RangeFit(mChartState, shown.UT_Multiply, QuantityUnitOf(shown.UT_Unit, shown.UT_Range, shown.UT_AUTO).exponent);
}

void winMain::FitToData_Action()
{
    // Fits only the records of the page shown, at the current record interval.
    FitToData(mChartState, store().pageRecords(mChartState.Page, mChartState.DataCount, state().RecordInterval));
}

void winMain::ClockTime_Action(bool on)
{
    setClockTime(on);
    // Only a choice made here is sent on to the zoom window; setClockTime, which the zoom window
    // calls, sends nothing back, so the choice never bounces between the two.
    emit clockTimeChanged(on);
}

void winMain::setClockTime(bool on)
{
    mChartState.ClockTime = on;
    mClockTimeAction->setChecked(on);
    // The chart redraws at the next display tick, as after a paging button.
}

bool winMain::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == mUi.Figure1 && event->type() == QEvent::MouseButtonDblClick) {
        const auto *mouse = static_cast<const QMouseEvent *>(event);
        // Only the first graph is tested; a figure without graphs lets the event through.
        const Graph *graph = mUi.Figure1->GraphCount() > 0 ? mUi.Figure1->Graph(0) : nullptr;
        const QPoint at = mouse->position().toPoint();
        // Left of the plot box, over its height: the value axis and its labels.
        if (mouse->button() == Qt::LeftButton && graph && at.x() < graph->Left() + graph->MarginLeft()
            && at.y() >= graph->Top() && at.y() < graph->Top() + graph->Height()) {
            FitToData_Action();
            // Consumes the double-click so the figure does not also handle it.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void winMain::bvlDown_Action()
{
    RangeDown(mChartState);
}

void winMain::bvlLLeft_Action()
{
    FirstPage(mChartState);
}

void winMain::bvlLeft_Action()
{
    PreviousPage(mChartState);
}

void winMain::bvlRight_Action()
{
    // The record count sets the last page, past which Next does not go.
    NextPage(mChartState, GetRecordCount());
}

void winMain::bvlRRight_Action()
{
    LastPage(mChartState, GetRecordCount());
}

} // namespace metrolog
