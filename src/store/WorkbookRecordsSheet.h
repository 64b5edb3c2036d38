#pragma once

#include "store/RecordingStatistics.h"
#include "store/WorkbookRecordCells.h"

#include <QStringList>

#include <xlsxwriter.h>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace metrolog {

class SqliteStatement;
class WorkbookErrors;

// The sheet Records of a workbook export: a bold header row that stays in
// view, then one row per record in the order the statement gives them,
// with DATE as a date-time cell, SECONDS, VALUE, UNIT, ACDC, AUTO and BASE
// VALUE, under an autofilter. It also finds what the sheets Chart and
// About show of the records, the statistics of the recording among them,
// as it writes them.
class WorkbookRecordsSheet
{
public:
    enum Column : lxw_col_t {
        DateColumn, SecondsColumn, ValueColumn, UnitColumn, AcdcColumn, AutoColumn, BaseValueColumn
    };
    static constexpr const char *Name = "Records";
    // Units named in the chart's title before it is cut short.
    static constexpr int TitleUnits = 3;
    // The most series a chart may have in Excel. The chart draws each
    // stretch of the recording between gaps and changes of quantity as a
    // series of its own; past this many, the last series takes the rest of
    // the rows.
    static constexpr std::size_t MaxChartSeries = 255;

    // A sample's local time as a date-time cell holds it, and as whole
    // seconds counted as if every day had 86400 of them, which is how the
    // table and zoom windows count SECONDS.
    struct SampleTime {
        double serial = 0;
        std::int64_t seconds = 0;
        // The time at this strftime('%s'); nothing before 1900, which a
        // spreadsheet cannot show.
        static std::optional<SampleTime> at(std::int64_t seconds);
    };

    // What the rows written hold.
    struct Summary {
        std::int64_t rows = 0;
        std::int64_t overloads = 0;
        std::optional<SampleTime> first;
        std::optional<SampleTime> last;
        // The base units in the order they came, the first TitleUnits and
        // one more.
        QStringList units;
        // Where each series of the chart starts: the first row, and a row
        // after a gap in time or with another quantity than the row before.
        std::vector<std::int64_t> seriesStarts;
        // The whole recording's statistics, over the rows with a date, as
        // metrolog-cli stats gives them; set by writeRows().
        std::optional<RecordingStatistics> statistics;
    };

    enum class Outcome { Written, Cancelled, Unreadable, Unwritten };

    // `bold` is the header's format, `dateTime` DATE's.
    WorkbookRecordsSheet(lxw_workbook *book, lxw_worksheet *sheet, lxw_format *bold, lxw_format *dateTime);

    // The column widths, the header row and its pane, before the rows;
    // false when the library did not take them.
    bool writeHeader();

    // The rows of `select`, at most `count`; `fast` writes them into the
    // library's file of rows where WorkbookFastRows allows it. Samples
    // further apart than `interval` allows start a new series; DIGITS over
    // `maxCounts` is an overload. `goesOn` is asked before each row with the
    // rows written so far; Cancelled when it said no. Unreadable when the
    // read of the rows broke off.
    Outcome writeRows(SqliteStatement &select, std::int64_t count, std::int32_t interval,
                      std::int32_t maxCounts, bool fast, const std::function<bool(std::int64_t)> &goesOn);

    // After the rows: writes out the last of them and puts the autofilter
    // over them. False when the rows did not all get there.
    bool finish(WorkbookErrors &errors);

    const Summary &summary() const { return mSummary; }
    // The rows given that the sheet holds, and whether they went into the
    // file of rows, whose bytes finish() then knows.
    std::int64_t rowsInSheet() const { return mCells ? mCells->rowsInSheet() : 0; }
    bool fast() const { return mCells && mCells->fast(); }
    std::int64_t rowBytes() const { return mRowBytes; }

private:
    // The number format of a VALUE cell, "0", "0.0", "0.00" and so on, made
    // when first needed: a cell shows the value with the decimals the text
    // exports write for it, which are those the meter's display showed.
    // None (General) beyond MostFormatDecimals; false when the format could
    // not be made.
    bool decimalFormat(int decimals, lxw_format **format);

    lxw_workbook *mBook;
    lxw_worksheet *mSheet;
    lxw_format *mBold;
    lxw_format *mDateTime;
    std::optional<WorkbookRecordCells> mCells;
    // The most decimals a number format shows; a VALUE with more (only a
    // row that no meter wrote has them) keeps the General format.
    static constexpr int MostFormatDecimals = 30;
    std::array<lxw_format *, MostFormatDecimals + 1> mDecimalFormats{};
    Summary mSummary;
    std::int64_t mRowBytes = 0;
};

} // namespace metrolog
