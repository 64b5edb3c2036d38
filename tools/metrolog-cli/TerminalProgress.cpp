/*
 * Shows how far a step has come as one percent line on standard error, rewritten in place.
 * callback() gives the step a function that calls show(), but only when standard error is a
 * terminal. clear() erases the line, both on request and on destruction, so no half-written line
 * stays in front of later messages.
 */
#include "TerminalProgress.h"

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace metrolog {

TerminalProgress::TerminalProgress(const char *what) : mTerminal(isatty(STDERR_FILENO) == 1), mWhat(what) {}

TerminalProgress::~TerminalProgress()
{
    clear();
}

ProgressCallback TerminalProgress::callback()
{
    if (!mTerminal)
        return {};
    return [this](std::int64_t done, std::int64_t total) {
        show(done, total);
        return true;
    };
}

void TerminalProgress::show(std::int64_t done, std::int64_t total)
{
    // Example: 45 done of 100 shows 45; done above total is capped at 100, and a total of 0 shows
    // 0.
    const int percent = total > 0 ? static_cast<int>(std::min<std::int64_t>(done * 100 / total, 100)) : 0;
    // A line per percent is enough; the terminal is written no more often.
    if (percent == mShown)
        return;
    mShown = percent;
    std::fprintf(stderr, "\r\033[K%s: %d %%", mWhat.constData(), percent);
    std::fflush(stderr);
}

void TerminalProgress::clear()
{
    if (mShown < 0)
        return;
    mShown = -1;
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
}

} // namespace metrolog
