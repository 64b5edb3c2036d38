#include "QtSerialControl.h"

#include "PortRefusal.h"
#include "SerialErrorText.h"

namespace metrolog {

QtSerialControl::QtSerialControl(QObject *parent)
    : SerialControl(parent)
{
    connect(&mPort, &QSerialPort::readyRead, this, &SerialControl::DataAvailable);
    connect(&mPort, &QSerialPort::errorOccurred, this, &QtSerialControl::onErrorOccurred);
}

void QtSerialControl::setSerialPort(const SerialPortEntry &port)
{
    mEntry = port;
}

SerialPortEntry QtSerialControl::serialPort() const
{
    return mEntry;
}

bool QtSerialControl::Open()
{
    if (mPort.isOpen())
        mPort.close();
    mLastErrorCode = SerialNoError;
    mLastErrorText.clear();
    mLastErrorIsPortInUse = false;

    const QString device = mEntry.OutputDriverName.isEmpty() ? mEntry.InputDriverName : mEntry.OutputDriverName;
    if (device.isEmpty()) {
        mLastErrorCode = SerialPortNotFound;
        mLastErrorText = serialErrorText(SerialPortNotFound, QString());
        return false;
    }

    // The meter's line: 2400 baud, 7 data bits, odd parity, 1 stop bit and
    // no handshaking.
    mPort.setPortName(device);
    mPort.setBaudRate(QSerialPort::Baud2400);
    mPort.setDataBits(QSerialPort::Data7);
    mPort.setParity(QSerialPort::OddParity);
    mPort.setStopBits(QSerialPort::OneStop);
    mPort.setFlowControl(QSerialPort::NoFlowControl);
    if (!mPort.open(QIODevice::ReadWrite)) {
        mLastErrorIsPortInUse = mLastErrorCode == SerialAccessDenied
            && PortRefusal::observe(device, mPort.errorString()).inUse();
        return false;
    }

    mPreparingLine = true;
    mPort.setDataTerminalReady(true);
    mPort.setRequestToSend(false);
    // What the port took in before now (a real port keeps what arrived
    // before the open too) is seconds old by the time it is read; the first
    // reading must come from a frame that arrives after the open. Discards
    // the driver's queue (tcflush) and Qt's own buffer.
    mPort.clear(QSerialPort::Input);
    mPreparingLine = false;
    mPort.clearError();
    mLastErrorCode = SerialNoError;
    mLastErrorText.clear();
    return true;
}

void QtSerialControl::Close()
{
    mPort.close();
}

bool QtSerialControl::isOpen() const
{
    return mPort.isOpen();
}

int QtSerialControl::LastErrorCode() const
{
    return mLastErrorCode;
}

QString QtSerialControl::LastErrorText() const
{
    return serialErrorText(mLastErrorCode, mLastErrorText);
}

bool QtSerialControl::LastErrorIsPortInUse() const
{
    return mLastErrorIsPortInUse;
}

QString QtSerialControl::ReadAll()
{
    return QString::fromLatin1(mPort.readAll());
}

int QtSerialControl::errorCodeFor(QSerialPort::SerialPortError error)
{
    switch (error) {
    case QSerialPort::NoError: return SerialNoError;
    case QSerialPort::PermissionError: return SerialAccessDenied;
    case QSerialPort::DeviceNotFoundError: return SerialPortNotFound;
    case QSerialPort::UnsupportedOperationError: return SerialInvalidOptions;
    case QSerialPort::OpenError: return 6;
    case QSerialPort::WriteError: return 7;
    case QSerialPort::ReadError: return 8;
    case QSerialPort::ResourceError: return 9;
    case QSerialPort::UnknownError: return 10;
    case QSerialPort::TimeoutError: return 11;
    case QSerialPort::NotOpenError: return 12;
    }
    return 10;
}

void QtSerialControl::onErrorOccurred(QSerialPort::SerialPortError error)
{
    if (error == QSerialPort::NoError || mPreparingLine)
        return;
    mLastErrorCode = errorCodeFor(error);
    mLastErrorText = mPort.errorString();
    // A port whose device hung up (cable pulled, simulator gone) reads zero
    // bytes forever, and Qt keeps reporting it readable: left open it would
    // spin the event loop. Closed later, not inside Qt's own read handler.
    if (error == QSerialPort::ReadError || error == QSerialPort::ResourceError) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (mPort.isOpen()) {
                    mPort.close();
                    emit PortLost();
                }
            },
            Qt::QueuedConnection);
    }
}

} // namespace metrolog
