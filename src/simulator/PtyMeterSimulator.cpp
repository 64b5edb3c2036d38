#include "PtyMeterSimulator.h"

#include <QThread>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <pty.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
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
    tcgetattr(mSlave, &mLineSettings);
    mDevicePath = QString::fromLocal8Bit(name);

    // The kernel reports every close of the device, a killed reader's too.
    mCloseWatch = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    mStopWatching = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (mCloseWatch < 0 || mStopWatching < 0
        || inotify_add_watch(mCloseWatch, name, IN_CLOSE_WRITE | IN_CLOSE_NOWRITE) < 0) {
        mErrorText = QStringLiteral("cannot watch the pseudo-terminal %1: %2")
                         .arg(mDevicePath, QString::fromLocal8Bit(std::strerror(errno)));
        close();
        return false;
    }
    // The stop signals belong to the thread that owns the simulator, whose
    // sleeps they are meant to cut short.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigset_t previous;
    pthread_sigmask(SIG_BLOCK, &stopSignals, &previous);
    mWatcher = std::thread(&PtyMeterSimulator::watchReaders, this);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    mErrorText.clear();
    return true;
}

void PtyMeterSimulator::watchReaders()
{
    pollfd fds[2] = {{mCloseWatch, POLLIN, 0}, {mStopWatching, POLLIN, 0}};
    for (;;) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (fds[1].revents != 0)
            return;
        alignas(inotify_event) char events[4096];
        if (read(mCloseWatch, events, sizeof events) > 0)
            restoreLine();
    }
}

void PtyMeterSimulator::restoreLine()
{
    // Fails (harmlessly) when a reader that closed properly already put the
    // settings back: then there is nothing to change.
    tcsetattr(mSlave, TCSANOW, &mLineSettings);
    ioctl(mSlave, TIOCNXCL);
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
    if (mWatcher.joinable()) {
        eventfd_write(mStopWatching, 1);
        mWatcher.join();
    }
    for (int *fd : {&mCloseWatch, &mStopWatching, &mMaster, &mSlave}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}

} // namespace metrolog
