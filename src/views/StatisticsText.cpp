/*
 * Turns a RecordingStatistics into text in two forms that walk statistics.quantities() in the same
 * order, one row per quantity. shownRows feeds the window's table, with values to seven
 * significant digits and a dash where a quantity has no values. clipboardText builds tab-separated
 * lines with fifteen significant digits and empty cells, adds a unit column, and ends with a block
 * giving the gap count and total seconds. gapsLine sums up the gaps in words for the window.
 */
#include "views/StatisticsText.h"

#include <cmath>

namespace metrolog::StatisticsText {

namespace {

// Placeholder cell for a minimum, maximum, mean or deviation that has no values behind it.
const QString Missing = QStringLiteral("–");

QString shown(double value)
{
    // Seven significant digits, switching to exponent form when needed: 0.1234567891 reads
    // 0.1234568.
    return QString::number(value, 'g', 7);
}

// Enough digits that the spreadsheet reads back the value computed.
QString plain(double value)
{
    // A NaN or infinity becomes an empty cell, so the spreadsheet never gets text where it expects
    // a number.
    return std::isfinite(value) ? QString::number(value, 'g', 15) : QString();
}

QString duration(std::int64_t seconds)
{
    // The seconds split into hours, minutes and the rest: 3725 gives 1 h 2 min 5 s, and 312 gives
    // 5 min 12 s. Zero units are dropped only at the front.
    const std::int64_t hours = seconds / 3600;
    const std::int64_t minutes = seconds % 3600 / 60;
    const std::int64_t rest = seconds % 60;
    if (hours > 0)
        return QStringLiteral("%1 h %2 min %3 s").arg(hours).arg(minutes).arg(rest);
    if (minutes > 0)
        return QStringLiteral("%1 min %2 s").arg(minutes).arg(rest);
    return QStringLiteral("%1 s").arg(rest);
}

} // namespace

QStringList headings()
{
    return {QStringLiteral("Quantity"), QStringLiteral("Samples"),   QStringLiteral("Overloads"),
            QStringLiteral("Minimum"),  QStringLiteral("Min. time"), QStringLiteral("Maximum"),
            QStringLiteral("Max. time"), QStringLiteral("Mean"),     QStringLiteral("Std. dev."),
            QStringLiteral("First"),    QStringLiteral("Last"),      QStringLiteral("Charge/Energy")};
}

std::vector<QStringList> shownRows(const RecordingStatistics &statistics)
{
    std::vector<QStringList> rows;
    for (const QuantityStatistics &q : statistics.quantities()) {
        // Only the figures drawn from values need measured rows; samples and overloads are always
        // shown.
        const bool measured = q.measured > 0;
        // The deviation is tested for NaN on its own rather than through measured.
        const double deviation = q.standardDeviation();
        rows.push_back({q.unit, QString::number(q.samples), QString::number(q.overloads),
                        measured ? shown(q.minimum) : Missing, measured ? q.minimumTime : Missing,
                        measured ? shown(q.maximum) : Missing, measured ? q.maximumTime : Missing,
                        measured ? shown(q.mean) : Missing, std::isnan(deviation) ? Missing : shown(deviation),
                        q.firstTime, q.lastTime,
                        q.integralUnit.isEmpty() ? QString() : shown(q.integral) + QLatin1Char(' ') + q.integralUnit});
    }
    return rows;
}

QString gapsLine(const RecordingStatistics &statistics)
{
    const std::int64_t count = statistics.gapCount();
    // Otherwise the count picks "gap" or "gaps": 1 gives "1 gap, …".
    if (count == 0)
        return QStringLiteral("No gaps");
    return QStringLiteral("%1 %2, %3 in all")
        .arg(count)
        .arg(count == 1 ? QStringLiteral("gap") : QStringLiteral("gaps"))
        .arg(duration(statistics.gapSeconds()));
}

QString clipboardText(const RecordingStatistics &statistics)
{
    QStringList lines;
    // The extra heading puts the integral's unit in a cell of its own. The thirteen cells below
    // must keep the order of these thirteen headings.
    lines << (headings() << QStringLiteral("Charge/Energy unit")).join(QLatin1Char('\t'));
    for (const QuantityStatistics &q : statistics.quantities()) {
        const bool measured = q.measured > 0;
        const bool summed = !q.integralUnit.isEmpty();
        const QStringList cells = {q.unit,
                                   QString::number(q.samples),
                                   QString::number(q.overloads),
                                   measured ? plain(q.minimum) : QString(),
                                   measured ? q.minimumTime : QString(),
                                   measured ? plain(q.maximum) : QString(),
                                   measured ? q.maximumTime : QString(),
                                   measured ? plain(q.mean) : QString(),
                                   plain(q.standardDeviation()),
                                   q.firstTime,
                                   q.lastTime,
                                   summed ? plain(q.integral) : QString(),
                                   q.integralUnit};
        lines << cells.join(QLatin1Char('\t'));
    }
    lines << QString();
    lines << QStringLiteral("Gaps\tGap time (s)");
    // Raw seconds here, not the duration text that gapsLine gives, so that the cell stays a
    // number.
    lines << QStringLiteral("%1\t%2").arg(statistics.gapCount()).arg(statistics.gapSeconds());
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace metrolog::StatisticsText
