#include "store/RecordStore.h"

#include "meter/Reading.h"
#include "store/RecordingFile.h"
#include "store/SampleDate.h"
#include "store/SampleInsert.h"

#include <QDateTime>
#include <QFileInfo>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace metrolog {

namespace {

// Spares the views' queries the sort by SDATE and the search for the
// earliest sample: some 15 % of the whole-recording query at 50,000 rows
// and of the page query at 10,000; the page query's cost is otherwise its
// per-row date arithmetic.
constexpr const char *CreateIndexSql =
    "CREATE INDEX SampleRecordsBySDATE ON SampleRecords (SDATE);";
constexpr const char *PageSqlHead =
    "SELECT q.SDATE, q.UNIT, q.RANGE, q.AUTO, q.DIGITS, q.SIGN, q.MULTIPLY, "
    "strftime('%s',q.SDATE) - strftime('%s',coalesce((select r.SDATE from SampleRecords as r "
    "order by r.SDATE limit 1),q.SDATE)) as SECONDS FROM SampleRecords as q "
    "WHERE q.SDATE NOT NULL AND SECONDS >= ";

// The page read for a store of sample dates: the rows between two SDATE
// texts come straight from the index, and only they get the date
// arithmetic. SECONDS is computed as in the page query, with the earliest
// SDATE bound instead of looked up per statement; the SECONDS bounds stay
// as a guard.
constexpr const char *IndexedPageSql =
    "SELECT q.SDATE, q.UNIT, q.RANGE, q.AUTO, q.DIGITS, q.SIGN, q.MULTIPLY, "
    "strftime('%s',q.SDATE) - strftime('%s',?1) as SECONDS, q.rowid FROM SampleRecords as q "
    "WHERE q.SDATE >= ?2 AND q.SDATE <= ?3 AND SECONDS >= ?4 AND SECONDS <= ?5 "
    "ORDER BY q.SDATE ASC;";
constexpr const char *EarliestSql = "SELECT SDATE FROM SampleRecords ORDER BY SDATE LIMIT 1;";
constexpr const char *CountSql = "SELECT count(*) FROM SampleRecords;";
constexpr const char *SurveySql =
    "SELECT SDATE, typeof(SDATE) = 'text', rowid, DIGITS, SIGN, MULTIPLY, UNIT, RANGE, AUTO "
    "FROM SampleRecords "
    "ORDER BY rowid;";

// Rows between two reports of a long pass over the rows: a few
// milliseconds' work, so that a progress dialog repaints smoothly, and
// few enough reports to cost nothing measurable.
constexpr std::int64_t ProgressRows = 4096;
// SQLite runs about this many steps of its virtual machine per row of a
// restore's copy, which checks each row's columns on the way (SQLite 3.40).
constexpr std::int64_t RestoreStepsPerRow = 83;
// SQLite runs about this many steps of its virtual machine per row of an
// export's copy: four for the row and three for its entry in the ID index
// (SQLite 3.40). The progress of the copy, which runs as one statement
// to keep SQLite's record-for-record transfer, is estimated from them.
constexpr std::int64_t CopyStepsPerRow = 7;

// A number as a Number column gives it back: SQLite stores NaN as NULL,
// which reads as 0, and a whole number as an integer, which loses only the
// sign of a zero.
double asStored(double value)
{
    return std::isnan(value) || value == 0.0 ? 0.0 : value;
}

std::uint64_t magnitude(std::int64_t value)
{
    return value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
}

// a * b, held at the int64 limits instead of overflowing.
std::int64_t saturatingProduct(std::int64_t a, std::int64_t b)
{
    if (a == 0 || b == 0)
        return 0;
    const bool negative = (a < 0) != (b < 0);
    const std::uint64_t largest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    const std::uint64_t limit = negative ? largest + 1 : largest;
    if (magnitude(a) > limit / magnitude(b))
        return negative ? std::numeric_limits<std::int64_t>::min()
                        : std::numeric_limits<std::int64_t>::max();
    const std::uint64_t product = magnitude(a) * magnitude(b);
    return negative ? -static_cast<std::int64_t>(product - 1) - 1 : static_cast<std::int64_t>(product);
}

std::int64_t pageBound(std::int64_t page, std::int32_t dataCount, std::int32_t recordInterval)
{
    // The first product of two 32-bit values always fits in 64 bits.
    return saturatingProduct(page * dataCount, recordInterval);
}

} // namespace

