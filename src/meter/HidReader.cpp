#include "HidReader.h"

#include <vector>

namespace metrolog {

namespace {

// More input reports than a cable holds while nobody reads it (hidraw keeps
// 64, hidapi's libusb backend 30): the drain at open ends even on a chip
// that sends empty reports without pause.
constexpr int MostStaleReports = 256;

} // namespace

HidReader::HidReader(std::unique_ptr<HidHandle> handle, HidChip chip, QObject *parent)
    : QObject(parent)
    , mShared(std::make_shared<Shared>())
{
    mShared->handle = std::move(handle);
    mShared->chip = chip;
    mShared->owner = this;
}

HidReader::~HidReader()
{
    stop();
}

void HidReader::start()
{
    if (mStarted || mShared->stopping)
        return;
    mStarted = true;
    mThread = std::thread(&HidReader::run, mShared);
}

void HidReader::stop()
{
    mShared->stopping = true;
    bool configuring = false;
    {
        const std::lock_guard lock(mShared->mutex);
        configuring = !mShared->configured;
        mShared->owner = nullptr;
    }
    if (!mStarted)
        mShared->handle->close();
    else if (mThread.joinable() && configuring)
        mThread.detach();
    else if (mThread.joinable())
        mThread.join();
}

void HidReader::run(const std::shared_ptr<Shared> &shared)
{
    HidHandle &handle = *shared->handle;
    const auto ended = [&](void (HidReader::*signal)(const QString &), const QString &text) {
        handle.close();
        const std::lock_guard lock(shared->mutex);
        if (shared->owner)
            emit (shared->owner->*signal)(text);
    };

    // The chip forgets its settings when unplugged, so every open sends them.
    for (const QByteArray &report : hidStartReports(shared->chip)) {
        if (shared->stopping) {
            handle.close();
            return;
        }
        if (handle.sendFeatureReport(report) < 0) {
            ended(&HidReader::configurationFailed, handle.errorText());
            return;
        }
    }
    // Reports the cable queued before now carry readings that may be
    // seconds old; the first reading must come from a frame sent after the
    // open.
    QByteArray report;
    for (int i = 0; i < MostStaleReports; ++i) {
        if (handle.readTimeout(report, 0) <= 0)
            break;
    }
    {
        const std::lock_guard lock(shared->mutex);
        shared->configured = true;
    }

    while (!shared->stopping) {
        const int n = handle.readTimeout(report, ReadTimeoutMs);
        if (n < 0) {
            ended(&HidReader::failed, handle.errorText());
            return;
        }
        if (n == 0)
            continue;
        const QByteArray payload = hidReportPayload(shared->chip, report);
        if (payload.isEmpty())
            continue;
        const std::lock_guard lock(shared->mutex);
        if (shared->owner)
            emit shared->owner->received(payload);
    }
    handle.close();
}

} // namespace metrolog
