#include "store/RecordingJournal.h"

#include "files/FileNameBytes.h"
#include "store/RecordStore.h"
#include "store/SampleInsert.h"

#include <QDir>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace metrolog {

namespace {

constexpr const char *InsertRecordingSql =
    "INSERT INTO Recording (VERSION, STARTED, INTERVAL, DEVICE, ENDED) VALUES (?1, ?2, ?3, ?4, 0);";
constexpr const char *InsertExportSql = "INSERT INTO Exports (FILE, EXPORTED) VALUES (?1, ?2);";
constexpr const char *EndedSql = "UPDATE Recording SET ENDED = 1;";
constexpr const char *AnswerSql = "UPDATE Recording SET ANSWER = ?1;";

// ISO 8601 with the offset from UTC ("2026-12-15T23:24:06+01:00"), so that
// the instant is known wherever and whenever the file is read. Qt writes a
// local time without its offset.
QString startedText(const QDateTime &started)
{
    return started.toOffsetFromUtc(started.offsetFromUtc()).toString(Qt::ISODate);
}

QString answerText(RestoreAnswer answer)
{
    switch (answer) {
    case RestoreAnswer::Restored:
        return QStringLiteral("restored");
    case RestoreAnswer::Declined:
        return QStringLiteral("declined");
    case RestoreAnswer::NotAsked:
        break;
    }
    return QString();
}

bool isFile(const QString &path)
{
    struct stat status {};
    return ::stat(fileNameBytes(path).constData(), &status) == 0 && S_ISREG(status.st_mode);
}

// Makes the file only if nothing is at the path yet, so that an earlier
// recording (or anything else) is never opened as this one.
bool createExclusive(const QString &path, QString *error)
{
    const int fd = ::open(fileNameBytes(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    ::close(fd);
    return true;
}

// Steps `insert` bound to each of `count` rows (bind(insert, i)), in one
// transaction when there are several; the database's text when it failed,
// and then nothing of them is in.
template <typename Bind>
std::optional<QString> insertAll(SqliteDatabase &database, SqliteStatement &insert, std::size_t count, Bind bind)
{
    const bool batched = count > 1;
    bool written = !batched || database.exec("BEGIN;");
    for (std::size_t i = 0; written && i < count; ++i) {
        insert.reset();
        bind(insert, i);
        written = insert.step() == SqliteStatement::Step::Done;
    }
    insert.reset();
    if (written && batched)
        written = database.exec("COMMIT;");
    if (written)
        return std::nullopt;
    const QString text = database.errorText();
    if (batched)
        database.exec("ROLLBACK;");
    return text;
}

} // namespace

RecordingJournal::~RecordingJournal()
{
    close();
}

QString RecordingJournal::fileNameFor(const QDateTime &started)
{
    return started.toString(QStringLiteral("yyyy-MM-ddTHH-mm-ss")) + QStringLiteral(".db");
}

bool RecordingJournal::fail(const QString &what)
{
    mError = what;
    return false;
}

bool RecordingJournal::create(const QString &folder, const JournalHeader &header)
{
    close();
    mError.clear();
    if (!QDir().mkpath(folder))
        return fail(QStringLiteral("the folder %1 cannot be made").arg(QDir::toNativeSeparators(folder)));

    const QString base = fileNameFor(header.started);
    const QString stem = base.left(base.size() - 3);
    QString path;
    QString createError;
    for (int attempt = 1; attempt <= 100; ++attempt) {
        const QString name = attempt == 1 ? base : QStringLiteral("%1-%2.db").arg(stem).arg(attempt);
        path = QDir(folder).filePath(name);
        if (createExclusive(path, &createError))
            break;
        if (errno != EEXIST)
            return fail(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), createError));
        path.clear();
    }
    if (path.isEmpty())
        return fail(QStringLiteral("no free file name in %1").arg(QDir::toNativeSeparators(folder)));
    return start(path, header);
}

bool RecordingJournal::createAt(const QString &path, const JournalHeader &header)
{
    close();
    mError.clear();
    QString createError;
    if (!createExclusive(path, &createError))
        return fail(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), createError));
    return start(path, header);
}

