#pragma once

#include "settings/Settings.h"

#include <QString>

#include <optional>

namespace metrolog {

class CommandLine;
struct RecordingState;

// The window's settings file (Settings::defaultPath()) for the commands that
// record or export, with the command line's --max-counts over [UT71]
// maxcounts. Nothing, and line.error() set, when --max-counts is no whole
// number in its range.
std::optional<Settings> commandSettings(CommandLine &line);

// Sets up a recording as the window does when it opens: counts above
// maxcounts are recorded as OL and the recording stops at maxrecords
// samples. (The journal folder keeps keeprecordings: setUpJournal.)
void applyRecordSettings(const Settings &settings, RecordingState &state);

} // namespace metrolog
