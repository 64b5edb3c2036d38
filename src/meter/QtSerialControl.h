#pragma once

#include "SerialControl.h"

#include <QSerialPort>

namespace metrolog {

// The serial control over Qt Serial Port, with the meter's line settings.
//
// After a successful open it asserts DTR and clears RTS: RS-232 interface
// cables of the meter draw their power from DTR. Pseudo-terminals (a
// simulated meter) reject the modem-line ioctls; that is harmless and does
// not make the open fail or show as an error. Then it discards whatever
// input waits in the port, so that every reading comes from a frame that
// arrived after the open.
//
// A read or resource error (the device hung up) closes the port, since Qt
// would otherwise report a dead device as readable without end; the error
// stays in LastErrorCode() and the link's supervision notices the silence.
class QtSerialControl : public SerialControl
{
    Q_OBJECT

public:
    explicit QtSerialControl(QObject *parent = nullptr);

    void setSerialPort(const SerialPortEntry &port) override;
    SerialPortEntry serialPort() const override;

    bool Open() override;
    void Close() override;
    bool isOpen() const override;

    int LastErrorCode() const override;
    QString LastErrorText() const override;
    bool LastErrorIsPortInUse() const override;

    QString ReadAll() override;

    // The LastErrorCode() value for one of Qt's errors: 1 permission, 2 no
    // such device, 3 unsupported settings, 6 to 12 the others (open, write,
    // read, resource, unknown, timeout, not open). Qt 6 no longer reports
    // break conditions or framing errors, so 4 and 5 do not arise here.
    static int errorCodeFor(QSerialPort::SerialPortError error);

private:
    void onErrorOccurred(QSerialPort::SerialPortError error);

    QSerialPort mPort;
    SerialPortEntry mEntry;
    int mLastErrorCode = 0;
    QString mLastErrorText;
    bool mLastErrorIsPortInUse = false;
    // The modem lines and the input queue are being set up after an open;
    // their failures do not count as errors.
    bool mPreparingLine = false;
};

} // namespace metrolog
