#pragma once

#include "HidCable.h"
#include "HidHandle.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <atomic>
#include <memory>
#include <thread>

namespace metrolog {

// The one worker thread that owns an open HID cable (hidapi handles are not
// thread-safe). It reads input reports with a short time-out so that a stop
// request is seen quickly, turns them into characters with the chip's codec,
// and hands every non-empty chunk to the object's own thread by a queued
// signal; the many empty reports some chips send never leave the worker.
//
// The object itself lives on the thread that created it; stop() and the
// destructor join the worker and close the handle.
class HidReader : public QObject
{
    Q_OBJECT

public:
    static constexpr int ReadTimeoutMs = 150;

    HidReader(std::unique_ptr<HidHandle> handle, HidChip chip, QObject *parent = nullptr);
    ~HidReader() override;

    void start();
    // Ends the worker, waits for it and closes the handle. Safe to repeat.
    void stop();

signals:
    // Characters read from the cable, one byte each.
    void received(const QByteArray &payload);
    // A read failed (the cable was unplugged); the worker has ended.
    void failed(const QString &errorText);

private:
    void run();

    std::unique_ptr<HidHandle> mHandle;
    HidChip mChip;
    std::atomic<bool> mStopping{false};
    std::thread mThread;
};

} // namespace metrolog
