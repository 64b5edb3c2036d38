#include "PtyMeterSimulator.h"

#include <QThread>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace metrolog {

PtyMeterSimulator::~PtyMeterSimulator()
{
    close();
}

bool PtyMeterSimulator::open()
{
    close();
    // Raw from the start: bytes written before the reader opens the device
    // go through the line discipline at once, and a cooked terminal would
    // turn the frame's carriage return into a line feed and echo input.
    termios settings {};
    cfmakeraw(&settings);
    settings.c_cflag = (settings.c_cflag & ~CSIZE) | CS7 | PARENB | PARODD | CREAD | CLOCAL;
    cfsetispeed(&settings, B2400);
    cfsetospeed(&settings, B2400);

    char name[256] = {};
    if (openpty(&mMaster, &mSlave, name, &settings, nullptr) != 0) {
        mErrorText = QStringLiteral("cannot open a pseudo-terminal: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        mMaster = mSlave = -1;
        return false;
    }
    fcntl(mMaster, F_SETFL, fcntl(mMaster, F_GETFL) | O_NONBLOCK);
    fcntl(mMaster, F_SETFD, FD_CLOEXEC);
    fcntl(mSlave, F_SETFD, FD_CLOEXEC);
    mDevicePath = QString::fromLocal8Bit(name);
    mErrorText.clear();
    return true;
}

bool PtyMeterSimulator::send(const QByteArray &bytes)
{
    if (mMaster < 0)
        return false;
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(mMaster, bytes.constData() + written, static_cast<size_t>(bytes.size() - written));
        if (n > 0) {
            written += n;
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            return false;
        }
    }
    return true;
}

bool PtyMeterSimulator::sendPaced(const QByteArray &bytes, const std::function<bool()> &shouldStop)
{
    for (const char c : bytes) {
        if (shouldStop && shouldStop())
            return false;
        if (!send(QByteArray(1, c)))
            return false;
        QThread::usleep(static_cast<unsigned long>(CharacterTime.count()));
    }
    return true;
}

bool PtyMeterSimulator::waitUntilRead(std::chrono::milliseconds timeout, const std::function<bool()> &shouldStop)
{
    // The slave side's input queue holds what the reader has not taken yet.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (mSlave >= 0) {
        int waiting = 0;
        if (ioctl(mSlave, FIONREAD, &waiting) != 0 || waiting == 0)
            return true;
        if (std::chrono::steady_clock::now() >= deadline || (shouldStop && shouldStop()))
            return false;
        QThread::msleep(10);
    }
    return false;
}

void PtyMeterSimulator::close()
{
    if (mMaster >= 0)
        ::close(mMaster);
    if (mSlave >= 0)
        ::close(mSlave);
    mMaster = mSlave = -1;
}

} // namespace metrolog
