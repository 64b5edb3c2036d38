/*
 * Prints the statistics of one recording for the stats command. runStats strips --json and parses
 * the remaining options and the single operand. It turns --from and --to into RecordingTime ends,
 * opens the recording, and gives it to RecordingFileStatistics together with the max-counts
 * setting, the journal's record interval when JournalFolder finds one, and the span. The
 * RecordingStatistics that read() returns is printed once on standard output, either as a table by
 * table() or as one JSON line by json(). Both show minimum, maximum and mean only for a quantity
 * with measured samples, and the integral only when it has an integral unit.
 */
#include "CommandLine.h"
#include "CommandSettings.h"
#include "Commands.h"

#include "store/JournalFolder.h"
#include "store/Recorder.h"
#include "store/RecordingFile.h"
#include "store/RecordingFileStatistics.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <cstdio>
#include <optional>

namespace metrolog {

const char StatsUsage[] =
    "metrolog-cli stats RECORDING.db [--from TIME] [--to TIME] [--json] [--max-counts N]\n";
const char StatsHelp[] =
    "Prints the statistics of a recording (a journal, or a database the program exported):\n"
    "per quantity (unit and coupling as the table shows them) the samples, overloads,\n"
    "minimum and maximum with their times, mean, sample standard deviation, first and last\n"
    "time, and for a current its charge (Ah), for a power its energy (Wh); for the whole\n"
    "recording the gaps (where the charts break their lines) and their time. Values are\n"
    "in the unit of the quantity's first sample; overloads (OL) are counted, not measured.\n"
    "\n"
    "  RECORDING.db        the recording to read\n"
    "  --from TIME         the first sample counted: \"YYYY-MM-DD HH:MM:SS\" (local time) or\n"
    "                      seconds since the first sample (default: the first sample)\n"
    "  --to TIME           the last sample counted, as --from, included (default: the last)\n"
    "  --json              print one JSON object instead of the table\n"
    "  --max-counts N      counts above N are overloads (OL) (default: [UT71] maxcounts of\n"
    "                      ~/.config/Metrolog/Metrolog.ini, else 20000)\n"
    "\n"
    "Exit status: 0 printed, 1 the recording could not be read, 2 bad usage.\n";

namespace {

QString number(double value)
{
    return QString::number(value, 'g', 10);
}

// JSON has no NaN or infinity, so a non-finite value is written as null instead of an invalid
// number.
QJsonValue jsonNumber(double value)
{
    return std::isfinite(value) ? QJsonValue(value) : QJsonValue();
}

// An empty time is what fromTime() gives for a span without samples, as table() relies on; here it
// becomes null.
QJsonValue jsonText(const QString &text)
{
    return text.isEmpty() ? QJsonValue() : QJsonValue(text);
}

// Builds one object per quantity, in the order quantities() yields them, then wraps them with the
// span and the gaps.
QByteArray json(const RecordingStatistics &statistics)
{
    QJsonArray quantities;
    for (const QuantityStatistics &quantity : statistics.quantities()) {
        // measured counts the samples that carry a value, which excludes overloads. With none,
        // min, max and mean are null, while samples, overloads, first and last are still written.
        const bool measured = quantity.measured > 0;
        QJsonObject object;
        object.insert(QStringLiteral("unit"), quantity.unit);
        object.insert(QStringLiteral("samples"), qint64(quantity.samples));
        object.insert(QStringLiteral("overloads"), qint64(quantity.overloads));
        object.insert(QStringLiteral("min"), measured ? QJsonObject{{QStringLiteral("value"), quantity.minimum},
                                                                    {QStringLiteral("time"), quantity.minimumTime}}
                                                      : QJsonValue());
        object.insert(QStringLiteral("max"), measured ? QJsonObject{{QStringLiteral("value"), quantity.maximum},
                                                                    {QStringLiteral("time"), quantity.maximumTime}}
                                                      : QJsonValue());
        object.insert(QStringLiteral("mean"), measured ? QJsonValue(quantity.mean) : QJsonValue());
        object.insert(QStringLiteral("stddev"), jsonNumber(quantity.standardDeviation()));
        object.insert(QStringLiteral("first"), quantity.firstTime);
        object.insert(QStringLiteral("last"), quantity.lastTime);
        // The integral is an object only for quantities with an integral unit (Ah for a current,
        // Wh for a power, per the help); other quantities get null.
        object.insert(QStringLiteral("integral"),
                      quantity.integralUnit.isEmpty()
                          ? QJsonValue()
                          : QJsonObject{{QStringLiteral("value"), quantity.integral},
                                        {QStringLiteral("unit"), quantity.integralUnit}});
        quantities.append(object);
    }
    const QJsonObject object{
        {QStringLiteral("from"), jsonText(statistics.fromTime())},
        {QStringLiteral("to"), jsonText(statistics.toTime())},
        {QStringLiteral("gaps"), QJsonObject{{QStringLiteral("count"), qint64(statistics.gapCount())},
                                             {QStringLiteral("seconds"), qint64(statistics.gapSeconds())}}},
        {QStringLiteral("quantities"), quantities}};
    // Compact keeps the whole object on one line, and the trailing newline ends that line for
    // line-based tools.
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

QString table(const RecordingStatistics &statistics)
{
    // An empty fromTime marks a span with no samples, so the gap and quantity lines are skipped
    // entirely.
    if (statistics.fromTime().isEmpty())
        return QStringLiteral("No samples in the span.\n");
    QString text = QStringLiteral("From       %1\nTo         %2\nGaps       %3 (%4 s)\n")
                       .arg(statistics.fromTime(), statistics.toTime())
                       .arg(statistics.gapCount())
                       .arg(statistics.gapSeconds());
    for (const QuantityStatistics &quantity : statistics.quantities()) {
        const QString &unit = quantity.unit;
        // Example: 250 samples with 1 overload print "samples    250 (1 overload)"; with 3
        // overloads the text reads "(3 overloads)".
        text += QStringLiteral("\n%1\n  samples    %2 (%3 %4)\n")
                    .arg(unit)
                    .arg(quantity.samples)
                    .arg(quantity.overloads)
                    .arg(quantity.overloads == 1 ? QStringLiteral("overload") : QStringLiteral("overloads"));
        // This is the same measured gate as in json(): a quantity of only overloads shows no
        // minimum, maximum, mean or deviation.
        if (quantity.measured > 0) {
            text += QStringLiteral("  minimum    %1 %2 at %3\n").arg(number(quantity.minimum), unit, quantity.minimumTime);
            text += QStringLiteral("  maximum    %1 %2 at %3\n").arg(number(quantity.maximum), unit, quantity.maximumTime);
            text += QStringLiteral("  mean       %1 %2\n").arg(number(quantity.mean), unit);
            const double deviation = quantity.standardDeviation();
            // A non-finite deviation prints as "-" with no unit after it.
            text += QStringLiteral("  std dev    %1\n")
                        .arg(std::isfinite(deviation) ? number(deviation) + QLatin1Char(' ') + unit : QStringLiteral("-"));
        }
        text += QStringLiteral("  first      %1\n  last       %2\n").arg(quantity.firstTime, quantity.lastTime);
        // Only Ah is labelled a charge; any other integral unit is labelled an energy. Both labels
        // are padded to ten characters, so the value starts in the same column as on the other
        // rows.
        if (!quantity.integralUnit.isEmpty())
            text += QStringLiteral("  %1 %2 %3\n")
                        .arg(quantity.integralUnit == QLatin1String("Ah") ? QStringLiteral("charge    ")
                                                                           : QStringLiteral("energy    "),
                             number(quantity.integral), quantity.integralUnit);
    }
    return text;
}

} // namespace

int runStats(const QStringList &arguments)
{
    // --json takes no value, which CommandLine's options all do.
    QStringList rest = arguments;
    // removeAll drops every --json, so giving it twice is accepted; the rest goes to CommandLine
    // with the three options that take values.
    const bool asJson = rest.removeAll(QStringLiteral("--json")) > 0;
    CommandLine line(rest, {QStringLiteral("from"), QStringLiteral("to"), QStringLiteral("max-counts")});
    // Help is checked before validity, so when it is requested no usage error is printed.
    if (line.helpRequested())
        return printHelp(StatsUsage, StatsHelp);
    if (!line.isValid())
        return reportError(line.error(), 2);
    // commandSettings supplies maxCounts; when it fails, the reason is in line.error() and the
    // exit status is 2, as for bad usage.
    const std::optional<Settings> settings = commandSettings(line);
    if (!settings)
        return reportError(line.error(), 2);
    if (line.operands().size() != 1)
        return reportError(QStringLiteral("stats takes one RECORDING.db; see --help"), 2);
    // ends[0] is --from and ends[1] is --to; an option that is not given leaves its end empty for
    // setSpan.
    std::optional<RecordingTime> ends[2];
    const QString names[2] = {QStringLiteral("from"), QStringLiteral("to")};
    for (int i = 0; i < 2; ++i) {
        const std::optional<QString> text = line.option(names[i]);
        if (!text)
            continue;
        ends[i] = RecordingTime::fromText(*text);
        // Text that RecordingTime cannot parse is bad usage (status 2), reported before the
        // recording is opened.
        if (!ends[i])
            return reportError(QStringLiteral("option --%1 needs \"YYYY-MM-DD HH:MM:SS\" or seconds since the first "
                                              "sample, not \"%2\"")
                                   .arg(names[i], *text),
                               2);
    }

    const QString recording = line.operands().front();
    RecordingFile file;
    // openRecording returns an empty string on success, otherwise the reason, which is reported
    // with reportError's default status.
    const QString why = file.openRecording(recording);
    if (!why.isEmpty())
        return reportError(QStringLiteral("%1 is not a recording: %2").arg(recording, why));
    // Skipped rows only produce a warning on standard error: the status returned is dropped and
    // the statistics are still printed.
    if (file.skippedRows() > 0)
        reportError(Recorder::skippedRowsMessage(file.skippedRows(), recording));
    RecordingFileStatistics reader(file, settings->maxCounts);
    // When the recording belongs to a journal folder, its summary supplies the record interval;
    // otherwise setRecordInterval is never called.
    if (const std::optional<JournalSummary> journal = JournalFolder::read(recording))
        reader.setRecordInterval(journal->interval);
    reader.setSpan(ends[0], ends[1]);
    // An empty result means reading failed, and errorText() then holds the reason.
    const std::optional<RecordingStatistics> statistics = reader.read();
    if (!statistics)
        return reportError(QStringLiteral("%1 could not be read: %2").arg(recording, reader.errorText()));
    // Standard output is written only here, after every check, so any error leaves it empty. The
    // table is converted to the local encoding first.
    if (asJson)
        std::fputs(json(*statistics).constData(), stdout);
    else
        std::fputs(table(*statistics).toLocal8Bit().constData(), stdout);
    return 0;
}

} // namespace metrolog
