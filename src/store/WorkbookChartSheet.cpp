/*
 * Builds the Chart sheet of a workbook export. The title lists the first TitleUnits units, with an
 * ellipsis when there are more. Each stretch of records in seriesStarts becomes one series whose
 * ranges point at the SECONDS and BASE VALUE columns of the Records sheet. Every series is drawn
 * in one colour, and the finished chart is placed on the chartsheet.
 */
#include "store/WorkbookChartSheet.h"

#include "store/WorkbookErrors.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace metrolog {

namespace {

// Every series in the one colour of a single line, Excel's first accent.
constexpr lxw_color_t ChartLineColor = 0x4472C4;

// Rows count from 1 for the first record, below the header.
QByteArray cellRange(lxw_col_t column, std::int64_t firstRow, std::int64_t lastRow)
{
    // Column 0 gives 'A'; one letter names a column only below 26.
    const char letter = static_cast<char>('A' + column);
    // Column 1 with rows 1 to 5 gives "=", the sheet Name, then "!$B$2:$B$6"; the +1 skips the
    // header row.
    return QByteArrayLiteral("=") + WorkbookRecordsSheet::Name + "!$" + letter + '$'
        + QByteArray::number(firstRow + 1) + ":$" + letter + '$' + QByteArray::number(lastRow + 1);
}

} // namespace

bool writeWorkbookChartSheet(lxw_chartsheet *sheet, lxw_chart *chart, const WorkbookRecordsSheet::Summary &records,
                             WorkbookErrors &errors)
{
    constexpr int TitleUnits = WorkbookRecordsSheet::TitleUnits;
    QString unitTitle = records.units.mid(0, TitleUnits).join(QStringLiteral(", "));
    if (records.units.size() > TitleUnits)
        unitTitle += QStringLiteral(", …");
    const QByteArray title = unitTitle.toUtf8();
    lxw_chart_line seriesLine{};
    seriesLine.color = ChartLineColor;
    const std::vector<std::int64_t> &starts = records.seriesStarts;
    for (std::size_t i = 0; i < starts.size(); ++i) {
        // A stretch starting at record index s covers rows s+1 up to the next stretch's start, or
        // up to the last record. For example, starts {0, 10} with 25 rows give rows 1 to 10 and 11
        // to 25.
        const std::int64_t from = starts[i] + 1;
        const std::int64_t to = i + 1 < starts.size() ? starts[i + 1] : records.rows;
        const QByteArray seconds = cellRange(WorkbookRecordsSheet::SecondsColumn, from, to);
        const QByteArray values = cellRange(WorkbookRecordsSheet::BaseValueColumn, from, to);
        lxw_chart_series *series = chart_add_series(chart, seconds.constData(), values.constData());
        // A failed series ends the build here, before the title and axes are set or the chart is
        // placed on the sheet.
        if (!series)
            return false;
        chart_series_set_line(series, &seriesLine);
    }
    chart_title_set_name(chart, title.constData());
    chart_axis_set_name(chart->x_axis, "sec");
    chart_axis_set_name(chart->y_axis, title.constData());
    // Below the plot, not where the value axis crosses 0 amid the lines.
    chart_axis_set_label_position(chart->x_axis, LXW_CHART_AXIS_LABEL_POSITION_LOW);
    chart_legend_set_position(chart, LXW_CHART_LEGEND_NONE);
    // Empty cells break the line instead of being drawn as zero.
    chart_show_blanks_as(chart, LXW_CHART_BLANKS_AS_GAP);
    errors << chartsheet_set_chart(sheet, chart);
    return true;
}

} // namespace metrolog
