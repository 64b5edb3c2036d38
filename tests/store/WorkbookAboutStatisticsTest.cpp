/*
 * Checks that exporting a recording to a workbook fills its About sheet with the recording's
 * statistics. A synthetic recording is written to a database file, and the program's own
 * RecordingStatistics computes the reference figures from the same rows. The file is then opened
 * and saved through RecordExporter. A python3/openpyxl child process reads the About sheet back as
 * JSON cells, and each gap figure and per-quantity row is compared with the reference.
 */
#include "StatisticsRecording.h"

#include "store/RecordExporter.h"
#include "store/RecordingFile.h"
#include "store/RecordingState.h"
#include "store/RecordingStatistics.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace metrolog {
namespace {

// The cells of the sheet About as openpyxl reads them, a row per element,
// each cell [kind, value]: "n" a number, "d" a date-time (as SDATE text),
// "s" a text, null an empty cell.
QJsonArray aboutCells(const QString &book)
{
    // Needs /usr/bin/python3 with openpyxl installed. If the process fails or runs past 60 s, the
    // error is reported and an empty sheet is returned, so the lookups below fail too.
    QProcess reader;
    reader.start("/usr/bin/python3",
                 {"-c",
                  "import json, sys, openpyxl\n"
                  "def cell(c):\n"
                  "    if c.value is None: return None\n"
                  "    if c.is_date: return ['d', c.value.strftime('%Y-%m-%d %H:%M:%S')]\n"
                  "    return ['n' if c.data_type == 'n' else 's', c.value]\n"
                  "sheet = openpyxl.load_workbook(sys.argv[1])['About']\n"
                  "print(json.dumps([[cell(c) for c in row] for row in sheet.iter_rows()]))\n",
                  book});
    if (!reader.waitForFinished(60000) || reader.exitCode() != 0) {
        ADD_FAILURE() << reader.readAllStandardError().toStdString();
        return {};
    }
    return QJsonDocument::fromJson(reader.readAllStandardOutput()).array();
}

QJsonValue cellAt(const QJsonArray &row, int column)
{
    // A row shorter than column yields a null value, which reads as an empty cell.
    return column < row.size() ? row[column] : QJsonValue();
}

void expectNumber(const QJsonValue &cell, double expected, const char *what, const QString &unit)
{
    // A NaN or infinite expectation means the cell must be empty. Otherwise the tolerance is
    // 1e-12, relative to |expected| above 1 and absolute below it.
    if (!std::isfinite(expected)) {
        EXPECT_TRUE(cell.isNull()) << what << " of " << qPrintable(unit);
        return;
    }
    const QJsonArray pair = cell.toArray();
    ASSERT_EQ(pair.at(0).toString(), "n") << what << " of " << qPrintable(unit) << " is no number cell";
    EXPECT_NEAR(pair.at(1).toDouble(), expected, 1e-12 * std::max(1.0, std::abs(expected)))
        << what << " of " << qPrintable(unit);
}

void expectCell(const QJsonValue &cell, const char *kind, const QString &expected, const char *what,
                const QString &unit)
{
    // Empty expected text means an empty cell; otherwise both the cell kind and its text must
    // match.
    if (expected.isEmpty()) {
        EXPECT_TRUE(cell.isNull()) << what << " of " << qPrintable(unit);
        return;
    }
    EXPECT_EQ(cell.toArray().at(0).toString(), kind) << what << " of " << qPrintable(unit);
    EXPECT_EQ(cell.toArray().at(1).toString(), expected) << what << " of " << qPrintable(unit);
}

// A recording of volts, a current (milli- and microamps) and a power, with
// overloads and gaps, exported from its file: the sheet About holds the
// gaps and, per quantity, the figures of the recording's statistics, as
// number and date-time cells.
TEST(WorkbookAbout, HoldsTheStatisticsOfTheWholeRecording)
{
    // 700 rows give 100 per segment.
    const std::vector<StatisticsRow> rows = statisticsRecording(700);
    RecordingStatistics expected(StatisticsMaxCounts, StatisticsInterval);
    for (const StatisticsRow &row : rows)
        expected.add(row.record);
    const std::vector<QuantityStatistics> &quantities = expected.quantities();
    // These preconditions ensure the data covers several quantities, a gap, and an overloaded
    // current with a charge, so the checks below exercise them.
    ASSERT_GE(quantities.size(), 2u);
    ASSERT_GT(expected.gapCount(), 0);
    ASSERT_TRUE(std::any_of(quantities.begin(), quantities.end(),
                            [](const QuantityStatistics &q) { return q.overloads > 0 && q.integralUnit == "Ah"; }));

    QTemporaryDir dir;
    const QString recording = dir.filePath(QStringLiteral("recording.db"));
    {
        SqliteDatabase database;
        ASSERT_TRUE(database.open(recording));
        ASSERT_TRUE(writeStatisticsRecording(database, rows));
    }
    RecordingFile file;
    // An empty message means the recording opened.
    ASSERT_EQ(file.openRecording(recording), QString());
    RecordingState state;
    // The state uses the same count limit and interval as the reference statistics.
    state.MaxCounts = StatisticsMaxCounts;
    state.RecordInterval = StatisticsInterval;
    RecordExporter exporter(file, state, [](const QString &) {});
    const QString book = dir.filePath(QStringLiteral("recording.xlsx"));
    // Save is expected to return the number of rows exported, all of them.
    ASSERT_EQ(exporter.Save(book), int(rows.size()));

    const QJsonArray sheet = aboutCells(book);
    // Finds the row whose first cell holds label; if there is none, it reports a failure and
    // returns an empty row.
    const auto labelled = [&](const char *label) {
        for (const QJsonValue &row : sheet)
            if (cellAt(row.toArray(), 0).toArray().at(1).toString() == QLatin1String(label))
                return row.toArray();
        ADD_FAILURE() << "no row " << label;
        return QJsonArray();
    };
    expectNumber(cellAt(labelled("Gaps"), 1), double(expected.gapCount()), "gaps", "the recording");
    expectNumber(cellAt(labelled("Time in gaps (s)"), 1), double(expected.gapSeconds()), "gap time", "the recording");

    int header = 0;
    while (header < sheet.size() && cellAt(sheet[header].toArray(), 0).toArray().at(1).toString() != "Quantity")
        ++header;
    // After the header row labelled "Quantity" there must be exactly one row per quantity, in the
    // reference order, and nothing else.
    ASSERT_EQ(sheet.size(), header + 1 + int(quantities.size()));
    for (std::size_t i = 0; i < quantities.size(); ++i) {
        const QuantityStatistics &q = quantities[i];
        // A quantity with every sample overloaded has no measured values, so its minimum, maximum
        // and mean cells must be empty.
        const bool measured = q.measured > 0;
        const double none = NAN;
        const QJsonArray row = sheet[header + 1 + int(i)].toArray();
        expectCell(cellAt(row, 0), "s", q.unit, "unit", q.unit);
        expectNumber(cellAt(row, 1), double(q.samples), "samples", q.unit);
        expectNumber(cellAt(row, 2), double(q.overloads), "overloads", q.unit);
        expectNumber(cellAt(row, 3), measured ? q.minimum : none, "minimum", q.unit);
        expectCell(cellAt(row, 4), "d", q.minimumTime, "minimum's time", q.unit);
        expectNumber(cellAt(row, 5), measured ? q.maximum : none, "maximum", q.unit);
        expectCell(cellAt(row, 6), "d", q.maximumTime, "maximum's time", q.unit);
        expectNumber(cellAt(row, 7), measured ? q.mean : none, "mean", q.unit);
        expectNumber(cellAt(row, 8), q.standardDeviation(), "standard deviation", q.unit);
        expectCell(cellAt(row, 9), "d", q.firstTime, "first", q.unit);
        expectCell(cellAt(row, 10), "d", q.lastTime, "last", q.unit);
        // Volts have no integral unit, so their charge-or-energy cell must be empty.
        expectNumber(cellAt(row, 11), q.integralUnit.isEmpty() ? none : q.integral, "charge or energy", q.unit);
        expectCell(cellAt(row, 12), "s", q.integralUnit, "unit of the charge or energy", q.unit);
    }
}

} // namespace
} // namespace metrolog