QString RecordingJournal::problemCreatingAt(const QString &path)
{
    QString createError;
    if (!createExclusive(path, &createError))
        return QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), createError);
    JournalLock lock;
    const bool locked = lock.lock(path);
    lock.unlock();
    ::unlink(fileNameBytes(path).constData());
    return locked ? QString() : lock.errorText();
}

QString RecordingJournal::problemCreatingIn(const QString &folder)
{
    if (!QDir().mkpath(folder))
        return QStringLiteral("the folder %1 cannot be made").arg(QDir::toNativeSeparators(folder));
    // A hidden name without ".db", which no one takes for a journal.
    QByteArray probe = fileNameBytes(QDir(folder).filePath(QStringLiteral(".write-test-XXXXXX")));
    const int fd = ::mkostemp(probe.data(), O_CLOEXEC);
    if (fd < 0)
        return QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(folder), QString::fromLocal8Bit(std::strerror(errno)));
    ::close(fd);
    ::unlink(probe.constData());
    return QString();
}

bool RecordingJournal::start(const QString &path, const JournalHeader &header)
{
    // Locked before it holds anything, so that it never looks like the
    // journal of a recording that is no longer running.
    if (!mLock.lock(path)) {
        ::unlink(fileNameBytes(path).constData());
        return fail(mLock.errorText());
    }
    if (!mDatabase.open(path)) {
        const QString text = mDatabase.errorText();
        ::unlink(fileNameBytes(path).constData());
        mLock.unlock();
        return fail(text);
    }
    // WAL: a commit appends to the log instead of rewriting pages, and a
    // crash leaves every committed sample readable. synchronous=NORMAL
    // syncs only at checkpoints (see append), keeping a sample far below a
    // millisecond where a sync per sample costs several.
    const bool made = mDatabase.exec("PRAGMA journal_mode=WAL;")
        && mDatabase.exec("PRAGMA synchronous=NORMAL;")
        && mDatabase.exec("BEGIN;")
        && mDatabase.exec(RecordStore::CreateTableSql)
        && mDatabase.exec(CreateRecordingSql)
        && mDatabase.exec(CreateExportsSql)
        && mDatabase.exec(RecordingEventSql::CreateTable);
    SqliteStatement info = made ? mDatabase.prepare(InsertRecordingSql) : SqliteStatement();
    bool written = info.isValid();
    if (written) {
        info.bindText(1, header.version);
        info.bindText(2, startedText(header.started));
        info.bindInt(3, header.interval);
        info.bindText(4, header.device);
        written = info.step() == SqliteStatement::Step::Done && mDatabase.exec("COMMIT;");
    }
    info = SqliteStatement();
    if (written) {
        mInsert = mDatabase.prepare(InsertSampleSql);
        mInsertEvent = mDatabase.prepare(RecordingEventSql::Insert);
        written = mInsert.isValid() && mInsertEvent.isValid();
    }
    if (!written) {
        const QString text = mDatabase.errorText();
        mInsert = SqliteStatement();
        mInsertEvent = SqliteStatement();
        mDatabase.close();
        ::unlink(fileNameBytes(path).constData());
        ::unlink(fileNameBytes(path + QStringLiteral("-wal")).constData());
        ::unlink(fileNameBytes(path + QStringLiteral("-shm")).constData());
        mLock.unlock();
        return fail(text);
    }
    mPath = path;
    mLastSync = QDateTime();
    return true;
}

bool RecordingJournal::append(const Reading &reading, const QDateTime &taken)
{
    if (!mInsert.isValid())
        return fail(QStringLiteral("the journal is not open"));
    mUnwritten.push_back(Sample{reading, taken});
    return writeUnwritten();
}

bool RecordingJournal::appendEvent(const RecordingEvent &event)
{
    if (!mInsertEvent.isValid())
        return fail(QStringLiteral("the journal is not open"));
    mUnwrittenEvents.push_back(event);
    return writeUnwritten();
}

