#pragma once

#include <QByteArray>
#include <QString>
#include <chrono>
#include <functional>
#include <termios.h>
#include <thread>

namespace metrolog {

// A simulated meter on a pseudo-terminal, for the command-line tool and for
// tests that run the program against a meter in-process.
//
//     PtyMeterSimulator meter;
//     if (!meter.open()) fail(meter.errorText());
//     openThePortUnderTest(meter.devicePath());   // for example /dev/pts/7
//     meter.send(meterFrameBytes(countDigits(12345), 4, 1, 0, 1));
//     meter.close();                              // the meter vanishes
//
// send() writes at once and never blocks, so it suits a test running an
// event loop; sendPaced() blocks for the characters' time on the wire and
// suits a tool. The pseudo-terminal is raw: bytes arrive unchanged (a
// carriage return stays 13).
//
// Like a real port once its last user is gone, the line is put back every
// time a reader closes it, however it went (a reader killed outright never
// does it itself): not in exclusive use, and with the settings it had at
// open(). The pseudo-terminal lives as long as the simulator, so otherwise
// the next reader finds it busy (EBUSY unless root), or cannot set the
// meter's line: a pseudo-terminal always keeps 8 bits without parity, and
// when the dead reader's settings leave nothing else to change, tcsetattr()
// fails with EINVAL and Qt reports invalid options.
class PtyMeterSimulator
{
public:
    // One character of 7 data bits, parity, start and stop bit at 2400
    // baud: 10 bits, about 4.2 ms.
    static constexpr std::chrono::microseconds CharacterTime{10'000'000 / 2400};

    PtyMeterSimulator() = default;
    ~PtyMeterSimulator();
    PtyMeterSimulator(const PtyMeterSimulator &) = delete;
    PtyMeterSimulator &operator=(const PtyMeterSimulator &) = delete;

    // Opens a new pseudo-terminal. False with errorText() on failure.
    bool open();
    bool isOpen() const { return mMaster >= 0; }
    QString errorText() const { return mErrorText; }

    // The device path the program under test opens; empty until open().
    QString devicePath() const { return mDevicePath; }

    // Writes the bytes now. Returns false (and drops what did not fit) when
    // the simulator is closed or the pseudo-terminal's buffer is full, as
    // on a line nobody reads.
    bool send(const QByteArray &bytes);

    // Writes the bytes one character time apart, blocking the caller.
    // Stops early and returns false when shouldStop (checked before each
    // character) returns true, or when a write fails.
    bool sendPaced(const QByteArray &bytes, const std::function<bool()> &shouldStop = {});

    // Waits until the reader has taken everything sent, the timeout passes
    // or shouldStop returns true; true when everything was taken.
    bool waitUntilRead(std::chrono::milliseconds timeout, const std::function<bool()> &shouldStop = {});

    // Closes both sides; the reader then sees the device hang up, as when
    // the cable is pulled.
    void close();

private:
    // Runs on mWatcher: waits for readers to close the device and puts the
    // line back each time, until close() wakes it.
    void watchReaders();
    void restoreLine();

    int mMaster = -1;
    int mSlave = -1;
    int mCloseWatch = -1;
    int mStopWatching = -1;
    termios mLineSettings {};
    std::thread mWatcher;
    QString mDevicePath;
    QString mErrorText;
};

} // namespace metrolog
