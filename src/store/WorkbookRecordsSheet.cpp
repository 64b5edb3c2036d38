/*
 * Writes the sheet Records of a workbook export and gathers what the sheets Chart and About need
 * as the rows go by. writeHeader() comes first. writeRows() then reads the statement's rows once,
 * putting each into WorkbookRecordCells and recording in the Summary the first and last times,
 * base units, overloads, series starts and the recording's statistics. finish() flushes the cells
 * and puts the autofilter over the rows the Summary counted.
 */
#include "store/WorkbookRecordsSheet.h"

#include "meter/Overload.h"
#include "meter/QuantityUnit.h"
#include "meter/ValueText.h"
#include "store/RecordStore.h"
#include "store/RecordingGap.h"
#include "store/RowTexts.h"
#include "store/SampleDate.h"
#include "store/SampleRecord.h"
#include "store/SqliteStatement.h"
#include "store/WorkbookErrors.h"

#include <QByteArray>

#include <charconv>
#include <cmath>

namespace metrolog {

namespace {

// The number the text exports write for a value: rounded to the 15
// significant digits of valueText, so the cell holds exactly the decimal
// the meter showed and not the binary artefact of DIGITS * MULTIPLY
// (1.2345000000000002 for 12345 * 0.0001). to_chars and from_chars ignore
// the locale.
double exportedNumber(double value)
{
    // Scientific form with 14 digits after the point keeps 15 significant digits. 12345 * 0.0001
    // gives "1.23450000000000e+00", which reads back as 1.2345. 32 chars hold the sign, the
    // digits, the point and the exponent.
    char text[32];
    const std::to_chars_result written =
        std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, 14);
    double rounded = value;
    // from_chars leaves `rounded` untouched when it cannot parse the text, so the value then goes
    // out as it came.
    std::from_chars(text, written.ptr, rounded);
    return rounded;
}

} // namespace

std::optional<WorkbookRecordsSheet::SampleTime> WorkbookRecordsSheet::SampleTime::at(std::int64_t seconds)
{
    // There is no SampleTime when spreadsheetSerial has no serial for these seconds; the caller
    // then writes the SDATE's text instead.
    const std::optional<double> serial = spreadsheetSerial(seconds);
    if (!serial)
        return std::nullopt;
    return SampleTime{*serial, seconds};
}

WorkbookRecordsSheet::WorkbookRecordsSheet(lxw_workbook *book, lxw_worksheet *sheet, lxw_format *bold,
                                           lxw_format *dateTime)
    : mBook(book), mSheet(sheet), mBold(bold), mDateTime(dateTime)
{
}

bool WorkbookRecordsSheet::writeHeader()
{
    WorkbookErrors errors;
    // Wide enough for the header and its filter button, and for the dates.
    errors << worksheet_set_column(mSheet, DateColumn, DateColumn, 20, nullptr);
    errors << worksheet_set_column(mSheet, SecondsColumn, SecondsColumn, 11, nullptr);
    errors << worksheet_set_column(mSheet, ValueColumn, ValueColumn, 14, nullptr);
    errors << worksheet_set_column(mSheet, UnitColumn, AutoColumn, 8, nullptr);
    errors << worksheet_set_column(mSheet, BaseValueColumn, BaseValueColumn, 14, nullptr);
    const char *const header[] = {"DATE", "SECONDS", "VALUE", "UNIT", "ACDC", "AUTO", "BASE VALUE"};
    // `header` is indexed by column, which works because the Column enumerators run from 0 in the
    // header's order.
    for (lxw_col_t column = DateColumn; column <= BaseValueColumn; ++column)
        errors << worksheet_write_string(mSheet, 0, column, header[column], mBold);
    worksheet_freeze_panes(mSheet, 1, 0);
    return !errors.failed();
}

