#pragma once

#include "HidBackend.h"
#include "SerialControl.h"

#include <memory>

namespace metrolog {

class HidSerialControl;
class QtSerialControl;

// The serial control for every kind of port the program can use: a HID
// device name ("hid:...") goes to the HID cable control, any other name to
// Qt's serial port. The bound port chooses which one the calls and the
// signals come from; the other stays closed.
class AnyPortControl : public SerialControl
{
    Q_OBJECT

public:
    explicit AnyPortControl(std::shared_ptr<HidBackend> hidBackend, QObject *parent = nullptr);
    ~AnyPortControl() override;

    void setSerialPort(const SerialPortEntry &port) override;
    SerialPortEntry serialPort() const override;

    bool Open() override;
    void Close() override;
    bool isOpen() const override;

    int LastErrorCode() const override;
    QString LastErrorText() const override;
    bool LastErrorIsPortInUse() const override;

    QString ReadAll() override;

    // Whether the bound port is a HID cable.
    bool boundToHid() const;

private:
    SerialControl &active() const;
    void forwardSignalsOf(SerialControl &control);

    std::unique_ptr<QtSerialControl> mSerial;
    std::unique_ptr<HidSerialControl> mHid;
    SerialControl *mActive;
};

} // namespace metrolog
