#include "winMain.h"

#include "BevelButton.h"
#include "MessageReporter.h"
#include "ModalRunner.h"
#include "PixelFont.h"
#include "PortChoice.h"
#include "ProgressDialog.h"
#include "SaveFileDialog.h"
#include "SerialOpenMessages.h"
#include "winHelp.h"
#include "winSerial.h"

#include "display/Canvas.h"
#include "display/CountLabel.h"
#include "display/Digit.h"
#include "display/DisplayControls.h"
#include "display/DisplayState.h"
#include "display/Pictures.h"
#include "meter/FrameDecoder.h"
#include "meter/MeterLink.h"
#include "meter/PortList.h"
#include "meter/QuantityUnit.h"
#include "meter/SerialControl.h"
#include "plot/Figure.h"
#include "settings/Settings.h"
#include "store/Clock.h"
#include "store/JournalFolder.h"
#include "store/RecordExporter.h"
#include "store/RecordingJournal.h"
#include "views/ChartNavigation.h"
#include "views/MainChart.h"
#include "views/winTable.h"
#include "views/winZoom.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QStyleOptionFrame>
#include <QStyleOptionGroupBox>
#include <QStylePainter>
#include <QTimer>

#include <algorithm>

namespace metrolog {

namespace {

const QString ConnectToolTip = QStringLiteral("USB Connection");

// Where a user looks when readings stop: the port may be delivering, only
// nothing that passes for a frame.
QString connectToolTip(qint64 droppedFrames)
{
    if (droppedFrames == 0)
        return ConnectToolTip;
    return QStringLiteral("%1 (%2 damaged %3 dropped)")
        .arg(ConnectToolTip)
        .arg(droppedFrames)
        .arg(droppedFrames == 1 ? QStringLiteral("frame") : QStringLiteral("frames"));
}

// The meter display's box has no title, yet a style may keep a title's room
// above the frame all the same (Fusion does) and draw it lower than
// designed. This box finds out how far the style lowers the frame and draws
// it that much higher, so that it runs along the box's edges.
class UntitledGroupBox : public QGroupBox {
public:
    using QGroupBox::QGroupBox;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QStyleOptionFrame frame = frameOption();
        if (mDrop < 0)
            mDrop = styleDrop(frame);
        frame.rect.setTop(-mDrop);
        QStylePainter painter(this);
        painter.drawPrimitive(QStyle::PE_FrameGroupBox, frame);
    }

    void changeEvent(QEvent *event) override
    {
        if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange)
            mDrop = -1;
        QGroupBox::changeEvent(event);
    }

private:
    QStyleOptionFrame frameOption() const
    {
        QStyleOptionGroupBox box;
        initStyleOption(&box);
        QStyleOptionFrame frame;
        frame.QStyleOption::operator=(box);
        frame.features = box.features;
        frame.lineWidth = box.lineWidth;
        frame.midLineWidth = box.midLineWidth;
        frame.rect = rect();
        return frame;
    }

    // The first row the style paints when asked for a frame over the whole box.
    int styleDrop(const QStyleOptionFrame &frame) const
    {
        QImage probe(size(), QImage::Format_ARGB32_Premultiplied);
        probe.fill(Qt::transparent);
        {
            QPainter painter(&probe);
            style()->drawPrimitive(QStyle::PE_FrameGroupBox, &frame, &painter, this);
        }
        for (int y = 0; y < probe.height(); ++y) {
            const auto *row = reinterpret_cast<const QRgb *>(probe.constScanLine(y));
            if (std::any_of(row, row + probe.width(), [](QRgb pixel) { return qAlpha(pixel) != 0; }))
                return y;
        }
        return 0;
    }

    int mDrop = -1;
};

const QString kVerdana = QStringLiteral("Verdana");
constexpr int kVerdanaPixels = 11;

QLabel *makeLabel(QWidget *parent, const QRect &geometry, const QString &text,
                  const QFont &font, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto *label = new QLabel(text, parent);
    label->setGeometry(geometry);
    label->setFont(font);
    label->setAlignment(alignment);
    return label;
}

Canvas *makeCanvas(QWidget *parent, const QRect &geometry, const QImage &picture)
{
    auto *canvas = new Canvas(parent);
    canvas->setGeometry(geometry);
    canvas->setBackdrop(picture);
    return canvas;
}

