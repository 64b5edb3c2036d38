// One display tick of the main window (UpdateUI) on a live reading from the
// simulated meter, with an empty store and with 50,000 recorded rows. The
// tick runs four times a second, so it must stay well under 2 ms.
//
// And the whole work of the user-interface thread for one new sample of a
// recording of 1,000, 50,000 and 1,000,000 rows with the chart on its last
// page: the sample stored and counted, the chart rebuilt, the display tick.
// It should not grow with the recording: the 1,000-row figure of the same
// run is its baseline.

#include "LargeRecording.h"

#include "simulator/MeterFrameBytes.h"
#include "simulator/PtyMeterSimulator.h"

#include "app/MessageReporter.h"
#include "app/ModalRunner.h"
#include "app/SaveFileDialog.h"
#include "app/winMain.h"
#include "meter/MeterLink.h"
#include "meter/QtPortList.h"
#include "meter/QtSerialControl.h"
#include "store/Clock.h"
#include "views/ChartNavigation.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <limits>


namespace metrolog {
namespace {

class SilentMessages : public MessageReporter {
public:
    void showMessage(const QString &) override {}
    bool askYesNo(const QString &) override { return false; }
    bool askYesNoDefaultNo(const QString &) override { return false; }
    SaveChoice askSaveDiscardCancel(const QString &) override { return SaveChoice::Cancel; }
};

class NoModal : public ModalRunner {
public:
    void runModal(QDialog &) override {}
};

class NoSaveDialog : public SaveFileDialog {
public:
    std::optional<QString> chooseExportFile(QWidget *, const QString &) override { return std::nullopt; }
    std::optional<PictureFileAnswer> choosePictureFile(QWidget *, const QString &) override
    {
        return std::nullopt;
    }
};

class StepClock : public Clock {
public:
    QDateTime now() const override { return time; }
    QDateTime time = QDateTime(QDate(2026, 12, 15), QTime(8, 0, 0));
};

// A main window open on the simulated meter, showing a live reading.
struct LiveWindow {
    explicit LiveWindow(int rows)
    {
        meter.open();
        const QString settings = dir.filePath(QStringLiteral("Metrolog.ini"));
        QFile file(settings);
        file.open(QIODevice::WriteOnly);
        file.write("[serial]\nserialport=" + meter.devicePath().toUtf8() + "\n");
        file.close();

        MainWindowServices services;
        services.serial = std::make_unique<QtSerialControl>();
        services.portList = [] { return std::make_unique<QtPortList>(); };
        services.messages = &messages;
        services.modal = &modal;
        services.saveDialog = &saveDialog;
        services.clock = &clock;
        services.settingsPath = settings;
        window = std::make_unique<winMain>(std::move(services));
        window->Event_Open();
        window->controls().Timer1_UI->stop();

        meter.send(meterFrameBytes(countDigits(12345), 4, 1, 0, 1));
        QElapsedTimer waited;
        waited.start();
        while (window->link().Data()[0] != 1 && waited.elapsed() < 2000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        window->UpdateUI();

        writeLargeRecording(window->store().database(), rows, QDateTime(clock.time.date(), clock.time.time(), Qt::UTC));
        // A recording the program made is known to the store from its own
        // inserts; rows written past it are read once (store_bench's
        // BM_CatchUp), here, so that the first sample measured does not.
        window->store().plotRowsInTimeOrder();
        clock.time = clock.time.addSecs(rows);
        window->UpdateUI();
    }

    QTemporaryDir dir;
    PtyMeterSimulator meter;
    SilentMessages messages;
    NoModal modal;
    NoSaveDialog saveDialog;
    StepClock clock;
    std::unique_ptr<winMain> window;
};

void BM_DisplayTick(benchmark::State &state)
{
    LiveWindow live(static_cast<int>(state.range(0)));
    for (auto _ : state)
        live.window->UpdateUI();
    state.counters["rows"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_DisplayTick)->Arg(0)->Arg(50000)->Unit(benchmark::kMicrosecond);

// The same tick on a shown window, including the repaint of what it changed
// (the analog bar and the labels; the chart only when it was rebuilt).
void BM_DisplayTickWithPaint(benchmark::State &state)
{
    LiveWindow live(static_cast<int>(state.range(0)));
    live.window->show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        live.window->UpdateUI();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    state.counters["rows"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_DisplayTickWithPaint)->Arg(0)->Arg(50000)->Unit(benchmark::kMicrosecond);

// One sample as the interval timer takes it, then the chart kept on the
// last page and the display tick that shows both.
void newSample(LiveWindow &live)
{
    winMain &window = *live.window;
    window.recorder().RecordValue(window.reading());
    live.clock.time = live.clock.time.addSecs(1);
    LastPage(window.chartState(), window.GetRecordCount());
    window.UpdateUI();
}

void BM_NewSample(benchmark::State &state)
{
    LiveWindow live(static_cast<int>(state.range(0)));
    live.window->state().MaxRecords = std::numeric_limits<std::int32_t>::max();
    for (auto _ : state)
        newSample(live);
    state.counters["rows"] = static_cast<double>(live.window->GetRecordCount());
}
BENCHMARK(BM_NewSample)->Arg(1000)->Arg(50000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

// The same with the window shown and the chart and the labels painted.
void BM_NewSampleWithPaint(benchmark::State &state)
{
    LiveWindow live(static_cast<int>(state.range(0)));
    live.window->state().MaxRecords = std::numeric_limits<std::int32_t>::max();
    live.window->show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        newSample(live);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    state.counters["rows"] = static_cast<double>(live.window->GetRecordCount());
}
BENCHMARK(BM_NewSampleWithPaint)->Arg(1000)->Arg(50000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace metrolog
