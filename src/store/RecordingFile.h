#pragma once

#include "store/SqliteDatabase.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <initializer_list>
#include <memory>

namespace metrolog {

// A recording file opened to be read only, as every file is that this
// program is not writing itself: one the user opens or exports, or a
// journal found in the recordings folder, which anything may have put
// there. Its bytes and the set of files beside it stay exactly as they were,
// and nothing stored in it (views, triggers, computed columns) runs.
class RecordingFile
{
public:
    // The columns of a table of samples, as the program creates it.
    static constexpr std::initializer_list<const char *> SampleColumns = {
        "ID", "SDATE", "ACDC", "DIGITS", "UNIT", "RANGE", "SIGN", "MULTIPLY", "AUTO"};

    // False, with errorText(), when the file cannot be read. A file with a
    // log or a rollback journal beside it (a journal left by a crash) is
    // read through a private copy of them all: SQLite reading it in place
    // would write the shared-memory file beside it, or make one, and
    // cannot play back a rollback journal without writing.
    bool open(const QString &path);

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

    SqliteDatabase &database() { return mDatabase; }
    QString errorText() const { return mError; }

private:
    std::unique_ptr<QTemporaryDir> mCopy;
    SqliteDatabase mDatabase;
    QString mRead;
    bool mImmutable = false;
    std::int64_t mSize = 0;
    QString mError;
};

} // namespace metrolog
