#include "store/RecordExporter.h"

#include "files/AtomicFile.h"
#include "files/FileNameBytes.h"
#include "meter/Overload.h"
#include "meter/QuantityUnit.h"
#include "meter/ValueText.h"
#include "store/JournalFolder.h"
#include "store/RecordStore.h"
#include "store/RecordingGap.h"
#include "store/RecordingState.h"
#include "store/RowTexts.h"
#include "store/SampleDate.h"
#include "store/SampleRecord.h"
#include "store/SqliteStatement.h"
#include "store/WorkbookCheck.h"
#include "store/WorkbookFastRows.h"

#include <QByteArray>
#include <QDateTime>
#include <QFileInfo>
#include <QStringList>

#include <xlsxwriter.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <future>
#include <locale.h>
#include <memory>
#include <optional>
#include <vector>

namespace metrolog {

namespace {

enum Column : lxw_col_t {
    DateColumn, SecondsColumn, ValueColumn, UnitColumn, AcdcColumn, AutoColumn, BaseValueColumn
};

constexpr const char *RecordsSheet = "Records";
constexpr const char *DateTimeFormat = "yyyy-mm-dd hh:mm:ss";
// The most decimals a number format shows; a VALUE with more (only a row
// that no meter wrote has them) keeps the General format.
constexpr int MostFormatDecimals = 30;
// Units named in the chart's title before it is cut short.
constexpr int TitleUnits = 3;
// The most series a chart may have in Excel. The chart draws each stretch
// of the recording between gaps and changes of quantity as a series of its
// own; past this many, the last series takes the rest of the rows.
constexpr std::size_t MaxChartSeries = 255;
// Every series in the one colour of a single line, Excel's first accent.
constexpr lxw_color_t ChartLineColor = 0x4472C4;
// The progress counts the rows, and a quarter as many steps more for the
// closing, which compresses the sheets into the file: about the share of
// the time it takes.
constexpr std::int64_t ClosingShare = 4;
// How often the progress is told while the closing runs.
constexpr std::chrono::milliseconds ClosingReports{40};

// libxlsxwriter writes its numbers with printf, which follows the locale:
// under a locale with a decimal comma a value would go into the file as
// "12,345", which no spreadsheet reads as a number. The workbook is
// therefore written with the C locale's numbers, in this thread only.
class CNumbers
{
public:
    CNumbers()
    {
        const locale_t current = duplocale(LC_GLOBAL_LOCALE);
        if (current == static_cast<locale_t>(0))
            return;
        mLocale = newlocale(LC_NUMERIC_MASK, "C", current);
        if (mLocale == static_cast<locale_t>(0))
            freelocale(current);
        else
            mPrevious = uselocale(mLocale);
    }
    ~CNumbers()
    {
        if (mLocale == static_cast<locale_t>(0))
            return;
        uselocale(mPrevious);
        freelocale(mLocale);
    }
    CNumbers(const CNumbers &) = delete;
    CNumbers &operator=(const CNumbers &) = delete;

private:
    locale_t mLocale = static_cast<locale_t>(0);
    locale_t mPrevious = static_cast<locale_t>(0);
};

struct FreeWorkbook
{
    void operator()(lxw_workbook *book) const { lxw_workbook_free(book); }
};
using Workbook = std::unique_ptr<lxw_workbook, FreeWorkbook>;

// A sample's local time as a date-time cell holds it, and as whole seconds
// counted as if every day had 86400 of them, which is how the table and
// zoom windows count SECONDS.
struct SampleTime
{
    double serial = 0;
    std::int64_t seconds = 0;
};

// The time of a sample at this strftime('%s'); nothing before 1900, which
// a spreadsheet cannot show.
std::optional<SampleTime> sampleTime(std::int64_t seconds)
{
    const std::optional<double> serial = spreadsheetSerial(seconds);
    if (!serial)
        return std::nullopt;
    return SampleTime{*serial, seconds};
}

// SDATE as the store writes it, "YYYY-MM-DD HH:MM:SS", with a day past the
// month's end counted on; nothing for any other text or for a date before
// 1900.
std::optional<SampleTime> parseSampleTime(const char *text, int size)
{
    const std::optional<std::int64_t> seconds = sqliteSecond(text, size);
    return seconds ? sampleTime(*seconds) : std::nullopt;
}

// The number the text exports write for a value: rounded to the 15
// significant digits of valueText, so the cell holds exactly the decimal
// the meter showed and not the binary artefact of DIGITS * MULTIPLY
// (1.2345000000000002 for 12345 * 0.0001). to_chars and from_chars ignore
// the locale.
double exportedNumber(double value)
{
    char text[32];
    const std::to_chars_result written =
        std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, 14);
    double rounded = value;
    std::from_chars(text, written.ptr, rounded);
    return rounded;
}

// Rows count from 1 for the first record, below the header.
QByteArray cellRange(lxw_col_t column, std::int64_t firstRow, std::int64_t lastRow)
{
    const char letter = static_cast<char>('A' + column);
    return QByteArrayLiteral("=") + RecordsSheet + "!$" + letter + '$' + QByteArray::number(firstRow + 1)
        + ":$" + letter + '$' + QByteArray::number(lastRow + 1);
}

// The number formats of VALUE cells, "0", "0.0", "0.00" and so on, made as
// the rows need them: a cell shows the value with the decimals the text
// exports write for it, which are those the meter's display showed.
class DecimalFormats
{
public:
    explicit DecimalFormats(lxw_workbook *book) : mBook(book) {}

