#include "StopSignal.h"

#include <csignal>

namespace metrolog {

namespace {

volatile std::sig_atomic_t stopSignal = 0;
bool stopAsked = false;

void onStopSignal(int signal)
{
    stopSignal = signal;
}

} // namespace

void installStopSignalHandlers()
{
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // A closed terminal or an ended login session ends the tool the same way.
    sigaction(SIGHUP, &action, nullptr);
}

bool stopRequested()
{
    return stopSignal != 0 || stopAsked;
}

void requestStop()
{
    stopAsked = true;
}

void ignoreBrokenPipe()
{
    std::signal(SIGPIPE, SIG_IGN);
}

int interruptedStatus()
{
    return 128 + stopSignal;
}

} // namespace metrolog
