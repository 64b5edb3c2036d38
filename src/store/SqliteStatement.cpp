/*
 * Wraps one sqlite3_stmt pointer that it alone owns: destruction and move assignment finalize it,
 * a move leaves the source empty, and each call forwards to the matching SQLite function, turning
 * its result code into a bool or a Step.
 */
#include "store/SqliteStatement.h"

#include <sqlite3.h>

#include <utility>

namespace metrolog {

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(mStatement);
}

SqliteStatement::SqliteStatement(SqliteStatement &&other) noexcept
    : mStatement(std::exchange(other.mStatement, nullptr))
{
}

SqliteStatement &SqliteStatement::operator=(SqliteStatement &&other) noexcept
{
    if (this != &other) {
        // The held statement is finalized before the other's is taken, so it is not leaked;
        // sqlite3_finalize does nothing for a null pointer.
        sqlite3_finalize(mStatement);
        mStatement = std::exchange(other.mStatement, nullptr);
    }
    return *this;
}

SqliteStatement::Step SqliteStatement::step()
{
    if (!mStatement)
        return Step::Error;
    // Any other result code maps to Error, including busy and the interrupt raised when the
    // connection's progress handler stops a statement.
    switch (sqlite3_step(mStatement)) {
    case SQLITE_ROW: return Step::Row;
    case SQLITE_DONE: return Step::Done;
    default: return Step::Error;
    }
}

void SqliteStatement::reset()
{
    if (mStatement)
        sqlite3_reset(mStatement);
}

bool SqliteStatement::bindInt(int index, std::int64_t value)
{
    return mStatement && sqlite3_bind_int64(mStatement, index, value) == SQLITE_OK;
}

bool SqliteStatement::bindDouble(int index, double value)
{
    return mStatement && sqlite3_bind_double(mStatement, index, value) == SQLITE_OK;
}

bool SqliteStatement::bindColumn(int index, const SqliteStatement &row, int column)
{
    return sqlite3_bind_value(mStatement, index, sqlite3_column_value(row.mStatement, column)) == SQLITE_OK;
}

bool SqliteStatement::bindText(int index, const QString &value)
{
    return bindTextBytes(index, value.toUtf8());
}

bool SqliteStatement::bindTextBytes(int index, const QByteArray &bytes)
{
    // SQLITE_TRANSIENT makes SQLite copy the bytes at once; `bytes` dies when the call returns,
    // and in bindText it is the temporary UTF-8 array.
    return mStatement
        && sqlite3_bind_text(mStatement, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT)
               == SQLITE_OK;
}

bool SqliteStatement::columnIsNull(int column) const
{
    return sqlite3_column_type(mStatement, column) == SQLITE_NULL;
}

bool SqliteStatement::columnIsText(int column) const
{
    return sqlite3_column_type(mStatement, column) == SQLITE_TEXT;
}

std::int64_t SqliteStatement::columnInt64(int column) const
{
    return sqlite3_column_int64(mStatement, column);
}

std::int32_t SqliteStatement::columnInt(int column) const
{
    return sqlite3_column_int(mStatement, column);
}

double SqliteStatement::columnDouble(int column) const
{
    return sqlite3_column_double(mStatement, column);
}

QString SqliteStatement::columnText(int column) const
{
    int size = 0;
    const char *text = columnUtf8(column, &size);
    // A NULL column gives a null pointer and size 0, which fromUtf8 turns into an empty string.
    return QString::fromUtf8(text, size);
}

const char *SqliteStatement::columnUtf8(int column, int *size) const
{
    // Text first, then its size, as SQLite's documentation requires.
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(mStatement, column));
    *size = text ? sqlite3_column_bytes(mStatement, column) : 0;
    return text;
}

} // namespace metrolog