BevelButton *makeButton(QWidget *parent, const QRect &geometry, const QString &helpTag,
                        const QImage &picture)
{
    auto *button = new BevelButton(parent);
    button->setGeometry(geometry);
    button->setToolTip(helpTag);
    if (!picture.isNull())
        button->setIcon(QIcon(QPixmap::fromImage(picture)));
    return button;
}

QTimer *makeTimer(QObject *parent, int periodMs, bool running)
{
    auto *timer = new QTimer(parent);
    timer->setInterval(periodMs);
    if (running)
        timer->start();
    return timer;
}

} // namespace

winMain::winMain(MainWindowServices services, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                          | Qt::WindowCloseButtonHint)
    , mServices(std::move(services))
    , mSession(std::make_unique<RecordingSession>(std::move(mServices.serial), *mServices.clock,
                                                  mServices.timeOutPeriod))
    , mExporter(std::make_unique<RecordExporter>(
          mSession->store(), mSession->state(), [this](const QString &message) { showMessage(message); }))
{
    setWindowTitle(QStringLiteral("Metrolog"));
    setFixedSize(466, 531);
    // A recording file dropped on the window is opened like one named on
    // the command line.
    setAcceptDrops(true);
    createControls();
    connectControls();
}

winMain::~winMain() = default;

