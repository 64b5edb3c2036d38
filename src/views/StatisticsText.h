#pragma once

#include "store/RecordingStatistics.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace metrolog {

// The statistics window's figures as text: one row per quantity under the
// column headings, for the window's table and for the clipboard.
namespace StatisticsText {

// "Quantity", "Samples", … "Charge/Energy".
QStringList headings();

// The rows as the window shows them: values to seven significant digits,
// the charge or energy with its unit, "–" for a figure without values.
std::vector<QStringList> shownRows(const RecordingStatistics &statistics);

// "3 gaps, 5 min 12 s in all": the gaps of the span.
QString gapsLine(const RecordingStatistics &statistics);

// Tab-separated text a spreadsheet pastes into cells: the headings (the
// charge or energy in a column of its own with its unit in the next), a
// row per quantity with plain numbers ('.' decimals, full precision, an
// empty cell for a figure without values), then a blank line and the
// gaps' count and total seconds under their headings. Lines end in "\n".
QString clipboardText(const RecordingStatistics &statistics);

} // namespace StatisticsText

} // namespace metrolog
