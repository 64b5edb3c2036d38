/*
 * Writes the sheet Events through libxlsxwriter's own cell calls: column widths, a frozen bold
 * header, then one row per event. DATE becomes a date-time number when sqliteSecond reads the
 * SDATE and spreadsheetSerial can place it; otherwise the SDATE's text goes in. Every call's
 * result goes into the caller's WorkbookErrors, so a failure marks the export without stopping the
 * rows.
 */
#include "store/WorkbookEventsSheet.h"

#include "store/SampleDate.h"
#include "store/WorkbookErrors.h"

#include <QByteArray>

namespace metrolog {

std::int64_t writeWorkbookEventsSheet(lxw_worksheet *sheet, lxw_format *bold, lxw_format *dateTime,
                                      const std::vector<RecordingEvent> &events, WorkbookErrors &errors)
{
    errors << worksheet_set_column(sheet, 0, 0, 20, nullptr);
    errors << worksheet_set_column(sheet, 1, 1, 11, nullptr);
    errors << worksheet_set_column(sheet, 2, 2, 10, nullptr);
    errors << worksheet_set_column(sheet, 3, 3, 60, nullptr);
    const char *const header[] = {"DATE", "SECONDS", "KIND", "TEXT"};
    for (lxw_col_t column = 0; column < 4; ++column)
        errors << worksheet_write_string(sheet, 0, column, header[column], bold);
    worksheet_freeze_panes(sheet, 1, 0);
    // An empty text leaves its cell empty, as on the sheet Records.
    const auto text = [&](lxw_row_t row, lxw_col_t column, const QString &value) {
        const QByteArray bytes = value.toUtf8();
        if (!bytes.isEmpty())
            errors << worksheet_write_string(sheet, row, column, bytes.constData(), nullptr);
    };
    lxw_row_t row = 1;
    for (const RecordingEvent &event : events) {
        const QByteArray date = event.SDATE.toUtf8();
        // sqliteSecond takes the bytes with their length, so `date` must stay alive while it reads
        // them. Here it lives for the whole loop body.
        const std::optional<std::int64_t> second = sqliteSecond(date.constData(), int(date.size()));
        const std::optional<double> serial = second ? spreadsheetSerial(*second) : std::nullopt;
        if (serial)
            errors << worksheet_write_number(sheet, row, 0, *serial, dateTime);
        else
            text(row, 0, event.SDATE);
        errors << worksheet_write_number(sheet, row, 1, static_cast<double>(event.SECONDS), nullptr);
        text(row, 2, event.KIND);
        text(row, 3, event.TEXT);
        ++row;
    }
    // `row` starts at 1, below the header, and ends one past the last event's row. Three events
    // therefore give 4, the header counted.
    return std::int64_t(row);
}

} // namespace metrolog
