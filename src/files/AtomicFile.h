#pragma once

#include <QByteArray>
#include <QString>

namespace metrolog {

// Replaces a file in one step. The new contents go to a temporary file
// beside the target, which takes the target's place only once complete and
// on disk, so a failed write leaves the earlier file as it was. The folder
// is synced after the rename, so that the new file outlives a power cut
// once commit() has succeeded. A signal that ends the process while a file
// is written removes its temporary file (UnfinishedFiles).
//
// Every file the program writes goes through here, so all of them treat
// their target alike: a symbolic link is written through to the file it
// names; a replaced file keeps its mode, a new one gets 0666 less the umask;
// only a regular file is replaced, never a device or pipe; and a read-only
// file is refused. Read-only means that the user may not write the file or
// that its mode grants no one write access: root may write any file, but a
// file whose mode grants no one write access was made read-only on purpose.
//
//   AtomicFile out(path);
//   if (!out.open() || !out.write(bytes) || !out.commit())
//       report(out.errorString());
class AtomicFile
{
public:
    explicit AtomicFile(const QString &target);
    // Removes the temporary file unless commit() succeeded.
    ~AtomicFile();
    AtomicFile(const AtomicFile &) = delete;
    AtomicFile &operator=(const AtomicFile &) = delete;

    // Checks the target and creates the empty temporary file.
    bool open();
    // The temporary file, for writers that open it themselves (SQLite);
    // empty until open() succeeded.
    QString temporaryPath() const { return mTemporary; }
    // Appends to the temporary file; nothing is held back in memory.
    bool write(const QByteArray &bytes);
    // Puts the temporary file on disk, renames it over the target and syncs
    // the folder. A folder that fails to sync (an I/O error) fails the
    // commit with the new file in place, as it may not outlive a power cut;
    // one that cannot be synced at all (not readable, or a file system that
    // does not sync folders) does not.
    bool commit();

    // What failed, naming the file; empty while nothing has.
    QString errorString() const { return mError; }
    // Why it failed, without the file's name ("No such file or directory",
    // "it is a folder"), for a message that names the file itself.
    QString reason() const { return mReason; }

private:
    bool fail(const QString &error, const QString &reason);
    // The text of errno, after the file's name.
    bool failWithSystemError();
    void discard();
    bool syncFolder();
    bool failToSyncFolder();

    QString mTarget;
    QString mTemporary;
    int mDescriptor = -1;
    // The temporary file's place in UnfinishedFiles.
    int mUnfinished = -1;
    QString mError;
    QString mReason;
};

} // namespace metrolog
