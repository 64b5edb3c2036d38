#include "store/RecordStore.h"

#include "store/RecordingFile.h"

#include <sqlite3.h>

#include <algorithm>

namespace metrolog {

namespace {

// SQLite runs about this many steps of its virtual machine per row of a
// restore's copy, which checks each row's columns on the way (SQLite 3.40).
constexpr std::int64_t RestoreStepsPerRow = 83;

} // namespace

QString RecordStore::restoreFrom(const QString &path, const ProgressCallback &progress, RecordingFile::Origin origin)
{
    mSkipped = 0;
    mSkippedEvents = 0;
    if (!mDatabase.isOpen())
        return mDatabase.errorText();
    RecordingFile file;
    if (!file.open(path, origin))
        return file.errorText();
    const QByteArray table = file.sampleTable();
    if (table.isEmpty())
        return file.errorText();
    const bool events = file.hasTable("Events", RecordingEventSql::Columns);

    SqliteStatement attach = mDatabase.prepare(RecordStoreSql::AttachRecording);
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
        SqliteStatement kind = mDatabase.prepare(RecordStoreSql::RecordingHasTable);
        kind.bindText(1, QString::fromLatin1(table));
        if (kind.step() != SqliteStatement::Step::Row)
            error = QStringLiteral("it changed while it was read");
    }
    SqliteStatement count = mDatabase.prepare(RecordStoreSql::countRecording(table).constData());
    SqliteStatement copy =
        mDatabase.prepare(RecordStoreSql::copyRecording(table, RecordingFile::SampleRowSql).constData());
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
    if (error.isEmpty())
        restoreEvents(events, file.size());
    mDatabase.unboundWork();
    sqlite3_limit(mDatabase.handle(), SQLITE_LIMIT_LENGTH, longest);
    mDatabase.exec(RecordStoreSql::DetachRecording);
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
    const std::optional<KnownRows::Mark> before = mKnown.mark();
    const bool known = mKnown.isAt(before);
    const bool begun = !stopped && mDatabase.exec("BEGIN;");
    bool copied = begun && mDatabase.exec(DeleteAllSql);
    const std::int64_t changesBefore = mDatabase.totalChanges();
    if (copied) {
        // Lives as long as the watcher, which runs within the step below.
        std::int64_t nextReport = KnownRows::ProgressRows;
        if (progress) {
            mDatabase.watchWork([&](std::int64_t instructions) {
                const std::int64_t done = std::min(instructions / RestoreStepsPerRow, rows);
                if (done < nextReport)
                    return true;
                nextReport = done + KnownRows::ProgressRows;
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
    KnownRows::Survey found;
    bool surveyed = false;
    if (copied && !stopped) {
        surveyed = mKnown.readSurvey(found, [&](std::int64_t surveyedRows) {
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
            mKnown.keepSurvey(std::move(found));
        mDropped = 0;
        return QString();
    }
    const QString error = stopped ? QString::fromLatin1(RestoreCancelled) : mDatabase.errorText();
    // Rolled back, the rows are those before; the changes the attempt
    // counted are taken as the new mark.
    const bool rolledBack = !begun || mDatabase.exec("ROLLBACK;");
    const std::optional<KnownRows::Mark> after = mKnown.mark();
    if (known && rolledBack && after && after->schema == before->schema)
        mKnown.movedTo(*after);
    else
        mKnown.invalidate();
    return error;
}

void RecordStore::restoreEvents(bool present, std::int64_t fileBytes)
{
    writeEvents([&] {
        // Work of its own: the samples' copy may have spent the bound.
        mDatabase.boundWork(fileBytes);
        std::int64_t all = 0;
        bool replaced = mDatabase.exec("BEGIN;") && mDatabase.exec(RecordingEventSql::DeleteAll);
        if (replaced && present) {
            SqliteStatement count = mDatabase.prepare(RecordStoreSql::countRecording("Events").constData());
            all = count.step() == SqliteStatement::Step::Row ? count.columnInt64(0) : -1;
            count = SqliteStatement();
            replaced = all >= 0;
        }
        const std::int64_t changesBefore = mDatabase.totalChanges();
        if (replaced && present) {
            const QByteArray copySql = QByteArray("INSERT INTO main.Events (SDATE, SECONDS, KIND, TEXT) "
                                                  "SELECT SDATE, SECONDS, KIND, TEXT FROM recording.Events WHERE ")
                + RecordingEventSql::ReadableRow + " ORDER BY rowid LIMIT "
                + QByteArray::number(qlonglong(RecordingEventSql::MaxEvents)) + ";";
            replaced = mDatabase.exec(copySql.constData());
        }
        const std::int64_t copied = replaced ? mDatabase.totalChanges() - changesBefore : 0;
        // A spent bound would stop the statements that end the transaction.
        mDatabase.unboundWork();
        replaced = replaced && mDatabase.exec("COMMIT;");
        if (!replaced) {
            // Left out, as unreadable rows are; the samples stay restored,
            // and the events of the recording before go.
            mDatabase.exec("ROLLBACK;");
            mDatabase.exec(RecordingEventSql::DeleteAll);
        }
        mSkippedEvents = replaced ? all - copied : std::max<std::int64_t>(all, 1);
        return replaced;
    });
}

} // namespace metrolog