bool RecordStore::open()
{
    mInsert = SqliteStatement();
    mCount = SqliteStatement();
    mRecording = SqliteStatement();
    mPage = SqliteStatement();
    mPageSql.clear();
    mSchema = SqliteStatement();
    mSurvey = SqliteStatement();
    mEarliest = SqliteStatement();
    mIndexedPage = SqliteStatement();
    mShadow = Shadow();
    mDropped = 0;
    ++mRevision;
    if (!mDatabase.openInMemory())
        return false;
    // Recording files are attached to be read: nothing in their schemas is
    // trusted to run.
    mDatabase.exec("PRAGMA trusted_schema=OFF;");
    mDatabase.exec(CreateTableSql);
    mDatabase.exec(CreateIndexSql);
    return true;
}

QString RecordStore::errorText() const
{
    return mDatabase.errorText();
}

std::optional<RecordStore::Mark> RecordStore::mark()
{
    if (!mDatabase.isOpen() || sqlite3_get_autocommit(mDatabase.handle()) == 0)
        return std::nullopt;
    if (!mSchema.isValid())
        mSchema = mDatabase.prepare("PRAGMA schema_version;");
    mSchema.reset();
    if (mSchema.step() != SqliteStatement::Step::Row)
        return std::nullopt;
    Mark now;
    now.schema = mSchema.columnInt64(0);
    now.changes = mDatabase.totalChanges();
    mSchema.reset();
    return now;
}

RecordStore::Shadow &RecordStore::shadow()
{
    const std::optional<Mark> now = mark();
    if (!now || !mShadow.valid || !(mShadow.mark == *now)) {
        mShadow = Shadow();
        mShadow.valid = now.has_value();
        if (now)
            mShadow.mark = *now;
    }
    return mShadow;
}

std::int64_t RecordStore::countRows()
{
    if (!mCount.isValid())
        mCount = mDatabase.prepare(CountSql);
    if (!mCount.isValid())
        return -1;
    mCount.reset();
    const bool counted = mCount.step() == SqliteStatement::Step::Row;
    const std::int64_t count = counted ? mCount.columnInt64(0) : -1;
    mCount.reset();
    return count;
}

bool RecordStore::survey()
{
    Survey found;
    if (!readSurvey(found))
        return false;
    keepSurvey(std::move(found));
    return true;
}

