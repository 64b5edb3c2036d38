#pragma once

#include "store/SqliteStatement.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QDateTime;

namespace metrolog {

class SqliteDatabase;
struct Reading;

// What the record store knows of its rows without reading them again:
// their count, whether every SDATE is a sample date, and, while rowid order
// is the recording query's order, the rows as the zoom window plots them.
// It holds while the connection stays where it was when it was learnt (its
// count of changed rows and its schema's version): the store's own writes
// keep it up to date and move it along; any other change (through
// database()) leaves it behind, and it is learnt again when asked.
class KnownRows
{
public:
    // What the zoom window plots of one row: the strftime('%s') of its
    // SDATE and the columns of its value and unit, as SQLite gives them
    // back.
    struct PlotRow {
        std::int64_t second;
        std::int32_t DIGITS;
        double SIGN;
        double MULTIPLY;
        std::int32_t UNIT;
        std::int32_t RANGE;
        std::int32_t AUTO;
    };

    // Where the connection stands: rows changed through it so far and the
    // schema's version. Taken only outside a transaction, as a rollback
    // undoes rows without counting them.
    struct Mark {
        std::int64_t changes = 0;
        std::int64_t schema = 0;
        bool operator==(const Mark &other) const
        {
            return changes == other.changes && schema == other.schema;
        }
    };

    // What one pass over the rows finds out.
    struct Survey {
        std::int64_t count = 0;
        bool sampleDates = true;
        bool inTimeOrder = true;
        std::int64_t lastRowid = 0;
        std::vector<PlotRow> plotRows;
    };

    // Rows between two reports of a long pass over the rows: a few
    // milliseconds' work, so that a progress dialog repaints smoothly, and
    // few enough reports to cost nothing measurable.
    static constexpr std::int64_t ProgressRows = 4096;

    explicit KnownRows(SqliteDatabase &database) : mDatabase(database) {}

    // Forgets the rows and lets go of the statements, before the
    // connection is opened again.
    void reset();

    // Where the connection stands now; nothing inside a transaction or
    // when the schema's version cannot be read.
    std::optional<Mark> mark();
    // Whether what is known is true at `now`, where the connection stood
    // before a write.
    bool isAt(const std::optional<Mark> &now) const { return now && mShadow.valid && mShadow.mark == *now; }

    // The number of rows, counted when it is not known; -1 when the table
    // cannot be read.
    std::int64_t count();
    // Whether every SDATE is text of a real date in the form the program
    // writes, looked at when it is not known; false when the table cannot
    // be read.
    bool sampleDates();
    // The rows in the recording query's order while rowid order is that
    // order; nothing otherwise. Valid until the next write.
    const std::vector<PlotRow> *plotRowsInTimeOrder();

    // One pass over the rows, which also works inside a transaction;
    // `rowsRead` is told the rows read so far every ProgressRows rows.
    // False when the table cannot be read or `rowsRead` gave false.
    bool readSurvey(Survey &found, const std::function<bool(std::int64_t)> &rowsRead = {});
    // Takes what a pass found as known at the connection's mark now.
    void keepSurvey(Survey &&found);

    // After the store's insert of one sample taken at `taken`, between
    // `before` and now; `known` is isAt(before).
    void inserted(const std::optional<Mark> &before, bool known, bool done, const Reading &reading,
                  const QDateTime &taken);
    // After the store's delete of every row; `done` whether it succeeded.
    void emptied(bool done);
    // Forgets the rows, which are learnt again when asked.
    void forget() { mShadow = Shadow(); }
    // A write that left the rows as they were: what is known is true at
    // `now` too.
    void movedTo(const Mark &now) { mShadow.mark = now; }
    // What is known may no longer be true.
    void invalidate() { mShadow.valid = false; }

private:
    // What is known about the rows, true while the connection is at `mark`.
    struct Shadow {
        bool valid = false;
        Mark mark;
        std::optional<std::int64_t> count;
        std::optional<bool> sampleDates;
        // With sampleDates: the SDATEs never fall in rowid order, so rowid
        // order is the recording query's order (SDATE, then rowid). Known
        // with the highest rowid and the rows as plotted, which are held
        // only while it is true.
        std::optional<bool> rowidInTimeOrder;
        std::int64_t lastRowid = 0;
        std::vector<PlotRow> plotRows;
    };

    // The shadow, emptied first when the connection has moved on from it.
    Shadow &shadow();
    // Counts the rows afresh; -1 when the table cannot be read.
    std::int64_t countRows();
    // Surveys the rows and keeps what it finds; false when the table
    // cannot be read.
    bool survey();

    SqliteDatabase &mDatabase;
    SqliteStatement mCount;
    SqliteStatement mSchema;
    SqliteStatement mSurvey;
    Shadow mShadow;
};

} // namespace metrolog
