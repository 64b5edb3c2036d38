/*
 * Caches facts about the sample rows so that they need not be read again: their count, whether
 * every date parses to a second, whether rowid order is time order, and the rows for plotting. The
 * cache is keyed on a Mark of the schema version and the connection's total changes. shadow()
 * starts a blank cache whenever the mark differs, so a write it was not told about empties it.
 * survey() fills it in one pass, while inserted() and emptied() keep it current after this code's
 * own writes.
 */
#include "store/KnownRows.h"

#include "meter/Reading.h"
#include "store/RecordStoreSql.h"
#include "store/SampleDate.h"
#include "store/SqliteDatabase.h"

#include <QByteArray>
#include <QDateTime>

#include <sqlite3.h>

#include <cmath>

namespace metrolog {

namespace {

// A number as a Number column gives it back: SQLite stores NaN as NULL,
// which reads as 0, and a whole number as an integer, which loses only the
// sign of a zero.
double asStored(double value)
{
    // -0.0 compares equal to 0.0, so a negative zero also comes out as 0.0.
    return std::isnan(value) || value == 0.0 ? 0.0 : value;
}

} // namespace

void KnownRows::reset()
{
    // Prepared statements are prepared again on next use; every cached fact is forgotten.
    mCount = SqliteStatement();
    mSchema = SqliteStatement();
    mSurvey = SqliteStatement();
    mShadow = Shadow();
}

std::optional<KnownRows::Mark> KnownRows::mark()
{
    // Inside an open transaction there is no mark, so nothing is cached; the shadow then stays
    // invalid and is blanked on every call.
    if (!mDatabase.isOpen() || sqlite3_get_autocommit(mDatabase.handle()) == 0)
        return std::nullopt;
    if (!mSchema.isValid())
        mSchema = mDatabase.prepare(RecordStoreSql::SchemaVersion);
    mSchema.reset();
    if (mSchema.step() != SqliteStatement::Step::Row)
        return std::nullopt;
    Mark now;
    now.schema = mSchema.columnInt64(0);
    // Any write on this connection raises the total, so an equal mark means no row changed since.
    now.changes = mDatabase.totalChanges();
    mSchema.reset();
    return now;
}

KnownRows::Shadow &KnownRows::shadow()
{
    const std::optional<Mark> now = mark();
    // A missing or differing mark gives a blank shadow, which is valid only when there is a mark.
    if (!now || !mShadow.valid || !(mShadow.mark == *now)) {
        mShadow = Shadow();
        mShadow.valid = now.has_value();
        if (now)
            mShadow.mark = *now;
    }
    return mShadow;
}

std::int64_t KnownRows::count()
{
    Shadow &known = shadow();
    // Counted once per mark; a failed count returns -1 and caches nothing.
    if (!known.count) {
        const std::int64_t count = countRows();
        if (count < 0)
            return -1;
        known.count = count;
    }
    return *known.count;
}

bool KnownRows::sampleDates()
{
    Shadow &known = shadow();
    // Only a survey answers this; one that fails leaves it unset, which reads as false.
    if (!known.sampleDates)
        survey();
    return known.sampleDates.value_or(false);
}

const std::vector<KnownRows::PlotRow> *KnownRows::plotRowsInTimeOrder()
{
    Shadow &known = shadow();
    if (!known.rowidInTimeOrder && !survey())
        return nullptr;
    // The survey stored its results through shadow() itself, so the shadow is read again; the
    // pointer stays valid only until the shadow changes.
    Shadow &now = shadow();
    return now.rowidInTimeOrder.value_or(false) ? &now.plotRows : nullptr;
}

std::int64_t KnownRows::countRows()
{
    if (!mCount.isValid())
        mCount = mDatabase.prepare(RecordStoreSql::Count);
    if (!mCount.isValid())
        return -1;
    mCount.reset();
    const bool counted = mCount.step() == SqliteStatement::Step::Row;
    const std::int64_t count = counted ? mCount.columnInt64(0) : -1;
    // Reset after reading as well, so the statement is not left active between calls.
    mCount.reset();
    return count;
}

bool KnownRows::survey()
{
    Survey found;
    if (!readSurvey(found))
        return false;
    keepSurvey(std::move(found));
    return true;
}

bool KnownRows::readSurvey(Survey &found, const std::function<bool(std::int64_t)> &rowsRead)
{
    if (!mSurvey.isValid())
        mSurvey = mDatabase.prepare(RecordStoreSql::Survey);
    if (!mSurvey.isValid())
        return false;
    mSurvey.reset();
    found = Survey();
    std::vector<PlotRow> &plotRows = found.plotRows;
    SqliteStatement::Step step;
    while ((step = mSurvey.step()) == SqliteStatement::Step::Row) {
        ++found.count;
        // The callback may cancel at every ProgressRows rows; then nothing is kept.
        if (rowsRead && found.count % ProgressRows == 0 && !rowsRead(found.count)) {
            mSurvey.reset();
            return false;
        }
        // Once one date fails to parse, or column 1 is 0, the remaining rows are only counted.
        if (found.sampleDates) {
            int size = 0;
            const char *text = mSurvey.columnUtf8(0, &size);
            const std::optional<std::int64_t> second =
                mSurvey.columnInt(1) != 0 ? sampleSecond(text, size) : std::nullopt;
            found.sampleDates = second.has_value();
            // For sample dates, text order (SQLite's) and time order agree.
            if (found.sampleDates && found.inTimeOrder && !plotRows.empty())
                found.inTimeOrder = plotRows.back().second <= *second;
            if (found.sampleDates && found.inTimeOrder)
                plotRows.push_back({*second, mSurvey.columnInt(3), mSurvey.columnDouble(4),
                                    mSurvey.columnDouble(5), mSurvey.columnInt(6), mSurvey.columnInt(7),
                                    mSurvey.columnInt(8)});
            found.lastRowid = mSurvey.columnInt64(2);
        }
    }
    mSurvey.reset();
    // Only Done means that every row was read; an error part way returns false.
    return step == SqliteStatement::Step::Done;
}

void KnownRows::keepSurvey(Survey &&found)
{
    Shadow &known = shadow();
    known.count = found.count;
    known.sampleDates = found.sampleDates;
    known.rowidInTimeOrder = found.sampleDates && found.inTimeOrder;
    known.lastRowid = found.lastRowid;
    // Plot rows are taken only when every date parsed and all came in time order.
    if (*known.rowidInTimeOrder)
        known.plotRows = std::move(found.plotRows);
}

void KnownRows::inserted(const std::optional<Mark> &before, bool known, bool done, const Reading &reading,
                         const QDateTime &taken)
{
    // One more row, or none when the insert failed; anything else (a
    // trigger, a transaction left open) is counted again when asked.
    const std::optional<Mark> after = mark();
    // With before.changes at 40, a successful insert must leave 41 and the same schema; 42 or a
    // new schema version invalidates the whole shadow.
    if (!(known && after && after->schema == before->schema
          && after->changes == before->changes + (done ? 1 : 0))) {
        mShadow.valid = false;
        return;
    }
    mShadow.mark = *after;
    if (done && mShadow.count)
        ++*mShadow.count;
    if (done && mShadow.sampleDates && *mShadow.sampleDates) {
        // Parsed with the same sampleSecond() as the survey, so the cache matches a fresh read.
        const QByteArray date = sampleDateText(taken).toLatin1();
        const std::optional<std::int64_t> second = sampleSecond(date.constData(), int(date.size()));
        mShadow.sampleDates = second.has_value();
        // A clock set back, or a rowid SQLite had to pick at random once
        // the largest was taken, ends the rowid order.
        const std::int64_t rowid = sqlite3_last_insert_rowid(mDatabase.handle());
        std::vector<PlotRow> &plotRows = mShadow.plotRows;
        if (mShadow.rowidInTimeOrder && *mShadow.rowidInTimeOrder)
            mShadow.rowidInTimeOrder = *mShadow.sampleDates && rowid > mShadow.lastRowid
                                       && (plotRows.empty() || plotRows.back().second <= *second);
        if (mShadow.rowidInTimeOrder.value_or(false))
            plotRows.push_back({*second, reading.UT_Digits, asStored(reading.UT_Sign),
                                asStored(reading.UT_Multiply), reading.UT_Unit, reading.UT_Range,
                                reading.UT_AUTO});
        else
            std::vector<PlotRow>().swap(plotRows);
        mShadow.lastRowid = rowid;
    } else if (done) {
        // Dates known not to parse mean no time order; dates never surveyed leave the order
        // unknown.
        mShadow.rowidInTimeOrder = mShadow.sampleDates ? std::optional<bool>(false) : std::nullopt;
        std::vector<PlotRow>().swap(mShadow.plotRows);
    }
}

void KnownRows::emptied(bool done)
{
    const std::optional<Mark> after = mark();
    mShadow = Shadow();
    // An empty table has zero rows and nothing out of order, so after a successful delete these
    // are known without reading; otherwise the shadow stays invalid.
    if (done && after) {
        mShadow.valid = true;
        mShadow.mark = *after;
        mShadow.count = 0;
        mShadow.sampleDates = true;
        mShadow.rowidInTimeOrder = true;
    }
}

} // namespace metrolog
