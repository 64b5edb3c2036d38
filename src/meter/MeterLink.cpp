#include "MeterLink.h"

namespace metrolog {

MeterLink::MeterLink(std::unique_ptr<SerialControl> serial, std::chrono::milliseconds supervisionPeriod,
                     QObject *parent)
    : QObject(parent)
    , mSerial(std::move(serial))
{
    connect(mSerial.get(), &SerialControl::DataAvailable, this, &MeterLink::takeFrames);
    connect(mSerial.get(), &SerialControl::PortLost, this, &MeterLink::reconnectLostPort);
    connect(&mSupervision, &QTimer::timeout, this, &MeterLink::markTimedOut);
    connect(&mReconnect, &QTimer::timeout, this, &MeterLink::tryReopen);
    mReconnect.setInterval(ReconnectPeriod);
    mSupervision.setInterval(supervisionPeriod);
    mSupervision.start();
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
    mSupervision.start();
}

void MeterLink::stopSupervision()
{
    mSupervision.stop();
}

void MeterLink::takeFrames()
{
    const QString received = mSerial->ReadAll();
    for (const MeterFrame &frame : mAssembler.append(received)) {
        mData = frame;
        mTimeOut = false;
        if (mSupervision.isActive())
            mSupervision.start();
        emit frameReceived();
    }
}

void MeterLink::markTimedOut()
{
    mTimeOut = true;
}

void MeterLink::stopReconnect()
{
    mReconnect.stop();
}

void MeterLink::reconnectLostPort()
{
    // The half frame before the loss must not join the first bytes after it.
    mAssembler.clear();
    mTimeOut = true;
    mReconnect.start();
}

void MeterLink::tryReopen()
{
    if (mSerial->isOpen() || mSerial->Open()) {
        mReconnect.stop();
        mConnected = true;
        if (!mSupervision.isActive())
            mSupervision.start();
        emit reconnected();
    }
}

} // namespace metrolog
