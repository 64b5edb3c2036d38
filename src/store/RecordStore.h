#pragma once

#include "store/KnownRows.h"
#include "store/ProgressCallback.h"
#include "store/RecordStoreSql.h"
#include "store/RecordingEvent.h"
#include "store/RecordingFile.h"
#include "store/SqliteDatabase.h"
#include "store/SqliteStatement.h"
#include "store/SampleRecord.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QDateTime;

namespace metrolog {

struct Reading;

// The record store: the table SampleRecords in a database without a file,
// holding one recording at a time, with its events (table Events). Every view and export reads it; only the
// recording writes it. Single-threaded, like the rest of the program.
class RecordStore
{
public:
    // Column positions of SelectAllSql, in table order.
    enum SelectAllColumn {
        ColumnID, ColumnSDATE, ColumnACDC, ColumnDIGITS, ColumnUNIT,
        ColumnRANGE, ColumnSIGN, ColumnMULTIPLY, ColumnAUTO
    };

    static constexpr const char *CreateTableSql = RecordStoreSql::CreateTable;
    static constexpr const char *SelectAllSql = RecordStoreSql::SelectAll;
    static constexpr const char *DeleteAllSql = RecordStoreSql::DeleteAll;
    // The whole recording in time order with SECONDS, as the table and zoom
    // windows list and plot it.
    static constexpr const char *RecordingSql = RecordStoreSql::Recording;

    RecordStore() = default;

    // Connects to a new database without a file and creates SampleRecords
    // (an earlier store is dropped). False when the connection fails; the
    // window then shows "Database error: " + errorText() and goes on
    // without a store: counts give -1 and inserts fail.
    bool open();
    bool isOpen() const { return mDatabase.isOpen(); }
    // SQLite's text for the most recent failure.
    QString errorText() const;

    // Number of rows, -1 when the table cannot be read: what stepping
    // "SELECT * FROM SampleRecords;" would count, kept up to date by the
    // writes below instead of counted again, so it costs the same at any
    // size.
    std::int32_t GetRecordCount();

    // Inserts one sample taken at `taken` (local time, to the second); ID
    // stays NULL. False on failure: the window shows "DB Error: " +
    // errorText().
    bool insertSample(const Reading &reading, const QDateTime &taken);

    // Empties the table ("DELETE FROM SampleRecords;") and the events; the
    // outcome is not looked at, as nothing can be done about it.
    void deleteAll();

    // The recording's events (table Events) in the order they were noted.
    // Writing one leaves what the store knows of its samples as it was, so
    // the next sample costs what it did.
    bool insertEvent(const RecordingEvent &event);
    std::vector<RecordingEvent> events();
    // Puts `events` in place of the events, in one transaction.
    bool replaceEvents(const std::vector<RecordingEvent> &events);

    // Deletes every row but the one inserted last, for a recording whose
    // journal file holds them all: the store then costs the same memory at
    // any length. GetRecordCount() goes on counting the rows dropped until
    // the rows are replaced (open, deleteAll, restoreFrom); every other
    // read sees the last row only.
    void dropEarlierRows();

    // The rows of one chart page in time order: SECONDS from
    // (Page - 1) * DataCount * RecordInterval to Page * DataCount *
    // RecordInterval, both ends included, so a sample on a boundary is on
    // both pages. ACDC is not selected. Empty when the query fails.
    // The rows and their SECONDS are those of pageQuery(); they come in the
    // order they were recorded, which is its order (SDATE, then recording
    // order) unless the local clock went back during the recording, where
    // SDATE order would interleave the samples of the repeated hour. A store
    // whose SDATEs are all as the program writes them is read through the
    // SDATE index, so a page costs the same at any size; any other store
    // runs pageQuery() itself.
    std::vector<SampleRecord> pageRecords(std::int32_t Page, std::int32_t DataCount,
                                          std::int32_t RecordInterval);
    // The page query's text. The bounds are computed in 64 bits and clamp
    // at its limits, since DataCount comes from the settings file.
    static QByteArray pageQuery(std::int32_t Page, std::int32_t DataCount,
                                std::int32_t RecordInterval);

    // The row inserted last, with ACDC (SECONDS stays 0); nothing for an
    // empty or unreadable store.
    std::optional<SampleRecord> lastRecord();

    // Every row in time order with SECONDS and ACDC (RecordingSql). Empty
    // when the query fails.
    std::vector<SampleRecord> recordingRecords();

