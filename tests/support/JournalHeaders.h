#pragma once

#include "store/RecordingJournal.h"

#include <QDateTime>
#include <QString>

namespace metrolog {

// The header the program writes into the journal of a recording on
// /dev/ttyUSB0.
inline JournalHeader journalHeader(const QDateTime &started, int interval)
{
    JournalHeader header;
    header.version = QStringLiteral("0.10");
    header.started = started;
    header.interval = interval;
    header.device = QStringLiteral("/dev/ttyUSB0");
    return header;
}

} // namespace metrolog
