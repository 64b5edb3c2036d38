#include "HidReader.h"

namespace metrolog {

HidReader::HidReader(std::unique_ptr<HidHandle> handle, HidChip chip, QObject *parent)
    : QObject(parent)
    , mHandle(std::move(handle))
    , mChip(chip)
{
}

HidReader::~HidReader()
{
    stop();
}

void HidReader::start()
{
    if (mThread.joinable() || !mHandle)
        return;
    mStopping = false;
    mThread = std::thread(&HidReader::run, this);
}

void HidReader::stop()
{
    mStopping = true;
    if (mThread.joinable())
        mThread.join();
    if (mHandle) {
        mHandle->close();
        mHandle.reset();
    }
}

void HidReader::run()
{
    QByteArray report;
    while (!mStopping) {
        const int n = mHandle->readTimeout(report, ReadTimeoutMs);
        if (n < 0) {
            emit failed(mHandle->errorText());
            return;
        }
        if (n == 0)
            continue;
        const QByteArray payload = hidReportPayload(mChip, report);
        if (!payload.isEmpty())
            emit received(payload);
    }
}

} // namespace metrolog
