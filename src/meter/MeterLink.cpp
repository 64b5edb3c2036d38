#include "MeterLink.h"

namespace metrolog {

MeterLink::MeterLink(std::unique_ptr<SerialControl> serial, std::chrono::milliseconds supervisionPeriod,
                     QObject *parent)
    : QObject(parent)
    , mSerial(std::move(serial))
{
    connect(mSerial.get(), &SerialControl::DataAvailable, this, &MeterLink::Serial1_DataAvailable);
    connect(mSerial.get(), &SerialControl::PortLost, this, &MeterLink::Serial1_PortLost);
    connect(&mTimer4, &QTimer::timeout, this, &MeterLink::Timer4_TimeOut_Action);
    connect(&mReconnect, &QTimer::timeout, this, &MeterLink::Reconnect_Action);
    mReconnect.setInterval(ReconnectPeriod);
    mTimer4.setInterval(supervisionPeriod);
    mTimer4.start();
}

MeterLink::~MeterLink()
{
    // The control outlives this object's members for a moment while it is
    // destroyed; nothing it emits then may reach a half-destroyed link.
    mSerial->disconnect(this);
}

void MeterLink::resetFrame()
{
    mAssembler.clear();
    mData.fill(0);
    // Zeroed Data is no reading: nothing may be shown or sampled from it
    // before the port delivers its first frame.
    mTimeOut = true;
}

void MeterLink::startSupervision()
{
    mTimer4.start();
}

void MeterLink::stopSupervision()
{
    mTimer4.stop();
}

void MeterLink::Serial1_DataAvailable()
{
    const QString received = mSerial->ReadAll();
    for (const MeterFrame &frame : mAssembler.append(received)) {
        mData = frame;
        mTimeOut = false;
        if (mTimer4.isActive())
            mTimer4.start();
        emit frameReceived();
    }
}

void MeterLink::Timer4_TimeOut_Action()
{
    mTimeOut = true;
}

void MeterLink::stopReconnect()
{
    mReconnect.stop();
}

void MeterLink::Serial1_PortLost()
{
    // The half frame before the loss must not join the first bytes after it.
    mAssembler.clear();
    mTimeOut = true;
    mReconnect.start();
}

void MeterLink::Reconnect_Action()
{
    if (mSerial->isOpen() || mSerial->Open()) {
        mReconnect.stop();
        mConnected = true;
        if (!mTimer4.isActive())
            mTimer4.start();
        emit reconnected();
    }
}

} // namespace metrolog
