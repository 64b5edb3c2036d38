#pragma once

namespace metrolog {

// SIGINT and SIGTERM ask the tool to stop; the loops poll stopRequested().
// The handlers leave blocking sleeps early (no SA_RESTART).
void installStopSignalHandlers();
bool stopRequested();

} // namespace metrolog
