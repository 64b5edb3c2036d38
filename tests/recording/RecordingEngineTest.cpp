#include "FakeIntervalTimer.h"
#include "FakeSerialControl.h"
#include "MillisecondClock.h"

#include "meter/MeterLink.h"
#include "meter/PortList.h"
#include "recording/JournalSetup.h"
#include "recording/RecordingSaver.h"
#include "recording/RecordingSession.h"
#include "recording/SerialOpenMessages.h"
#include "recording/StoredPort.h"
#include "store/JournalFolder.h"
#include "store/RecordExporter.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace metrolog {
namespace {

using namespace std::chrono_literals;

class ListedPorts : public PortList
{
public:
    explicit ListedPorts(std::vector<SerialPortEntry> ports) : mPorts(std::move(ports)) {}
    int SerialPortCount() const override { return static_cast<int>(mPorts.size()); }
    SerialPortEntry SerialPort(int index) const override { return mPorts.at(static_cast<std::size_t>(index)); }

private:
    std::vector<SerialPortEntry> mPorts;
};

const SerialPortEntry Cable{QStringLiteral("USB cable (CH9325) 1a86:e008 /dev/hidraw3"),
                            QStringLiteral("hid:1a86:e008@/dev/hidraw3"), QStringLiteral("hid:1a86:e008@/dev/hidraw3")};

// The stored name finds its port in the list (a cable at whatever node it
// has now), or is opened as the path it is; a port that will not open
// leaves the link unconnected, unsupervised and not silent (blank, not
// dashes), with the start-up message.
TEST(StoredPort, OpensTheListedPortOrThePathAndSaysWhyNot)
{
    struct Case {
        const char *name;
        QString stored;
        bool refused;
        SerialPortEntry opened;
    };
    const QString pty = QStringLiteral("/dev/pts/7");
    const Case cases[] = {
        {"cable by its stored name", QStringLiteral("hid:1a86:e008"), false, Cable},
        {"path the list lacks", pty, false, {pty, pty, pty}},
        {"refused", pty, true, {pty, pty, pty}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto serial = std::make_unique<FakeSerialControl>();
        FakeSerialControl *fake = serial.get();
        MeterLink link(std::move(serial));
        if (c.refused)
            fake->lose(1);
        link.resetFrame();
        link.startSupervision();

        const QString failure = openStoredPort(link, ListedPorts({Cable}), c.stored);

        EXPECT_EQ(fake->serialPort().InputDriverName, c.opened.InputDriverName);
        EXPECT_EQ(link.Connected(), !c.refused);
        if (c.refused) {
            EXPECT_EQ(failure, startupOpenFailureMessage(*fake));
            EXPECT_TRUE(failure.startsWith(QStringLiteral("Couldn't open the serial device: ")));
            EXPECT_FALSE(link.TimeOut());
        } else {
            EXPECT_TRUE(failure.isEmpty());
        }
    }
}

// A session on fakes whose recordings are journaled where setUpJournal says.
struct JournaledSession
{
    JournaledSession() : clock(QDateTime(QDate(2026, 12, 15), QTime(9, 30, 0)))
    {
        auto port = std::make_unique<FakeSerialControl>();
        serial = port.get();
        auto intervalTimer = std::make_unique<FakeIntervalTimer>();
        timer = intervalTimer.get();
        session = std::make_unique<RecordingSession>(std::move(port), clock, 1500ms, std::move(intervalTimer));
        QObject::connect(session.get(), &RecordingSession::sampleDue, [this] { session->takeSample(); });
        session->store().open();
        serial->Open();
        session->link().setConnected(true);
        serial->receive(QStringLiteral("012340300\r\n"));
    }

    // A recording of `samples` samples, a minute after the last.
    void record(int samples)
    {
        clock.advance(60000);
        session->clear();
        session->start();
        for (int i = 1; i < samples; ++i) {
            clock.advance(timer->interval());
            timer->fire();
        }
        session->stop();
    }

    MillisecondClock clock;
    FakeSerialControl *serial = nullptr;
    FakeIntervalTimer *timer = nullptr;
    std::unique_ptr<RecordingSession> session;
};

// Each recording gets a journal of its own in the folder, with the version;
// at set-up the folder keeps the newest of the recordings that ended, all
// of them for 0.
TEST(JournalSetup, JournalsInTheFolderAndPrunesToTheNewest)
{
    for (const int keep : {0, 2}) {
        SCOPED_TRACE(keep);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("recordings"));
        ASSERT_TRUE(QDir().mkpath(folder));
        JournaledSession fakes;
        setUpJournal(fakes.session->recorder(), JournalPlace{folder, QString(), QStringLiteral("9.8.7"), keep});
        for (int i = 0; i < 3; ++i)
            fakes.record(2);
        const QString last = fakes.session->recorder().journalPath();
        EXPECT_EQ(QFileInfo(last).absolutePath(), QFileInfo(folder).absoluteFilePath());
        const std::optional<JournalSummary> summary = JournalFolder::read(last);
        ASSERT_TRUE(summary);
        EXPECT_EQ(summary->version, QStringLiteral("9.8.7"));
        EXPECT_EQ(summary->samples, 2);
        ASSERT_EQ(JournalFolder(folder).journals().size(), 3);

        JournaledSession next;
        setUpJournal(next.session->recorder(), JournalPlace{folder, QString(), QStringLiteral("9.8.7"), keep});
        const QStringList kept = JournalFolder(folder).journals();
        EXPECT_EQ(kept.size(), keep == 0 ? 3 : keep);
        EXPECT_EQ(kept.back(), last);
    }
}

// A journal at the file named, not in a folder.
TEST(JournalSetup, JournalsAtTheFileNamed)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bench.db"));
    JournaledSession fakes;
    setUpJournal(fakes.session->recorder(), JournalPlace{QString(), file, QStringLiteral("1.0"), 0});
    fakes.record(3);
    EXPECT_EQ(fakes.session->recorder().journalPath(), file);
    const std::optional<JournalSummary> summary = JournalFolder::read(file);
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->samples, 3);
}

// A file written with samples counts as saved and is noted in the journal,
// only once the front end says so; a recording without samples is neither.
TEST(RecordingSaver, MarksSavedAndNotesTheFileWhenTold)
{
    QTemporaryDir dir;
    JournaledSession fakes;
    setUpJournal(fakes.session->recorder(), JournalPlace{dir.path(), QString(), QStringLiteral("1.0"), 0});
    Recorder &recorder = fakes.session->recorder();
    RecordExporter exporter(fakes.session->store(), fakes.session->state(), [](const QString &) {});
    RecordingSaver saver(recorder, fakes.clock);

    fakes.record(3);
    ASSERT_TRUE(recorder.unsaved());
    const QString file = dir.filePath(QStringLiteral("bench.csv"));
    const QString journal = recorder.journalPath();
    const auto exports = [&] { return JournalFolder::read(journal).value_or(JournalSummary{}).exports; };
    EXPECT_EQ(saver.save(exporter, file), 3);
    EXPECT_FALSE(recorder.unsaved());
    EXPECT_EQ(exports(), 0);
    saver.noteSaved();
    EXPECT_EQ(exports(), 1);
    saver.noteSaved();
    EXPECT_EQ(exports(), 1);

    fakes.session->clear();
    EXPECT_EQ(saver.save(exporter, dir.filePath(QStringLiteral("empty.csv"))), 0);
    saver.noteSaved();
    EXPECT_EQ(exports(), 1);
}

} // namespace
} // namespace metrolog
