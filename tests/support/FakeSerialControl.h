#pragma once

#include "meter/SerialControl.h"

#include <QString>
#include <utility>

namespace metrolog {

// A serial control whose received bytes the test supplies.
class FakeSerialControl : public SerialControl
{
    Q_OBJECT

public:
    void setSerialPort(const SerialPortEntry &port) override { mEntry = port; }
    SerialPortEntry serialPort() const override { return mEntry; }
    bool Open() override
    {
        ++mOpens;
        if (mRefusedOpens > 0) {
            --mRefusedOpens;
            return mOpen = false;
        }
        return mOpen = true;
    }
    void Close() override { mOpen = false; }
    bool isOpen() const override { return mOpen; }
    int LastErrorCode() const override { return 0; }
    QString LastErrorText() const override { return QString(); }
    bool LastErrorIsPortInUse() const override { return false; }
    QString ReadAll() override { return std::exchange(mWaiting, QString()); }

    // Makes text waiting and raises DataAvailable, as a read would.
    void receive(const QString &text)
    {
        mWaiting += text;
        emit DataAvailable();
    }

    // The device goes away: the port closes and the next `refusals` opens
    // fail, as while a cable is unplugged.
    void lose(int refusals)
    {
        mOpen = false;
        mRefusedOpens = refusals;
        emit PortLost();
    }

    int opens() const { return mOpens; }

private:
    SerialPortEntry mEntry;
    int mOpens = 0;
    int mRefusedOpens = 0;
    QString mWaiting;
    bool mOpen = false;
};

} // namespace metrolog
