// Loaded into a child process with LD_PRELOAD: holds the child in the
// middle of writing a file, so that a test can signal it there whatever the
// machine's load. With METROLOG_HOLD_AT unset or "write", the first write
// (write, pwrite, fwrite) into a regular file in the folder
// METROLOG_HOLD_FOLDER names that already holds bytes and has a name there
// (not one of the unlinked scratch files a library keeps) holds; with
// "unlink", the first unlink of a file in that folder or below, before it
// is done. Holding creates the file METROLOG_HOLD_MARK names and then waits,
// for a minute at most, for a signal to end the child; without the folder
// and the mark nothing is held.

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

std::atomic<bool> held{false};

bool holdsAt(const char *point)
{
    if (held.load() || std::getenv("METROLOG_HOLD_FOLDER") == nullptr || std::getenv("METROLOG_HOLD_MARK") == nullptr)
        return false;
    const char *at = std::getenv("METROLOG_HOLD_AT");
    return std::strcmp(at != nullptr ? at : "write", point) == 0;
}

bool inHeldFolder(const char *path, size_t size)
{
    const char *folder = std::getenv("METROLOG_HOLD_FOLDER");
    const size_t length = std::strlen(folder);
    return size > length && std::strncmp(path, folder, length) == 0 && path[length] == '/';
}

bool writesIntoHeldFolder(int fd)
{
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size == 0 || status.st_nlink == 0)
        return false;
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char path[PATH_MAX];
    const ssize_t size = ::readlink(link, path, sizeof path - 1);
    return size > 0 && inHeldFolder(path, static_cast<size_t>(size));
}

void hold()
{
    bool expected = false;
    if (!held.compare_exchange_strong(expected, true))
        return;
    const int mark = ::open(std::getenv("METROLOG_HOLD_MARK"), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (mark >= 0)
        ::close(mark);
    // A signal ends the child here; a test that sent none lets it go on.
    for (int tenths = 0; tenths < 600; ++tenths) {
        const timespec tenth{0, 100000000};
        nanosleep(&tenth, nullptr);
    }
}

void holdIfWritingInto(int fd)
{
    const int saved = errno;
    if (holdsAt("write") && writesIntoHeldFolder(fd))
        hold();
    errno = saved;
}

template <typename Function>
Function real(const char *name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" ssize_t write(int fd, const void *data, size_t size)
{
    static const auto next = real<ssize_t (*)(int, const void *, size_t)>("write");
    holdIfWritingInto(fd);
    return next(fd, data, size);
}

extern "C" ssize_t pwrite(int fd, const void *data, size_t size, off_t offset)
{
    static const auto next = real<ssize_t (*)(int, const void *, size_t, off_t)>("pwrite");
    holdIfWritingInto(fd);
    return next(fd, data, size, offset);
}

extern "C" ssize_t pwrite64(int fd, const void *data, size_t size, off64_t offset)
{
    static const auto next = real<ssize_t (*)(int, const void *, size_t, off64_t)>("pwrite64");
    holdIfWritingInto(fd);
    return next(fd, data, size, offset);
}

extern "C" size_t fwrite(const void *data, size_t size, size_t count, FILE *stream)
{
    static const auto next = real<size_t (*)(const void *, size_t, size_t, FILE *)>("fwrite");
    holdIfWritingInto(fileno(stream));
    return next(data, size, count, stream);
}

extern "C" int unlink(const char *path)
{
    static const auto next = real<int (*)(const char *)>("unlink");
    const int saved = errno;
    if (holdsAt("unlink") && inHeldFolder(path, std::strlen(path)))
        hold();
    errno = saved;
    return next(path);
}
