#pragma once

#include "store/SqliteDatabase.h"
#include "store/SqliteStatement.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace metrolog {

// A recording file opened for reading only: a journal (table SampleRecords)
// or a database this program exported (table Records). The exports read its
// rows straight from the file, a row at a time, so that a recording of any
// length costs the same memory; the file is never written.
class RecordingFile
{
public:
    RecordingFile() = default;
    ~RecordingFile();
    RecordingFile(const RecordingFile &) = delete;
    RecordingFile &operator=(const RecordingFile &) = delete;

    // Opens the file; an empty text on success, else why it is not such a
    // recording (the texts of RecordStore::restoreFrom).
    QString open(const QString &path);
    bool isOpen() const { return mDatabase.isOpen(); }
    void close();
    QString path() const { return mPath; }

    // The rows in the order they were recorded (the file's rowid order, which
    // a restore keeps), with the columns of RecordStore::SelectAllSql in its
    // order. Invalid when the file cannot be read.
    SqliteStatement selectRows();
    // Number of rows, -1 when the table cannot be read.
    std::int64_t rowCount();
    // SQLite's text for the most recent failure.
    QString errorText() const { return mDatabase.errorText(); }

private:
    SqliteDatabase mDatabase;
    QString mPath;
    QByteArray mTable;
    // The companions of a WAL file that were there before it was opened.
    bool mHadWal = false;
    bool mHadShm = false;
};

} // namespace metrolog
