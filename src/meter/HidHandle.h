#pragma once

#include <QByteArray>
#include <QString>

namespace metrolog {

// One open HID device. Not thread-safe: one thread at a time may use it,
// which is why HidReader gives it to a single worker thread.
class HidHandle
{
public:
    virtual ~HidHandle() = default;

    // Sends a feature report whose byte 0 is the report id. The number of
    // bytes sent, or -1.
    virtual int sendFeatureReport(const QByteArray &report) = 0;
    // Waits up to `milliseconds` for one input report and stores it in
    // `report` (resized to what arrived). The report's size, 0 on time-out,
    // or -1 when the device failed or is gone.
    virtual int readTimeout(QByteArray &report, int milliseconds) = 0;
    // The device's text for the last failure.
    virtual QString errorText() const = 0;
    // Releases the device; nothing may be called afterwards but the
    // destructor, which closes it too.
    virtual void close() = 0;
};

} // namespace metrolog
