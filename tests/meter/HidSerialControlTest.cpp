/*
 * Tests HidSerialControl, which opens a meter cable by its "hid:" device name, configures the
 * cable's chip and turns its input reports into characters, and drives it through a MeterLink that
 * assembles frames and reconnects after a loss. The fixture moves the control into the link, keeps
 * a raw pointer to it and counts reconnected and PortLost signals; the control, the link and the
 * test share one FakeHidBackend. The tests run each chip's configuration and report layout,
 * unplugging and finding the cable at a new node, open errors, choosing between equal cables by
 * node, and not blocking on a chip that stalls its configuration. They also check that the worker
 * ends before the handle closes and that stale characters and reports are dropped. Last come
 * AnyPortControl choosing the kind of port by name, and the real HidapiBackend on a missing node.
 */
#include "EventLoopWait.h"
#include "FakeHidBackend.h"
#include "WireBytes.h"
#include "meter/AnyPortControl.h"
#include "meter/HidCable.h"
#include "meter/HidReader.h"
#include "meter/HidSerialControl.h"
#include "meter/HidapiBackend.h"
#include "meter/MeterLink.h"
#include "meter/SerialErrorText.h"

#include <gtest/gtest.h>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace metrolog {
namespace {

using namespace std::chrono_literals;

// Builds an entry the way HidPortList lists cables: the device name serves as the name and as both
// driver names.
SerialPortEntry hidPort(const QString &deviceName)
{
    return {deviceName, deviceName, deviceName};
}

// The CH9325 cable's device name without a node, which matches whichever node the cable has.
const QString Ch9325 = QStringLiteral("hid:1a86:e008");
// Each value is the low four bits of one character of "000001102\r\n": '0' (0x30) gives 0, '\r'
// gives 13 and '\n' gives 10.
const MeterFrame Frame = {0, 0, 0, 0, 0, 1, 1, 0, 2, 13, 10};
// "000001102\r\n", the frame above, as each chip delivers it: split over
// reports, with empty reports between, parity bits set on some characters
// and padding after the data.
const QByteArray WchEmpty = bytes({0xF0, 0, 0, 0, 0, 0, 0, 0});

// startReports are the feature reports each open must send to the chip; reports are input reports
// that together carry Frame.
struct ChipCase {
    const char *name;
    std::uint16_t vendorId;
    std::uint16_t productId;
    std::vector<QByteArray> startReports;
    std::vector<QByteArray> reports;
};

// The one configuration report shared by the CH9325 and the HE2325U.
const std::vector<QByteArray> WchStart = {bytes({0x00, 0x60, 0x09, 0x00, 0x00, 0x03})};

// The CP2110 takes three feature reports at each open where the other two chips take one, and
// packs Frame into just two input reports.
const ChipCase ChipCases[] = {
    {"CH9325", 0x1a86, 0xe008, WchStart,
     {WchEmpty, bytes({0xF4, 0x30, 0xB0, 0x30, 0x30, 0x55, 0x55, 0x55}), WchEmpty, WchEmpty,
      bytes({0xF7, 0x30, 0xB1, 0x31, 0x30, 0xB2, 0x0D, 0x8A})}},
    {"HE2325U", 0x04fa, 0x2490, WchStart,
     {bytes({0xF1, 0x30, 0, 0, 0, 0, 0, 0}), WchEmpty, bytes({0xF5, 0x30, 0x30, 0x30, 0xB0, 0x31, 0, 0}),
      bytes({0xF5, 0x31, 0x30, 0xB2, 0x0D, 0x0A, 0xFF, 0xFF})}},
    {"CP2110", 0x10c4, 0xea80,
     {bytes({0x41, 0x01}), bytes({0x50, 0x00, 0x00, 0x09, 0x60, 0x00, 0x00, 0x03, 0x00}), bytes({0x43, 0x03})},
     {bytes({0x03, 0x30, 0xB0, 0x30}), bytes({0x08, 0x30, 0x30, 0xB1, 0x31, 0x30, 0x32, 0x8D, 0x0A})}},
};

// The link owns the control; serial stays valid only while link exists, so tests that reset link
// must not touch serial afterwards.
class HidSerialControlTest : public testing::Test
{
protected:
    HidSerialControlTest()
    {
        // The pointer is taken before the move, because after it the control can be reached only
        // through the link.
        auto control = std::make_unique<HidSerialControl>(backend);
        serial = control.get();
        link = std::make_unique<MeterLink>(std::move(control), 10s);
        QObject::connect(link.get(), &MeterLink::reconnected, [this] { ++reconnects; });
        QObject::connect(serial, &SerialControl::PortLost, [this] { ++losses; });
    }

