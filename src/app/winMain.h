#pragma once

#include "AlarmSetup.h"
#include "MainWindowControls.h"
#include "MainWindowServices.h"

#include "display/DisplayControls.h"

#include "meter/Reading.h"
#include "recording/AlarmTransition.h"
#include "recording/RecordingSession.h"
#include "settings/Settings.h"
#include "store/ProgressCallback.h"
#include "store/RecordStore.h"
#include "store/Recorder.h"
#include "views/ChartPictureActions.h"
#include "views/ChartState.h"
#include "views/SingleWindow.h"
#include "views/ZoomChart.h"

#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QLabel;

namespace metrolog {

class AlarmBanner;
class AlarmMonitor;
class AlarmProgramRunner;
class LiveStatistics;
class MainChart;
class MeterLink;
class MqttPublisher;
class RecordExporter;
class RecordingSaver;
class winStatistics;
class winTable;
class winZoom;
struct RecordingPermissions;

// The main window: the live meter display, the recording controls and the
// chart. It assembles the parts it is given and keeps its handlers short:
// the link, the display logic, the recorder, the exporter and the chart do
// the work.
class winMain : public QWidget {
    Q_OBJECT
public:
    explicit winMain(MainWindowServices services, QWidget *parent = nullptr);
    ~winMain() override;

    const MainWindowControls &controls() const { return mUi; }
    RecordingSession &session() { return *mSession; }
    MeterLink &link() { return mSession->link(); }
    const Reading &reading() const { return mSession->reading(); }
    RecordStore &store() { return mSession->store(); }
    Recorder &recorder() { return mSession->recorder(); }
    RecordingState &state() { return mSession->state(); }
    // The main chart's page and value range.
    ChartState &chartState() { return mChartState; }

    QString SerialPortName;
    // The folder last exported to, where the save dialog starts; empty
    // until the first export.
    QString ExportFolder;
    // The folder a picture of a chart was last saved to, where the picture
    // save dialog starts; empty until then, when it starts in ExportFolder.
    QString PictureFolder;

    // Reads the settings, opens the stored port (or asks for one), opens the
    // record store, draws the empty chart and starts the display.
    void Event_Open();
    // Shows the window and, once the program's event loop runs, opens it
    // (Event_Open) and the recording named, if any: the window is on the
    // screen at once and fills after.
    void showThenOpen(const QString &recording);
    // Writes the settings and ends the program.
    void Event_Close();

    // Loads a recording file (a journal or an exported database) under the
    // progress dialog and shows it as after a Stop; a file that is no
    // recording gets a message and changes nothing, as does a cancel
    // (without a message). True when loaded.
    bool openRecording(const QString &path);

    void DecodeStream();
    void UpdateUI();
    std::int32_t GetRecordCount();

    void Timer1_UI_Action();
    void Timer2_Link_Action();
    void Timer3_Interval_Action();
    void bvlConnect_Action();
    void bvlExit_Action();
    void bvlHelp_Action();
    void bvlStart_Action();
    void bvlStop_Action();
    void bvlClear_Action();
    void txtInterval_TextChange();
    void bvlSave_Action();
    void bvlTable_Action();
    void bvlZoom_Action();
    void bvlUp_Action();
    void bvlFit_Action();
    void bvlDown_Action();
    void bvlLLeft_Action();
    void bvlLeft_Action();
    void bvlRight_Action();
    void bvlRRight_Action();
    void RenderLine();
    // Opens the alarms dialog; saving there applies the alarms at once.
    void Alarms_Action();
    // The value axis to the samples of the page shown, with a small margin.
    void FitToData_Action();
    // Opens the statistics window (one at a time).
    winStatistics *Statistics_Action();
    // Opens it over the span chosen in the zoom window, if one is.
    void ZoomStatistics_Action();
    // The span chosen in the zoom window, or none: kept for the statistics
    // window, which shows its figures.
    void zoomSpanChosen(std::optional<ZoomSpan> span);
    // The statistics of the recording, kept as it grows.
    LiveStatistics &liveStatistics() { return *mLiveStatistics; }
    // Clock time on the x axes of the chart and the zoom window, or seconds.
    void ClockTime_Action(bool on);
    // Opens the broker dialog; OK saves its settings and publishes with
    // them from then on.
    void Mqtt_Action();

    // The banner over the chart while an alarm is raised.
    AlarmBanner *alarmBanner() const { return mAlarmBanner; }
    // The stored alarms being watched.
    const AlarmMonitor *alarmMonitor() const { return mAlarmMonitor.get(); }
    // Whether the display is marked as alarmed (its frame and tooltip).
    bool displayAlarmed() const;
    // A raised alarm beeps again and again until it is acknowledged or clears.
    bool beepRepeating() const { return mAlarmBeep.isActive(); }
    // "Alarms…", Ctrl+L, also in the display's and the chart's context menus.
    QAction *alarmsAction() const { return mAlarmsAction; }
    // "Fit to data" on the chart's context menu; a double-click on the
    // chart's value axis does the same.
    QAction *fitToDataAction() const { return mFitToDataAction; }
    // "Save picture…" and "Copy picture" of the chart, also on its context
    // menu.
    ChartPictureActions *chartPictures() const { return mChartPictures; }
    // "Statistics…", Ctrl+I, also on the chart's context menu.
    QAction *statisticsAction() const { return mStatisticsAction; }
    // "Clock time on the x axis", checkable, on the chart's context menu;
    // remembered in the settings file.
    QAction *clockTimeAction() const { return mClockTimeAction; }

