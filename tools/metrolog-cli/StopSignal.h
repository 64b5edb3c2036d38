#pragma once

namespace metrolog {

// SIGINT, SIGTERM and SIGHUP ask the tool to stop; the loops poll stopRequested().
// The handlers leave blocking sleeps early (no SA_RESTART).
void installStopSignalHandlers();
bool stopRequested();
// Asks the loops to stop as a stop signal does, for a cause that is no signal.
void requestStop();

// A reader of standard output that goes away shows as a failed write
// (EPIPE) instead of killing the process before it can end its work.
void ignoreBrokenPipe();

// The exit status of a run that the stop signal cut short: 128 plus the
// signal's number, as a shell reports a process the signal ended.
int interruptedStatus();

} // namespace metrolog