bool RecordStore::readSurvey(Survey &found, const std::function<bool(std::int64_t)> &rowsRead)
{
    if (!mSurvey.isValid())
        mSurvey = mDatabase.prepare(SurveySql);
    if (!mSurvey.isValid())
        return false;
    mSurvey.reset();
    found = Survey();
    std::vector<PlotRow> &plotRows = found.plotRows;
    SqliteStatement::Step step;
    while ((step = mSurvey.step()) == SqliteStatement::Step::Row) {
        ++found.count;
        if (rowsRead && found.count % ProgressRows == 0 && !rowsRead(found.count)) {
            mSurvey.reset();
            return false;
        }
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
    return step == SqliteStatement::Step::Done;
}

void RecordStore::keepSurvey(Survey &&found)
{
    Shadow &known = shadow();
    known.count = found.count;
    known.sampleDates = found.sampleDates;
    known.rowidInTimeOrder = found.sampleDates && found.inTimeOrder;
    known.lastRowid = found.lastRowid;
    if (*known.rowidInTimeOrder)
        known.plotRows = std::move(found.plotRows);
}

std::int32_t RecordStore::GetRecordCount()
{
    // Every write of the store keeps the count; the table is counted again
    // only when the rows changed some other way (through database()).
    Shadow &known = shadow();
    if (!known.count) {
        const std::int64_t count = countRows();
        if (count < 0)
            return -1;
        known.count = count;
    }
    return static_cast<std::int32_t>(
        std::min<std::int64_t>(*known.count + mDropped, std::numeric_limits<std::int32_t>::max()));
}

bool RecordStore::insertSample(const Reading &reading, const QDateTime &taken)
{
    if (!mInsert.isValid())
        mInsert = mDatabase.prepare(InsertSampleSql);
    if (!mInsert.isValid())
        return false;
    const std::optional<Mark> before = mark();
    const bool known = before && mShadow.valid && mShadow.mark == *before;
    mInsert.reset();
    bindSample(mInsert, reading, taken);
    const bool inserted = mInsert.step() == SqliteStatement::Step::Done;
    if (inserted)
        ++mRevision;
    // One more row, or none when the insert failed; anything else (a
    // trigger, a transaction left open) is counted again when asked.
    const std::optional<Mark> after = mark();
    if (known && after && after->schema == before->schema
        && after->changes == before->changes + (inserted ? 1 : 0)) {
        mShadow.mark = *after;
        if (inserted && mShadow.count)
            ++*mShadow.count;
        if (inserted && mShadow.sampleDates && *mShadow.sampleDates) {
            const QByteArray date = sampleDateText(taken).toLatin1();
            const std::optional<std::int64_t> second = sampleSecond(date.constData(), int(date.size()));
            mShadow.sampleDates = second.has_value();
            // A clock set back, or a rowid SQLite had to pick at random
            // once the largest was taken, ends the rowid order.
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
        } else if (inserted) {
            mShadow.rowidInTimeOrder = mShadow.sampleDates ? std::optional<bool>(false) : std::nullopt;
            std::vector<PlotRow>().swap(mShadow.plotRows);
        }
    } else {
        mShadow.valid = false;
    }
    return inserted;
}

void RecordStore::deleteAll()
{
    const bool deleted = mDatabase.exec(DeleteAllSql);
    mDropped = 0;
    ++mRevision;
    const std::optional<Mark> after = mark();
    mShadow = Shadow();
    if (deleted && after) {
        mShadow.valid = true;
        mShadow.mark = *after;
        mShadow.count = 0;
        mShadow.sampleDates = true;
        mShadow.rowidInTimeOrder = true;
    }
}

void RecordStore::dropEarlierRows()
{
    const std::int64_t before = mDatabase.totalChanges();
    if (mDatabase.exec("DELETE FROM SampleRecords WHERE rowid < (SELECT max(rowid) FROM SampleRecords);"))
        mDropped += mDatabase.totalChanges() - before;
    ++mRevision;
    // What was known of the rows went with them; a single row is surveyed
    // again at no cost.
    mShadow = Shadow();
}

bool RecordStore::exportRows(const char *sql, std::int64_t &written, QString &error,
                             const ProgressCallback &progress)
{
    const std::optional<Mark> before = mark();
    const bool known = before && mShadow.valid && mShadow.mark == *before;
    const std::int64_t changesBefore = mDatabase.totalChanges();
    struct Copy {
        const ProgressCallback &progress;
        std::int64_t total;
        std::int64_t steps = 0;
    } copy{progress, progress ? GetRecordCount() : 0};
    if (progress) {
        sqlite3_progress_handler(
            mDatabase.handle(), static_cast<int>(ProgressRows * CopyStepsPerRow),
            [](void *context) {
                Copy &copy = *static_cast<Copy *>(context);
                copy.steps += ProgressRows * CopyStepsPerRow;
                const std::int64_t done = std::min(copy.steps / CopyStepsPerRow, copy.total);
                return copy.progress(done, copy.total) ? 0 : 1;
            },
            &copy);
    }
    const bool copied = mDatabase.exec(sql);
    // Read now: the statements below succeed and so replace SQLite's text
    // with "not an error".
    if (!copied)
        error = mDatabase.errorText();
    if (progress)
        sqlite3_progress_handler(mDatabase.handle(), 0, nullptr, nullptr);
    written = mDatabase.totalChanges() - changesBefore;
    // The changes counted were the copy's, none of them in the store.
    const std::optional<Mark> after = mark();
    if (known && after && after->schema == before->schema)
        mShadow.mark = *after;
    return copied;
}

const std::vector<RecordStore::PlotRow> *RecordStore::plotRowsInTimeOrder()
{
    Shadow &known = shadow();
    if (!known.rowidInTimeOrder && !survey())
        return nullptr;
    Shadow &now = shadow();
    return now.rowidInTimeOrder.value_or(false) ? &now.plotRows : nullptr;
}

QString RecordStore::restoreFrom(const QString &path, const ProgressCallback &progress, RecordingFile::Origin origin)
{
    mSkipped = 0;
    if (!mDatabase.isOpen())
        return mDatabase.errorText();
    RecordingFile file;
    if (!file.open(path, origin))
        return file.errorText();
    const QByteArray table = file.sampleTable();
    if (table.isEmpty())
        return file.errorText();

    SqliteStatement attach = mDatabase.prepare("ATTACH DATABASE ?1 AS recording;");
    attach.bindText(1, QString::fromLatin1(file.uri()));
    if (attach.step() != SqliteStatement::Step::Done)
        return mDatabase.errorText();
    attach = SqliteStatement();
    // Values as large as a file read may hold, and the work of reading it.
    const int longest = sqlite3_limit(mDatabase.handle(), SQLITE_LIMIT_LENGTH, SqliteDatabase::MaxValueBytes);
    mDatabase.boundWork(file.size());

    QString error;
    {
        // Checked again on this connection: the file is not held between.
        SqliteStatement kind = mDatabase.prepare(
            "SELECT 1 FROM recording.sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE;");
        kind.bindText(1, QString::fromLatin1(table));
        if (kind.step() != SqliteStatement::Step::Row)
            error = QStringLiteral("it changed while it was read");
    }
    const QByteArray columns = "ID, SDATE, ACDC, DIGITS, UNIT, RANGE, SIGN, MULTIPLY, AUTO";
    SqliteStatement count = mDatabase.prepare(("SELECT count(*) FROM recording." + table + ";").constData());
    SqliteStatement copy = mDatabase.prepare(("INSERT INTO main.SampleRecords (" + columns + ") SELECT " + columns
                                              + " FROM recording." + table + " WHERE " + RecordingFile::SampleRowSql
                                              + " ORDER BY rowid;").constData());
    std::int64_t total = 0;
    if (error.isEmpty() && (!count.isValid() || !copy.isValid()))
        error = mDatabase.errorText();
    if (error.isEmpty()) {
        if (count.step() == SqliteStatement::Step::Row)
            total = count.columnInt64(0);
        else
            error = mDatabase.errorText();
        count = SqliteStatement();
    }
    if (error.isEmpty()) {
        RecordingFile::bindSampleRowValues(copy);
        error = copyRecording(copy, total, progress);
    }
    copy = SqliteStatement();
    mDatabase.unboundWork();
    sqlite3_limit(mDatabase.handle(), SQLITE_LIMIT_LENGTH, longest);
    mDatabase.exec("DETACH DATABASE recording;");
    return error;
}

QString RecordStore::copyRecording(SqliteStatement &copy, std::int64_t rows, const ProgressCallback &progress)
{
    // The progress counts three steps per row copied and one per row
    // surveyed, roughly the time each takes. The copy runs as one
    // statement, to keep SQLite's record-for-record transfer; its progress
    // is estimated from the instructions it has run.
    const std::int64_t total = rows * 4;
    bool stopped = progress && !progress(0, total);
    const std::optional<Mark> before = mark();
    const bool known = before && mShadow.valid && mShadow.mark == *before;
    const bool begun = !stopped && mDatabase.exec("BEGIN;");
    bool copied = begun && mDatabase.exec(DeleteAllSql);
    const std::int64_t changesBefore = mDatabase.totalChanges();
    if (copied) {
        // Lives as long as the watcher, which runs within the step below.
        std::int64_t nextReport = ProgressRows;
        if (progress) {
            mDatabase.watchWork([&](std::int64_t instructions) {
                const std::int64_t done = std::min(instructions / RestoreStepsPerRow, rows);
                if (done < nextReport)
                    return true;
                nextReport = done + ProgressRows;
                stopped = !progress(done * 3, total);
                return !stopped;
            });
        }
        copied = copy.step() == SqliteStatement::Step::Done;
        mDatabase.watchWork({});
        copy.reset();
    }
    const std::int64_t copiedRows = mDatabase.totalChanges() - changesBefore;

    // The new rows are surveyed before they are committed, so that a stop
    // there still leaves the rows as they were.
    Survey found;
    bool surveyed = false;
    if (copied && !stopped) {
        surveyed = readSurvey(found, [&](std::int64_t surveyedRows) {
            stopped = progress && !progress(std::min(rows * 3 + surveyedRows, total), total);
            return !stopped;
        });
    }
    if (copied && !stopped && mDatabase.exec("COMMIT;")) {
        ++mRevision;
        mSkipped = rows - copiedRows;
        // The view of the new rows: their count, and whether the pages can
        // be read through the index.
        if (surveyed)
            keepSurvey(std::move(found));
        mDropped = 0;
        return QString();
    }
    const QString error = stopped ? QString::fromLatin1(RestoreCancelled) : mDatabase.errorText();
    // Rolled back, the rows are those before; the changes the attempt
    // counted are taken as the new mark.
    const bool rolledBack = !begun || mDatabase.exec("ROLLBACK;");
    const std::optional<Mark> after = mark();
    if (known && rolledBack && after && after->schema == before->schema)
        mShadow.mark = *after;
    else
        mShadow.valid = false;
    return error;
}

QByteArray RecordStore::pageQuery(std::int32_t Page, std::int32_t DataCount,
                                  std::int32_t RecordInterval)
{
    const std::int64_t page = Page;
    QByteArray sql(PageSqlHead);
    sql += QByteArray::number(static_cast<qlonglong>(pageBound(page - 1, DataCount, RecordInterval)));
    sql += " AND SECONDS <= ";
    sql += QByteArray::number(static_cast<qlonglong>(pageBound(page, DataCount, RecordInterval)));
    sql += " ORDER BY q.SDATE ASC; ";
    return sql;
}

std::vector<SampleRecord> RecordStore::pageRecords(std::int32_t Page, std::int32_t DataCount,
                                                   std::int32_t RecordInterval)
{
    if (mDatabase.isOpen()) {
        Shadow &known = shadow();
        if (!known.sampleDates)
            survey();
        if (known.sampleDates.value_or(false)) {
            const std::int64_t page = Page;
            bool used = false;
            std::vector<SampleRecord> rows = indexedPage(pageBound(page - 1, DataCount, RecordInterval),
                                                         pageBound(page, DataCount, RecordInterval), used);
            if (used)
                return rows;
        }
    }
    const QByteArray sql = pageQuery(Page, DataCount, RecordInterval);
    // The chart asks for the same page on every display tick.
    if (!mPage.isValid() || sql != mPageSql) {
        mPage = mDatabase.prepare(sql.constData());
        mPageSql = mPage.isValid() ? sql : QByteArray();
    }
    return runRecordQuery(mPage, false);
}

std::vector<SampleRecord> RecordStore::indexedPage(std::int64_t lower, std::int64_t upper, bool &used)
{
    used = false;
    if (!mEarliest.isValid())
        mEarliest = mDatabase.prepare(EarliestSql);
    mEarliest.reset();
    const SqliteStatement::Step step = mEarliest.step();
    if (step == SqliteStatement::Step::Done) {
        used = true;
        return {};
    }
    if (step != SqliteStatement::Step::Row)
        return {};
    const QString earliest = mEarliest.columnText(0);
    const QByteArray earliestText = earliest.toLatin1();
    mEarliest.reset();
    const std::optional<std::int64_t> first = sampleSecond(earliestText.constData(), int(earliestText.size()));
    if (!first)
        return {};
    used = true;

    // Every SDATE is a sample date no earlier than the first, so SECONDS
    // runs from 0 to the last date SQLite handles, and a window of SECONDS
    // is the window of SDATE texts between the dates at its ends.
    const std::int64_t latest = SampleDate::LastSecond - *first;
    if (lower > upper || upper < 0 || lower > latest)
        return {};
    const std::int64_t from = *first + std::max<std::int64_t>(lower, 0);
    const std::int64_t to = *first + std::min(upper, latest);
    if (!mIndexedPage.isValid())
        mIndexedPage = mDatabase.prepare(IndexedPageSql);
    if (!mIndexedPage.isValid()) {
        used = false;
        return {};
    }
    mIndexedPage.reset();
    mIndexedPage.bindText(1, earliest);
    mIndexedPage.bindText(2, sampleDateText(std::max(from, SampleDate::FirstSecond)));
    mIndexedPage.bindText(3, sampleDateText(to));
    mIndexedPage.bindInt(4, lower);
    mIndexedPage.bindInt(5, upper);
    std::vector<std::int64_t> recorded;
    std::vector<SampleRecord> rows = runRecordQuery(mIndexedPage, false, &recorded);
    if (std::is_sorted(recorded.begin(), recorded.end()))
        return rows;
    // The local clock went back during the recording (a change from summer
    // time): SDATE order would alternate between the samples of the first
    // and the repeated hour, and the line would zigzag between them. In the
    // order they were taken each pass is a line of its own.
    std::vector<std::size_t> order(rows.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::sort(order.begin(), order.end(),
              [&recorded](std::size_t a, std::size_t b) { return recorded[a] < recorded[b]; });
    std::vector<SampleRecord> taken;
    taken.reserve(rows.size());
    for (std::size_t index : order)
        taken.push_back(std::move(rows[index]));
    return taken;
}

std::optional<SampleRecord> RecordStore::lastRecord()
{
    SqliteStatement last = mDatabase.prepare(
        "SELECT SDATE, UNIT, RANGE, AUTO, DIGITS, SIGN, MULTIPLY, ACDC FROM SampleRecords "
        "ORDER BY rowid DESC LIMIT 1;");
    if (last.step() != SqliteStatement::Step::Row)
        return std::nullopt;
    SampleRecord record;
    record.SDATE = last.columnText(0);
    record.UNIT = last.columnInt(1);
    record.RANGE = last.columnInt(2);
    record.AUTO = last.columnInt(3);
    record.DIGITS = last.columnInt(4);
    record.SIGN = last.columnDouble(5);
    record.MULTIPLY = last.columnDouble(6);
    record.ACDC = last.columnInt(7);
    return record;
}

std::vector<SampleRecord> RecordStore::recordingRecords()
{
    if (!mRecording.isValid())
        mRecording = mDatabase.prepare(RecordingSql);
    return runRecordQuery(mRecording, true);
}

std::vector<SampleRecord> RecordStore::runRecordQuery(SqliteStatement &statement, bool withAcdc,
                                                      std::vector<std::int64_t> *recorded)
{
    std::vector<SampleRecord> records;
    if (!statement.isValid())
        return records;
    statement.reset();
    const int seconds = withAcdc ? 8 : 7;
    while (statement.step() == SqliteStatement::Step::Row) {
        SampleRecord record;
        record.SDATE = statement.columnText(0);
        record.UNIT = statement.columnInt(1);
        record.RANGE = statement.columnInt(2);
        record.AUTO = statement.columnInt(3);
        record.DIGITS = statement.columnInt(4);
        record.SIGN = statement.columnDouble(5);
        record.MULTIPLY = statement.columnDouble(6);
        if (withAcdc)
            record.ACDC = statement.columnInt(7);
        record.SECONDS = statement.columnInt64(seconds);
        if (recorded)
            recorded->push_back(statement.columnInt64(seconds + 1));
        records.push_back(std::move(record));
    }
    // Release the read so the table is not held by a finished query.
    statement.reset();
    return records;
}

} // namespace metrolog
