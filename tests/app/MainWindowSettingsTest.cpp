// The main window's start and close with its settings: the stored port,
// the limits, the export folder, and a full disk at close.

#include "FileSizeLimit.h"
#include "MainWindowFixture.h"
#include "Readings.h"

#include "app/winMain.h"
#include "app/winSerial.h"
#include "display/Digit.h"
#include "meter/MeterLink.h"
#include "plot/Figure.h"
#include "plot/Graph.h"
#include "plot/Trace.h"
#include "store/RecordingJournal.h"

#include <QDir>
#include <QLabel>
#include <QSerialPort>
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace metrolog {
namespace {

using namespace std::chrono_literals;

// The group and key are written in capitals after a blank line, yet the error names the port, so
// the stored port is found whatever the case of its names.
TEST_F(MainWindowFixture, StoredPortThatFailsToOpenLeavesTheDisplayBlank)
{
    writeFile(settingsPath, "\n[SERIAL]\nserialport=/dev/metrolog-no-such-port\n");
    makeWindow();
    window->Event_Open();
    window->UpdateUI();

    // Exactly one message and no port dialog: a stored port that fails to open is reported, not
    // replaced by asking for another.
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown.front(),
              QStringLiteral("Couldn't open the serial device: /dev/metrolog-no-such-port does not exist"));
    EXPECT_EQ(modal.runs, 0);
    EXPECT_FALSE(window->link().Connected());
    EXPECT_FALSE(window->link().supervisionActive());
    // 400 ms is longer than the fixture's 300 ms time-out, so running supervision would by now
    // have turned the digits to dashes (code 11); they stay at code 10, the blank display.
    spinFor(400ms);
    window->UpdateUI();
    EXPECT_EQ(digitsLeftToRight(), (std::vector<int>{10, 10, 10, 10, 10}));
}

// The record count and the page describe the recording, not the meter, so
// they hold without one: a file opened with the port missing, then paged.
TEST_F(MainWindowFixture, AnOpenedRecordingIsCountedAndPagedWithoutAMeter)
{
    JournalHeader header;
    header.started = QDateTime(QDate(2026, 12, 14), QTime(8, 0, 0));
    RecordingJournal journal;
    // The journal is made outside the window's journal folder, so the window reads a file it did
    // not record itself.
    ASSERT_TRUE(journal.create(dir.filePath(QStringLiteral("elsewhere")), header));
    // 160 equal readings one second apart.
    for (int i = 0; i < 160; ++i)
        ASSERT_TRUE(journal.append(volts(1234), header.started.addSecs(i)));
    journal.finish();

    writeFile(settingsPath, "[Serial]\nserialport=/dev/metrolog-no-such-port\n");
    makeWindow();
    window->Event_Open();
    ASSERT_TRUE(window->openRecording(journal.filePath()));
    window->UpdateUI();
    const MainWindowControls &ui = window->controls();
    EXPECT_EQ(ui.labRecords->text(), QStringLiteral("160"));
    // With 100 records to a page, the default DataCount, 160 records make two pages: 0 to 99, then
    // 100 to 159.
    EXPECT_EQ(ui.labPage->text(), QStringLiteral("1 of 2"));

    window->bvlRight_Action();
    window->UpdateUI();
    EXPECT_EQ(ui.labPage->text(), QStringLiteral("2 of 2"));
    ASSERT_EQ(ui.Figure1->Graph(0)->TraceCount(), 1);
    // Page 2 starts at the hundred-and-first record; at one second per record, its first x of
    // 100.0 is the same whether x counts records or seconds.
    EXPECT_DOUBLE_EQ(ui.Figure1->Graph(0)->Trace(0)->x.front(), 100.0);
    EXPECT_EQ(ui.labRecords->text(), QStringLiteral("160"));
}

TEST_F(MainWindowFixture, StoredPortHeldByAnotherProgramIsReportedInUse)
{
    ASSERT_TRUE(meter.open()) << meter.errorText().toStdString();
    // Opening the simulator's device here first makes the window's own open fail on a port that
    // does exist.
    QSerialPort holder(meter.devicePath());
    ASSERT_TRUE(holder.open(QIODevice::ReadWrite)) << holder.errorString().toStdString();
    ports = {{QStringLiteral("Simulated meter"), meter.devicePath(), meter.devicePath()}};
    writeFile(settingsPath, "[Serial]\nserialport=" + meter.devicePath().toUtf8() + "\n");
    makeWindow();
    window->Event_Open();

    ASSERT_EQ(messages.shown.size(), 1u);
    const QString &message = messages.shown.front();
    EXPECT_TRUE(message.startsWith(QStringLiteral("Couldn't open the serial device: %1 is in use by another program")
                                       .arg(meter.devicePath()))) << message.toStdString();
    // The in-use text must not point to the dialout group as the cause.
    EXPECT_FALSE(message.contains(QStringLiteral("dialout"))) << message.toStdString();
    EXPECT_FALSE(window->link().Connected());
}

TEST_F(MainWindowFixture, WithoutSettingsAsksForAPortAndUsesTheDefaults)
{
    makeWindow();
    // The scripted modal answers the port dialog by cancelling it; the cast checks that the dialog
    // run is a winSerial.
    modal.answer = [](QDialog &dialog) {
        ASSERT_NE(dynamic_cast<winSerial *>(&dialog), nullptr);
        static_cast<winSerial &>(dialog).btnCancel_Action();
    };
    window->Event_Open();

    EXPECT_EQ(modal.runs, 1);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(window->state().MaxCounts, 20000);
    EXPECT_EQ(window->state().MaxRecords, 1000000);
    EXPECT_EQ(window->chartState().DataCount, 100);
    // The line range is MaxCounts divided by 100: 20000 counts give plus and minus 200.0.
    EXPECT_DOUBLE_EQ(window->chartState().LineRangeMax, 200.0);
    EXPECT_DOUBLE_EQ(window->chartState().LineRangeMin, -200.0);
    // The supervision timer still runs from creation, so the display turns
    // to dashes.
    ASSERT_TRUE(waitUntil([&] { return window->link().TimeOut(); }, 2s));
    window->UpdateUI();
    EXPECT_EQ(digitsLeftToRight(), (std::vector<int>{11, 11, 11, 11, 11}));
}

TEST_F(MainWindowFixture, MaxCountsFromTheSettingsSetsOverloadAndValueAxis)
{
    ASSERT_TRUE(meter.open());
    ports = {{QStringLiteral("Simulated meter"), meter.devicePath(), meter.devicePath()}};
    // Group and key names in lower case are read the same as in any other case.
    writeFile(settingsPath, "[serial]\nserialport=" + meter.devicePath().toUtf8()
                                + "\n[ut71]\nmaxcounts=40000\n");
    makeWindow();
    window->Event_Open();
    EXPECT_DOUBLE_EQ(window->chartState().LineRangeMax, 400.0);
    receive(meterFrameBytes(countDigits(39999), 4, 1, 0, 1));
    window->UpdateUI();
    // With 40000 counts the reading 39999 is shown digit for digit; the axis limit follows as
    // 40000 / 100 = 400.0.
    EXPECT_EQ(digitsLeftToRight(), (std::vector<int>{3, 9, 9, 9, 9}));
}

TEST_F(MainWindowFixture, TheLowestMaxCountsGivesTheValueAxisOppositeLimits)
{
    writeFile(settingsPath, "[Serial]\nserialport=/dev/metrolog-no-such-port\n"
                            "[UT71]\nmaxcounts=-99999999999\n");
    makeWindow();
    window->Event_Open();
    // -99999999999 does not fit in 32 bits and ends up at the lowest int32 value in both the
    // window and chart state.
    EXPECT_EQ(window->state().MaxCounts, std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(window->chartState().MaxCounts, std::numeric_limits<std::int32_t>::min());
    // -2147483648 / 100 = -21474836.48 for the maximum, and the minimum is its negation, so the
    // maximum lies below the minimum.
    EXPECT_DOUBLE_EQ(window->chartState().LineRangeMax, -21474836.48);
    EXPECT_DOUBLE_EQ(window->chartState().LineRangeMin, 21474836.48);
}

TEST_F(MainWindowFixture, CloseWritesThePortAndMaxCountsAndKeepsTheOtherLimits)
{
    writeFile(settingsPath, "[Serial]\nserialport=/dev/metrolog-no-such-port\n[DB]\nmaxrecords=123\n");
    makeWindow();
    window->Event_Open();
    // The name is set directly, without the port dialog, and the value written at close is this
    // one, not the name read at start.
    window->SerialPortName = QStringLiteral("/dev/ttyUSB7");
    window->close();

    EXPECT_EQ(quits, 1);
    // The [DB] group and its value are kept first, the serial group is written back as [SERIAL],
    // and maxcounts is written with its default of 20000 although the file never had it.
    EXPECT_EQ(readFile(settingsPath),
              QStringLiteral("\n[DB]\nmaxrecords=123\n\n[SERIAL]\nserialport=/dev/ttyUSB7\n\n"
                             "[UT71]\nmaxcounts=20000\n"));
}

TEST_F(MainWindowFixture, CloseOfAFreshInstallWritesJustTheTwoKeys)
{
    makeWindow();
    window->Event_Open();
    window->bvlExit_Action();

    EXPECT_EQ(quits, 1);
    // Only the port, empty here, and the default maxcounts are written; no [DB] group is made.
    EXPECT_EQ(readFile(settingsPath), QStringLiteral("\n[SERIAL]\nserialport=\n\n[UT71]\nmaxcounts=20000\n"));
}

// The export dialog starts in the folder of the last export, in this run
// and after a restart; a cancelled dialog moves nothing.
TEST_F(MainWindowFixture, SaveDialogStartsInTheFolderLastSavedTo)
{
    const QString exports = dir.filePath(QStringLiteral("exports"));
    ASSERT_TRUE(QDir().mkpath(exports));
    makeWindow();
    window->Event_Open();
    saveDialog.answer = exports + QStringLiteral("/run.csv");
    window->bvlSave_Action();
    // With no answer, each of the next two saves is cancelled, and the folder offered must stay
    // the one of the save at 665.
    saveDialog.answer.reset();
    window->bvlSave_Action();
    window->bvlSave_Action();
    window->close();
    // makeWindow replaces the window; the new one must read the export folder back from the
    // settings the old one wrote at close.
    makeWindow();
    window->Event_Open();
    window->bvlSave_Action();

    // One entry per dialog: empty before any export, then the exports folder for each later
    // dialog, the one after the restart included.
    EXPECT_EQ(saveDialog.folders, (std::vector<QString>{QString(), exports, exports, exports}));
}

// Qt holds a settings file this small in memory until it is closed, so only
// the last write fails, as on a full disk.
TEST_F(MainWindowFixture, CloseOnAFullDiskKeepsTheSettingsAndSaysSo)
{
    const QByteArray earlier = "[Serial]\nserialport=/dev/metrolog-no-such-port\n[DB]\nmaxrecords=123\n";
    const std::pair<const char *, void (winMain::*)()> routes[] = {
        {"close button", &winMain::Event_Close},
        {"exit button", &winMain::bvlExit_Action},
    };
    for (const auto &[name, route] : routes) {
        SCOPED_TRACE(name);
        // Each pass writes the settings afresh and builds a new window, so both routes start from
        // the same file.
        writeFile(settingsPath, earlier);
        makeWindow();
        window->Event_Open();
        // Event_Open has already reported the missing port; clearing leaves only what the close
        // route reports.
        messages.shown.clear();
        {
            // The inner block ends the limit as soon as the close route returns, so readFile below
            // runs after it is gone.
            FileSizeLimit limit(8);
            ((*window).*route)();
        }
        EXPECT_EQ(readFile(settingsPath), QString::fromUtf8(earlier));
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_TRUE(messages.shown.front().startsWith(QStringLiteral("Couldn't save the settings: ") + settingsPath))
            << messages.shown.front().toStdString();
    }
    // One quit per route: the program still quits after the settings fail to save.
    EXPECT_EQ(quits, 2);
}

} // namespace
} // namespace metrolog
