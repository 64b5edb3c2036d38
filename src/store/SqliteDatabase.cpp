#include "store/SqliteDatabase.h"

#include "store/SqliteStatement.h"

#include <sqlite3.h>

#include <utility>

namespace metrolog {

namespace {
constexpr int BusyTimeoutMs = 3000;
}

SqliteDatabase::~SqliteDatabase()
{
    close();
}

SqliteDatabase::SqliteDatabase(SqliteDatabase &&other) noexcept
    : mHandle(std::exchange(other.mHandle, nullptr)), mOpenError(std::move(other.mOpenError))
{
}

SqliteDatabase &SqliteDatabase::operator=(SqliteDatabase &&other) noexcept
{
    if (this != &other) {
        close();
        mHandle = std::exchange(other.mHandle, nullptr);
        mOpenError = std::move(other.mOpenError);
    }
    return *this;
}

bool SqliteDatabase::open(const QString &location)
{
    return openWith(location, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
}

bool SqliteDatabase::openExisting(const QString &location)
{
    return openWith(location, SQLITE_OPEN_READWRITE);
}

bool SqliteDatabase::openReadOnly(const QString &location)
{
    return openWith(location, SQLITE_OPEN_READONLY);
}

bool SqliteDatabase::openWith(const QString &location, int flags)
{
    close();
    mOpenError.clear();
    sqlite3 *handle = nullptr;
    // A connection is only ever used by the thread that opened it, so it
    // needs no mutex of its own; with one, every step and column read locks
    // and unlocks it, which at a million rows is a large part of a read.
    const int rc = sqlite3_open_v2(location.toUtf8().constData(), &handle,
                                   flags | SQLITE_OPEN_NOMUTEX, nullptr);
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
    return QString::fromUtf8(sqlite3_errmsg(mHandle));
}

std::int64_t SqliteDatabase::totalChanges() const
{
    return mHandle ? sqlite3_total_changes64(mHandle) : 0;
}

} // namespace metrolog
