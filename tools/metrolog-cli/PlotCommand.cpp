#include "CommandLine.h"
#include "CommandSettings.h"
#include "Commands.h"
#include "OutputFiles.h"

#include "files/FileNameBytes.h"
#include "files/UnfinishedFiles.h"
#include "plot/FigureCore.h"
#include "plot/Graph.h"
#include "store/JournalFolder.h"
#include "store/RecordStore.h"
#include "store/RecordingFile.h"
#include "store/Recorder.h"
#include "store/RecordingUpdate.h"
#include "store/SystemClock.h"
#include "store/RecordingState.h"
#include "store/RecordingStream.h"
#include "store/SampleDate.h"
#include "views/ChartNavigation.h"
#include "views/ChartPicture.h"
#include "views/ChartState.h"
#include "views/ZoomChart.h"
#include "views/ZoomRecording.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>

#include <cstdio>
#include <optional>

namespace metrolog {

const char PlotUsage[] =
    "metrolog-cli plot RECORDING.db --output FILE [--size WIDTHxHEIGHT] [--from TIME]\n"
    "                  [--to TIME] [--title TEXT] [--max-counts N]\n";
const char PlotHelp[] =
    "Draws the zoom window's chart of a recording (a journal, or a database the program\n"
    "exported), or of a span of it, as a picture, without a display.\n"
    "\n"
    "  RECORDING.db          the recording to draw\n"
    "  --output FILE         the picture to write, as .png, .svg or .pdf by its extension\n"
    "                        (required)\n"
    "  --size WIDTHxHEIGHT   the picture's size in pixels (PNG) or points (SVG, PDF)\n"
    "                        (default: 668x477, the zoom window's chart)\n"
    "  --from TIME           the span's first second (default: the first sample)\n"
    "  --to TIME             the span's last second (default: the last sample)\n"
    "  --title TEXT          a title above the chart (default: none)\n"
    "  --max-counts N        counts above N are drawn as OL, a break in the line (default:\n"
    "                        [UT71] maxcounts of ~/.config/Metrolog/Metrolog.ini, else 20000)\n"
    "\n"
    "TIME is a local date and time, YYYY-MM-DD HH:MM:SS, or seconds since the first sample.\n"
    "Exit status: 0 written, 1 the recording could not be read or FILE not written,\n"
    "2 bad usage.\n";

namespace {

// The zoom window's chart.
constexpr int DefaultWidth = 668;
constexpr int DefaultHeight = 477;
// Larger pictures are no chart anyone reads and would take the memory of
// a screen the size of a wall.
constexpr int LargestSide = 20000;

std::optional<QSize> parseSize(const QString &text)
{
    static const QRegularExpression form(QStringLiteral("^(\\d{1,5})[xX](\\d{1,5})$"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const int width = match.captured(1).toInt();
    const int height = match.captured(2).toInt();
    if (width < 1 || height < 1 || width > LargestSide || height > LargestSide)
        return std::nullopt;
    return QSize(width, height);
}

// SECONDS (seconds since the earliest sample) of a TIME: a number of
// seconds since the first sample, or a date and time as SDATE holds it,
// counted from `firstDate`, the strftime('%s') of the first sample's SDATE.
std::optional<std::int64_t> parseTime(const QString &text, std::int64_t firstSecond, std::int64_t firstDate)
{
    bool number = false;
    const double seconds = text.trimmed().toDouble(&number);
    if (number && seconds >= 0.0 && seconds < 1e12)
        return firstSecond + static_cast<std::int64_t>(seconds);
    const QByteArray bytes = text.trimmed().toLatin1();
    const std::optional<std::int64_t> date = sampleSecond(bytes.constData(), bytes.size());
    if (!date)
        return std::nullopt;
    return firstSecond + (*date - firstDate);
}

// The recording as the chart draws it, with its first sample's SECONDS
// and the strftime('%s') of its SDATE, for the span's TIMEs.
struct PlotInput {
    ZoomRecording recording;
    std::int64_t firstSecond = 0;
    std::int64_t firstDate = 0;
    // Rows or events left out as unreadable.
    QString warning;
};

// Reads a recording as the program writes it (sample dates, recorded in
// time order) straight from its file into the chart's arrays, and fits
// the value axis as opening it in the window would. Most of a plot's time
// went into restoring the file into a store first. False, with nothing
// read, for any other file, which the store's query must put in order, and
// when the file cannot be read: readThroughStore says why.
bool readStraight(const QString &path, ChartState &state, PlotInput &input)
{
    RecordingFile file;
    if (!file.openRecording(path).isEmpty())
        return false;
    const std::optional<std::vector<RecordStore::PlotRow>> rows = PlotRowsOfFile(file);
    if (!rows)
        return false;
    std::vector<RecordingEvent> events = file.events();
    std::int64_t skippedEvents = 0;
    if (file.hasTable("Events", RecordingEventSql::Columns)) {
        SqliteStatement count = file.database().prepare("SELECT count(*) FROM Events;");
        if (count.step() != SqliteStatement::Step::Row)
            return false;
        skippedEvents = count.columnInt64(0) - static_cast<std::int64_t>(events.size());
    }
    const std::optional<JournalSummary> journal = JournalFolder::read(path);
    const std::int32_t interval = journal ? journal->interval : Recorder::smallestStep(*rows);
    RangeFitRows(state, *rows);
    input.recording = ZoomRecording::ofPlotRows(*rows, events, interval, state.MaxCounts);
    input.firstDate = rows->empty() ? 0 : rows->front().second;
    if (const std::int64_t skipped = file.skippedRows() + skippedEvents; skipped > 0)
        input.warning = Recorder::skippedRowsMessage(skipped, QFileInfo(path).fileName());
    return true;
}

// Opens the recording into a store and fits it as the window opens a
// recording file; the error text when it cannot be read.
QString readThroughStore(const QString &path, ChartState &state, PlotInput &input)
{
    RecordStore store;
    if (!store.open())
        return QStringLiteral("cannot make the in-memory store");
    SystemClock clock;
    Recorder recorder(store, clock);
    const RecordingUpdate opened = recorder.Restore(path);
    if (!opened.accepted)
        return opened.message;
    input.warning = opened.message;
    if (const std::vector<RecordStore::PlotRow> *rows = store.plotRowsInTimeOrder())
        RangeFitRows(state, *rows);
    input.recording = ZoomRecording::read(store, recorder.state().RecordInterval, state.MaxCounts);
    RecordingStream rows(store.database(), store.plotRowsInTimeOrder());
    if (rows.open() && !rows.empty()) {
        input.firstSecond = rows.first().SECONDS;
        const QByteArray date = rows.first().SDATE.toLatin1();
        input.firstDate = sampleSecond(date.constData(), date.size()).value_or(0);
    }
    return QString();
}

} // namespace

int runPlot(const QStringList &arguments)
{
    CommandLine line(arguments, {QStringLiteral("output"), QStringLiteral("size"), QStringLiteral("from"),
                                 QStringLiteral("to"), QStringLiteral("title"), QStringLiteral("max-counts")});
    if (line.helpRequested())
        return printHelp(PlotUsage, PlotHelp);
    if (!line.isValid())
        return reportError(line.error(), 2);
    const std::optional<Settings> settings = commandSettings(line);
    if (!settings)
        return reportError(line.error(), 2);
    const std::optional<QString> output = line.option(QStringLiteral("output"));
    if (line.operands().size() != 1 || !output)
        return reportError(QStringLiteral("plot takes one RECORDING.db and --output FILE; see --help"), 2);
    if (PictureFormatOf(*output) == PictureFormat::Unknown)
        return reportError(QStringLiteral("--output %1: a picture is written as .png, .svg or .pdf").arg(*output), 2);
    QSize size(DefaultWidth, DefaultHeight);
    if (const std::optional<QString> sizeText = line.option(QStringLiteral("size"))) {
        const std::optional<QSize> parsed = parseSize(*sizeText);
        if (!parsed)
            return reportError(QStringLiteral("--size %1: give WIDTHxHEIGHT, each 1 to %2").arg(*sizeText).arg(LargestSide), 2);
        size = *parsed;
    }
    const QString recording = line.operands().front();
    if (sameFile(recording, *output))
        return reportError(QStringLiteral("--output %1 is the recording read; give another name").arg(*output), 2);

    ChartState state;
    state.DataCount = settings->dataCount;
    state.MaxCounts = settings->maxCounts;
    PlotInput input;
    if (!readStraight(recording, state, input)) {
        const QString error = readThroughStore(recording, state, input);
        if (!error.isEmpty())
            return reportError(error);
    }
    if (!input.warning.isEmpty())
        reportError(input.warning);

    ZoomSpan span;
    const std::int64_t firstSecond = input.firstSecond;
    const std::int64_t firstDate = input.firstDate;
    for (const char *name : {"from", "to"}) {
        const std::optional<QString> text = line.option(QLatin1String(name));
        if (!text)
            continue;
        const std::optional<std::int64_t> second = parseTime(*text, firstSecond, firstDate);
        if (!second)
            return reportError(QStringLiteral("--%1 %2: give YYYY-MM-DD HH:MM:SS or seconds since the first sample")
                                   .arg(QLatin1String(name), *text), 2);
        (name[0] == 'f' ? span.from : span.to) = second;
    }
    if (span.from && span.to && *span.to < *span.from)
        return reportError(QStringLiteral("--to comes before --from"), 2);

    FigureCore figure;
    PlotZoomChart(figure, input.recording, state, size.width(), size.height(), span);
    if (const std::optional<QString> title = line.option(QStringLiteral("title")))
        figure.Graph(0)->Title = *title;
    const QString error = WriteChartPicture(figure, *output, size.width(), size.height());
    if (!error.isEmpty())
        return reportError(readableFileName(error));
    std::printf("%s\n", qPrintable(readableFileName(QStringLiteral("%1 written").arg(*output))));
    return 0;
}

int runPlotProgram(int argc, char **argv)
{
    // The picture is drawn off-screen and needs no display, so the command
    // works alike on a desktop, over ssh and in a service.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    UnfinishedFiles::unlinkOnStopSignals();
    QStringList arguments;
    for (int i = 2; i < argc; ++i)
        arguments.append(fileNameFromBytes(QByteArray(argv[i])));
    return runPlot(arguments);
}

} // namespace metrolog