void winMain::createControls()
{
    MainWindowControls &ui = mUi;
    const QFont verdana = pixelFont(kVerdana, kVerdanaPixels);

    ui.Timer1_UI = makeTimer(this, 250, true);

    ui.GroupBox1 = new UntitledGroupBox(this);
    ui.GroupBox1->setGeometry(8, 51, 450, 161);
    ui.GroupBox1->setToolTip(QStringLiteral("Measured Value"));
    QWidget *group = ui.GroupBox1;
    // Children of the group box are placed in its coordinates.
    const QPoint g(8, 51);
    auto inGroup = [g](int x, int y, int w, int h) { return QRect(x - g.x(), y - g.y(), w, h); };

    ui.labAUTO = makeLabel(group, inGroup(28, 65, 62, 20), QStringLiteral("AUTO"), pixelFont({}, 16));
    ui.labACDC = makeLabel(group, inGroup(28, 132, 62, 20), QStringLiteral("DC+AC"), pixelFont({}, 16));
    ui.cvsAnalog = makeCanvas(group, inGroup(17, 169, 433, 23), QImage());
    const QString scaleStyle = QStringLiteral("color: #4C4C4C;");
    ui.lblText1 = makeLabel(group, inGroup(17, 192, 16, 20), QStringLiteral("0"), QFont());
    ui.lblText2 = makeLabel(group, inGroup(442, 192, 16, 20), QStringLiteral("2"), QFont());
    ui.lblText3 = makeLabel(group, inGroup(230, 192, 16, 20), QStringLiteral("1"), QFont());
    for (QLabel *scale : {ui.lblText1, ui.lblText2, ui.lblText3})
        scale->setStyleSheet(scaleStyle);
    ui.labUNIT = makeLabel(group, inGroup(386, 125, 64, 31), QStringLiteral("Unit"), pixelFont({}, 22));

    auto makeDigit = [&](int x) {
        auto *digit = new Digit(group);
        digit->setGeometry(inGroup(x, 65, Digit::kWidth, Digit::kHeight));
        return digit;
    };
    ui.Digit1 = makeDigit(332);
    ui.Digit2 = makeDigit(272);
    ui.Digit3 = makeDigit(212);
    ui.Digit4 = makeDigit(152);
    ui.Digit5 = makeDigit(92);

    ui.cvsPOINT4 = makeCanvas(group, inGroup(325, 140, 6, 10), dot());
    ui.cvsPOINT3 = makeCanvas(group, inGroup(265, 140, 6, 10), dot());
    ui.cvsPOINT1 = makeCanvas(group, inGroup(145, 140, 6, 10), dot());
    ui.cvsPOINT2 = makeCanvas(group, inGroup(204, 140, 6, 10), dot());
    ui.cvsPiep = makeCanvas(group, inGroup(386, 65, 32, 32), piep_32());
    ui.cvsDiode = makeCanvas(group, inGroup(386, 96, 32, 32), diode_32());
    ui.cvsNEG = makeCanvas(group, inGroup(45, 105, 32, 8), neg());

    ui.bvlConnect = makeButton(this, QRect(414, 7, 40, 40), ConnectToolTip,
                               plugs_usb_A_micro_usb32());
    ui.bvlConnect->setCaption(QStringLiteral("°°°"));
    ui.bvlConnect->setFocusPolicy(Qt::NoFocus);
    ui.Timer2_Link = makeTimer(this, 10, true);
    ui.bvlExit = makeButton(this, QRect(8, 7, 40, 40), QStringLiteral("Exit"), exit_32());
    ui.Timer3_Interval = &mSession->intervalTimer();
    ui.labRecords = new CountLabel(verdana, this);
    ui.labRecords->setGeometry(116, 227, 51, 21);
    ui.labRecords->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ui.labRecords->setCount(0);
    ui.labRecords->setToolTip(QStringLiteral("Number of records"));
    ui.bvlStart = makeButton(this, QRect(20, 216, 40, 40), QStringLiteral("Start Recording"), start_32());
    ui.bvlStop = makeButton(this, QRect(68, 216, 40, 40), QStringLiteral("Stop Recording"), stop_32());
    ui.bvlClear = makeButton(this, QRect(289, 216, 40, 40), QStringLiteral("Delete Records"), delete_32());
    ui.bvlUp = makeButton(this, QRect(20, 485, 40, 40), QStringLiteral("Increase Range"), plus_32());
    ui.bvlFit = makeButton(this, QRect(68, 485, 40, 40), QStringLiteral("Fit"), fit_32());
    ui.bvlDown = makeButton(this, QRect(116, 485, 40, 40), QStringLiteral("Reduce Range"), minus_32());
    ui.bvlSave = makeButton(this, QRect(187, 216, 40, 40), QStringLiteral("Save Records"), save_32());

    ui.txtInterval = new QLineEdit(QStringLiteral("1"), this);
    ui.txtInterval->setGeometry(408, 222, 38, 22);
    ui.txtInterval->setPlaceholderText(QStringLiteral("1"));
    ui.txtInterval->setMaxLength(3);
    ui.txtInterval->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ui.txtInterval->setToolTip(QStringLiteral("Record interval in seconds"));

    ui.bvlLLeft = makeButton(this, QRect(227, 485, 40, 40), QStringLiteral("First Page"), rewind2_32());
    ui.bvlLeft = makeButton(this, QRect(270, 485, 40, 40), QStringLiteral("Previous Page"), rewind_32());
    ui.bvlRRight = makeButton(this, QRect(414, 485, 40, 40), QStringLiteral("Last Page"), forward2_32());
    ui.bvlRight = makeButton(this, QRect(371, 485, 40, 40), QStringLiteral("Next Page"), forward_32());
    ui.labInterv = makeLabel(this, QRect(345, 212, 57, 20), QStringLiteral("Interval:"), verdana);
    ui.bvlHelp = makeButton(this, QRect(212, 7, 40, 40), QStringLiteral("Info"), Info_32());
    ui.Label1 = makeLabel(this, QRect(116, 212, 51, 20), QStringLiteral("Records:"), verdana);
    ui.labPage = makeLabel(this, QRect(314, 502, 52, 23), QStringLiteral("1"), verdana, Qt::AlignCenter);
    ui.labPage->setToolTip(QStringLiteral("Actual page"));
    ui.labRecords1 = makeLabel(this, QRect(345, 227, 51, 21), QStringLiteral("[sec]"), verdana,
                               Qt::AlignRight | Qt::AlignVCenter);
    ui.labRecords1->setToolTip(QStringLiteral("Recording interval in seconds"));
    ui.bvlTable = makeButton(this, QRect(239, 216, 40, 39), QStringLiteral("Table view"), table_321());
    ui.labInterv1 = makeLabel(this, QRect(322, 485, 37, 20), QStringLiteral("Page:"), verdana);
    ui.bvlZoom = makeButton(this, QRect(168, 485, 40, 39), QStringLiteral("Zoom Graph"), zoom_in_32());
    ui.Figure1 = new Figure(this);
    ui.Figure1->setGeometry(8, 260, 450, 220);
    ui.Figure1->setToolTip(QStringLiteral("Graph of recorded values"));
    mChart = std::make_unique<MainChart>(*ui.Figure1, store(), recorder().state());

    DisplayControls &display = mDisplayControls;
    display.digits = {ui.Digit1, ui.Digit2, ui.Digit3, ui.Digit4, ui.Digit5};
    display.points = {ui.cvsPOINT1, ui.cvsPOINT2, ui.cvsPOINT3, ui.cvsPOINT4};
    display.cvsNEG = ui.cvsNEG;
    display.cvsPiep = ui.cvsPiep;
    display.cvsDiode = ui.cvsDiode;
    display.cvsAnalog = ui.cvsAnalog;
    display.labACDC = ui.labACDC;
    display.labAUTO = ui.labAUTO;
    display.labUNIT = ui.labUNIT;
    display.labPage = ui.labPage;
    display.labRecords = ui.labRecords;
}

