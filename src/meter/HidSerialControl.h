#pragma once

#include "HidBackend.h"
#include "SerialControl.h"
#include "SerialErrorText.h"

#include <QByteArray>
#include <memory>

namespace metrolog {

class HidReader;

// The serial control for the meter's USB HID cables (a UART bridge chip
// behind a HID interface), bound to a port whose device name is a HID name
// such as "hid:1a86:e008" or "hid:1a86:e008@/dev/hidraw3".
//
// Open() lists the system's HID devices again, since the hidraw node changes
// at every plug-in: it takes the cable with the name's vendor and product id,
// the one at the name's path when several are present, and opens its node.
// Those steps never wait on the cable, and their refusals (no such cable, no
// access) are Open()'s result, for the window's message. A HidReader then
// configures the chip and reads on its own thread: a chip that does not
// answer its feature reports would hold the caller for the USB control
// time-out. What it reads waits for ReadAll() and is announced by
// DataAvailable.
//
// A chip that refuses its configuration, or a failed read (the cable was
// unplugged), closes the port and emits PortLost, as the serial control does
// for a device that hung up, so the link's reconnect tries the cable again
// once a second and finds it under its new node.
class HidSerialControl : public SerialControl
{
    Q_OBJECT

public:
    explicit HidSerialControl(std::shared_ptr<HidBackend> backend, QObject *parent = nullptr);
    ~HidSerialControl() override;

    void setSerialPort(const SerialPortEntry &port) override;
    SerialPortEntry serialPort() const override;

    bool Open() override;
    void Close() override;
    bool isOpen() const override;

    int LastErrorCode() const override;
    QString LastErrorText() const override;
    bool LastErrorIsPortInUse() const override;

    QString ReadAll() override;

    // The node the open cable was found at; empty while closed.
    QString openPath() const { return mOpenPath; }

private:
    bool fail(int code, const QString &text);
    void stopReader();

    std::shared_ptr<HidBackend> mBackend;
    SerialPortEntry mEntry;
    std::unique_ptr<HidReader> mReader;
    // Counts opens and closes; chunks and failures the worker queued before
    // a close carry an older value and are dropped.
    quint64 mSession = 0;
    QString mOpenPath;
    QByteArray mReceived;
    int mLastErrorCode = 0;
    QString mLastErrorText;
};

} // namespace metrolog
