#pragma once

#include <QStringList>
#include <initializer_list>

namespace metrolog {

// The subcommands of metrolog-cli; each takes the arguments after its name
// and returns the process exit status.
int runSimulate(const QStringList &arguments);
int runDecode(const QStringList &arguments);
int runRecord(const QStringList &arguments);
int runExport(const QStringList &arguments);
int runStats(const QStringList &arguments);
int runPlot(const QStringList &arguments);
// plot draws with Qt GUI, so it makes its own application, headless.
int runPlotProgram(int argc, char **argv);

// What each subcommand takes, as the usage text shows it (continuation lines
// indented to follow "usage: ").
extern const char SimulateUsage[];
extern const char DecodeUsage[];
extern const char RecordUsage[];
extern const char ExportUsage[];
extern const char StatsUsage[];
extern const char PlotUsage[];

// What each subcommand does, and each of its options with its default:
// the rest of its --help.
extern const char SimulateHelp[];
extern const char DecodeHelp[];
extern const char RecordHelp[];
extern const char ExportHelp[];
extern const char StatsHelp[];
extern const char PlotHelp[];

// Writes the usage text of the given subcommands to standard output;
// returns 0, the exit status of --help.
int printUsage(std::initializer_list<const char *> commands);

// Writes a subcommand's usage and, after a blank line, its help text to
// standard output; returns 0.
int printHelp(const char *usage, const char *help);

// Writes "metrolog-cli: message" as one line to standard error; returns the
// exit status to use (1 for failures, 2 for bad usage).
int reportError(const QString &message, int status = 1);

// Tells on standard error how many damaged frames the stream held, if any:
// where a user looks when a stream gave fewer readings than expected.
void reportDroppedFrames(qint64 droppedFrames);

} // namespace metrolog
