#pragma once

#include "store/ProgressCallback.h"

#include <QByteArray>

namespace metrolog {

// How far a long step of a command has come, as "exporting: 45 %" on
// standard error kept up to date in place, when standard error is a
// terminal; elsewhere (a log, a pipe) nothing, so that only the messages
// get there.
class TerminalProgress
{
public:
    // `what` names the step ("exporting").
    explicit TerminalProgress(const char *what);
    ~TerminalProgress();
    TerminalProgress(const TerminalProgress &) = delete;
    TerminalProgress &operator=(const TerminalProgress &) = delete;

    // The callback to give the step; it never stops it.
    ProgressCallback callback();
    // Takes the line off the terminal, before any message follows.
    void clear();

private:
    void show(std::int64_t done, std::int64_t total);

    const bool mTerminal;
    const QByteArray mWhat;
    int mShown = -1;
};

} // namespace metrolog
