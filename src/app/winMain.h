#pragma once

#include "MainWindowControls.h"
#include "MainWindowServices.h"

#include "meter/Reading.h"
#include "store/RecordStore.h"
#include "store/Recorder.h"

#include <QWidget>

#include <cstdint>
#include <memory>

namespace metrolog {

class MeterLink;
class RecordExporter;
struct RecordingControls;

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
    MeterLink &link() { return *mLink; }
    const Reading &reading() const { return mReading; }
    RecordStore &store() { return mStore; }
    Recorder &recorder() { return mRecorder; }
    RecordingState &state() { return mRecorder.state(); }

    QString SerialPortName;

    // Reads the settings, opens the stored port (or asks for one), opens the
    // record store, draws the empty chart and starts the display.
    void Event_Open();
    // Writes the settings and ends the program.
    void Event_Close();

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

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void createControls();
    void connectControls();
    void applyRecordingControls(const RecordingControls &controls);
    void showMessage(const QString &text);
    void saveSettings(bool withMaxCounts);

    MainWindowServices mServices;
    MainWindowControls mUi;
    std::unique_ptr<MeterLink> mLink;
    Reading mReading;
    RecordStore mStore;
    Recorder mRecorder;
    std::unique_ptr<RecordExporter> mExporter;
    bool mClosed = false;
    std::uint64_t mCountedRevision = ~std::uint64_t{0};
    std::int32_t mRecordCount = 0;
};

} // namespace metrolog
