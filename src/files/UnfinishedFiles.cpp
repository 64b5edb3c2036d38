#include "files/UnfinishedFiles.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace metrolog {

namespace {

enum Use : int { Free, Filling, Noted };

struct Place {
    // A lock-free atomic is what a signal handler may read.
    std::atomic<int> use{Free};
    char path[PATH_MAX];
};

static_assert(std::atomic<int>::is_always_lock_free);

Place places[UnfinishedFiles::Capacity];

int note(const QByteArray &path)
{
    if (path.size() >= PATH_MAX)
        return -1;
    for (int i = 0; i < UnfinishedFiles::Capacity; ++i) {
        int expected = Free;
        if (!places[i].use.compare_exchange_strong(expected, Filling))
            continue;
        std::memcpy(places[i].path, path.constData(), static_cast<size_t>(path.size()) + 1);
        places[i].use.store(Noted);
        return i;
    }
    return -1;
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
    sigset_t stops;
    sigset_t before;
    sigemptyset(&stops);
    for (const int number : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&stops, number);
    pthread_sigmask(SIG_BLOCK, &stops, &before);
    const int descriptor = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    const int error = errno;
    place = descriptor >= 0 ? note(path) : -1;
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    errno = error;
    return descriptor;
}

void UnfinishedFiles::remove(int place)
{
    if (place >= 0 && place < Capacity)
        places[place].use.store(Free);
}

void UnfinishedFiles::unlinkAll()
{
    for (Place &place : places) {
        if (place.use.load() == Noted)
            ::unlink(place.path);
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
