/*
 * Gives one SerialControl over two owned controls, Qt's serial port and the HID cable, and starts
 * bound to the serial one. setSerialPort picks the control from the port's device name, and every
 * other call goes to the bound one through active(). Both children's signals are connected once
 * here, and each forwarding lambda passes them on only while its source is bound.
 */
#include "AnyPortControl.h"

#include "HidCable.h"
#include "HidSerialControl.h"
#include "QtSerialControl.h"

namespace metrolog {

AnyPortControl::AnyPortControl(std::shared_ptr<HidBackend> hidBackend, QObject *parent)
    : SerialControl(parent)
    , mSerial(std::make_unique<QtSerialControl>())
    , mHid(std::make_unique<HidSerialControl>(std::move(hidBackend)))
    , mActive(mSerial.get())
{
    forwardSignalsOf(*mSerial);
    forwardSignalsOf(*mHid);
}

void AnyPortControl::forwardSignalsOf(SerialControl &control)
{
    SerialControl *source = &control;
    // The source is compared with mActive when the signal is emitted, not when it is connected,
    // since setSerialPort changes mActive later.
    connect(source, &SerialControl::DataAvailable, this, [this, source] {
        if (source == mActive)
            emit DataAvailable();
    });
    connect(source, &SerialControl::PortLost, this, [this, source] {
        if (source == mActive)
            emit PortLost();
    });
}

AnyPortControl::~AnyPortControl()
{
    // The children's signals must not reach this half-destroyed object.
    mSerial->disconnect(this);
    mHid->disconnect(this);
}

void AnyPortControl::setSerialPort(const SerialPortEntry &port)
{
    // The output driver name is preferred; the input one stands in when it is empty.
    const QString device = port.OutputDriverName.isEmpty() ? port.InputDriverName : port.OutputDriverName;
    SerialControl *next = parseHidDeviceName(device) ? static_cast<SerialControl *>(mHid.get())
                                                     : static_cast<SerialControl *>(mSerial.get());
    // The old control is closed before switching, so the unbound one stays closed.
    if (next != mActive && mActive->isOpen())
        mActive->Close();
    mActive = next;
    mActive->setSerialPort(port);
}

SerialPortEntry AnyPortControl::serialPort() const
{
    return active().serialPort();
}

bool AnyPortControl::Open()
{
    return active().Open();
}

void AnyPortControl::Close()
{
    active().Close();
}

bool AnyPortControl::isOpen() const
{
    return active().isOpen();
}

int AnyPortControl::LastErrorCode() const
{
    return active().LastErrorCode();
}

QString AnyPortControl::LastErrorText() const
{
    return active().LastErrorText();
}

bool AnyPortControl::LastErrorIsPortInUse() const
{
    return active().LastErrorIsPortInUse();
}

QString AnyPortControl::ReadAll()
{
    return active().ReadAll();
}

bool AnyPortControl::boundToHid() const
{
    return mActive == mHid.get();
}

SerialControl &AnyPortControl::active() const
{
    return *mActive;
}

} // namespace metrolog
