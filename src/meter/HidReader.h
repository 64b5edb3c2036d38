#pragma once

#include "HidCable.h"
#include "HidHandle.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

namespace metrolog {

// The one worker thread that owns an open HID cable (hidapi handles are not
// thread-safe). It first configures the chip for the meter and drops the
// input reports queued before the open; a chip that does not answer holds a
// feature report for the USB control time-out (seconds), which is why that
// happens here and not on the thread that opened the cable. It then reads
// input reports with a short time-out so that a stop request is seen
// quickly, turns them into characters with the chip's codec, and hands every
// non-empty chunk to the object's own thread by a queued signal; the many
// empty reports some chips send never leave the worker.
//
// The object itself lives on the thread that created it. stop() and the
// destructor wait for a reading worker; one still configuring the chip is
// let go instead and closes the handle itself once the chip answers or the
// time-out ends, so that neither waits on the cable.
class HidReader : public QObject
{
    Q_OBJECT

public:
    static constexpr int ReadTimeoutMs = 150;

    HidReader(std::unique_ptr<HidHandle> handle, HidChip chip, QObject *parent = nullptr);
    ~HidReader() override;

    void start();
    // Ends the worker and sees the handle closed (by the worker, when it is
    // let go while configuring). Safe to repeat.
    void stop();

signals:
    // Characters read from the cable, one byte each.
    void received(const QByteArray &payload);
    // The chip refused its configuration; the worker has ended and the
    // handle is closed.
    void configurationFailed(const QString &errorText);
    // A read failed (the cable was unplugged); the worker has ended and the
    // handle is closed.
    void failed(const QString &errorText);

private:
    // What the worker shares with the object, kept by the worker while it
    // runs, since a worker let go outlives the object.
    struct Shared {
        std::unique_ptr<HidHandle> handle;
        HidChip chip;
        std::atomic<bool> stopping{false};
        std::mutex mutex;
        // Guarded by the mutex: the object to signal through, null once it
        // has let the worker go; whether the chip is configured.
        HidReader *owner = nullptr;
        bool configured = false;
    };

    static void run(const std::shared_ptr<Shared> &shared);

    std::shared_ptr<Shared> mShared;
    bool mStarted = false;
    std::thread mThread;
};

} // namespace metrolog
