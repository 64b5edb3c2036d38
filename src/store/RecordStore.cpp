#include "store/RecordStore.h"

#include "store/SampleInsert.h"
#include "store/SampleRecordDecoding.h"

#include <QDateTime>

#include <sqlite3.h>

#include <algorithm>
#include <limits>

namespace metrolog {

namespace {

// SQLite runs about this many steps of its virtual machine per row of an
// export's copy: four for the row and three for its entry in the ID index
// (SQLite 3.40). The progress of the copy, which runs as one statement
// to keep SQLite's record-for-record transfer, is estimated from them.
constexpr std::int64_t CopyStepsPerRow = 7;

} // namespace

bool RecordStore::open()
{
    mInsert = SqliteStatement();
    mRecording = SqliteStatement();
    mPage = SqliteStatement();
    mPageSql.clear();
    mEarliest = SqliteStatement();
    mIndexedPage = SqliteStatement();
    mInsertEvent = SqliteStatement();
    mKnown.reset();
    mDropped = 0;
    ++mRevision;
    if (!mDatabase.openInMemory())
        return false;
    mDatabase.exec(RecordStoreSql::DistrustSchemas);
    mDatabase.exec(CreateTableSql);
    mDatabase.exec(RecordStoreSql::CreateIndex);
    mDatabase.exec(RecordingEventSql::CreateTable);
    return true;
}

QString RecordStore::errorText() const
{
    return mDatabase.errorText();
}

std::int32_t RecordStore::GetRecordCount()
{
    // Every write of the store keeps the count; the table is counted again
    // only when the rows changed some other way (through database()).
    const std::int64_t count = mKnown.count();
    if (count < 0)
        return -1;
    return static_cast<std::int32_t>(
        std::min<std::int64_t>(count + mDropped, std::numeric_limits<std::int32_t>::max()));
}

bool RecordStore::insertSample(const Reading &reading, const QDateTime &taken)
{
    if (!mInsert.isValid())
        mInsert = mDatabase.prepare(InsertSampleSql);
    if (!mInsert.isValid())
        return false;
    const std::optional<KnownRows::Mark> before = mKnown.mark();
    const bool known = mKnown.isAt(before);
    mInsert.reset();
    bindSample(mInsert, reading, taken);
    const bool inserted = mInsert.step() == SqliteStatement::Step::Done;
    if (inserted)
        ++mRevision;
    mKnown.inserted(before, known, inserted, reading, taken);
    return inserted;
}

void RecordStore::deleteAll()
{
    // First: what the store knows of its samples is taken after the delete
    // of the samples.
    mDatabase.exec(RecordingEventSql::DeleteAll);
    const bool deleted = mDatabase.exec(DeleteAllSql);
    mDropped = 0;
    ++mRevision;
    mKnown.emptied(deleted);
}

bool RecordStore::writeEvents(const std::function<bool()> &write)
{
    const std::optional<KnownRows::Mark> before = mKnown.mark();
    const bool known = mKnown.isAt(before);
    const bool written = write();
    const std::optional<KnownRows::Mark> after = mKnown.mark();
    if (known && after && after->schema == before->schema)
        mKnown.movedTo(*after);
    return written;
}

bool RecordStore::insertEvent(const RecordingEvent &event)
{
    if (!mInsertEvent.isValid())
        mInsertEvent = mDatabase.prepare(RecordingEventSql::Insert);
    if (!mInsertEvent.isValid())
        return false;
    return writeEvents([&] {
        mInsertEvent.reset();
        bindEvent(mInsertEvent, event);
        const bool inserted = mInsertEvent.step() == SqliteStatement::Step::Done;
        mInsertEvent.reset();
        return inserted;
    });
}

bool RecordStore::replaceEvents(const std::vector<RecordingEvent> &events)
{
    if (!mInsertEvent.isValid())
        mInsertEvent = mDatabase.prepare(RecordingEventSql::Insert);
    if (!mInsertEvent.isValid())
        return false;
    return writeEvents([&] {
        bool replaced = mDatabase.exec("BEGIN;") && mDatabase.exec(RecordingEventSql::DeleteAll);
        for (std::size_t i = 0; replaced && i < events.size(); ++i) {
            mInsertEvent.reset();
            bindEvent(mInsertEvent, events[i]);
            replaced = mInsertEvent.step() == SqliteStatement::Step::Done;
        }
        mInsertEvent.reset();
        replaced = replaced && mDatabase.exec("COMMIT;");
        if (!replaced)
            mDatabase.exec("ROLLBACK;");
        return replaced;
    });
}

std::vector<RecordingEvent> RecordStore::events()
{
    std::vector<RecordingEvent> events;
    SqliteStatement select = mDatabase.prepare(RecordingEventSql::SelectAll);
    while (select.step() == SqliteStatement::Step::Row)
        events.push_back(eventOfRow(select));
    return events;
}

void RecordStore::dropEarlierRows()
{
    const std::int64_t before = mDatabase.totalChanges();
    if (mDatabase.exec(RecordStoreSql::DeleteEarlier))
        mDropped += mDatabase.totalChanges() - before;
    ++mRevision;
    // What was known of the rows went with them; a single row is surveyed
    // again at no cost.
    mKnown.forget();
}

bool RecordStore::exportRows(const char *sql, std::int64_t &written, QString &error,
                             const ProgressCallback &progress)
{
    const std::optional<KnownRows::Mark> before = mKnown.mark();
    const bool known = mKnown.isAt(before);
    const std::int64_t changesBefore = mDatabase.totalChanges();
    struct Copy {
        const ProgressCallback &progress;
        std::int64_t total;
        std::int64_t steps = 0;
    } copy{progress, progress ? GetRecordCount() : 0};
    if (progress) {
        sqlite3_progress_handler(
            mDatabase.handle(), static_cast<int>(KnownRows::ProgressRows * CopyStepsPerRow),
            [](void *context) {
                Copy &copy = *static_cast<Copy *>(context);
                copy.steps += KnownRows::ProgressRows * CopyStepsPerRow;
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
    const std::optional<KnownRows::Mark> after = mKnown.mark();
    if (known && after && after->schema == before->schema)
        mKnown.movedTo(*after);
    return copied;
}

const std::vector<RecordStore::PlotRow> *RecordStore::plotRowsInTimeOrder()
{
    return mKnown.plotRowsInTimeOrder();
}

std::optional<SampleRecord> RecordStore::lastRecord()
{
    SqliteStatement last = mDatabase.prepare(RecordStoreSql::LastRecord);
    if (last.step() != SqliteStatement::Step::Row)
        return std::nullopt;
    return decodeSampleRecord(last, true);
}

std::vector<SampleRecord> RecordStore::recordingRecords()
{
    if (!mRecording.isValid())
        mRecording = mDatabase.prepare(RecordingSql);
    return decodeRecordQuery(mRecording, true);
}

} // namespace metrolog