    // "MQTT broker…", in the display's and the chart's context menus.
    QAction *mqttAction() const { return mMqttAction; }
    // The line under the chart's buttons telling how the broker is doing;
    // shown (the window growing by its height) only while publishing is on.
    QLabel *brokerStatusLine() const { return mBrokerStatus; }
    const MqttPublisher &publisher() const { return *mPublisher; }

signals:
    // The choice of clock time changed here; an open zoom window follows.
    void clockTimeChanged(bool on);

protected:
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createControls();
    void createBrokerControls();
    void connectControls();
    void applyRecordingControls(const RecordingPermissions &permissions);
    // Runs a long operation under the progress dialog. The display and the
    // table window read the store, which may be in mid-change meanwhile:
    // they wait until it is done.
    void runLong(const QString &label, const std::function<void(const ProgressCallback &)> &work);
    void showMessage(const QString &text);
    // The save dialog and the messages for the pictures of this window's
    // chart and the zoom window's.
    ChartPictureSeams pictureSeams();
    // Asks for a file and exports the recording to it; true when written.
    bool saveRecording();
    // True when the recording in memory may be replaced: nothing in it is
    // unsaved, or the user saved it now or chose to discard it.
    bool mayReplaceRecording();
    // True when the window may close: the user agreed to end a running
    // recording, or the recording in memory may be replaced.
    bool mayQuit();
    // Offers the recordings that did not end normally back (RestoreOffer).
    void offerUnfinishedRecording();
    // Why the settings file could not be written; empty when it was.
    QString saveSettings(bool withMaxCounts);
    // Watches the alarms of `texts` from now on; those that cannot be read
    // are said in one message (when `report`) and left out.
    void applyAlarms(const QStringList &texts, bool report);
    void alarmChanged(int index, const AlarmTransition &transition, const QString &readingText);
    void showAlarmState();
    // Into the running recording's Events, if one runs.
    void noteAlarmEvent(const QString &kind, const QString &text);
    void beepAgain();
    // Takes the choice made in either window, without telling the zoom
    // window back.
    void setClockTime(bool on);
    // Publishes with the [MQTT] keys of `settings` from now on (or no
    // longer); a problem with their files or URL is said in a message.
    void applyBroker(const Settings &settings);
    // A recording began, or the broker changed: the recording's samples
    // go to the broker.
    void publishRecording();
    // The recording in memory is cleared or replaced: what of it was not
    // delivered stays in its journal only.
    void forgetPublishedRecording();
    void showBrokerStatus();
    // At the window's close: the samples still waiting get the broker's
    // last chance, and a clean "offline".
    void finishPublishing();

    // The alarms as the settings file holds them, those left out included.
    QStringList mAlarmTexts;
    std::vector<AlarmSetup> mAlarmSetups;
    std::unique_ptr<AlarmMonitor> mAlarmMonitor;
    // One per alarm with a program, by the alarm's index.
    std::map<int, std::unique_ptr<AlarmProgramRunner>> mAlarmPrograms;
    // The banner text of each raised alarm, by index.
    std::map<int, QString> mRaisedAlarms;
    AlarmBanner *mAlarmBanner = nullptr;
    QAction *mAlarmsAction = nullptr;
    QAction *mFitToDataAction = nullptr;
    ChartPictureActions *mChartPictures = nullptr;
    QAction *mStatisticsAction = nullptr;
    QAction *mClockTimeAction = nullptr;
    QWidget *mAlarmTint = nullptr;
    QTimer mAlarmBeep;

    MainWindowServices mServices;
    MainWindowControls mUi;
    // The controls a display tick sets, gathered once.
    DisplayControls mDisplayControls;
    // The link, the reading, the store, the recorder with its journal and
    // the interval timer.
    std::unique_ptr<RecordingSession> mSession;
    std::unique_ptr<RecordExporter> mExporter;
    std::unique_ptr<RecordingSaver> mSaver;
    ChartState mChartState;
    std::unique_ptr<MainChart> mChart;
    SingleWindow<winTable> mTable;
    SingleWindow<winZoom> mZoom;
    std::unique_ptr<LiveStatistics> mLiveStatistics;
    SingleWindow<winStatistics> mStatistics;
    std::optional<ZoomSpan> mZoomSpan;
    // Declared after the session, so gone before it: the publisher may
    // read its store.
    std::unique_ptr<MqttPublisher> mPublisher;
    // Of these, only the [MQTT] keys.
    Settings mBroker;
    QAction *mMqttAction = nullptr;
    QLabel *mBrokerStatus = nullptr;
    // Why publishing could not start with the settings; empty when it did.
    QString mBrokerFailure;
    // The recording in memory is published, also once stopped, until it is
    // cleared or replaced.
    bool mRecordingPublished = false;
    bool mClosed = false;
    // A long operation is running.
    bool mBusy = false;
    std::uint64_t mCountedRevision = ~std::uint64_t{0};
    std::int32_t mRecordCount = 0;
    // The dropped frames the receive indicator's tooltip tells of.
    qint64 mShownDroppedFrames = 0;
};

} // namespace metrolog
