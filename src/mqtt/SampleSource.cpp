/*
 * Reads a recording's samples and events by rowid from SQLite. The database is either a journal
 * opened read-only on a connection of its own, or the record store's connection, which is
 * borrowed. The statements are prepared once, and each read resets, binds, steps and resets again,
 * so no statement stays open between calls. A sample's SECONDS is its SDATE's Unix second minus
 * that of the first sample, which is read once and cached.
 */
#include "mqtt/SampleSource.h"

#include "store/RecordStore.h"
#include "store/Recorder.h"
#include "store/RecordingJournal.h"

#include <QDateTime>
#include <QFileInfo>

namespace metrolog {

namespace {

// strftime('%s') gives SDATE in Unix seconds, or NULL when SDATE is no date. LIMIT ?2 caps a read
// at the caller's room.
constexpr const char *SamplesSql =
    "SELECT rowid, SDATE, ACDC, DIGITS, UNIT, RANGE, SIGN, MULTIPLY, AUTO, "
    "CAST(strftime('%s', SDATE) AS INTEGER) FROM SampleRecords WHERE rowid >= ?1 ORDER BY rowid LIMIT ?2;";
constexpr const char *EventsSql =
    "SELECT rowid, SDATE, SECONDS, KIND, TEXT FROM Events WHERE rowid >= ?1 ORDER BY rowid LIMIT ?2;";
constexpr const char *LastSql = "SELECT max(rowid) FROM SampleRecords;";
// SECONDS counts from the recording's first sample, as the store's does.
constexpr const char *FirstSql =
    "SELECT CAST(strftime('%s', SDATE) AS INTEGER) FROM SampleRecords ORDER BY rowid LIMIT 1;";

} // namespace

SampleSource::SampleSource(SqliteDatabase *database) : mDatabase(database) {}

SampleSource::~SampleSource() = default;

std::unique_ptr<SampleSource> SampleSource::ofJournal(const QString &path, QString *error)
{
    auto database = std::make_unique<SqliteDatabase>();
    // A connection of its own beside the recorder's: WAL lets it read while
    // the recorder writes, and it never writes.
    if (!database->openExisting(path) || !database->exec("PRAGMA query_only=1;")) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, database->errorText());
        return nullptr;
    }
    // mDatabase points at the database and mOwned keeps it alive, so reads go through mDatabase
    // whether the connection is owned or borrowed.
    std::unique_ptr<SampleSource> source(new SampleSource(database.get()));
    source->mOwned = std::move(database);
    if (!source->prepare()) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, source->mError);
        return nullptr;
    }
    return source;
}

std::unique_ptr<SampleSource> SampleSource::ofStore(RecordStore &store)
{
    std::unique_ptr<SampleSource> source(new SampleSource(&store.database()));
    source->prepare();
    return source;
}

std::unique_ptr<SampleSource> SampleSource::ofRecording(Recorder &recorder, RecordStore &store, QString *error)
{
    // A recorder without a journal of its own writes into the store, so the store's connection is
    // read instead.
    const QString journal = recorder.ownJournalPath();
    return journal.isEmpty() ? ofStore(store) : ofJournal(journal, error);
}

QString SampleSource::recordingName(const Recorder &recorder)
{
    const QString journal = recorder.ownJournalPath();
    // Without a journal the name depends on the current time, so each call may give another name.
    return journal.isEmpty() ? RecordingJournal::fileNameFor(QDateTime::currentDateTime())
                             : QFileInfo(journal).fileName();
}

bool SampleSource::prepare()
{
    mSamples = mDatabase->prepare(SamplesSql);
    mEvents = mDatabase->prepare(EventsSql);
    mLast = mDatabase->prepare(LastSql);
    mFirst = mDatabase->prepare(FirstSql);
    // mEvents is left out of this check because an older journal has no Events table; eventsFrom()
    // then returns nothing.
    if (!mSamples.isValid() || !mLast.isValid() || !mFirst.isValid()) {
        mError = mDatabase->errorText();
        return false;
    }
    return true;
}

// Until a first sample exists this returns false and samplesFrom() reads nothing, so no SECONDS is
// computed without its base. Once found, the value is kept for the source's life.
bool SampleSource::readFirstSecond()
{
    if (mHaveFirst)
        return true;
    if (!mFirst.isValid())
        return false;
    mFirst.reset();
    if (mFirst.step() == SqliteStatement::Step::Row) {
        mFirstSecond = mFirst.columnInt64(0);
        mHaveFirst = true;
    }
    mFirst.reset();
    return mHaveFirst;
}

std::vector<SampleSource::Sample> SampleSource::samplesFrom(std::int64_t from, int most)
{
    std::vector<Sample> samples;
    if (!mSamples.isValid() || most <= 0 || !readFirstSecond())
        return samples;
    samples.reserve(static_cast<std::size_t>(most));
    mSamples.reset();
    mSamples.bindInt(1, from);
    mSamples.bindInt(2, most);
    SqliteStatement::Step step;
    while ((step = mSamples.step()) == SqliteStatement::Step::Row) {
        Sample sample;
        sample.rowid = mSamples.columnInt64(0);
        SampleRecord &row = sample.row;
        row.SDATE = mSamples.columnText(1);
        row.ACDC = mSamples.columnInt(2);
        row.DIGITS = mSamples.columnInt(3);
        row.UNIT = mSamples.columnInt(4);
        row.RANGE = mSamples.columnInt(5);
        row.SIGN = mSamples.columnDouble(6);
        row.MULTIPLY = mSamples.columnDouble(7);
        row.AUTO = mSamples.columnInt(8);
        // Example: a first sample at 13:04:05 and this one at 13:05:05 give 60.
        row.SECONDS = mSamples.columnIsNull(9) ? 0 : mSamples.columnInt64(9) - mFirstSecond;
        samples.push_back(std::move(sample));
    }
    // A read stopped by an error keeps SQLite's text for errorText() and still returns the rows
    // read before the error.
    mError = step == SqliteStatement::Step::Done ? QString() : mDatabase->errorText();
    mSamples.reset();
    return samples;
}

std::vector<SampleSource::Event> SampleSource::eventsFrom(std::int64_t from, int most)
{
    std::vector<Event> events;
    // A journal of an older version has no table Events: no events then.
    if (!mEvents.isValid() || most <= 0)
        return events;
    mEvents.reset();
    mEvents.bindInt(1, from);
    mEvents.bindInt(2, most);
    while (mEvents.step() == SqliteStatement::Step::Row) {
        Event event;
        event.rowid = mEvents.columnInt64(0);
        event.event = RecordingEvent{mEvents.columnText(1), mEvents.columnInt64(2), mEvents.columnText(3),
                                     mEvents.columnText(4)};
        events.push_back(std::move(event));
    }
    mEvents.reset();
    return events;
}

std::int64_t SampleSource::lastSampleRowid()
{
    if (!mLast.isValid())
        return 0;
    mLast.reset();
    const std::int64_t last = mLast.step() == SqliteStatement::Step::Row ? mLast.columnInt64(0) : 0;
    mLast.reset();
    return last;
}

} // namespace metrolog
