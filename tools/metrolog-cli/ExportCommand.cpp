/*
 * Implements export: it checks --output and --max-counts, opens the recording with RecordingFile,
 * and passes it through RecordExporter to the format chosen by the output's extension while a
 * terminal progress line runs. A negative result from Save is a failure, reported with
 * ResultMessage and exit 1. Zero is an empty recording, told on standard error, and a positive
 * result is told on standard output, both with exit 0.
 */
#include "CommandLine.h"
#include "CommandSettings.h"
#include "Commands.h"
#include "OutputFiles.h"
#include "TerminalProgress.h"

#include "files/FileNameBytes.h"
#include "store/RecordExporter.h"
#include "store/Recorder.h"
#include "store/RecordingFile.h"
#include "store/RecordingState.h"

#include <cstdio>
#include <optional>

namespace metrolog {

const char ExportUsage[] = "metrolog-cli export RECORDING.db --output FILE [--max-counts N]\n";
const char ExportHelp[] =
    "Writes a recording (a journal, or a database the program exported) to FILE as the\n"
    "window's export does.\n"
    "\n"
    "  RECORDING.db        the recording to export\n"
    "  --output FILE       the file to write, as .txt, .csv, .db or .xlsx by its extension\n"
    "                      (required)\n"
    "  --max-counts N      counts above N are written as OL (default: [UT71] maxcounts of\n"
    "                      ~/.config/Metrolog/Metrolog.ini, else 20000)\n"
    "\n"
    "Ctrl+C, SIGTERM or SIGHUP stop it at once, leaving an earlier FILE as it was.\n"
    "Exit status: 0 written, 1 the recording could not be read or FILE not written,\n"
    "2 bad usage.\n";

int runExport(const QStringList &arguments)
{
    CommandLine line(arguments, {QStringLiteral("output"), QStringLiteral("max-counts")});
    // Help is checked before validity, so --help wins even next to an unknown option.
    if (line.helpRequested())
        return printHelp(ExportUsage, ExportHelp);
    if (!line.isValid())
        return reportError(line.error(), 2);
    // This can still fail after the line parsed, on a --max-counts outside the int32 range.
    const std::optional<Settings> settings = commandSettings(line);
    if (!settings)
        return reportError(line.error(), 2);
    const std::optional<QString> output = line.option(QStringLiteral("output"));
    if (line.operands().size() != 1 || !output)
        return reportError(QStringLiteral("export takes one RECORDING.db and --output FILE; see --help"), 2);
    if (!hasExportExtension(*output))
        return reportError(extensionError(*output), 2);

    // The rows go from the file to the output a block at a time: a
    // recording of any length costs the same memory.
    const QString recording = line.operands().front();
    // Checked before the recording is opened or anything written, so the recording cannot be
    // chosen as the file to write.
    if (sameFile(recording, *output))
        return reportError(QStringLiteral("--output %1 is the recording read; give another name").arg(*output), 2);
    RecordingFile file;
    const QString why = file.openRecording(recording);
    if (!why.isEmpty())
        return reportError(QStringLiteral("%1 is not a recording: %2").arg(recording, why));
    // Skipped rows are only warned about; the export goes on and reportError's status is ignored.
    if (file.skippedRows() > 0)
        reportError(Recorder::skippedRowsMessage(file.skippedRows(), recording));
    RecordingState state;
    // Only MaxCounts is copied into the state the exporter reads; values above it are written as
    // OL.
    state.MaxCounts = settings->maxCounts;
    RecordExporter exporter(file, state, [](const QString &message) {
        writeError(QStringLiteral("metrolog-cli: ") + message + QLatin1Char('\n'));
    });
    // A journal describes its recording on a workbook's sheet About.
    TerminalProgress exporting("exporting");
    exporter.setProgress(exporting.callback());
    const int written = exporter.Save(*output, recording);
    // The progress line is cleared before any result or error message, so the two do not share a
    // line.
    exporting.clear();
    if (written < 0)
        return reportError(RecordExporter::ResultMessage(written, *output, exporter.errorText()));
    // An empty recording writes the header alone (a workbook not at all), as
    // the window does, and says so.
    std::fprintf(written > 0 ? stdout : stderr, "%s\n", qPrintable(readableFileName(RecordExporter::ResultMessage(written, *output))));
    return 0;
}

} // namespace metrolog