bool WorkbookRecordsSheet::decimalFormat(int decimals, lxw_format **format)
{
    *format = nullptr;
    // A count outside 0 to MostFormatDecimals is not a failure: the cell keeps General and the row
    // goes on.
    if (decimals < 0 || decimals > MostFormatDecimals)
        return true;
    lxw_format *&made = mDecimalFormats[std::size_t(decimals)];
    if (!made) {
        made = workbook_add_format(mBook);
        if (!made)
            return false;
        // 3 decimals give "0.000"; 0 gives "0", with no point.
        const QByteArray code = decimals == 0 ? QByteArray("0") : "0." + QByteArray(decimals, '0');
        format_set_num_format(made, code.constData());
    }
    *format = made;
    return true;
}

WorkbookRecordsSheet::Outcome WorkbookRecordsSheet::writeRows(SqliteStatement &select, std::int64_t count,
                                                              std::int32_t interval, std::int32_t maxCounts,
                                                              bool fast,
                                                              const std::function<bool(std::int64_t)> &goesOn)
{
    // Each call makes its cells anew. When `fast` is false, or open() gives null, the library's
    // cell calls write them.
    mCells.emplace(mSheet, fast ? WorkbookFastRows::open(mSheet) : nullptr);
    WorkbookRecordCells &cells = *mCells;
    Summary &found = mSummary;
    found.statistics.emplace(maxCounts, interval);
    RecordingStatistics &statistics = *found.statistics;
    // Statistics count time from the first row with a date, as
    // metrolog-cli stats does, which may be before 1900.
    std::optional<std::int64_t> firstSecond;
    bool written = true;
    RowTexts texts;
    std::optional<std::int64_t> previousSeconds;
    // The unit, range and auto of the previous row. QuantityUnitOf runs only when one of them
    // changes, and a change of range that keeps the base unit starts no series.
    std::int32_t codes[3] = {0, 0, 0};
    QuantityUnit quantity;
    std::int64_t &rows = found.rows;
    SqliteStatement::Step step = SqliteStatement::Step::Done;
    // The loop ends at the first cell that failed to go in, after `count` rows, or on a step other
    // than Row. `step` keeps that last result for the check after the loop.
    while (written && rows < count && (step = select.step()) == SqliteStatement::Step::Row) {
        if (!goesOn(rows))
            return Outcome::Cancelled;
        // Row 0 is the header, so the record with index `rows` goes on sheet row rows + 1.
        cells.startRow(static_cast<lxw_row_t>(rows + 1));
        const std::int32_t unitCode = select.columnInt(RecordStore::ColumnUNIT);
        const std::int32_t range = select.columnInt(RecordStore::ColumnRANGE);
        const int status = select.columnInt(RecordStore::ColumnAUTO);
        bool newSeries = rows == 0;
        if (rows == 0 || unitCode != codes[0] || range != codes[1] || status != codes[2]) {
            QuantityUnit next = QuantityUnitOf(unitCode, range, status);
            newSeries = newSeries || next.base != quantity.base;
            quantity = std::move(next);
            codes[0] = unitCode;
            codes[1] = range;
            codes[2] = status;
            // This appends while size is at most TitleUnits, so `units` holds at most TitleUnits +
            // 1 = 4 entries.
            if (found.units.size() <= TitleUnits && !found.units.contains(quantity.base))
                found.units << quantity.base;
        }
        int dateSize = 0;
        const char *date = select.columnUtf8(RecordStore::ColumnSDATE, &dateSize);
        // SDATE as the store writes it, "YYYY-MM-DD HH:MM:SS", with a day
        // past the month's end counted on; a cell holds no date before 1900.
        const std::optional<std::int64_t> second = sqliteSecond(date, dateSize);
        if (const std::optional<SampleTime> time = second ? SampleTime::at(*second) : std::nullopt) {
            if (!found.first)
                found.first = time;
            found.last = time;
            // Counted from the first row that got a DATE cell: rows at 10:00:00 and 10:00:05 give
            // SECONDS 0 and 5.
            const std::int64_t seconds = time->seconds - found.first->seconds;
            cells.number(DateColumn, time->serial, mDateTime);
            cells.number(SecondsColumn, static_cast<double>(seconds));
            if (previousSeconds && isRecordingGap(*previousSeconds, seconds, interval))
                newSeries = true;
            previousSeconds = seconds;
        } else if (date) {
            written = cells.text(DateColumn, date, std::size_t(dateSize));
        }

        const std::int32_t acdcCode = select.columnInt(RecordStore::ColumnACDC);
        SampleRecord sample;
        sample.UNIT = unitCode;
        sample.RANGE = range;
        sample.AUTO = status;
        sample.ACDC = acdcCode;
        sample.DIGITS = select.columnInt(RecordStore::ColumnDIGITS);
        sample.SIGN = select.columnDouble(RecordStore::ColumnSIGN);
        sample.MULTIPLY = select.columnDouble(RecordStore::ColumnMULTIPLY);
        const double value = sample.value();
        const bool overload = isOverload(sample.DIGITS, maxCounts);
        if (overload) {
            ++found.overloads;
        } else if (std::isfinite(value)) {
            lxw_format *format = nullptr;
            // A format that could not be made ends the loop after this row, with Unwritten.
            if (!decimalFormat(readingValueDecimals(sample.DIGITS, sample.SIGN, sample.MULTIPLY), &format))
                written = false;
            else
                cells.number(ValueColumn, exportedNumber(value), format);
        } else {
            const QByteArray text = valueText(value).toUtf8();
            written = written && cells.text(ValueColumn, text.constData(), std::size_t(text.size()));
        }

        const QByteArray &unit = texts.unit(unitCode, range, status);
        const QByteArray &acdc = texts.acdc(acdcCode);
        const QByteArray &autoText = texts.autoText(status);
        written = written && cells.text(UnitColumn, unit.constData(), std::size_t(unit.size()))
            && cells.text(AcdcColumn, acdc.constData(), std::size_t(acdc.size()))
            && cells.text(AutoColumn, autoText.constData(), std::size_t(autoText.size()));
        // Empty for an overload, as VALUE is, and for a value of no known
        // size, so that the chart has a gap there.
        const double base = quantity.toBase(value);
        if (!overload && std::isfinite(base))
            cells.number(BaseValueColumn, exportedNumber(base));
        written = written && cells.endRow();
        // Statistics take every row whose date sqliteSecond read, including those before 1900 that
        // have no DATE cell. Their SECONDS count from firstSecond, not from found.first.
        if (second) {
            if (!firstSecond)
                firstSecond = second;
            sample.SDATE = QString::fromUtf8(date, dateSize);
            sample.SECONDS = *second - *firstSecond;
            statistics.add(sample);
        }
        // Once MaxChartSeries starts are kept, no more are added, so the last series runs to the
        // end of the rows.
        if (newSeries && found.seriesStarts.size() < MaxChartSeries)
            found.seriesStarts.push_back(rows);
        ++rows;
    }
    // A read that breaks off would leave rows out of the workbook.
    if (rows < count && step == SqliteStatement::Step::Error)
        return Outcome::Unreadable;
    // A statement that runs out before `count` rows ends in Done, not Error, and still gives
    // Written when every cell went in.
    return written ? Outcome::Written : Outcome::Unwritten;
}

bool WorkbookRecordsSheet::finish(WorkbookErrors &errors)
{
    // This is -1 when a library cell call failed or the fast rows did not all reach the file. It
    // is 0 for rows written through the library, whose bytes are not known.
    mRowBytes = mCells->finish();
    if (mRowBytes < 0)
        return false;
    // The filter spans the header in row 0 down to the last record in row mSummary.rows, from DATE
    // to BASE VALUE.
    errors << worksheet_autofilter(mSheet, 0, DateColumn, static_cast<lxw_row_t>(mSummary.rows), BaseValueColumn);
    return true;
}

} // namespace metrolog