void winMain::connectControls()
{
    const MainWindowControls &ui = mUi;
    connect(ui.Timer1_UI, &QTimer::timeout, this, &winMain::Timer1_UI_Action);
    connect(ui.Timer2_Link, &QTimer::timeout, this, &winMain::Timer2_Link_Action);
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
}

void winMain::showMessage(const QString &text)
{
    mServices.messages->showMessage(text);
}

void winMain::Event_Open()
{
    mUi.Timer1_UI->stop();

    const Settings settings = Settings::load(mServices.settingsPath);
    SerialPortName = settings.serialPort;
    ExportFolder = settings.exportFolder;
    RecordingState &s = state();
    s.MaxCounts = settings.maxCounts;
    s.MaxRecords = settings.maxRecords;
    s.DataCount = settings.dataCount;
    const std::int32_t keepRecordings = settings.keepRecordings;
    if (!mServices.journalFolder.isEmpty()) {
        JournalFolder(mServices.journalFolder).prune(keepRecordings);
        recorder().setJournalFolder(mServices.journalFolder);
        recorder().setJournalVersion(QCoreApplication::applicationVersion());
    }

    // Before the open: a port that fails to open must stay blank, not
    // silent (dashes).
    link().resetFrame();

    if (!SerialPortName.isEmpty()) {
        const std::unique_ptr<PortList> ports = mServices.portList();
        const std::optional<SerialPortEntry> found = ports->FindByDeviceName(SerialPortName);
        SerialControl &serial = link().Serial1();
        serial.setSerialPort(found ? *found
                                   : SerialPortEntry{SerialPortName, SerialPortName, SerialPortName});
        if (serial.Open()) {
            link().setConnected(true);
        } else {
            showMessage(startupOpenFailureMessage(serial));
            link().setConnected(false);
            link().setTimeOut(false);
            link().stopSupervision();
        }
    } else {
        bvlConnect_Action();
    }

    if (!store().open())
        showMessage(QStringLiteral("Database error: ") + store().errorText());

    // Full scale at a hundredth per count until the first Fit or start.
    RangeFit(s, 0.01);

    mChart->ShowEmptyChart();

    mUi.Timer1_UI->start();
    if (link().Connected())
        link().startSupervision();

    offerUnfinishedRecording();
}

void winMain::showThenOpen(const QString &recording)
{
    show();
    QTimer::singleShot(0, this, [this, recording] {
        Event_Open();
        if (!recording.isEmpty())
            openRecording(recording);
    });
}

void winMain::runLong(const QString &label, const std::function<void(const ProgressCallback &)> &work)
{
    const bool ticking = mUi.Timer1_UI->isActive();
    mUi.Timer1_UI->stop();
    std::vector<QPointer<winTable>> tables;
    for (winTable *table : findChildren<winTable *>()) {
        table->setUpdatesEnabled(false);
        tables.emplace_back(table);
    }
    mBusy = true;
    if (mServices.progress)
        mServices.progress->run(this, label, work);
    else
        work({});
    mBusy = false;
    for (const QPointer<winTable> &table : tables) {
        if (table)
            table->setUpdatesEnabled(true);
    }
    if (ticking)
        mUi.Timer1_UI->start();
}