    // The cell format, none (General) beyond MostFormatDecimals; false
    // when the format could not be made.
    bool format(int decimals, lxw_format **format)
    {
        *format = nullptr;
        if (decimals < 0 || decimals > MostFormatDecimals)
            return true;
        lxw_format *&made = mFormats[std::size_t(decimals)];
        if (!made) {
            made = workbook_add_format(mBook);
            if (!made)
                return false;
            const QByteArray code = decimals == 0 ? QByteArray("0") : "0." + QByteArray(decimals, '0');
            format_set_num_format(made, code.constData());
        }
        *format = made;
        return true;
    }

private:
    lxw_workbook *mBook;
    std::array<lxw_format *, MostFormatDecimals + 1> mFormats{};
};

// The cells of the records, row by row: into the library's file of rows
// where WorkbookFastRows allows it, else through the library's cell calls,
// which write the same cells.
class RecordCells
{
public:
    RecordCells(lxw_worksheet *sheet, std::unique_ptr<WorkbookFastRows> fast)
        : mSheet(sheet), mFast(std::move(fast))
    {
    }

    void startRow(lxw_row_t row)
    {
        mRow = row;
        if (mFast)
            mFast->rows().startRow(row);
    }
    void number(lxw_col_t column, double value, lxw_format *format = nullptr)
    {
        mRowHasCells = true;
        if (mFast)
            mFast->rows().number(column, value, format ? style(format) : 0);
        else if (worksheet_write_number(mSheet, mRow, column, value, format) != LXW_NO_ERROR)
            mFailed = true;
    }
    // A UTF-8 text, NUL-terminated at `size`; an empty one leaves the cell
    // empty. False for a text longer than a cell holds.
    bool text(lxw_col_t column, const char *text, std::size_t size)
    {
        mRowHasCells = mRowHasCells || size > 0;
        if (mFast)
            return mFast->rows().text(column, text, size);
        return size == 0 || worksheet_write_string(mSheet, mRow, column, text, nullptr) == LXW_NO_ERROR;
    }
    bool endRow()
    {
        // The library leaves a row without cells out of the sheet.
        if (mFast || mRowHasCells)
            ++mRowsInSheet;
        mRowHasCells = false;
        return mFast ? mFast->rows().endRow() : !mFailed;
    }

    // The rows given that the sheet holds.
    std::int64_t rowsInSheet() const { return mRowsInSheet; }

    bool fast() const { return mFast != nullptr; }

    // After the last row: the bytes of rows in the sheet's file where the
    // rows are fast, else 0; -1 when they did not all get there.
    std::int64_t finish()
    {
        if (mFailed)
            return -1;
        return mFast ? mFast->finish(mRow) : 0;
    }

private:
    std::int32_t style(lxw_format *format)
    {
        // The formats are few: the date's and the decimals'.
        if (format != mLastFormat) {
            mLastFormat = format;
            mLastStyle = WorkbookFastRows::style(format);
        }
        return mLastStyle;
    }

    lxw_worksheet *mSheet;
    std::unique_ptr<WorkbookFastRows> mFast;
    lxw_row_t mRow = 0;
    bool mRowHasCells = false;
    std::int64_t mRowsInSheet = 0;
    bool mFailed = false;
    lxw_format *mLastFormat = nullptr;
    std::int32_t mLastStyle = 0;
};

// Whether any of the libxlsxwriter calls given to it failed.
class Errors
{
public:
    void operator<<(lxw_error error)
    {
        if (error != LXW_NO_ERROR)
            mFailed = true;
    }
    bool failed() const { return mFailed; }

private:
    bool mFailed = false;
};

} // namespace

