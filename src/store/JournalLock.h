#pragma once

#include <QByteArray>
#include <QString>

namespace metrolog {

// An exclusive advisory lock on one recording journal: flock() on the file
// "<journal>.lock" beside it. A recording holds it while it runs (the
// window's and metrolog-cli's alike), and whoever offers a journal back or
// deletes it takes it first, so nobody touches a journal that a live
// process still writes. A separate file rather than the journal itself:
// SQLite keeps POSIX locks on the journal, which closing any descriptor of
// the file would drop. The lock goes with its holder, a crash included: the
// file a crash leaves behind is no lock.
class JournalLock
{
public:
    JournalLock() = default;
    ~JournalLock();
    JournalLock(JournalLock &&other) noexcept;
    JournalLock &operator=(JournalLock &&other) noexcept;
    JournalLock(const JournalLock &) = delete;
    JournalLock &operator=(const JournalLock &) = delete;

    static QString lockPathFor(const QString &journalPath);

    // Takes the lock without waiting. False, with errorText(), when another
    // holds it or the lock file cannot be made.
    bool lock(const QString &journalPath);
    // After a failed lock(): whether another holds the lock. When not, the
    // lock file could not be made (a full disk, a read-only folder), so no
    // recording holds it either.
    bool heldByAnother() const { return mHeldByAnother; }
    // Releases the lock and removes its file; nothing when not held.
    void unlock();
    bool isLocked() const { return mFd >= 0; }

    QString errorText() const { return mError; }

private:
    int mFd = -1;
    QByteArray mPath;
    QString mError;
    bool mHeldByAnother = false;
};

} // namespace metrolog
