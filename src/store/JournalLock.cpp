#include "store/JournalLock.h"

#include "files/FileNameBytes.h"

#include <QDir>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace metrolog {

JournalLock::~JournalLock()
{
    unlock();
}

JournalLock::JournalLock(JournalLock &&other) noexcept
    : mFd(other.mFd), mPath(std::move(other.mPath)), mError(std::move(other.mError))
    , mHeldByAnother(other.mHeldByAnother)
{
    other.mFd = -1;
}

JournalLock &JournalLock::operator=(JournalLock &&other) noexcept
{
    if (this != &other) {
        unlock();
        mFd = other.mFd;
        mPath = std::move(other.mPath);
        mError = std::move(other.mError);
        mHeldByAnother = other.mHeldByAnother;
        other.mFd = -1;
    }
    return *this;
}

QString JournalLock::lockPathFor(const QString &journalPath)
{
    return journalPath + QStringLiteral(".lock");
}

bool JournalLock::lock(const QString &journalPath)
{
    unlock();
    mError.clear();
    mHeldByAnother = false;
    const QString lockPath = lockPathFor(journalPath);
    const QByteArray path = fileNameBytes(lockPath);
    // A holder removes the file as it lets go; whoever opened it just before
    // then locks a file that no longer guards the journal and must try anew.
    for (int attempt = 0; attempt < 8; ++attempt) {
        int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        // A read-only folder may still hold the lock file of a recording.
        if (fd < 0 && (errno == EACCES || errno == EROFS))
            fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            mError = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(lockPath),
                                                  QString::fromLocal8Bit(std::strerror(errno)));
            return false;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int cause = errno;
            ::close(fd);
            mHeldByAnother = cause == EWOULDBLOCK;
            mError = cause == EWOULDBLOCK
                ? QStringLiteral("%1 is in use by a running recording").arg(QDir::toNativeSeparators(journalPath))
                : QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(lockPath),
                                               QString::fromLocal8Bit(std::strerror(cause)));
            return false;
        }
        struct stat held {};
        struct stat named {};
        if (::fstat(fd, &held) == 0 && ::stat(path.constData(), &named) == 0 && held.st_dev == named.st_dev
            && held.st_ino == named.st_ino) {
            mFd = fd;
            mPath = path;
            return true;
        }
        ::close(fd);
    }
    mError = QStringLiteral("%1 keeps changing").arg(QDir::toNativeSeparators(lockPath));
    return false;
}

void JournalLock::unlock()
{
    if (mFd < 0)
        return;
    // Removed while still held, so that nobody can lock the old file and
    // take it for the journal's lock.
    ::unlink(mPath.constData());
    ::close(mFd);
    mFd = -1;
    mPath.clear();
}

} // namespace metrolog
