#include "store/RecordStore.h"

#include "meter/Reading.h"
#include "store/SampleInsert.h"

#include <QDateTime>
#include <QFileInfo>

#include <algorithm>
#include <limits>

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
    ++mRevision;
    if (!mDatabase.open(QStringLiteral(":memory:")))
        return false;
    mDatabase.exec(CreateTableSql);
    mDatabase.exec(CreateIndexSql);
    return true;
}

QString RecordStore::errorText() const
{
    return mDatabase.errorText();
}

std::int32_t RecordStore::GetRecordCount()
{
    // The row count of the store's own "SELECT * FROM SampleRecords;". The
    // main window asks only when the store has changed, so stepping through
    // the rows costs once per sample, not once per display tick.
    if (!mCount.isValid())
        mCount = mDatabase.prepare(SelectAllSql);
    if (!mCount.isValid())
        return -1;
    mCount.reset();
    std::int64_t count = 0;
    SqliteStatement::Step step;
    while ((step = mCount.step()) == SqliteStatement::Step::Row)
        ++count;
    mCount.reset();
    if (step != SqliteStatement::Step::Done)
        return -1;
    return static_cast<std::int32_t>(std::min<std::int64_t>(count, std::numeric_limits<std::int32_t>::max()));
}

bool RecordStore::insertSample(const Reading &reading, const QDateTime &taken)
{
    if (!mInsert.isValid())
        mInsert = mDatabase.prepare(InsertSampleSql);
    if (!mInsert.isValid())
        return false;
    mInsert.reset();
    bindSample(mInsert, reading, taken);
    const bool inserted = mInsert.step() == SqliteStatement::Step::Done;
    if (inserted)
        ++mRevision;
    return inserted;
}

void RecordStore::deleteAll()
{
    mDatabase.exec(DeleteAllSql);
    ++mRevision;
}

QString RecordStore::restoreFrom(const QString &path)
{
    if (!mDatabase.isOpen())
        return mDatabase.errorText();
    const QFileInfo info(path);
    if (!info.exists())
        return QStringLiteral("the file does not exist");
    if (!info.isFile())
        return QStringLiteral("it is not a file");

    SqliteStatement attach = mDatabase.prepare("ATTACH DATABASE ?1 AS recording;");
    attach.bindText(1, path);
    if (attach.step() != SqliteStatement::Step::Done)
        return mDatabase.errorText();
    attach = SqliteStatement();

    QString error;
    QByteArray table;
    {
        // A journal holds SampleRecords, an exported database Records.
        SqliteStatement tables = mDatabase.prepare(
            "SELECT name FROM recording.sqlite_master WHERE type = 'table' "
            "AND name IN ('SampleRecords', 'Records') ORDER BY name DESC;");
        const SqliteStatement::Step step = tables.step();
        if (step == SqliteStatement::Step::Row)
            table = tables.columnText(0).toUtf8();
        else if (step == SqliteStatement::Step::Done)
            error = QStringLiteral("it holds no recorded samples");
        else
            error = mDatabase.errorText();
    }
    if (error.isEmpty()) {
        const QByteArray columns = "ID, SDATE, ACDC, DIGITS, UNIT, RANGE, SIGN, MULTIPLY, AUTO";
        const QByteArray copy = "INSERT INTO main.SampleRecords (" + columns + ") SELECT " + columns
            + " FROM recording." + table + " ORDER BY rowid;";
        const QByteArray probe = "SELECT " + columns + " FROM recording." + table + " LIMIT 0;";
        SqliteStatement check = mDatabase.prepare(probe.constData());
        if (!check.isValid()) {
            error = QStringLiteral("its table %1 lacks the sample columns").arg(QString::fromUtf8(table));
        } else {
            check = SqliteStatement();
            if (mDatabase.exec("BEGIN;") && mDatabase.exec(DeleteAllSql) && mDatabase.exec(copy.constData())
                && mDatabase.exec("COMMIT;")) {
                ++mRevision;
            } else {
                error = mDatabase.errorText();
                mDatabase.exec("ROLLBACK;");
            }
        }
    }
    mDatabase.exec("DETACH DATABASE recording;");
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
    const QByteArray sql = pageQuery(Page, DataCount, RecordInterval);
    // The chart asks for the same page on every display tick.
    if (!mPage.isValid() || sql != mPageSql) {
        mPage = mDatabase.prepare(sql.constData());
        mPageSql = mPage.isValid() ? sql : QByteArray();
    }
    return runRecordQuery(mPage, false);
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

std::vector<SampleRecord> RecordStore::runRecordQuery(SqliteStatement &statement, bool withAcdc)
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
        records.push_back(std::move(record));
    }
    // Release the read so the table is not held by a finished query.
    statement.reset();
    return records;
}

} // namespace metrolog