bool RecordingJournal::writeUnwritten()
{
    // Events come one every few seconds at most; those kept back go in
    // one transaction.
    if (!mUnwrittenEvents.empty()) {
        const std::optional<QString> failure =
            insertAll(mDatabase, mInsertEvent, mUnwrittenEvents.size(),
                      [this](SqliteStatement &insert, std::size_t i) { bindEvent(insert, mUnwrittenEvents[i]); });
        if (failure)
            return fail(*failure);
        mUnwrittenEvents.clear();
    }
    // Samples kept back by a full disk go in a few hundred to a transaction:
    // hours of them are written in a moment instead of a commit each.
    constexpr std::size_t Batch = 500;
    while (!mUnwritten.empty()) {
        const std::size_t count = std::min(mUnwritten.size(), Batch);
        const std::optional<QString> failure =
            insertAll(mDatabase, mInsert, count, [this](SqliteStatement &insert, std::size_t i) {
                bindSample(insert, mUnwritten[i].reading, mUnwritten[i].taken);
            });
        if (failure)
            return fail(*failure);
        const QDateTime taken = mUnwritten[count - 1].taken;
        mUnwritten.erase(mUnwritten.begin(), mUnwritten.begin() + static_cast<std::ptrdiff_t>(count));
        // With synchronous=NORMAL the log reaches the disk at a checkpoint;
        // one a minute bounds what a power cut can take to the last minute.
        if (!mLastSync.isValid())
            mLastSync = taken;
        if (mLastSync.secsTo(taken) >= SyncSeconds || mLastSync.secsTo(taken) < 0) {
            mDatabase.exec("PRAGMA wal_checkpoint(PASSIVE);");
            mLastSync = taken;
        }
    }
    return true;
}

bool RecordingJournal::noteExport(const QString &journalPath, const QString &file,
                                  const QDateTime &when, QString *error)
{
    if (!isFile(journalPath)) {
        *error = QStringLiteral("%1 is missing").arg(QDir::toNativeSeparators(journalPath));
        return false;
    }
    SqliteDatabase database;
    SqliteStatement insert;
    if (database.open(journalPath))
        insert = database.prepare(InsertExportSql);
    if (!insert.isValid()) {
        *error = database.errorText();
        return false;
    }
    insert.bindText(1, file);
    insert.bindText(2, when.toString(Qt::ISODate));
    const bool noted = insert.step() == SqliteStatement::Step::Done;
    if (!noted)
        *error = database.errorText();
    return noted;
}

bool RecordingJournal::noteAnswer(const QString &journalPath, RestoreAnswer answer, QString *error)
{
    if (!isFile(journalPath)) {
        *error = QStringLiteral("%1 is missing").arg(QDir::toNativeSeparators(journalPath));
        return false;
    }
    SqliteDatabase database;
    if (!database.openExisting(journalPath) || !database.exec("BEGIN IMMEDIATE;")) {
        *error = database.errorText();
        return false;
    }
    bool hasColumn = false;
    {
        SqliteStatement columns =
            database.prepare("SELECT 1 FROM pragma_table_info('Recording') WHERE name = 'ANSWER';");
        hasColumn = columns.isValid() && columns.step() == SqliteStatement::Step::Row;
    }
    bool noted = hasColumn || database.exec("ALTER TABLE Recording ADD COLUMN ANSWER TEXT;");
    if (noted) {
        SqliteStatement update = database.prepare(AnswerSql);
        noted = update.isValid();
        if (noted) {
            update.bindText(1, answerText(answer));
            noted = update.step() == SqliteStatement::Step::Done;
        }
    }
    noted = noted && database.exec("COMMIT;");
    if (!noted) {
        *error = database.errorText();
        database.exec("ROLLBACK;");
    }
    return noted;
}

bool RecordingJournal::finish()
{
    if (!mDatabase.isOpen())
        return fail(QStringLiteral("the journal is not open"));
    // With samples missing the journal is not the whole recording, and is
    // offered back as what it is: one that did not end normally.
    const bool marked = writeUnwritten() && mDatabase.exec(EndedSql);
    if (!marked && mUnwritten.empty() && mUnwrittenEvents.empty())
        mError = mDatabase.errorText();
    close();
    return marked;
}

void RecordingJournal::close()
{
    mUnwritten.clear();
    mUnwrittenEvents.clear();
    mInsert = SqliteStatement();
    mInsertEvent = SqliteStatement();
    if (mDatabase.isOpen())
        mDatabase.close();
    mLock.unlock();
}

} // namespace metrolog
