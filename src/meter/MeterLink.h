#pragma once

#include "FrameAssembler.h"
#include "Reading.h"
#include "SerialControl.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <memory>

namespace metrolog {

// The link to the meter: owns the serial control, cuts what it receives
// into frames, keeps the last complete frame in Data and supervises that
// frames keep coming.
//
// Supervision: a repeating timer that runs from construction; when it
// fires TimeOut becomes true and stays true until the next complete frame,
// which clears it and restarts the period. Damaged frames neither clear it
// nor restart the period, so a port that delivers only those is silent. The
// window switches it off while no port is open and on again after a
// successful open.
//
// Reconnect: when the serial control reports that its port was lost (the
// device was unplugged or hung up, or a read failed), the link is silent at
// once (TimeOut true: nothing more can come, and a sample taken before the
// period ran out would repeat the last reading) and tries to open the same
// port again once per ReconnectPeriod until it opens or stopReconnect() is
// called (the user chose a port, or the program ends). Connected stays true
// meanwhile, so the display shows dashes.
//
// Frames are assembled whenever the serial control reports data, whatever
// Connected says; Connected only records that the last attempt to open a
// port succeeded, and stays true when the meter stops sending.
class MeterLink : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds DefaultSupervisionPeriod{1500};
    static constexpr std::chrono::milliseconds ReconnectPeriod{1000};

    explicit MeterLink(std::unique_ptr<SerialControl> serial,
                       std::chrono::milliseconds supervisionPeriod = DefaultSupervisionPeriod,
                       QObject *parent = nullptr);
    ~MeterLink() override;

    SerialControl &serial() { return *mSerial; }

    bool Connected() const { return mConnected; }
    void setConnected(bool connected) { mConnected = connected; }

    bool TimeOut() const { return mTimeOut; }
    void setTimeOut(bool timeOut) { mTimeOut = timeOut; }

    // The last complete frame: the low four bits of its 11 characters. All
    // zero until the first frame and after resetFrame().
    const MeterFrame &Data() const { return mData; }

    // The characters received since the last complete frame (the start of
    // the next one); empty right after a frame.
    QString ReceiveBuffer() const { return mAssembler.pending(); }

    // The damaged frames received and dropped since the link was made.
    qint64 droppedFrames() const { return mAssembler.droppedFrames(); }

    // Empties the receive buffer and zeroes Data, as when the window opens,
    // and makes the link silent (TimeOut) until the next complete frame.
    void resetFrame();

    void startSupervision();
    void stopSupervision();
    bool supervisionActive() const { return mSupervision.isActive(); }

    bool reconnecting() const { return mReconnect.isActive(); }
    void stopReconnect();

public slots:
    // Reads what the serial control has waiting and takes every frame it
    // completes, in order: each is copied into Data, clears TimeOut,
    // restarts the supervision period and is announced by frameReceived(),
    // so a listener sees every frame and Data ends with the newest.
    void takeFrames();
    // The supervision period ran out without a complete frame.
    void markTimedOut();
    // The port was lost: silent at once, and reopened once per
    // ReconnectPeriod.
    void reconnectLostPort();
    // One attempt to open the lost port again.
    void tryReopen();

signals:
    void frameReceived();
    // The lost port is open again.
    void reconnected();

private:
    std::unique_ptr<SerialControl> mSerial;
    FrameAssembler mAssembler;
    MeterFrame mData{};
    bool mConnected = false;
    bool mTimeOut = false;
    QTimer mSupervision;
    QTimer mReconnect;
};

} // namespace metrolog
