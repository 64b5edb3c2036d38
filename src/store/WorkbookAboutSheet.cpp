/*
 * Writes the About sheet of a workbook export with libxlsxwriter: bold labels in column 0 with
 * their values beside them, then the gap figures and a table with one row per quantity when the
 * records carry statistics. Every library call's result goes into `errors`. Small writer lambdas
 * share the current row `line` and the count of rows holding cells. Each label writer advances
 * both, while the blank separator rows advance only `line`.
 */
#include "store/WorkbookAboutSheet.h"

#include "store/JournalFolder.h"
#include "store/RecordingStatistics.h"
#include "store/SampleDate.h"
#include "store/WorkbookErrors.h"

#include <QDate>
#include <QString>
#include <QTime>

#include <cmath>
#include <iterator>
#include <limits>

namespace metrolog {

std::int64_t writeWorkbookAboutSheet(lxw_worksheet *sheet, lxw_format *bold, lxw_format *dateTime,
                                     const WorkbookRecordsSheet::Summary &records,
                                     const std::optional<JournalSummary> &journaled, std::int32_t interval,
                                     WorkbookErrors &errors)
{
    using SampleTime = WorkbookRecordsSheet::SampleTime;
    // The first record's time is the fallback start; a valid journal start that SampleTime can
    // place replaces it.
    std::optional<SampleTime> started = records.first;
    if (journaled && journaled->started.isValid()) {
        // The start as the recording's own clock read it, in its local time.
        const QDate day = journaled->started.date();
        const QTime time = journaled->started.time();
        // Built from the local date and time fields as they read, not from an epoch count of the
        // QDateTime.
        const SampleDate start{day.year(), day.month(), day.day(), time.hour(), time.minute(), time.second()};
        if (const std::optional<SampleTime> known = SampleTime::at(start.secondsSince1970()))
            started = known;
    }
    const QString device = journaled && !journaled->device.isEmpty() ? journaled->device : QStringLiteral("unknown");
    const QString version = journaled && !journaled->version.isEmpty() ? journaled->version
                                                                       : QStringLiteral(METROLOG_VERSION);

    // Widths are in characters. Columns 1 to 12 also fit the statistics table below. The times sit
    // in columns 1, 4, 6, 9 and 10, which are all 20 wide.
    errors << worksheet_set_column(sheet, 0, 0, 24, nullptr);
    errors << worksheet_set_column(sheet, 1, 1, 20, nullptr);
    errors << worksheet_set_column(sheet, 2, 3, 12, nullptr);
    errors << worksheet_set_column(sheet, 4, 4, 20, nullptr);
    errors << worksheet_set_column(sheet, 5, 5, 12, nullptr);
    errors << worksheet_set_column(sheet, 6, 6, 20, nullptr);
    errors << worksheet_set_column(sheet, 7, 8, 12, nullptr);
    errors << worksheet_set_column(sheet, 9, 10, 20, nullptr);
    errors << worksheet_set_column(sheet, 11, 11, 16, nullptr);
    errors << worksheet_set_column(sheet, 12, 12, 8, nullptr);
    // The integrity check counts the rows that hold cells; the empty rows
    // between the parts of the sheet are none.
    std::int64_t rowsWritten = 0;
    lxw_row_t line = 0;
    // A time that is absent leaves the value cell empty, but the label row still counts as
    // written.
    const auto aboutTime = [&](const char *label, const std::optional<SampleTime> &time) {
        errors << worksheet_write_string(sheet, line, 0, label, bold);
        if (time)
            errors << worksheet_write_number(sheet, line, 1, time->serial, dateTime);
        ++line;
        ++rowsWritten;
    };
    const auto aboutNumber = [&](const char *label, double number) {
        errors << worksheet_write_string(sheet, line, 0, label, bold);
        // The post-increment moves to the next row after the value is written, as ++line does in
        // aboutTime.
        errors << worksheet_write_number(sheet, line++, 1, number, nullptr);
        ++rowsWritten;
    };
    const auto aboutText = [&](const char *label, const QString &text) {
        errors << worksheet_write_string(sheet, line, 0, label, bold);
        errors << worksheet_write_string(sheet, line++, 1, text.toUtf8().constData(), nullptr);
        ++rowsWritten;
    };
    aboutTime("Start", started);
    aboutTime("End", records.last);
    aboutNumber("Samples", static_cast<double>(records.rows));
    aboutNumber("Overloads (VALUE empty)", static_cast<double>(records.overloads));
    aboutNumber("Interval (s)", interval);
    aboutText("Device", device);
    aboutText("Program version", version);
    // Without statistics the sheet ends after its seven label rows, so 7 is returned.
    if (!records.statistics)
        return rowsWritten;

    const RecordingStatistics &statistics = *records.statistics;
    // An empty separator row: it moves `line` but adds nothing to rowsWritten.
    ++line;
    aboutNumber("Gaps", static_cast<double>(statistics.gapCount()));
    aboutNumber("Time in gaps (s)", static_cast<double>(statistics.gapSeconds()));
    ++line;
    const char *const header[] = {"Quantity", "Samples", "Overloads", "Minimum", "Minimum at", "Maximum", "Maximum at",
                                  "Mean", "Std dev", "First", "Last", "Charge / energy", "Ah / Wh"};
    // There are 13 header cells in columns 0 to 12, one for each figure written per quantity
    // below.
    for (lxw_col_t column = 0; column < std::size(header); ++column)
        errors << worksheet_write_string(sheet, line, column, header[column], bold);
    ++line;
    ++rowsWritten;
    const auto number = [&](lxw_col_t column, double value) {
        // An empty cell where there is no figure (no measured sample, a
        // deviation of fewer than two).
        if (std::isfinite(value))
            errors << worksheet_write_number(sheet, line, column, value, nullptr);
    };
    const auto text = [&](lxw_col_t column, const QString &value) {
        if (!value.isEmpty())
            errors << worksheet_write_string(sheet, line, column, value.toUtf8().constData(), nullptr);
    };
    // A sample time that parses as an SQLite date and that SampleTime can place becomes a
    // date-time number cell. Otherwise it is written as its text, and an empty text leaves the
    // cell blank.
    const auto time = [&](lxw_col_t column, const QString &sampleDate) {
        const QByteArray bytes = sampleDate.toUtf8();
        const std::optional<std::int64_t> second = sqliteSecond(bytes.constData(), int(bytes.size()));
        if (const std::optional<SampleTime> at = second ? SampleTime::at(*second) : std::nullopt)
            errors << worksheet_write_number(sheet, line, column, at->serial, dateTime);
        else
            text(column, sampleDate);
    };
    for (const QuantityStatistics &quantity : statistics.quantities()) {
        const double none = std::numeric_limits<double>::quiet_NaN();
        // With no measured sample, the minimum, maximum and mean are NaN, so number() leaves their
        // cells empty, and their times are not written at all.
        const bool measured = quantity.measured > 0;
        text(0, quantity.unit);
        number(1, static_cast<double>(quantity.samples));
        number(2, static_cast<double>(quantity.overloads));
        number(3, measured ? quantity.minimum : none);
        if (measured)
            time(4, quantity.minimumTime);
        number(5, measured ? quantity.maximum : none);
        if (measured)
            time(6, quantity.maximumTime);
        number(7, measured ? quantity.mean : none);
        number(8, quantity.standardDeviation());
        time(9, quantity.firstTime);
        time(10, quantity.lastTime);
        // Charge or energy is written only for a quantity with an integral unit; otherwise columns
        // 11 and 12 stay empty.
        if (!quantity.integralUnit.isEmpty()) {
            number(11, quantity.integral);
            text(12, quantity.integralUnit);
        }
        ++line;
        ++rowsWritten;
    }
    // For example, statistics with three quantities give 7 + 2 + 1 + 3 = 13 rows holding cells.
    return rowsWritten;
}

} // namespace metrolog
