#pragma once

#include "WireBytes.h"

#include "meter/HidBackend.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace metrolog {

// HID devices the test plugs in, unplugs and sends input reports from. Its
// handles are used by the control's worker thread while the test thread
// scripts the devices, so all state sits behind one lock. The handles also
// watch how they are used: a handle closed during a read, used after its
// close or by two threads at once counts as misuse.
class FakeHidBackend : public HidBackend
{
public:
    // A device appears at `path`.
    void plug(const QString &path, std::uint16_t vendorId, std::uint16_t productId)
    {
        const std::lock_guard lock(mState->mutex);
        Device &device = mState->devices[path];
        device = Device{};
        device.info = {path, vendorId, productId, QStringLiteral("USB cable"), QString()};
        device.present = true;
    }

    // The device at `path` goes away: it leaves the list and a handle on it
    // reads -1.
    void unplug(const QString &path)
    {
        const std::lock_guard lock(mState->mutex);
        mState->devices[path].present = false;
        mState->changed.notify_all();
    }

    // Opening the device at `path` fails for lack of permission.
    void deny(const QString &path)
    {
        const std::lock_guard lock(mState->mutex);
        mState->devices[path].denied = true;
    }

    // The device at `path` sends one input report.
    void send(const QString &path, const QByteArray &report)
    {
        const std::lock_guard lock(mState->mutex);
        mState->devices[path].input.push_back(report);
        mState->changed.notify_all();
    }

    // Feature reports to the device at `path` get no answer, as from a chip
    // that has hung, until answer() (or an unplug, which fails them).
    void stall(const QString &path)
    {
        const std::lock_guard lock(mState->mutex);
        mState->devices[path].stalled = true;
    }

    void answer(const QString &path)
    {
        const std::lock_guard lock(mState->mutex);
        mState->devices[path].stalled = false;
        mState->changed.notify_all();
    }

    // Feature reports waiting for an answer.
    int stalledReports() const
    {
        const std::lock_guard lock(mState->mutex);
        return mState->stalledReports;
    }

    // The feature reports sent to the device at `path`, in order.
    std::vector<QByteArray> featureReports(const QString &path) const
    {
        const std::lock_guard lock(mState->mutex);
        const auto it = mState->devices.find(path);
        return it == mState->devices.end() ? std::vector<QByteArray>{} : it->second.features;
    }

    // Input reports of the device at `path` not read yet.
    int unreadReports(const QString &path) const
    {
        const std::lock_guard lock(mState->mutex);
        const auto it = mState->devices.find(path);
        return it == mState->devices.end() ? 0 : static_cast<int>(it->second.input.size());
    }

    int openHandles() const
    {
        const std::lock_guard lock(mState->mutex);
        return mState->openHandles;
    }

    int readsInProgress() const
    {
        const std::lock_guard lock(mState->mutex);
        return mState->readsInProgress;
    }

    // Reads in progress that wait for a report (the reader's, once the chip
    // is configured and the stale reports are dropped).
    int waitingReads() const
    {
        const std::lock_guard lock(mState->mutex);
        return mState->waitingReads;
    }

    int reads() const
    {
        const std::lock_guard lock(mState->mutex);
        return mState->reads;
    }

    bool misused() const
    {
        const std::lock_guard lock(mState->mutex);
        return mState->misused;
    }

    std::vector<HidDeviceInfo> enumerate() override
    {
        const std::lock_guard lock(mState->mutex);
        std::vector<HidDeviceInfo> list;
        for (const auto &[path, device] : mState->devices) {
            if (device.present)
                list.push_back(device.info);
        }
        return list;
    }

