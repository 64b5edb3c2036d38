/*
 * Writes bytes to standard output in full, retrying after partial and interrupted writes. On a
 * broken pipe or any other error it marks the output closed and asks the recording to stop.
 * checkReader detects a reader that has gone away without writing anything.
 */
#include "StandardOutput.h"

#include "StopSignal.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <unistd.h>

namespace metrolog {

bool StandardOutput::write(const QByteArray &text)
{
    const char *data = text.constData();
    qsizetype left = text.size();
    while (left > 0 && !mClosed) {
        const ssize_t written = ::write(STDOUT_FILENO, data, static_cast<size_t>(left));
        if (written >= 0) {
            data += written;
            left -= written;
        } else if (errno != EINTR) {
            // On EPIPE the reader is gone, and no error text is recorded.
            end(errno == EPIPE ? QString() : QString::fromLocal8Bit(std::strerror(errno)));
        }
    }
    return !mClosed;
}

void StandardOutput::checkReader()
{
    pollfd out{STDOUT_FILENO, 0, 0};
    if (!mClosed && ::poll(&out, 1, 0) == 1 && (out.revents & (POLLERR | POLLHUP)) != 0)
        end(QString());
}

void StandardOutput::end(const QString &error)
{
    mClosed = true;
    mError = error;
    requestStop();
}

} // namespace metrolog