int RecordExporter::SaveXLSX(const QString &file, const QString &journal, WorkbookCells cells)
{
    mError.clear();
    const std::int64_t count = rowCount();
    if (count < 0)
        return failed(QStringLiteral("the recording could not be read: ") + readError());
    // Unlike a text file, a workbook has no header-only form worth keeping.
    if (count == 0)
        return 0;
    if (count > MaxWorkbookRows) {
        mReporter(QStringLiteral("A workbook holds at most %1 rows, this recording has %2; "
                                 "export it as .csv, .txt or .db instead.")
                      .arg(MaxWorkbookRows)
                      .arg(count));
        return failed(QStringLiteral("a workbook holds at most %1 rows").arg(MaxWorkbookRows));
    }

    AtomicFile out(file);
    if (!out.open())
        return failed(out.reason());
    // libxlsxwriter does not say why a write failed; errno does, when one
    // did.
    errno = 0;
    const QString unfinished = QStringLiteral("the workbook could not be written completely");
    // libxlsxwriter writes the finished workbook into the empty temporary
    // file when it is closed. Its own temporary files go into the same
    // folder, which has room for the workbook, where /tmp may be a small
    // memory file system.
    const QByteArray temporary = fileNameBytes(out.temporaryPath());
    QByteArray folder = fileNameBytes(QFileInfo(out.temporaryPath()).absolutePath());
    const CNumbers cNumbers;
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = folder.data();
    Workbook book(workbook_new_opt(temporary.constData(), &options));
    if (!book)
        return failed(systemReason(unfinished));

    lxw_worksheet *records = workbook_add_worksheet(book.get(), RecordsSheet);
    lxw_chartsheet *chartSheet = workbook_add_chartsheet(book.get(), "Chart");
    lxw_worksheet *about = workbook_add_worksheet(book.get(), "About");
    lxw_format *bold = workbook_add_format(book.get());
    lxw_format *dateTime = workbook_add_format(book.get());
    lxw_chart *chart = workbook_add_chart(book.get(), LXW_CHART_SCATTER_STRAIGHT);
    if (!records || !chartSheet || !about || !bold || !dateTime || !chart)
        return failed(systemReason(unfinished));
    format_set_bold(bold);
    format_set_num_format(dateTime, DateTimeFormat);

    Errors errors;
    // Wide enough for the header and its filter button, and for the dates.
    errors << worksheet_set_column(records, DateColumn, DateColumn, 20, nullptr);
    errors << worksheet_set_column(records, SecondsColumn, SecondsColumn, 11, nullptr);
    errors << worksheet_set_column(records, ValueColumn, ValueColumn, 14, nullptr);
    errors << worksheet_set_column(records, UnitColumn, AutoColumn, 8, nullptr);
    errors << worksheet_set_column(records, BaseValueColumn, BaseValueColumn, 14, nullptr);
    const char *const header[] = {"DATE", "SECONDS", "VALUE", "UNIT", "ACDC", "AUTO", "BASE VALUE"};
    for (lxw_col_t column = DateColumn; column <= BaseValueColumn; ++column)
        errors << worksheet_write_string(records, 0, column, header[column], bold);
    worksheet_freeze_panes(records, 1, 0);
    if (errors.failed())
        return failed(systemReason(unfinished));
    RecordCells sheetRows(records, cells == WorkbookCells::Fastest ? WorkbookFastRows::open(records) : nullptr);
    DecimalFormats valueFormats(book.get());
    bool written = true;

    const std::optional<JournalSummary> journaled =
        journal.isEmpty() ? std::nullopt : JournalFolder::read(journal);
    const std::int32_t interval = journaled ? journaled->interval : mState.RecordInterval;

    // The rows in insertion order, as the text exports write them, so that
    // row N of the sheet is line N of a CSV export of the same store.
    std::int64_t rows = 0;
    std::int64_t overloads = 0;
    std::optional<SampleTime> first;
    std::optional<SampleTime> last;
    QStringList units;
    RowTexts texts;
    // Where each series of the chart starts: the first row, and a row after
    // a gap in time or with another quantity than the row before.
    std::vector<std::int64_t> seriesStarts;
    std::optional<std::int64_t> previousSeconds;
    std::int32_t codes[3] = {0, 0, 0};
    QuantityUnit quantity;
    SqliteStatement select = selectRows();
    if (!select.isValid())
        return failed(QStringLiteral("the recording could not be read: ") + readError());
    SqliteStatement::Step step = SqliteStatement::Step::Done;
    const std::int64_t total = count + count / ClosingShare;
    while (written && rows < count && (step = select.step()) == SqliteStatement::Step::Row) {
        if (!goesOn(rows, total))
            return Cancelled;
        sheetRows.startRow(static_cast<lxw_row_t>(rows + 1));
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
            if (units.size() <= TitleUnits && !units.contains(quantity.base))
                units << quantity.base;
        }
        int dateSize = 0;
        const char *date = select.columnUtf8(RecordStore::ColumnSDATE, &dateSize);
        if (const std::optional<SampleTime> time = parseSampleTime(date, dateSize)) {
            if (!first)
                first = time;
            last = time;
            const std::int64_t seconds = time->seconds - first->seconds;
            sheetRows.number(DateColumn, time->serial, dateTime);
            sheetRows.number(SecondsColumn, static_cast<double>(seconds));
            if (previousSeconds && isRecordingGap(*previousSeconds, seconds, interval))
                newSeries = true;
            previousSeconds = seconds;
        } else if (date) {
            written = sheetRows.text(DateColumn, date, std::size_t(dateSize));
        }

        SampleRecord sample;
        sample.DIGITS = select.columnInt(RecordStore::ColumnDIGITS);
        sample.SIGN = select.columnDouble(RecordStore::ColumnSIGN);
        sample.MULTIPLY = select.columnDouble(RecordStore::ColumnMULTIPLY);
        const double value = sample.value();
        const bool overload = isOverload(sample.DIGITS, mState.MaxCounts);
        if (overload) {
            ++overloads;
        } else if (std::isfinite(value)) {
            lxw_format *format = nullptr;
            if (!valueFormats.format(readingValueDecimals(sample.DIGITS, sample.SIGN, sample.MULTIPLY), &format))
                written = false;
            else
                sheetRows.number(ValueColumn, exportedNumber(value), format);
        } else {
            const QByteArray text = valueText(value).toUtf8();
            written = written && sheetRows.text(ValueColumn, text.constData(), std::size_t(text.size()));
        }

        const QByteArray &unit = texts.unit(unitCode, range, status);
        const QByteArray &acdc = texts.acdc(select.columnInt(RecordStore::ColumnACDC));
        const QByteArray &autoText = texts.autoText(status);
        written = written && sheetRows.text(UnitColumn, unit.constData(), std::size_t(unit.size()))
            && sheetRows.text(AcdcColumn, acdc.constData(), std::size_t(acdc.size()))
            && sheetRows.text(AutoColumn, autoText.constData(), std::size_t(autoText.size()));
        // Empty for an overload, as VALUE is, and for a value of no known
        // size, so that the chart has a gap there.
        const double base = quantity.toBase(value);
        if (!overload && std::isfinite(base))
            sheetRows.number(BaseValueColumn, exportedNumber(base));
        written = written && sheetRows.endRow();
        if (newSeries && seriesStarts.size() < MaxChartSeries)
            seriesStarts.push_back(rows);
        ++rows;
    }
    // A read that breaks off would leave rows out of the workbook.
    if (rows < count && step == SqliteStatement::Step::Error)
        return failed(QStringLiteral("the recording could not be read: ") + readError());
    if (!written)
        return failed(systemReason(unfinished));
    if (rows == 0)
        return 0;
    const std::int64_t recordsBytes = sheetRows.finish();
    if (recordsBytes < 0)
        return failed(systemReason(unfinished));
    errors << worksheet_autofilter(records, 0, DateColumn, static_cast<lxw_row_t>(rows), BaseValueColumn);

    // The chart reads the cells, so it follows any value the user changes.
    QString unitTitle = units.mid(0, TitleUnits).join(QStringLiteral(", "));
    if (units.size() > TitleUnits)
        unitTitle += QStringLiteral(", …");
    const QByteArray title = unitTitle.toUtf8();
    lxw_chart_line seriesLine{};
    seriesLine.color = ChartLineColor;
    for (std::size_t i = 0; i < seriesStarts.size(); ++i) {
        const std::int64_t from = seriesStarts[i] + 1;
        const std::int64_t to = i + 1 < seriesStarts.size() ? seriesStarts[i + 1] : rows;
        const QByteArray seconds = cellRange(SecondsColumn, from, to);
        const QByteArray values = cellRange(BaseValueColumn, from, to);
        lxw_chart_series *series = chart_add_series(chart, seconds.constData(), values.constData());
        if (!series)
            return failed(systemReason(unfinished));
        chart_series_set_line(series, &seriesLine);
    }
    chart_title_set_name(chart, title.constData());
    chart_axis_set_name(chart->x_axis, "sec");
    chart_axis_set_name(chart->y_axis, title.constData());
    // Below the plot, not where the value axis crosses 0 amid the lines.
    chart_axis_set_label_position(chart->x_axis, LXW_CHART_AXIS_LABEL_POSITION_LOW);
    chart_legend_set_position(chart, LXW_CHART_LEGEND_NONE);
    chart_show_blanks_as(chart, LXW_CHART_BLANKS_AS_GAP);
    errors << chartsheet_set_chart(chartSheet, chart);

    std::optional<SampleTime> started = first;
    if (journaled && journaled->started.isValid()) {
        // The start as the recording's own clock read it, in its local time.
        const QDate day = journaled->started.date();
        const QTime time = journaled->started.time();
        const SampleDate start{day.year(), day.month(), day.day(), time.hour(), time.minute(), time.second()};
        if (const std::optional<SampleTime> known = sampleTime(start.secondsSince1970()))
            started = known;
    }
    const QString device = journaled && !journaled->device.isEmpty() ? journaled->device : QStringLiteral("unknown");
    const QString version = journaled && !journaled->version.isEmpty() ? journaled->version
                                                                       : QStringLiteral(METROLOG_VERSION);

    errors << worksheet_set_column(about, 0, 0, 24, nullptr);
    errors << worksheet_set_column(about, 1, 1, 20, nullptr);
    lxw_row_t line = 0;
    const auto aboutTime = [&](const char *label, const std::optional<SampleTime> &time) {
        errors << worksheet_write_string(about, line, 0, label, bold);
        if (time)
            errors << worksheet_write_number(about, line, 1, time->serial, dateTime);
        ++line;
    };
    const auto aboutNumber = [&](const char *label, double number) {
        errors << worksheet_write_string(about, line, 0, label, bold);
        errors << worksheet_write_number(about, line++, 1, number, nullptr);
    };
    const auto aboutText = [&](const char *label, const QString &text) {
        errors << worksheet_write_string(about, line, 0, label, bold);
        errors << worksheet_write_string(about, line++, 1, text.toUtf8().constData(), nullptr);
    };
    aboutTime("Start", started);
    aboutTime("End", last);
    aboutNumber("Samples", static_cast<double>(rows));
    aboutNumber("Overloads (VALUE empty)", static_cast<double>(overloads));
    aboutNumber("Interval (s)", interval);
    aboutText("Device", device);
    aboutText("Program version", version);
    if (errors.failed())
        return failed(systemReason(unfinished));
    // The bytes of rows are known only where the file of rows can be looked
    // at; the rows are counted either way.
    SheetDataSize recordsPart{"xl/worksheets/sheet1.xml", 1 + sheetRows.rowsInSheet()};
    SheetDataSize aboutPart{"xl/worksheets/sheet2.xml", std::int64_t(line)};
    if (sheetRows.fast()) {
        recordsPart.bytes = recordsBytes;
        aboutPart.bytes = WorkbookFastRows::rowBytes(about);
        if (aboutPart.bytes < 0)
            return failed(systemReason(unfinished));
    }

    // The closing tells nothing while it compresses the sheets, a second
    // at a million rows, so it runs on a thread of its own while this one
    // goes on telling the progress; it cannot be stopped halfway. It uses
    // nothing of the store. workbook_close frees the workbook whether or
    // not it could write it.
    const QString temporaryPath = out.temporaryPath();
    auto closing = [book = std::move(book), temporaryPath, recordsPart, aboutPart]() mutable {
        const CNumbers threadNumbers;
        return workbook_close(book.release()) == LXW_NO_ERROR
            && workbookIsWhole(temporaryPath, {recordsPart, aboutPart});
    };
    bool stopped = false;
    bool closed = false;
    if (mProgress) {
        std::future<bool> closer = std::async(std::launch::async, std::move(closing));
        while (closer.wait_for(ClosingReports) != std::future_status::ready)
            stopped = !mProgress(rows, total) || stopped;
        closed = closer.get();
        stopped = !mProgress(total, total) || stopped;
    } else {
        closed = closing();
    }
    if (stopped)
        return Cancelled;
    if (!closed)
        return failed(systemReason(unfinished));
    if (!out.commit())
        return failed(out.reason());
    return static_cast<int>(rows);
}

} // namespace metrolog