void winMain::offerUnfinishedRecording()
{
    if (mServices.journalFolder.isEmpty())
        return;
    for (UnfinishedJournal &journal : JournalFolder(mServices.journalFolder).unfinished()) {
        const JournalSummary &recording = journal.summary;
        const QString question =
            QStringLiteral("The recording started %1 (%2 samples) did not end normally. Restore it?")
                .arg(recording.started.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
                .arg(recording.samples);
        const bool restore = mServices.messages->askYesNo(question);
        if (restore && !openRecording(recording.path))
            continue;
        // Not noted, the question would come back at every start; a failed
        // note costs only that.
        QString error;
        RecordingJournal::noteAnswer(recording.path, restore ? RestoreAnswer::Restored : RestoreAnswer::Declined,
                                     &error);
        // The window shows one recording: the others are offered at the
        // next start rather than replacing the one restored.
        if (restore)
            return;
    }
}

bool winMain::openRecording(const QString &path)
{
    // A running recording refuses the file with its own message.
    if (!state().Record && !mayReplaceRecording())
        return false;
    RecordingUpdate update;
    runLong(QStringLiteral("Opening %1 …").arg(QFileInfo(path).fileName()),
            [&](const ProgressCallback &progress) { update = mSession->restore(path, progress); });
    if (!update.accepted) {
        if (!update.message.isEmpty())
            showMessage(update.message);
        return false;
    }
    applyRecordingControls(update.controls);
    if (!update.message.isEmpty())
        showMessage(update.message);
    return true;
}

void winMain::dragEnterEvent(QDragEnterEvent *event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.size() == 1 && urls.front().isLocalFile() && !state().Record && !mBusy)
        event->acceptProposedAction();
}

void winMain::dropEvent(QDropEvent *event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.size() != 1 || !urls.front().isLocalFile() || mBusy)
        return;
    event->acceptProposedAction();
    openRecording(urls.front().toLocalFile());
}

QString winMain::saveSettings(bool withMaxCounts)
{
    Settings settings;
    settings.serialPort = SerialPortName;
    settings.exportFolder = ExportFolder;
    settings.maxCounts = state().MaxCounts;
    return settings.save(mServices.settingsPath, withMaxCounts);
}

void winMain::Event_Close()
{
    if (mClosed)
        return;
    mClosed = true;
    const QString failure = saveSettings(true);
    if (!failure.isEmpty())
        showMessage(QStringLiteral("Couldn't save the settings: ") + failure);
    for (QTimer *timer : {mUi.Timer1_UI, mUi.Timer2_Link, mUi.Timer3_Interval})
        timer->stop();
    link().stopSupervision();
    link().stopReconnect();
    if (mServices.quit)
        mServices.quit();
}

void winMain::closeEvent(QCloseEvent *event)
{
    if (!mClosed && !mayQuit()) {
        event->ignore();
        return;
    }
    Event_Close();
    event->accept();
}

bool winMain::mayQuit()
{
    // A running recording's journal stays unfinished, so the next start
    // offers its samples back.
    if (state().Record) {
        if (!mServices.messages->askYesNoDefaultNo(
                QStringLiteral("A recording of %1 samples is running. Stop the recording and quit?")
                    .arg(GetRecordCount())))
            return false;
        if (state().Record)
            return true;
        // It stopped at its limit while the question was open: its journal
        // ended normally and will not be offered back, so it is unsaved.
    }
    return mayReplaceRecording();
}

bool winMain::mayReplaceRecording()
{
    const std::int32_t samples = GetRecordCount();
    if (!recorder().unsaved() || samples <= 0)
        return true;
    const QString question =
        QStringLiteral("The recording of %1 samples has not been saved. Save it, discard it, or cancel?")
            .arg(samples);
    switch (mServices.messages->askSaveDiscardCancel(question)) {
    case SaveChoice::Save:
        return saveRecording();
    case SaveChoice::Discard:
        return true;
    case SaveChoice::Cancel:
        break;
    }
    return false;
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
    const bool live = link().Connected() && !link().TimeOut();
    if (live)
        DecodeStream();
    const RecordingState &s = state();
    const DisplayState display =
        displayStateFor(reading(), link().Connected(), link().TimeOut(), s.MaxCounts, s.Page);
    applyDisplayState(display, mDisplayControls, [this] { return qint64{GetRecordCount()}; });
    mChart->refresh();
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
    mUi.bvlConnect->setCaptionColor(link().ReceiveBuffer().isEmpty() ? Qt::white : Qt::black);
    if (link().droppedFrames() != mShownDroppedFrames) {
        mShownDroppedFrames = link().droppedFrames();
        mUi.bvlConnect->setToolTip(connectToolTip(mShownDroppedFrames));
    }
}

