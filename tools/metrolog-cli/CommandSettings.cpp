#include "CommandSettings.h"

#include "CommandLine.h"

#include "store/JournalFolder.h"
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

void applyRecordSettings(const Settings &settings, RecordingState &state, const QString &journalFolder)
{
    state.MaxCounts = settings.maxCounts;
    state.MaxRecords = settings.maxRecords;
    if (!journalFolder.isEmpty())
        JournalFolder(journalFolder).prune(settings.keepRecordings);
}

} // namespace metrolog
