// Loaded into a child process with LD_PRELOAD: notes each rename and each
// fsync in the file METROLOG_SYNC_LOG names, one line each ("rename FROM
// TO", "fsync PATH", "fsync folder PATH"), and with METROLOG_FAIL_FOLDER_SYNC
// set fails the fsync of a folder with EIO, as a failing disk would.

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void note(const std::string &line)
{
    const char *log = std::getenv("METROLOG_SYNC_LOG");
    if (log == nullptr)
        return;
    const int saved = errno;
    const int fd = ::open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0) {
        const std::string text = line + '\n';
        [[maybe_unused]] const ssize_t written = ::write(fd, text.data(), text.size());
        ::close(fd);
    }
    errno = saved;
}

std::string pathOf(int fd)
{
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char path[PATH_MAX];
    const ssize_t size = ::readlink(link, path, sizeof path - 1);
    return size < 0 ? std::string("?") : std::string(path, static_cast<size_t>(size));
}

} // namespace

extern "C" int fsync(int fd)
{
    using Fsync = int (*)(int);
    static const Fsync real = reinterpret_cast<Fsync>(dlsym(RTLD_NEXT, "fsync"));
    struct stat status {};
    const bool folder = ::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode);
    note((folder ? "fsync folder " : "fsync ") + pathOf(fd));
    if (folder && std::getenv("METROLOG_FAIL_FOLDER_SYNC") != nullptr) {
        errno = EIO;
        return -1;
    }
    return real(fd);
}

extern "C" int rename(const char *from, const char *to)
{
    using Rename = int (*)(const char *, const char *);
    static const Rename real = reinterpret_cast<Rename>(dlsym(RTLD_NEXT, "rename"));
    note(std::string("rename ") + from + ' ' + to);
    return real(from, to);
}
