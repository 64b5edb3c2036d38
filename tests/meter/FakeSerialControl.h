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
    bool Open() override { return mOpen = true; }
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

private:
    SerialPortEntry mEntry;
    QString mWaiting;
    bool mOpen = false;
};

} // namespace metrolog
