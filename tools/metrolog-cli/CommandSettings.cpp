/*
 * Builds a command's Settings from the window's settings file, replacing maxcounts only when
 * --max-counts was actually given, and copies the recording limits into a RecordingState.
 */
#include "CommandSettings.h"

#include "CommandLine.h"

#include "store/RecordingState.h"

namespace metrolog {

std::optional<Settings> commandSettings(CommandLine &line)
{
    const std::optional<std::int32_t> maxCounts = maxCountsOption(line);
    if (!maxCounts)
        return std::nullopt;
    Settings settings = Settings::load(Settings::defaultPath());
    if (line.option(QStringLiteral("max-counts")))
        settings.maxCounts = *maxCounts;
    return settings;
}

void applyRecordSettings(const Settings &settings, RecordingState &state)
{
    state.MaxCounts = settings.maxCounts;
    state.MaxRecords = settings.maxRecords;
}

} // namespace metrolog