    HidOpenResult open(const QString &path) override
    {
        const std::lock_guard lock(mState->mutex);
        HidOpenResult result;
        const auto it = mState->devices.find(path);
        if (it == mState->devices.end() || !it->second.present) {
            result.error = HidOpenError::NotFound;
            result.errorText = QStringLiteral("No such device");
        } else if (it->second.denied) {
            result.error = HidOpenError::AccessDenied;
            result.errorText = QStringLiteral("Permission denied");
        } else {
            result.handle = std::make_unique<Handle>(mState, path);
            ++mState->openHandles;
        }
        return result;
    }

private:
    struct Device {
        HidDeviceInfo info;
        bool present = false;
        bool denied = false;
        bool stalled = false;
        std::deque<QByteArray> input;
        std::vector<QByteArray> features;
    };

    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        std::map<QString, Device> devices;
        int openHandles = 0;
        int readsInProgress = 0;
        int waitingReads = 0;
        int stalledReports = 0;
        int reads = 0;
        bool misused = false;
    };

    class Handle : public HidHandle
    {
    public:
        Handle(std::shared_ptr<State> state, QString path) : mState(std::move(state)), mPath(std::move(path)) {}
        ~Handle() override { close(); }

        int sendFeatureReport(const QByteArray &report) override
        {
            std::unique_lock lock(mState->mutex);
            const Use use(*this);
            Device &device = mState->devices[mPath];
            ++mState->stalledReports;
            mState->changed.wait(lock, [&] { return !device.stalled || !device.present; });
            --mState->stalledReports;
            if (!device.present)
                return -1;
            device.features.push_back(report);
            return static_cast<int>(report.size());
        }

        int readTimeout(QByteArray &report, int milliseconds) override
        {
            std::unique_lock lock(mState->mutex);
            const Use use(*this);
            ++mState->reads;
            ++mState->readsInProgress;
            const int waiting = milliseconds > 0 ? 1 : 0;
            mState->waitingReads += waiting;
            Device &device = mState->devices[mPath];
            mState->changed.wait_for(lock, std::chrono::milliseconds(milliseconds),
                                     [&] { return !device.present || !device.input.empty(); });
            --mState->readsInProgress;
            mState->waitingReads -= waiting;
            report.clear();
            if (!device.present)
                return -1;
            if (device.input.empty())
                return 0;
            report = device.input.front();
            device.input.pop_front();
            return static_cast<int>(report.size());
        }

        QString errorText() const override { return QStringLiteral("The device was removed"); }

        void close() override
        {
            const std::lock_guard lock(mState->mutex);
            if (mClosed)
                return;
            if (mInUse)
                mState->misused = true;
            mClosed = true;
            --mState->openHandles;
        }

    private:
        // Marks the handle busy for one call, made with the lock held; the
        // condition variable's wait releases the lock, so a second call
        // meanwhile is seen.
        class Use
        {
        public:
            explicit Use(Handle &handle) : mHandle(handle)
            {
                if (mHandle.mInUse || mHandle.mClosed)
                    mHandle.mState->misused = true;
                mHandle.mInUse = true;
            }
            ~Use() { mHandle.mInUse = false; }

        private:
            Handle &mHandle;
        };

        std::shared_ptr<State> mState;
        QString mPath;
        bool mInUse = false;
        bool mClosed = false;
    };

    std::shared_ptr<State> mState = std::make_shared<State>();
};

// Characters as a CH9325 cable delivers them: up to seven per 8-byte report
// after the count byte 0xF0 | n, odd parity in bit 7, and an empty report
// after each, as the chip sends them every few milliseconds.
inline std::vector<QByteArray> ch9325Reports(const QByteArray &characters)
{
    std::vector<QByteArray> reports;
    for (qsizetype at = 0; at < characters.size(); at += 7) {
        const QByteArray chunk = characters.mid(at, 7);
        QByteArray report(8, '\0');
        report[0] = static_cast<char>(0xF0 | chunk.size());
        for (qsizetype i = 0; i < chunk.size(); ++i)
            report[i + 1] = withOddParity(static_cast<char>(chunk[i] & 0x7F));
        reports.push_back(report);
        reports.push_back(QByteArray("\xF0\0\0\0\0\0\0\0", 8));
    }
    return reports;
}

} // namespace metrolog
