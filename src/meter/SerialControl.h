#pragma once

#include "SerialPortEntry.h"

#include <QObject>
#include <QString>

namespace metrolog {

// The serial control the meter link reads from: bound to one port, opened
// with the meter's line settings (2400 baud, 7 data bits, odd parity, 1 stop
// bit, no flow control). Production code uses QtSerialControl; tests use
// fakes.
class SerialControl : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Binds the control to a port; takes effect with the next Open().
    virtual void setSerialPort(const SerialPortEntry &port) = 0;
    virtual SerialPortEntry serialPort() const = 0;

    // Opens the bound port (closing it first if it is open). True on
    // success; otherwise LastErrorCode() tells why.
    virtual bool Open() = 0;
    virtual void Close() = 0;
    virtual bool isOpen() const = 0;

    // 0 No Error, 1 Access Denied, 2 Port Not Found, 3 Invalid Options,
    // 4 Break Condition, 5 Framing Error; codes above 5 are other errors of
    // the serial facility, named by LastErrorText().
    virtual int LastErrorCode() const = 0;
    virtual QString LastErrorText() const = 0;
    // Whether the last Open was refused because another program holds the
    // port. That refusal reports Access Denied too, but no change of the
    // user's permissions mends it.
    virtual bool LastErrorIsPortInUse() const = 0;

    // All bytes waiting, one character per byte (Latin-1, so a byte with
    // bit 7 set survives as a character code above 127).
    virtual QString ReadAll() = 0;

signals:
    // Received bytes are waiting; delivered on the control's thread.
    void DataAvailable();
    // The open port failed under the program (device unplugged, hung up or
    // gone) and has been closed; LastErrorCode() tells why.
    void PortLost();
};

} // namespace metrolog
