#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>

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
    // when missing; any connection held before is closed first. A name is
    // always a file name (see fileName()).
    bool open(const QString &location);
    // Opens an existing database file only: a missing file is an error
    // instead of a new empty database.
    bool openExisting(const QString &location);
    // Opens a file this program did not make, to read it only: nothing is
    // written to it or beside it (with `immutable` SQLite does not even
    // look for a log or take locks, which suits a file no one writes), its
    // schema is not trusted, views and triggers are off, no value may
    // exceed MaxValueBytes and a statement that does more work than a
    // file of its size needs is stopped (see budgetExceeded()).
    bool openForReading(const QString &path, bool immutable);
    // ":memory:", taking as file names of ATTACH the URIs of readOnlyUri().
    bool openInMemory();
    // "file:" URI of `path` opened read only (immutable: without locks or
    // a look for a log), every byte of the name escaped.
    static QByteArray readOnlyUri(const QString &path, bool immutable);

    // Bounds the work of what runs from now on to what reading a file of
    // `fileBytes` takes at most; a statement doing more stops with an
    // error, and budgetExceeded() becomes true. unboundWork() lifts it.
    void boundWork(std::int64_t fileBytes);
    void unboundWork();
    // While work is bound, `watcher` is told every thousand or so virtual
    // machine instructions how many have run since this call; returning
    // false stops the statement running, as the bound does. SQLite has
    // room for one progress handler only, so the bound's also serves the
    // watcher. An empty watcher ends the watch.
    void watchWork(std::function<bool(std::int64_t instructions)> watcher);
    bool budgetExceeded() const { return mBudget > 0 && mSpent > mBudget; }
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

    // The bytes of a file name as SQLite must get them to open that very
    // file: the system's bytes, and a relative name behind "./", which no
    // SQLite build reads as a "file:" URI.
    static QByteArray fileName(const QString &path);

    // The most bytes one value of a file opened for reading may hold.
    static constexpr int MaxValueBytes = 1 << 24;

private:
    bool openWith(const QByteArray &location, int flags);
    static int spend(void *database);

    sqlite3 *mHandle = nullptr;
    // Kept after a failed open, when there is no connection to ask.
    QString mOpenError;
    // Progress handler calls a file opened for reading may take, and taken.
    std::int64_t mBudget = 0;
    std::int64_t mSpent = 0;
    std::function<bool(std::int64_t)> mWatcher;
    std::int64_t mWatchedFrom = 0;
};

} // namespace metrolog