    // Replaces the rows with those of a recording file: a journal (table
    // SampleRecords) or a database this program exported (table Records).
    // The file is only read (see RecordingFile). Every row keeps its order
    // and its values exactly; a row whose columns are not what the program
    // writes is left out and counted in skippedRows(). Returns an empty
    // text on success, else why the file is not such a recording; the rows
    // then stay as they were. `progress` is told how far the restore has
    // come (the copy, then a look at the new rows); during the copy it is
    // told from within SQLite's run of it, so it must not use the store.
    // When it stops the restore, the rows stay as they were and the text
    // is RestoreCancelled.
    QString restoreFrom(const QString &path, const ProgressCallback &progress = {},
                        RecordingFile::Origin origin = RecordingFile::Origin::Elsewhere);
    static constexpr const char *RestoreCancelled = "cancelled";
    // The rows the last successful restore left out as unreadable.
    std::int64_t skippedRows() const { return mSkipped; }
    // The events it left out: rows of its table Events that are not what
    // the program writes, those past RecordingEventSql::MaxEvents, or all of
    // them when the table could not be read. A file without the table, or
    // with one that is no ordinary table of the event columns, restores
    // without events.
    std::int64_t skippedEvents() const { return mSkippedEvents; }

    // Runs an export's copy of the rows: `sql` reads the store and writes
    // only into an attached database. `written` receives the rows it wrote.
    // What the store knows of its own rows stays known, where any other
    // write through database() makes it read the whole table again (a
    // third of a second at a million rows) before the next sample shows.
    // False on failure, with SQLite's text for it in `error`. `progress` is
    // told the rows written so far, estimated, from within SQLite's run of
    // `sql`: it must not use the store. When it stops the copy, the copy
    // fails ("interrupted").
    bool exportRows(const char *sql, std::int64_t &written, QString &error,
                    const ProgressCallback &progress = {});

    // What the zoom window plots of one row: the strftime('%s') of its
    // SDATE and the columns of its value and unit, as SQLite gives them
    // back.
    using PlotRow = KnownRows::PlotRow;
    // The rows in the recording query's order when every SDATE is a sample
    // date and rowid order is that order, as it is while a recording goes
    // on; nothing otherwise. Kept by the writes above, so that the zoom
    // window need not read a million rows back from SQLite, which costs it
    // several times more than the plotting; after a change through
    // database() the table is read once to know it again. Valid until the
    // next write.
    const std::vector<PlotRow> *plotRowsInTimeOrder();

    // Changes whenever the rows may have changed; equal values mean the
    // same rows, so a view can skip rebuilding.
    std::uint64_t revision() const { return mRevision; }

    // The connection, for reading SelectAllSql in the exports and for
    // measurements; writes must go through the functions above so that
    // revision() stays true. The count and the page read notice any other
    // change of the rows or the schema and read the table again.
    SqliteDatabase &database() { return mDatabase; }

private:
    // Replaces the rows with those `copy` inserts from the attached file of
    // `rows` rows, in one transaction; empty on success, else why not.
    QString copyRecording(SqliteStatement &copy, std::int64_t rows, const ProgressCallback &progress);
    // `used` is false when the store's earliest SDATE cannot be read as a
    // sample date; the page query must answer then.
    // Replaces the events with those of the attached file's table Events,
    // after its samples were restored; `present` whether the file has one.
    void restoreEvents(bool present, std::int64_t fileBytes);
    // Runs `write`, a write of the events only, and keeps what is known of
    // the samples.
    bool writeEvents(const std::function<bool()> &write);
    std::vector<SampleRecord> indexedPage(std::int64_t lower, std::int64_t upper, bool &used);

    SqliteDatabase mDatabase;
    SqliteStatement mInsert;
    SqliteStatement mRecording;
    SqliteStatement mPage;
    QByteArray mPageSql;
    SqliteStatement mEarliest;
    SqliteStatement mIndexedPage;
    SqliteStatement mInsertEvent;
    KnownRows mKnown{mDatabase};
    std::uint64_t mRevision = 0;
    // Rows dropped by dropEarlierRows() since the rows were last replaced.
    std::int64_t mDropped = 0;
    std::int64_t mSkipped = 0;
    std::int64_t mSkippedEvents = 0;
};

} // namespace metrolog
