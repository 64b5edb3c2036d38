#include "StopSignal.h"

#include <csignal>

namespace metrolog {

namespace {

volatile std::sig_atomic_t stopFlag = 0;

void onStopSignal(int)
{
    stopFlag = 1;
}

} // namespace

void installStopSignalHandlers()
{
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool stopRequested()
{
    return stopFlag != 0;
}

} // namespace metrolog
