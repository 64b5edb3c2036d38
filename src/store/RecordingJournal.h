#pragma once

#include "meter/Reading.h"
#include "store/JournalLock.h"
#include "store/RecordingEvent.h"
#include "store/SqliteDatabase.h"
#include "store/SqliteStatement.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <deque>

namespace metrolog {

// What a journal says about its recording besides the samples.
struct JournalHeader
{
    QString version;
    // Local time of the start, kept with its offset from UTC.
    QDateTime started;
    std::int32_t interval = 1;
    QString device;
};

// What the user said when an unfinished recording was offered back at a
// start; the answer is kept in the journal, so that each is asked once.
enum class RestoreAnswer { NotAsked, Restored, Declined };

// The on-disk copy of one recording: an SQLite file holding SampleRecords
// with the in-memory store's own CREATE TABLE text and the same rows, plus
// the table Recording (one row of facts), Exports (the files the
// recording was exported to) and Events (RecordingEvent). The file is locked (JournalLock) from its
// creation until it is closed. Each sample is its own committed transaction
// in WAL mode, so a crash loses at most the sample being written.
class RecordingJournal
{
public:
    // Seconds between syncs of the log to the disk: what a power cut can
    // cost at most.
    static constexpr qint64 SyncSeconds = 60;

    static constexpr const char *CreateRecordingSql =
        "CREATE TABLE Recording (VERSION TEXT, STARTED TEXT, INTERVAL INT, DEVICE TEXT, "
        "ENDED INT, ANSWER TEXT);";
    static constexpr const char *CreateExportsSql =
        "CREATE TABLE Exports (FILE TEXT, EXPORTED TEXT);";

    RecordingJournal() = default;
    ~RecordingJournal();
    RecordingJournal(const RecordingJournal &) = delete;
    RecordingJournal &operator=(const RecordingJournal &) = delete;

    // "2026-12-15T13-04-05.db": sortable, and free of characters that some
    // file systems refuse.
    static QString fileNameFor(const QDateTime &started);

    // Starts a new journal file in `folder` (created when missing), named by
    // the start time; a second recording started within the same second
    // gets "-2", "-3", ... An existing file is never opened or replaced.
    // False, with errorText(), when the file cannot be made.
    bool create(const QString &folder, const JournalHeader &header);
    // Starts a new journal at exactly `path`; refused when anything is there.
    bool createAt(const QString &path, const JournalHeader &header);
    // Why createAt(path) would fail now, empty when it would not: the
    // file and its lock file are made and removed again. A tool that cannot
    // ask its user later learns of it before it records.
    static QString problemCreatingAt(const QString &path);
    // Why create(folder) would fail now, empty when it would not; a missing
    // folder is made, as create() makes it.
    static QString problemCreatingIn(const QString &folder);
    bool isOpen() const { return mDatabase.isOpen(); }
    QString filePath() const { return mPath; }

    // Writes one sample exactly as the record store inserts it, after the
    // samples earlier writes failed to write, in the order they were taken.
    // False, with errorText(), when the write failed (a full disk): the
    // journal stays open and keeps what it could not write for the next
    // call, so that once the cause is gone it has no hole.
    bool append(const Reading &reading, const QDateTime &taken);
    // The samples taken but not yet written.
    std::size_t unwritten() const { return mUnwritten.size(); }

    // Writes one event, after the events and samples earlier writes failed
    // to write, and keeps it for the next write when it fails, as append()
    // does.
    bool appendEvent(const RecordingEvent &event);
    // The events noted but not yet written.
    std::size_t unwrittenEvents() const { return mUnwrittenEvents.size(); }

    // Notes in the journal at `journalPath` a file its recording was
    // exported to; exports come after the recording ended, when the journal
    // is closed. False, with `error` set, when the note cannot be written.
    static bool noteExport(const QString &journalPath, const QString &file, const QDateTime &when,
                           QString *error);

    // Notes in the journal at `journalPath` the answer to the offer to
    // restore it; journals made before the column ANSWER existed get it.
    // The caller holds the journal's lock. False, with `error` set, when the
    // note cannot be written; the journal is then as it was.
    static bool noteAnswer(const QString &journalPath, RestoreAnswer answer, QString *error);

    // Writes the samples still unwritten, marks the recording as ended
    // normally and closes the file. When they cannot be written the journal
    // is closed as it stands, not ended, and false is returned.
    bool finish();
    // Closes the file as it stands, and lets go of its lock: the recording
    // counts as not ended, and samples still unwritten are dropped.
    void close();

    QString errorText() const { return mError; }

private:
    struct Sample
    {
        Reading reading;
        QDateTime taken;
    };

    bool fail(const QString &what);
    bool start(const QString &path, const JournalHeader &header);
    bool writeUnwritten();

    JournalLock mLock;
    SqliteDatabase mDatabase;
    SqliteStatement mInsert;
    SqliteStatement mInsertEvent;
    QString mPath;
    QString mError;
    QDateTime mLastSync;
    // Oldest first. Each is a row of the in-memory store too, so this never
    // outgrows the recording; some 50 bytes a sample.
    std::deque<Sample> mUnwritten;
    // Oldest first, each also in the store.
    std::deque<RecordingEvent> mUnwrittenEvents;
};

} // namespace metrolog