    // Opens the way the link's owner would: bind the port, open it, then tell the link whether it
    // is connected, which is what the reconnect tests rely on.
    bool open(const QString &deviceName)
    {
        serial->setSerialPort(hidPort(deviceName));
        const bool opened = serial->Open();
        link->setConnected(opened);
        return opened;
    }

    // Whether the worker has configured the chip and reads.
    bool reading() { return waitUntil([&] { return backend->waitingReads() > 0; }, 2s); }

    void sendAll(const QString &path, const std::vector<QByteArray> &reports)
    {
        for (const QByteArray &report : reports)
            backend->send(path, report);
    }

    // Shared, so that the control's worker and the test can use the same backend.
    std::shared_ptr<FakeHidBackend> backend = std::make_shared<FakeHidBackend>();
    HidSerialControl *serial = nullptr;
    std::unique_ptr<MeterLink> link;
    int reconnects = 0;
    int losses = 0;
};

// Covers all three chips in one fixture; each iteration unplugs its node and resets the frame, so
// the next one starts empty.
TEST_F(HidSerialControlTest, EachChipIsConfiguredAtEveryOpenAndItsReportsMakeFrames)
{
    for (const ChipCase &c : ChipCases) {
        SCOPED_TRACE(c.name);
        // A node per chip keeps each chip's feature reports apart in the backend's record.
        const QString path = QStringLiteral("/dev/hidraw-%1").arg(QString::fromLatin1(c.name));
        backend->plug(path, c.vendorId, c.productId);
        ASSERT_TRUE(open(hidDeviceName(c.vendorId, c.productId))) << serial->LastErrorText().toStdString();
        ASSERT_TRUE(reading());
        // Once reads are waiting, the configuration has already been sent, so it precedes any
        // reading.
        EXPECT_EQ(backend->featureReports(path), c.startReports);
        EXPECT_EQ(serial->openPath(), path);

        // The first half, then time-outs, then the rest.
        const std::size_t half = c.reports.size() / 2;
        // The cast to long is there for the iterator arithmetic.
        sendAll(path, std::vector<QByteArray>(c.reports.begin(), c.reports.begin() + static_cast<long>(half)));
        ASSERT_TRUE(waitUntil([&] { return backend->unreadReports(path) == 0; }, 2s));
        // Two read time-outs pass with half a frame received; the partial frame must survive them,
        // so Data stays empty.
        spinFor(std::chrono::milliseconds(2 * HidReader::ReadTimeoutMs));
        // An all-zero MeterFrame means that no frame has completed yet.
        EXPECT_EQ(link->Data(), MeterFrame{});
        sendAll(path, std::vector<QByteArray>(c.reports.begin() + static_cast<long>(half), c.reports.end()));
        ASSERT_TRUE(waitUntil([&] { return link->Data() == Frame; }, 2s));
        // After the trailing CR LF nothing is left waiting in the receive buffer.
        EXPECT_TRUE(link->ReceiveBuffer().isEmpty());

        // The chip forgets its settings when unplugged, so every open
        // configures it again.
        serial->Close();
        ASSERT_TRUE(serial->Open());
        ASSERT_TRUE(reading());
        // The backend keeps every feature report sent to a node, so after the second open it holds
        // the start reports twice.
        std::vector<QByteArray> twice = c.startReports;
        twice.insert(twice.end(), c.startReports.begin(), c.startReports.end());
        EXPECT_EQ(backend->featureReports(path), twice);
        serial->Close();
        // Cleared so that the next chip's wait for Frame cannot pass on this chip's frame.
        link->resetFrame();
        backend->unplug(path);
    }
}

TEST_F(HidSerialControlTest, AnUnplugLosesThePortAndTheLinkFindsTheCableAtItsNewNode)
{
    backend->plug(QStringLiteral("/dev/hidraw3"), 0x1a86, 0xe008);
    ASSERT_TRUE(open(Ch9325));
    ASSERT_TRUE(reading());
    // Four characters and no line end: they wait in the receive buffer as a partial frame.
    backend->send(QStringLiteral("/dev/hidraw3"), bytes({0xF4, 0x30, 0x30, 0x30, 0x30, 0, 0, 0}));
    ASSERT_TRUE(waitUntil([&] { return link->ReceiveBuffer() == QStringLiteral("0000"); }, 2s));

    backend->unplug(QStringLiteral("/dev/hidraw3"));
    ASSERT_TRUE(waitUntil([&] { return losses == 1; }, 2s));
    EXPECT_FALSE(serial->isOpen());
    EXPECT_EQ(serial->LastErrorCode(), 9);
    // The loss closes the handle as well as the port.
    EXPECT_EQ(backend->openHandles(), 0);
    EXPECT_TRUE(link->reconnecting());
    // The partial "0000" is discarded with the lost port.
    EXPECT_TRUE(link->ReceiveBuffer().isEmpty());

    // Plugged in again, the cable gets another hidraw node.
    backend->plug(QStringLiteral("/dev/hidraw7"), 0x1a86, 0xe008);
    // Nothing reopens the port here but the link, which finds the cable by its ids at the new
    // node.
    ASSERT_TRUE(waitUntil([&] { return reconnects == 1; }, 5s));
    EXPECT_TRUE(serial->isOpen());
    EXPECT_EQ(serial->openPath(), QStringLiteral("/dev/hidraw7"));
    ASSERT_TRUE(reading());
    // The new node gets the configuration again, exactly once.
    EXPECT_EQ(backend->featureReports(QStringLiteral("/dev/hidraw7")), WchStart);
    sendAll(QStringLiteral("/dev/hidraw7"), ChipCases[0].reports);
    ASSERT_TRUE(waitUntil([&] { return link->Data() == Frame; }, 2s));
    // Reopening raises no further PortLost.
    EXPECT_EQ(losses, 1);
    EXPECT_FALSE(backend->misused());
}

TEST_F(HidSerialControlTest, OpenFailuresGiveTheSerialControlsCodes)
{
    struct Case {
        const char *name;
        QString deviceName;
        int code;
        const char *text;
    };
    // Three devices: one denied to the user, a CH9329 cable and a mouse with no meter cable ids.
    backend->plug(QStringLiteral("/dev/hidraw1"), 0x04fa, 0x2490);
    backend->deny(QStringLiteral("/dev/hidraw1"));
    backend->plug(QStringLiteral("/dev/hidraw2"), 0x1a86, 0xe429);
    backend->plug(QStringLiteral("/dev/hidraw3"), 0x046d, 0xc077);
    // A missing cable, a HID device that is not a meter cable and a plain serial path all give
    // SerialPortNotFound. Only the CH9329 gets its own code and text.
    const Case cases[] = {
        {"no such cable plugged in", Ch9325, SerialPortNotFound, "Port Not Found"},
        {"closed to the user", QStringLiteral("hid:04fa:2490"), SerialAccessDenied, "Access Denied"},
        {"a cable at 9600 baud", QStringLiteral("hid:1a86:e429"), SerialUnsupportedCable,
         "This USB cable (CH9329) runs at 9600 baud and cannot talk to this meter, which sends at 2400 baud."},
        {"a HID device that is no meter cable", QStringLiteral("hid:046d:c077"), SerialPortNotFound,
         "Port Not Found"},
        {"no HID name", QStringLiteral("/dev/ttyUSB0"), SerialPortNotFound, "Port Not Found"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(open(c.deviceName));
        EXPECT_FALSE(serial->isOpen());
        EXPECT_EQ(serial->LastErrorCode(), c.code);
        EXPECT_EQ(serial->LastErrorText(), QString::fromUtf8(c.text));
        EXPECT_FALSE(serial->LastErrorIsPortInUse());
        // A failed open leaves no handle open, whatever the reason.
        EXPECT_EQ(backend->openHandles(), 0);
    }
    // The CH9329 is refused before any configuration reaches it.
    EXPECT_TRUE(backend->featureReports(QStringLiteral("/dev/hidraw2")).empty());
}

TEST_F(HidSerialControlTest, TheNodeInTheNameTellsTwoEqualCablesApart)
{
    struct Case {
        const char *name;
        QString deviceName;
        QString opened;
    };
    backend->plug(QStringLiteral("/dev/hidraw3"), 0x1a86, 0xe008);
    backend->plug(QStringLiteral("/dev/hidraw5"), 0x1a86, 0xe008);
    // Without a node, or with a node that has gone, the first cable with matching ids is opened,
    // which here is /dev/hidraw3.
    const Case cases[] = {
        {"the second by its node", QStringLiteral("hid:1a86:e008@/dev/hidraw5"), QStringLiteral("/dev/hidraw5")},
        {"the first by its node", QStringLiteral("hid:1a86:e008@/dev/hidraw3"), QStringLiteral("/dev/hidraw3")},
        {"without a node", Ch9325, QStringLiteral("/dev/hidraw3")},
        {"a node gone since", QStringLiteral("hid:1a86:e008@/dev/hidraw9"), QStringLiteral("/dev/hidraw3")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(open(c.deviceName));
        EXPECT_EQ(serial->openPath(), c.opened);
    }
}

// Answers a stalled chip if the test still waits after a while, so that a
// control that waits on the chip fails the test instead of hanging it.
class StallBreaker
{
public:
    // The thread waits up to five seconds for the destructor's flag; if the wait times out, it
    // answers the stalled report so a test that blocks on the chip can go on and fail.
    StallBreaker(FakeHidBackend &backend, QString path)
        : mThread([this, &backend, path] {
            std::unique_lock lock(mMutex);
            // wait_for with a predicate returns false only when the time runs out with mFinished
            // still false.
            if (!mDone.wait_for(lock, 5s, [this] { return mFinished; }))
                backend.answer(path);
        })
    {
    }
    // The flag is set under the lock, so the thread cannot check it and then miss the
    // notification.
    ~StallBreaker()
    {
        {
            const std::lock_guard lock(mMutex);
            mFinished = true;
        }
        mDone.notify_all();
        mThread.join();
    }

private:
    std::mutex mMutex;
    std::condition_variable mDone;
    bool mFinished = false;
    // Declared last, so the mutex, condition and flag are built before the thread starts to use
    // them.
    std::thread mThread;
};

// A chip that does not answer its configuration holds a feature report for
// the USB control time-out; the thread that opens the cable (the window's)
// must not wait for it.
TEST_F(HidSerialControlTest, OpenDoesNotWaitForTheChipsConfiguration)
{
    const QString path = QStringLiteral("/dev/hidraw3");
    backend->plug(path, 0x1a86, 0xe008);
    // From here the backend holds the node's next feature report until answer() is called.
    backend->stall(path);
    // The breaker is built after the stall, so it covers every wait below.
    const StallBreaker breaker(*backend, path);
    ASSERT_TRUE(open(Ch9325));
    // Open has returned while the configuration is still pending, and no feature report has
    // completed.
    EXPECT_TRUE(backend->featureReports(path).empty());
    // The worker has sent its report and is now blocked on the chip.
    ASSERT_TRUE(waitUntil([&] { return backend->stalledReports() == 1; }, 2s));
    EXPECT_TRUE(serial->isOpen());

    // Releasing the report lets the configuration finish and reads begin.
    backend->answer(path);
    ASSERT_TRUE(reading());
    EXPECT_EQ(backend->featureReports(path), WchStart);
    sendAll(path, ChipCases[0].reports);
    ASSERT_TRUE(waitUntil([&] { return link->Data() == Frame; }, 2s));
    EXPECT_FALSE(backend->misused());
}

// Closing the port or ending the program while the chip holds a report
// waits for it neither; the handle is closed once the chip answers, and not
// while the worker still uses it.
TEST_F(HidSerialControlTest, ACloseDuringTheConfigurationDoesNotWaitForTheChip)
{
    // The closed case runs first, because resetting the link destroys the control and leaves
    // serial dangling.
    for (const bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "destroyed" : "closed");
        const QString path = QStringLiteral("/dev/hidraw3");
        backend->plug(path, 0x1a86, 0xe008);
        backend->stall(path);
        {
            const StallBreaker breaker(*backend, path);
            ASSERT_TRUE(open(Ch9325));
            ASSERT_TRUE(waitUntil([&] { return backend->stalledReports() == 1; }, 2s));
            // Destroying the link destroys the control with it.
            if (destroy)
                link.reset();
            else
                serial->Close();
            // Close or destruction returned while the report is still stalled.
            EXPECT_EQ(backend->stalledReports(), 1);
            backend->answer(path);
        }
        // The handle closes only after the chip answers, once the worker has let go of it.
        ASSERT_TRUE(waitUntil([&] { return backend->openHandles() == 0; }, 2s));
        EXPECT_FALSE(backend->misused());
    }
}

// A chip that refuses its configuration is lost like an unplugged cable:
// the port closes with the reason, and the link tries again once a second.
TEST_F(HidSerialControlTest, AConfigurationRefusedLosesThePortAndTheLinkTriesAgain)
{
    backend->plug(QStringLiteral("/dev/hidraw3"), 0x1a86, 0xe008);
    backend->stall(QStringLiteral("/dev/hidraw3"));
    const StallBreaker breaker(*backend, QStringLiteral("/dev/hidraw3"));
    ASSERT_TRUE(open(Ch9325));
    ASSERT_TRUE(waitUntil([&] { return backend->stalledReports() == 1; }, 2s));
    // Unplugging while the configuration report is stalled makes that report fail, and the port is
    // lost.
    backend->unplug(QStringLiteral("/dev/hidraw3"));
    ASSERT_TRUE(waitUntil([&] { return losses == 1; }, 2s));
    EXPECT_FALSE(serial->isOpen());
    EXPECT_EQ(serial->LastErrorCode(), 7);
    EXPECT_EQ(serial->LastErrorText(), QStringLiteral("Couldn't configure the USB cable: The device was removed"));
    EXPECT_EQ(backend->openHandles(), 0);
    EXPECT_TRUE(link->reconnecting());

    // The link retries, finds the cable at the new node and configures it there.
    backend->plug(QStringLiteral("/dev/hidraw7"), 0x1a86, 0xe008);
    ASSERT_TRUE(waitUntil([&] { return reconnects == 1; }, 5s));
    ASSERT_TRUE(reading());
    sendAll(QStringLiteral("/dev/hidraw7"), ChipCases[0].reports);
    ASSERT_TRUE(waitUntil([&] { return link->Data() == Frame; }, 2s));
    EXPECT_FALSE(backend->misused());
}

// hidapi handles are not thread-safe: the worker must have ended before
// the handle is closed, whether the port is closed or the control goes.
TEST_F(HidSerialControlTest, TheWorkerEndsBeforeTheHandleCloses)
{
    // The closed case runs first, for the same reason as in the configuration test above.
    for (const bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "destroyed" : "closed");
        backend->plug(QStringLiteral("/dev/hidraw3"), 0x1a86, 0xe008);
        ASSERT_TRUE(open(Ch9325));
        const int before = backend->reads();
        // At least two reads have completed, so the worker is inside its read loop when the port
        // closes.
        ASSERT_TRUE(waitUntil([&] { return backend->reads() > before + 1; }, 2s));
        if (destroy)
            link.reset();
        else
            serial->Close();
        // By the time Close or destruction returns, no read is running and the handle is closed.
        EXPECT_EQ(backend->readsInProgress(), 0);
        EXPECT_EQ(backend->openHandles(), 0);
        EXPECT_FALSE(backend->misused());
    }
}

TEST_F(HidSerialControlTest, CharactersReadBeforeACloseAreDropped)
{
    backend->plug(QStringLiteral("/dev/hidraw3"), 0x1a86, 0xe008);
    ASSERT_TRUE(open(Ch9325));
    ASSERT_TRUE(reading());
    int available = 0;
    // Counts DataAvailable only from here on.
    QObject::connect(serial, &SerialControl::DataAvailable, [&] { ++available; });
    backend->send(QStringLiteral("/dev/hidraw3"), bytes({0xF4, 0x30, 0x30, 0x30, 0x30, 0, 0, 0}));
    // The worker has read the report and queued its characters; the event
    // loop has not run since.
    for (int i = 0; i < 2000 && backend->unreadReports(QStringLiteral("/dev/hidraw3")) > 0; ++i)
        std::this_thread::sleep_for(1ms);
    // The worker has taken the report, so its characters are queued but not yet delivered.
    ASSERT_EQ(backend->unreadReports(QStringLiteral("/dev/hidraw3")), 0);
    // Closing and reopening without running the event loop leaves the old characters queued.
    serial->Close();
    ASSERT_TRUE(serial->Open());
    // Runs the event loop so that any queued delivery would arrive.
    spinFor(100ms);
    // Nothing read before the close reaches the new session.
    EXPECT_EQ(available, 0);
    EXPECT_TRUE(serial->ReadAll().isEmpty());
}

// Reports a cable queued while nothing read it carry old readings: after an
// open, and after the open that finds a pulled cable again, the first
// reading comes from a frame sent after it.
TEST_F(HidSerialControlTest, ReportsQueuedBeforeAnOpenAreDropped)
{
    // The digits differ, so a frame from the stale data cannot be mistaken for the fresh one.
    const QByteArray stale = "111110102\r\n";
    const QByteArray fresh = "222221102\r\n";
    MeterFrame freshFrame{};
    // Built like Frame from the low four bits: '2' (0x32) gives 2 and '\r' gives 13.
    for (std::size_t i = 0; i < freshFrame.size(); ++i)
        freshFrame[i] = static_cast<std::uint8_t>(fresh.at(static_cast<qsizetype>(i)) & 15);
    std::vector<MeterFrame> seen;
    QObject::connect(link.get(), &MeterLink::frameReceived, [&] { seen.push_back(link->Data()); });

    // Waits until the stale reports are taken and two time-outs pass with no frame seen; then only
    // the fresh frame may arrive, once.
    const auto staleThenFresh = [&](const QString &path) {
        ASSERT_TRUE(waitUntil([&] { return backend->unreadReports(path) == 0; }, 2s));
        spinFor(std::chrono::milliseconds(2 * HidReader::ReadTimeoutMs));
        EXPECT_TRUE(seen.empty());
        sendAll(path, ch9325Reports(fresh));
        ASSERT_TRUE(waitUntil([&] { return !seen.empty(); }, 2s));
        EXPECT_EQ(seen, std::vector<MeterFrame>{freshFrame});
        seen.clear();
    };

    backend->plug(QStringLiteral("/dev/hidraw3"), 0x1a86, 0xe008);
    // Two stale frames are queued before the first open.
    sendAll(QStringLiteral("/dev/hidraw3"), ch9325Reports(stale + stale));
    ASSERT_TRUE(open(Ch9325));
    staleThenFresh(QStringLiteral("/dev/hidraw3"));

    backend->unplug(QStringLiteral("/dev/hidraw3"));
    ASSERT_TRUE(waitUntil([&] { return losses == 1; }, 2s));
    backend->plug(QStringLiteral("/dev/hidraw7"), 0x1a86, 0xe008);
    // Queued at the new node before the link's reconnect opens it.
    sendAll(QStringLiteral("/dev/hidraw7"), ch9325Reports(stale + stale));
    ASSERT_TRUE(waitUntil([&] { return reconnects == 1; }, 5s));
    staleThenFresh(QStringLiteral("/dev/hidraw7"));
    EXPECT_FALSE(backend->misused());
}

TEST(AnyPortControl, TheBoundPortsNameChoosesTheKindOfPort)
{
    const auto backend = std::make_shared<FakeHidBackend>();
    backend->plug(QStringLiteral("/dev/hidraw3"), 0x1a86, 0xe008);
    // The control chooses the cable or Qt's serial port by the name it is given.
    AnyPortControl control(backend);
    int available = 0;
    int losses = 0;
    QObject::connect(&control, &SerialControl::DataAvailable, [&] { ++available; });
    QObject::connect(&control, &SerialControl::PortLost, [&] { ++losses; });

    control.setSerialPort(hidPort(Ch9325));
    // The choice is made when the port is set, before Open.
    EXPECT_TRUE(control.boundToHid());
    ASSERT_TRUE(control.Open());
    EXPECT_EQ(control.serialPort().OutputDriverName, Ch9325);
    ASSERT_TRUE(waitUntil([&] { return backend->waitingReads() > 0; }, 2s));
    backend->send(QStringLiteral("/dev/hidraw3"), bytes({0xF3, 0x30, 0xB1, 0x32, 0, 0, 0, 0}));
    ASSERT_TRUE(waitUntil([&] { return available == 1; }, 2s));
    // The character sent with its top bit set still reads as '1'.
    EXPECT_EQ(control.ReadAll(), QStringLiteral("012"));

    // A serial port's name leaves the cable closed and goes to Qt's port.
    const QString missing = QStringLiteral("/dev/ttyMETROLOG-none");
    // A serial path unbinds the cable; the Qt port then fails to open because the path does not
    // exist.
    control.setSerialPort({missing, missing, missing});
    EXPECT_FALSE(control.boundToHid());
    EXPECT_EQ(backend->openHandles(), 0);
    EXPECT_FALSE(control.Open());
    EXPECT_EQ(control.LastErrorCode(), SerialPortNotFound);

    control.setSerialPort(hidPort(Ch9325));
    ASSERT_TRUE(control.Open());
    // The cable's loss still comes through the combined control's PortLost.
    backend->unplug(QStringLiteral("/dev/hidraw3"));
    ASSERT_TRUE(waitUntil([&] { return losses == 1; }, 2s));
    EXPECT_FALSE(control.isOpen());
}

// The real hidapi backend, as far as it can be tried without a cable: a node
// that does not exist is told apart from one closed to the user.
TEST(HidapiBackend, AMissingNodeIsNotFound)
{
    // Opening a path that does not exist gives no handle and NotFound, which sets it apart from
    // access denied.
    HidapiBackend backend;
    const HidOpenResult result = backend.open(QStringLiteral("/dev/hidraw-metrolog-none"));
    EXPECT_FALSE(result.handle);
    EXPECT_EQ(result.error, HidOpenError::NotFound);
}

} // namespace
} // namespace metrolog
