#include "store/SqliteDatabase.h"

#include "store/SqliteStatement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <utility>

namespace metrolog {

namespace {
constexpr int BusyTimeoutMs = 3000;
// The progress handler runs every this many virtual machine instructions.
constexpr int InstructionsPerCall = 1000;
// What reading a file may cost: a fixed part for its schema and small
// queries, and per byte of the file far more than a full read of each of
// its tables takes.
constexpr std::int64_t BaseInstructions = 10'000'000;
constexpr std::int64_t InstructionsPerByte = 200;

} // namespace

SqliteDatabase::~SqliteDatabase()
{
    close();
}

SqliteDatabase::SqliteDatabase(SqliteDatabase &&other) noexcept
    : mHandle(std::exchange(other.mHandle, nullptr)), mOpenError(std::move(other.mOpenError)),
      mBudget(other.mBudget), mSpent(other.mSpent)
{
    if (mHandle && mBudget > 0)
        sqlite3_progress_handler(mHandle, InstructionsPerCall, &SqliteDatabase::spend, this);
}

SqliteDatabase &SqliteDatabase::operator=(SqliteDatabase &&other) noexcept
{
    if (this != &other) {
        close();
        mHandle = std::exchange(other.mHandle, nullptr);
        mOpenError = std::move(other.mOpenError);
        mBudget = other.mBudget;
        mSpent = other.mSpent;
        if (mHandle && mBudget > 0)
            sqlite3_progress_handler(mHandle, InstructionsPerCall, &SqliteDatabase::spend, this);
    }
    return *this;
}

QByteArray SqliteDatabase::fileName(const QString &path)
{
    const QByteArray bytes = QFile::encodeName(path);
    return bytes.startsWith('/') ? bytes : "./" + bytes;
}

bool SqliteDatabase::open(const QString &location)
{
    const QByteArray name =
        location.isEmpty() || location == QLatin1String(":memory:") ? location.toUtf8() : fileName(location);
    return openWith(name, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
}

bool SqliteDatabase::openExisting(const QString &location)
{
    return openWith(fileName(location), SQLITE_OPEN_READWRITE);
}

QByteArray SqliteDatabase::readOnlyUri(const QString &path, bool immutable)
{
    const QByteArray name = fileName(path);
    const QByteArray absolute = name.startsWith('/') ? name : QFile::encodeName(QDir::currentPath()) + '/' + name;
    // Every byte of the path but the plainest escaped, so that nothing in
    // it reads as the URI's query or fragment.
    QByteArray uri = "file:";
    for (const char c : absolute) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
            || c == '/' || c == '-' || c == '.' || c == '_';
        if (plain) {
            uri += c;
        } else {
            uri += '%';
            uri += QByteArray::number(static_cast<unsigned char>(c), 16).rightJustified(2, '0');
        }
    }
    return uri + (immutable ? "?mode=ro&immutable=1" : "?mode=ro");
}

bool SqliteDatabase::openInMemory()
{
    return openWith(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI);
}

void SqliteDatabase::boundWork(std::int64_t fileBytes)
{
    if (!mHandle)
        return;
    mBudget = (BaseInstructions + InstructionsPerByte * fileBytes) / InstructionsPerCall;
    mSpent = 0;
    sqlite3_progress_handler(mHandle, InstructionsPerCall, &SqliteDatabase::spend, this);
}

void SqliteDatabase::unboundWork()
{
    if (mHandle)
        sqlite3_progress_handler(mHandle, 0, nullptr, nullptr);
    mBudget = 0;
    mSpent = 0;
    mWatcher = nullptr;
}

void SqliteDatabase::watchWork(std::function<bool(std::int64_t instructions)> watcher)
{
    mWatcher = std::move(watcher);
    mWatchedFrom = mSpent;
}

bool SqliteDatabase::openForReading(const QString &path, bool immutable)
{
    if (!openWith(readOnlyUri(path, immutable), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI))
        return false;
    int ignored = 0;
    sqlite3_db_config(mHandle, SQLITE_DBCONFIG_DEFENSIVE, 1, &ignored);
    sqlite3_db_config(mHandle, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, &ignored);
    sqlite3_db_config(mHandle, SQLITE_DBCONFIG_ENABLE_VIEW, 0, &ignored);
    sqlite3_db_config(mHandle, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, &ignored);
    sqlite3_db_config(mHandle, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, &ignored);
    sqlite3_limit(mHandle, SQLITE_LIMIT_LENGTH, MaxValueBytes);
    sqlite3_limit(mHandle, SQLITE_LIMIT_ATTACHED, 0);
    boundWork(QFileInfo(path).size());
    return true;
}

int SqliteDatabase::spend(void *database)
{
    SqliteDatabase *self = static_cast<SqliteDatabase *>(database);
    if (++self->mSpent > self->mBudget)
        return 1;
    return self->mWatcher && !self->mWatcher((self->mSpent - self->mWatchedFrom) * InstructionsPerCall) ? 1 : 0;
}

bool SqliteDatabase::openWith(const QByteArray &location, int flags)
{
    close();
    mOpenError.clear();
    mBudget = 0;
    mSpent = 0;
    sqlite3 *handle = nullptr;
    // A connection is only ever used by the thread that opened it, so it
    // needs no mutex of its own; with one, every step and column read locks
    // and unlocks it, which at a million rows is a large part of a read.
    const int rc = sqlite3_open_v2(location.constData(), &handle, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // Without a handle SQLite could not even allocate one.
        mOpenError = handle ? QString::fromUtf8(sqlite3_errmsg(handle))
                            : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close(handle);
        return false;
    }
    // A recording file may be read by another process (an export of a
    // journal being written); its locks last moments, so wait them out.
    sqlite3_busy_timeout(handle, BusyTimeoutMs);
    mHandle = handle;
    return true;
}

bool SqliteDatabase::close()
{
    if (!mHandle)
        return true;
    // close_v2 cannot fail for unfinalized statements; it defers instead.
    const int rc = sqlite3_close_v2(mHandle);
    mHandle = nullptr;
    return rc == SQLITE_OK;
}

bool SqliteDatabase::exec(const char *sql)
{
    if (!mHandle)
        return false;
    return sqlite3_exec(mHandle, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

SqliteStatement SqliteDatabase::prepare(const char *sql)
{
    if (!mHandle)
        return SqliteStatement();
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v3(mHandle, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr)
        != SQLITE_OK) {
        sqlite3_finalize(statement);
        return SqliteStatement();
    }
    return SqliteStatement(statement);
}

QString SqliteDatabase::errorText() const
{
    if (!mHandle)
        return mOpenError.isEmpty() ? QStringLiteral("database is not open") : mOpenError;
    if (budgetExceeded())
        return QStringLiteral("reading it takes far more work than a recording of its size needs");
    return QString::fromUtf8(sqlite3_errmsg(mHandle));
}

std::int64_t SqliteDatabase::totalChanges() const
{
    return mHandle ? sqlite3_total_changes64(mHandle) : 0;
}

} // namespace metrolog