void winMain::Timer3_Interval_Action()
{
    const RecordingUpdate update = mSession->takeSample();
    applyRecordingControls(update.controls);
    if (!update.message.isEmpty())
        showMessage(update.message);
}

void winMain::bvlConnect_Action()
{
    winSerial dialog(PortChoice{link(), mServices.portList, *mServices.messages, SerialPortName}, this);
    mServices.modal->runModal(dialog);
}

void winMain::bvlHelp_Action()
{
    winHelp help(this);
    mServices.modal->runModal(help);
}

void winMain::applyRecordingControls(const RecordingControls &controls)
{
    mUi.bvlStart->setEnabled(controls.startEnabled);
    mUi.bvlClear->setEnabled(controls.clearAndSaveEnabled);
    mUi.bvlSave->setEnabled(controls.clearAndSaveEnabled);
    mUi.txtInterval->setReadOnly(controls.intervalReadOnly);
}

void winMain::bvlStart_Action()
{
    if (mSession->mayStart() && !mayReplaceRecording())
        return;
    recorder().setJournalDevice(SerialPortName);
    const RecordingUpdate update = mSession->start();
    if (!update.accepted) {
        if (!update.message.isEmpty())
            showMessage(update.message);
        return;
    }
    applyRecordingControls(update.controls);
    if (!update.message.isEmpty())
        showMessage(update.message);
}

void winMain::bvlStop_Action()
{
    const RecordingUpdate update = mSession->stop();
    applyRecordingControls(update.controls);
    if (!update.message.isEmpty())
        showMessage(update.message);
}

void winMain::bvlClear_Action()
{
    if (!state().Record && !mayReplaceRecording())
        return;
    const RecordingUpdate update = mSession->clear();
    if (update.accepted)
        applyRecordingControls(update.controls);
}

void winMain::txtInterval_TextChange()
{
    if (const std::optional<QString> text = recorder().SetIntervalText(mUi.txtInterval->text()))
        mUi.txtInterval->setText(*text);
}

void winMain::bvlSave_Action()
{
    saveRecording();
}

bool winMain::saveRecording()
{
    const std::optional<QString> file = mServices.saveDialog->chooseExportFile(this, ExportFolder);
    if (!file)
        return false;
    ExportFolder = QFileInfo(*file).absolutePath();
    int written = 0;
    runLong(QStringLiteral("Exporting to %1 …").arg(QFileInfo(*file).fileName()),
            [&](const ProgressCallback &progress) {
                mExporter->setProgress(progress);
                written = mExporter->Save(*file, recorder().journalPath());
                mExporter->setProgress({});
            });
    if (written == RecordExporter::Cancelled)
        return false;
    if (written > 0) {
        recorder().markSaved();
        const QString ownJournal = recorder().ownJournalPath();
        if (!ownJournal.isEmpty()) {
            // The journal remembers where its recording went; a failure to
            // note it costs nothing the user needs.
            QString ignored;
            RecordingJournal::noteExport(ownJournal, QFileInfo(*file).absoluteFilePath(), mServices.clock->now(),
                                         &ignored);
        }
    }
    showMessage(RecordExporter::ResultMessage(written, *file, mExporter->errorText()));
    return written > 0;
}

void winMain::bvlTable_Action()
{
    mTable.show([this] { return new winTable(store(), state().MaxCounts, this); });
}

void winMain::bvlZoom_Action()
{
    mZoom.show([this] { return new winZoom(store(), recorder().state(), this); });
}

void winMain::bvlUp_Action()
{
    RangeUp(state());
}

void winMain::bvlFit_Action()
{
    const Reading &shown = reading();
    RangeFit(state(), shown.UT_Multiply, QuantityUnitOf(shown.UT_Unit, shown.UT_Range, shown.UT_AUTO).exponent);
}

void winMain::bvlDown_Action()
{
    RangeDown(state());
}

void winMain::bvlLLeft_Action()
{
    FirstPage(state());
}

void winMain::bvlLeft_Action()
{
    PreviousPage(state());
}

void winMain::bvlRight_Action()
{
    NextPage(state(), GetRecordCount());
}

void winMain::bvlRRight_Action()
{
    LastPage(state(), GetRecordCount());
}

} // namespace metrolog
