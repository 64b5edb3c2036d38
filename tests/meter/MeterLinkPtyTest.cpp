#include "EventLoopWait.h"
#include "MeterNoise.h"
#include "meter/MeterLink.h"
#include "meter/PortRefusal.h"
#include "meter/QtPortList.h"
#include "meter/QtSerialControl.h"
#include "meter/SerialErrorText.h"
#include "simulator/MeterFrameBytes.h"
#include "simulator/PtyMeterSimulator.h"

#include <QFile>
#include <QProcess>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTimer>
#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <vector>

namespace metrolog {
namespace {

using namespace std::chrono_literals;

MeterFrame lowBits(const QByteArray &bytes)
{
    MeterFrame frame{};
    for (std::size_t i = 0; i < frame.size(); ++i)
        frame[i] = static_cast<std::uint8_t>(bytes.at(static_cast<qsizetype>(i)) & 15);
    return frame;
}

// The simulated meter, opened through the production serial layer as the
// program opens a real one.
TEST(MeterLinkOnPseudoTerminal, ReceivesTheFramesSentAndTimesOutWhenTheMeterVanishes)
{
    PtyMeterSimulator meter;
    ASSERT_TRUE(meter.open()) << meter.errorText().toStdString();

    const std::optional<SerialPortEntry> port = QtPortList().FindByDeviceName(meter.devicePath());
    ASSERT_TRUE(port.has_value());
    EXPECT_EQ(port->InputDriverName, meter.devicePath());
    EXPECT_EQ(port->OutputDriverName, meter.devicePath());

    MeterLink link(std::make_unique<QtSerialControl>(), 200ms);
    link.serial().setSerialPort(*port);
    ASSERT_TRUE(link.serial().Open()) << link.serial().LastErrorText().toStdString();
    EXPECT_EQ(link.serial().LastErrorCode(), 0);
    link.setConnected(true);

    std::vector<MeterFrame> seen;
    QObject::connect(&link, &MeterLink::frameReceived, [&] { seen.push_back(link.Data()); });

    const QByteArray a = meterFrameBytes(countDigits(12345), 4, 1, 0, 1);
    const QByteArray b = meterFrameBytes(OverloadDigits, 5, 4, 0, 1);
    const QByteArray c = meterFrameBytes(countDigits(7), 2, 12, 0, 5);
    // Starts mid-frame, as when the program opens the port while the meter
    // is already sending.
    ASSERT_TRUE(meter.send(a.mid(4) + a + b.left(6)));
    ASSERT_TRUE(waitUntil([&] { return seen.size() >= 1; }, 2s));
    ASSERT_TRUE(meter.send(b.mid(6) + c));
    ASSERT_TRUE(waitUntil([&] { return seen.size() >= 3; }, 2s));
    EXPECT_EQ(seen, (std::vector<MeterFrame>{lowBits(a), lowBits(b), lowBits(c)}));
    EXPECT_FALSE(link.TimeOut());

    meter.close();
    EXPECT_TRUE(waitUntil([&] { return link.TimeOut(); }, 2s));
    EXPECT_TRUE(link.Connected());
    EXPECT_EQ(seen.size(), 3u);
    // The hung-up device is closed rather than polled without end.
    EXPECT_TRUE(waitUntil([&] { return !link.serial().isOpen(); }, 2s));
}

// What a loose contact, a wrong baud rate or another device sends: random
// bytes, line feeds among them, faster than the meter's frames come.
TEST(MeterLinkOnPseudoTerminal, RandomBytesGiveNoReadingsAndTheLinkFallsSilent)
{
    PtyMeterSimulator meter;
    ASSERT_TRUE(meter.open()) << meter.errorText().toStdString();
    MeterLink link(std::make_unique<QtSerialControl>(), 300ms);
    link.serial().setSerialPort({meter.devicePath(), meter.devicePath(), meter.devicePath()});
    ASSERT_TRUE(link.serial().Open()) << link.serial().LastErrorText().toStdString();
    link.setConnected(true);
    int frames = 0;
    QObject::connect(&link, &MeterLink::frameReceived, [&] { ++frames; });
    ASSERT_TRUE(meter.send(meterFrameBytes(countDigits(12345), 4, 1, 0, 1)));
    ASSERT_TRUE(waitUntil([&] { return frames == 1; }, 2s));
    EXPECT_FALSE(link.TimeOut());

    MeterNoise noise(meter);
    EXPECT_TRUE(waitUntil([&] { return link.TimeOut(); }, 3s));
    // Longer than the period, with the noise going on.
    spinFor(600ms);
    noise.stop();
    EXPECT_TRUE(link.TimeOut());
    EXPECT_EQ(frames, 1);
    EXPECT_GT(link.droppedFrames(), 0);
    EXPECT_TRUE(link.Connected());
}

// A hang-up (the cable pulled) ends the stream for good: the link is silent
// at once rather than when the period runs out.
TEST(MeterLinkOnPseudoTerminal, HangUpMakesTheLinkSilentAtOnce)
{
    PtyMeterSimulator meter;
    ASSERT_TRUE(meter.open()) << meter.errorText().toStdString();
    MeterLink link(std::make_unique<QtSerialControl>(), 10s);
    link.serial().setSerialPort({meter.devicePath(), meter.devicePath(), meter.devicePath()});
    ASSERT_TRUE(link.serial().Open()) << link.serial().LastErrorText().toStdString();
    link.setConnected(true);
    int frames = 0;
    bool silentWhenLost = false;
    QObject::connect(&link, &MeterLink::frameReceived, [&] { ++frames; });
    ASSERT_TRUE(meter.send(meterFrameBytes(countDigits(12345), 4, 1, 0, 1)));
    ASSERT_TRUE(waitUntil([&] { return frames == 1; }, 2s));
    ASSERT_FALSE(link.TimeOut());
    QObject::connect(&link.serial(), &SerialControl::PortLost, [&] { silentWhenLost = link.TimeOut(); });

    meter.close();
    ASSERT_TRUE(waitUntil([&] { return link.reconnecting(); }, 2s));
    EXPECT_TRUE(silentWhenLost);
    EXPECT_TRUE(link.TimeOut());
    EXPECT_TRUE(link.Connected());
}

// Whether the terminal is still marked for exclusive use, as a reader that
// opened it through Qt leaves it until it closes the port.
bool inExclusiveUse(const QString &device)
{
    const int fd = ::open(QFile::encodeName(device).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return errno == EBUSY;
    int exclusive = 0;
    ioctl(fd, TIOCGEXCL, &exclusive);
    ::close(fd);
    return exclusive != 0;
}

// A reader killed outright never puts the line back (exclusive use, its own
// line settings); the simulated meter must still open for the next reader,
// as a real port does once its last user is gone.
TEST(MeterLinkOnPseudoTerminal, OpensAgainAfterItsReaderWasKilled)
{
    PtyMeterSimulator meter;
    ASSERT_TRUE(meter.open()) << meter.errorText().toStdString();
    const QByteArray frame = meterFrameBytes(countDigits(12345), 4, 1, 0, 1);

    QProcess reader;
    reader.start(QStringLiteral(METROLOG_CLI_PATH), {QStringLiteral("decode"), meter.devicePath()});
    ASSERT_TRUE(reader.waitForStarted(5000));
    // A printed reading shows that the reader has the port open.
    ASSERT_TRUE(waitUntil([&] { return meter.send(frame) && reader.waitForReadyRead(100); }, 5s))
        << reader.readAllStandardError().toStdString();
    reader.kill();
    ASSERT_TRUE(reader.waitForFinished(5000));
    EXPECT_EQ(reader.exitStatus(), QProcess::CrashExit);

    EXPECT_TRUE(waitUntil([&] { return !inExclusiveUse(meter.devicePath()); }, 2s));
    MeterLink link(std::make_unique<QtSerialControl>());
    link.serial().setSerialPort({meter.devicePath(), meter.devicePath(), meter.devicePath()});
    ASSERT_TRUE(link.serial().Open()) << link.serial().LastErrorText().toStdString();
    bool received = false;
    QObject::connect(&link, &MeterLink::frameReceived, [&] { received = true; });
    ASSERT_TRUE(meter.send(frame));
    EXPECT_TRUE(waitUntil([&] { return received; }, 2s));
    EXPECT_EQ(link.Data(), lowBits(frame));
}

// The cable pulled and plugged in again: the device path (here a link, as
// a udev name would be) comes back on a new terminal and the link finds it
// by itself.
TEST(MeterLinkOnPseudoTerminal, OpensTheDeviceAgainWhenItComesBack)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("meter"));
    auto meter = std::make_unique<PtyMeterSimulator>();
    ASSERT_TRUE(meter->open());
    ASSERT_TRUE(QFile::link(meter->devicePath(), path));

