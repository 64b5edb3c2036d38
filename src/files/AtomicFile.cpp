#include "files/AtomicFile.h"

#include "files/FileNameBytes.h"
#include "files/UnfinishedFiles.h"

#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace metrolog {

namespace {

// As many links as the system itself follows before it gives up.
constexpr int MaxLinks = 40;
constexpr int MaxNameAttempts = 100;

QByteArray encoded(const QString &path)
{
    return fileNameBytes(path);
}

bool isSymLink(const QByteArray &path)
{
    struct stat status{};
    return ::lstat(path.constData(), &status) == 0 && S_ISLNK(status.st_mode);
}

QByteArray folderOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash <= 0 ? QByteArray("/") : path.left(slash);
}

// The file at the end of a chain of symbolic links, or the path itself, as
// an absolute path; the bytes themselves, as a name need not be text.
QByteArray linkedFile(QByteArray path)
{
    if (!path.startsWith('/')) {
        char *folder = ::getcwd(nullptr, 0);
        path = QByteArray(folder ? folder : ".") + '/' + path;
        std::free(folder);
    }
    for (int i = 0; i < MaxLinks && isSymLink(path); ++i) {
        QByteArray target(PATH_MAX, Qt::Uninitialized);
        const ssize_t length = ::readlink(path.constData(), target.data(), static_cast<size_t>(target.size()));
        if (length < 0 || length >= target.size())
            break;
        target.truncate(length);
        path = target.startsWith('/') ? target : folderOf(path) + '/' + target;
    }
    return path;
}

QString randomSuffix()
{
    static const char Characters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString suffix;
    for (int i = 0; i < 6; ++i)
        suffix += QLatin1Char(Characters[QRandomGenerator::global()->bounded(int(sizeof Characters) - 1)]);
    return suffix;
}

} // namespace

AtomicFile::AtomicFile(const QString &target)
    : mTarget(target)
{
}

AtomicFile::~AtomicFile()
{
    discard();
}

bool AtomicFile::open()
{
    const QByteArray linked = linkedFile(encoded(mTarget));
    mTarget = QFileInfo(fileNameFromBytes(linked)).absoluteFilePath();
    if (isSymLink(linked)) {
        errno = ELOOP;
        return failWithSystemError();
    }
    const QByteArray target = encoded(mTarget);
    struct stat status{};
    const bool exists = ::stat(target.constData(), &status) == 0;
    if (!exists && errno != ENOENT)
        return failWithSystemError();
    if (exists) {
        if (S_ISDIR(status.st_mode))
            return fail(QStringLiteral("%1 is a folder").arg(mTarget), QStringLiteral("it is a folder"));
        if (!S_ISREG(status.st_mode))
            return fail(QStringLiteral("%1 is not a regular file").arg(mTarget),
                        QStringLiteral("it is not a regular file"));
        if ((status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(target.constData(), W_OK) != 0)
            return fail(QStringLiteral("%1 is read-only").arg(mTarget), QStringLiteral("it is read-only"));
    }

    for (int attempt = 0; attempt < MaxNameAttempts && mDescriptor < 0; ++attempt) {
        const QString candidate = mTarget + QLatin1Char('.') + randomSuffix();
        mDescriptor = UnfinishedFiles::create(encoded(candidate), mUnfinished);
        if (mDescriptor >= 0)
            mTemporary = candidate;
        else if (errno != EEXIST)
            return failWithSystemError();
    }
    if (mDescriptor < 0)
        return failWithSystemError();
    if (exists && ::fchmod(mDescriptor, status.st_mode & 07777) != 0)
        return failWithSystemError();
    return true;
}

bool AtomicFile::write(const QByteArray &bytes)
{
    if (mDescriptor < 0)
        return false;
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(mDescriptor, data, static_cast<size_t>(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return failWithSystemError();
        data += written;
        left -= written;
    }
    return true;
}

bool AtomicFile::commit()
{
    if (mDescriptor < 0)
        return false;
    // A full disk may show only now, on some file systems.
    if (::fsync(mDescriptor) != 0)
        return failWithSystemError();
    if (::close(std::exchange(mDescriptor, -1)) != 0)
        return failWithSystemError();
    if (::rename(encoded(mTemporary).constData(), encoded(mTarget).constData()) != 0)
        return failWithSystemError();
    mTemporary.clear();
    UnfinishedFiles::remove(std::exchange(mUnfinished, -1));
    return syncFolder();
}

bool AtomicFile::syncFolder()
{
    const int folder = ::open(encoded(QFileInfo(mTarget).absolutePath()).constData(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder one may write but not read cannot be opened to sync it; the
    // file is then as safe as this user can make it.
    if (folder < 0)
        return errno == EACCES || failToSyncFolder();
    const bool synced = ::fsync(folder) == 0;
    const int error = errno;
    ::close(folder);
    errno = error;
    // EINVAL: a file system that has nothing to sync for a folder.
    return synced || errno == EINVAL || failToSyncFolder();
}

bool AtomicFile::failToSyncFolder()
{
    // The earlier file is gone either way; the new one stays.
    const QString reason = QStringLiteral("its folder could not be synced (%1); the file is in place, "
                                          "but a power cut may lose it")
                               .arg(QString::fromLocal8Bit(std::strerror(errno)));
    return fail(mTarget + QStringLiteral(": ") + reason, reason);
}

bool AtomicFile::fail(const QString &error, const QString &reason)
{
    mError = error;
    mReason = reason;
    discard();
    return false;
}

bool AtomicFile::failWithSystemError()
{
    const QString reason = QString::fromLocal8Bit(std::strerror(errno));
    return fail(mTarget + QStringLiteral(": ") + reason, reason);
}

void AtomicFile::discard()
{
    if (mDescriptor >= 0)
        ::close(std::exchange(mDescriptor, -1));
    if (!mTemporary.isEmpty())
        ::unlink(encoded(std::exchange(mTemporary, QString())).constData());
    // Only once it is gone: a signal in between still finds it.
    UnfinishedFiles::remove(std::exchange(mUnfinished, -1));
}

} // namespace metrolog
