#pragma once

#include "store/RecordingEvent.h"
#include "store/SqliteDatabase.h"
#include "store/SqliteStatement.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

namespace metrolog {

// A recording file opened to be read only, as every file is that this
// program is not writing itself: one the user opens or exports, or a
// journal found in the recordings folder, which anything may have put
// there. Its bytes and the set of files beside it stay exactly as they were,
// and nothing stored in it (views, triggers, computed columns) runs.
// The exports read its rows straight from it, a row at a time, so that a
// recording of any length costs the same memory.
class RecordingFile
{
public:
    RecordingFile() = default;
    RecordingFile(const RecordingFile &) = delete;
    RecordingFile &operator=(const RecordingFile &) = delete;

    // The columns of a table of samples, as the program creates it.
    static constexpr std::initializer_list<const char *> SampleColumns = {
        "ID", "SDATE", "ACDC", "DIGITS", "UNIT", "RANGE", "SIGN", "MULTIPLY", "AUTO"};

    // A row as the program writes it: codes the meter sends, a count it can
    // show, a sign of one and a multiplier of its range table (bound as ?1
    // to ?5, see bindSampleRowValues()). SDATE is kept in any form SQLite
    // holds a date in, but no longer than a date text. Any other row would
    // read as some other, plausible number.
    static constexpr const char *SampleRowSql =
        "typeof(ID) IN ('null', 'integer') "
        "AND (typeof(SDATE) NOT IN ('text', 'blob') OR length(CAST(SDATE AS BLOB)) <= 64) "
        "AND typeof(ACDC) = 'integer' AND ACDC BETWEEN 0 AND 3 "
        "AND typeof(DIGITS) = 'integer' AND DIGITS BETWEEN 0 AND 166665 "
        "AND typeof(UNIT) = 'integer' AND UNIT BETWEEN 0 AND 15 "
        "AND typeof(RANGE) = 'integer' AND RANGE BETWEEN 0 AND 7 "
        "AND typeof(SIGN) IN ('integer', 'real') AND SIGN IN (1, -1) "
        "AND typeof(MULTIPLY) IN ('integer', 'real') AND MULTIPLY IN (?1, ?2, ?3, ?4, ?5) "
        "AND typeof(AUTO) = 'integer' AND AUTO BETWEEN 0 AND 7";
    static void bindSampleRowValues(SqliteStatement &statement);

    // Whence the file comes: MadeHere is a journal this program is writing
    // or wrote, read in place; Elsewhere any other file.
    enum class Origin { Elsewhere, MadeHere };

    // False, with errorText(), when the file cannot be read. A file with a
    // log or a rollback journal beside it (a journal left by a crash) is
    // read through a private copy of them all: SQLite reading it in place
    // would write the shared-memory file beside it, or make one, and
    // cannot play back a rollback journal without writing.
    bool open(const QString &path, Origin origin = Origin::Elsewhere);

    // The table holding the samples: SampleRecords (a journal) or else
    // Records (an exported database), a real table with every sample
    // column. Empty, with errorText() saying why, when there is none.
    QByteArray sampleTable();

    // True when `table` is a real table (not a view nor a virtual table)
    // with all of `columns` and no computed column; else false with
    // errorText().
    bool hasTable(const char *table, std::initializer_list<const char *> columns);

    // The URI that attaches the file read (the copy, if one was made) read
    // only, and the size of the file opened.
    QByteArray uri() const { return SqliteDatabase::readOnlyUri(mRead, mImmutable); }
    std::int64_t size() const { return mSize; }

    // Opens a recording to read its samples: a journal (table
    // SampleRecords) or a database this program exported (table Records).
    // An empty text on success, else why it is not such a recording (the
    // texts of RecordStore::restoreFrom). The rows that are not what the
    // program writes are counted in skippedRows() and left out of
    // selectRows() and rowCount().
    QString openRecording(const QString &path, Origin origin = Origin::Elsewhere);
    bool isOpen() const { return mDatabase.isOpen(); }
    void close();
    // The rows of openRecording() in the order they were recorded (the
    // file's rowid order, which a restore keeps), with the columns of
    // RecordStore::SelectAllSql in its order; each statement is bound to
    // the work one read of the file takes. Invalid when the file cannot be
    // read.
    SqliteStatement selectRows();
    std::int64_t rowCount() const { return mRows; }
    // The events of the file opened, as RecordStore::restoreFrom takes them
    // from its table Events: none without such a table or when it cannot be
    // read, and not the rows the program would not write.
    std::vector<RecordingEvent> events();
    std::int64_t skippedRows() const { return mSkipped; }

    SqliteDatabase &database() { return mDatabase; }
    // Why the file could not be opened, else SQLite's text for the most
    // recent failure.
    QString errorText() const { return mError.isEmpty() ? mDatabase.errorText() : mError; }

private:
    // The rows of the samples table, all of them or those SampleRowSql
    // takes; -1 when they cannot be read.
    std::int64_t countRows(bool readable);

    std::unique_ptr<QTemporaryDir> mCopy;
    SqliteDatabase mDatabase;
    QString mRead;
    bool mImmutable = false;
    std::int64_t mSize = 0;
    QString mError;
    QByteArray mTable;
    std::int64_t mRows = 0;
    std::int64_t mSkipped = 0;
};

} // namespace metrolog