    MeterLink link(std::make_unique<QtSerialControl>(), 300ms);
    link.serial().setSerialPort({path, path, path});
    ASSERT_TRUE(link.serial().Open()) << link.serial().LastErrorText().toStdString();
    link.setConnected(true);
    int frames = 0;
    QObject::connect(&link, &MeterLink::frameReceived, [&] { ++frames; });
    const QByteArray frame = meterFrameBytes(countDigits(12345), 4, 1, 0, 1);
    ASSERT_TRUE(meter->send(frame));
    ASSERT_TRUE(waitUntil([&] { return frames == 1; }, 2s));

    meter.reset();
    QFile::remove(path);
    ASSERT_TRUE(waitUntil([&] { return link.reconnecting(); }, 2s));
    ASSERT_TRUE(waitUntil([&] { return link.TimeOut(); }, 2s));
    spinFor(1200ms);
    EXPECT_TRUE(link.reconnecting());

    meter = std::make_unique<PtyMeterSimulator>();
    ASSERT_TRUE(meter->open());
    ASSERT_TRUE(QFile::link(meter->devicePath(), path));
    ASSERT_TRUE(waitUntil([&] { return link.serial().isOpen(); }, 3s));
    EXPECT_FALSE(link.reconnecting());
    ASSERT_TRUE(meter->send(frame));
    ASSERT_TRUE(waitUntil([&] { return frames == 2; }, 2s));
    EXPECT_FALSE(link.TimeOut());
}

// Frames the meter sent while nothing read the port wait in its input queue
// and are old by the time the port is opened: the first reading after an
// open, and after the open that finds a pulled cable again, comes from a
// frame sent after it.
TEST(MeterLinkOnPseudoTerminal, DiscardsWhatWaitedInThePortBeforeItWasOpened)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("meter"));
    const QByteArray stale = meterFrameBytes(countDigits(11111), 4, 1, 0, 1);
    const QByteArray fresh = meterFrameBytes(countDigits(22222), 4, 1, 0, 1);
    auto meter = std::make_unique<PtyMeterSimulator>();
    ASSERT_TRUE(meter->open());
    ASSERT_TRUE(QFile::link(meter->devicePath(), path));
    ASSERT_TRUE(meter->send(stale + stale + stale));

    MeterLink link(std::make_unique<QtSerialControl>(), 10s);
    std::vector<MeterFrame> seen;
    QObject::connect(&link, &MeterLink::frameReceived, [&] { seen.push_back(link.Data()); });
    const auto onlyTheFreshFrame = [&] {
        spinFor(200ms);
        EXPECT_TRUE(seen.empty());
        ASSERT_TRUE(meter->send(fresh));
        ASSERT_TRUE(waitUntil([&] { return !seen.empty(); }, 2s));
        spinFor(50ms);
        EXPECT_EQ(seen, std::vector<MeterFrame>{lowBits(fresh)});
        seen.clear();
    };

    link.serial().setSerialPort({path, path, path});
    ASSERT_TRUE(link.serial().Open()) << link.serial().LastErrorText().toStdString();
    link.setConnected(true);
    onlyTheFreshFrame();

    meter.reset();
    QFile::remove(path);
    ASSERT_TRUE(waitUntil([&] { return link.reconnecting(); }, 2s));
    meter = std::make_unique<PtyMeterSimulator>();
    ASSERT_TRUE(meter->open());
    ASSERT_TRUE(meter->send(stale + stale + stale));
    ASSERT_TRUE(QFile::link(meter->devicePath(), path));
    ASSERT_TRUE(waitUntil([&] { return link.serial().isOpen(); }, 3s));
    onlyTheFreshFrame();
}

