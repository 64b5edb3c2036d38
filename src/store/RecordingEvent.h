#pragma once

#include "store/SqliteStatement.h"

#include <QString>

#include <cstdint>
#include <initializer_list>

namespace metrolog {

// Something that happened to a recording besides its samples: an alarm
// raised or cleared, a wait for a start condition, a start or stop that a
// condition caused. A row of the table Events, kept alike by the record
// store, the journal and a database export.
struct RecordingEvent
{
    // Local time to the second, as a sample's SDATE.
    QString SDATE;
    // Seconds since the earliest sample of the recording when the event
    // was noted, counted as the samples' SECONDS are. An event before the
    // first sample (a start condition awaited) has 0: the recording's time
    // axis begins at its first sample, and the event can be written the
    // moment it happens instead of waiting for a sample that may never
    // come; SDATE keeps its exact time.
    std::int64_t SECONDS = 0;
    // "raised", "cleared", "waiting", "started", "stopped", ...
    QString KIND;
    QString TEXT;

    bool operator==(const RecordingEvent &other) const
    {
        return SDATE == other.SDATE && SECONDS == other.SECONDS && KIND == other.KIND && TEXT == other.TEXT;
    }
};

namespace RecordingEventSql {

constexpr std::initializer_list<const char *> Columns = {"SDATE", "SECONDS", "KIND", "TEXT"};
constexpr const char *CreateTable = "CREATE TABLE Events (SDATE TEXT, SECONDS INTEGER, KIND TEXT, TEXT TEXT);";
constexpr const char *Insert = "INSERT INTO Events (SDATE, SECONDS, KIND, TEXT) VALUES (?1, ?2, ?3, ?4);";
constexpr const char *SelectAll = "SELECT SDATE, SECONDS, KIND, TEXT FROM Events ORDER BY rowid;";
constexpr const char *DeleteAll = "DELETE FROM Events;";

// The longest KIND and TEXT the program writes, in characters; longer ones
// are cut there when noted.
constexpr int MaxKindCharacters = 32;
constexpr int MaxTextCharacters = 1000;
// The most events read from a file; the rest are left out as unreadable,
// so that a file of nothing but events cannot fill the memory.
constexpr std::int64_t MaxEvents = 100000;
// An event row as the program writes it (a UTF-16 unit is at most three
// bytes of UTF-8); any other is left out when a file is read.
constexpr const char *ReadableRow =
    "typeof(SDATE) = 'text' AND length(CAST(SDATE AS BLOB)) <= 64 "
    "AND typeof(SECONDS) = 'integer' "
    "AND typeof(KIND) = 'text' AND length(CAST(KIND AS BLOB)) <= 96 "
    "AND typeof(TEXT) = 'text' AND length(CAST(TEXT AS BLOB)) <= 3000";

} // namespace RecordingEventSql

// Binds the event to a statement prepared from RecordingEventSql::Insert.
inline void bindEvent(SqliteStatement &insert, const RecordingEvent &event)
{
    insert.bindText(1, event.SDATE);
    insert.bindInt(2, event.SECONDS);
    insert.bindText(3, event.KIND);
    insert.bindText(4, event.TEXT);
}

// The event of a row whose first columns are SDATE, SECONDS, KIND, TEXT.
inline RecordingEvent eventOfRow(const SqliteStatement &row)
{
    return RecordingEvent{row.columnText(0), row.columnInt64(1), row.columnText(2), row.columnText(3)};
}

} // namespace metrolog
