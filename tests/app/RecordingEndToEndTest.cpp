#include "MainWindowFixture.h"
#include "MeterNoise.h"

#include "app/BevelButton.h"
#include "app/winHelp.h"
#include "app/winSerial.h"
#include "plot/Figure.h"
#include "plot/Graph.h"
#include "plot/Trace.h"
#include "views/winTable.h"
#include "views/winZoom.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <cmath>

namespace metrolog {
namespace {

using namespace std::chrono_literals;

void click(QAbstractButton *button)
{
    QTest::mouseClick(button, Qt::LeftButton);
}

// Nothing here calls a handler: the window's own timers run, the buttons
// are clicked and the interval is typed, so a lost connection, a display
// timer that is not restarted or an interval timer that does not start or
// stop shows up as a display or a record count that does not follow.
TEST_F(MainWindowFixture, RecordingRunsOnItsOwnTimersAndClickedButtons)
{
    ASSERT_TRUE(meter.open()) << meter.errorText().toStdString();
    ports = {{QStringLiteral("Simulated meter"), meter.devicePath(), meter.devicePath()}};
    writeFile(settingsPath, "[Serial]\nserialport=" + meter.devicePath().toUtf8()
                                + "\n[Graph]\ndatacount=2\n");
    makeWindow();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    window->Event_Open();
    ASSERT_TRUE(window->link().Connected());
    const MainWindowControls &ui = window->controls();

    // Half a frame turns the receive indicator black, the rest white again;
    // the display timer then shows the reading.
    const QByteArray frame = meterFrameBytes(countDigits(12345), 4, 1, 0, 1);
    ASSERT_TRUE(meter.send(frame.left(5)));
    EXPECT_TRUE(waitUntil([&] { return ui.bvlConnect->captionColor() == QColor(Qt::black); }, 3s));
    ASSERT_TRUE(meter.send(frame.mid(5)));
    EXPECT_TRUE(waitUntil([&] { return ui.bvlConnect->captionColor() == QColor(Qt::white); }, 3s));
    EXPECT_TRUE(waitUntil([&] { return digitsLeftToRight() == std::vector<int>{1, 2, 3, 4, 5}; }, 3s));

    // The meter goes on sending, as a real one does; a silent link blanks
    // the display.
    QTimer meterPace;
    QObject::connect(&meterPace, &QTimer::timeout, [&] { meter.send(frame); });
    meterPace.start(100);

    ui.txtInterval->selectAll();
    QTest::keyClicks(ui.txtInterval, QStringLiteral("3"));
    EXPECT_EQ(window->state().Interval, 3);
    ui.txtInterval->selectAll();
    QTest::keyClicks(ui.txtInterval, QStringLiteral("1"));
    EXPECT_EQ(window->state().Interval, 1);

    click(ui.bvlStart);
    EXPECT_FALSE(ui.bvlStart->isEnabled());
    EXPECT_TRUE(ui.txtInterval->isReadOnly());
    EXPECT_EQ(window->GetRecordCount(), 1);
    ASSERT_TRUE(waitUntil([&] { return window->GetRecordCount() >= 3; }, 5s));
    click(ui.bvlStop);
    EXPECT_TRUE(ui.bvlStart->isEnabled());
    EXPECT_TRUE(waitUntil([&] { return ui.labRecords->text() == QStringLiteral("3"); }, 3s));
    // Longer than an interval: a stopped recording takes no more samples.
    spinFor(1500ms);
    EXPECT_EQ(window->GetRecordCount(), 3);

    // Three samples at two per page make two pages.
    const auto pageShown = [&](const char *page) {
        return waitUntil([&] { return ui.labPage->text() == QString::fromUtf8(page); }, 3s);
    };
    click(ui.bvlRRight);
    EXPECT_TRUE(pageShown("2 of 2"));
    click(ui.bvlLLeft);
    EXPECT_TRUE(pageShown("1 of 2"));
    click(ui.bvlRight);
    EXPECT_TRUE(pageShown("2 of 2"));
    click(ui.bvlLeft);
    EXPECT_TRUE(pageShown("1 of 2"));

    // 20000 counts of 0.1 V: the value axis spans +-2000 V after the start.
    click(ui.bvlDown);
    EXPECT_DOUBLE_EQ(window->chartState().LineRangeMax, 200.0);
    click(ui.bvlUp);
    EXPECT_DOUBLE_EQ(window->chartState().LineRangeMax, 2000.0);
    click(ui.bvlDown);
    click(ui.bvlFit);
    EXPECT_DOUBLE_EQ(window->chartState().LineRangeMax, 2000.0);

    saveDialog.answer = dir.filePath(QStringLiteral("clicked.csv"));
    click(ui.bvlSave);
    ASSERT_FALSE(messages.shown.empty());
    EXPECT_EQ(messages.shown.back(), QStringLiteral("3 data records written to clicked.csv"));
    EXPECT_EQ(readFile(*saveDialog.answer).count(QStringLiteral(";1234.5;V=;AUTO\n")), 3);

    click(ui.bvlTable);
    const winTable *table = window->findChild<winTable *>();
    EXPECT_TRUE(table != nullptr && table->isVisible());
    click(ui.bvlZoom);
    const winZoom *zoom = window->findChild<winZoom *>();
    EXPECT_TRUE(zoom != nullptr && zoom->isVisible());

    std::vector<bool> helpShown;
    modal.answer = [&](QDialog &dialog) { helpShown.push_back(dynamic_cast<winHelp *>(&dialog) != nullptr); };
    click(ui.bvlHelp);
    modal.answer = [&](QDialog &dialog) {
        helpShown.push_back(dynamic_cast<winSerial *>(&dialog) == nullptr);
    };
    click(ui.bvlConnect);
    EXPECT_EQ(helpShown, (std::vector<bool>{true, false}));

    click(ui.bvlClear);
    EXPECT_EQ(window->GetRecordCount(), 0);
    EXPECT_TRUE(waitUntil([&] { return ui.labRecords->text() == QStringLiteral("0"); }, 3s));

    click(ui.bvlExit);
    EXPECT_EQ(quits, 1);
    EXPECT_FALSE(ui.Timer1_UI->isActive());
}

// The whole road of a reading: the simulated meter sends frames, the window
// shows them, a recording samples them on its interval timer, and the CSV
// export holds exactly what the meter sent.
TEST_F(MainWindowFixture, RecordsWhatTheMeterSendsAndExportsIt)
{
    openOnMeter();
    const MainWindowControls &ui = window->controls();

    receive(meterFrameBytes(countDigits(12345), 4, 1, 0, 1));
    window->UpdateUI();
    ui.txtInterval->setText(QStringLiteral("2"));
    window->bvlStart_Action();

    EXPECT_TRUE(ui.Timer3_Interval->isActive());
    // The second sample falls on the first whole second two seconds on.
    EXPECT_GT(ui.Timer3_Interval->interval(), 1000);
    EXPECT_LE(ui.Timer3_Interval->interval(), 2020);
    EXPECT_FALSE(ui.bvlStart->isEnabled());
    EXPECT_FALSE(ui.bvlSave->isEnabled());
    EXPECT_FALSE(ui.bvlClear->isEnabled());
    EXPECT_TRUE(ui.txtInterval->isReadOnly());
    EXPECT_EQ(window->GetRecordCount(), 1);

    receive(meterFrameBytes(countDigits(4321), 2, 1, 0, 6));
    window->UpdateUI();
    clock.time = clock.time.addSecs(2);
    window->Timer3_Interval_Action();

    receive(meterFrameBytes(countDigits(235), 0, 6, 0, 1));
    window->UpdateUI();
    clock.time = clock.time.addSecs(2);
    window->Timer3_Interval_Action();
    window->UpdateUI();
    EXPECT_EQ(ui.labRecords->text(), QStringLiteral("3"));

    window->bvlStop_Action();
    EXPECT_FALSE(ui.Timer3_Interval->isActive());
    EXPECT_TRUE(ui.bvlSave->isEnabled());
    EXPECT_FALSE(ui.txtInterval->isReadOnly());

    saveDialog.answer = dir.filePath(QStringLiteral("bench.csv"));
    window->bvlSave_Action();
    ASSERT_FALSE(messages.shown.empty());
    EXPECT_EQ(messages.shown.back(), QStringLiteral("3 data records written to bench.csv"));
    EXPECT_EQ(readFile(*saveDialog.answer),
              QStringLiteral("DATE;ACDC;VALUE;UNIT;AUTO\n"
                             "2026-12-15 09:30:00;;1234.5;V=;AUTO\n"
                             "2026-12-15 09:30:02;;-4.321;V=;MAN\n"
                             "2026-12-15 09:30:04;;23.5;°C;AUTO\n"));

    // A save that fails names the file and the reason.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.csv")));
    const struct {
        const char *file;
        const char *reason;
    } failures[] = {{"missing/bench.csv", "No such file or directory"}, {"folder.csv", "it is a folder"}};
    for (const auto &failure : failures) {
        saveDialog.answer = dir.filePath(QString::fromUtf8(failure.file));
        window->bvlSave_Action();
        ASSERT_FALSE(messages.shown.empty());
        EXPECT_EQ(messages.shown.back(),
                  QStringLiteral("ERROR: Couldn't write file %1: %2").arg(*saveDialog.answer, QString::fromUtf8(failure.reason)));
    }
}

// A count over the limit of the settings file, though within the default
// one, is an overload in the export, the table and the zoom plot alike.
// What a loose contact, a wrong baud rate or another device on the port
// sends is no reading: the display shows dashes, a running recording takes
// no sample, and the receive indicator tells how many damaged frames came.
TEST_F(MainWindowFixture, NoiseOnThePortShowsDashesAndRecordsNothing)
{
    openOnMeter();
    receive(meterFrameBytes(countDigits(12345), 4, 1, 0, 1));
    window->UpdateUI();
    // The samples here are taken by hand, never by the window's own timer.
    window->controls().txtInterval->setText(QStringLiteral("60"));
    window->bvlStart_Action();
    ASSERT_EQ(window->GetRecordCount(), 1);

    MeterNoise noise(meter);
    ASSERT_TRUE(waitUntil([&] { return window->link().TimeOut(); }, 3s));
    for (int i = 0; i < 5; ++i) {
        spinFor(100ms);
        clock.time = clock.time.addSecs(1);
        window->Timer3_Interval_Action();
    }
    noise.stop();
    EXPECT_EQ(window->GetRecordCount(), 1);
    window->UpdateUI();
    EXPECT_EQ(digitsLeftToRight(), (std::vector<int>{11, 11, 11, 11, 11}));

    const qint64 dropped = window->link().droppedFrames();
    EXPECT_GT(dropped, 1);
    window->Timer2_Link_Action();
    EXPECT_EQ(window->controls().bvlConnect->toolTip(),
              QStringLiteral("USB Connection (%1 damaged frames dropped)").arg(dropped));
}

// The cable pulled during a recording: the sample due next finds the link
// silent, long before the time-out period would have run out.
TEST_F(MainWindowFixture, APulledCableEndsTheSamplesAtOnce)
{
    timeOutPeriod = 10s;
    openOnMeter();
    receive(meterFrameBytes(countDigits(12345), 4, 1, 0, 1));
    window->UpdateUI();
    // The samples here are taken by hand, never by the window's own timer.
    window->controls().txtInterval->setText(QStringLiteral("60"));
    window->bvlStart_Action();
    ASSERT_EQ(window->GetRecordCount(), 1);

    meter.close();
    ASSERT_TRUE(waitUntil([&] { return window->link().reconnecting(); }, 2s));
    clock.time = clock.time.addSecs(1);
    window->Timer3_Interval_Action();
    EXPECT_EQ(window->GetRecordCount(), 1);
    window->UpdateUI();
    EXPECT_EQ(digitsLeftToRight(), (std::vector<int>{11, 11, 11, 11, 11}));
    EXPECT_EQ(window->controls().bvlConnect->toolTip(), QStringLiteral("USB Connection"));
}

TEST_F(MainWindowFixture, TheSettingsLimitMakesAnOverloadEverywhere)
{
    ASSERT_TRUE(meter.open());
    ports = {{QStringLiteral("Simulated meter"), meter.devicePath(), meter.devicePath()}};
    writeFile(settingsPath, "[serial]\nserialport=" + meter.devicePath().toUtf8()
                                + "\n[ut71]\nmaxcounts=5000\n");
    makeWindow();
    window->Event_Open();
    receive(meterFrameBytes(countDigits(12345), 4, 1, 0, 1));
    window->UpdateUI();
    window->bvlStart_Action();
    receive(meterFrameBytes(countDigits(4321), 2, 1, 0, 6));
    window->UpdateUI();
    clock.time = clock.time.addSecs(1);
    window->Timer3_Interval_Action();
    window->bvlStop_Action();

    saveDialog.answer = dir.filePath(QStringLiteral("limit.csv"));
    window->bvlSave_Action();
    EXPECT_EQ(readFile(*saveDialog.answer),
              QStringLiteral("DATE;ACDC;VALUE;UNIT;AUTO\n"
                             "2026-12-15 09:30:00;;OL;V=;AUTO\n"
                             "2026-12-15 09:30:01;;-4.321;V=;MAN\n"));

    window->bvlTable_Action();
    const auto *table = window->findChild<winTable *>();
    ASSERT_NE(table, nullptr);
    const QAbstractItemModel &rows = *table->Listbox1->model();
    ASSERT_EQ(rows.rowCount(), 2);
    EXPECT_EQ(rows.index(0, 2).data().toString(), QStringLiteral("OL"));
    EXPECT_EQ(rows.index(1, 2).data().toString(), QStringLiteral("-4.321"));

    window->bvlZoom_Action();
    const auto *zoom = window->findChild<winZoom *>();
    ASSERT_NE(zoom, nullptr);
    ASSERT_EQ(zoom->Figure1->Graph(0)->TraceCount(), 1);
    const std::vector<double> &values = zoom->Figure1->Graph(0)->Trace(0)->y;
    ASSERT_EQ(values.size(), 2u);
    EXPECT_TRUE(std::isnan(values[0]));
    EXPECT_DOUBLE_EQ(values[1], -4.321);
}

TEST_F(MainWindowFixture, StartIsRefusedWithoutAMeter)
{
    writeFile(settingsPath, "[Serial]\nserialport=/dev/metrolog-no-such-port\n");
    makeWindow();
    window->Event_Open();
    window->bvlStart_Action();
    EXPECT_FALSE(window->controls().Timer3_Interval->isActive());
    EXPECT_TRUE(window->controls().bvlStart->isEnabled());
    EXPECT_EQ(window->GetRecordCount(), 0);
}

TEST_F(MainWindowFixture, IntervalFieldFallsBackToOne)
{
    makeWindow();
    QLineEdit *field = window->controls().txtInterval;
    for (const char *typed : {"0", "", "-5", "abc"}) {
        SCOPED_TRACE(typed);
        field->setText(QStringLiteral("7"));
        field->setText(QString::fromUtf8(typed));
        EXPECT_EQ(field->text(), QStringLiteral("1"));
        EXPECT_EQ(window->state().Interval, 1);
    }
    field->setText(QStringLiteral("2.9"));
    EXPECT_EQ(window->state().Interval, 2);
}

} // namespace
} // namespace metrolog