TEST(QtSerialControl, MissingDeviceIsPortNotFound)
{
    QtSerialControl control;
    const QString missing = QStringLiteral("/dev/metrolog-no-such-device");
    control.setSerialPort({missing, missing, missing});
    EXPECT_FALSE(control.Open());
    EXPECT_EQ(control.LastErrorCode(), SerialPortNotFound);
    EXPECT_EQ(control.LastErrorText(), QStringLiteral("Port Not Found"));
    EXPECT_FALSE(QtPortList().FindByDeviceName(missing).has_value());
}

// A port that another program holds is refused with Qt's permission error;
// it must not pass for a device closed to this user.
TEST(QtSerialControl, PortHeldByAnotherProgramIsAccessDeniedInUse)
{
    PtyMeterSimulator meter;
    ASSERT_TRUE(meter.open()) << meter.errorText().toStdString();
    auto holder = std::make_unique<QSerialPort>(meter.devicePath());
    ASSERT_TRUE(holder->open(QIODevice::ReadWrite)) << holder->errorString().toStdString();

    QtSerialControl control;
    control.setSerialPort({meter.devicePath(), meter.devicePath(), meter.devicePath()});
    EXPECT_FALSE(control.Open());
    EXPECT_EQ(control.LastErrorCode(), SerialAccessDenied);
    EXPECT_EQ(control.LastErrorText(), QStringLiteral("Access Denied"));
    EXPECT_TRUE(control.LastErrorIsPortInUse());

    holder.reset();
    ASSERT_TRUE(control.Open()) << control.LastErrorText().toStdString();
    EXPECT_FALSE(control.LastErrorIsPortInUse());
}

