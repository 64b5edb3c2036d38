#pragma once

#include "store/JournalLock.h"
#include "store/RecordingJournal.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace metrolog {

// What the start-up needs to know of one journal before offering it back.
struct JournalSummary
{
    QString path;
    QDateTime started;
    std::int64_t samples = 0;
    std::int32_t interval = 1;
    bool ended = false;
    QString device;
    // The version of the program that recorded it.
    QString version;
    RestoreAnswer answer = RestoreAnswer::NotAsked;
    // How many files its recording was exported to.
    std::int64_t exports = 0;
};

// An unfinished recording to offer back, with its journal's lock held so
// that no other process asks about or deletes it meanwhile (unless the
// lock file cannot be made, when it is offered all the same).
struct UnfinishedJournal
{
    JournalSummary summary;
    JournalLock lock;
};

// The folder of recording journals: one file per recording, named by its
// start in local time. The order of the recordings is that of the instants
// they started, as their journals record them.
class JournalFolder
{
public:
    explicit JournalFolder(QString folder) : mFolder(std::move(folder)) {}

    const QString &path() const { return mFolder; }

    // The files named as journals, oldest start first; a file without a
    // readable start (not a journal, or not yet one) by its modification
    // time.
    QStringList journals() const;

    // Deletes the journals of recordings that ended (or whose offer to
    // restore was answered) but the newest `keep` of them, with their WAL
    // files; 0 or less keeps all. A recording that did not end, a journal
    // that a running process holds and a file that is no journal are never
    // deleted nor counted. Returns how many were deleted.
    int prune(int keep) const;

    // The recordings that did not end normally, hold samples and were
    // never offered back, newest start first; not those that a running
    // process holds (the recording itself, or another window asking).
    std::vector<UnfinishedJournal> unfinished() const;

    // The journal that started last, read; nothing when the folder holds
    // none that can be read as a journal.
    std::optional<JournalSummary> newest() const;

    static std::optional<JournalSummary> read(const QString &journalPath);

private:
    struct Entry
    {
        QString path;
        // Nothing when the file cannot be read as a journal.
        std::optional<JournalSummary> summary;
        qint64 startedMs = 0;
    };
    // Every file named as a journal, read, oldest start first.
    std::vector<Entry> entries() const;

    QString mFolder;
};

} // namespace metrolog
