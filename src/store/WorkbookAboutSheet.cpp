#include "store/WorkbookAboutSheet.h"

#include "store/JournalFolder.h"
#include "store/SampleDate.h"
#include "store/WorkbookErrors.h"

#include <QDate>
#include <QString>
#include <QTime>

namespace metrolog {

std::int64_t writeWorkbookAboutSheet(lxw_worksheet *sheet, lxw_format *bold, lxw_format *dateTime,
                                     const WorkbookRecordsSheet::Summary &records,
                                     const std::optional<JournalSummary> &journaled, std::int32_t interval,
                                     WorkbookErrors &errors)
{
    using SampleTime = WorkbookRecordsSheet::SampleTime;
    std::optional<SampleTime> started = records.first;
    if (journaled && journaled->started.isValid()) {
        // The start as the recording's own clock read it, in its local time.
        const QDate day = journaled->started.date();
        const QTime time = journaled->started.time();
        const SampleDate start{day.year(), day.month(), day.day(), time.hour(), time.minute(), time.second()};
        if (const std::optional<SampleTime> known = SampleTime::at(start.secondsSince1970()))
            started = known;
    }
    const QString device = journaled && !journaled->device.isEmpty() ? journaled->device : QStringLiteral("unknown");
    const QString version = journaled && !journaled->version.isEmpty() ? journaled->version
                                                                       : QStringLiteral(METROLOG_VERSION);

    errors << worksheet_set_column(sheet, 0, 0, 24, nullptr);
    errors << worksheet_set_column(sheet, 1, 1, 20, nullptr);
    lxw_row_t line = 0;
    const auto aboutTime = [&](const char *label, const std::optional<SampleTime> &time) {
        errors << worksheet_write_string(sheet, line, 0, label, bold);
        if (time)
            errors << worksheet_write_number(sheet, line, 1, time->serial, dateTime);
        ++line;
    };
    const auto aboutNumber = [&](const char *label, double number) {
        errors << worksheet_write_string(sheet, line, 0, label, bold);
        errors << worksheet_write_number(sheet, line++, 1, number, nullptr);
    };
    const auto aboutText = [&](const char *label, const QString &text) {
        errors << worksheet_write_string(sheet, line, 0, label, bold);
        errors << worksheet_write_string(sheet, line++, 1, text.toUtf8().constData(), nullptr);
    };
    aboutTime("Start", started);
    aboutTime("End", records.last);
    aboutNumber("Samples", static_cast<double>(records.rows));
    aboutNumber("Overloads (VALUE empty)", static_cast<double>(records.overloads));
    aboutNumber("Interval (s)", interval);
    aboutText("Device", device);
    aboutText("Program version", version);
    return std::int64_t(line);
}

} // namespace metrolog