TEST(PortRefusal, AnOpenableOrBusyDeviceIsInUseOtherwiseItIsClosedToTheUser)
{
    struct Case {
        const char *name;
        PortRefusal refusal;
        bool inUse;
    };
    const Case cases[] = {
        {"no access to the device", {false, false}, false},
        {"device open to the user, Qt's lock file held", {true, false}, true},
        {"kernel's exclusive use", {true, true}, true},
        {"busy before anything else was learnt", {false, true}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.refusal.inUse(), c.inUse);
    }
}

TEST(PortRefusal, ObservesTheDeviceByPathOrShortNameAndTheBusyError)
{
    PtyMeterSimulator meter;
    ASSERT_TRUE(meter.open()) << meter.errorText().toStdString();
    const QString path = meter.devicePath();
    ASSERT_TRUE(path.startsWith(QStringLiteral("/dev/")));
    const QString busy = qt_error_string(EBUSY);
    const QString denied = qt_error_string(EACCES);
    const QString locked = QStringLiteral("Permission error while locking the device");

    struct Case {
        const char *name;
        QString device;
        QString errorText;
        bool readWritable;
        bool busy;
    };
    const Case cases[] = {
        {"path, busy", path, busy, true, true},
        {"short name, lock file", path.mid(5), locked, true, false},
        {"missing device, denied", QStringLiteral("/dev/metrolog-no-such-device"), denied, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const PortRefusal refusal = PortRefusal::observe(c.device, c.errorText);
        EXPECT_EQ(refusal.readWritable, c.readWritable);
        EXPECT_EQ(refusal.busy, c.busy);
    }
}

TEST(QtPortList, RegularFileIsNoPort)
{
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    EXPECT_FALSE(QtPortList().FindByDeviceName(file.fileName()).has_value());
}

} // namespace
} // namespace metrolog
