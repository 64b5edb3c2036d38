#include "files/UnfinishedFiles.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdlib.h>
#include <unistd.h>

namespace metrolog {

namespace {

enum Use : int { Free, Filling, Noted, NotedFolder };

struct Place {
    // A lock-free atomic is what a signal handler may read.
    std::atomic<int> use{Free};
    char path[PATH_MAX];
};

static_assert(std::atomic<int>::is_always_lock_free);

Place places[UnfinishedFiles::Capacity];

int note(const QByteArray &path, Use use)
{
    if (path.size() >= PATH_MAX)
        return -1;
    for (int i = 0; i < UnfinishedFiles::Capacity; ++i) {
        int expected = Free;
        if (!places[i].use.compare_exchange_strong(expected, Filling))
            continue;
        std::memcpy(places[i].path, path.constData(), static_cast<size_t>(path.size()) + 1);
        places[i].use.store(use);
        return i;
    }
    return -1;
}

// The stop signals wait while one lives, so that none finds a file made
// but not noted.
class StopSignalsHeld
{
public:
    StopSignalsHeld()
    {
        sigset_t stops;
        sigemptyset(&stops);
        for (const int number : {SIGINT, SIGTERM, SIGHUP})
            sigaddset(&stops, number);
        pthread_sigmask(SIG_BLOCK, &stops, &mBefore);
    }
    ~StopSignalsHeld() { pthread_sigmask(SIG_SETMASK, &mBefore, nullptr); }
    StopSignalsHeld(const StopSignalsHeld &) = delete;
    StopSignalsHeld &operator=(const StopSignalsHeld &) = delete;

private:
    sigset_t mBefore;
};

// Unlinks the files in a folder, then the folder, by system calls alone,
// which a signal handler may make. A pass that unlinked something reads
// the folder again from its start, since unlinking while reading may skip.
void removeFolderNow(const char *path)
{
    const int folder = ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        bool unlinked = true;
        for (int pass = 0; unlinked && pass < 8; ++pass) {
            unlinked = false;
            ::lseek(folder, 0, SEEK_SET);
            alignas(dirent64) char entries[4096];
            ssize_t size = 0;
            while ((size = ::getdents64(folder, entries, sizeof entries)) > 0) {
                for (ssize_t at = 0; at < size;) {
                    const auto *entry = reinterpret_cast<const dirent64 *>(entries + at);
                    at += entry->d_reclen;
                    const char *name = entry->d_name;
                    if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0)
                        unlinked = ::unlinkat(folder, name, 0) == 0 || unlinked;
                }
            }
        }
        ::close(folder);
    }
    ::rmdir(path);
}

void onStopSignal(int number)
{
    const int saved = errno;
    UnfinishedFiles::unlinkAll();
    errno = saved;
    // Held until this handler returns, then ends the process with the
    // signal's own status.
    std::signal(number, SIG_DFL);
    std::raise(number);
}

} // namespace

int UnfinishedFiles::create(const QByteArray &path, int &place)
{
    const StopSignalsHeld held;
    const int descriptor = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    const int error = errno;
    place = descriptor >= 0 ? note(path, Noted) : -1;
    errno = error;
    return descriptor;
}

void UnfinishedFiles::remove(int place)
{
    if (place >= 0 && place < Capacity)
        places[place].use.store(Free);
}

bool UnfinishedFiles::createFolder(QByteArray &pattern, int &place)
{
    const StopSignalsHeld held;
    const bool made = ::mkdtemp(pattern.data()) != nullptr;
    const int error = errno;
    place = made ? note(pattern, NotedFolder) : -1;
    errno = error;
    return made;
}

void UnfinishedFiles::removeFolder(const QByteArray &path, int place)
{
    removeFolderNow(path.constData());
    remove(place);
}

void UnfinishedFiles::unlinkAll()
{
    for (Place &place : places) {
        const int use = place.use.load();
        if (use == Noted)
            ::unlink(place.path);
        else if (use == NotedFolder)
            removeFolderNow(place.path);
    }
}

void UnfinishedFiles::unlinkOnStopSignals()
{
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    for (const int number : {SIGINT, SIGTERM, SIGHUP}) {
        // A signal ignored from the start (nohup, a background job's
        // SIGINT) stays ignored.
        struct sigaction before {};
        if (sigaction(number, nullptr, &before) == 0 && before.sa_handler == SIG_IGN)
            continue;
        sigaction(number, &action, nullptr);
    }
}

} // namespace metrolog
