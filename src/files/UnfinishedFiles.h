#pragma once

#include <QByteArray>

namespace metrolog {

// The temporary files that AtomicFile is writing (and the folders of
// scratch files beside them), kept where a signal handler can reach them: a process that a signal ends removes them first,
// so that an export stopped half-way leaves no partial file beside its
// target.
class UnfinishedFiles
{
public:
    // The most files written at once; AtomicFile writes one at a time.
    static constexpr int Capacity = 16;

    // Creates a new file to write, as open() with O_CREAT | O_EXCL and mode
    // 0666 less the umask, and notes it; the stop signals wait in between,
    // so that none finds the file made but not noted. Gives the descriptor,
    // or -1 with errno set. `place` is the file's place for remove(), or -1
    // when all are taken or the path is too long to keep (the file is then
    // left to chance).
    static int create(const QByteArray &path, int &place);
    // Forgets the file at `place` (from add(); -1 does nothing).
    static void remove(int place);
    // Creates a new folder as mkdtemp() does from `pattern`, whose last six
    // characters "XXXXXX" it replaces, and notes it: a stop signal removes
    // it with the files in it (a library's scratch files). False with errno
    // set when it could not be made; `place` as create() gives it.
    static bool createFolder(QByteArray &pattern, int &place);
    // Removes the folder `path` with the files in it, then forgets `place`.
    static void removeFolder(const QByteArray &path, int place);
    // Unlinks every noted file and folder. Safe in a signal handler.
    static void unlinkAll();

    // Makes SIGINT, SIGTERM and SIGHUP unlink the noted files and then end
    // the process as the signal would have. A program that handles these
    // signals itself installs its handlers after this.
    static void unlinkOnStopSignals();
};

} // namespace metrolog
