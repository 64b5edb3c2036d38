#pragma once

#include <QString>

#include <cstdint>

struct sqlite3;

namespace metrolog {

class SqliteStatement;

// One SQLite connection, closed when the object goes. Calls report failure
// through their return value; errorText() then gives SQLite's own text for
// it, which is what the program shows after "Database error: " and
// "DB Error: ".
class SqliteDatabase
{
public:
    SqliteDatabase() = default;
    ~SqliteDatabase();
    SqliteDatabase(SqliteDatabase &&other) noexcept;
    SqliteDatabase &operator=(SqliteDatabase &&other) noexcept;
    SqliteDatabase(const SqliteDatabase &) = delete;
    SqliteDatabase &operator=(const SqliteDatabase &) = delete;

    // Opens ":memory:" (a database without a file) or a file, creating it
    // when missing; any connection held before is closed first.
    bool open(const QString &location);
    // Opens an existing database file only: a missing file is an error
    // instead of a new empty database.
    bool openExisting(const QString &location);
    // Opens an existing database file for reading only: SQLite refuses
    // every write, so the file stays as it was.
    bool openReadOnly(const QString &location);
    // Closes the connection; false when SQLite could not release the file
    // cleanly (for a file database: data may not have reached the disk).
    bool close();
    bool isOpen() const { return mHandle != nullptr; }

    // Runs one or more statements that return no rows.
    bool exec(const char *sql);
    // Compiles one statement; an invalid statement (isValid() false) on
    // failure. Statements must not outlive the connection.
    SqliteStatement prepare(const char *sql);

    // SQLite's text for the most recent failed call on this connection.
    QString errorText() const;
    // Rows inserted, updated or deleted through this connection so far.
    std::int64_t totalChanges() const;

    sqlite3 *handle() const { return mHandle; }

private:
    bool openWith(const QString &location, int flags);

    sqlite3 *mHandle = nullptr;
    // Kept after a failed open, when there is no connection to ask.
    QString mOpenError;
};

} // namespace metrolog
