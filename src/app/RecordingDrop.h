#pragma once

#include <QString>

#include <optional>

class QMimeData;

namespace metrolog {

// The recording file that a drag onto the main window carries: a single
// local file, opened like one named on the command line. Nothing for
// anything else (several files, a web address, text).
std::optional<QString> droppedRecording(const QMimeData &data);

} // namespace metrolog
