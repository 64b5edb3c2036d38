#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

struct sqlite3_stmt;

namespace metrolog {

// One compiled statement, finalized when the object goes. Made by
// SqliteDatabase::prepare and reusable: reset() rewinds it for the next run
// with new bindings. Bind and column indexes follow SQLite: bind parameters
// count from 1, result columns from 0.
class SqliteStatement
{
public:
    enum class Step { Row, Done, Error };

    SqliteStatement() = default;
    explicit SqliteStatement(sqlite3_stmt *statement) : mStatement(statement) {}
    ~SqliteStatement();
    SqliteStatement(SqliteStatement &&other) noexcept;
    SqliteStatement &operator=(SqliteStatement &&other) noexcept;
    SqliteStatement(const SqliteStatement &) = delete;
    SqliteStatement &operator=(const SqliteStatement &) = delete;

    bool isValid() const { return mStatement != nullptr; }

    // Row: a result row is ready for the column accessors; Done: finished;
    // Error: the connection's errorText() tells why. An invalid statement gives Error.
    Step step();
    // Rewinds to run again; bindings stay until rebound.
    void reset();

    bool bindInt(int index, std::int64_t value);
    bool bindDouble(int index, double value);
    bool bindText(int index, const QString &value);
    // Text that is bytes as they are, such as a file name for ATTACH, which
    // need not be UTF-8.
    bool bindTextBytes(int index, const QByteArray &bytes);
    // Binds a column of another statement's current row as it stands, with
    // its type, as INSERT ... SELECT would take it.
    bool bindColumn(int index, const SqliteStatement &row, int column);

    bool columnIsNull(int column) const;
    // Stored as text, not as a number or a blob of the same bytes.
    bool columnIsText(int column) const;
    std::int64_t columnInt64(int column) const;
    std::int32_t columnInt(int column) const;
    double columnDouble(int column) const;
    QString columnText(int column) const;
    // The column as UTF-8 bytes, valid until the next step, reset or column
    // call on the same column; null with size 0 for NULL.
    const char *columnUtf8(int column, int *size) const;

private:
    sqlite3_stmt *mStatement = nullptr;
};

} // namespace metrolog
